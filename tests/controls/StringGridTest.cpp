// The string grid on a real session form: its defaults, the store's fields and rows, the single
// statements that keep the browser in step, edits, row and column changes, column settings, widths
// from the form resource and what a draw-cell handler may put into a statement.
#include "controls/GridTestSupport.h"

#include "platform/rtl/Exceptions.h"
#include "support/ResourceTextSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace gridtest;
using buttontest::Has;
using G = zol::TZolStringGrid;

// Store holds the JS name of the grid's data store. The expected statements are built from it.
class StringGridTest : public GridTest {
protected:
  // A string grid of Cols x Rows, set up by Setup, with the test's draw-cell hook.
  G* Open(int Cols, int Rows, const std::function<void(G*)>& Setup = nullptr) {
    G* grid = OpenGrid<G>([&](G* g) {
      g->SetColCount(Cols);
      g->SetRowCount(Rows);
      // The hook is set before the first render, so a Hooks.Draw assigned before Open also shapes
      // the first page's data.
      g->SetOnDrawCell(zol::TZolDrawCellEvent(&Hooks, &TGridHooks::DrawCell));
      if (Setup)
        Setup(g);
    });
    // The name is read once the form is open and the grid has its JS names.
    Store = ObjName(grid, "store");
    return grid;
  }
  String Store;
};

TEST_F(StringGridTest, ANewGridHasTheDocumentedDefaults) {
  G* grid = OpenGrid<G>();
  Store = ObjName(grid, "store");
  EXPECT_EQ(grid->GetFixedColor(), plat::clBtnFace);
  EXPECT_EQ(grid->GetFixedCols(), 1);
  EXPECT_EQ(grid->GetFixedRows(), 1);
  EXPECT_EQ(grid->GetRowCount(), 5);
  EXPECT_EQ(grid->GetColCount(), 5);
  EXPECT_EQ(grid->GetDefaultColWidth(), 64);
  EXPECT_EQ(grid->GetDefaultRowHeight(), 24);
  EXPECT_TRUE(grid->GetOptions() == (plat::TGridOptions{plat::goVertLine, plat::goHorzLine}));
  EXPECT_TRUE(grid->GetCustomizableCells());
  EXPECT_FALSE(grid->GetLockFixedCols());
  EXPECT_FALSE(grid->GetShowColumnTitles());
  EXPECT_FALSE(grid->GetTrackOver());
  EXPECT_FALSE(grid->GetStripeRows());
  EXPECT_EQ(grid->Width(), 320);
  EXPECT_EQ(grid->Height(), 240);
  EXPECT_EQ(grid->GetColor(), plat::clWindow);
  EXPECT_EQ(grid->GetColumns()->Count(), 0);
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(grid->GetColWidths(c), 64);
    EXPECT_EQ(grid->GetCells(c, 4), "");
  }
  // Reading a row's height returns 0 here, although the default row height reads 24.
  EXPECT_EQ(grid->GetRowHeights(2), 0);
  EXPECT_EQ(grid->DataStoreClassName(), "Ext.data.JsonStore");
  EXPECT_EQ(grid->VCLControlClassName(), "TVCLStringGrid");
  EXPECT_FALSE(grid->RowSelect());
  // The first page creates the store with an id derived from the store's own name, then links the
  // store back to the grid panel.
  EXPECT_TRUE(
      Has(FirstPage, Store + "=new Ext.data.JsonStore({autoDestroy:true,storeId:\"" + Store + "_id\""));
  EXPECT_TRUE(Has(FirstPage, Store + ".grid=" + Panel + ";"));
  EXPECT_TRUE(Has(FirstPage, "viewConfig:{markDirty:false,stripeRows:false,trackOver:false}"));
}

