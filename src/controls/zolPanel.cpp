/*
 * Publishes the properties of the simple and the full panel and builds their browser side. Before
 * the first render the setters only store values, and LoadCompleted turns them into creation
 * configuration: border, icon, header, title, collapse direction, initial collapse and the caption
 * table. After the first render, setters for title, caption, font and collapse call the browser
 * object directly. Collapse and expand reports from the browser return through H_JSOnCollapse,
 * which updates the bounds and the collapsed flag. The effective sizes take the border and header
 * band off the inherited size.
 */
#include "controls/zolPanel.h"

#include "bridge/ExtWendUtils.h"
#include "components/zolGUIClientEvents.h"
#include "components/zolGUIFont.h"
#include "components/zolGUIUtils.h"
#include "controls/zolControlKit.h"
#include "controls/zolImageList.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "platform/vcl/Graphics.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUITheme.h"

namespace zol {

// The simple panel follows its parent's color by default, so Color is stored only once ParentColor
// is switched off.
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
  publishMouseEvents(P);
  P.Property("OnAjaxEvent", &T::GetOnAjaxEvent, &T::SetOnAjaxEvent);
}

void TZolSimplePanel::ConfigJSClasses() {
  GetJSObjects()->SetDefaultJSClassName("Ext.panel.Panel");
}

void TZolSimplePanel::WebCreate() {
  inherited::WebCreate();
  FApplyColorToBody = true;
}

// Only a border switched off is sent, and only when the main browser object exists.
void TZolSimplePanel::LoadCompleted() {
  inherited::LoadCompleted();
  if (!FBorder)
    if (TExtComponent* main = GetJSControl())
      JSConfig("border", {false}, main);
}

// For example, an inherited width of 100 with the border on gives 98.
int TZolSimplePanel::GetEffectiveWidth() const {
  return inherited::GetEffectiveWidth() - (FBorder ? 2 : 0);
}

int TZolSimplePanel::GetEffectiveHeight() const {
  return inherited::GetEffectiveHeight() - (FBorder ? 2 : 0);
}

// ---- panel

TZolThemeProps* zolSessionTheme() {
  // Without a session there is no theme, and the effective sizes then skip the header band.
  TZolGUISession* session = ZolSession();
  return session ? session->GetCurrentTheme() : nullptr;
}

PLAT_IMPLEMENT_CLASS(TZolCustomPanel, TZolCustomContainerPanel)

