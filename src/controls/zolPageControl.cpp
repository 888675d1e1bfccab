/*
 * Keeps the tab sheets of a page control in FPages, in page order, with FTabIndex as the active
 * index and -1 for none. A sheet joins through SetPageControl, which calls InsertPage, and leaves
 * through RemovePage, which SetPageControl and the sheet's Destroy both call. In the browser the
 * control is an outer panel with fit layout holding a tab panel, and GetContainer hands out that
 * tab panel. A tab chosen in the browser comes back through H_OnTabChange, and a change made on
 * the server goes out through ChangeJSTab. Sheets also settle closing and before-activate with the
 * server: they set a retfalse flag on their browser object to 1 and answer with 0 to allow the
 * action.
 */
#include "controls/zolPageControl.h"

#include "bridge/ExtWendUtils.h"
#include "components/zolGUIUtils.h"
#include "controls/zolImageList.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "platform/streaming/Reader.h"
#include "server/zolGUITheme.h"

#include <algorithm>

namespace zol {

PLAT_IMPLEMENT_CLASS(TJSPanel, TExtContainer)
PLAT_IMPLEMENT_CLASS(TZolCustomPageControl, TZolContainer)
PLAT_IMPLEMENT_CLASS(TZolCustomTabSheet, TZolCustomPanel)

namespace {

bool componentGoing(plat::TComponent* C) {
  // True only for a non-null component that is being destroyed.
  return C && C->ComponentState().Contains(plat::csDestroying);
}

} // namespace

// ---- page control

PLAT_IMPLEMENT_PUBLISHED(TZolPageControl, TZolCustomPageControl) {
  using T = TZolPageControl;
  // The published active page is typed TZolTabSheet, so it reads as null when the active page is
  // some other sheet class.
  P.Property("ActivePage", &T::GetActivePageSheet, &T::SetActivePageSheet);
  P.Property("Images", &T::GetImages, &T::SetImages);
  P.Property("TabIndex", &T::GetTabIndex, &T::SetTabIndex).Default(-1);
  P.Property("TabBarVisible", &T::GetTabBarVisible, &T::SetTabBarVisible).Default(true);
  P.Property("Plain", &T::GetPlain, &T::SetPlain).Default(false);
  P.Property("DeferredRender", &T::GetDeferredRender, &T::SetDeferredRender).Default(false);
  P.Property(
       "Align", [](T& C) { return C.Align(); }, [](T& C, plat::TAlign V) { C.SetAlign(V); })
      .Default(plat::alNone);
  P.Property(
       "Anchors", [](T& C) { return C.Anchors(); }, [](T& C, plat::TAnchors V) { C.SetAnchors(V); })
      .Stored([](T& C) { return C.IsAnchorsStored(); });
  P.Property("ClientEvents", &T::ClientEvents, &T::SetClientEvents);
  P.Property("TabOrder", &T::GetTabOrder, &T::SetTabOrder).Default(-1);
  P.Property("TabStop", &T::GetTabStop, &T::SetTabStop).Default(true);
  P.Property("ScreenMask", &T::GetScreenMask, &T::SetScreenMask);
  P.Property(
      "Draggable", [](T& C) { return C.GetDraggable(); },
      [](T& C, TZolDraggable* V) {
        // A null value is ignored; otherwise the settings are copied into the control's own
        // Draggable object.
        if (V)
          C.GetDraggable()->Assign(V);
      });
  P.Property("OnEndDrag", &T::GetOnEndDrag, &T::SetOnEndDrag);
  P.Property("OnChange", &T::GetOnChange, &T::SetOnChange);
  P.Property("OnChangeValue", &T::GetOnChangeValue, &T::SetOnChangeValue);
  P.Property("OnAjaxEvent", &T::GetOnAjaxEvent, &T::SetOnAjaxEvent);
}

void TZolCustomPageControl::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  FTabBarVisible = true;
  // The index stays -1 until the first page is inserted.
  FTabIndex = -1;
  // The sheets are added to the tab panel in page order at the first render.
  FControlOptions += TZolControlOptions{zoAddChildToItems};
  plat::TControlStyle style = ControlStyle();
  style.Include(plat::csParentBackground);
  SetControlStyle(style);
  SetParentColor(true);
  // The position is kept and the size is set to 289 by 193.
  SetBounds(Left(), Top(), 289, 193);
}

void TZolCustomPageControl::Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // A page control that goes keeps its list to the end.
  if (!componentGoing(this))
    FImages.Notification(AComponent, Operation);
}

