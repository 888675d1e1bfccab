// The push buttons: scale, icon and its placement, caption, font, and the click with its modal
// result.
#include "controls/zolButton.h"

#include "components/zolGUIUtils.h"
#include "controls/zolButtonProps.h"
#include "platform/rtl/StringList.h"
#include "platform/rtti/Published.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolBaseButton, TZolControl)
PLAT_IMPLEMENT_CLASS(TZolCustomButton, TZolBaseButton)

// ---- base button

void TZolBaseButton::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  FScaleButton = true;
  // Keeps the position and gives a new button the default size of 75 by 25.
  SetBounds(Left(), Top(), 75, 25);
  FTabSupported = true;
  SetParentColor(false);
}

void TZolBaseButton::GetUIList(plat::TStrings* List) {
  for (const char* ui : {"normal", "back", "round", "action", "forward", "decline", "confirm", "small", "plain", "raised"})
    List->Add(ui);
}

void TZolBaseButton::WebCreate() {
  inherited::WebCreate();
  // Web mode strips the ampersand markers from the caption, and the font goes through CSS to the
  // child that the .x-btn-inner selector picks.
  FHasCustomClicks = true;
  FRemoveAmp = true;
  FCaption = zolRemoveAmp(FCaption);
  FFontRenderMethod = frCSSChild;
  FCSSSelector = ".x-btn-inner";
}

// An image height of -1 means no image: a button with a 32-pixel list image gives 32, one without
// gives its own Height, 25 by default.
int TZolBaseButton::GetScaleHeight() {
  const int height = GetImageHeight();
  return height != -1 ? height : Height();
}

// bbsAuto lets zolIsButtonScale choose from the scale width, the scale height and whether an image
// is shown.
TZolButtonScale TZolBaseButton::effectiveScale() {
  return FScale != bbsAuto ? FScale : zolIsButtonScale(GetScaleWidth(), GetScaleHeight(), HasImage());
}

// Key "1" holds only the scale class, apart from keys "2" and "3" used by ImageChanged and
// ApplyBtnStyles; other scales pass an empty class.
void TZolBaseButton::applyScaleIconCls(TZolButtonScale Scale) {
  SetExtIconCls("1", Scale == bbs48x48   ? "x-zol-btn-icon-48x48"
                     : Scale == bbs64x64 ? "x-zol-btn-icon-64x64"
                                         : "");
}

void TZolBaseButton::LoadCompleted() {
  // A scale set in the resource turns ScaleButton on, so the set scale is written even when
  // ScaleButton was stored false.
  if (FScale != bbsAuto)
    FScaleButton = true;
  inherited::LoadCompleted();
  if (FScaleButton) {
    const TZolButtonScale scale = effectiveScale();
    // "small" is the browser's own default.
    if (const String name = zolGetButtonScale(scale); !name.empty() && name != "small")
      JSConfig("scale", {name});
    if (HasImage())
      applyScaleIconCls(scale);
  }
  // Styles and the image are applied only when there is an image or an icon class to place.
  if (HasImage() || !GetIconCls().empty()) {
    ApplyBtnStyles();
    ImageChanged();
  }
}

void TZolBaseButton::SetScale(TZolButtonScale Value) {
  FScale = Value;
  // While loading the value is only kept for LoadCompleted; with ScaleButton off nothing is sent.
  // Unlike LoadCompleted this sends every name, so a return to small also reaches the browser.
  if (GetIsLoading() || !FScaleButton)
    return;
  const TZolButtonScale scale = effectiveScale();
  JSProperty("scale", {String(zolGetButtonScale(scale))}, "setScale");
  if (HasImage())
    applyScaleIconCls(scale);
}

void TZolBaseButton::InternalSetCaption(const String& Value) {
  inherited::InternalSetCaption(Value);
  JSProperty("text", {Value}, "setText");
}

// ---- custom button

void TZolCustomButton::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  FImageIndex = -1;
}

TZolComponent* TZolCustomButton::GetImages() const {
  return zolGetImages(FImages.Get(), Action());
}

void TZolCustomButton::SetImages(TZolComponent* Value) {
  FImages.Set(this, Value);
}

bool TZolCustomButton::ImagesStored() const {
  return !zolHasActionImages(FImages.Get(), Action());
}

IZolImageList* TZolCustomButton::imageList() const {
  TZolComponent* images = GetImages();
  return images ? plat::Supports<IZolImageList>(images) : nullptr;
}

void TZolCustomButton::SetImageIndex(int32_t Value) {
  // An equal index leaves the flag unset, so nothing is sent again; ImageChanged consumes the
  // flag.
  if (Value == FImageIndex)
    return;
  FImageIndex = Value;
  FImageIndexChanged = true;
}

void TZolCustomButton::SetModalResult(int32_t Value) {
  FModalResult = Value;
  // Without a listener the browser would never report a click of the button.
  if (Value != 0 && WebMode() && !GetIsLoading() && !JSHasEvent(ClickEvent()))
    InternalSetOnClick(true);
}

void TZolCustomButton::Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // The button shows its action's list when the action has one; a button that goes does not ask
  // its action any more.
  if (Operation == plat::opRemove && !ComponentState().Contains(plat::csDestroying))
    FImages.Notification(AComponent, Operation, GetImages());
}