TEST_F(StringGridTest, CellsOutsideTheGridAreNotWrittenAndReadsOutsideAreChecked) {
  G* grid = Open(2, 2);
  // In a 2 x 2 grid, writes at index 2 or -1 are dropped without raising.
  grid->SetCells(2, 0, "x");
  grid->SetCells(0, 2, "x");
  grid->SetCells(-1, 0, "x");
  grid->SetCells(0, -1, "x");
  EXPECT_EQ(grid->GetCells(2, 0), "");
  EXPECT_EQ(grid->GetCells(-1, 0), "");
  EXPECT_EQ(grid->GetCells(0, 2), ""); // the column's list holds two rows more than the grid
  // The lists were made for the five rows of a new grid, two more each.
  EXPECT_EQ(grid->GetCells(0, 6), "");
  // Reads beyond a list's end or below zero raise EListError. Row 7 lies past the seven entries.
  // The width list still holds the five entries of a new grid, so index 5 raises even though the
  // grid now has two columns.
  EXPECT_THROW(grid->GetCells(0, 7), plat::EListError);
  EXPECT_THROW(grid->GetCells(0, -1), plat::EListError);
  EXPECT_THROW(grid->GetColWidths(5), plat::EListError);
  EXPECT_THROW(grid->GetColWidths(-1), plat::EListError);
  EXPECT_THROW(grid->SetColWidths(5, 10), plat::EListError);
  // A negative row count is ignored and 2 stays. Fixed rows and columns asked for as 9 read back
  // as 2, the grid's size.
  grid->SetRowCount(-3);
  EXPECT_EQ(grid->GetRowCount(), 2);
  grid->SetFixedRows(9);
  grid->SetFixedCols(9);
  EXPECT_EQ(grid->GetFixedRows(), 2);
  EXPECT_EQ(grid->GetFixedCols(), 2);
}

TEST_F(StringGridTest, TheStoreGetsTheFieldsAndRowsAndTheFirstRenderItsSettings) {
  G* empty = Open(2, 2);
  // The fields are id and _x, then a value field and an underscore field for each column. With no
  // text written, each row holds only its index, so the data is [0],[1].
  EXPECT_TRUE(Has(FirstPage, "fields:[\"id\",\"_x\",\"0\",\"_0\",\"1\",\"_1\"],data:[[0],[1]]"));
  EXPECT_TRUE(Has(FirstPage, "enableColumnResize:false"));
  // With titles off, hideHeaders is true, and fxCols and fxRows carry the default single fixed
  // column and row.
  EXPECT_TRUE(Has(FirstPage, "hideHeaders:true,fxCols:1,fxRows:1"));
  EXPECT_FALSE(Has(FirstPage, "fxColor"));
  EXPECT_FALSE(Has(FirstPage, "enableLocking"));
  EXPECT_FALSE(Has(FirstPage, "rowLines"));
  EXPECT_EQ(empty->GetGridData(), "[0],[1]");

  // The handler colours cell (1,1) and gives cell (0,2) the grid's own window colour.
  Hooks.Draw = [](int32_t ACol, int32_t ARow, String&, zol::TZolCellAttribs* A) {
    if (ACol == 1 && ARow == 1)
      A->SetColor(plat::TColor(0x0000FF));
    if (ACol == 0 && ARow == 2)
      A->SetColor(plat::clWindow);
  };
  G* grid = Open(2, 4, [](G* g) {
    g->SetCells(0, 3, "a");
    g->SetCells(0, 1, "x\"y");
    g->SetFixedColor(plat::TColor(0x00FF00));
    g->SetLockFixedCols(true);
    g->SetShowColumnTitles(true);
    g->SetOptions(plat::TGridOptions{plat::goColSizing});
  });
  // A row holds its index and a flag, then a text and an attribute string per column. Row 1 holds
  // the escaped x"y and, for cell (1,1), the TColor 0x0000FF written as '#FF0000'. Row 2 gets "{}"
  // for the cell set to clWindow. Row 3 holds "a" with flag 0. The empty row 0 stays [0].
  EXPECT_EQ(grid->GetGridData(),
            "[0],[1,1,\"x\\\"y\",\"\",\"\",\"{b:'#FF0000'}\"],[2,1,\"\",\"{}\",\"\",\"\"],"
            "[3,0,\"a\",\"\",\"\",\"\"]");
  EXPECT_TRUE(Has(FirstPage, "enableLocking:true"));
  EXPECT_TRUE(Has(FirstPage, "fxColor:\"#00FF00\""));
  // With only goColSizing, row and column lines are off. From the store onward the page has
  // neither enableColumnResize nor hideHeaders, since titles are shown.
  EXPECT_TRUE(Has(FirstPage, "rowLines:false"));
  EXPECT_TRUE(Has(FirstPage, "columnLines:false"));
  EXPECT_FALSE(Has(FirstPage.substr(FirstPage.find(Store + "=new")), "enableColumnResize"));
  EXPECT_FALSE(Has(FirstPage.substr(FirstPage.find(Store + "=new")), "hideHeaders"));

  // With no rows the data is empty, and the store's config closes right after its fields.
  G* none = Open(2, 0);
  EXPECT_EQ(none->GetGridData(), "");
  EXPECT_TRUE(Has(FirstPage, "fields:[\"id\",\"_x\",\"0\",\"_0\",\"1\",\"_1\"]}"));
}