void TZolCustomPageControl::SetImages(TZolCustomImageList* Value) {
  FImages.Set(this, Value);
}

void TZolCustomPageControl::ConfigJSClasses() {
  GetJSObjects()->SetDefaultJSClassName("Ext.panel.Panel");
  GetJSObjects()->SetJSClasses("tabPanel", "Ext.tab.Panel");
}

void TZolCustomPageControl::WebCreate() {
  inherited::WebCreate();
  ConfigCreate();
}

void TZolCustomPageControl::ConfigCreate() {
  FJSPageControl = TExtRef<TExtContainer>(plat::ObjectAs<TExtContainer>(GetJSControl()));
  TExtContainer* outer = FJSPageControl.Get();
  JSConfig("layout", {"fit"}, outer);
  JSConfig("baseCls", {String()}, outer);
  // The tab panel is created from the tabPanel class registered in ConfigJSClasses, so that method
  // must have run first.
  FJSTabPanel = TExtRef<TExtContainer>(GetJSObjects()->JSCreateContainer("tabPanel"));
  TExtContainer* tabs = FJSTabPanel.Get();
  JSConfig("enableTabScroll", {true}, tabs);
  JSConfig("layout", {"absolute"}, tabs);
  // The tabchange event sends the names of the panel and the new tab. The code placed before the
  // handler returns when P1 is undefined, so no request goes out then.
  JSAddEvent("tabchange", {"this", JSExpressionValue("%0.nm"), "tab", JSExpressionValue("%1.nm")},
             "if(typeof P1==\"undefined\")return", TZolJSEvent(this, &TZolCustomPageControl::H_OnTabChange),
             tabs);
  JSCall("add", {tabs}, outer);
  // The screen mask is shown over the tab panel rather than the outer panel.
  GetScreenMask()->SetMaskHandler(tabs);
}

TExtContainer* TZolCustomPageControl::GetContainer() {
  // Once the tab panel exists, children go into it instead of the outer panel.
  if (TExtContainer* tabs = FJSTabPanel.Get())
    return tabs;
  return inherited::GetContainer();
}

void TZolCustomPageControl::BeforeLoadCompleted() {
  inherited::BeforeLoadCompleted();
  TExtContainer* tabs = FJSTabPanel.Get();
  if (!tabs)
    return;
  // Plain is sent only when it is on, while deferredRender is always sent.
  if (FPlain)
    JSConfig("plain", {true}, tabs);
  JSConfig("deferredRender", {FDeferredRender}, tabs);
}

void TZolCustomPageControl::ConfigRenderCompleted() {
  // activeTab is configured only for a real index. Recording FLastActivePage afterwards lets
  // H_OnTabChange treat the echo of this tab as no change.
  if (FTabIndex >= 0)
    JSConfig("activeTab", {FTabIndex}, FJSTabPanel.Get());
  FLastActivePage = GetActivePage();
  ChangeJSTab();
}

void TZolCustomPageControl::RenderCompleted() {
  inherited::RenderCompleted();
  if (!WebMode())
    return;
  ConfigRenderCompleted();
  // The render has already selected the active tab, so NotifyAjax only handles pages added after
  // it.
  FPageAdded = false;
  if (!HasVisibleTabs())
    JSConfigObject("tabBar", "hidden", {true}, FJSTabPanel.Get());
}

void TZolCustomPageControl::NotifyAjax() {
  inherited::NotifyAjax();
  // InsertPage makes the first page of an empty control active without telling the browser; this
  // sends that choice in the next request.
  if (FPageAdded) {
    FPageAdded = false;
    if (FTabIndex >= 0)
      ChangeJSTab();
  }
}

void TZolCustomPageControl::ChangeJSTab() {
  TZolCustomTabSheet* page = GetActivePage();
  TExtContainer* tabs = FJSTabPanel.Get();
  // Nothing is sent without an active page, a tab panel, or the page's browser object. The tab is
  // selected by its item id.
  if (!page || !tabs || !page->GetJSControl())
    return;
  JSCall("setActiveTab", {page->GetJSControl()->ItemId()}, tabs);
}

TZolCustomTabSheet* TZolCustomPageControl::GetPage(int Index) const {
  // An index out of range gives nullptr, so GetActivePage is null while FTabIndex is -1.
  return Index >= 0 && Index < GetPageCount() ? FPages[size_t(Index)] : nullptr;
}

