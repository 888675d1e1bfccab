// The basic grid on a real session form: what its creation and first render write, settings after
// the render, the current cell the browser posts, edits, selections and clicks, focus.
#include "controls/GridTestSupport.h"

#include "bridge/zolGUIJSUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Controls.h"

#include <gtest/gtest.h>

namespace {

using namespace gridtest;
using buttontest::Has;
using buttontest::TFakeImages;

// The first page declares the store, the panel, the hidden field and the three selection models.
// It then points each model and the hidden field at the panel, in that order, before the panel
// gets its hidden field.
TEST_F(GridTest, CreationWritesTheStoreTheModelsTheHiddenFieldAndTheServerListeners) {
  TTestGrid* grid = OpenGrid<TTestGrid>();
  const String p = Panel, store = ObjName(grid, "store"), cell = ObjName(grid, "cellModel"),
               row = ObjName(grid, "rowModel"), check = ObjName(grid, "checkboxModel"), hid = HidName(grid);
  const String page = FirstPage;
  EXPECT_TRUE(Has(page, store + "=new Ext.data.ArrayStore({autoDestroy:true"));
  EXPECT_TRUE(Has(page, p + "=new Ext.grid.Panel({"));
  EXPECT_TRUE(Has(page, "store:" + store + ",columns:[],columnLines:true"));
  EXPECT_TRUE(Has(page, hid + "=new Ext.form.field.Hidden("));
  EXPECT_TRUE(Has(page, cell + "=new Ext.selection.CellModel("));
  EXPECT_TRUE(Has(page, row + "=new Ext.selection.RowModel("));
  EXPECT_TRUE(Has(page, check + "=new Ext.selection.CheckboxModel("));
  EXPECT_TRUE(InOrder(page, {cell + ".grid=" + p + ";", row + ".grid=" + p + ";", check + ".grid=" + p + ";",
                             hid + ".grid=" + p + ";", p + ".hidField=" + hid + ";"}));
  // The listeners with their parameters and the code that runs first.
  EXPECT_TRUE(
      Has(page, "_src_(" + hid +
                    ",xlatRow(P1),P1.column.dataIndex,null,P1.record,true);_ae_(P1);"
                    "return Ext.xR(\"VR=\"+_o2s_(P1.newValues,P1.originalValues)+\"&V=\"+_xl_(P1.value)+"
                    "\"&O=\"+_xl_(P1.originalValue)+\"&R=\"+xlatRow(P1)+\"&C=\"+P1.column.dataIndex+"
                    "\"&RN=\"+_getrno_(P1.record,P1.column.dataIndex)+"));
  EXPECT_TRUE(Has(page, p + ".on(\"edit\","));
  EXPECT_TRUE(Has(page, "return Ext.xR(\"R=\"+P1.rowIdx+\"&C=\"+P1.column.dataIndex+"));
  EXPECT_TRUE(Has(page, p + ".on(\"canceledit\","));
  // The beforeedit listener that can refuse the edit through _ce_ or checkFixed is written before
  // the one that posts the value, and a second beforeedit registration follows both.
  EXPECT_TRUE(InOrder(page, {p + ".on(\"beforeedit\",function(P0,P1){if(!_ce_(P1))return(false);"
                                 "if(checkFixed(P1))return(false);return true;});",
                             "_src_(" + hid +
                                 ",xlatRow(P1),P1.column.dataIndex,null,P1.record,true);return "
                                 "Ext.xR(\"V=\"",
                             p + ".on(\"beforeedit\","}));
  EXPECT_TRUE(Has(page, ",{delay:1});"));
  EXPECT_TRUE(Has(page, "if(P3<0)return false;_cge_(P0);_src_(" + hid +
                            ",xlatRecRow(P2,P1),_gcdi_(P0,P3),null,P1);if(_ccell_(P0))return;return "
                            "Ext.xR(\"This=\"+P0.nm+\"&rr=\"+xlatRecRow(P2,P1)+\"&cc=\"+P3+"));
  EXPECT_TRUE(Has(page, cell + ".on(\"select\","));
  // The selection-posting code is written for two of the selection listeners, exactly twice.
  EXPECT_EQ(Count(page, "_src_(" + hid +
                            ",null,null,false,P1);return Ext.xR(\"This=\"+P0.nm+\"&sels=\"+P1.length+"),
            2u);
  EXPECT_TRUE(Has(page, row + ".on(\"selectionchange\","));
  EXPECT_TRUE(Has(page, check + ".on(\"selectionchange\","));
  // No cell click listener without a handler.
  EXPECT_EQ(Count(page, "\"cellclick\""), 0u);
}

// A table case. Setup runs on the grid before its first render and may be empty; Present and
// Absent are page fragments whose marks are filled in by fill.
struct TRenderCase {
  const char* Label;
  std::function<void(TTestGrid*)> Setup;
  Lines Present; // "$P" stands for the panel's name, "$C" for the cell model's, "$R" for the row model's,
                 // "$K" for the check-box model's
  Lines Absent;
};

// Replaces each two-character mark with its object name. The search resumes after the inserted
// name, so a name that itself contains a mark is never replaced again. For example, "selModel:$C"
// becomes "selModel:" followed by the cell model's name.
String fill(String Text, TTestGrid* Grid, const String& Panel) {
  const std::pair<const char*, String> names[] = {{"$P", Panel},
                                                  {"$C", GridTest::ObjName(Grid, "cellModel")},
                                                  {"$R", GridTest::ObjName(Grid, "rowModel")},
                                                  {"$K", GridTest::ObjName(Grid, "checkboxModel")}};
  for (const auto& [mark, name] : names)
    for (size_t at = Text.find(mark); at != String::npos; at = Text.find(mark, at + name.size()))
      Text.replace(at, 2, name);
  return Text;
}

TEST_F(GridTest, TheFirstRenderWritesEachSettingAndSelectionMode) {
  // Set by the image cases through their by-reference captures; each set of images is created with
  // the grid's owner.
  TFakeImages* images = nullptr;
  const TRenderCase cases[] = {
      {"defaults",
       nullptr,
       {"plugins:[Ext.create(\"Ext.grid.plugin.CellEditing\",{pluginId:\"zolGridEditor\",clicksToEdit:2})]",
        "selModel:$C", "_fixmultis_($P);"},
       {"title:", "forceFit:", "preventWrap", "tkNextCmp", "xcursor", "viewConfig", "iconCls",
        "icon:", "mode:"}},
      {"title right aligned",
       [](TTestGrid* G) {
         // The title's quotes are escaped in the written JavaScript string.
         G->SetHeaderTitle("Sales \"Q1\"");
         G->SetHeaderTitleAlign(plat::taRightJustify);
       },
       {"title:\"Sales \\\"Q1\\\"\",titleAlign:\"right\""},
       {}},
      {"title centred",
       [](TTestGrid* G) {
         G->SetHeaderTitle("T");
         G->SetHeaderTitleAlign(plat::taCenter);
       },
       {"title:\"T\",titleAlign:\"center\""},
       {}},
      {"force fit", [](TTestGrid* G) { G->SetForceFit(true); }, {"forceFit:true"}, {}},
      {"prevent wrap",
       [](TTestGrid* G) { G->SetPreventWrap(true); },
       {"$C=new Ext.selection.CellModel({preventWrap:true"},
       {}},
      {"tab to next component",
       [](TTestGrid* G) { G->SetTabKeyBehavior(zol::tkNextComponent); },
       {"tkNextCmp:true"},
       {}},
      {"cell cursor",
       [](TTestGrid* G) { G->SetCellCursor(plat::crHandPoint); },
       {"$P.xcursor=\"pointer\";"},
       {}},
      {"no stripes, no tracking",
       [](TTestGrid* G) {
         G->SetStripeRows(false);
         G->SetTrackOver(false);
       },
       {"viewConfig:{stripeRows:false,trackOver:false}"},
       {}},
      {"icon class",
       [&](TTestGrid* G) {
         images = plat::NewComponent<TFakeImages>(G->Owner());
         // Index 2 is given a CSS class, so the grid writes iconCls and no icon URL.
         images->IconCls[2] = "ico-two";
         G->SetImages(images);
         G->SetImageIndex(2);
       },
       {"iconCls:\"ico-two\""},
       {"icon:"}},
      {"icon url",
       [&](TTestGrid* G) {
         images = plat::NewComponent<TFakeImages>(G->Owner());
         G->SetImages(images);
         // Index 3 has no class set, so the icon is written as the image's URL.
         G->SetImageIndex(3);
       },
       {"icon:\"/cache/img3.png\""},
       {"iconCls"}},
      {"images without index",
       [&](TTestGrid* G) {
         images = plat::NewComponent<TFakeImages>(G->Owner());
         // With images but no index, neither an icon class nor an icon URL is written.
         G->SetImages(images);
       },
       {},
       {"iconCls", "icon:"}},
      {"single rows",
       [](TTestGrid* G) { G->RowSel = true; },
       {"$R=new Ext.selection.RowModel({mode:\"SINGLE\"", "mode:\"SINGLE\",injectCheckbox:0", "selModel:$R"},
       {"checkOnly", "selModel:$C", "selModel:$K"}},
      {"several rows",
       [](TTestGrid* G) {
         // Multi switches the row model's mode from SINGLE to MULTI.
         G->RowSel = true;
         G->Multi = true;
       },
       {"$R=new Ext.selection.RowModel({mode:\"MULTI\"", "selModel:$R"},
       {}},
      {"check boxes",
       [](TTestGrid* G) {
         G->RowSel = true;
         // Check together with RowSel selects the check-box model; Check alone, as the last case
         // shows, leaves the cell model.
         G->Check = true;
       },
       {"$K=new Ext.selection.CheckboxModel({mode:\"SINGLE\",injectCheckbox:0", "selModel:$K"},
       {"checkOnly"}},
      {"check boxes only",
       [](TTestGrid* G) {
         G->RowSel = true;
         G->Check = true;
         // CheckOnly is written as checkOnly:true on the check-box model.
         G->CheckOnly = true;
         G->Multi = true;
       },
       {"$K=new Ext.selection.CheckboxModel({mode:\"MULTI\",injectCheckbox:0,checkOnly:true", "selModel:$K"},
       {}},
      {"check boxes need row selection",
       [](TTestGrid* G) { G->Check = true; },
       {"selModel:$C"},
       {"mode:", "injectCheckbox"}},
  };
  for (const TRenderCase& c : cases) {
    // The label appears in every failure of this case.
    SCOPED_TRACE(c.Label);
    // Each case gets a fresh grid, so no setting carries over from the case before.
    TTestGrid* grid = OpenGrid<TTestGrid>([&](TTestGrid* G) {
      if (c.Setup)
        c.Setup(G);
    });
    // The grid's part of the page: from its first object on.
    size_t from = FirstPage.size();
    // String::npos is larger than any size, so a missing object leaves the start where it was; if
    // no object is found, the whole page is searched.
    for (const char* entry : {"store", "cellModel", "rowModel", "checkboxModel"})
      from = std::min(from, FirstPage.find(ObjName(grid, entry) + "=new "));
    const String page = FirstPage.substr(from == FirstPage.size() ? 0 : from);
    for (const String& part : c.Present)
      EXPECT_TRUE(Has(page, fill(part, grid, Panel)));
    for (const String& part : c.Absent)
      EXPECT_FALSE(Has(page, fill(part, grid, Panel)));
  }
}

// The enable answer must hold enable, disable, enable in that order, and neither answer may give
// NodeErrors anything to report.
TEST_F(GridTest, EnablingARenderedGridCyclesItsStateAndDisablingWritesOneCall) {
  TTestGrid* grid = OpenGrid<TTestGrid>();
  const String off = InRequest([&] { grid->SetEnabled(false); });
  EXPECT_EQ(Count(off, Panel + ".setDisabled(true);"), 1u) << off;
  EXPECT_EQ(Count(off, Panel + ".enable()"), 0u) << off;
  const String on = InRequest([&] { grid->SetEnabled(true); });
  EXPECT_TRUE(InOrder(on, {Panel + ".enable();", Panel + ".disable();", Panel + ".enable();"}));
  EXPECT_EQ(Count(on, Panel + ".setDisabled"), 0u) << on;
  EXPECT_EQ(NodeErrors("enable", on), "");
  EXPECT_EQ(NodeErrors("disable", off), "");
}

// forceFit is set as a property and followed by updateLayout in both directions, and the title
// goes through setTitle with its single quotes kept. The six other settings write nothing after
// the render.
TEST_F(GridTest, SettingsAfterTheRenderReachTheBrowserOnlyWhereTheyHaveAStatement) {
  TTestGrid* grid = OpenGrid<TTestGrid>();
  const String fit = InRequest([&] { grid->SetForceFit(true); });
  EXPECT_TRUE(InOrder(fit, {Panel + ".forceFit=true;", Panel + ".updateLayout();"}));
  const String unfit = InRequest([&] { grid->SetForceFit(false); });
  EXPECT_TRUE(InOrder(unfit, {Panel + ".forceFit=false;", Panel + ".updateLayout();"}));
  const String title = InRequest([&] { grid->SetHeaderTitle("New 'one'"); });
  EXPECT_TRUE(Has(title, Panel + ".setTitle(\"New 'one'\");"));
  const String stored = InRequest([&] {
    grid->SetHeaderTitleAlign(plat::taCenter);
    grid->SetPreventWrap(true);
    grid->SetTabKeyBehavior(zol::tkNextComponent);
    grid->SetCellCursor(plat::crHandPoint);
    grid->SetStripeRows(false);
    grid->SetTrackOver(false);
  });
  for (const char* word : {"titleAlign", "preventWrap", "tkNextCmp", "xcursor", "stripeRows", "trackOver"})
    EXPECT_FALSE(Has(stored, word));
  // Pairs each answer with a label, so a NodeErrors failure names the answer it came from.
  for (const auto& [label, answer] : {std::pair{"fit", fit}, {"unfit", unfit}, {"title", title}})
    EXPECT_EQ(NodeErrors(label, answer), "");
}

// Setting the three handlers writes listeners for cellclick, celldblclick and click, and the two
// cell listeners share the same posting code. Clearing two handlers names cellclick and click in
// the answer but not celldblclick, whose handler is unchanged.
TEST_F(GridTest, ClickAndBodyListenersFollowTheirHandlers) {
  TTestGrid* grid = OpenGrid<TTestGrid>();
  const String hid = HidName(grid);
  const String on = InRequest([&] {
    grid->SetOnClick(plat::TNotifyEvent(&Hooks, &TGridHooks::Click));
    grid->SetOnDblClick(plat::TNotifyEvent(&Hooks, &TGridHooks::DblClick));
    grid->SetOnBodyClick(plat::TNotifyEvent(&Hooks, &TGridHooks::BodyClick));
  });
  for (const char* evt : {"cellclick", "celldblclick"}) {
    EXPECT_TRUE(Has(on, Panel + ".on(\"" + evt + "\","));
  }
  EXPECT_EQ(Count(on, "_src_(" + hid +
                          ",xlatRecRow(P5,P3),_gcdi_(P0,P2,1),null,P3,true);return Ext.xR(\"This=\"+P0.nm+"
                          "\"&c=\"+P2+\"&r=\"+xlatRecRow(P5,P3)+"),
            2u)
      << on;
  EXPECT_TRUE(Has(on, Panel + ".on(\"click\","));
  EXPECT_EQ(NodeErrors("listeners on", on), "");
  const String off = InRequest([&] {
    grid->SetOnClick(plat::TNotifyEvent());
    grid->SetOnBodyClick(plat::TNotifyEvent());
  });
  EXPECT_TRUE(Has(off, "\"cellclick\""));
  EXPECT_TRUE(Has(off, "\"click\""));
  EXPECT_FALSE(Has(off, "\"celldblclick\""));
  EXPECT_EQ(NodeErrors("listeners off", off), "");
}

// A case for GetTitleAttribs: Setup changes the title, Alignment is the column's, and Expected is
// the exact text.
struct TTitleCase {
  const char* Label;
  std::function<void(zol::TZolCustomColumnTitle*)> Setup;
  plat::TAlignment Alignment;
  const char* Expected;
};

// Text alignment is written only when the title's differs from the column's, so a default left
// title on a right-aligned column gets "left". Colours are written as #RRGGBB from a value whose
// low byte is red, so 0x0000FF gives "#FF0000". The colour comes before the alignment.
TEST_F(GridTest, ColumnTitleStylesAreJsonPairsOfFontColourAndAlignment) {
  TTestGrid* grid = OpenGrid<TTestGrid>();
  const TTitleCase cases[] = {
      {"default title, left", nullptr, plat::taLeftJustify, ""},
      {"default title, right column", nullptr, plat::taRightJustify, "\"text-align\":\"left\""},
      {"right title", [](auto* T) { T->SetAlignment(plat::taRightJustify); }, plat::taLeftJustify,
       "\"text-align\":\"right\""},
      {"centred title", [](auto* T) { T->SetAlignment(plat::taCenter); }, plat::taLeftJustify,
       "\"text-align\":\"center\""},
      {"coloured", [](auto* T) { T->SetColor(plat::TColor(0x0000FF)); }, plat::taLeftJustify,
       "\"background-color\":\"#FF0000\""},
      {"coloured and centred",
       [](auto* T) {
         T->SetColor(plat::TColor(0x00FF00));
         T->SetAlignment(plat::taCenter);
       },
       plat::taLeftJustify, "\"background-color\":\"#00FF00\",\"text-align\":\"center\""},
  };
  for (const TTitleCase& c : cases) {
    SCOPED_TRACE(c.Label);
    plat::TAutoFree<zol::TZolCustomColumnTitle> title(plat::NewObject<zol::TZolCustomColumnTitle>(grid));
    if (c.Setup)
      c.Setup(title.get());
    EXPECT_EQ(grid->GetTitleAttribs(title.get(), c.Alignment), c.Expected);
  }
  plat::TAutoFree<zol::TZolCustomColumnTitle> bold(plat::NewObject<zol::TZolCustomColumnTitle>(grid));
  bold->GetFont()->SetStyle(plat::TFontStyles{plat::fsBold});
  const String attribs = grid->GetTitleAttribs(bold.get(), plat::taLeftJustify);
  EXPECT_TRUE(Has(attribs, "\"font-weight\":\"bold\""));
  // The result begins with the first pair's quote, with no comma or brace before it.
  EXPECT_EQ(attribs.front(), '"');
}

// A new title's colour is clBtnFace, and an empty caption is kept as a single space. Assign copies
// the caption, colour and font but leaves the target's alignment at left.
TEST_F(GridTest, ColumnTitlesKeepAnEmptyCaptionAsASpaceAndAssignAllButTheAlignment) {
  TTestGrid* grid = OpenGrid<TTestGrid>();
  plat::TAutoFree<zol::TZolCustomColumnTitle> a(plat::NewObject<zol::TZolCustomColumnTitle>(grid));
  plat::TAutoFree<zol::TZolCustomColumnTitle> b(plat::NewObject<zol::TZolCustomColumnTitle>(grid));
  EXPECT_EQ(a->GetColor(), plat::clBtnFace);
  a->SetCaption("");
  EXPECT_EQ(a->GetCaption(), " ");
  a->SetCaption("Name");
  a->SetColor(plat::clRed);
  a->SetAlignment(plat::taCenter);
  a->GetFont()->SetStyle(plat::TFontStyles{plat::fsItalic});
  b->Assign(a.get());
  EXPECT_EQ(b->GetCaption(), "Name");
  EXPECT_EQ(b->GetColor(), plat::clRed);
  EXPECT_EQ(b->GetAlignment(), plat::taLeftJustify);
  EXPECT_TRUE(b->GetFont()->Style().Contains(plat::fsItalic));
}

// With no columns, the array holds one zero-width placeholder and nothing is deleted, since
// nothing was declared yet; reconfigure and then zolConfigColumns follow. Once the array is
// declared, every InsertJSCode deletes the old one exactly once before writing the new one.
TEST_F(GridTest, TheColumnArrayIsAPlaceholderWhenEmptyAndEachRebuildDeletesTheOneBefore) {
  TTestGrid* grid = OpenGrid<TTestGrid>();
  zol::TZolJSGridColumns* cols = grid->JSColumns();
  const String var = "var " + Panel + "_Cols=";
  const String first = InRequest([&] {
    cols->ResetColumns();
    cols->InsertJSCode();
    cols->ReConfigure();
  });
  EXPECT_TRUE(Has(first, var + "[{width:0,menuDisabled:true}];"));
  EXPECT_FALSE(Has(first, "delete "));
  EXPECT_TRUE(
      InOrder(first, {Panel + ".reconfigure(null," + Panel + "_Cols);", Panel + ".zolConfigColumns();"}));
  EXPECT_TRUE(cols->Declared());
  String names;
  const String second = InRequest([&] {
    cols->ResetColumns();
    for (int i = 0; i < 2; ++i) {
      // JSName carries CommandDelim and IdentDelim, which are erased so the names match the page
      // text.
      String name = cols->AddColumn()->JSName();
      std::erase(name, zol::CommandDelim);
      std::erase(name, zol::IdentDelim);
      names += (i ? "," : "") + name;
    }
    cols->InsertJSCode();
  });
  EXPECT_EQ(Count(second, "delete " + Panel + "_Cols;"), 1u) << second;
  EXPECT_TRUE(InOrder(second, {"delete " + Panel + "_Cols;", Panel + ".refreshColumnCache=true;",
                               Panel + ".discardColumns();", "new Ext.grid.column.Column(",
                               var + "[" + names + "];"}));
  EXPECT_EQ(cols->Count(), 2);
  // ResetColumns records the count it found: 0 here, and 2 after the third reset below.
  EXPECT_EQ(cols->PrevCount(), 0);
  const String third = InRequest([&] {
    cols->ResetColumns();
    cols->InsertJSCode();
  });
  EXPECT_EQ(Count(third, "delete " + Panel + "_Cols;"), 1u);
  EXPECT_EQ(cols->PrevCount(), 2);
  EXPECT_EQ(cols->Count(), 0);
  for (const auto& [label, answer] : {std::pair{"first", first}, {"second", second}, {"third", third}})
    EXPECT_EQ(NodeErrors(label, answer), "");
}

} // namespace
