#pragma once
// The grid of texts: a matrix of cells held on the server and kept in step with the browser's
// store by single statements, cells decorated by the application's draw-cell event.
#include "controls/zolBasicGrid.h"
#include "platform/rtl/Collection.h"

#include <cstdint>
#include <vector>

namespace zol {

class TZolStringGrid;

using TZolDrawCellEvent = plat::TEvent<void(plat::TObject* Sender, int32_t ACol, int32_t ARow, String& Value,
                                            TZolCellAttribs* Attribs)>;

// One column's title, width and colour.
class TZolGridColumn : public plat::TCollectionItem {
  PLAT_CLASS(TZolGridColumn, plat::TCollectionItem)
public:
  void Create(plat::TCollection* Collection) override;
  String GetDisplayName() const override;

  TZolCustomColumnTitle* GetTitle() const { return FTitle; }
  void SetTitle(TZolCustomColumnTitle* Value) { FTitle->Assign(Value); }
  int32_t GetWidth() const { return FWidth; }
  // A column within the grid's column count gives the grid its width.
  void SetWidth(int32_t Value);
  plat::TColor GetColor() const { return FColor; }
  void SetColor(plat::TColor Value) { FColor = Value; }

protected:
  void Destroy() override;

private:
  TZolStringGrid* grid() const;

  TZolCustomColumnTitle* FTitle = nullptr; // owned
  int32_t FWidth = 64;
  plat::TColor FColor = plat::clWindow;
};

class TZolGridColumns : public plat::TOwnedCollection {
  PLAT_CLASS(TZolGridColumns, plat::TOwnedCollection)
public:
  using plat::TOwnedCollection::Create;
  // Items of class TZolGridColumn.
  virtual void Create(plat::TPersistent* AOwner);

  TZolGridColumn* GetItem(int Index) const;
  // Assigns through the item.
  void SetItem(int Index, TZolGridColumn* Value);
  TZolGridColumn* Add();
  plat::TPersistent* Owner() const { return GetOwner(); }
};

class TZolStringGrid : public TZolBasicGrid {
  PLAT_CLASS(TZolStringGrid, TZolBasicGrid)
public:
  void Create(plat::TComponent* AOwner) override;
  void DefineProperties(plat::TFiler* Filer) override;
  virtual String VCLControlClassName() const { return "TVCLStringGrid"; }

  // The empty text for a column without a list; a row beyond its list raises the list-index error.
  virtual String GetCells(int32_t ACol, int32_t ARow);
  // Within the column and row counts only; after the first render the browser gets the cell.
  virtual void SetCells(int32_t ACol, int32_t ARow, const String& Value);
  // Both raise the list-index error outside the widths.
  virtual int32_t GetColWidths(int32_t ACol);
  virtual void SetColWidths(int32_t ACol, int32_t Value);
  virtual int32_t GetRowHeights(int32_t) { return 0; }
  virtual void SetRowHeights(int32_t, int32_t) {}
  virtual plat::TColor GetFixedColor() { return FFixedColor; }
  virtual void SetFixedColor(plat::TColor Value) { FFixedColor = Value; }
  virtual int32_t GetFixedCols() { return FFixedCols; }
  virtual void SetFixedCols(int32_t Value);
  virtual int32_t GetFixedRows() { return FFixedRows; }
  virtual void SetFixedRows(int32_t Value);
  virtual int32_t GetRowCount() { return FRowCount; }
  virtual void SetRowCount(int32_t Value);
  virtual int32_t GetColCount() { return FColumnCount; }
  virtual void SetColCount(int32_t Value);
  virtual int32_t GetDefaultColWidth() { return FDefaultColWidth; }
  virtual void SetDefaultColWidth(int32_t Value);
  virtual int32_t GetDefaultRowHeight() { return fDefaultRowHeight; }
  virtual void SetDefaultRowHeight(int32_t Value) { fDefaultRowHeight = Value; }
  virtual plat::TGridOptions GetOptions() { return FOptions; }
  virtual void SetOptions(plat::TGridOptions Value);
  virtual int32_t GetCol() { return FCurrCol; }
  virtual void SetCol(int32_t Value) { SetCurrCol(Value); }
  virtual int32_t GetRow() { return FCurrRow; }
  virtual void SetRow(int32_t Value) { SetCurrRow(Value); }
  virtual TZolDrawCellEvent GetOnDrawCell() { return FOnDrawCell; }
  virtual void SetOnDrawCell(const TZolDrawCellEvent& Value) { FOnDrawCell = Value; }

