#pragma once
// The roots of the framework's components and controls. Each object decides once, when it is
// made, whether it belongs to a browser session (web mode) or to the desktop side (mirror mode).
// Mirror mode has no form designer in this program: a mirror object keeps its flags but never
// gets a desktop twin, so everything that acts on the twin answers that there is none.
#include "components/zolGUICoreInterfaces.h"
#include "platform/rtl/Component.h"

namespace plat {
class TStringList;
class Variant;
} // namespace plat

namespace zol {

// ---- Components ----

// The root of the non-visual components.
class TZolGUIBaseComponent : public plat::TComponent, public IZolRTTIInterface {
  PLAT_CLASS(TZolGUIBaseComponent, plat::TComponent)
public:
  void Create(plat::TComponent* AOwner) override;

  // The desktop twin; null, as no twin is ever made.
  plat::TObject* VCLObject() override { return FVCLComponent; }
  plat::TComponent* VCLComponent() const { return FVCLComponent; }
  bool WebMode() const { return FWebMode; }
  bool VCLMode() const { return FVCLMode; }
  bool IsDesigning() const { return FIsDesigning; }

  // The class of the desktop twin a descendant asks for; the base asks for none.
  virtual String VCLComponentClassName() { return String(); }

  // Property access on the twin by name. Each answers whether it reached a twin: false, always.
  bool SetVCLProperty(const String& PropName, const plat::Variant& Value, bool CheckPublished);
  bool GetVCLProperty(const String& PropName, plat::Variant& Value, bool CheckPublished);
  bool SetVCLClassProperty(const String& PropName, plat::TObject* Value, bool CheckPublished);
  bool GetVCLClassProperty(const String& PropName, plat::TObject*& Value, bool CheckPublished);
  bool SetVCLSetProperty(const String& PropName, int BufferSize, const void* Buffer);
  bool GetVCLSetProperty(const String& PropName, int BufferSize, void* Buffer);
  bool SetVCLSubClassProperty(const String& ObjPropName, const String& PropName, bool CheckPublished,
                              const plat::Variant& Value);
  bool GetVCLSubClassProperty(const String& ObjPropName, const String& PropName, bool CheckPublished,
                              plat::Variant& Value);

private:
  plat::TComponent* FVCLComponent = nullptr; // the desktop twin: never made
  bool FWebMode = false;
  bool FVCLMode = true;
  bool FIsDesigning = false;
};

// The design classes that a form designer registers by name, each line's object being the
// class's record. Null until filled; nothing in this program fills it.
extern plat::TStringList* _zolRegClasses;

// The design class registered under Name (case ignored); null when there is none.
plat::TClass zolGetClass(const String& Name);

// Unit start and end: the end frees the design-class registry.
void initializeZolGUIBaseClasses();
void finalizeZolGUIBaseClasses();

// ---- Controls ----

} // namespace zol