int TZolCustomButton::GetImageHeight() {
  IZolImageList* list = imageList();
  // The qualified call keeps a subclass's wider HasImage, such as the bit button's glyph check,
  // from making this report the list's height; without a list image the result is -1.
  return list && TZolCustomButton::HasImage() ? list->GetHeight() : -1;
}

bool TZolCustomButton::HasImage() {
  return GetImages() && FImageIndex >= 0;
}

bool TZolCustomButton::HasFontIcon() {
  // A font icon is an image whose list entry gives a non-empty icon class.
  return GetImages() && FImageIndex >= 0 && !zolImgListToIconCls(GetImages(), FImageIndex).empty();
}

void TZolCustomButton::ApplyFont() {
  inherited::ApplyFont();
  // The browser measures the button again for the new text size.
  JSCall("updateLayout", plat::TVarArray{});
}

void TZolCustomButton::LoadCompleted() {
  inherited::LoadCompleted();
  // SetModalResult skips the listener while loading, so a result read from the resource gets it
  // here.
  if (FModalResult != 0 && !JSHasEvent(ClickEvent()))
    InternalSetOnClick(true);
}

void TZolCustomButton::NotifyAjax() {
  inherited::NotifyAjax();
  // A changed image index reaches the browser with this request's changes.
  ImageChanged();
}

void TZolCustomButton::InternalSetOnClick(bool On) {
  if (On) {
    // The check keeps a second listener from being added when the click is switched on twice.
    if (!JSHasEvent(ClickEventName(), ClickEvent()))
      JSAddEvent(ClickEventName(), {"this", JSExpressionValue("%0.nm")}, ClickEvent());
  } else if (FModalResult == 0) {
    // A modal result still needs the click.
    JSRemoveEvent(ClickEventName(), ClickEvent());
  }
}

void TZolCustomButton::ApplyBtnStyles() {
  switch (FIconAlign) {
  case iaTop:
    JSConfig("iconAlign", {"top"});
    break;
  case iaRight:
    JSConfig("iconAlign", {"right"});
    break;
  case iaBottom:
    JSConfig("iconAlign", {"bottom"});
    break;
  default:
    break;
  }
  // At the edge with a side icon, the caption fills the inner width centred and the icon gets a
  // 3px margin on its aligned side; otherwise a non-blank caption gets class x-zol-btn-icon under
  // key "3".
  if (FIconPosition == ipButtonEdge && (FIconAlign == iaLeft || FIconAlign == iaRight)) {
    SetDomStyleCSSProperty("width", "100%", nullptr, ".x-btn-inner");
    SetDomStyleCSSProperty("text-align", "center", nullptr, ".x-btn-inner");
    SetDomStyleCSSProperty(FIconAlign == iaLeft ? "margin-left" : "margin-right", "3px", nullptr, ".x-btn-icon-el");
  } else if (!plat::Trim(GetCaption()).empty()) {
    SetExtIconCls("3", "x-zol-btn-icon");
  }
}

void TZolCustomButton::ImageChanged() {
  if (!FImageIndexChanged)
    return;
  // Cleared before the list check, so a change made while no list is linked is dropped rather than
  // sent later.
  FImageIndexChanged = false;
  TZolComponent* images = GetImages();
  if (!images)
    return;
  const String cls = zolImgListToIconCls(images, FImageIndex);
  SetExtIconCls("2", cls);
  // An entry without an icon class is sent as an image URL instead.
  if (cls.empty())
    JSProperty("icon", {zolImgListToURL(images, FImageIndex)}, "setIcon");
}

void TZolCustomButton::ClickHandler(TExtObject*, const String&, TZolStrings*) {
  DoClick();
}

void TZolCustomButton::DoClick() {
  // A forged event must not click a button the server disabled or hid.
  if (!GetEnabled() || !GetVisible())
    return;
  // The click may free the button (or its form): after it, only the token may be asked.
  const plat::TComponentRef<TZolCustomButton> alive(this);
  // The modal result is passed on even when the click throws, and the exception is then rethrown.
  try {
    inherited::DoClick();
  } catch (...) {
    if (TZolCustomButton* self = alive.Get())
      self->ProcessModalResult();
    throw;
  }
  if (TZolCustomButton* self = alive.Get())
    self->ProcessModalResult();
}

void TZolCustomButton::ProcessModalResult() {
  if (FModalResult == 0)
    return;
  // An owner form that does not support IZolForm gets no result.
  if (auto* form = plat::Supports<IZolForm>(GetOwnerForm()))
    form->SetModalResult(FModalResult);
}

// ---- desktop button

PLAT_IMPLEMENT_PUBLISHED(TZolButton, TZolCustomButton) {
  using T = TZolButton;
  publishDesktopButton(P);
  // The desktop button adds IconCls after the shared list, which fixes its place in a written form
  // resource.
  P.Property("IconCls", &T::GetIconCls, &T::SetIconCls);
}

void TZolButton::ConfigJSClasses() {
  GetJSObjects()->SetDefaultJSClassName("Ext.button.Button");
}

void initializezolButton() {
  // Registers the class once; later calls find it and do nothing.
  if (!plat::GetClass(TZolButton::StaticClass()->Name))
    plat::RegisterClass(TZolButton::StaticClass());
}

void finalizezolButton() {}

} // namespace zol
