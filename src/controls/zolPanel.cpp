#include "controls/zolPanel.h"

#include "components/zolGUIClientEvents.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "platform/vcl/Graphics.h"

namespace zol {

PLAT_IMPLEMENT_PUBLISHED(TZolSimplePanel, TZolCustomContainerPanel) {
  using T = TZolSimplePanel;
  P.Property(
       "ParentColor", [](T& C) { return C.ParentColor(); }, [](T& C, bool V) { C.SetParentColor(V); })
      .Default(true);
  P.Property("Color", &T::GetColor, &T::SetColor)
      .Type(plat::TColorTypeInfo())
      .Default(plat::clBtnFace)
      .Stored([](T& C) { return !C.ParentColor(); });
  P.Property("Border", &T::GetBorder, &T::SetBorder).Default(false);
  P.Property(
       "Align", [](T& C) { return C.Align(); }, [](T& C, plat::TAlign V) { C.SetAlign(V); })
      .Default(plat::alNone);
  P.Property(
       "Anchors", [](T& C) { return C.Anchors(); }, [](T& C, plat::TAnchors V) { C.SetAnchors(V); })
      .Stored([](T& C) { return C.IsAnchorsStored(); });
  P.Property("ClientEvents", &T::ClientEvents, &T::SetClientEvents);
  P.Property("ScreenMask", &T::GetScreenMask, &T::SetScreenMask);
  P.Property("TabOrder", &T::GetTabOrder, &T::SetTabOrder).Default(-1);
  P.Property("TabStop", &T::GetTabStop, &T::SetTabStop).Default(true);
  P.Property("OnClick", &T::GetOnClick, &T::SetOnClick);
  P.Property("OnDblClick", &T::GetOnDblClick, &T::SetOnDblClick);
  P.Property("OnMouseDown", &T::GetOnMouseDown, &T::SetOnMouseDown);
  P.Property("OnMouseUp", &T::GetOnMouseUp, &T::SetOnMouseUp);
  P.Property("OnMouseEnter", &T::GetOnMouseEnter, &T::SetOnMouseEnter);
  P.Property("OnMouseLeave", &T::GetOnMouseLeave, &T::SetOnMouseLeave);
  P.Property("OnAjaxEvent", &T::GetOnAjaxEvent, &T::SetOnAjaxEvent);
}

void TZolSimplePanel::ConfigJSClasses() {
  GetJSObjects()->SetDefaultJSClassName("Ext.panel.Panel");
}

void TZolSimplePanel::WebCreate() {
  inherited::WebCreate();
  FApplyColorToBody = true;
}

void TZolSimplePanel::LoadCompleted() {
  inherited::LoadCompleted();
  if (!FBorder)
    if (TExtComponent* main = GetJSControl())
      JSConfig("border", {false}, main);
}

int TZolSimplePanel::GetEffectiveWidth() const {
  return inherited::GetEffectiveWidth() - (FBorder ? 2 : 0);
}

int TZolSimplePanel::GetEffectiveHeight() const {
  return inherited::GetEffectiveHeight() - (FBorder ? 2 : 0);
}

void initializezolPanel() {
  if (!plat::GetClass(TZolSimplePanel::StaticClass()->Name))
    plat::RegisterClass(TZolSimplePanel::StaticClass());
}

void finalizezolPanel() {}

} // namespace zol
