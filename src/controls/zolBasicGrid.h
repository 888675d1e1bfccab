#pragma once
// The base of the grids: a grid panel with its store, selection models, cell editor and a hidden
// field that tells the server the current cell with every event; the column list that the
// browser holds as one array variable; and the column title.
#include "bridge/Ext.h"
#include "components/zolGUIAbstractClasses.h"
#include "components/zolGUIClasses.h"
#include "components/zolGUIPostedValues.h"
#include "components/zolGUITypes.h"
#include "controls/zolControlKit.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zol {

class TZolBasicGrid;

using TZolSelectCellEvent =
    plat::TEvent<void(plat::TObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect)>;

// The browser object of one grid column.
class TJSGridColumn : public TExtContainer {
  PLAT_CLASS(TJSGridColumn, TExtContainer)
public:
  String JSClassName() const override { return "Ext.grid.column.Column"; }
};

// The grid's columns: one line per column object (its JavaScript name, the object as the line's
// object), and the browser variable that holds them as an array.
class TZolJSGridColumns : public plat::TStringList {
  PLAT_CLASS(TZolJSGridColumns, plat::TStringList)
public:
  using plat::TStringList::Create;
  virtual void Create(TZolBasicGrid* AOwner);

  // A new column object of the client class (empty: "Ext.grid.column.Column"), appended.
  virtual TJSGridColumn* AddColumn(const String& AClassName = String());
  // Deletes the browser variable when it was declared, then clears the list.
  virtual void ResetColumns();
  // Declares the browser variable with the columns in list order.
  virtual void InsertJSCode();
  // Hands the variable's columns to the grid panel.
  virtual void ReConfigure();
  // Frees the column objects on the server only: the browser's grid owns them.
  void ClearColumns();

  TJSGridColumn* Column(int Index) const;
  const String& JSName() const { return FJSName; }
  int32_t PrevCount() const { return FPrevCount; }
  bool Declared() const { return FDeclared; }

protected:
  void Destroy() override;

private:
  String FJSName;
  TZolBasicGrid* FOwner = nullptr; // not owned: the grid owns this list
  int32_t FPrevCount = 0;
  bool FDeclared = false;
};

// A column title: caption, colour, font and alignment. A change after the grid's first render
// reaches the browser with the grid's next column rebuild.
class TZolCustomColumnTitle : public TZolColumnTitle {
  PLAT_CLASS(TZolCustomColumnTitle, TZolColumnTitle)
public:
  // AOwner is the grid, or a collection of the grid (whose owner then counts).
  virtual void Create(plat::TPersistent* AOwner);

  plat::TAlignment GetAlignment() const override { return FAlignment; }
  void SetAlignment(plat::TAlignment Value) override { FAlignment = Value; }
  String GetCaption() const override { return FCaption; }
  // An empty caption is kept as one space.
  void SetCaption(const String& Value) override;
  plat::TColor GetColor() const override { return FColor; }
  void SetColor(plat::TColor Value) override { FColor = Value; }
  TZolFont* GetFont() const override { return FZolFont; }
  void SetFont(TZolFont* Value) override;
  // From another title: caption, colour and font, not the alignment.
  void Assign(plat::TPersistent* Source) override;
  plat::TPersistent* Owner() const { return FOwner; }

protected:
  void Destroy() override;
  plat::TPersistent* GetOwner() const override { return FOwner; }

private:
  plat::TPersistent* FOwner = nullptr; // not owned
  TZolFont* FZolFont = nullptr;        // owned
  plat::TColor FColor = plat::clBtnFace;
  String FCaption;
  plat::TAlignment FAlignment = plat::taLeftJustify;
};

// The base of the grids. The concrete grid names the store's class, answers which cells are
// clickable, which selection mode applies and stores edited values.
class TZolBasicGrid : public TZolFormControl {
  PLAT_CLASS(TZolBasicGrid, TZolFormControl)
public:
  void Create(plat::TComponent* AOwner) override;

