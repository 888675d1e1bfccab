// The desktop-browser form proxy's published settings and where each one lives: the web form's
// own fields, the web form's published property of the same name (reached by name), or the form
// itself.
#include "forms/zolGUIForm.h"

#include "components/zolGUIClientEvents.h"
#include "components/zolGUIRTTI.h"
#include "forms/zolGUIJSForm.h"
#include "forms/zolMainMenu.h"
#include "platform/rtti/PropAccess.h"
#include "platform/rtti/Published.h"
#include "platform/vcl/Graphics.h"

#include <type_traits>

namespace zol {

namespace {

using T = TZolForm;

// Turns a variant read from the web form's published property into the setting's type: strings
// through VarToStr, enums by name or by number, and every other type (int, colour) from a 64-bit
// integer.
template <class V> V fromVariant(const plat::Variant& Value) {
  if constexpr (std::is_same_v<V, String>)
    return plat::VarToStr(Value);
  else if constexpr (std::is_enum_v<V>) {
    // An enum may come back as its identifier rather than its ordinal, so a string is looked up in
    // the enum's type info; for example "wsMaximized" becomes the matching TWindowState value.
    if (plat::VarIsStr(Value))
      return V(plat::GetEnumValue(plat::TypeInfo<V>(), Value.AsString()));
    return V(Value.AsInteger());
  } else
    return V(Value.AsInt64());
}

// The write direction: a string goes in as a string, and every other value, enums included, goes
// in as a long long, so enums are always written by ordinal.
template <class V> plat::Variant toVariant(const V& Value) {
  if constexpr (std::is_same_v<V, String>)
    return plat::Variant(Value);
  else
    return plat::Variant(static_cast<long long>(Value));
}

// A value setting reached by name; Own reads (Value null) or writes the form's own storage.
using TBuilder = plat::TPublisher<T>::TPropBuilder;

// Both accessors call ByNameTarget on each use, so the choice between the web form and the form's
// own storage follows the form's current state. OwnGet and OwnSet run only when no web form
// publishes Name. Name is captured as a pointer, so it must outlive the property; every caller
// here passes a literal.
template <class V, class G, class S>
TBuilder byNameValue(plat::TPublisher<T>& P, const char* Name, G OwnGet, S OwnSet) {
  return P.Property(
      Name,
      [Name, OwnGet](T& F) -> V {
        if (plat::TObject* web = F.ByNameTarget(Name)) {
          plat::Variant v;
          // The web form's value arrives as a variant, which fromVariant then converts.
          GetInheritedProperty(&F, Name, web, v);
          return fromVariant<V>(v);
        }
        return OwnGet(F);
      },
      [Name, OwnSet](T& F, V Value) {
        if (plat::TObject* web = F.ByNameTarget(Name))
          SetInheritedProperty(&F, Name, toVariant(Value), web);
        else
          OwnSet(F, Value);
      });
}

// An event reached by name, kept in the form's own field Member otherwise.
template <auto Member> TBuilder byNameEvent(plat::TPublisher<T>& P, const char* Name) {
  using E = std::remove_cvref_t<decltype(std::declval<T&>().*Member)>;
  // The same routing for event handlers: the web form's handler is read as a bare method and
  // wrapped again with E::FromMethod. Member picks the form's own event field, which is used when
  // the web form does not publish Name.
  return P.Property(
      Name,
      [Name](T& F) -> E {
        if (plat::TObject* web = F.ByNameTarget(Name)) {
          plat::TMethod m;
          GetInheritedMethod(&F, Name, web, m);
          return E::FromMethod(m);
        }
        return F.*Member;
      },
      [Name](T& F, E Value) {
        if (plat::TObject* web = F.ByNameTarget(Name))
          SetInheritedMethod(&F, Name, Value.ToMethod(), web);
        else
          F.*Member = Value;
      });
}

// An object setting reached by name (its settings are copied in by the setter).
template <class C, class G, class S>
TBuilder byNameObject(plat::TPublisher<T>& P, const char* Name, G OwnGet, S OwnSet) {
  // Routing for object settings: a read returns the web form's object cast to C, or the form's own
  // object. The form's own setters below copy the object's settings in rather than keeping the
  // pointer.
  return P.Property(
      Name,
      [Name, OwnGet](T& F) -> C* {
        if (plat::TObject* web = F.ByNameTarget(Name)) {
          plat::TObject* o = nullptr;
          GetInheritedClassProperty(&F, Name, web, o);
          return plat::ObjectAs<C>(o);
        }
        return OwnGet(F);
      },
      [Name, OwnSet](T& F, C* Value) {
        if (plat::TObject* web = F.ByNameTarget(Name))
          SetInheritedClassProperty(&F, Name, Value, web);
        else
          OwnSet(F, Value);
      });
}

// A desktop form that scrolls keeps its full size in its resource, any other its client size.
bool desktopScrolls(T& F) {
  // Only a form outside web mode can count as scrolling. For example, a desktop form with
  // AutoScroll off but a vertical range of 800 scrolls, so its Width and Height are stored and its
  // client size is not. In web mode the client size is always the one stored.
  return F.VCLMode() &&
         (F.GetAutoScroll() || F.HorzScrollBar()->Range() > 0 || F.VertScrollBar()->Range() > 0);
}

} // namespace

PLAT_IMPLEMENT_PUBLISHED(TZolForm, TZolIntermForm) {
  // This is the exact negation of desktopScrolls, so for any form state exactly one pair of size
  // settings is written to the resource.
  const auto clientStored = [](T& F) { return !desktopScrolls(F); };
  P.Property("Width", &T::Width, &T::SetWidth).NoDefault().Stored(&desktopScrolls);
  P.Property("Height", &T::Height, &T::SetHeight).NoDefault().Stored(&desktopScrolls);
  // When no web form publishes ClientHeight, a read gives the form's client height and a write
  // goes to SetHeight.
  byNameValue<int>(
      P, "ClientHeight", [](T& F) { return F.ClientHeight(); }, [](T& F, int V) { F.SetHeight(V); })
      .NoDefault()
      .Stored(clientStored);
  byNameValue<int>(
      P, "ClientWidth", [](T& F) { return F.ClientWidth(); }, [](T& F, int V) { F.SetWidth(V); })
      .NoDefault()
      .Stored(clientStored);
  byNameValue<String>(
      P, "Caption", [](T& F) { return F.Caption(); }, [](T& F, const String& V) { F.SetCaption(V); });
  // The own getter makes the icon on first use, so reading Icon from own storage never yields
  // null. A write copies V's contents with Assign and does not keep V.
  byNameObject<plat::TIcon>(
      P, "Icon", [](T& F) { return F.OwnIcon(); }, [](T& F, plat::TIcon* V) { F.OwnIcon()->Assign(V); });
  byNameValue<plat::TColor>(
      P, "Color", [](T& F) { return F.Color(); }, [](T& F, plat::TColor V) { F.SetColor(V); })
      .Type(plat::TColorTypeInfo())
      .Default(plat::clBtnFace);
  // The own storage here is the intermediate form's FBorderStyle field, read through
  // GetFBorderStyle, not the platform form's border style.
  byNameValue<TFormBorderStyle>(
      P, "BorderStyle", [](T& F) { return F.GetFBorderStyle(); },
      [](T& F, TFormBorderStyle V) { F.SetOwnBorderStyle(V); })
      .Default(bsSizeable);
  byNameValue<plat::TWindowState>(
      P, "WindowState", [](T& F) { return F.WindowState(); },
      [](T& F, plat::TWindowState V) { F.SetWindowState(V); })
      .Default(plat::wsNormal);
  byNameValue<plat::TFormStyle>(
      P, "FormStyle", [](T& F) { return F.FormStyle(); }, [](T& F, plat::TFormStyle V) { F.SetFormStyle(V); })
      .Default(plat::fsNormal);
  byNameValue<plat::TPosition>(
      P, "Position", [](T& F) { return F.Position(); }, [](T& F, plat::TPosition V) { F.SetPosition(V); })
      .Default(plat::poScreenCenter);
  byNameObject<plat::TSizeConstraints>(
      P, "Constraints", [](T& F) { return F.Constraints(); },
      [](T& F, plat::TSizeConstraints* V) { F.SetConstraints(V); });
  // The getter always answers 96 and the setter discards its value, so a loaded PixelsPerInch has
  // no effect.
  P.Property("PixelsPerInch", &T::GetPixelsPerInch, &T::SetPixelsPerInch).Default(96);
  P.Property("ShowHint", &T::ShowHint, &T::SetShowHint).Default(false);
  // T::GetMonitorScreenResize resolves to TZolForm's accessor, which routes to the desktop web
  // form; it hides the base accessor, which always answers true.
  P.Property("MonitorScreenResize", &T::GetMonitorScreenResize, &T::SetMonitorScreenResize).Default(true);
  P.Property("BorderIcons", &T::GetBorderIcons, &T::SetBorderIcons)
      .Default(plat::TBorderIcons{plat::biSystemMenu, plat::biMinimize, plat::biMaximize});
  P.Property("Script", &T::GetScript, &T::SetScript);
  P.Property("Visible", &T::GetVisible, &T::SetVisible).Default(false);
  P.Property("KeyPreview", &T::GetKeyPreview, &T::SetKeyPreview).Default(false);
  P.Property("AutoScroll", &T::GetAutoScroll, &T::SetAutoScroll).Default(false);
  P.Property("Menu", &T::GetMenu, &T::SetMenu);
  P.Property("NavigateKeys", &T::GetNavigateKeys, &T::SetNavigateKeys);
  P.Property("MonitoredKeys", &T::GetMonitoredKeys, &T::SetMonitoredKeys);
  P.Property("Movable", &T::GetMovable, &T::SetMovable).Default(true);
  P.Property("PageMode", &T::GetPageMode, &T::SetPageMode).Default(false);
  P.Property("AlignmentControl", &T::GetAlignmentControl, &T::SetAlignmentControl)
      .Default(zolAlignmentServer);
  P.Property("FreeOnClose", &T::GetFreeOnClose, &T::SetFreeOnClose).Default(true);
  P.Property("ActiveControl", &T::GetActiveControl, &T::SetActiveControl);
  // ClientEvents is written only when an object exists and that object reports IsStored.
  P.Property("ClientEvents", &T::GetClientEvents, &T::SetClientEvents).Stored([](T& F) {
    return F.GetClientEvents() && F.GetClientEvents()->IsStored();
  });
  P.Property("Font", &T::GetFont, &T::SetFont);
  P.Property("ScreenMask", &T::GetScreenMask, &T::SetScreenMask);
  P.Property("RTL", &T::GetRTL, &T::SetRTL).Default(false);
  // A layout that reads "absolute" is not written to the resource.
  P.Property("Layout", &T::GetLayout, &T::SetLayout).Stored([](T& F) { return F.GetLayout() != "absolute"; });
  P.Property("LayoutConfig", &T::GetLayoutConfig, &T::SetLayoutConfig);
  P.Property("LayoutAttribs", &T::GetLayoutAttribs, &T::SetLayoutAttribs);
  P.Property("Images", &T::GetImages, &T::SetImages);
  P.Property("ImageIndex", &T::GetImageIndex, &T::SetImageIndex).Default(-1);
  // Show, mouse, key and window events go through name routing. OnActivate and OnDeactivate fall
  // back to TZolForm's public fields, the others to the platform form's event fields.
  byNameEvent<&T::OnShow>(P, "OnShow");
  byNameEvent<&T::OnResize>(P, "OnResize");
  byNameEvent<&T::OnClick>(P, "OnClick");
  byNameEvent<&T::OnClose>(P, "OnClose");
  byNameEvent<&T::FOnActivate>(P, "OnActivate");
  byNameEvent<&T::FOnDeactivate>(P, "OnDeactivate");
  byNameEvent<&T::OnMouseDown>(P, "OnMouseDown");
  byNameEvent<&T::OnMouseEnter>(P, "OnMouseEnter");
  byNameEvent<&T::OnMouseLeave>(P, "OnMouseLeave");
  byNameEvent<&T::OnMouseUp>(P, "OnMouseUp");
  byNameEvent<&T::OnKeyDown>(P, "OnKeyDown");
  byNameEvent<&T::OnKeyUp>(P, "OnKeyUp");
  byNameEvent<&T::OnKeyPress>(P, "OnKeyPress");
  // These events use explicit accessors: submit and cancel route to the desktop web form, and the
  // rest go through the base form's accessors.
  P.Property("OnSubmit", &T::GetOnSubmit, &T::SetOnSubmit);
  P.Property("OnCancel", &T::GetOnCancel, &T::SetOnCancel);
  P.Property("OnReady", &T::GetOnReady, &T::SetOnReady);
  P.Property("OnBeforeShow", &T::GetOnBeforeShow, &T::SetOnBeforeShow);
  P.Property("OnAfterShow", &T::GetOnAfterShow, &T::SetOnAfterShow);
  P.Property("OnAjaxEvent", &T::GetOnAjaxEvent, &T::SetOnAjaxEvent);
  // OnCreate is read and written on the form's own OnCreate field in both modes, with no routing
  // to the web form.
  P.Property(
      "OnCreate", [](T& F) { return F.OnCreate; }, [](T& F, plat::TNotifyEvent V) { F.OnCreate = V; });
  P.Property("OnDestroy", &T::GetOnFormDestroy, &T::SetOnFormDestroy);
  P.Property("OnScreenResize", &T::GetOnScreenResize, &T::SetOnScreenResize);
  P.Property("OnSessionIdle", &T::GetOnSessionIdle, &T::SetOnSessionIdle);
}

// ---- where the settings live

plat::TObject* TZolForm::ByNameTarget(const String& Name) const {
  // In desktop mode WebForm() is null, so every by-name setting uses own storage. A web form that
  // lacks the named published property also falls back to own storage.
  TZolBaseJSForm* web = WebForm();
  return web && plat::IsPublishedProp(web, Name) ? web : nullptr;
}

// The icon is made on the first call, and the same object is returned on each later call.
plat::TIcon* TZolForm::OwnIcon() {
  if (!FIcon)
    FIcon = plat::NewObject<plat::TIcon>();
  return FIcon;
}

// Unlike the settings below, AutoScroll goes to any web form, not only the desktop web form.
bool TZolForm::GetAutoScroll() {
  return WebForm() ? WebForm()->GetAutoScroll() : FAutoScroll;
}

void TZolForm::SetAutoScroll(bool Value) {
  if (WebForm())
    WebForm()->SetAutoScroll(Value);
  else
    FAutoScroll = Value;
}

// DesktopWebForm() is null both outside web mode and when the web form is of another kind; in
// either case the form's own field answers.
bool TZolForm::GetMonitorScreenResize() {
  TZolJSForm* web = DesktopWebForm();
  return web ? web->GetMonitorScreenResize() : FMonitorScreenResize;
}

void TZolForm::SetMonitorScreenResize(bool Value) {
  if (TZolJSForm* web = DesktopWebForm())
    web->SetMonitorScreenResize(Value);
  else
    FMonitorScreenResize = Value;
}

plat::TNotifyEvent TZolForm::GetOnSubmit() {
  TZolJSForm* web = DesktopWebForm();
  return web ? web->GetOnSubmit() : FonSubmit;
}

void TZolForm::SetOnSubmit(const plat::TNotifyEvent& Value) {
  if (TZolJSForm* web = DesktopWebForm())
    web->SetOnSubmit(Value);
  else
    FonSubmit = Value;
}

plat::TNotifyEvent TZolForm::GetOnCancel() {
  TZolJSForm* web = DesktopWebForm();
  return web ? web->GetOnCancel() : FonCancel;
}

void TZolForm::SetOnCancel(const plat::TNotifyEvent& Value) {
  if (TZolJSForm* web = DesktopWebForm())
    web->SetOnCancel(Value);
  else
    FonCancel = Value;
}

bool TZolForm::GetKeyPreview() {
  TZolJSForm* web = DesktopWebForm();
  return web ? web->GetKeyPreview() : FKeyPreview;
}

void TZolForm::SetKeyPreview(bool Value) {
  if (TZolJSForm* web = DesktopWebForm())
    web->SetKeyPreview(Value);
  else
    FKeyPreview = Value;
}

TZolMainMenu* TZolForm::GetMenu() {
  TZolJSForm* web = DesktopWebForm();
  return web ? web->GetMenu() : FMenu;
}

// FMenu is updated in every mode, and FreeNotification makes the form hear when the menu is freed
// so it can forget it. Because the early return compares against FMenu, setting the same menu
// again is not forwarded to the web form a second time.
void TZolForm::SetMenu(TZolMainMenu* Value) {
  if (Value == FMenu)
    return;
  FMenu = Value;
  if (Value)
    Value->FreeNotification(this);
  if (TZolJSForm* web = DesktopWebForm())
    web->SetMenu(Value);
}

TZolFormNavigateKeys* TZolForm::GetNavigateKeys() {
  TZolJSForm* web = DesktopWebForm();
  return web ? web->GetNavigateKeys() : FNavigateKeys;
}

// The keys object (the web form's or the form's own) keeps its identity, and only Value's settings
// are copied in. A null Value, or no keys object (the own object is not made when a desktop web
// form holds them), leaves the setting unchanged.
void TZolForm::SetNavigateKeys(TZolFormNavigateKeys* Value) {
  if (TZolFormNavigateKeys* keys = GetNavigateKeys(); keys && Value)
    keys->Assign(Value);
}

TZolMonitoredKeys* TZolForm::GetMonitoredKeys() {
  TZolJSForm* web = DesktopWebForm();
  return web ? web->GetMonitoredKeys() : FMonitoredKeys;
}

// Same rule as navigate keys: settings are copied into the existing object, and the call does
// nothing when either side is null.
void TZolForm::SetMonitoredKeys(TZolMonitoredKeys* Value) {
  if (TZolMonitoredKeys* keys = GetMonitoredKeys(); keys && Value)
    keys->Assign(Value);
}

} // namespace zol