TEST_F(StringGridTest, EachChangedCellSendsOneStatementAndAnEmptiedRowTheEmptyRowForm) {
  G* grid = Open(3, 3);
  const String answer = InRequest([&] {
    grid->SetCells(1, 2, "a");
    // Writing the same text again sends nothing, so these five writes give four statements.
    grid->SetCells(1, 2, "a");
    // Clearing the only text of row 2 sends the empty-row form, with null in place of the column,
    // text and attributes.
    grid->SetCells(1, 2, "");
    grid->SetCells(0, 0, "b");
    // A lone blank written by code is kept and sent as it is. Blanks in an edit posted from the
    // browser are trimmed instead.
    grid->SetCells(2, 0, " ");
  });
  EXPECT_EQ(Count(answer, "_srd_("), 4u) << answer;
  // Each statement names the store, the row, the column, the text and the cell's attribute string.
  EXPECT_TRUE(InOrder(answer, {"_srd_(" + Store + ",\"2\",\"1\",\"a\",\"\");",
                               "_srd_(" + Store + ",\"2\",\"\",null);",
                               "_srd_(" + Store + ",\"0\",\"0\",\"b\",\"\");",
                               "_srd_(" + Store + ",\"0\",\"2\",\" \",\"\");"}));
  EXPECT_EQ(NodeErrors("cells", answer), "");
  // An empty request afterwards carries no leftover cell statement.
  const String before = InRequest([&] {});
  EXPECT_FALSE(Has(before, "_srd_"));
}

TEST_F(StringGridTest, AWriteBeforeTheFirstRenderOnlyStores) {
  G* grid = Open(2, 2, [](G* g) { g->SetCells(1, 1, "early"); });
  EXPECT_EQ(grid->GetCells(1, 1), "early");
  // Before the first render a write goes only into the store's data, as row 1's text in column 1.
  EXPECT_FALSE(Has(FirstPage, "_srd_("));
  EXPECT_TRUE(Has(FirstPage, "[1,0,\"\",\"\",\"early\",\"\"]"));
}

struct TStringEditCase {
  const char* Label;
  Params Values;
  const char* Stored; // in cell (1, 1)
  const char* Echo;   // the statement's arguments after the store and the row; null: no statement
};