  virtual bool GetNeedsJSColumns() { return true; }
  virtual void CellEdited() {}
  virtual void ClearSelection() {}
  virtual void TranslateInGridRowCol(int32_t& /*ARow*/, int32_t& /*ACol*/) {}
  virtual void TranslateOutGridRowCol(int32_t& /*ARow*/, int32_t& /*ACol*/) {}
  virtual void ConfigModels();
  virtual void ConfigGrid();
  virtual void ConfigStore() {}
  virtual void ConfigLoadCompleted();
  virtual void FocusCell(int32_t ACol, int32_t ARow);
  // The hidden field's posted value: the current cell (and a selection part).
  virtual void HandleRemoteValue(int AIndex, const String& Value);
  virtual plat::TClass GetJSGridColumnsClass() { return TZolJSGridColumns::StaticClass(); }
  // The style pairs of a column title, JSON members joined by ",".
  virtual String GetTitleAttribs(TZolColumnTitle* ATitle, plat::TAlignment AAlignment);
  virtual bool GetStoreAutoDestroy() { return true; }
  virtual String DataStoreClassName() = 0;
  virtual void SetOnSelectCell(const TZolSelectCellEvent& Value) { FOnSelectCell = Value; }
  virtual TZolSelectCellEvent GetOnSelectCell() { return FOnSelectCell; }
  virtual void SetCurrentRowCol(int32_t ARow, int32_t ACol, const std::vector<String>& SuppParams);
  virtual void ConfigColumnVisibleEvents() = 0;
  virtual bool RowSelect() = 0;
  virtual bool CheckBoxSelectCheckOnly() = 0;
  virtual bool CheckBoxSelect() = 0;
  virtual bool RowMultiSelect() = 0;
  virtual bool Clickable(int32_t /*ACol*/, int32_t /*ARow*/) { return true; }
  virtual void SetCellValue(int32_t /*ACol*/, int32_t /*ARow*/, const plat::Variant& /*OldValue*/,
                            const plat::Variant& /*NewValue*/, const String& /*AuxParam*/) {}
  virtual void BeforeCellEdit(int32_t /*ACol*/, int32_t /*ARow*/, const String& /*Value*/,
                              const String& /*AuxParam*/) {}
  virtual void CancelEdit(int32_t /*ACol*/, int32_t /*ARow*/) {}
  virtual void RowEdited(int32_t /*ARow*/) {}

  int GetFormControlCount() override { return 1; }
  TExtObject* GetFormControl(int Index) override;
  bool CanSetRemoteValue(int Index) override;
  TExtObject* GetTabControl(int Index) override;
  void WebFocus() override;
  bool GetImplicitRTL() override { return false; }
  void SetJSEnabled(bool Value, TExtObject* AJSControl) override;
  void SetJSCursorDom(const String& Value) override;

  // The current cell as the program sets it: a negative row is ignored.
  void SetCurrRow(int32_t Value);
  void SetCurrCol(int32_t Value);
  int32_t CurrRow() const { return FCurrRow; }
  int32_t CurrCol() const { return FCurrCol; }

