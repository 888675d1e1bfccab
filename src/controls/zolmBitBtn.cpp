// The mobile bit button.
#include "controls/zolmBitBtn.h"

#include "controls/zolButtonProps.h"

namespace zol {

// Publishes the properties shared with other buttons first, then the mobile ones; only Flex
// declares a default, 0.
PLAT_IMPLEMENT_PUBLISHED(TZolmBitBtn, TZolCustomBitBtn) {
  using T = TZolmBitBtn;
  publishButton(P);
  P.Property("IconCls", &T::GetIconCls, &T::SetIconCls);
  P.Property("Glyph", &T::GetGlyph, &T::SetGlyph);
  P.Property("BadgeText", &T::BadgeText, &T::SetBadgeText);
  P.Property("Flex", &T::Flex, &T::SetFlex).Default(0);
  P.Property("UI", &T::UI, &T::SetUI);
}

void TZolmBitBtn::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  SetParentFont(false);
  SetScaleButton(false);
  // Keeps the current position and gives the default size 225 by 47.
  SetBounds(Left(), Top(), 225, 47);
}

void TZolmBitBtn::ConfigJSClasses() {
  GetJSObjects()->SetIsMobile(true);
  GetJSObjects()->SetDefaultJSClassName("Ext.Button");
}

void TZolmBitBtn::WebCreate() {
  inherited::WebCreate();
  // Fonts and colours are applied to the inner element named "element" rather than through a CSS
  // selector.
  FCSSSelector.clear();
  FFontRenderMethod = frInnerElement;
  FInnerElement = "element";
  FApplyColorToElement = true;
}

void TZolmBitBtn::LoadCompleted() {
  inherited::LoadCompleted();
  // Before loading completes only a non-empty text goes into the config; later changes go through
  // SetBadgeText's direct call.
  if (!FBadgeText.empty())
    JSConfig("badgeText", {FBadgeText});
}

void TZolmBitBtn::SetBadgeText(const String& Value) {
  FBadgeText = Value;
  if (!GetIsLoading())
    JSCall("setBadgeText", {Value});
}

void initializezolmBitBtn() {
  // Registers only when the name is not yet known, so a second call changes nothing.
  if (!plat::GetClass(TZolmBitBtn::StaticClass()->Name))
    plat::RegisterClass(TZolmBitBtn::StaticClass());
}

void finalizezolmBitBtn() {}

} // namespace zol