// The browser's cell holds what was typed, under the look it had before: the answer sends the cell
// where the handler draws it and where that differs from what the server holds.
TEST_F(StringGridTest, EditsAreStoredTrimmedAndSentBackWhereTheHandlerDrawsThemOrTheBrowserShowsOtherwise) {
  // The handler colours any cell reading "red" and shows "up" as "UP", while the server keeps
  // "up".
  Hooks.Draw = [](int32_t, int32_t, String& Value, zol::TZolCellAttribs* A) {
    if (Value == "red")
      A->SetColor(plat::TColor(0x0000FF));
    if (Value == "up")
      Value = "UP";
  };
  G* grid = Open(3, 3, [](G* g) { g->SetOptions(plat::TGridOptions{plat::goEditing}); });
  // The echo for cell (1,1) when the handler draws it red.
  const char* const red = "\"1\",\"red\",\"{b:'#FF0000'}\"";
  // The cases run in order on cell (1,1), so each starts from what the case above stored. No
  // statement is expected where the stored text equals what was typed and the handler neither
  // colours nor changes it. Trimmed text, a colour change or a handler change each bring one
  // statement. The outside cases leave "w" in place.
  const TStringEditCase cases[] = {
      {"plain", {{"V", "new"}, {"O", ""}, {"R", "1"}, {"C", "1"}}, "new", nullptr},
      {"plain, with blanks",
       {{"V", "  spaced  "}, {"O", "new"}, {"R", "1"}, {"C", "1"}},
       "spaced",
       "\"1\",\"spaced\",\"\""},
      {"plain to coloured", {{"V", "red"}, {"R", "1"}, {"C", "1"}}, "red", red},
      {"coloured to plain", {{"V", "blue"}, {"R", "1"}, {"C", "1"}}, "blue", "\"1\",\"blue\",\"\""},
      {"plain to coloured, with blanks", {{"V", " red  "}, {"R", "1"}, {"C", "1"}}, "red", red},
      {"coloured to coloured", {{"V", "red"}, {"R", "1"}, {"C", "1"}}, "red", red},
      {"coloured to plain, with blanks",
       {{"V", " blue "}, {"R", "1"}, {"C", "1"}},
       "blue",
       "\"1\",\"blue\",\"\""},
      {"text changed by the handler", {{"V", " up"}, {"R", "1"}, {"C", "1"}}, "up", "\"1\",\"UP\",\"\""},
      {"unannounced", {{"V", "z"}, {"R", "2147483649"}, {"C", "1"}}, "z", nullptr},
      {"row values", {{"VR", "{1=w}"}, {"R", "1"}, {"C", "1"}}, "w", nullptr},
      {"row values, with blanks", {{"VR", "{1= v }"}, {"R", "1"}, {"C", "1"}}, "v", "\"1\",\"v\",\"\""},
      {"row values, plain to coloured", {{"VR", "{1=red}"}, {"R", "1"}, {"C", "1"}}, "red", red},
      {"row values, coloured to plain", {{"VR", "{1=w}"}, {"R", "1"}, {"C", "1"}}, "w", "\"1\",\"w\",\"\""},
      {"outside: column", {{"V", "q"}, {"R", "1"}, {"C", "3"}}, "w", nullptr},
      {"outside: row", {{"V", "q"}, {"R", "3"}, {"C", "1"}}, "w", nullptr},
      {"outside: row -1", {{"V", "q"}, {"R", "-1"}, {"C", "1"}}, "w", nullptr},
      {"outside: column -1", {{"V", "q"}, {"R", "1"}, {"C", "-1"}}, "w", nullptr},
      {"blanks only, in an otherwise empty row", {{"V", "   "}, {"R", "1"}, {"C", "1"}}, "", "\"\",null"},
  };
  for (const TStringEditCase& c : cases) {
    SCOPED_TRACE(c.Label);
    const String answer = Post(grid, Panel, "edit", c.Values);
    EXPECT_EQ(grid->GetCells(1, 1), c.Stored);
    // Where an echo is expected, it must be the only cell statement of the answer, and it must
    // address row 1.
    if (c.Echo) {
      EXPECT_EQ(Count(answer, "_srd_("), 1u) << answer;
      EXPECT_EQ(Count(answer, "_srd_(" + Store + ",\"1\"," + c.Echo + ");"), 1u) << answer;
    } else {
      EXPECT_FALSE(Has(answer, "_srd_(")) << answer;
    }
    EXPECT_EQ(NodeErrors(c.Label, answer), "");
  }
}

TEST_F(StringGridTest, RowCountChangesAddAndRemoveStoreRowsAndKeepTheTexts) {
  G* grid = Open(2, 5);
  const String up = InRequest([&] { grid->SetRowCount(7); });
  // Growing from 5 to 7 rows adds one store record per new row, keyed by its index. The new rows
  // are empty, so no cell statements follow.
  EXPECT_TRUE(InOrder(up, {Store + ".add({5:\"\"});", Store + ".add({6:\"\"});"}));
  EXPECT_FALSE(Has(up, "_srd_("));
  InRequest([&] { grid->SetCells(1, 6, "kept"); });
  const String down = InRequest([&] { grid->SetRowCount(4); });
  // Shrinking removes records from the last one down, 6, 5 then 4, so the lower indexes stay valid
  // while the later ones go.
  EXPECT_TRUE(InOrder(down, {Store + ".removeAt(6);", Store + ".removeAt(5);", Store + ".removeAt(4);"}));
  EXPECT_EQ(Count(down, "removeAt"), 3u);
  const String again = InRequest([&] { grid->SetRowCount(7); });
  // The server keeps row 6's text through the shrink. Growing again re-adds the record and then
  // sends both of row 6's cells.
  EXPECT_EQ(grid->GetCells(1, 6), "kept");
  EXPECT_TRUE(InOrder(again, {Store + ".add({6:\"\"});", "_srd_(" + Store + ",\"6\",\"0\",\"\",\"\");",
                              "_srd_(" + Store + ",\"6\",\"1\",\"kept\",\"\");"}));
  const String same = InRequest([&] { grid->SetRowCount(7); });
  // Setting the same count again sends neither adds nor removals.
  EXPECT_FALSE(Has(same, "add(") || Has(same, "removeAt"));
  for (const auto& [label, answer] : {std::pair{"up", up}, {"down", down}, {"again", again}})
    EXPECT_EQ(NodeErrors(label, answer), "");
}

