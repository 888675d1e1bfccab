// The parts of a mobile form that are no form themselves: the close button's and the title
// buttons' settings, and the mobile container panel that frames put their controls in.
#include "forms/zolGUImForm.h"

#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"

namespace zol {

// ---- close button

PLAT_IMPLEMENT_PUBLISHED(TZolmFormCloseButton, plat::TPersistent) {
  using T = TZolmFormCloseButton;
  P.Property("Text", &T::Text, &T::SetText);
  // UI is written to the form resource only when it is not empty.
  P.Property("UI", &T::UI, &T::SetUI).Stored([](T& B) { return !B.UI().empty(); });
  P.Property("Visible", &T::Visible, &T::SetVisible).Default(true);
  P.Property("ShowIcon", &T::ShowIcon, &T::SetShowIcon).Default(true);
  P.Property("IconCls", &T::IconCls, &T::SetIconCls);
  P.Property("DefaultIcon", &T::DefaultIcon, &T::SetDefaultIcon).Default(true);
  P.Property("Width", &T::Width, &T::SetWidth).Default(0);
}

// When Dest is another close button, all seven fields are copied straight into its members without
// going through its setters. Any other destination goes to the inherited AssignTo.
void TZolmFormCloseButton::AssignTo(plat::TPersistent* Dest) {
  auto* other = plat::ObjectAs<TZolmFormCloseButton>(Dest);
  if (!other) {
    inherited::AssignTo(Dest);
    return;
  }
  other->FText = FText;
  other->FUI = FUI;
  other->FVisible = FVisible;
  other->FShowIcon = FShowIcon;
  other->FIconCls = FIconCls;
  other->FDefaultIcon = FDefaultIcon;
  other->FWidth = FWidth;
}

// ---- title buttons

PLAT_IMPLEMENT_PUBLISHED(TZolmTitleButton, TZolCustomButtonItem) {
  using T = TZolmTitleButton;
  P.Property("Action", &T::GetAction, &T::SetAction);
  P.Property("ImageIndex", &T::GetImageIndex, &T::SetImageIndex).Default(-1);
  P.Property("Caption", &T::GetCaption, &T::SetCaption);
  // NoDefault means ButtonId is always written, whatever its value.
  P.Property("ButtonId", &T::ButtonId, &T::SetButtonId).NoDefault();
  P.Property("IconCls", &T::IconCls, &T::SetIconCls);
  P.Property("UI", &T::UI, &T::SetUI);
  P.Property("Separator", &T::Separator, &T::SetSeparator).Default(false);
  P.Property("Visible", &T::GetVisible, &T::SetVisible).Default(true);
  // ScreenMask is written only when HasScreenMask returns true.
  P.Property("ScreenMask", &T::GetScreenMask, &T::SetScreenMask).Stored(&T::HasScreenMask);
  P.Property("Hint", &T::Hint, &T::SetHint);
  P.Property("Width", &T::Width, &T::SetWidth).Default(0);
}

// ---- mobile container panel

PLAT_IMPLEMENT_CLASS(TZolmCustomContainerPanel, TZolCustomScrollablePanel)
PLAT_IMPLEMENT_CLASS(TZolmContainerPanel, TZolmCustomContainerPanel)

void TZolmCustomContainerPanel::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  // Keeps the position from inherited Create and gives a new panel a 240 by 240 size. The layout
  // is taken only after inherited Create has run.
  SetBounds(Left(), Top(), 240, 240);
  FLayout = GetDefaultLayout();
}

void TZolmCustomContainerPanel::ConfigJSClasses() {
  GetJSObjects()->SetDefaultJSClassName("Ext.Container");
}

plat::TClass TZolmCustomContainerPanel::GetZolLayoutAttribsClass() {
  return TZolmLayoutAttribs::StaticClass();
}

void TZolmCustomContainerPanel::SetWebScrollable(bool Value) {
  TExtComponent* main = GetJSControl();
  // Returns early when the panel has no browser object yet.
  if (!main)
    return;
  // While the config is still open, the setting goes into it; on a live object, setScrollable is
  // called instead.
  if (ConfigAvailable(main))
    JSConfig("scrollable", {Value}, main);
  else
    JSCall("setScrollable", {Value}, main);
}

void initializeZolGUImFormParts() {
  // The class is registered only when no class of that name is registered yet, so repeated calls
  // register it once.
  if (!plat::GetClass(TZolmContainerPanel::StaticClass()->Name))
    plat::RegisterClass(TZolmContainerPanel::StaticClass());
}

} // namespace zol
