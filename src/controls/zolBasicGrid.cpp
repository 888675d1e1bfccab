// The grid panel with its store, selection models, cell editor and current-cell field; the
// column list; the column title.
#include "controls/zolBasicGrid.h"

#include "bridge/zolGUIJSUtils.h"
#include "components/zolGUIPostedValues.h"
#include "components/zolGUIUtils.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/rtti/Published.h"

#include <cstdint>

namespace zol {

PLAT_IMPLEMENT_CLASS(TJSGridColumn, TExtContainer)
PLAT_IMPLEMENT_CLASS(TZolJSGridColumns, plat::TStringList)
PLAT_IMPLEMENT_CLASS(TZolCustomColumnTitle, TZolColumnTitle)
PLAT_IMPLEMENT_CLASS(TZolBasicGrid, TZolFormControl)

namespace {

// This character wraps and separates the parts of the hidden field's posted value.
// HandleRemoteValue splits on it.
constexpr char kCellMark = '\x03';

plat::TVarRec expr(const String& Text) {
  return JSExpressionValue(Text);
}

// Reads the owner that a persistent names for itself.
struct TOwnerOf : plat::TPersistent {
  // Calls the protected GetOwner of any persistent through a member pointer formed in this derived
  // type, which C++ permits. No TOwnerOf object is ever created.
  static plat::TPersistent* Get(plat::TPersistent* Obj) { return (Obj->*(&TOwnerOf::GetOwner))(); }
};

// An event parameter, as the request's decoded list holds it.
String paramText(TZolStrings* Params, const char* Name) {
  // Returns the raw value, not run through DecodeVar. Callers trim or decode it themselves.
  return Params->GetParam(Name)->AsRawValue();
}

// A grid's row values ("{" column=value items joined by character 4 "}"), which the request's
// list keeps with their marks, split at the separator. A column that holds a mark is no number;
// a value's typed prefix is read by DecodeVar, and the cells are written out without marks.
std::vector<String> splitRowValues(const String& Text) {
  std::vector<String> items;
  size_t start = 0;
  // The loop runs one past the end so the last item is pushed. "a\x04b" gives {"a","b"}. Empty
  // text gives one empty item, so the result is never empty, which H_OnEdit relies on. Adjacent
  // separators give empty items.
  for (size_t i = 0; i <= Text.size(); ++i) {
    if (i < Text.size() && Text[i] != '\x04')
      continue;
    items.push_back(Text.substr(start, i - start));
    start = i + 1;
  }
  return items;
}

// The column and row of an editing event ("c", "r"); nothing when either is no such number.
std::optional<std::pair<int32_t, int32_t>> postedCell(TZolStrings* Params) {
  const std::optional<TZolPostedRow> r = zolReadPostedRow(plat::Trim(paramText(Params, "r")));
  const std::optional<int32_t> c = zolReadPostedCol(plat::Trim(paramText(Params, "c")));
  if (!r || !c)
    return std::nullopt;
  // The pair is (column, row): the column comes first, unlike the parameter order.
  return std::pair{*c, r->Row};
}

} // namespace

// ---- column list

void TZolJSGridColumns::Create(TZolBasicGrid* AOwner) {
  inherited::Create();
  FOwner = AOwner;
  // A grid whose JavaScript name is N declares its columns in the browser variable N_Cols.
  FJSName = AOwner->GetThisJSName() + "_Cols";
}

void TZolJSGridColumns::Destroy() {
  // The declared array goes from the page with the grid.
  if (TIdExtSession* session = CurrentFCGIThread(); FDeclared && session && session->CurrentRequest())
    session->ForgetName(FJSName);
  ClearColumns();
  inherited::Destroy();
}

TJSGridColumn* TZolJSGridColumns::Column(int Index) const {
  // An out-of-range index throws instead of returning null.
  if (Index < 0 || Index >= Count())
    throw plat::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return plat::ObjectAs<TJSGridColumn>(Objects(Index));
}

TJSGridColumn* TZolJSGridColumns::AddColumn(const String& AClassName) {
  const String cls = AClassName.empty() ? String("Ext.grid.column.Column") : AClassName;
  auto* column = NewExt<TJSGridColumn>(&TExtObject::JSCreate, cls);
  // The line text is the column's JavaScript name. InsertJSCode joins these lines into the array
  // literal.
  AddObject(column->JSName(), column);
  return column;
}

void TZolJSGridColumns::InsertJSCode() {
  String items;
  for (int i = 0; i < Count(); ++i)
    items += (i ? "," : "") + Strings(i);
  // Columns C1 and C2 give "var G_Cols=[C1,C2];". An empty list declares one zero-width
  // placeholder column instead of an empty array.
  const String array = Count() > 0 ? "[" + items + "]" : String("[{width:0,menuDisabled:true}]");
  FOwner->JSCode("var " + FJSName + "=" + array + ";", FOwner->JSGridPanel());
  FDeclared = true;
}

void TZolJSGridColumns::ResetColumns() {
  // The browser variable is deleted and the panel's column cache is marked for refresh only when
  // the variable was declared. FDeclared is reset either way, so the next InsertJSCode declares it
  // again.
  if (FDeclared) {
    TExtComponent* panel = FOwner->JSGridPanel();
    FOwner->JSCode("delete " + FJSName + ";", panel);
    FOwner->JSAssign("refreshColumnCache", String("true"), panel);
    FOwner->JSCall("discardColumns", String(), panel);
  }
  FDeclared = false;
  ClearColumns();
}

void TZolJSGridColumns::ClearColumns() {
  // The count before clearing stays readable through PrevCount. Each line is deleted before its
  // object is freed, so the list never holds a freed object.
  FPrevCount = Count();
  while (Count() > 0) {
    auto* column = plat::ObjectAs<TExtObject>(Objects(Count() - 1));
    Delete(Count() - 1);
    if (column)
      column->Free(false);
  }
}

void TZolJSGridColumns::ReConfigure() {
  TExtComponent* panel = FOwner->JSGridPanel();
  // Passes null as the store and the declared variable as the columns. InsertJSCode must run
  // first, or the name is undefined in the browser.
  FOwner->JSCall("reconfigure", "null," + FJSName, panel);
  FOwner->JSCall("zolConfigColumns", String(), panel);
}

// ---- column title

void TZolCustomColumnTitle::Create(plat::TPersistent* AOwner) {
  FOwner = AOwner;
  // When the title lives in a collection, the collection's owner (the grid) becomes the owner, so
  // the font is tied to the grid.
  if (plat::ObjectAs<plat::TCollection>(AOwner))
    FOwner = TOwnerOf::Get(AOwner);
  auto* control = plat::ObjectAs<plat::TControl>(FOwner);
  FZolFont = plat::NewObject<TZolFont>(control);
  if (auto* ex = plat::Supports<IZolControlEx>(FOwner); ex && ex->GetIsMobile())
    FZolFont->SetDefaultHeight(-21);
  FColor = plat::clBtnFace;
}

void TZolCustomColumnTitle::Destroy() {
  plat::FreeAndNil(FZolFont);
  inherited::Destroy();
}

void TZolCustomColumnTitle::SetCaption(const String& Value) {
  FCaption = Value.empty() ? String(" ") : Value;
}

void TZolCustomColumnTitle::SetFont(TZolFont* Value) {
  // Copies the settings into the title's own font. The title never takes Value itself.
  FZolFont->Assign(Value);
}

void TZolCustomColumnTitle::Assign(plat::TPersistent* Source) {
  if (auto* title = plat::ObjectAs<TZolColumnTitle>(Source)) {
    SetCaption(title->GetCaption());
    SetColor(title->GetColor());
    FZolFont->Assign(title->GetFont());
    return;
  }
  // Sources other than column titles go to the base Assign.
  inherited::Assign(Source);
}

// ---- basic grid: construction and the browser objects

void TZolBasicGrid::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  FClicksToEdit = 2;
  FStripeRows = true;
  FTrackOver = true;
  FImageIndex = -1;
}

