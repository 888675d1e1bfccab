// The label: its caption road in both text conversions, alignment, transparency and size.
#include "controls/zolLabel.h"

#include "components/zolGUIUtils.h"
#include "controls/zolControlKit.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "platform/vcl/Graphics.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolCustomLabel, TZolControl)

PLAT_IMPLEMENT_PUBLISHED(TZolLabel, TZolCustomLabel) {
  using T = TZolLabel;
  P.Property("Alignment", &T::GetAlignment, &T::SetAlignment).Default(plat::taLeftJustify);
  P.Property("TextConversion", &T::GetTextConversion, &T::SetTextConversion).Default(txtRegular);
  // AutoSize is published with a default of true because TZolLabel::Create switches it on, so only
  // a label set to false stores the value.
  P.Property("AutoSize", &T::GetAutoSize, [](T& L, bool V) { L.SetAutoSize(V); }).Default(true);
  P.Property("Caption", &T::GetCaption, &T::SetCaption);
  P.Property(
       "Align", [](T& L) { return L.Align(); }, [](T& L, plat::TAlign V) { L.SetAlign(V); })
      .Default(plat::alNone);
  P.Property(
       "Anchors", [](T& L) { return L.Anchors(); }, [](T& L, plat::TAnchors V) { L.SetAnchors(V); })
      .Stored([](T& L) { return L.IsAnchorsStored(); });
  P.Property(
       "ParentFont", [](T& L) { return L.ParentFont(); }, [](T& L, bool V) { L.SetParentFont(V); })
      .Default(true);
  P.Property(
       "Font", [](T& L) { return L.GetFont(); }, [](T& L, plat::TFont* V) { L.SetFont(V); })
      .Stored([](T& L) { return !L.ParentFont(); });
  P.Property(
       "ParentColor", [](T& L) { return L.ParentColor(); }, [](T& L, bool V) { L.SetParentColor(V); })
      .Default(true);
  P.Property("Color", &T::GetColor, &T::SetColor).Type(plat::TColorTypeInfo()).Stored([](T& L) {
    return !L.ParentColor();
  });
  P.Property("ClientEvents", &T::ClientEvents, &T::SetClientEvents);
  P.Property("Transparent", &T::GetTransparent, &T::SetTransparent).Default(true);
  P.Property("TabOrder", &T::GetTabOrder, &T::SetTabOrder).Default(-1);
  P.Property("ScreenMask", &T::GetScreenMask, &T::SetScreenMask);
  P.Property(
      "LayoutConfig", [](T& L) { return L.GetLayoutConfig(); },
      [](T& L, TZolCustomLayoutConfig* V) { L.SetLayoutConfig(V); });
  publishMouseEvents(P);
  P.Property("OnAjaxEvent", &T::GetOnAjaxEvent, &T::SetOnAjaxEvent);
}

// ---- custom label

void TZolCustomLabel::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  plat::TControlStyle style = ControlStyle();
  style.Include(plat::csParentBackground);
  SetControlStyle(style);
  // The label starts transparent, which matches the published default of Transparent.
  SetTransparent(true);
  // The position is kept and only the size is set, to 65 by 17.
  SetBounds(Left(), Top(), 65, 17);
}

void TZolCustomLabel::ConfigJSClasses() {
  GetJSObjects()->SetDefaultJSClassName("Ext.form.Label");
}

void TZolCustomLabel::WebCreate() {
  inherited::WebCreate();
  // Once the browser object exists, the height is set to 17.
  SetHeight(17);
}

String TZolCustomLabel::ConvertLabelText() {
  return zolRemoveAmp(GetCaption());
}

void TZolCustomLabel::SetTransparent(bool Value) {
  FTransparent = Value;
  FNoBodyColor = Value;
}

void TZolCustomLabel::SetText(const String& Value) {
  inherited::SetText(Value);
  // At run time the caption follows the text, and InternalSetCaption in turn writes the text back,
  // so both hold the same value.
  if (!IsDesigning())
    InternalSetCaption(Value);
}

void TZolCustomLabel::InternalSetCaption(const String& Value) {
  inherited::InternalSetCaption(Value);
  if (IsDesigning())
    return;
  InternalSetText(Value);
  // Only a change made after loading is marked; the first render already sends the caption, and
  // AfterNotifyAjax sends a marked change once.
  if (!GetIsLoading())
    FChanged = true;
}

void TZolCustomLabel::SetJSCaption(const String&) {
  // HTML conversion sends the caption unchanged under the html key, while every other conversion
  // sends ConvertLabelText's result as plain text. The argument is ignored and the caption is read
  // again.
  if (FTextConversion == txtHTML)
    JSProperty("html", {GetCaption(), false}, "setText");
  else
    JSProperty("text", {ConvertLabelText()}, "setText");
}

void TZolCustomLabel::LoadCompleted() {
  // The browser sizes the label to its text.
  if (GetAutoSize()) {
    // The flags are set before the inherited call, so they are already in place while the base
    // class completes loading.
    FIgnoreWidth = true;
    FIgnoreHeight = true;
  }
  inherited::LoadCompleted();
}

void TZolCustomLabel::RenderCompleted() {
  SetJSCaption(GetCaption());
  inherited::RenderCompleted();
}

void TZolCustomLabel::AfterNotifyAjax() {
  inherited::AfterNotifyAjax();
  if (!FChanged)
    return;
  // The mark is cleared before the caption is sent, so each change goes out in one request only.
  FChanged = false;
  SetJSCaption(GetCaption());
}

void TZolCustomLabel::SetJSAlign(plat::TAlignment Value) {
  const String align = GetAlignWebText(Value);
  // During loading the alignment becomes part of the element's style. Afterwards it is set
  // directly on the element.
  if (GetIsLoading())
    AddStyle("text-align", align);
  else
    SetDomStyleProperty("textAlign", align);
}

// ---- label

void TZolLabel::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  SetAutoSize(true);
}

void initializezolLabel() {
  // The class is registered only when no class of that name is registered yet, so running the
  // initialization twice does no harm.
  if (!plat::GetClass(TZolLabel::StaticClass()->Name))
    plat::RegisterClass(TZolLabel::StaticClass());
}

void finalizezolLabel() {}

} // namespace zol