int TZolCustomPageControl::IndexOfPage(const TZolCustomTabSheet* Page) const {
  const auto at = std::find(FPages.begin(), FPages.end(), Page);
  // A page that is not in the list, null included, gives -1.
  return at == FPages.end() ? -1 : int(at - FPages.begin());
}

TZolCustomTabSheet* TZolCustomPageControl::GetActivePage() const {
  return GetPage(FTabIndex);
}

void TZolCustomPageControl::SetActivePage(TZolCustomTabSheet* Page) {
  // A page belonging to another control, or to none, is ignored.
  if (const int index = IndexOfPage(Page); index >= 0)
    SetTabIndex(index);
}

int TZolCustomPageControl::GetActivePageIndex() const {
  TZolCustomTabSheet* page = GetActivePage();
  return page ? page->GetPageIndex() : -1;
}

void TZolCustomPageControl::SetActivePageIndex(int Index) {
  // Only the upper bound is checked here; SetTabIndex clamps a negative index to -1, so -5 leaves
  // no page active.
  if (Index < GetPageCount())
    SetTabIndex(Index);
}

void TZolCustomPageControl::Loaded() {
  inherited::Loaded();
  // While loading, SetTabIndex clamps against the sheets read so far and also keeps the requested
  // value. For example, a TabIndex of 2 read before three sheets is clamped to -1, and is applied
  // here as 2 once loading ends.
  if (FReadTabIndex >= 0)
    SetTabIndex(FReadTabIndex);
  FReadTabIndex = -1;
}

void TZolCustomPageControl::SetTabIndex(int Value) {
  if (ComponentState().Contains(plat::csLoading))
    FReadTabIndex = Value;
  // Below -1 means none, so no page list is read outside its range.
  Value = std::min(std::max(Value, -1), GetPageCount() - 1);
  if (Value == FTabIndex)
    return;
  FTabIndex = Value;
  FLastActivePage = GetActivePage();
  // The browser is told only after rendering, because before that the render configuration carries
  // the index.
  if (WebMode() && !GetIsLoading())
    ChangeJSTab();
  // A change made on the server raises only OnChangeValue, never OnChange.
  if (FOnChangeValue)
    FOnChangeValue(this);
}

void TZolCustomPageControl::AdjustInvisibleIndex(int Index) {
  // Moves to the next page, or to the previous one when the index is the last. With three pages,
  // hiding 0 selects 1 and hiding 2 selects 1; with one page the result is -1.
  SetTabIndex(Index == GetPageCount() - 1 ? Index - 1 : Index + 1);
}

bool TZolCustomPageControl::HasVisibleTabs() const {
  if (!FTabBarVisible)
    return false;
  return std::any_of(FPages.begin(), FPages.end(), [](TZolCustomTabSheet* P) { return P->GetTabVisible(); });
}

void TZolCustomPageControl::SetTabBarVisible(bool Value) {
  // The value is kept even before rendering, when SetJSTabBarVisible sends nothing.
  FTabBarVisible = Value;
  SetJSTabBarVisible(Value);
}

void TZolCustomPageControl::SetJSTabBarVisible(bool Value) {
  TExtContainer* tabs = FJSTabPanel.Get();
  // Nothing is sent outside web mode, without a tab panel, or while ConfigAvailable holds for it.
  // RenderCompleted then hides the bar itself.
  if (!WebMode() || !tabs || ConfigAvailable(tabs))
    return;
  JSCall(Value ? "tabBar.show" : "tabBar.hide", plat::TVarArray{}, tabs);
  // Showing or hiding the bar changes the height left for the pages, so the control and every page
  // realign.
  ReCalculateAligns();
  for (TZolCustomTabSheet* page : FPages)
    page->ReCalculateAligns();
}

void TZolCustomPageControl::H_OnTabChange(TExtObject*, const String&, TZolStrings* Params) {
  if (!Params)
    return;
  // The tab parameter resolves to the TJSPanel that WebCreate linked back to its sheet.
  auto* obj = plat::ObjectAs<TJSPanel>(Params->GetParam("tab")->AsObject());
  TZolCustomTabSheet* sheet = obj ? obj->Sheet() : nullptr;
  // Only a sheet of this page control can become its active page.
  const int index = IndexOfPage(sheet);
  if (index < 0)
    return;
  // A repeated event for the same tab is ignored. FLastActivePage also catches a different sheet
  // standing at the same index.
  if (index == FTabIndex && sheet == FLastActivePage)
    return;
  FLastActivePage = sheet;
  FTabIndex = index;
  // The field is set directly, so nothing is echoed to the browser. Events are raised only for a
  // sheet whose tab is visible.
  if (sheet->GetTabVisible()) {
    if (FOnChange)
      FOnChange(this);
    if (FOnChangeValue)
      FOnChangeValue(this);
  }
}