  const String& GetHeaderTitle() const { return FHeaderTitle; }
  void SetHeaderTitle(const String& Value);
  plat::TAlignment GetHeaderTitleAlign() const { return FHeaderTitleAlign; }
  void SetHeaderTitleAlign(plat::TAlignment Value) { FHeaderTitleAlign = Value; }
  plat::TCursor GetCellCursor() const { return FCellCursor; }
  void SetCellCursor(plat::TCursor Value) { FCellCursor = Value; }
  bool GetPreventWrap() const { return FPreventWrap; }
  void SetPreventWrap(bool Value) { FPreventWrap = Value; }
  TZolGridTabKeyBehavior GetTabKeyBehavior() const { return FTabKeyBehavior; }
  void SetTabKeyBehavior(TZolGridTabKeyBehavior Value) { FTabKeyBehavior = Value; }
  TZolComponent* GetImages() const { return FImages.Get(); }
  void SetImages(TZolComponent* Value);
  int32_t GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int32_t Value) { FImageIndex = Value; }
  bool GetTrackOver() const { return FTrackOver; }
  void SetTrackOver(bool Value) { FTrackOver = Value; }
  bool GetStripeRows() const { return FStripeRows; }
  void SetStripeRows(bool Value) { FStripeRows = Value; }
  bool GetForceFit() const { return FForceFit; }
  void SetForceFit(bool Value);
  const plat::TNotifyEvent& GetOnBodyClick() const { return FOnBodyClick; }
  void SetOnBodyClick(const plat::TNotifyEvent& Value);
  const plat::TNotifyEvent& GetOnBodyDblClick() const { return FOnBodyDblClick; }
  void SetOnBodyDblClick(const plat::TNotifyEvent& Value);

  TExtComponent* JSGridPanel() const { return FJSGridPanel.Get(); }
  TExtObject* DataStore() const { return FDataStore.Get(); }
  TExtComponent* HiddenFormValue() const { return FHiddenFormValue.Get(); }
  TExtObject* CellSelectionModel() const { return FCellSelectionModel.Get(); }
  TExtObject* RowSelectionModel() const { return FRowSelectionModel.Get(); }
  TExtObject* CheckboxSelectionModel() const { return FCheckboxSelectionModel.Get(); }
  TZolJSGridColumns* JSColumns() const { return FJSColumns; }
  const String& HidJSName() const { return FHidJSName; }

  // The server handlers of the grid's listeners.
  void H_OnEdit(TExtObject* Sender, const String& EventName, TZolStrings* Params);
  void H_OnCancelEdit(TExtObject* Sender, const String& EventName, TZolStrings* Params);
  void H_OnBeforeEdit(TExtObject* Sender, const String& EventName, TZolStrings* Params);
  void H_OnCellSelect(TExtObject* Sender, const String& EventName, TZolStrings* Params);
  void H_OnRowSelect(TExtObject* Sender, const String& EventName, TZolStrings* Params);
  void H_OnCellClick(TExtObject* Sender, const String& EventName, TZolStrings* Params);
  void H_OnCellDblClick(TExtObject* Sender, const String& EventName, TZolStrings* Params);
  void H_OnBodyClick(TExtObject* Sender, const String& EventName, TZolStrings* Params);
  void H_OnBodyDblClick(TExtObject* Sender, const String& EventName, TZolStrings* Params);

protected:
  void Notification(plat::TComponent* AComponent, plat::TOperation Operation) override;
  void ConfigJSClasses() override;
  void LoadCompleted() override;
  void DoOnInsert() override;
  void DoOnRemove() override;
  void WebCreate() override;
  void WebDestroy() override;
  void InternalSetOnClick(bool On) override;
  void InternalSetOnDblClick(bool On) override;
  void DoSetRemoteValue(int Index, const String& Value) override;
  // The current cell comes as an event value (character 3 around and between its parts).
  bool TakesEventValues() const override { return true; }

  // The JavaScript of the hidden field's value for a cell event: "_src_(" H ","
  String SrcCall() const { return "_src_(" + FHidJSName + ","; }

  TExtRef<TExtComponent> FJSGridPanel;
  int32_t FCurrCol = 0;
  int32_t FCurrRow = 0;
  TZolSelectCellEvent FOnSelectCell;
  TExtRef<TExtObject> FCellSelectionModel;
  TExtRef<TExtObject> FRowSelectionModel;
  TExtRef<TExtObject> FCheckboxSelectionModel;
  TExtRef<TExtComponent> FHiddenFormValue; // owned in web mode, outside the object list
  int32_t FClicksToEdit = 2;
  bool FTrackOver = true;
  bool FStripeRows = true;
  plat::TAlignment FHeaderTitleAlign = plat::taLeftJustify;
  String FHeaderTitle;
  TZolJSGridColumns* FJSColumns = nullptr; // owned; made at web creation
  TExtRef<TExtObject> FDataStore;
  plat::TCursor FCellCursor = 0;
  bool FForceFit = false;
  plat::TNotifyEvent FOnBodyClick;
  plat::TNotifyEvent FOnBodyDblClick;
  TZolImageListLink<TZolComponent> FImages;
  int32_t FImageIndex = -1;
  bool FPreventWrap = false;
  TZolGridTabKeyBehavior FTabKeyBehavior = tkNextColumn;
  String FHidJSName;

private:
  TZolJSEvent event(void (TZolBasicGrid::*Handler)(TExtObject*, const String&, TZolStrings*)) {
    return TZolJSEvent(this, Handler);
  }
  void setCellClickListener(bool On, const char* EventName, const TZolJSEvent& Handler);
  void setBodyListener(bool On, const char* EventName, const TZolJSEvent& Handler);
  // Whether listeners go to the browser at once: after the first render.
  bool rendered() const { return WebMode() && !GetIsLoading() && FJSGridPanel.Get(); }
};

void initializezolBasicGrid();
void finalizezolBasicGrid();

} // namespace zol
