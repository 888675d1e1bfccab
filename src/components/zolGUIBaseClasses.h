#pragma once
// The roots of the framework's components and controls. Each object decides once, when it is
// made, whether it belongs to a browser session (web mode) or to the desktop side (mirror mode).
// Mirror mode has no form designer in this program: a mirror object keeps its flags but never
// gets a desktop twin, so everything that acts on the twin answers that there is none.
#include "components/zolGUICoreInterfaces.h"
#include "components/zolGUITypes.h"
#include "platform/rtl/Component.h"
#include "platform/vcl/Controls.h"

#include <cstdint>

namespace plat {
class TStringList;
class Variant;
} // namespace plat

namespace zol {

class TZolFont;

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

// The bounds that mean "not known yet".
inline constexpr plat::TRect ZolNullRect{-1, 0, 0, 0};

// The size limits that a framework control publishes as its Constraints. The platform control
// makes them in its constraints slot, so there is one object, and a change re-applies the bounds.
class TZolSizeConstraints : public plat::TSizeConstraints {
  PLAT_CLASS(TZolSizeConstraints, plat::TSizeConstraints)
};

// The root of the framework's visual controls. A web control owns no window: the platform's font
// slot stays empty (the framework font is the only font) and the platform keeps its padding. In
// mirror mode it is a plain platform control; there is no designer here, so it has no twin.
class TZolGUIBaseControl : public plat::TScrollingWinControl, public IZolRTTIInterface {
  PLAT_CLASS(TZolGUIBaseControl, plat::TScrollingWinControl)
public:
  void Create(plat::TComponent* AOwner) override;

  bool WebMode() const { return FWebMode; }
  bool VCLMode() const { return FVCLMode; }
  bool IsDesigning() const { return FIsDesigning; }
  // The desktop twin; there is none in this program.
  plat::TObject* VCLObject() override { return nullptr; }
  plat::TControl* VCLControl() const { return nullptr; }
  // The desktop-side controls of the twin: none without a twin.
  virtual int GetVCLVisualControlCount() const { return 0; }
  virtual plat::TWinControl* GetVCLVisualControl(int) const { return nullptr; }

  TZolControlOptions ControlOptions() const { return FControlOptions; }

  plat::TFont* GetFont() const override;
  TZolFont* ZolFont() const { return FFont; }
  TZolSizeConstraints* GetConstraints() const { return FSizeConstraints; }
  void SetConstraints(TZolSizeConstraints* Value);
  int32_t VclFontHeight() const { return FVclFontHeight; }
  void SetVclFontHeight(int32_t Value);
  // False under a parent that hides itself (zoHidden), else the platform's flag.
  virtual bool GetParentColor() const;

  void SetEnabled(bool Value) override;
  void AlignControls(plat::TControl* AControl, plat::TRect& Rect) override;
  void AdjustClientRect(plat::TRect& Rect) override;

protected:
  void Destroy() override;
  plat::TFont* NewFont() override;
  plat::TSizeConstraints* NewConstraints() override;
  // Runs before the platform control is made, in web mode only.
  virtual void BeforeWebCreate() {}
  // The twin follows the font; there is no twin here.
  virtual void VCLFontChanged() {}
  // The change handler of the framework font: the control no longer follows its parent's font.
  void FontChanged(plat::TObject* Sender);
  using plat::TScrollingWinControl::FontChanged;

  TZolControlOptions FControlOptions;
  bool FIsDesigning = false;
  bool FWebMode = false;
  bool FVCLMode = true;
  TZolFont* FFont = nullptr;                       // owned
  TZolSizeConstraints* FSizeConstraints = nullptr; // not owned: the platform's constraints slot
  int32_t FVclFontHeight = -11;
};

} // namespace zol