TEST_F(StringGridTest, WidthColumnCountAndEditingChangesRebuildTheColumnsOnceAtTheEndOfTheRequest) {
  G* grid = Open(3, 2);
  const String var = "var " + Panel + "_Cols=";
  EXPECT_EQ(Count(FirstPage, var), 1u);
  // Widths, the column count and the options all change in one request. The columns are rebuilt
  // once at its end: the old array is deleted, a new one is declared, and the panel is
  // reconfigured with it.
  const String all = InRequest([&] {
    grid->SetColWidths(1, 100);
    grid->SetColWidths(2, 120);
    grid->SetColCount(4);
    grid->SetOptions(plat::TGridOptions{plat::goEditing});
  });
  EXPECT_EQ(Count(all, var), 1u) << all;
  EXPECT_EQ(Count(all, "delete " + Panel + "_Cols;"), 1u);
  EXPECT_EQ(Count(all, Panel + ".reconfigure(null," + Panel + "_Cols);"), 1u);
  // Column 0 is the locked fixed column at the default 64, and the added column 3 also gets 64.
  // The array's declaration follows the column definitions.
  EXPECT_TRUE(InOrder(all, {"width:64,dataIndex:\"0\",locked:true", "width:100,dataIndex:\"1\"",
                            "width:120,dataIndex:\"2\"", "width:64,dataIndex:\"3\"", var}));
  // The changed flag is cleared once the rebuild has been written.
  EXPECT_FALSE(grid->ConfigChanged());
  EXPECT_EQ(NodeErrors("rebuild", all), "");
  // A width already at 100, an options change that keeps goEditing, and a cell write leave the
  // columns alone.
  const String nothing = InRequest([&] {
    grid->SetColWidths(1, 100);
    grid->SetOptions(plat::TGridOptions{plat::goEditing, plat::goRowSelect});
    grid->SetCells(1, 1, "t");
  });
  EXPECT_FALSE(Has(nothing, var)) << nothing;
  // Adding a column object and setting its width rebuilds column 0 with that width, and
  // GetColWidths then reads it.
  const String column = InRequest([&] { grid->GetColumns()->Add()->SetWidth(30); });
  EXPECT_TRUE(Has(column, "width:30,dataIndex:\"0\""));
  EXPECT_EQ(grid->GetColWidths(0), 30);
}

TEST_F(StringGridTest, ColumnSettingsFollowFixedColumnsEditingTitlesColoursAndTheFont) {
  G* grid = Open(3, 2, [](G* g) {
    g->SetOptions(plat::TGridOptions{plat::goEditing});
    g->SetShowColumnTitles(true);
    zol::TZolGridColumn* a = g->GetColumns()->Add();
    // An empty caption shows as &nbsp;, and " Name " is trimmed. The title's colour is sent as a
    // setElProp on the title element.
    a->GetTitle()->SetCaption("");
    zol::TZolGridColumn* b = g->GetColumns()->Add();
    b->GetTitle()->SetCaption(" Name ");
    b->GetTitle()->SetColor(plat::TColor(0x0000FF));
    b->SetColor(plat::TColor(0x00FF00));
  });
  const String page = FirstPage;
  // As a fixed column, column 0 is locked and gets no editor. Columns 1 and 2 get a textfield
  // editor from goEditing.
  EXPECT_TRUE(Has(page,
                  "width:64,dataIndex:\"0\",locked:true,menuDisabled:true,sortable:false,text:\"&nbsp;\","
                  "renderer:_rndcll_"));
  EXPECT_TRUE(Has(page, "width:64,dataIndex:\"1\",menuDisabled:true,sortable:false,text:\"Name\","
                        "editor:{xtype:\"textfield\"},renderer:_rndcll_"));
  EXPECT_TRUE(Has(page, ".setElProp({\"background-color\":\"#FF0000\"},null,0,null,null,\"titleEl\");"));
  EXPECT_TRUE(Has(page,
                  "width:64,dataIndex:\"2\",menuDisabled:true,sortable:false,editor:{xtype:\"textfield\"},"
                  "renderer:_rndcll_"));
  // Column 1's own colour is not on the first page. It appears as attr once the columns are
  // rebuilt below.
  EXPECT_FALSE(Has(page, "attr:"));
  EXPECT_FALSE(Has(page, "fieldStyle"));

  // The bold style and a width change rebuild the columns. Column 1's green appears as attr, and
  // the font appears as fieldStyle on the two editable columns.
  const String font = InRequest([&] {
    grid->GetFont()->SetStyle(plat::TFontStyles{plat::fsBold});
    grid->SetColWidths(0, 50);
  });
  EXPECT_TRUE(Has(font, "attr:\"{b:'#00FF00'"));
  EXPECT_EQ(Count(font, "fieldStyle:\""), 2u) << font;
  EXPECT_TRUE(Has(font, "font-weight:bold"));
  EXPECT_EQ(NodeErrors("font", font), "");
}

} // namespace