void TZolBasicGrid::ConfigJSClasses() {
  TJSObjectList* list = GetJSObjects();
  list->SetDefaultJSClassName("Ext.grid.Panel");
  // The store's client class comes from the concrete grid through DataStoreClassName.
  list->SetJSClasses("store", DataStoreClassName());
  ConfigModels();
}

void TZolBasicGrid::ConfigModels() {
  TJSObjectList* list = GetJSObjects();
  list->SetJSClasses("cellModel", "Ext.selection.CellModel");
  list->SetJSClasses("rowModel", "Ext.selection.RowModel");
  list->SetJSClasses("checkboxModel", "Ext.selection.CheckboxModel");
}

void TZolBasicGrid::WebCreate() {
  inherited::WebCreate();
  FFontRenderMethod = frNone;
  FApplyStyleToField = false;
  FHasCustomClicks = true;
  // The panel must be known before anything below, because the column list, store config and
  // ConfigGrid all address it.
  FJSGridPanel = GetJSControl();
  // The list's class comes from GetJSGridColumnsClass, so a subclass can supply its own
  // column-list type.
  FJSColumns = plat::ConstructBy(plat::NewInstanceOf<TZolJSGridColumns>(GetJSGridColumnsClass()),
                                 [&](TZolJSGridColumns* c) { c->Create(this); });
  TExtObject* store = GetJSObjects()->JSCreateObject("store");
  FDataStore = store;
  JSConfig("store", store->JSName(), FJSGridPanel.Get());
  if (GetStoreAutoDestroy()) {
    // Auto-destroy is set both in the client config and on the server object.
    JSConfig("autoDestroy", {true}, store);
    store->SetJSAutoDestroy(true);
  }
  // ConfigStore runs after the store is attached to the panel, and before ConfigGrid creates the
  // models and events.
  ConfigStore();
  ConfigGrid();
  ConfigColumnVisibleEvents();
}

