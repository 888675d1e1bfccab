#pragma once
// Grids on the main form of a real session: a small grid of the basic kind whose answers the test
// chooses (selection mode, translation of rows) and which notes what its hooks are given, the
// events the browser posts for a grid, and the statements of an answer.
#include "controls/ButtonTestSupport.h"
#include "controls/zolBasicGrid.h"
#include "controls/zolStringGrid.h"
#include "support/EventRequests.h"

#include <functional>
#include <utility>
#include <vector>

namespace gridtest {

using zol::String;
using Lines = std::vector<String>;
using Params = std::vector<std::pair<String, String>>;

// A basic grid that notes its hooks' arguments in Log, in call order.
class TTestGrid : public zol::TZolBasicGrid {
  PLAT_CLASS(TTestGrid, zol::TZolBasicGrid)
public:
  String DataStoreClassName() override { return "Ext.data.ArrayStore"; }
  void ConfigColumnVisibleEvents() override {}
  bool RowSelect() override { return RowSel; }
  bool RowMultiSelect() override { return Multi; }
  bool CheckBoxSelect() override { return Check; }
  bool CheckBoxSelectCheckOnly() override { return CheckOnly; }
  bool Clickable(int32_t ACol, int32_t ARow) override { return ACol >= FixedCols && ARow >= 0; }
  void TranslateInGridRowCol(int32_t& ARow, int32_t&) override { ARow += RowShift; }
  void TranslateOutGridRowCol(int32_t& ARow, int32_t&) override { ARow -= RowShift; }
  void SetCurrentRowCol(int32_t ARow, int32_t ACol, const std::vector<String>& SuppParams) override;
  void CellEdited() override { Log.push_back("edited"); }
  void ClearSelection() override { Log.push_back("clear selection"); }
  void SetCellValue(int32_t ACol, int32_t ARow, const plat::Variant& OldValue, const plat::Variant& NewValue,
                    const String& AuxParam) override;
  void BeforeCellEdit(int32_t ACol, int32_t ARow, const String& Value, const String& AuxParam) override;
  void CancelEdit(int32_t ACol, int32_t ARow) override;
  void RowEdited(int32_t ARow) override { Log.push_back("row " + std::to_string(ARow)); }

  bool RowSel = false, Multi = false, Check = false, CheckOnly = false;
  int32_t RowShift = 0;
  int32_t FixedCols = 0;
  Lines Log;
  // The extras of the last current cell the browser posted: further text, selection part.
  std::vector<String> LastSupp;
};

// Receives a grid's events.
struct TGridHooks : plat::TObject {
  Lines Log;
  bool AllowSelect = true;
  void Click(plat::TObject*);
  void DblClick(plat::TObject*) { Log.push_back("dblclick"); }
  void BodyClick(plat::TObject*) { Log.push_back("body click"); }
  void SelectCell(plat::TObject*, int32_t ACol, int32_t ARow, bool& CanSelect);
  // Paints a cell by rules the test sets.
  std::function<void(int32_t, int32_t, String&, zol::TZolCellAttribs*)> Draw;
  void DrawCell(plat::TObject*, int32_t ACol, int32_t ARow, String& Value, zol::TZolCellAttribs* Attribs) {
    if (Draw)
      Draw(ACol, ARow, Value, Attribs);
  }
  zol::TZolBasicGrid* Grid = nullptr;
};

class GridTest : public buttontest::ButtonTest {
public:
  // The name of the browser object of the grid's object list entry (store, cellModel, rowModel,
  // checkboxModel) or of its hidden field ("hidden"), as the answer shows it.
  static String ObjName(zol::TZolBasicGrid* Grid, const String& Entry);
  static String HidName(zol::TZolBasicGrid* Grid);

protected:
  // A grid of class G named "Btn" on the desktop main form, set up by Setup before the first render.
  template <class G> G* OpenGrid(const std::function<void(G*)>& Setup = nullptr) {
    G* grid = OpenWith<G>(false, Setup);
    Hooks.Grid = grid;
    Panel = JSName(grid);
    return grid;
  }
  // An event of the browser object Obj (a name as the answer shows it), with the values of the
  // listener's parameters encoded as the listener sends them and, unless Cell is null, the grid's
  // hidden field posted with the text Cell; the answer.
  String Post(zol::TZolBasicGrid* Grid, const String& Obj, const String& Evt, const Params& Values,
              const char* Cell = nullptr);
  TGridHooks Hooks;
  String Panel;
};

// The browser's percent-encoding of a text (encodeURIComponent).
using testsupport::EncodeComponent;
// How many times Part occurs in Text.
size_t Count(const String& Text, const String& Part);
// Whether Text holds the parts in this order, with the text shown when it does not.
::testing::AssertionResult InOrder(const String& Text, const Lines& Parts);
// "<n>" stands for character n (1 to 5).
String Marks(const String& Text);

} // namespace gridtest
