// The mobile form proxy: its settings, where they live in either mode, its published list and its
// class operations.
#include "forms/zolGUImForm.h"

#include "forms/zolGUImJSForm.h"
#include "forms/zolGUIStream.h"
#include "platform/rtti/Published.h"
#include "platform/streaming/Reader.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolmBaseForm, TZolBaseForm)

namespace {
using T = TZolmForm;
} // namespace

// Each entry binds a streamed property name to a getter and setter; Default and Stored decide
// whether a value is written. Layout is stored only when it differs from "vbox". PixelsPerInch
// always reads as 96 and its setter drops the value, so a resource that carries it still loads.
PLAT_IMPLEMENT_PUBLISHED(TZolmForm, TZolmBaseForm) {
  P.Property("ClientHeight", &T::GetFormClientHeight, &T::SetFormClientHeight);
  P.Property("ClientWidth", &T::GetFormClientWidth, &T::SetFormClientWidth);
  P.Property("Caption", &T::GetFormCaption, &T::SetCaption);
  P.Property("Color", &T::GetFormColor, &T::SetFormColor).Type(plat::TColorTypeInfo()).Default(plat::clBtnFace);
  P.Property("ActiveControl", &T::GetActiveControl, &T::SetActiveControl);
  P.Property("AlignmentControl", &T::GetAlignmentControl, &T::SetAlignmentControl).Default(zolAlignmentServer);
  P.Property("Layout", &T::GetLayout, &T::SetLayout).Stored([](T& F) { return F.GetLayout() != "vbox"; });
  P.Property("LayoutConfig", &T::GetLayoutConfig, &T::SetLayoutConfig);
  P.Property("LayoutAttribs", &T::GetLayoutAttribs, &T::SetLayoutAttribs);
  P.Property("BorderIcons", &T::GetBorderIcons, &T::SetBorderIcons).Default(plat::TBorderIcons{plat::biSystemMenu});
  P.Property("AutoHeight", &T::GetAutoHeight, &T::SetAutoHeight).Default(true);
  P.Property("Scrollable", &T::GetScrollable, &T::SetScrollable).Default(false);
  P.Property("ScrollRange", &T::GetScrollRange, &T::SetScrollRange).Stored(false);
  P.Property("PixelsPerInch", [](T&) { return 96; }, [](T&, int) {}).Stored(false);
  P.Property("DisplayCaption", &T::GetDisplayCaption, &T::SetDisplayCaption).Default(true);
  P.Property("ClientEvents", &T::GetClientEvents, &T::SetClientEvents);
  P.Property("ScreenMask", &T::GetScreenMask, &T::SetScreenMask);
  P.Property("FreeOnClose", &T::GetFreeOnClose, &T::SetFreeOnClose).Default(true);
  P.Property("ShowTitle", &T::GetShowTitle, &T::SetShowTitle).Default(true);
  P.Property("TitleColor", &T::GetTitleColor, &T::SetTitleColor).Type(plat::TColorTypeInfo()).Default(plat::clNone);
  P.Property("TitleFontColor", &T::GetTitleFontColor, &T::SetTitleFontColor)
      .Type(plat::TColorTypeInfo())
      .Default(plat::clNone);
  P.Property("FullScreen", &T::GetFullScreen, &T::SetFullScreen).Default(true);
  P.Property("CloseButton", &T::GetCloseButton, &T::SetCloseButton);
  P.Property("TitleDocked", &T::GetTitleDocked, &T::SetTitleDocked).Default(false);
  P.Property("RTL", &T::GetRTL, &T::SetRTL).Default(false);
  P.Property("TitleButtons", &T::GetTitleButtons, &T::SetTitleButtons);
  P.Property("ShowAnimation", &T::GetShowAnimation, &T::SetShowAnimation);
  P.Property("HideAnimation", &T::GetHideAnimation, &T::SetHideAnimation);
  P.Property("Images", &T::GetMobileImages, &T::SetMobileImages);
  P.Property("HideKeyboardOnEnter", &T::GetHideKeyboardOnEnter, &T::SetHideKeyboardOnEnter).Default(true);
  P.Property("Visible", &T::GetVisible, &T::SetVisible).Default(false);
  // In web mode the handler goes to the web form and the form's own OnShow field is left
  // untouched. Outside web mode it goes to the field, so the two never hold the same handler at
  // once. OnResize and OnClose below follow the same rule.
  P.Property(
      "OnShow", [](T& F) { return F.MobileWebForm() ? F.MobileWebForm()->GetOnShow() : F.OnShow; },
      [](T& F, plat::TNotifyEvent V) {
        if (TZolmJSForm* web = F.MobileWebForm())
          web->SetOnShow(V);
        else
          F.OnShow = V;
      });
  P.Property(
      "OnResize",
      [](T& F) { return F.MobileWebForm() ? F.MobileWebForm()->GetOnFormResize() : F.OnResize; },
      [](T& F, plat::TNotifyEvent V) {
        if (TZolmJSForm* web = F.MobileWebForm())
          web->SetOnFormResize(V);
        else
          F.OnResize = V;
      });
  P.Property("OnScreenResize", &T::GetOnScreenResize, &T::SetOnScreenResize);
  P.Property("OnTitleButtonClick", &T::GetOnTitleButtonClick, &T::SetOnTitleButtonClick);
  P.Property("OnAjaxEvent", &T::GetOnAjaxEvent, &T::SetOnAjaxEvent);
  // OnCreate always lives on the form itself, in either mode.
  P.Property("OnCreate", [](T& F) { return F.OnCreate; }, [](T& F, plat::TNotifyEvent V) { F.OnCreate = V; });
  P.Property("OnDestroy", &T::GetOnFormDestroy, &T::SetOnFormDestroy);
  P.Property("OnBeforeShow", &T::GetOnBeforeShow, &T::SetOnBeforeShow);
  P.Property(
      "OnClose", [](T& F) { return F.MobileWebForm() ? F.MobileWebForm()->GetOnClose() : F.OnClose; },
      [](T& F, plat::TCloseEvent V) {
        if (TZolmJSForm* web = F.MobileWebForm())
          web->SetOnClose(V);
        else
          F.OnClose = V;
      });
  P.Property("OnReady", &T::GetOnReady, &T::SetOnReady);
  P.Property("OnSessionIdle", &T::GetOnSessionIdle, &T::SetOnSessionIdle);
}