void TZolBasicGrid::ConfigGrid() {
  TExtComponent* panel = FJSGridPanel.Get();
  if (GetNeedsJSColumns())
    JSConfig("columns", String("[]"), panel);
  JSConfig("columnLines", {true}, panel);

  // The hidden field is made outside the object list, so WebDestroy frees it explicitly.
  auto* hidden = NewExt<TExtComponent>(&TExtObject::JSCreate, String("Ext.form.field.Hidden"));
  FHiddenFormValue = hidden;
  JSHackObject(hidden, String());
  TJSObjectList* list = GetJSObjects();
  FCellSelectionModel = list->JSCreateObject("cellModel");
  FRowSelectionModel = list->JSCreateObject("rowModel");
  FCheckboxSelectionModel = list->JSCreateObject("checkboxModel");

  const String panelName = panel->JSName();
  // Each selection model and the hidden field get a "grid" property naming the panel. The panel in
  // turn names the hidden field as hidField.
  for (TExtObject* obj : {FCellSelectionModel.Get(), FRowSelectionModel.Get(), FCheckboxSelectionModel.Get(),
                          static_cast<TExtObject*>(hidden)})
    JSAssign("grid", panelName, obj);
  JSAssign("hidField", hidden->JSName(), panel);
  FHidJSName = hidden->JSName();

  // Each client code string below completes this "_src_(H," prefix with row, column and record
  // arguments. Within those strings, P0, P1, … are the listener's arguments; in the parameter
  // lists, %0, %1, … stand for them.
  const String src = SrcCall();
  const String rowParams = "xlatRow(%1)";
  // The server receives both the whole row's values (VR) and the single cell's new and old values
  // (V, O). H_OnEdit prefers VR when it is not empty.
  JSAddEvent("edit",
             {"VR", expr("_o2s_(%1.newValues,%1.originalValues)"), "V", expr("_xl_(%1.value)"), "O",
              expr("_xl_(%1.originalValue)"), "R", expr(rowParams), "C", expr("%1.column.dataIndex"), "RN",
              expr("_getrno_(%1.record,%1.column.dataIndex)")},
             src + "xlatRow(P1),P1.column.dataIndex,null,P1.record,true);_ae_(P1)",
             event(&TZolBasicGrid::H_OnEdit), panel);
  JSAddEvent("canceledit", {"R", expr("%1.rowIdx"), "C", expr("%1.column.dataIndex")}, String(),
             event(&TZolBasicGrid::H_OnCancelEdit), panel);
  // This listener is client-only. It cancels editing when _ce_ refuses or checkFixed reports a
  // fixed cell, with no server round trip.
  JSAddListener(
      "beforeedit",
      JSFunction("P0,P1", "if(!_ce_(P1))return(false);if(checkFixed(P1))return(false);return true;"), panel);
  JSAddEvent("beforeedit",
             {"V", expr("_xl_(%1.value)"), "O", expr("_xl_(%1.originalValue)"), "R", expr(rowParams), "C",
              expr("%1.column.dataIndex"), "RN", expr("_getrno_(%1.record,%1.column.dataIndex)")},
             src + "xlatRow(P1),P1.column.dataIndex,null,P1.record,true)",
             event(&TZolBasicGrid::H_OnBeforeEdit), panel, JSObject(String("delay:1")));
  // A negative column index ends the select handler at once, before anything is sent to the
  // server.
  JSAddEvent("select", {"This", expr("%0.nm"), "rr", expr("xlatRecRow(%2,%1)"), "cc", expr("%3")},
             "if(P3<0)return false;_cge_(P0);" + src + "xlatRecRow(P2,P1),_gcdi_(P0,P3),null,P1);" +
                 "if(_ccell_(P0))return",
             event(&TZolBasicGrid::H_OnCellSelect), FCellSelectionModel.Get());
  // Row and checkbox models share one handler and post the selection count.
  for (TExtObject* model : {FRowSelectionModel.Get(), FCheckboxSelectionModel.Get()})
    JSAddEvent("selectionchange", {"This", expr("%0.nm"), "sels", expr("%1.length")},
               src + "null,null,false,P1)", event(&TZolBasicGrid::H_OnRowSelect), model);
}

