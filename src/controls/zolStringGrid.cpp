// The grid of texts: cells on the server, the browser's store fed by single statements, columns
// rebuilt once at the end of a request that changed their layout.
#include "controls/zolStringGrid.h"

#include "bridge/ExtWendUtils.h"
#include "bridge/zolGUIJSUtils.h"
#include "components/zolGUIUtils.h"
#include "controls/zolControlKit.h"
#include "platform/http/UrlCoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "platform/streaming/Reader.h"

#include <string>

namespace zol {

// Keeps each cell's text in per-column lists on the server and, once rendered, mirrors single-cell
// changes into the browser's store with `_srd_` statements built by SetJSCell. Every text shown
// passes through ProcessCellData, which lets the draw-cell handler rewrite it and fill
// FCellAttribs, whose literal travels beside the text. Changes to column widths, column count or
// the editing option only set FConfigChanged, and NotifyAjax rebuilds all columns once through
// ReconfigureColumns. LoadCompleted configures the panel and store, including field names and row
// data, and then builds the columns. Column lists are appended by SetColCount only after
// WebCreate, and GetCells gives an empty text for a column without one.
PLAT_IMPLEMENT_CLASS(TZolGridColumns, plat::TOwnedCollection)

namespace {

// Marked noreturn, so the callers below need no value after it.
[[noreturn]] void listIndexError(int64_t Index) {
  throw plat::EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// No escaping is done, so it is only fed names and digits built in this file.
String quoted(const String& Text) {
  return "\"" + Text + "\"";
}

// A text for a statement: the bridge's own marks, which would turn it into an expression, go.
String cellJS(const String& Text) {
  return StrToJS(plat::stripReservedMarks(Text));
}

} // namespace

// ---- columns

PLAT_IMPLEMENT_PUBLISHED(TZolGridColumn, plat::TCollectionItem) {
  using T = TZolGridColumn;
  // The defaults equal what Create assigns (64 and clWindow), so an untouched column matches them.
  P.Property("Title", &T::GetTitle, &T::SetTitle);
  P.Property("Width", &T::GetWidth, &T::SetWidth).Default(64);
  P.Property("Color", &T::GetColor, &T::SetColor).Type(plat::TColorTypeInfo()).Default(plat::clWindow);
}

void TZolGridColumn::Create(plat::TCollection* Collection) {
  inherited::Create(Collection);
  // The title belongs to this item and is freed in Destroy.
  FTitle = plat::NewObject<TZolCustomColumnTitle>(static_cast<plat::TPersistent*>(Collection));
  FWidth = 64;
  FColor = plat::clWindow;
}

void TZolGridColumn::Destroy() {
  plat::FreeAndNil(FTitle);
  inherited::Destroy();
}

String TZolGridColumn::GetDisplayName() const {
  // For ID 3 this gives "TZolGridColumn-3".
  return ClassName() + "-" + std::to_string(ID());
}

TZolStringGrid* TZolGridColumn::grid() const {
  auto* columns = plat::ObjectAs<TZolGridColumns>(Collection());
  // Null when the item sits in another kind of collection or the owner is not a string grid.
  return columns ? plat::ObjectAs<TZolStringGrid>(columns->Owner()) : nullptr;
}

void TZolGridColumn::SetWidth(int32_t Value) {
  if (Value == FWidth)
    return;
  FWidth = Value;
  // FColWidths is always at least ColCount long because SetColCount grows it, so this index check
  // keeps SetColWidths from raising.
  if (TZolStringGrid* g = grid(); g && Index() < g->GetColCount())
    g->SetColWidths(Index(), Value);
}

void TZolGridColumns::Create(plat::TPersistent* AOwner) {
  // Registers the item class, which is what makes the casts in GetItem and Add valid.
  inherited::Create(AOwner, TZolGridColumn::StaticClass());
}

TZolGridColumn* TZolGridColumns::GetItem(int Index) const {
  return static_cast<TZolGridColumn*>(Items(Index));
}

void TZolGridColumns::SetItem(int Index, TZolGridColumn* Value) {
  // The existing item is kept and takes Value's properties.
  GetItem(Index)->Assign(Value);
}

TZolGridColumn* TZolGridColumns::Add() {
  return static_cast<TZolGridColumn*>(inherited::Add());
}

// ---- string grid: construction

PLAT_IMPLEMENT_PUBLISHED(TZolStringGrid, TZolBasicGrid) {
  using T = TZolStringGrid;
  P.Property(
       "Align", [](T& G) { return G.Align(); }, [](T& G, plat::TAlign V) { G.SetAlign(V); })
      .Default(plat::alNone);
  P.Property(
       "Anchors", [](T& G) { return G.Anchors(); }, [](T& G, plat::TAnchors V) { G.SetAnchors(V); })
      .Stored([](T& G) { return G.IsAnchorsStored(); });
  P.Property(
       "Color", [](T& G) { return G.GetColor(); }, [](T& G, plat::TColor V) { G.SetColor(V); })
      .Type(plat::TColorTypeInfo())
      .Default(plat::clWindow);
  P.Property(
       "Font", [](T& G) { return G.GetFont(); }, [](T& G, plat::TFont* V) { G.SetFont(V); })
      .Stored([](T& G) { return !G.ParentFont(); });
  P.Property(
       "ParentFont", [](T& G) { return G.ParentFont(); }, [](T& G, bool V) { G.SetParentFont(V); })
      .Default(true);
  P.Property("TabOrder", &T::GetTabOrder, &T::SetTabOrder).Default(-1);
  P.Property("TabStop", &T::GetTabStop, &T::SetTabStop).Default(true);
  P.Property("FixedColor", &T::GetFixedColor, &T::SetFixedColor)
      .Type(plat::TColorTypeInfo())
      .Default(plat::clBtnFace);
  P.Property("FixedCols", &T::GetFixedCols, &T::SetFixedCols).Default(1);
  P.Property("FixedRows", &T::GetFixedRows, &T::SetFixedRows).Default(1);
  P.Property("RowCount", &T::GetRowCount, &T::SetRowCount).Default(5);
  P.Property("ColCount", &T::GetColCount, &T::SetColCount).Default(5);
  P.Property("DefaultColWidth", &T::GetDefaultColWidth, &T::SetDefaultColWidth).Default(64);
  P.Property("DefaultRowHeight", &T::GetDefaultRowHeight, &T::SetDefaultRowHeight).Default(24);
  // With no default, the options are always written.
  P.Property("Options", &T::GetOptions, &T::SetOptions).NoDefault();
  P.Property("CustomizableCells", &T::GetCustomizableCells, &T::SetCustomizableCells).Default(true);
  P.Property("LockFixedCols", &T::GetLockFixedCols, &T::SetLockFixedCols).Default(false);
  P.Property("ShowColumnTitles", &T::GetShowColumnTitles, &T::SetShowColumnTitles).Default(false);
  P.Property("Columns", &T::GetColumns, &T::SetColumns);
  P.Property("HeaderTitle", &T::GetHeaderTitle, &T::SetHeaderTitle);
  P.Property("HeaderTitleAlign", &T::GetHeaderTitleAlign, &T::SetHeaderTitleAlign)
      .Default(plat::taLeftJustify);
  P.Property("CellCursor", &T::GetCellCursor, &T::SetCellCursor).Type(plat::TCursorTypeInfo()).Default(0);
  P.Property("PreventWrap", &T::GetPreventWrap, &T::SetPreventWrap).Default(false);
  P.Property("TabKeyBehavior", &T::GetTabKeyBehavior, &T::SetTabKeyBehavior).Default(tkNextColumn);
  P.Property("Images", &T::GetImages, &T::SetImages);
  P.Property("ImageIndex", &T::GetImageIndex, &T::SetImageIndex).Default(-1);
  P.Property("TrackOver", &T::GetTrackOver, &T::SetTrackOver).Default(false);
  P.Property("StripeRows", &T::GetStripeRows, &T::SetStripeRows).Default(false);
  P.Property("ForceFit", &T::GetForceFit, &T::SetForceFit).Default(false);
  P.Property("OnDrawCell", &T::GetOnDrawCell, &T::SetOnDrawCell);
  P.Property("OnSelectCell", &T::GetOnSelectCell, &T::SetOnSelectCell);
  // Only the click and double-click mouse events are published for this grid.
  publishMouseEvents(P, {TZolMouseEventProp::Click, TZolMouseEventProp::DblClick});
  P.Property("OnBodyClick", &T::GetOnBodyClick, &T::SetOnBodyClick);
  P.Property("OnBodyDblClick", &T::GetOnBodyDblClick, &T::SetOnBodyDblClick);
  P.Property("OnAjaxEvent", &T::GetOnAjaxEvent, &T::SetOnAjaxEvent);
}

void TZolStringGrid::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  // Only the grid lines are on; editing starts off.
  FOptions = plat::TGridOptions{plat::goVertLine, plat::goHorzLine};
  FCustomizableCells = true;
  // The default width is set before the column count, so the columns SetColCount adds take 64.
  SetDefaultColWidth(64);
  SetDefaultRowHeight(24);
  SetColCount(5);
  SetRowCount(5);
  SetBounds(Left(), Top(), 320, 240);
  // The fixed counts come after the row and column counts because their setters clamp to them;
  // with counts of zero, 1 would become 0.
  SetFixedRows(1);
  SetFixedCols(1);
  SetFixedColor(plat::clBtnFace);
  // A grid has a colour of its own, never its parent's.
  SetParentColor(false);
  SetColor(plat::clWindow);
  SetTrackOver(false);
  SetStripeRows(false);
  FHeaders = plat::NewObject<TZolGridColumns>(static_cast<plat::TPersistent*>(this));
}

void TZolStringGrid::Destroy() {
  plat::FreeAndNil(FHeaders);
  inherited::Destroy();
}

void TZolStringGrid::WebCreate() {
  inherited::WebCreate();
  // Texts held before web creation are dropped; lists come back only through SetColCount now that
  // FWebCreated is set.
  FColData.clear();
  FWebCreated = true;
  FCellAttribs = plat::NewObject<TZolCellAttribs>(true, false);
  FCellAttribs->SetDefaultColor(plat::clWindow);
  FCellAttribs->Clear();
  TExtObject* store = DataStore();
  // The store's id is its name without the delimiter plus "_id".
  JSConfig("storeId", {RemoveJSDelimeter(store->JSName()) + "_id"}, store);
  JSAssign("grid", JSGridPanel()->JSName(), store);
  JSConfig("store", store->JSName(), JSGridPanel());
  // Edited cells get no dirty markers in the browser view.
  JSConfigObject("viewConfig", "markDirty", {false}, JSGridPanel());
}

void TZolStringGrid::WebDestroy() {
  FColData.clear();
  plat::FreeAndNil(FCellAttribs);
  FWebCreated = false;
  inherited::WebDestroy();
}

// The widths of the form resource, one per column in column order; more of them than columns
// lengthen the widths.
void TZolStringGrid::DefineProperties(plat::TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // Only a reader is given, so ColWidths is read from resources and never written back.
  Filer->DefineProperty(
      "ColWidths", [this](plat::TReader* Reader) { readColWidths(Reader); }, nullptr, false);
}

void TZolStringGrid::readColWidths(plat::TReader* Reader) {
  Reader->ReadListBegin();
  size_t i = 0;
  while (!Reader->EndOfList()) {
    const int32_t width = Reader->ReadInteger();
    // Slots past the list are filled with the default width first; reading three widths into a
    // two-entry list grows it to three.
    if (i >= FColWidths.size())
      FColWidths.resize(i + 1, FDefaultColWidth);
    FColWidths[i++] = width;
  }
  Reader->ReadListEnd();
}

// ---- cells

String& TZolStringGrid::cell(int32_t ACol, int32_t ARow) {
  // Both indices are checked, and the returned reference is written to by SetCells.
  if (ACol < 0 || size_t(ACol) >= FColData.size())
    listIndexError(ACol);
  std::vector<String>& list = FColData[size_t(ACol)];
  if (ARow < 0 || size_t(ARow) >= list.size())
    listIndexError(ARow);
  return list[size_t(ARow)];
}

String TZolStringGrid::GetCells(int32_t ACol, int32_t ARow) {
  // Only a missing column is forgiven; a row past the column's list still raises in cell.
  if (ACol < 0 || size_t(ACol) >= FColData.size())
    return String();
  return cell(ACol, ARow);
}

void TZolStringGrid::SetCells(int32_t ACol, int32_t ARow, const String& Value) {
  // Writes outside the counts, or to a column that has no list, are ignored without an error.
  if (ACol < 0 || ARow < 0 || ACol >= FColumnCount || ARow >= FRowCount || size_t(ACol) >= FColData.size())
    return;
  String& stored = cell(ACol, ARow);
  // An unchanged text sends nothing to the browser.
  if (stored == Value)
    return;
  stored = Value;
  // FInternalSet is on while SetCellValue runs, which decides itself what to send; the empty Attr
  // makes SetJSCell run the handler.
  if (rendered() && !FInternalSet)
    SetJSCell(ACol, ARow, String(), Value);
}

void TZolStringGrid::SetCellValue(int32_t ACol, int32_t ARow, const plat::Variant&,
                                  const plat::Variant& NewValue, const String&) {
  if (ACol < 0 || ARow < 0 || ACol >= FColumnCount || ARow >= FRowCount)
    return;
  // The flag must drop on every exit, including the exception path below, or later SetCells calls
  // would stop reaching the browser.
  FInternalSet = true;
  try {
    // The browser's cell now holds the typed text under the look the cell had before the edit.
    const String typed = plat::VarToStr(NewValue);
    String shownAttr;
    // shownAttr is what the handler gives the old text, that is, the look the browser still shows.
    if (FOnDrawCell && size_t(ACol) < FColData.size()) {
      String before = GetCells(ACol, ARow);
      ProcessCellData(ACol, ARow, before, shownAttr);
    }
    // Typed " a " is stored as "a", and because text then differs from typed, the trimmed value is
    // sent back.
    String text = plat::Trim(typed);
    SetCells(ACol, ARow, text);
    String attr;
    // Sent where the handler draws the cell, and where the browser's cell differs from the
    // server's: a trimmed text, a look the handler no longer gives.
    if (ProcessCellData(ACol, ARow, text, attr) || text != typed || attr != shownAttr)
      SetJSCell(ACol, ARow, attr, text);
  } catch (...) {
    FInternalSet = false;
    throw;
  }
  FInternalSet = false;
}

bool TZolStringGrid::ProcessCellData(int32_t ACol, int32_t ARow, String& Value, String& Attr) {
  // Cleared first so callers get an empty literal when there is no handler or no attribute object,
  // for example after WebDestroy.
  Attr.clear();
  if (!FOnDrawCell || !FCellAttribs)
    return false;
  // Clearing before the handler makes Modified reflect this call only.
  FCellAttribs->Clear();
  const String old = Value;
  FOnDrawCell(this, ACol, ARow, Value, FCellAttribs);
  // When attributes were touched the result is true even if the text is unchanged; otherwise it is
  // whether the handler rewrote the text.
  if (FCellAttribs->Modified()) {
    Attr = FCellAttribs->AsString();
    return true;
  }
  return Value != old;
}

bool TZolStringGrid::RowIsEmpty(int32_t ARow) {
  for (int32_t c = 0; c < FColumnCount; ++c) {
    // The handler sees the trimmed text here; a row counts as empty only if no column has text and
    // the handler changed nothing.
    String text = plat::Trim(GetCells(c, ARow));
    String attr;
    const bool processed = ProcessCellData(c, ARow, text, attr);
    if (!text.empty() || processed)
      return false;
  }
  return true;
}

// The attribute literal goes through the string escaper like the text: a draw-cell handler may
// put any character into it.
String TZolStringGrid::RowText(int32_t ARow) {
  String cells;
  bool changed = false;
  bool empty = true;
  for (int32_t c = 0; c < FColumnCount; ++c) {
    String text = GetCells(c, ARow);
    String attr;
    if (ProcessCellData(c, ARow, text, attr))
      changed = true;
    if (!plat::Trim(text).empty() || !attr.empty())
      empty = false;
    // Each column adds a text literal and an attribute literal, matching the "N" and "_N" fields
    // of GetFieldDefs.
    cells += (c ? "," : "") + cellJS(text) + "," + cellJS(attr);
  }
  const String row = std::to_string(ARow);
  // An empty row is just its index, for example "4"; otherwise "4,1,..." where 1 means some cell
  // was processed by the handler.
  if (empty)
    return row;
  return row + "," + (changed ? "1" : "0") + (cells.empty() ? String() : "," + cells);
}

String TZolStringGrid::GetGridData() {
  String data;
  for (int32_t r = 0; r < FRowCount; ++r)
    data += (r ? ",[" : "[") + RowText(r) + "]";
  return data;
}

String TZolStringGrid::GetFieldDefs() {
  // With two columns this yields "id","_x","0","_0","1","_1", the same order as the values RowText
  // writes after the row index and flag.
  String defs = quoted("id") + "," + quoted("_x");
  for (int32_t c = 0; c < FColumnCount; ++c)
    defs += "," + quoted(std::to_string(c)) + "," + quoted("_" + std::to_string(c));
  return defs;
}

void TZolStringGrid::SetJSCell(int32_t ACol, int32_t ARow, String Attr, const String& Value) {
  TExtObject* store = DataStore();
  // Without a store there is nowhere to send the cell.
  if (!store)
    return;
  const String s = store->JSName();
  const String row = quoted(std::to_string(ARow));
  // For a row with no content, a statement covering the whole row is sent, with an empty column
  // name and null in place of the cell.
  if (RowIsEmpty(ARow)) {
    JSCode("_srd_(" + s + "," + row + "," + quoted("") + ",null);", store);
    return;
  }
  String text = Value;
  // An empty Attr means the caller has not run the handler yet, so it runs here and may also
  // rewrite the text sent.
  if (Attr.empty())
    ProcessCellData(ACol, ARow, text, Attr);
  JSCode("_srd_(" + s + "," + row + "," + quoted(std::to_string(ACol)) + "," + cellJS(text) + "," +
             cellJS(Attr) + ");",
         store);
}

// ---- widths, counts and options

int32_t TZolStringGrid::GetColWidths(int32_t ACol) {
  if (ACol < 0 || size_t(ACol) >= FColWidths.size())
    listIndexError(ACol);
  return FColWidths[size_t(ACol)];
}

void TZolStringGrid::SetColWidths(int32_t ACol, int32_t Value) {
  if (ACol < 0 || size_t(ACol) >= FColWidths.size())
    listIndexError(ACol);
  if (FColWidths[size_t(ACol)] == Value)
    return;
  FColWidths[size_t(ACol)] = Value;
  // Before rendering nothing is flagged because LoadCompleted builds the columns anyway.
  if (rendered())
    FConfigChanged = true;
}

void TZolStringGrid::SetDefaultColWidth(int32_t Value) {
  if (Value == FDefaultColWidth)
    return;
  FDefaultColWidth = Value;
  // Every existing column takes the new width, including columns given their own width earlier.
  for (int32_t c = 0; c < FColumnCount && size_t(c) < FColWidths.size(); ++c)
    FColWidths[size_t(c)] = Value;
}

void TZolStringGrid::SetFixedRows(int32_t Value) {
  // Clamps only downward; a count raised later leaves the fixed rows as they were, and negatives
  // pass through.
  FFixedRows = Value > FRowCount ? FRowCount : Value;
}

void TZolStringGrid::SetFixedCols(int32_t Value) {
  FFixedCols = Value > FColumnCount ? FColumnCount : Value;
}

void TZolStringGrid::SetOptions(plat::TGridOptions Value) {
  if (Value == FOptions)
    return;
  // Only toggling goEditing rebuilds columns, because SetColumnAttribs adds editors from it; the
  // line and sizing options are read at LoadCompleted, and the selection options through RowSelect
  // and RowMultiSelect.
  if (Value.Contains(plat::goEditing) != FOptions.Contains(plat::goEditing) && rendered())
    FConfigChanged = true;
  FOptions = Value;
}

void TZolStringGrid::InitRowStrings() {
  // Two spare rows beyond RowCount; lists never shrink, so texts of removed rows survive and are
  // sent again if the rows return.
  const size_t rows = size_t(FRowCount) + 2;
  for (std::vector<String>& list : FColData)
    if (list.size() < rows)
      list.resize(rows);
}

void TZolStringGrid::SetRowCount(int32_t Value) {
  if (Value == FRowCount || Value < 0)
    return;
  const int32_t old = FRowCount;
  FRowCount = Value;
  InitRowStrings();
  if (!rendered())
    return;
  // New rows are added in ascending order.
  for (int32_t r = old; r < Value; ++r)
    AddJSRow(r);
  // Removal runs from the end, so each index is the store's last: going from 5 to 3 rows removes
  // 4, then 3.
  for (int32_t r = old - 1; r >= Value; --r)
    JSCall("removeAt", {r}, DataStore());
}

void TZolStringGrid::AddJSRow(int32_t ARow) {
  // The record starts with an empty text in column N; cells are sent only if the row has content.
  JSCall("add", "{" + std::to_string(ARow) + ":\"\"}", DataStore());
  if (RowIsEmpty(ARow))
    return;
  for (int32_t c = 0; c < FColumnCount; ++c)
    SetJSCell(c, ARow, String(), GetCells(c, ARow));
}

void TZolStringGrid::SetColCount(int32_t Value) {
  if (Value == FColumnCount || Value < 0)
    return;
  const int32_t old = FColumnCount;
  FColumnCount = Value;
  // Widths grow to the count and never shrink.
  if (FColWidths.size() < size_t(Value))
    FColWidths.resize(size_t(Value), FDefaultColWidth);
  for (int32_t c = old; c < Value; ++c) {
    if (FWebCreated && size_t(c) >= FColData.size())
      FColData.emplace_back();
    // Each newly added index takes the default width, replacing any width stored there earlier;
    // going from 5 to 7 columns resets indices 5 and 6.
    FColWidths[size_t(c)] = FDefaultColWidth;
  }
  InitRowStrings();
  if (rendered())
    FConfigChanged = true;
}

// ---- first render, end of request, columns

void TZolStringGrid::LoadCompleted() {
  TExtComponent* panel = JSGridPanel();
  // The panel and store configs are set before the inherited LoadCompleted, and the columns are
  // built after it.
  if (!FOptions.Contains(plat::goColSizing))
    JSConfig("enableColumnResize", {false}, panel);
  if (FLockFixedCols)
    JSConfig("enableLocking", {true}, panel);
  if (!FShowColumnTitles)
    JSConfig("hideHeaders", {true}, panel);
  JSConfig("fxCols", {FFixedCols}, panel);
  JSConfig("fxRows", {FFixedRows}, panel);
  // fxColor is sent only when it differs from clBtnFace.
  if (FFixedColor != plat::clBtnFace)
    JSConfig("fxColor", {zolColor2Web(FFixedColor)}, panel);
  if (!FOptions.Contains(plat::goHorzLine))
    JSConfig("rowLines", {false}, panel);
  if (!FOptions.Contains(plat::goVertLine))
    JSConfig("columnLines", {false}, panel);
  TExtObject* store = DataStore();
  JSConfig("fields", "[" + GetFieldDefs() + "]", store);
  if (const String data = GetGridData(); !data.empty())
    JSConfig("data", "[" + data + "]", store);
  // Cleared because the columns are built just below, so no second rebuild is needed this request.
  FConfigChanged = false;
  inherited::LoadCompleted();
  ReconfigureColumns();
}

void TZolStringGrid::NotifyAjax() {
  inherited::NotifyAjax();
  if (!FConfigChanged)
    return;
  // Reset before the rebuild, so many changes in one request lead to a single rebuild.
  FConfigChanged = false;
  ReconfigureColumns();
}

void TZolStringGrid::ReconfigureColumns() {
  TZolJSGridColumns* columns = JSColumns();
  if (!columns)
    return;
  // Columns are rebuilt from scratch, one for each index below the column count.
  columns->ResetColumns();
  for (int32_t i = 0; i < FColumnCount; ++i)
    SetColumnAttribs(columns->AddColumn(), i);
  columns->InsertJSCode();
  columns->ReConfigure();
}

void TZolStringGrid::SetColumnAttribs(TJSGridColumn* AColumn, int32_t AIndex) {
  // Fixed columns are locked and never get an editor.
  const bool locked = AIndex < FFixedCols;
  const bool editable = FOptions.Contains(plat::goEditing) && !locked;
  JSConfig("width", {GetColWidths(AIndex)}, AColumn);
  JSConfig("dataIndex", {std::to_string(AIndex)}, AColumn);
  if (locked)
    JSConfig("locked", {true}, AColumn);
  // Cleared so colour and font from the previous column do not carry over.
  FCellAttribs->Clear();
  // There may be fewer column items than columns; a column without one gets no title and no
  // colour.
  TZolGridColumn* item = AIndex < FHeaders->Count() ? FHeaders->GetItem(AIndex) : nullptr;
  if (FShowColumnTitles) {
    JSConfig("menuDisabled", {true}, AColumn);
    JSConfig("sortable", {false}, AColumn);
    if (item) {
      const String caption = plat::Trim(item->GetTitle()->GetCaption());
      // A blank caption is sent as &nbsp; rather than as an empty text.
      JSConfig("text", {caption.empty() ? String("&nbsp;") : caption}, AColumn);
      if (const String s = GetTitleAttribs(item->GetTitle(), plat::taLeftJustify); !s.empty())
        JSCall("setElProp", "{" + s + "},null,0,null,null,\"titleEl\"", AColumn);
    }
  }
  if (item)
    FCellAttribs->SetColor(item->GetColor());
  String editor = "xtype:\"textfield\"";
  auto* font = plat::ObjectAs<TZolFont>(GetFont());
  if (font && !font->GetIsFontDefault()) {
    FCellAttribs->Font()->Assign(font);
    // The attribute literal, which carries the item's colour and the font, goes out only when the
    // grid's font is not the default and the literal is neither empty nor "{}".
    if (const String attr = FCellAttribs->AsString(); !attr.empty() && attr != "{}")
      JSConfig("attr", {attr}, AColumn);
    // The editor's field uses the same font as the cells.
    editor += ",fieldStyle:" + StrToJS(font->ToStyleString(true, false, false));
  }
  if (editable)
    JSConfig("editor", "{" + editor + "}", AColumn);
  // Every column is drawn by _rndcll_.
  JSConfig("renderer", String("_rndcll_"), AColumn);
}

void initializezolStringGrid() {
  // Registration is skipped when a class of that name is already known.
  if (!plat::GetClass(TZolStringGrid::StaticClass()->Name))
    plat::RegisterClass(TZolStringGrid::StaticClass());
}

void finalizezolStringGrid() {}

} // namespace zol