// The defaults are set before the base creation runs, so that creation already sees them. In web
// mode the close button and title buttons are not created; FCloseButton and FTitleButtons stay
// null and the getters hand out the web form's objects instead.
void TZolmBaseForm::Create(plat::TComponent* AOwner) {
  FFullScreen = true;
  FAutoHeight = FShowTitle = FDisplayCaption = FHideKeyboardOnEnter = true;
  FTitleColor = FTitleFontColor = plat::clNone;
  inherited::Create(AOwner);
  if (WebMode())
    return;
  FCloseButton = plat::NewObject<TZolmFormCloseButton>();
  FTitleButtons =
      plat::NewObject<TZolButtonItems>(static_cast<plat::TPersistent*>(this), TZolmTitleButton::StaticClass());
}

// Frees only the helpers this form created. In web mode both pointers are still null from
// construction.
void TZolmBaseForm::Destroy() {
  plat::FreeAndNil(FTitleButtons);
  plat::FreeAndNil(FCloseButton);
  inherited::Destroy();
}

// The web form cast to the mobile type; null when there is no web form or it is not a TZolmJSForm.
TZolmJSForm* TZolmBaseForm::MobileWebForm() const {
  return plat::ObjectAs<TZolmJSForm>(WebForm());
}

// Adds these properties only in web mode and only when reading, so a writer never emits them. Each
// reader lambda consumes its value even when it is discarded or there is no mobile web form, which
// keeps the reader aligned on the next property.
void TZolmBaseForm::DefineProperties(plat::TFiler* Filer) {
  inherited::DefineProperties(Filer);
  if (!WebMode() || !plat::ObjectAs<plat::TReader>(Filer))
    return;
  Filer->DefineProperty(
      "DesignOrientation", [](plat::TReader* R) { R->ReadBoolean(); }, nullptr, false);
  Filer->DefineProperty(
      "ScrollPosition",
      [this](plat::TReader* R) {
        int v = R->ReadInteger();
        if (TZolmJSForm* web = MobileWebForm())
          web->SetScrollPosition(v);
      },
      nullptr, false);
  Filer->DefineProperty(
      "ScrollHeight",
      [this](plat::TReader* R) {
        int v = R->ReadInteger();
        if (TZolmJSForm* web = MobileWebForm())
          web->SetScrollHeight(v);
      },
      nullptr, false);
  Filer->DefineBinaryProperty(
      "PlatformData", [](plat::TStream*) {}, nullptr, false);
}