void TZolBasicGrid::WebDestroy() {
  inherited::WebDestroy();
  // The hidden field is outside the object list, so it is freed here and its reference reset. The
  // column list is freed after it.
  if (TExtComponent* hidden = FHiddenFormValue.Get())
    hidden->Free(false);
  FHiddenFormValue.Reset();
  plat::FreeAndNil(FJSColumns);
}

void TZolBasicGrid::Notification(plat::TComponent* AComponent, plat::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Lets the images link drop its component when that component is removed.
  FImages.Notification(AComponent, Operation);
}

void TZolBasicGrid::SetImages(TZolComponent* Value) {
  FImages.Set(this, Value);
}

// The hidden field sits among the items of the parent's browser container, outside the grid.
void TZolBasicGrid::DoOnInsert() {
  inherited::DoOnInsert();
  TZolContainer* parent = GetZolParent();
  TExtContainer* container = parent ? parent->GetContainer() : nullptr;
  if (container && FHiddenFormValue.Get())
    container->Add(FHiddenFormValue.Get());
}

void TZolBasicGrid::DoOnRemove() {
  TZolContainer* parent = GetZolParent();
  TExtContainer* container = parent ? parent->GetContainer() : nullptr;
  // The field is removed before the base removal, mirroring DoOnInsert, which adds it after.
  if (container && FHiddenFormValue.Get())
    container->Remove(FHiddenFormValue.Get(), false);
  inherited::DoOnRemove();
}

TExtObject* TZolBasicGrid::GetFormControl(int) {
  // This is the grid's only form control (the count is 1), so the value posted for the grid is the
  // hidden field's current-cell text.
  return FHiddenFormValue.Get();
}

bool TZolBasicGrid::CanSetRemoteValue(int) {
  // Remote values are taken only while the grid is enabled.
  return IsEnabled();
}

TExtObject* TZolBasicGrid::GetTabControl(int) {
  return FJSGridPanel.Get();
}

void TZolBasicGrid::DoSetRemoteValue(int Index, const String& Value) {
  inherited::DoSetRemoteValue(Index, Value);
  // The base runs first, then the value is parsed into the current cell.
  HandleRemoteValue(Index, Value);
}

// ---- first render

void TZolBasicGrid::LoadCompleted() {
  inherited::LoadCompleted();
  ConfigLoadCompleted();
}

