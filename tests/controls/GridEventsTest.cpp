// What the browser posts for a grid, as it sends it: the current cell in the grid's hidden field,
// edits with and without row values, selections and clicks, and the program's focus.
#include "controls/GridTestSupport.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

namespace {

using namespace gridtest;
using buttontest::Has;

// One posted value for the grid's hidden cell field, and the current cell it must leave behind.
struct TPostedCellCase {
  const char* Label;
  const char* Value; // "<3>" for character 3
  int32_t Col, Row;  // the current cell after the event; it was (2, 3)
  // The lines expected in TTestGrid::Log for this post, in call order; empty when no hook may run.
  Lines Log;
};

// The hidden value is "<3>row<3>column<3>" plus optional extras, with character 3 as the
// separator. A rejected row leaves both row and column as they were. A column of -100, or a bad
// column below -1 or past 31 bits, keeps only the column. Column -1 rejects the whole cell. For
// example, row 2147483653 (2^31 + 5) has its top bit cleared and becomes row 5, and 4294967295
// becomes 2147483647.
TEST_F(GridTest, ThePostedCurrentCellIsReadOnlyFromWellFormedNumbers) {
  TTestGrid* grid = OpenGrid<TTestGrid>();
  const String cell = ObjName(grid, "cellModel");
  const TPostedCellCase cases[] = {
      {"row and column", "<3>1<3>4<3>", 4, 1, {}},
      {"a row alone keeps the column", "<3>5<3>", 2, 5, {}},
      {"column -100 keeps the column", "<3>6<3>-100<3>", 2, 6, {}},
      {"further text after the column", "<3>7<3>1<3>extra<3>", 1, 7, {}},
      {"the browser's mark is cleared", "<3>2147483653<3>1<3>", 1, 5, {}},
      {"the largest row", "<3>4294967295<3>0<3>", 0, 2147483647, {}},
      {"a negative row", "<3>-5<3>1<3>", 2, 3, {}},
      {"row -1", "<3>-1<3>1<3>", 2, 3, {}},
      {"a row past 32 bits", "<3>4294967296<3>1<3>", 2, 3, {}},
      {"a row past 64 bits", "<3>18446744073709551617<3>1<3>", 2, 3, {}},
      {"a row with a sign", "<3>+4<3>1<3>", 2, 3, {}},
      {"a row that is no number", "<3>x<3>1<3>", 2, 3, {}},
      {"a column that is no number keeps the column", "<3>4<3>y<3>", 2, 4, {}},
      {"a column below -1 keeps the column", "<3>4<3>-7<3>", 2, 4, {}},
      {"a column past 31 bits keeps the column", "<3>4<3>2147483648<3>", 2, 4, {}},
      {"column -1", "<3>4<3>-1<3>", 2, 3, {}},
      {"not closed", "<3>4<3>1", 2, 3, {}},
      {"not opened", "4<3>1<3>", 2, 3, {}},
      {"a selection part", "<3>2<3>-100<3>[2,3]<3>", 2, 2, {}},
      {"a selection part without a row clears the selection",
       "<3>-1<3>-100<3>[]<3>",
       2,
       3,
       {"clear selection"}},
  };
  // Each case starts from the same cell, so a case that wrongly moves the cell cannot hide a fault
  // in the next one.
  for (const TPostedCellCase& c : cases) {
    SCOPED_TRACE(c.Label);
    // SetCurrentRowCol takes the row first, so this sets row 3 and column 2, the start each case's
    // expectation assumes.
    grid->SetCurrentRowCol(3, 2, {});
    grid->Log.clear();
    // Marks turns each "<3>" into character 3 before the value is posted as the hidden field of
    // the cell model's select event.
    const String answer =
        Post(grid, cell, "select", {{"This", cell}, {"rr", "0"}, {"cc", "0"}}, Marks(c.Value).c_str());
    EXPECT_EQ(grid->CurrCol(), c.Col);
    EXPECT_EQ(grid->CurrRow(), c.Row);
    EXPECT_EQ(grid->Log, c.Log);
    // NodeErrors must find nothing to report in the answer, whether or not the cell moved.
    EXPECT_EQ(NodeErrors(c.Label, answer), "");
  }
  // Cleared so the next check sees only the extras of this one post, not those left by the last
  // case above.
  grid->LastSupp.clear();
  Post(grid, cell, "select", {}, Marks("<3>2<3>1<3>more<3>[4,5]<3>").c_str());
  // Everything after row and column reaches LastSupp split at character 3: the further text "more"
  // and the selection part "[4,5]".
  EXPECT_EQ(grid->LastSupp, (Lines{"more", "[4,5]"}));
}

// The values the browser's hidden field holds after its cell events (the browser suite of the web
// folder checks that they are what it writes).
TEST_F(GridTest, TheCurrentCellIsReadFromWhatTheBrowserWrites) {
  // The file is shared with the browser suite, so both sides are held to the same cases.
  std::ifstream file(std::string(ZOL_SOURCE_DIR) + "/tests/web/grid-cell-cases.json");
  ASSERT_TRUE(file);
  // The file is read line by line, not parsed as JSON: each case must keep name, value, col and
  // row on one line in this order, or the regex misses it.
  const std::regex line(R"re("name": "([^"]*)".*"value": "([^"]*)", "col": (-?\d+), "row": (-?\d+))re");
  TTestGrid* grid = OpenGrid<TTestGrid>();
  const String cell = ObjName(grid, "cellModel");
  int cases = 0;
  for (std::string text; std::getline(file, text);) {
    std::smatch m;
    // Lines without a case, such as brackets, are skipped.
    if (!std::regex_search(text, m, line))
      continue;
    SCOPED_TRACE(m[1].str());
    ++cases;
    // Row 9, column 7 is a start no case in the file is expected to end on, so a post that is
    // ignored shows up as a failure.
    grid->SetCurrentRowCol(9, 7, {});
    Post(grid, cell, "select", {}, Marks(m[2].str()).c_str());
    EXPECT_EQ(grid->CurrCol(), std::stoi(m[3].str()));
    EXPECT_EQ(grid->CurrRow(), std::stoi(m[4].str()));
  }
  // Guards against a file whose lines no longer match the regex, which would otherwise pass with
  // no case checked.
  EXPECT_GE(cases, 6);
}

// A well-formed value that would move an enabled grid to row 1, column 1 must leave a disabled
// grid at row 3, column 2.
TEST_F(GridTest, ADisabledGridTakesNoPostedCell) {
  TTestGrid* grid = OpenGrid<TTestGrid>([](TTestGrid* G) { G->SetEnabled(false); });
  grid->SetCurrentRowCol(3, 2, {});
  Post(grid, ObjName(grid, "cellModel"), "select", {}, Marks("<3>1<3>1<3>").c_str());
  EXPECT_EQ(grid->CurrCol(), 2);
  EXPECT_EQ(grid->CurrRow(), 3);
}

// One edit event: the listener's parameters and the hook lines they must produce.
struct TEditCase {
  const char* Label;
  Params Values; // VR, V, O, R, C, RN as the listener names them
  // Expected TTestGrid::Log lines; "edited" comes first, since CellEdited runs even when the row
  // or column is then rejected.
  Lines Log;
};

// Row 2147483651 is 2^31 + 3. The top bit marks an edit whose before-edit was never announced, so
// BeforeCellEdit runs for row 3 with the old value before the value is set. Row -1 goes through to
// SetCellValue, with an empty old value and an empty RN. In row values, "{2=b}" sets column 2 to
// "b" with a null old value, then RowEdited gets the row. Text with spaces, "&", "%" and UTF-8
// survives Post's encoding unchanged.
TEST_F(GridTest, EditsReachTheHooksWithCheckedRowsAndColumns) {
  TTestGrid* grid = OpenGrid<TTestGrid>();
  const TEditCase cases[] = {
      {"one cell",
       {{"VR", ""}, {"V", "new"}, {"O", "old"}, {"R", "3"}, {"C", "1"}, {"RN", "3"}},
       {"edited", "set 1,3 old -> new (3)"}},
      {"an edit no before-edit announced",
       {{"VR", ""}, {"V", "new"}, {"O", "old"}, {"R", "2147483651"}, {"C", "1"}, {"RN", "3"}},
       {"edited", "before 1,3 old (3)", "set 1,3 old -> new (3)"}},
      {"text the browser encodes",
       {{"VR", ""}, {"V", "a b&c=d%41+\xC3\xA9"}, {"O", "50%"}, {"R", "0"}, {"C", "0"}, {"RN", "0"}},
       {"edited", "set 0,0 50% -> a b&c=d%41+\xC3\xA9 (0)"}},
      {"a negative row", {{"V", "x"}, {"R", "-5"}, {"C", "1"}}, {"edited"}},
      {"row -1 is the browser's no row, passed on",
       {{"V", "x"}, {"R", "-1"}, {"C", "1"}},
       {"edited", "set 1,-1  -> x ()"}},
      {"a row past 32 bits", {{"V", "x"}, {"R", "4294967296"}, {"C", "1"}}, {"edited"}},
      {"a row that is no number", {{"V", "x"}, {"R", "1x"}, {"C", "1"}}, {"edited"}},
      {"no row", {{"V", "x"}, {"C", "1"}}, {"edited"}},
      {"a column below -1", {{"V", "x"}, {"R", "1"}, {"C", "-2"}}, {"edited"}},
      {"a column that is no number", {{"V", "x"}, {"R", "1"}, {"C", "c"}}, {"edited"}},
      {"a column past 31 bits", {{"V", "x"}, {"R", "1"}, {"C", "2147483648"}}, {"edited"}},
      {"row values",
       {{"VR", "{2=b}"}, {"R", "4"}, {"C", "2"}, {"RN", "4"}},
       {"edited", "set 2,4 null -> b (4)", "row 4"}},
      {"row values of an unannounced edit",
       {{"VR", "{2=b}"}, {"R", "2147483652"}, {"C", "2"}, {"RN", "4"}},
       {"edited", "set 2,4 null -> b (4)", "row 4"}},
      {"row values of several columns",
       {{"VR", Marks("{1=a b<4>3=%41}")}, {"R", "2"}, {"C", "1"}, {"RN", "2"}},
       {"edited", "set 1,2 null -> a b (2)", "set 3,2 null -> %41 (2)", "row 2"}},
      {"row values with a bad row", {{"VR", "{2=b}"}, {"R", "-3"}, {"C", "2"}}, {"edited"}},
      {"row values the browser encodes",
       {{"VR", "{1=x y&z%25}"}, {"R", "1"}, {"C", "1"}, {"RN", "1"}},
       {"edited", "set 1,1 null -> x y&z%25 (1)", "row 1"}},
  };
  // Log is cleared for each case, so every expectation lists only that edit's hooks.
  for (const TEditCase& c : cases) {
    SCOPED_TRACE(c.Label);
    grid->Log.clear();
    // Edits are posted to the grid panel itself, not to a selection model.
    const String answer = Post(grid, Panel, "edit", c.Values);
    EXPECT_EQ(grid->Log, c.Log);
    EXPECT_EQ(NodeErrors(c.Label, answer), "");
  }
}

// With RowShift 10, TranslateInGridRowCol adds 10 to each incoming row. Row 3 is set as 13 and row
// values for row 4 are set as 14, while RN and RowEdited keep the untranslated 3 and 4.
TEST_F(GridTest, EditsGoThroughTheTranslationOfRows) {
  TTestGrid* grid = OpenGrid<TTestGrid>([](TTestGrid* G) { G->RowShift = 10; });
  Post(grid, Panel, "edit", {{"V", "v"}, {"O", "o"}, {"R", "3"}, {"C", "1"}, {"RN", "3"}});
  Post(grid, Panel, "edit", {{"VR", "{2=b}"}, {"R", "4"}, {"C", "2"}, {"RN", "4"}});
  EXPECT_EQ(grid->Log, (Lines{"edited", "set 1,13 o -> v (3)", "edited", "set 2,14 null -> b (4)", "row 4"}));
  grid->Log.clear();
  Post(grid, ObjName(grid, "cellModel"), "select", {}, Marks("<3>1<3>4<3>").c_str());
  // The posted row 1 plus RowShift 10.
  EXPECT_EQ(grid->CurrRow(), 11);
}

// H_OnEdit is called directly rather than through a post, so an exception from the row values
// reaches the test instead of being turned into an answer.
TEST_F(GridTest, RowValuesApplyInOrderAndABadColumnStopsWithTheValuesBeforeKept) {
  TTestGrid* grid = OpenGrid<TTestGrid>();
  // Builds the parameter list the edit listener would send, with row 2, column 1 and RN 2; only VR
  // varies.
  auto edit = [&](const String& Vr) {
    plat::TAutoFree<zol::TZolStrings> params(plat::NewObject<zol::TZolStrings>());
    params->Add("VR=" + Vr);
    params->Add("R=2");
    params->Add("C=1");
    params->Add("RN=2");
    grid->Log.clear();
    grid->H_OnEdit(grid->JSGridPanel(), "edit", params.get());
  };
  edit(Marks("{1=a<4>3=c}"));
  EXPECT_EQ(grid->Log, (Lines{"edited", "set 1,2 null -> a (2)", "set 3,2 null -> c (2)", "row 2"}));
  // The outer braces are optional: the same entries without them give the same hooks.
  edit(Marks("1=a<4>3=c"));
  EXPECT_EQ(grid->Log, (Lines{"edited", "set 1,2 null -> a (2)", "set 3,2 null -> c (2)", "row 2"}));
  // Column "x" is no number: the entry before it has already been set, so "a" is kept, while "c"
  // and RowEdited are never reached.
  EXPECT_THROW(edit(Marks("{1=a<4>x=b<4>3=c}")), plat::EConvertError);
  EXPECT_EQ(grid->Log, (Lines{"edited", "set 1,2 null -> a (2)"}));
}

// Both settings are tried on a fresh grid each. Neither may let edit, row-value or before-edit
// events reach any hook, not even CellEdited.
TEST_F(GridTest, EditsOfAReadOnlyOrDisabledGridAreIgnored) {
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only" : "disabled");
    TTestGrid* grid = OpenGrid<TTestGrid>([&](TTestGrid* G) {
      if (readOnly)
        G->SetReadOnly(true);
      else
        G->SetEnabled(false);
    });
    Post(grid, Panel, "edit", {{"V", "v"}, {"O", "o"}, {"R", "3"}, {"C", "1"}});
    Post(grid, Panel, "edit", {{"VR", "{2=b}"}, {"R", "4"}, {"C", "2"}});
    Post(grid, Panel, "beforeedit", {{"V", "v"}, {"O", "o"}, {"R", "3"}, {"C", "1"}});
    EXPECT_EQ(grid->Log, Lines{});
  }
}