// Drops the images reference when that component is removed, so GetMobileImages never returns a
// freed component.
void TZolmBaseForm::Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == plat::opRemove && AComponent == FMImages.Get())
    FMImages = nullptr;
}

// ---- settings: the web form's in web mode, with the form's own copies where it keeps them

// Get##Name and Set##Name of the form: the web form's WebGet and WebSet in web mode, Field
// otherwise; with Copy the form keeps Field in web mode too.
#define ZOL_MOBILE_SETTING(Type, Name, WebGet, WebSet, Field, Copy)                                         \
  Type TZolmBaseForm::Get##Name() {                                                                          \
    if (TZolmJSForm* web = MobileWebForm())                                                                  \
      return web->WebGet();                                                                                  \
    return Field;                                                                                            \
  }                                                                                                          \
  void TZolmBaseForm::Set##Name(ZOL_PARAM(Type) Value) {                                                     \
    if (Copy || !MobileWebForm())                                                                            \
      Field = Value;                                                                                         \
    if (TZolmJSForm* web = MobileWebForm())                                                                  \
      web->WebSet(Value);                                                                                    \
  }
// Defined after the macro that uses it, which works because a macro is expanded only where it is
// used. Every setter therefore takes its value by const reference.
#define ZOL_PARAM(Type) const Type&

// With Copy true, the setter writes the field in both modes; with false, only outside web mode.
// For example, SetAutoHeight(false) in web mode leaves FAutoHeight true and sets the web form's
// value; GetAutoHeight then returns false from the web form. ScrollRange is backed by the web
// form's ScrollHeight.
ZOL_MOBILE_SETTING(bool, FullScreen, GetFullScreen, SetFullScreen, FFullScreen, true)
ZOL_MOBILE_SETTING(bool, Scrollable, GetScrollable, SetScrollable, FScrollable, true)
ZOL_MOBILE_SETTING(bool, TitleDocked, GetTitleDocked, SetTitleDocked, FTitleDocked, true)
ZOL_MOBILE_SETTING(plat::TColor, TitleColor, GetTitleColor, SetTitleColor, FTitleColor, true)
ZOL_MOBILE_SETTING(plat::TColor, TitleFontColor, GetTitleFontColor, SetTitleFontColor, FTitleFontColor, true)
ZOL_MOBILE_SETTING(bool, HideKeyboardOnEnter, GetHideKeyboardOnEnter, SetHideKeyboardOnEnter,
                   FHideKeyboardOnEnter, true)
ZOL_MOBILE_SETTING(bool, AutoHeight, GetAutoHeight, SetAutoHeight, FAutoHeight, false)
ZOL_MOBILE_SETTING(bool, ShowTitle, GetShowTitle, SetShowTitle, FShowTitle, false)
ZOL_MOBILE_SETTING(bool, DisplayCaption, GetDisplayCaption, SetDisplayCaption, FDisplayCaption, false)
ZOL_MOBILE_SETTING(int, ScrollRange, GetScrollHeight, SetScrollHeight, FScrollRange, false)
ZOL_MOBILE_SETTING(String, ShowAnimation, GetShowAnimation, SetShowAnimation, FShowAnimation, false)
ZOL_MOBILE_SETTING(String, HideAnimation, GetHideAnimation, SetHideAnimation, FHideAnimation, false)
ZOL_MOBILE_SETTING(TZolmTitleButtonClick, OnTitleButtonClick, GetOnTitleButtonClick, SetOnTitleButtonClick,
                   FTitleButtonClick, false)