void TZolBasicGrid::ConfigLoadCompleted() {
  TExtComponent* panel = FJSGridPanel.Get();
  if (!FHeaderTitle.empty()) {
    // The title alignment is sent only together with a non-empty title.
    JSConfig("title", {FHeaderTitle}, panel);
    JSConfig("titleAlign", {GetAlignWebText(FHeaderTitleAlign)}, panel);
  }
  if (FForceFit)
    JSConfig("forceFit", {true}, panel);
  if (FPreventWrap)
    JSConfig("preventWrap", {true}, FCellSelectionModel.Get());
  if (FTabKeyBehavior == tkNextComponent)
    JSConfig("tkNextCmp", {true}, panel);
  // Cursor 0 is not sent.
  if (FCellCursor != 0)
    JSAssign("xcursor", {Cursor2Web(FCellCursor)}, panel);
  // Stripe rows and track-over are sent only when switched off, so the client's own setting stays
  // in effect otherwise.
  if (!FStripeRows)
    JSConfigObject("viewConfig", "stripeRows", {false}, panel);
  if (!FTrackOver)
    JSConfigObject("viewConfig", "trackOver", {false}, panel);

  JSConfigPlugin("Ext.grid.plugin.CellEditing", {"pluginId", "zolGridEditor", "clicksToEdit", FClicksToEdit},
                 panel);

  // Cell selection is the default. In row-select mode, both row models get the mode, and the
  // checkbox or row model is chosen. Only the chosen model is auto-destroyed and set as selModel.
  TExtObject* active = FCellSelectionModel.Get();
  if (RowSelect()) {
    const String mode = RowMultiSelect() ? "MULTI" : "SINGLE";
    JSConfig("mode", {mode}, FRowSelectionModel.Get());
    JSConfig("mode", {mode}, FCheckboxSelectionModel.Get());
    JSConfig("injectCheckbox", {0}, FCheckboxSelectionModel.Get());
    if (CheckBoxSelectCheckOnly())
      JSConfig("checkOnly", {true}, FCheckboxSelectionModel.Get());
    active = CheckBoxSelect() ? FCheckboxSelectionModel.Get() : FRowSelectionModel.Get();
  }
  active->SetJSAutoDestroy(true);
  JSConfig("selModel", active->JSName(), panel);
  JSCall("#_fixmultis_", panel->JSName(), panel);

  if (FImages.Get() && FImageIndex > -1) {
    // An icon class is preferred. The image URL is used only when the list gives no class.
    const String cls = zolImgListToIconCls(FImages.Get(), FImageIndex);
    if (!cls.empty())
      JSConfig("iconCls", {cls}, panel);
    else
      JSConfig("icon", {zolImgListToURL(FImages.Get(), FImageIndex)}, panel);
  }
}

// ---- settings after the first render

void TZolBasicGrid::SetHeaderTitle(const String& Value) {
  FHeaderTitle = Value;
  // Before the first render, the value is only stored, and ConfigLoadCompleted sends it.
  if (rendered())
    JSCall("setTitle", {Value}, FJSGridPanel.Get());
}

void TZolBasicGrid::SetForceFit(bool Value) {
  FForceFit = Value;
  if (!rendered())
    return;
  JSAssign("forceFit", {Value}, FJSGridPanel.Get());
  // The layout update recomputes the column widths for the new setting.
  JSCall("updateLayout", String(), FJSGridPanel.Get());
}

// The browser's grid keeps a disabled look after a plain "enable": it is enabled, disabled and
// enabled again.
void TZolBasicGrid::SetJSEnabled(bool Value, TExtObject* AJSControl) {
  TExtObject* target = AJSControl ? AJSControl : FJSGridPanel.Get();
  // The base handles other controls, the loading phase, and panels whose config can still be
  // changed before creation. Only a rendered panel gets the workaround.
  if (!target || target != FJSGridPanel.Get() || GetIsLoading() || target->IsConfigAvailable()) {
    inherited::SetJSEnabled(Value, AJSControl);
    return;
  }
  if (Value) {
    JSCall("enable", String(), target);
    JSCall("disable", String(), target);
    JSCall("enable", String(), target);
  } else {
    JSCall("setDisabled", {true}, target);
  }
}