void TZolCustomPageControl::InsertPage(TZolCustomTabSheet* Page) {
  // Both flags are taken before the page is added, so the bar is shown only when the first visible
  // tab appears.
  const bool rendered = WebMode() && !GetIsLoading();
  const bool wasVisible = rendered && HasVisibleTabs();
  FPages.push_back(Page);
  Page->FPageControl = this;
  // The first page becomes active, and FPageAdded lets NotifyAjax send that choice.
  if (FTabIndex == -1) {
    FTabIndex = 0;
    FPageAdded = true;
  }
  if (rendered && !wasVisible && HasVisibleTabs())
    SetJSTabBarVisible(true);
}

void TZolCustomPageControl::RemovePage(TZolCustomTabSheet* Page) {
  const int index = IndexOfPage(Page);
  if (index < 0)
    return;
  const bool destroying = GetIsDestroying();
  const bool rendered = WebMode() && !GetIsLoading();
  const bool wasVisible = rendered && HasVisibleTabs();
  // The active page is taken before erasing, because the erase shifts the indexes.
  TZolCustomTabSheet* active = GetActivePage();
  Page->FPageControl = nullptr;
  FPages.erase(FPages.begin() + index);
  if (FPages.empty()) {
    FTabIndex = -1;
  } else if (!destroying && rendered) {
    // Suppose pages A, B and C with C active. Removing C selects B, the new last page. If the
    // active page was removed, the same index now holds its successor, so only the browser is
    // told. Otherwise the former active page is selected again at its new index: with B active,
    // removing A moves B to 0.
    if (FTabIndex > GetPageCount() - 1)
      SetTabIndex(GetPageCount() - 1);
    else if (Page == active)
      ChangeJSTab();
    else
      SetActivePage(active);
  } else if (FTabIndex > GetPageCount() - 1) {
    // When nothing is rendered, or the control is going, only the index is corrected, and no event
    // is raised.
    FTabIndex = GetPageCount() - 1;
  } else if (Page != active && index < FTabIndex) {
    // The active page moved one place up.
    FTabIndex = IndexOfPage(active);
  }
  // A removed sheet must not be compared with later tabchange events.
  if (Page == active || FLastActivePage == Page)
    FLastActivePage = nullptr;
  if (!destroying && rendered && wasVisible && !HasVisibleTabs())
    SetJSTabBarVisible(false);
}

void TZolCustomPageControl::movePage(TZolCustomTabSheet* Page, int Index) {
  const int from = IndexOfPage(Page);
  // An unknown page, an index outside the current page count, or no move does nothing.
  if (from < 0 || Index < 0 || Index >= GetPageCount() || from == Index)
    return;
  TZolCustomTabSheet* active = GetActivePage();
  FPages.erase(FPages.begin() + from);
  FPages.insert(FPages.begin() + Index, Page);
  // The active sheet stays active wherever it went.
  if (active) {
    // Whatever sheet moved, the active one may have shifted. For example, with A, B, C and B
    // active, moving A to 2 puts B at 0. After rendering, SetActivePage sends this and raises
    // OnChangeValue; before it, the field is set quietly.
    const int now = IndexOfPage(active);
    if (now != FTabIndex) {
      if (WebMode() && !GetIsLoading())
        SetActivePage(active);
      else
        FTabIndex = now;
    }
  }
}

void TZolCustomPageControl::SetChildOrder(plat::TComponent* Child, int Order) {
  // Child order from streaming maps onto the page index, and other children are ignored.
  if (auto* sheet = plat::ObjectAs<TZolCustomTabSheet>(Child))
    sheet->SetPageIndex(Order);
}

void TZolCustomPageControl::GetChildren(const plat::TGetChildProc& Proc, plat::TComponent* Root) {
  // Only pages are reported, in page order, and only those owned by Root when one is given.
  for (TZolCustomTabSheet* page : FPages)
    if (!Root || page->Owner() == Root)
      Proc(page);
}

plat::TClass TZolPageControl::GetTabSheetClass() {
  return TZolTabSheet::StaticClass();
}