  TZolGridColumns* GetColumns() const { return FHeaders; }
  void SetColumns(TZolGridColumns* Value) { FHeaders->Assign(Value); }
  bool GetCustomizableCells() const { return FCustomizableCells; }
  void SetCustomizableCells(bool Value) { FCustomizableCells = Value; }
  bool GetLockFixedCols() const { return FLockFixedCols; }
  void SetLockFixedCols(bool Value) { FLockFixedCols = Value; }
  bool GetShowColumnTitles() const { return FShowColumnTitles; }
  void SetShowColumnTitles(bool Value) { FShowColumnTitles = Value; }
  bool ConfigChanged() const { return FConfigChanged; }
  TZolCellAttribs* CellAttribs() const { return FCellAttribs; }

  String DataStoreClassName() override { return "Ext.data.JsonStore"; }
  void ConfigColumnVisibleEvents() override {}
  bool RowSelect() override { return FOptions.Contains(plat::goRowSelect); }
  bool CheckBoxSelectCheckOnly() override { return false; }
  bool CheckBoxSelect() override { return false; }
  bool RowMultiSelect() override { return FOptions.Contains(plat::goRangeSelect); }
  bool Clickable(int32_t ACol, int32_t ARow) override { return ACol >= FFixedCols && ARow >= FFixedRows; }
  // Stores the trimmed text without echoing it, unless draw-cell processing changes what shows.
  void SetCellValue(int32_t ACol, int32_t ARow, const plat::Variant& OldValue, const plat::Variant& NewValue,
                    const String& AuxParam) override;

  // What the browser's store gets: its field names, its rows.
  String GetFieldDefs();
  String GetGridData();

protected:
  void Destroy() override;
  void LoadCompleted() override;
  void NotifyAjax() override;
  void WebCreate() override;
  void WebDestroy() override;

  // The draw-cell event on a cell: Attr gets the attribute literal; true when the attributes or
  // the text changed.
  bool ProcessCellData(int32_t ACol, int32_t ARow, String& Value, String& Attr);
  bool RowIsEmpty(int32_t ARow);
  // The values of one store row.
  String RowText(int32_t ARow);
  void ReconfigureColumns();
  void SetColumnAttribs(TJSGridColumn* AColumn, int32_t AIndex);
  void SetJSCell(int32_t ACol, int32_t ARow, String Attr, const String& Value);
  void AddJSRow(int32_t ARow);
  void InitRowStrings();

private:
  // The stored text of a cell; the list-index error outside the lists.
  String& cell(int32_t ACol, int32_t ARow);
  bool rendered() const { return WebMode() && !GetIsLoading(); }
  void readColWidths(plat::TReader* Reader);

  std::vector<std::vector<String>> FColData; // one list of texts per column, index = row
  plat::TColor FFixedColor = plat::clBtnFace;
  int32_t FColumnCount = 0;
  int32_t FRowCount = 0;
  int32_t FFixedRows = 0;
  int32_t FFixedCols = 0;
  plat::TGridOptions FOptions;
  int32_t FDefaultColWidth = 0;
  int32_t fDefaultRowHeight = 0;
  bool FCustomizableCells = true;
  bool FConfigChanged = false;
  bool FInternalSet = false;
  std::vector<int32_t> FColWidths; // only grows
  TZolDrawCellEvent FOnDrawCell;
  TZolCellAttribs* FCellAttribs = nullptr; // owned; made at web creation
  bool FLockFixedCols = false;
  bool FShowColumnTitles = false;
  TZolGridColumns* FHeaders = nullptr; // owned
  bool FWebCreated = false;
};

void initializezolStringGrid();
void finalizezolStringGrid();

} // namespace zol