void TZolBasicGrid::SetJSCursorDom(const String& Value) {
  inherited::SetJSCursorDom(Value);
  if (TExtComponent* panel = FJSGridPanel.Get()) {
    // The cursor is applied to the view and the header container as well as the panel.
    SetDomStyleProperty("cursor", plat::TVarRec(Value), "view", panel);
    SetDomStyleProperty("cursor", plat::TVarRec(Value), "headerCt", panel);
  }
}

void TZolBasicGrid::WebFocus() {
  if (TExtComponent* panel = FJSGridPanel.Get())
    JSCall("#_ffc_", panel->JSName(), panel);
}

// ---- the current cell

void TZolBasicGrid::SetCurrentRowCol(int32_t ARow, int32_t ACol, const std::vector<String>&) {
  // Posted browser coordinates become grid coordinates. The supplementary parameters are ignored
  // here.
  TranslateInGridRowCol(ARow, ACol);
  FCurrRow = ARow;
  FCurrCol = ACol;
}

void TZolBasicGrid::SetCurrRow(int32_t Value) {
  // Negative rows are ignored. During loading, the value is only stored and no focus call is sent.
  if (Value < 0)
    return;
  FCurrRow = Value;
  if (!GetIsLoading())
    FocusCell(FCurrCol, FCurrRow);
}

void TZolBasicGrid::SetCurrCol(int32_t Value) {
  FCurrCol = Value;
  // Column changes are not sent in row-select mode, where focus goes to whole rows.
  if (!GetIsLoading() && !RowSelect())
    FocusCell(FCurrCol, FCurrRow);
}

void TZolBasicGrid::FocusCell(int32_t ACol, int32_t ARow) {
  if (!WebMode() || !FJSGridPanel.Get())
    return;
  // Row selection passes the row and column unchanged. Cell selection first translates them to
  // browser coordinates.
  if (RowSelect()) {
    TExtObject* model = CheckBoxSelect() ? FCheckboxSelectionModel.Get() : FRowSelectionModel.Get();
    JSCall("#_gsr_", model->JSName() + "," + std::to_string(ARow) + "," + std::to_string(ACol) + ",true",
           FJSGridPanel.Get());
    return;
  }
  TranslateOutGridRowCol(ARow, ACol);
  JSCall("#_gsc_",
         FCellSelectionModel.Get()->JSName() + "," + std::to_string(ARow) + "," + std::to_string(ACol),
         FJSGridPanel.Get());
}

// The form: character 3, the row, [character 3, the column, [character 3, further text]],
// character 3; then perhaps a selection part from "[" on.
void TZolBasicGrid::HandleRemoteValue(int AIndex, const String& Value) {
  if (AIndex != 0)
    return;
  String value = Value;
  String selection;
  // The selection part is cut off before unwrapping. "\x035\x032\x03[..]" gives the selection
  // "[..]" and the value "5\x032", with the row read from "5" and the column from "2".
  if (const size_t bracket = value.find('['); bracket != String::npos) {
    selection = plat::Trim(value.substr(bracket));
    value.erase(bracket);
  }
  const bool wrapped = value.size() >= 2 && value.front() == kCellMark && value.back() == kCellMark;
  // A value not wrapped in marks is ignored entirely, even when it has a selection part.
  if (!wrapped)
    return;
  value = value.substr(1, value.size() - 2);
  int32_t row = -1;
  // When only a row is posted, the column stays the current one.
  int32_t col = FCurrCol;
  String further;
  const size_t first = value.find(kCellMark);
  auto readRow = [](const String& Text) {
    const std::optional<TZolPostedRow> r = zolReadPostedRow(Text);
    return r ? r->Row : -1;
  };
  // An unreadable column falls back to the current column, as does the kZolPostedCurrentCol value
  // below.
  auto readCol = [this](const String& Text) { return zolReadPostedCol(Text, true).value_or(FCurrCol); };
  if (first == String::npos) {
    row = readRow(value);
  } else {
    row = readRow(value.substr(0, first));
    const String rest = value.substr(first + 1);
    const size_t second = rest.find(kCellMark);
    if (second != String::npos) {
      col = readCol(rest.substr(0, second));
      further = rest.substr(second + 1);
    } else {
      col = readCol(rest);
    }
  }
  if (col == kZolPostedCurrentCol)
    col = FCurrCol;
  // A readable cell sets the current cell, passing the further text and the selection. Otherwise
  // only a non-empty selection clears the selection.
  if (row != -1 && col != -1)
    SetCurrentRowCol(row, col, {further, selection});
  else if (!selection.empty())
    ClearSelection();
}

