// The library list functions, the screen mask, dragging and resizing settings.
#include "components/zolGUIClasses.h"

namespace zol {

// ---- library list

TZolLibraryList* GlobalJSLibraryList() {
  static TZolLibraryList list;
  return &list;
}

TZolLibraryList* GlobalJSDependencyList() {
  static TZolLibraryList list;
  return &list;
}

void ZolAddLibrary(const String&, bool, bool, TZolLibraryFileOptions) {}

void ZolAddJSLibrary(const String& ALibName, bool Custom, TZolLibraryFileOptions FileOptions) {
  ZolAddLibrary(ALibName, false, Custom, FileOptions);
}

void ZolAddCSSLibrary(const String& ALibName, bool Custom, TZolLibraryFileOptions FileOptions) {
  ZolAddLibrary(ALibName, true, Custom, FileOptions);
}

// ---- the screen mask

void TZolMask::SetEnabled(bool Value) { FEnabled = Value; }
void TZolMask::SetWaitData(bool Value) { FWaitData = Value; }
void TZolMask::SetMessage(const String& Value) { FMessage = Value; }
void TZolMask::SetTarget(plat::TControl* Value) { FTarget = Value; }
void TZolMask::SetOpacity(float Value) { FOpacity = Value; }
void TZolMask::InitMask(bool) {}
void TZolMask::SetMaskParams(TExtObject*) {}
void TZolMask::InitMaskTarget(TExtObject*) {}
TExtObject* TZolMask::GetMaskTarget(plat::TControl*) { return nullptr; }
TExtObject* TZolMask::GetMaskHandler() { return FMaskHandler.Get(); }
void TZolMask::SetMaskHandler(TExtObject* Value) { FMaskHandler = Value; }
void TZolMask::ShowMask(const String&) {}
void TZolMask::HideMask() {}
void TZolMask::AssignTo(plat::TPersistent* Dest) { inherited::AssignTo(Dest); }

// ---- dragging

void TZolDraggable::SetEnabled(bool Value) { FEnabled = Value; }
String TZolDraggable::AttribsToStr() { return FEnabled ? String("{}") : String(); }
void TZolDraggable::AssignTo(plat::TPersistent* Dest) { inherited::AssignTo(Dest); }

PLAT_IMPLEMENT_CLASS(TZolResizable, plat::TPersistent)

// ---- the owners' side

void TZolComponent::InitMask() {}
void TZolControl::InitMask() {}
void TZolControl::ShowMask(const String&) {}
void TZolControl::HideMask() {}

} // namespace zol