// BeforeCellEdit gets V (here "a b"), not O. The marked row 2147483652 is read as row 4.
TEST_F(GridTest, BeforeEditAndCancelReachTheirHooksOnlyWithCheckedRowsAndColumns) {
  TTestGrid* grid = OpenGrid<TTestGrid>();
  Post(grid, Panel, "beforeedit", {{"V", "a b"}, {"O", "a"}, {"R", "3"}, {"C", "1"}, {"RN", "3"}});
  Post(grid, Panel, "canceledit", {{"R", "3"}, {"C", "1"}});
  Post(grid, Panel, "beforeedit", {{"V", "m"}, {"R", "2147483652"}, {"C", "2"}, {"RN", "4"}});
  EXPECT_EQ(grid->Log, (Lines{"before 1,3 a b (3)", "cancel 1,3", "before 2,4 m (4)"}));
  grid->Log.clear();
  // A negative row, a row that is no number, a row past 32 bits, a column below -1 and a column
  // that is no number: none may reach BeforeCellEdit or CancelEdit.
  for (const auto& [r, c] :
       {std::pair{"-5", "1"}, {"x", "1"}, {"4294967296", "1"}, {"1", "-2"}, {"1", "c"}}) {
    Post(grid, Panel, "beforeedit", {{"V", "v"}, {"R", r}, {"C", c}});
    Post(grid, Panel, "canceledit", {{"R", r}, {"C", c}});
  }
  EXPECT_EQ(grid->Log, Lines{});
}