// ---- the browser's events

void TZolBasicGrid::H_OnEdit(TExtObject*, const String&, TZolStrings* Params) {
  if (GetReadOnly() || !IsEnabled() || !Params)
    return;
  const std::optional<TZolPostedRow> posted = zolReadPostedRow(plat::Trim(paramText(Params, "r")));
  const std::optional<int32_t> c = zolReadPostedCol(plat::Trim(paramText(Params, "c")));
  // CellEdited runs even when the row or column cannot be read.
  CellEdited();
  const String vr = plat::Trim(paramText(Params, "vr"));
  if (!posted || !c)
    return;
  const String auxParam = paramText(Params, "rn");
  int32_t r = posted->Row;
  // Without row values, a single cell is edited. BeforeCellEdit runs first only for a marked row,
  // and with untranslated coordinates.
  if (vr.empty()) {
    const plat::Variant o = DecodeVar(paramText(Params, "o"));
    const plat::Variant v = DecodeVar(paramText(Params, "v"));
    int32_t col = *c;
    if (posted->Marked)
      BeforeCellEdit(col, r, plat::VarToStr(o), auxParam);
    TranslateInGridRowCol(r, col);
    SetCellValue(col, r, o, v, auxParam);
    return;
  }
  std::vector<String> items = splitRowValues(Params->GetParam("vr")->AsRawValue());
  // The text "{1=a\x042=b}" yields the items "1=a" and "2=b". Trimming and brace removal touch
  // only the outer items.
  items.front() = plat::TrimLeft(items.front());
  items.back() = plat::TrimRight(items.back());
  if (!items.front().empty() && items.front().front() == '{')
    items.front().erase(0, 1);
  if (!items.back().empty() && items.back().back() == '}')
    items.back().pop_back();
  for (const String& item : items) {
    const size_t eq = item.find('=');
    // An item without "=" is read whole as the column, and its value is decoded from empty text.
    int32_t col = plat::StrToInt(item.substr(0, eq));
    int32_t row = posted->Row;
    TranslateInGridRowCol(row, col);
    // Row values carry no old value, so Null is passed. RowEdited then gets the untranslated row.
    SetCellValue(col, row, plat::Null(), DecodeVar(eq == String::npos ? String() : item.substr(eq + 1)),
                 auxParam);
  }
  RowEdited(posted->Row);
}

void TZolBasicGrid::H_OnBeforeEdit(TExtObject*, const String&, TZolStrings* Params) {
  if (GetReadOnly() || !IsEnabled() || !Params)
    return;
  const std::optional<std::pair<int32_t, int32_t>> at = postedCell(Params);
  if (!at)
    return;
  const String v = plat::VarToStr(DecodeVar(paramText(Params, "v")));
  BeforeCellEdit(at->first, at->second, v, paramText(Params, "rn"));
}

void TZolBasicGrid::H_OnCancelEdit(TExtObject*, const String&, TZolStrings* Params) {
  if (!Params)
    return;
  if (const std::optional<std::pair<int32_t, int32_t>> at = postedCell(Params))
    CancelEdit(at->first, at->second);
}

void TZolBasicGrid::H_OnCellSelect(TExtObject*, const String&, TZolStrings*) {
  // Uses the current cell last taken from the hidden field's value, not the event's own
  // parameters.
  if (FOnSelectCell && Clickable(FCurrCol, FCurrRow)) {
    bool canSelect = true;
    FOnSelectCell(this, FCurrCol, FCurrRow, canSelect);
  }
}

void TZolBasicGrid::H_OnRowSelect(TExtObject* Sender, const String& EventName, TZolStrings* Params) {
  // Row selection goes through the cell-select path unchanged.
  H_OnCellSelect(Sender, EventName, Params);
}