ZOL_MOBILE_SETTING(int, FormClientHeight, GetClientHeight, SetClientHeight, FClientHeight, false)
ZOL_MOBILE_SETTING(int, FormClientWidth, GetClientWidth, SetClientWidth, FClientWidth, false)

#undef ZOL_PARAM
#undef ZOL_MOBILE_SETTING

TZolmFormCloseButton* TZolmBaseForm::GetCloseButton() {
  // The web form's close button in web mode, otherwise the one this form owns.
  if (TZolmJSForm* web = MobileWebForm())
    return web->GetCloseButton();
  return FCloseButton;
}

// Copies Value's settings into the existing button with Assign instead of storing the pointer, so
// the owner of each object stays the same. If there is no current button, nothing happens.
void TZolmBaseForm::SetCloseButton(TZolmFormCloseButton* Value) {
  if (TZolmFormCloseButton* own = GetCloseButton())
    own->Assign(Value);
}

// The web form's title buttons in web mode, otherwise the collection this form owns.
TZolButtonItems* TZolmBaseForm::GetTitleButtons() {
  if (TZolmJSForm* web = MobileWebForm())
    return web->GetTitleButtons();
  return FTitleButtons;
}

// As with the close button, the items are copied into the current collection; Value stays owned by
// the caller.
void TZolmBaseForm::SetTitleButtons(TZolButtonItems* Value) {
  if (TZolButtonItems* own = GetTitleButtons())
    own->Assign(Value);
}

// Outside web mode the stored reference is returned, which Notification clears when the component
// goes away.
TZolComponent* TZolmBaseForm::GetMobileImages() {
  TZolmJSForm* web = MobileWebForm();
  return web ? web->GetImages() : FMImages.Get();
}

void TZolmBaseForm::SetMobileImages(TZolComponent* Value) {
  if (TZolmJSForm* web = MobileWebForm())
    web->SetImages(Value);
  else
    FMImages = Value;
}

// Outside web mode this is the base form's own caption.
String TZolmBaseForm::GetFormCaption() {
  TZolmJSForm* web = MobileWebForm();
  return web ? web->GetCaption() : Caption();
}

// Overrides the base setter, so any caption assignment through this form reaches the web form in
// web mode. The inherited caption is not updated in that case.
void TZolmBaseForm::SetCaption(const String& Value) {
  if (TZolmJSForm* web = MobileWebForm())
    web->SetCaption(Value);
  else
    inherited::SetCaption(Value);
}

// Outside web mode this is the base form's Color; in web mode it is the web form's.
plat::TColor TZolmBaseForm::GetFormColor() {
  TZolmJSForm* web = MobileWebForm();
  return web ? web->GetColor() : Color();
}

// Only one of the two colours is written, chosen by the mode.
void TZolmBaseForm::SetFormColor(plat::TColor Value) {
  if (TZolmJSForm* web = MobileWebForm())
    web->SetColor(Value);
  else
    SetColor(Value);
}

// ---- the mobile form class

plat::TClass TZolmForm::JSFormClass() {
  // The class that the session instantiates as the browser-side web form of a mobile form.
  return TZolmJSForm::StaticClass();
}

namespace {

// Built once during static initialisation by an immediately invoked lambda. It pairs the mobile
// form's class functions with the base CreateWebInstance and the mobile web form's property list.
const TZolFormClassOps kMobileFormOps = [] {
  TZolFormClassOps ops;
  ops.JSFormClass = &TZolmForm::JSFormClass;
  ops.IsMobileForm = &TZolmForm::IsMobileFormClass;
  ops.IsLoginForm = &TZolmForm::IsLoginFormClass;
  ops.CreateWebInstance = &TZolBaseForm::CreateWebInstance;
  ops.GetJSFormPropList = &TZolmJSForm::GetJSFormPropList;
  return ops;
}();

} // namespace

void initializeZolGUImFormParts();

// Registers the form's parts first, then the operations table for TZolmForm. The table is a
// namespace-scope constant, so the registered pointer stays valid for the life of the program.
void initializezolGUImForm() {
  initializeZolGUImFormParts();
  SetZolFormClassOps(TZolmForm::StaticClass(), &kMobileFormOps);
}

// Nothing to release, because the operations table is static.
void finalizezolGUImForm() {}

} // namespace zol