// A cell to click, and whether the grid's click, double-click and select hooks must be heard
// there.
struct TClickCase {
  int32_t Col, Row;
  bool Heard;
};

// A string grid's click, double-click and select hooks run only on clickable cells; cells in row 0
// or column 0 are silent here. The current cell still follows the hidden field in every case.
TEST_F(GridTest, SelectionsAndClicksAreHeardOnlyOnClickableCells) {
  zol::TZolStringGrid* grid = OpenGrid<zol::TZolStringGrid>([&](zol::TZolStringGrid* G) {
    G->SetOnClick(plat::TNotifyEvent(&Hooks, &TGridHooks::Click));
    G->SetOnDblClick(plat::TNotifyEvent(&Hooks, &TGridHooks::DblClick));
    G->SetOnSelectCell(zol::TZolSelectCellEvent(&Hooks, &TGridHooks::SelectCell));
  });
  const String cell = ObjName(grid, "cellModel");
  // Each entry is column, then row.
  const TClickCase cases[] = {{0, 0, false}, {0, 2, false}, {2, 0, false}, {1, 1, true}, {4, 3, true}};
  for (const TClickCase& c : cases) {
    const String where = std::to_string(c.Col) + "," + std::to_string(c.Row);
    SCOPED_TRACE(where);
    // The hidden field lists the row before the column, the reverse of the case's order.
    const String value = Marks("<3>" + std::to_string(c.Row) + "<3>" + std::to_string(c.Col) + "<3>");
    Hooks.Log.clear();
    Post(grid, Panel, "cellclick",
         {{"This", Panel}, {"c", std::to_string(c.Col)}, {"r", std::to_string(c.Row)}}, value.c_str());
    Post(grid, Panel, "celldblclick", {{"This", Panel}}, value.c_str());
    Post(grid, cell, "select", {{"This", cell}}, value.c_str());
    EXPECT_EQ(grid->GetCol(), c.Col);
    EXPECT_EQ(grid->GetRow(), c.Row);
    // TGridHooks::Click logs the grid's current cell, so "click 1,1" also shows that the hidden
    // field was applied before the click hook ran.
    const Lines heard{"click " + where, "dblclick", "select " + where};
    EXPECT_EQ(Hooks.Log, c.Heard ? heard : Lines{});
  }
}