void TZolBasicGrid::H_OnCellClick(TExtObject*, const String&, TZolStrings*) {
  if (FOnClick && Clickable(FCurrCol, FCurrRow))
    FOnClick(this);
}

void TZolBasicGrid::H_OnCellDblClick(TExtObject*, const String&, TZolStrings*) {
  if (FOnDblClick && Clickable(FCurrCol, FCurrRow))
    FOnDblClick(this);
}

void TZolBasicGrid::H_OnBodyClick(TExtObject*, const String&, TZolStrings*) {
  if (FOnBodyClick)
    FOnBodyClick(this);
}

void TZolBasicGrid::H_OnBodyDblClick(TExtObject*, const String&, TZolStrings*) {
  if (FOnBodyDblClick)
    FOnBodyDblClick(this);
}

// ---- listeners that follow their handlers

void TZolBasicGrid::setCellClickListener(bool On, const char* EventName, const TZolJSEvent& Handler) {
  TExtComponent* panel = FJSGridPanel.Get();
  // Nothing is sent before web mode or before the panel exists.
  if (!WebMode() || !panel)
    return;
  if (!On) {
    JSRemoveEvent(EventName, Handler, panel);
    return;
  }
  // The listener is delayed by 1, like beforeedit, and posts the cell before the click event.
  JSAddEvent(EventName, {"This", expr("%0.nm"), "c", expr("%2"), "r", expr("xlatRecRow(%5,%3)")},
             SrcCall() + "xlatRecRow(P5,P3),_gcdi_(P0,P2,1),null,P3,true);", Handler, panel,
             JSObject(String("delay:1")));
}

void TZolBasicGrid::setBodyListener(bool On, const char* EventName, const TZolJSEvent& Handler) {
  TExtComponent* panel = FJSGridPanel.Get();
  if (!WebMode() || !panel)
    return;
  if (On)
    JSAddEvent(EventName, {"This", expr("%0.nm")}, String(), Handler, panel);
  else
    JSRemoveEvent(EventName, Handler, panel);
}

void TZolBasicGrid::InternalSetOnClick(bool On) {
  setCellClickListener(On, "cellclick", event(&TZolBasicGrid::H_OnCellClick));
}

void TZolBasicGrid::InternalSetOnDblClick(bool On) {
  setCellClickListener(On, "celldblclick", event(&TZolBasicGrid::H_OnCellDblClick));
}

void TZolBasicGrid::SetOnBodyClick(const plat::TNotifyEvent& Value) {
  FOnBodyClick = Value;
  // Assigning a handler adds the browser listener. Clearing the handler removes it.
  setBodyListener(bool(Value), "click", event(&TZolBasicGrid::H_OnBodyClick));
}

void TZolBasicGrid::SetOnBodyDblClick(const plat::TNotifyEvent& Value) {
  FOnBodyDblClick = Value;
  setBodyListener(bool(Value), "dblclick", event(&TZolBasicGrid::H_OnBodyDblClick));
}

// ---- column title styles

String TZolBasicGrid::GetTitleAttribs(TZolColumnTitle* ATitle, plat::TAlignment AAlignment) {
  String r;
  TZolFont* font = ATitle->GetFont();
  if (font && !font->GetIsFontDefault())
    r += "," + font->ToStyleString(ZolRenderColor(font->Color(), -1), true, false);
  if (ZolRenderColor(ATitle->GetColor(), -1))
    r += ",\"background-color\":\"" + zolColor2Web(ATitle->GetColor()) + "\"";
  // Text alignment is omitted only when both the title and the column are left-justified.
  if (!(ATitle->GetAlignment() == plat::taLeftJustify && AAlignment == plat::taLeftJustify))
    r += ",\"text-align\":\"" + GetAlignWebText(ATitle->GetAlignment()) + "\"";
  if (!r.empty() && r[0] == ',')
    r.erase(0, 1);
  return r;
}

// Empty unit initialisation and finalisation hooks.
void initializezolBasicGrid() {}

void finalizezolBasicGrid() {}

} // namespace zol