PLAT_IMPLEMENT_PUBLISHED(TZolPanel, TZolCustomPanel) {
  using T = TZolPanel;
  P.Property("ShowCaption", &T::GetShowCaption, &T::SetShowCaption).Default(true);
  P.Property("TitleVisible", &T::GetTitleVisible, &T::SetTitleVisible).Default(false);
  P.Property("TitleAlign", &T::GetTitleAlign, &T::SetTitleAlign).Default(plat::taLeftJustify);
  P.Property("TitlePosition", &T::GetTitlePosition, &T::SetTitlePosition).Default(tpTop);
  P.Property("Title", &T::GetTitle, &T::SetTitle);
  P.Property("Background", &T::GetBackground, &T::SetBackground).Stored([](T& C) {
    return C.HasBackground();
  });
  P.Property("Caption", &T::GetCaption, &T::SetCaption);
  P.Property("Collapsible", &T::GetCollapsible, &T::SetCollapsible).Default(false);
  P.Property("CollapseDirection", &T::GetCollapseDirection, &T::SetCollapseDirection).Default(cdDefault);
  P.Property("Collapsed", &T::GetCollapsed, &T::SetCollapsed).Default(false);
  P.Property("Images", &T::GetImages, &T::SetImages);
  P.Property("ImageIndex", &T::GetImageIndex, &T::SetImageIndex).Default(-1);
  P.Property("BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle).Default(zbsDefault);
  P.Property("Alignment", &T::GetAlignment, &T::SetAlignment).Default(plat::taCenter);
  // Unlike the simple panel, the full panel defaults to its own color.
  P.Property(
       "ParentColor", [](T& C) { return C.ParentColor(); }, [](T& C, bool V) { C.SetParentColor(V); })
      .Default(false);
  P.Property("Color", &T::GetColor, &T::SetColor)
      .Type(plat::TColorTypeInfo())
      .Default(plat::clBtnFace)
      .Stored([](T& C) { return !C.ParentColor(); });
  P.Property("AlwaysOnTop", &T::AlwaysOnTop, &T::SetAlwaysOnTop).Default(false);
  P.Property("AlwaysOnTopPriority", &T::AlwaysOnTopPriority, &T::SetAlwaysOnTopPriority).Default(0);
  // The draggable object is kept and copied into, so a null value changes nothing.
  P.Property(
      "Draggable", [](T& C) { return C.GetDraggable(); },
      [](T& C, TZolDraggable* V) {
        if (V)
          C.GetDraggable()->Assign(V);
      });
  P.Property("Floating", &T::Floating, &T::SetFloating).Default(false);
  P.Property("Modal", &T::Modal, [](T& C, bool V) { C.SetModal(V); }).Default(false);
  P.Property(
       "Align", [](T& C) { return C.Align(); }, [](T& C, plat::TAlign V) { C.SetAlign(V); })
      .Default(plat::alNone);
  P.Property(
       "Anchors", [](T& C) { return C.Anchors(); }, [](T& C, plat::TAnchors V) { C.SetAnchors(V); })
      .Stored([](T& C) { return C.IsAnchorsStored(); });
  P.Property(
       "ParentFont", [](T& C) { return C.ParentFont(); }, [](T& C, bool V) { C.SetParentFont(V); })
      .Default(true);
  P.Property(
       "Font", [](T& C) { return C.GetFont(); }, [](T& C, plat::TFont* V) { C.SetFont(V); })
      .Stored([](T& C) { return !C.ParentFont(); });
  P.Property("ClientEvents", &T::ClientEvents, &T::SetClientEvents);
  P.Property("ScreenMask", &T::GetScreenMask, &T::SetScreenMask);
  P.Property("TabOrder", &T::GetTabOrder, &T::SetTabOrder).Default(-1);
  P.Property("TabStop", &T::GetTabStop, &T::SetTabStop).Default(true);
  P.Property("OnCollapse", &T::GetOnCollapse, &T::SetOnCollapse);
  P.Property("OnExpand", &T::GetOnExpand, &T::SetOnExpand);
  publishMouseEvents(P);
  P.Property("OnAjaxEvent", &T::GetOnAjaxEvent, &T::SetOnAjaxEvent);
  P.Property("OnResize", &T::GetOnResize, &T::SetOnResize);
  P.Property("OnEndDrag", &T::GetOnEndDrag, &T::SetOnEndDrag);
}

// The default size is 256 by 128 and the position stays as it is; ParentColor is cleared before
// the color is set.
void TZolCustomPanel::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  FControlOptions += TZolControlOptions{zoBorderNeeded};
  SetParentColor(false);
  SetBounds(Left(), Top(), 256, 128);
  SetColor(plat::clBtnFace);
  FImageIndex = -1;
}

// The background picture is owned, so it is freed here before the inherited teardown.
void TZolCustomPanel::Destroy() {
  delete FBackground;
  FBackground = nullptr;
  inherited::Destroy();
}

void TZolCustomPanel::ConfigJSClasses() {
  GetJSObjects()->SetDefaultJSClassName("Ext.panel.Panel");
}

void TZolCustomPanel::WebCreate() {
  inherited::WebCreate();
  FApplyColorToBody = true;
  SetAlignment(plat::taCenter);
}

void TZolCustomPanel::Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // The image-list link also receives notifications, so it can react when its image list is
  // removed.
  FImages.Notification(AComponent, Operation);
}

void TZolCustomPanel::SetImages(TZolCustomImageList* Value) {
  FImages.Set(this, Value);
}

// Any read creates the picture, which also makes HasBackground true and so stores the Background
// property from then on.
TZolPicture* TZolCustomPanel::GetBackground() {
  if (!FBackground)
    FBackground = plat::NewObject<TZolPicture>();
  return FBackground;
}

// The picture is copied into the owned one; a null value is ignored.
void TZolCustomPanel::SetBackground(TZolPicture* Value) {
  if (Value)
    GetBackground()->Assign(Value);
}

void TZolCustomPanel::SetTitle(const String& Value) {
  FTitle = Value;
  // While loading, the title is only stored; LoadCompleted sends it.
  if (WebMode() && !GetIsLoading())
    JSCall("setTitle", {Value});
}

// Setting the same state again does nothing; while loading, only the flag changes and
// LoadCompleted applies it.
void TZolCustomPanel::SetCollapsed(bool Value) {
  if (Value == FCollapsed)
    return;
  FCollapsed = Value;
  if (WebMode() && !GetIsLoading()) {
    if (Value)
      JSCollapse();
    else
      JSExpand();
  }
}

void TZolCustomPanel::JSCollapse() {
  // The browser keeps the collapsed size out of its resize reports.
  JSAssign("sizeLocked", {true});
  JSCall("collapse", plat::TVarArray{});
}