TZolTabSheet* TZolPageControl::GetActivePageSheet() const {
  // Null when the active page is not a TZolTabSheet.
  return plat::ObjectAs<TZolTabSheet>(GetActivePage());
}

void TZolPageControl::SetActivePageSheet(TZolTabSheet* Value) {
  SetActivePage(Value);
}

// ---- tab sheet

PLAT_IMPLEMENT_PUBLISHED(TZolTabSheet, TZolCustomTabSheet) {
  using T = TZolTabSheet;
  // Neither property is stored. A sheet's control comes from its reader parent in ReadState, and
  // its place comes from the child order.
  P.Property("PageControl", &T::GetPageControl, &T::SetPageControl).Stored([](T&) { return false; });
  P.Property("PageIndex", &T::GetPageIndex, &T::SetPageIndex).Stored([](T&) { return false; });
  P.Property("TabVisible", &T::GetTabVisible, &T::SetTabVisible).Default(true);
  P.Property("Closable", &T::GetClosable, &T::SetClosable).Default(false);
  P.Property("ImageIndex", &T::GetImageIndex, &T::SetImageIndex).Default(-1);
  P.Property("Background", &T::GetBackground, &T::SetBackground).Stored([](T& C) {
    return C.HasBackground();
  });
  P.Property("Caption", &T::GetCaption, &T::SetCaption);
  // This reads TZolControl::GetVisible, not the sheet's override, which reports only the active
  // page with a visible tab.
  P.Property(
       "Visible", [](T& C) { return C.TZolControl::GetVisible(); }, [](T& C, bool V) { C.SetVisible(V); })
      .Default(true);
  // Each bound goes through SetBounds and keeps the other three as they are.
  P.Property(
      "Left", [](T& C) { return C.Left(); },
      [](T& C, int V) { C.SetBounds(V, C.Top(), C.Width(), C.Height()); });
  P.Property(
      "Top", [](T& C) { return C.Top(); },
      [](T& C, int V) { C.SetBounds(C.Left(), V, C.Width(), C.Height()); });
  P.Property(
      "Width", [](T& C) { return C.Width(); },
      [](T& C, int V) { C.SetBounds(C.Left(), C.Top(), V, C.Height()); });
  P.Property(
      "Height", [](T& C) { return C.Height(); },
      [](T& C, int V) { C.SetBounds(C.Left(), C.Top(), C.Width(), V); });
  P.Property("ScreenMask", &T::GetScreenMask, &T::SetScreenMask);
  P.Property("ClientEvents", &T::ClientEvents, &T::SetClientEvents);
  P.Property(
       "ParentFont", [](T& C) { return C.ParentFont(); }, [](T& C, bool V) { C.SetParentFont(V); })
      .Default(true);
  P.Property(
       "Font", [](T& C) { return C.GetFont(); }, [](T& C, plat::TFont* V) { C.SetFont(V); })
      .Stored([](T& C) { return !C.ParentFont(); });
  P.Property("ShowMaskBeforeActivate", &T::GetShowMaskBeforeActivate, &T::SetShowMaskBeforeActivate)
      .Default(false);
  P.Property("OnAjaxEvent", &T::GetOnAjaxEvent, &T::SetOnAjaxEvent);
  P.Property("OnBeforeActivate", &T::GetOnBeforeActivate, &T::SetOnBeforeActivate);
  P.Property("OnBeforeFirstActivate", &T::GetOnBeforeFirstActivate, &T::SetOnBeforeFirstActivate);
  P.Property("OnClose", &T::GetOnClose, &T::SetOnClose);
}

void TZolCustomTabSheet::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  FTabVisible = true;
  // FTabNo of -1 means no item id has been assigned yet.
  FTabNo = -1;
  FImageIndex = -1;
}

void TZolCustomTabSheet::Destroy() {
  if (FPageControl)
    FPageControl->RemovePage(this);
  inherited::Destroy();
}

plat::TClass TZolCustomTabSheet::JSControlBaseClass() {
  return TJSPanel::StaticClass();
}

void TZolCustomTabSheet::WebCreate() {
  inherited::WebCreate();
  FTabVisible = true;
  FTabNo = -1;
  FFirstShow = true;
  // The back link lets H_OnTabChange find the sheet from its panel.
  if (auto* panel = plat::ObjectAs<TJSPanel>(GetJSControl()))
    panel->SetSheet(this);
  ConfigCreate();
}