// In row-select mode with no fixed columns, a selectionchange on the row model selects the row and
// calls the select hook only for a clickable row.
TEST_F(GridTest, ARowSelectionIsHeardOnlyOnAClickableRow) {
  zol::TZolStringGrid* grid = OpenGrid<zol::TZolStringGrid>([&](zol::TZolStringGrid* G) {
    G->SetOptions(plat::TGridOptions{plat::goRowSelect});
    G->SetFixedCols(0);
    G->SetOnSelectCell(zol::TZolSelectCellEvent(&Hooks, &TGridHooks::SelectCell));
  });
  const String row = ObjName(grid, "rowModel");
  for (const TClickCase& c : {TClickCase{0, 0, false}, TClickCase{0, 2, true}}) {
    Hooks.Log.clear();
    Post(grid, row, "selectionchange", {{"This", row}, {"sels", "1"}},
         Marks("<3>" + std::to_string(c.Row) + "<3>-100<3>[" + std::to_string(c.Row) + "]<3>").c_str());
    EXPECT_EQ(grid->GetRow(), c.Row);
    // The select hook is given column 0 for a whole-row selection.
    EXPECT_EQ(Hooks.Log, c.Heard ? Lines{"select 0," + std::to_string(c.Row)} : Lines{});
  }
}