void TZolCustomPanel::JSExpand() {
  // Unlocks the size so that the expanded size counts again.
  JSAssign("sizeLocked", {false});
  JSCall("expand", plat::TVarArray{});
}

// Both events go to the same handler and carry the browser's width and height. They are listened
// for when the parent places its children on the server, which needs the new size, or when the
// matching handler is assigned.
void TZolCustomPanel::InitCollapseEvents() {
  const TZolJSEvent handler(this, &TZolCustomPanel::H_JSOnCollapse);
  TZolContainer* parent = GetZolParent();
  const bool serverAligned = parent && parent->GetAlignmentControl() == zolAlignmentServer;
  auto listen = [&](const char* EventName) {
    JSAddEvent(EventName, {"w", JSExpressionValue("%0.getWidth()"), "h", JSExpressionValue("%0.getHeight()")},
               handler);
  };
  if (serverAligned || FOnCollapse)
    listen("collapse");
  if (serverAligned || FOnExpand)
    listen("expand");
}

void TZolCustomPanel::H_JSOnCollapse(TExtObject*, const String& EventName, TZolStrings* Params) {
  // Undoes the lock set by JSCollapse.
  JSAssign("sizeLocked", {false});
  int w = Params ? Params->GetParam("w")->AsInteger(-1) : -1;
  int h = Params ? Params->GetParam("h")->AsInteger(-1) : -1;
  // A negative size counts as missing.
  if (w < 0 || h < 0)
    w = h = -1;
  // For example, w 200 and h -3 become -1 and -1, so the bounds stay unchanged.
  if (w != -1 && h != -1)
    SetBounds(Left(), Top(), w, h);
  // The flag is set before the handler runs, so the handler sees the new state.
  if (EventName == "collapse") {
    FCollapsed = true;
    if (FOnCollapse)
      FOnCollapse(this);
  } else if (EventName == "expand") {
    FCollapsed = false;
    if (FOnExpand)
      FOnExpand(this);
  }
}

// No border gives 0, a raised or lowered frame 2, and any other style 1 per side.
int TZolCustomPanel::GetBorderWidth() {
  switch (GetBorderStyle()) {
  case zbsNone:
    return 0;
  case zbsFrameLowered:
  case zbsFrameRaised:
    return 2;
  default:
    return 1;
  }
}

// The const_cast is there because GetBorderWidth is not const. For example, 256 with a raised
// frame gives 252, and a header on the left with a band width of 24 then gives 228.
int TZolCustomPanel::GetEffectiveWidth() const {
  auto* self = const_cast<TZolCustomPanel*>(this);
  int width = inherited::GetEffectiveWidth() - 2 * self->GetBorderWidth();
  if (HasHeader() && (FTitlePostion == tpLeft || FTitlePostion == tpRight))
    if (TZolThemeProps* theme = zolSessionTheme())
      width -= theme->PanelBandWidth;
  return width;
}

int TZolCustomPanel::GetEffectiveHeight() const {
  auto* self = const_cast<TZolCustomPanel*>(this);
  int height = inherited::GetEffectiveHeight() - 2 * self->GetBorderWidth();
  // A header on the side was already taken off the width, so only top and bottom headers reduce
  // the height.
  if (HasHeader() && (FTitlePostion == tpTop || FTitlePostion == tpBottom))
    if (TZolThemeProps* theme = zolSessionTheme())
      height -= theme->PanelBandHeight;
  return height;
}

// Falls back to the calculated id when the main object is missing or has no id yet.
String TZolCustomPanel::MainObjectId() {
  TExtComponent* main = GetJSControl();
  if (main && !main->Id().empty())
    return main->Id();
  return CalcMyId(String());
}

void TZolCustomPanel::UpdateText() {
  if (!GetJSControl())
    return;
  String text;
  // The cell's id is the main object's id plus "_td", which SetJSAlign uses to find it; font and
  // alignment go in as inline style. An empty caption gives empty text and clears the body.
  if (!GetCaption().empty())
    text = "<table border=\"0\" width=\"100%\" height=\"100%\"><tr><td id=\"" + MainObjectId() +
           "_td\" style=\"" + ZolFont()->ToStyleString(true, false, false) +
           ";text-align:" + GetAlignWebText(GetAlignment()) + "\">" + GetCaption() + "</td></tr></table>";
  // The configuration writer escapes the text for JavaScript; the caption goes in as given.
  if (GetIsLoading())
    JSConfig("html", {text});
  else
    JSCall("update", {text});
}