namespace gridtest {

// A form whose resource holds a string grid with more widths than columns.
class TGridResForm : public webformtest::TTestWebForm {
  PLAT_CLASS(TGridResForm, webformtest::TTestWebForm)
};
PLAT_IMPLEMENT_CLASS(TGridResForm, webformtest::TTestWebForm)

} // namespace gridtest

namespace {

TEST_F(StringGridTest, WidthsFromTheFormTextAreReadInColumnOrderAndMoreOfThemGrowTheWidths) {
  // The resource lists four widths for a grid of three columns.
  testsupport::RegisterResourceText("TGRIDRESFORM",
                                    "object GridResForm: TGridResForm\n"
                                    "  object Cells: TZolStringGrid\n"
                                    "    ColCount = 3\n"
                                    "    RowCount = 2\n"
                                    "    ColWidths = (\n      10\n      20\n      30\n      40)\n"
                                    "  end\n"
                                    "end\n");
  // OpenGrid runs first so that Session is open when the resource form is made in it.
  OpenGrid<G>();
  auto* form = Make<TGridResForm>(Session);
  ASSERT_NE(form, nullptr);
  auto* grid = plat::ObjectAs<G>(form->FindComponent("Cells"));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetColCount(), 3);
  // All four widths are kept, 10 to 40. The fourth lies beyond ColCount, so the width list grows
  // to the resource's length.
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(grid->GetColWidths(c), 10 * (c + 1));
  // The form is freed inside the session.
  InSession(Session, [&] { form->Free(); });
}

TEST_F(StringGridTest, WhatADrawCellHandlerWritesStaysInsideTheStatement) {
  const String hostile[] = {"a\"b",        "c\\d", "e\nf\rg", "</script><b>", "h'i", Marks("j<3>k<4>l"),
                            "\xE2\x80\xA8"};
  // The handler prefixes each non-empty cell with one of these strings, chosen by its column. It
  // also puts quotes, backslashes, an apostrophe and a line break into the class, the style and
  // the font name.
  Hooks.Draw = [&](int32_t ACol, int32_t, String& Value, zol::TZolCellAttribs* A) {
    // Empty cells are left untouched, so only the cells written below carry these strings.
    if (Value.empty())
      return;
    Value = hostile[size_t(ACol) % std::size(hostile)] + Value;
    A->Style()->SetCls("c\"l\\s'" + Value);
    A->Style()->SetStyle("x:'y\";\n");
    A->Font()->SetName("F\"o'n\\t");
  };
  G* grid = Open(int(std::size(hostile)), 2, [](G* g) {
    for (int c = 0; c < g->GetColCount(); ++c)
      g->SetCells(c, 0, "v");
  });
  const String data = grid->GetGridData();
  // The data must appear unchanged in the first page and must also stand on its own as a JS array.
  EXPECT_TRUE(Has(FirstPage, "data:[" + data + "]"));
  EXPECT_EQ(NodeErrors("first page data", "var data=[" + data + "];"), "");
  EXPECT_FALSE(Has(data, "</script>"));
  const String answer = InRequest([&] {
    for (int c = 0; c < grid->GetColCount(); ++c)
      grid->SetCells(c, 1, "w");
    grid->SetRowCount(3);
  });
  // One statement is sent per column of row 1. The added third row is empty and brings no cell
  // statements.
  EXPECT_EQ(Count(answer, "_srd_("), std::size(hostile));
  EXPECT_EQ(NodeErrors("cells", answer), "");
  EXPECT_FALSE(Has(answer, "</script>"));
}

} // namespace