void TZolCustomTabSheet::ConfigCreate() {
  IZolWebSession* session = ZolWebSession();
  // The border is set to none unless a session exists and its theme is borderless.
  if (!session || !session->ThemeBorderless())
    SetBorderStyle(zbsNone);
  SetShowCaption(false);
  SetAnchors(plat::TAnchors{plat::akLeft, plat::akTop, plat::akRight, plat::akBottom});
  // Size and position are not written, because the tab panel lays the sheet out; anchors are set
  // on all four sides.
  FIgnoreWidth = FIgnoreHeight = FIgnorePosition = true;
  JSConfig("bodyCls", {"x-zol-tabsheet"});
}

void TZolCustomTabSheet::SetPageControl(TZolCustomPageControl* APageControl) {
  if (APageControl == FPageControl)
    return;
  if (FPageControl)
    FPageControl->RemovePage(this);
  // The sheet is reparented before InsertPage, and SetParent sizes it the first time it gets a
  // parent.
  SetParent(APageControl);
  if (!APageControl)
    return;
  APageControl->InsertPage(this);
  // The item id is taken only once, in web mode, from the page control's next id, and it is kept
  // across later moves.
  if (WebMode() && FTabNo == -1) {
    FTabNo = APageControl->GetNextId();
    if (TExtComponent* main = GetJSControl())
      main->SetFItemId(zolItemId2Str(FTabNo));
  }
}

void TZolCustomTabSheet::ReadState(plat::TReader* Reader) {
  inherited::ReadState(Reader);
  // A streamed sheet joins the page control that reads it, and is appended in read order.
  if (auto* pageControl = plat::ObjectAs<TZolCustomPageControl>(Reader->Parent()))
    SetPageControl(pageControl);
}

void TZolCustomTabSheet::SetParent(plat::TWinControl* AParent) {
  // Whether a parent existed is taken before the inherited call. The sheet is sized only on its
  // first parent in web mode: full parent width and the effective height.
  const bool hadParent = GetZolParent() != nullptr;
  inherited::SetParent(AParent);
  if (!WebMode() || hadParent)
    return;
  if (TZolContainer* parent = GetZolParent()) {
    FDoResize = true;
    SetBounds(0, 0, parent->Width(), GetEffectiveHeight());
  }
}

void TZolCustomTabSheet::BeforeLoadCompleted() {
  // FDoResize is set only by SetParent. Bounds that drifted from the parent's size are reset
  // before loading completes.
  if (TZolContainer* parent = GetZolParent(); FDoResize && parent) {
    const int height = GetEffectiveHeight();
    if (Left() != 0 || Top() != 0 || Width() != parent->Width() || Height() != height)
      SetBounds(0, 0, parent->Width(), height);
  }
  inherited::BeforeLoadCompleted();
}

int TZolCustomTabSheet::GetEffectiveWidth() const {
  TZolThemeProps* theme = zolSessionTheme();
  // The theme's border width is subtracted on both sides; a width of 289 with a border of 2 gives
  // 285.
  return Width() - 2 * (theme ? theme->TabControlBorderWidth : 0);
}

int TZolCustomTabSheet::GetEffectiveHeight() const {
  TZolThemeProps* theme = zolSessionTheme();
  const int header = theme ? theme->TabControlHeaderHeight : 0;
  // The page control's height loses the header height only while its tab bar is visible: 193 with
  // a header of 25 gives 168.
  if (FPageControl)
    return FPageControl->Height() - (FPageControl->GetTabBarVisible() ? header : 0);
  if (TZolContainer* parent = GetZolParent())
    return parent->Height() - header;
  return Height();
}

bool TZolCustomTabSheet::GetVisible() {
  // Visible means both active and showing its tab.
  return FPageControl && FPageControl->GetActivePage() == this && FTabVisible;
}

bool TZolCustomTabSheet::CanHandleEvent(const String&) {
  return IsEnabled();
}

int TZolCustomTabSheet::GetPageIndex() const {
  return FPageControl ? FPageControl->IndexOfPage(this) : -1;
}

void TZolCustomTabSheet::SetPageIndex(int Value) {
  if (!FPageControl || Value == GetPageIndex() || Value < 0 || Value >= FPageControl->GetPageCount())
    return;
  // The page index changes only while loading or designing, and is ignored at run time.
  if (!GetIsLoading() && !ComponentState().Contains(plat::csDesigning))
    return;
  FPageControl->movePage(this, Value);
}