void TZolCustomPanel::SetJSAlign(plat::TAlignment Value) {
  // Before the first render, or with no caption cell, there is nothing to align; the alignment
  // then takes effect through UpdateText.
  if (GetIsLoading() || !FShowCaption || !GetJSControl())
    return;
  JSCode("document.getElementById(" + StrToJS(MainObjectId() + "_td") +
         ").style.textAlign=" + StrToJS(GetAlignWebText(Value)) + ";");
}

void TZolCustomPanel::InternalSetCaption(const String& Value) {
  inherited::InternalSetCaption(Value);
  // After the first render the caption table is rebuilt so that the new text appears.
  if (WebMode() && !GetIsLoading() && FShowCaption)
    UpdateText();
}

void TZolCustomPanel::FontChanged() {
  inherited::FontChanged();
  // The font is written into the cell style, so a font change also rebuilds the table.
  if (WebMode() && !GetIsLoading() && FShowCaption)
    UpdateText();
}

void TZolCustomPanel::LoadCompleted() {
  // The background is applied before the mobile check, so it applies on mobile too.
  if (FBackground)
    if (const String url = FBackground->ImageUrl(); !url.empty())
      JSCall("setBodyStyle", {"background", "url(" + StrToJS(url) + ")"});
  TExtComponent* main = GetJSControl();
  if (main && !GetIsMobile()) {
    JSConfig("bodyBorder", {false});
    if (FImages.Get() && FImageIndex >= 0) {
      // An icon class from the image list is preferred; the image URL is used only when there is
      // no class.
      if (const String cls = zolImgListToIconCls(FImages.Get(), FImageIndex); !cls.empty())
        JSProperty("iconCls", {cls}, "setIconCls");
      else
        JSProperty("icon", {zolImgListToURL(FImages.Get(), FImageIndex)}, "setIcon");
    }
    if (FShowCaption)
      UpdateText();
    TZolContainer* parent = GetZolParent();
    // Header settings are skipped when the parent is missing or uses the accordion layout.
    if (parent && parent->GetLayout() != "accordion") {
      if (!HasHeader()) {
        JSConfig("header", {false});
      } else {
        // A non-breaking space keeps an empty header at its height.
        if (FTitle.empty())
          JSConfig("title", {"&nbsp;"});
        if (FCollapsible) {
          JSConfig("expandToolText", {String()});
          JSConfig("collapseToolText", {String()});
          JSConfig("collapsible", {true});
          static const char* const kDirections[] = {"DIRECTION_TOP", "DIRECTION_LEFT", "DIRECTION_RIGHT",
                                                    "DIRECTION_BOTTOM"};
          // The default direction collapses towards the side opposite the header.
          static const int kDefaultByPosition[] = {3, 2, 1, 0};
          // Title positions run top, left, right, bottom as in kPositions, so a header on top gets
          // DIRECTION_BOTTOM. An explicit direction is its offset from cdTop into kDirections.
          const int direction = FCollapseDirection == cdDefault ? kDefaultByPosition[int(FTitlePostion)]
                                                                : int(FCollapseDirection) - int(cdTop);
          JSConfig("collapseDirection",
                   {JSExpressionValue(String("Ext.Component.") + kDirections[direction])});
          InitCollapseEvents();
        }
        static const char* const kPositions[] = {"top", "left", "right", "bottom"};
        JSConfig("headerPosition", {String(kPositions[int(FTitlePostion)])});
      }
    }
    // The title is sent apart from the header branch, so it is also sent under an accordion
    // parent.
    if (!FTitle.empty()) {
      JSConfig("title", {FTitle});
      JSConfig("titleAlign", {GetAlignWebText(FTitleAlign)});
    }
    if (FCollapsible && FCollapsed) {
      // A client-aligned parent gets the collapsed state as configuration; otherwise the panel
      // collapses with its size locked, as through SetCollapsed.
      if (parent && parent->GetAlignmentControl() == zolAlignmentClient)
        JSConfig("collapsed", {true});
      else
        JSCollapse();
    }
  }
  // The inherited step runs last, after this panel's configuration has been queued.
  inherited::LoadCompleted();
}

void TZolPanel::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  // Unlike the custom panel, the published panel shows its caption by default.
  FShowCaption = true;
  SetBorderStyle(zbsDefault);
  SetAlignment(plat::taCenter);
}

void initializezolPanel() {
  // A class whose name is already registered is left alone, so a repeated call registers nothing.
  for (plat::TClass c : {TZolSimplePanel::StaticClass(), TZolPanel::StaticClass()})
    if (!plat::GetClass(c->Name))
      plat::RegisterClass(c);
}

void finalizezolPanel() {}

} // namespace zol
