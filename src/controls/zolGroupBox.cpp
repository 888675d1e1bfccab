/*
 * Publishes the group box's streamed properties and, in web mode, shows the box as a browser field
 * set that places its children absolutely. Create sets the desktop defaults and WebCreate sends
 * the layout and the children's offset. GetClientRect and InternalSetCaption shape the web view:
 * the client area sits inside the frame, and each caption becomes the field set's title.
 */
#include "controls/zolGroupBox.h"

#include "components/zolGUIUtils.h"
#include "controls/zolPanel.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "platform/vcl/Graphics.h"
#include "server/zolGUITheme.h"

namespace zol {

PLAT_IMPLEMENT_PUBLISHED(TZolGroupBox, TZolContainer) {
  using T = TZolGroupBox;
  P.Property("Caption", &T::GetCaption, &T::SetCaption);
  P.Property(
       "Align", [](T& C) { return C.Align(); }, [](T& C, plat::TAlign V) { C.SetAlign(V); })
      .Default(plat::alNone);
  P.Property(
       "Anchors", [](T& C) { return C.Anchors(); }, [](T& C, plat::TAnchors V) { C.SetAnchors(V); })
      .Stored([](T& C) { return C.IsAnchorsStored(); });
  P.Property(
       "ParentColor", [](T& C) { return C.ParentColor(); }, [](T& C, bool V) { C.SetParentColor(V); })
      .Default(true);
  // Color is streamed only while ParentColor is off, so an inherited colour is never written; Font
  // follows the same rule with ParentFont.
  P.Property("Color", &T::GetColor, &T::SetColor).Type(plat::TColorTypeInfo()).Stored([](T& C) {
    return !C.ParentColor();
  });
  P.Property("TabOrder", &T::GetTabOrder, &T::SetTabOrder).Default(-1);
  P.Property("TabStop", &T::GetTabStop, &T::SetTabStop).Default(true);
  P.Property(
       "ParentFont", [](T& C) { return C.ParentFont(); }, [](T& C, bool V) { C.SetParentFont(V); })
      .Default(true);
  P.Property(
       "Font", [](T& C) { return C.GetFont(); }, [](T& C, plat::TFont* V) { C.SetFont(V); })
      .Stored([](T& C) { return !C.ParentFont(); });
  P.Property("ClientEvents", &T::ClientEvents, &T::SetClientEvents);
  P.Property("ScreenMask", &T::GetScreenMask, &T::SetScreenMask);
}

void TZolGroupBox::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  SetColor(plat::clBtnFace);
  SetParentColor(true);
  SetBorderStyle(zbsDefault);
  SetLayout("absolute");
}

void TZolGroupBox::ConfigJSClasses() {
  GetJSObjects()->SetDefaultJSClassName("Ext.form.FieldSet");
}

void TZolGroupBox::WebCreate() {
  inherited::WebCreate();
  JSConfig("layout", {"absolute"});
  // Children are placed inside the frame and below the title.
  FChildPadding = plat::TPoint{-10, -15};
}

// In web mode the left and top are fixed at 10 and 15, the same amounts WebCreate puts into
// FChildPadding with the sign turned. A 200x100 box with theme paddings 5 and 8 gives (10, 15,
// 183, 82); without a session theme both paddings are 0, giving (10, 15, 188, 90).
plat::TRect TZolGroupBox::GetClientRect() const {
  if (!WebMode())
    return inherited::GetClientRect();
  int paddingRight = 0, paddingBottom = 0;
  if (TZolThemeProps* theme = zolSessionTheme()) {
    paddingRight = theme->FieldsetPaddingRight;
    paddingBottom = theme->FieldsetPaddingBottom;
  }
  return plat::Rect(10, 15, Width() - (paddingRight + 12), Height() - (paddingBottom + 10));
}

void TZolGroupBox::InternalSetCaption(const String& Value) {
  inherited::InternalSetCaption(Value);
  // The browser title is the caption passed through zolRemoveAmp.
  JSProperty("title", {String(zolRemoveAmp(Value))}, "setTitle");
}

void initializezolGroupBox() {
  // The class is looked up by name first, so repeated calls register it once.
  if (!plat::GetClass(TZolGroupBox::StaticClass()->Name))
    plat::RegisterClass(TZolGroupBox::StaticClass());
}

void finalizezolGroupBox() {}

} // namespace zol