void TZolCustomTabSheet::RenderCompleted() {
  inherited::RenderCompleted();
  // FFirstShow is cleared after the first render; InitIcon and DoSetTabVisible read it.
  FFirstShow = false;
}

void TZolCustomTabSheet::InternalSetCaption(const String& Value) {
  TZolControl::InternalSetCaption(Value);
  // During loading, BLoadCompleted writes the title as configuration instead.
  if (WebMode() && !GetIsLoading())
    JSProperty("title", {Value}, "setTitle");
}

void TZolCustomTabSheet::LoadCompleted() {
  // ALoadCompleted runs before the inherited completion (hidden state, tab id) and BLoadCompleted
  // after it (title, icon, listeners).
  ALoadCompleted();
  inherited::LoadCompleted();
  BLoadCompleted();
}

void TZolCustomTabSheet::ALoadCompleted() {
  if (!FTabVisible) {
    JSConfig("hidden", {true});
    // A hidden sheet that is active hands the selection to a neighbour.
    if (FPageControl && FPageControl->GetActivePage() == this)
      FPageControl->AdjustInvisibleIndex(GetPageIndex());
  }
  JSConfigObject("tabConfig", "id", {CalcMyId("tab")});
}

void TZolCustomTabSheet::addCloseListener() {
  JSAddEvent("beforeclose", {"this", JSExpressionValue("%0.nm")},
             TZolJSEvent(this, &TZolCustomTabSheet::H_OnBeforeClose));
  // The browser holds back closing while the flag is 1; Close sets it to 0 when the close is
  // allowed.
  JSAssign("retfalse.beforeclose", {1});
}

void TZolCustomTabSheet::BLoadCompleted() {
  JSConfig("title", {GetCaption()});
  InitIcon();
  if (FClosable) {
    JSConfig("closable", {true});
    addCloseListener();
    JSConfigObject("zolFMask", "beforeclose", {true});
  }
  if (FHasActivateEvent) {
    const TZolJSEvent handler(this, &TZolCustomTabSheet::H_OnBeforeActivate);
    // The mask shows while the server decides.
    const String aux = FShowMaskBeforeActivate ? "if(P0.retfalse.beforeactivate==1)P0.showMask(" +
                                                     StrToJS(GetScreenMask()->GetMessage()) + ",P0.ownerCt);"
                                               : String();
    JSAddEvent("beforeactivate",
               {"this", JSExpressionValue("%0.nm"), "ba", JSExpressionValue("%0.retfalse.beforeactivate")},
               aux, handler);
    // The flag starts at 1 and reaches the server as ba with each beforeactivate event.
    JSAssign("retfalse.beforeactivate", {1});
  }
}

void TZolCustomTabSheet::InitIcon() {
  // The first render runs after the loading phase has ended: a sheet without an icon then has
  // nothing to send.
  if (FImageIndex == -1 && FFirstShow)
    return;
  TZolCustomImageList* images = FPageControl ? FPageControl->GetImages() : nullptr;
  if (!images)
    return;
  // An icon class is preferred, and the image URL is used when the class is empty.
  if (const String cls = zolImgListToIconCls(images, FImageIndex); !cls.empty())
    JSProperty("iconCls", {cls}, "setIconCls");
  else
    JSProperty("icon", {zolImgListToURL(images, FImageIndex)}, "setIcon");
}

void TZolCustomTabSheet::SetImageIndex(int32_t Value) {
  FImageIndex = Value;
  // After loading, the icon is sent at once.
  if (WebMode() && !GetIsLoading())
    InitIcon();
}

void TZolCustomTabSheet::SetOnBeforeActivate(const TZolTabSheetAllowEvent& Value) {
  FOnBeforeActivate = Value;
  // The flag stays set once set; BLoadCompleted reads it to add the listener.
  if (Value)
    FHasActivateEvent = true;
}

void TZolCustomTabSheet::SetOnBeforeFirstActivate(const TZolTabSheetAllowEvent& Value) {
  FOnBeforeFirstActivate = Value;
  if (Value)
    FHasActivateEvent = true;
}

void TZolCustomTabSheet::H_OnBeforeActivate(TExtObject*, const String&, TZolStrings* Params) {
  // Held is true only when the browser reported the flag as 1.
  DoOnBeforeActivate(Params && Params->GetParam("ba")->AsInteger(0) == 1);
}