// The first page must attach a click listener to the panel for the posted click to arrive.
TEST_F(GridTest, BodyClicksFireTheirHandler) {
  TTestGrid* grid = OpenGrid<TTestGrid>(
      [&](TTestGrid* G) { G->SetOnBodyClick(plat::TNotifyEvent(&Hooks, &TGridHooks::BodyClick)); });
  EXPECT_TRUE(Has(FirstPage, Panel + ".on(\"click\","));
  Post(grid, Panel, "click", {{"This", Panel}});
  EXPECT_EQ(Hooks.Log, Lines{"body click"});
}

// Setting the row or the column sends the cell model the whole current cell, as
// _gsc_(model,row,col). Row -1 sends nothing and keeps row 2. In row-select mode only a row change
// sends _gsr_; a column change is kept without being sent.
TEST_F(GridTest, TheProgramsCurrentCellFocusesTheCellOrTheRow) {
  zol::TZolStringGrid* cells = OpenGrid<zol::TZolStringGrid>();
  const String cellModel = ObjName(cells, "cellModel");
  const String toRow = InRequest([&] { cells->SetRow(2); });
  EXPECT_TRUE(Has(toRow, "_gsc_(" + cellModel + ",2,0);"));
  const String toCol = InRequest([&] { cells->SetCol(3); });
  EXPECT_TRUE(Has(toCol, "_gsc_(" + cellModel + ",2,3);"));
  const String none = InRequest([&] { cells->SetRow(-1); });
  EXPECT_FALSE(Has(none, "_gsc_"));
  EXPECT_EQ(cells->GetRow(), 2);
  const String focus = InRequest([&] { cells->SetFocus(); });
  EXPECT_TRUE(Has(focus, "_ffc_(" + Panel + ");"));
  for (const auto& [label, answer] : {std::pair{"row", toRow}, {"col", toCol}, {"focus", focus}})
    EXPECT_EQ(NodeErrors(label, answer), "");

  zol::TZolStringGrid* rows = OpenGrid<zol::TZolStringGrid>(
      [](zol::TZolStringGrid* G) { G->SetOptions(plat::TGridOptions{plat::goRowSelect}); });
  const String rowModel = ObjName(rows, "rowModel");
  const String selectRow = InRequest([&] { rows->SetRow(3); });
  EXPECT_TRUE(Has(selectRow, "_gsr_(" + rowModel + ",3,0,true);"));
  const String colOnly = InRequest([&] { rows->SetCol(2); });
  EXPECT_FALSE(Has(colOnly, "_gsr_"));
  EXPECT_EQ(rows->GetCol(), 2);
  EXPECT_EQ(NodeErrors("select row", selectRow), "");
}

// Outgoing rows are translated back: current row 12 minus RowShift 10 is sent as row 2. With row
// selection and checkboxes, the checkbox model receives the row.
TEST_F(GridTest, TheFocusedCellIsTranslatedOutwardsAndCheckBoxesSelectThroughTheirModel) {
  TTestGrid* grid = OpenGrid<TTestGrid>([](TTestGrid* G) { G->RowShift = 10; });
  EXPECT_TRUE(
      Has(InRequest([&] { grid->SetCurrRow(12); }), "_gsc_(" + ObjName(grid, "cellModel") + ",2,0);"));
  TTestGrid* checks = OpenGrid<TTestGrid>([](TTestGrid* G) {
    G->RowSel = true;
    G->Check = true;
  });
  EXPECT_TRUE(Has(InRequest([&] { checks->SetCurrRow(1); }),
                  "_gsr_(" + ObjName(checks, "checkboxModel") + ",1,0,true);"));
}

} // namespace