void TZolCustomTabSheet::DoOnBeforeActivate(bool Held) {
  // Not held: with a handler the flag is set to 1 again; without one the listener is removed.
  if (!Held) {
    if (FOnBeforeActivate)
      JSAssign("retfalse.beforeactivate", {1});
    else
      JSRemoveEvent("beforeactivate", TZolJSEvent(this, &TZolCustomTabSheet::H_OnBeforeActivate));
    return;
  }
  // Handlers start from allowed and may set allow to false.
  bool allow = true;
  // An exception in a handler still lets the decision so far reach the browser.
  auto answer = [&] {
    if (!allow)
      return;
    JSAssign("retfalse.beforeactivate", {0});
    if (TZolCustomPageControl* pageControl = FPageControl) {
      // Always sent, even to the page that is active already.
      if (pageControl->GetActivePage() == this)
        pageControl->FTabIndex = -1;
      pageControl->SetActivePage(this);
    }
  };
  try {
    // The first-activate handler runs until FActivated is set, which happens after it runs
    // whatever it decides.
    if (!FActivated && FOnBeforeFirstActivate)
      FOnBeforeFirstActivate(this, allow);
    FActivated = true;
    if (FOnBeforeActivate)
      FOnBeforeActivate(this, allow);
  } catch (...) {
    answer();
    // The answer is sent first, then the exception goes on to the caller.
    throw;
  }
  answer();
}

void TZolCustomTabSheet::SetClosable(bool Value) {
  if (Value == FClosable)
    return;
  FClosable = Value;
  if (!WebMode() || GetIsLoading())
    return;
  // The tab is updated only after loading, and the close listener is added only once.
  JSCall("tab.setClosable", {Value});
  if (Value && !JSHasEvent("beforeclose", TZolJSEvent(this, &TZolCustomTabSheet::H_OnBeforeClose)))
    addCloseListener();
}

void TZolCustomTabSheet::H_OnBeforeClose(TExtObject*, const String&, TZolStrings*) {
  // A listener left from when the sheet was closable closes nothing.
  if (!FClosable)
    return;
  Close();
}

void TZolCustomTabSheet::Close() {
  bool allow = true;
  TZolContainer* parent = GetZolParent();
  // While the parent is being destroyed, OnClose is not asked and the sheet is freed.
  if (!(parent && parent->GetIsDestroying())) {
    if (FOnClose)
      FOnClose(this, allow);
    if (allow)
      JSAssign("retfalse.beforeclose", {0});
  }
  // Freeing the sheet runs Destroy, which removes it from its page control.
  if (allow)
    Free();
}

void TZolCustomTabSheet::SetTabVisible(bool Value) {
  if (Value == FTabVisible)
    return;
  // After loading the change goes to the browser; before that only the field changes, and
  // ALoadCompleted reads it.
  if (WebMode() && !GetIsLoading()) {
    DoSetTabVisible(Value);
    return;
  }
  FTabVisible = Value;
}

void TZolCustomTabSheet::DoSetTabVisible(bool Value) {
  FTabVisible = Value;
  if (Value) {
    JSCall("tab.show", plat::TVarArray{});
    if (!FPageControl)
      return;
    TZolCustomTabSheet* active = FPageControl->GetActivePage();
    // A shown tab becomes active when there is no active page or the active one's tab is hidden.
    if (!active || !active->GetTabVisible())
      FPageControl->SetActivePage(this);
  } else {
    JSCall("tab.hide", plat::TVarArray{});
    // Hiding the active tab selects a neighbour, except before the first render, when
    // ALoadCompleted does this.
    if (FPageControl && FPageControl->GetActivePage() == this && !FFirstShow)
      FPageControl->AdjustInvisibleIndex(GetPageIndex());
  }
}

bool TZolCustomTabSheet::GetSpecialId(String& Id1, String& Id2) {
  // Outside web mode the ids are left untouched and false is returned. Otherwise Id1 is the tab
  // panel's id and Id2 the sheet's, each empty when missing.
  if (!WebMode())
    return false;
  Id1.clear();
  Id2.clear();
  if (FPageControl)
    if (TExtContainer* tabs = FPageControl->TabPanel())
      Id1 = tabs->Id();
  if (TExtComponent* main = GetJSControl())
    Id2 = main->Id();
  return true;
}

void initializezolPageControl() {
  // Each class is registered only when its name is not registered yet.
  for (plat::TClass c : {TZolPageControl::StaticClass(), TZolTabSheet::StaticClass()})
    if (!plat::GetClass(c->Name))
      plat::RegisterClass(c);
}

void finalizezolPageControl() {}

} // namespace zol
