// Panels, the group box and the page control on a real session's desktop form: what each setting
// sends at creation and afterwards, and the browser's events as the browser posts them.
#include "controls/TimerLabelTestSupport.h"
#include "controls/zolGroupBox.h"
#include "controls/zolImageList.h"
#include "controls/zolPageControl.h"
#include "controls/zolPanel.h"
#include "forms/zolGUIFrame.h"
#include "platform/rtti/ClassRegistry.h"

#include "bridge/ExtWendUtils.h"
#include "server/RoutingTestSupport.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUITheme.h"
#include "support/ResourceTextSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace timerlabeltest;
using buttontest::Has;
using zol::String;

// Icon classes for even indexes, files for the odd ones.
class TPanelImages : public zol::TZolCustomImageList {
  // Tests 601 and 990 rely on this split. An even index has an icon class, "icon-N". An odd index
  // returns an empty class, and the control then uses the default URL "/cache/tabN.png" instead.
  PLAT_CLASS(TPanelImages, zol::TZolCustomImageList)
public:
  String GetImageIconCls(int32_t Index) override {
    // Index 2 gives "icon-2". Index 3 gives "", which is what makes test 619 expect
    // icon:"/cache/tab3.png".
    return Index % 2 == 0 ? "icon-" + std::to_string(Index) : "";
  }
  // Always answers a URL, even for the even indexes, so only the empty icon class decides when the
  // URL is used.
  String GetImageDefaultUrl(int32_t Index) override { return "/cache/tab" + std::to_string(Index) + ".png"; }
};
PLAT_IMPLEMENT_CLASS(TPanelImages, zol::TZolCustomImageList)

// Counts what the controls report and answers the allow events as told.
struct TRecorder : plat::TObject {
  // Each counter is raised by its matching handler, so a test can assert exactly how often each
  // event fired.
  int Collapses = 0, Expands = 0, Changes = 0, ChangeValues = 0, Closes = 0, Activates = 0,
      FirstActivates = 0;
  std::vector<int> ChangeIndexes;
  bool AllowClose = true, AllowActivate = true;
  // Set by OpenPages. Change records the tab index at the moment the event fires, or -2 when no
  // page control was given, so a test can see that the index had already moved.
  zol::TZolCustomPageControl* Pages = nullptr;
  void Collapse(plat::TObject*) { ++Collapses; }
  void Expand(plat::TObject*) { ++Expands; }
  void Change(plat::TObject*) {
    ++Changes;
    ChangeIndexes.push_back(Pages ? Pages->GetTabIndex() : -2);
  }
  void ChangeValue(plat::TObject*) { ++ChangeValues; }
  // Close and Activate answer with the test's current flag, so one handler serves both the refused
  // and the allowed case of a protocol.
  void Close(plat::TObject*, bool& Allow) {
    ++Closes;
    Allow = AllowClose;
  }
  void Activate(plat::TObject*, bool& Allow) {
    ++Activates;
    Allow = AllowActivate;
  }
  // Counts only and leaves Allow as the caller passed it.
  void FirstActivate(plat::TObject*, bool&) { ++FirstActivates; }
};

// A frame whose resource holds a page control with three sheets.
class TPagesFrame : public zol::TZolFrame {
  // Declares nothing of its own; its content comes from the resource text registered under
  // "TPAGESFRAME" in test 1015.
  PLAT_CLASS(TPagesFrame, zol::TZolFrame)
};
PLAT_IMPLEMENT_CLASS(TPagesFrame, zol::TZolFrame)

class PanelsTest : public TimerLabelTest {
protected:
  // Creates a C owned by form F, names it, and parents it to Parent, or to the form when Parent is
  // null.
  template <class C>
  C* Make(webformtest::TTestWebForm* F, const String& Name, plat::TWinControl* Parent = nullptr) {
    // Ownership by the form means the form frees the control, so tests never free what Make
    // returns except where freeing is the behaviour under test.
    C* made = plat::NewComponent<C>(F);
    made->SetName(Name);
    made->SetParent(Parent ? Parent : F);
    return made;
  }
  zol::TZolPanel* OpenPanel(const std::function<void(zol::TZolPanel*)>& Setup = nullptr) {
    zol::TZolPanel* made = nullptr;
    OpenForm([&](webformtest::TTestWebForm* F) {
      made = Make<zol::TZolPanel>(F, "Panel1");
      if (Setup)
        Setup(made);
    });
    return made;
  }
  // A page control "Pages" with Count sheets "Sheet1".. captioned "Page 1"..; Setup sees them
  // before the first render.
  zol::TZolPageControl* OpenPages(int Count,
                                  const std::function<void(zol::TZolPageControl*)>& Setup = nullptr) {
    zol::TZolPageControl* made = nullptr;
    OpenForm([&](webformtest::TTestWebForm* F) {
      made = Make<zol::TZolPageControl>(F, "Pages");
      // Set before any sheet is added, so Change can read the index for every event this control
      // fires.
      Rec.Pages = made;
      // Sheets are numbered from 1; a Count of zero adds none.
      for (int i = 1; i <= Count; ++i)
        AddSheet(made, i);
      if (Setup)
        Setup(made);
    });
    return made;
  }
  zol::TZolTabSheet* AddSheet(zol::TZolPageControl* Pages, int No) {
    // The sheet is owned by the page control's owner, the form, and only linked to the page
    // control by SetPageControl. Test 889 shows that freeing the page control still takes its
    // sheets along.
    auto* sheet = plat::NewComponent<zol::TZolTabSheet>(Pages->Owner());
    sheet->SetName("Sheet" + std::to_string(No));
    sheet->SetCaption("Page " + std::to_string(No));
    sheet->SetPageControl(Pages);
    return sheet;
  }
  // Strips CommandDelim and IdentDelim from the JS name. The bare name is what the event query
  // uses and what appears in the answers' JS text.
  static String Name(zol::TExtObject* Obj) {
    String name = Obj->JSName();
    std::erase(name, zol::CommandDelim);
    std::erase(name, zol::IdentDelim);
    return name;
  }
  // An event of Obj as the browser posts it, with Extra ("&name=value...") behind; the answer.
  String Post(zol::TExtObject* Obj, const String& Event, const String& Extra = String()) {
    // Posts through the routing server under the session's id, the way a browser would, and
    // returns only the response body.
    return routetest::PostEvent(Env.Server, Session->SessionId(),
                                testsupport::EventQuery(Name(Obj), Event) + Extra)
        .body;
  }
  String TabChange(zol::TZolPageControl* Pages, zol::TZolCustomTabSheet* Sheet) {
    // tabchange goes to the inner tab panel, not the outer panel. this= names the tab panel, and
    // tab= names the sheet's JS control.
    return Post(Pages->TabPanel(), "tabchange",
                "&this=" + Name(Pages->TabPanel()) + "&tab=" + Name(Sheet->GetJSControl()));
  }
  // The item id of the sheet's JS control, for example "_1" for the first sheet. setActiveTab
  // addresses sheets by it.
  static String ItemId(zol::TZolControl* Sheet) { return Sheet->GetJSControl()->ItemId(); }

  // A fixture member, so the handlers' target lives as long as the forms that call it.
  TRecorder Rec;
};

// ---- panels

TEST_F(PanelsTest, APanelIsACaptionedBrowserPanel) {
  // Panel defaults: 256 by 128, caption shown, centred, no image. The caption is written as an
  // HTML table whose cell id is the JS name followed by "_id_td".
  zol::TZolPanel* panel = OpenPanel([](zol::TZolPanel* P) { P->SetCaption("Hello"); });
  EXPECT_EQ(panel->Width(), 256);
  EXPECT_EQ(panel->Height(), 128);
  EXPECT_TRUE(panel->GetShowCaption());
  EXPECT_EQ(panel->GetAlignment(), plat::taCenter);
  EXPECT_EQ(panel->GetImageIndex(), -1);
  EXPECT_EQ(panel->VCLControlClassName(), "TVCLPanel");
  EXPECT_TRUE(panel->ControlOptions().Contains(zol::zoBorderNeeded));
  const String page = Checked("first page", FirstPage);
  const String name = JSName(panel);
  EXPECT_TRUE(Has(page, name + "=new Ext.panel.Panel({"));
  EXPECT_TRUE(Has(page, "bodyBorder:false"));
  EXPECT_TRUE(Has(page, "header:false"));
  EXPECT_TRUE(
      Has(page, "html:" + zol::StrToJS("<table border=\"0\" width=\"100%\" height=\"100%\"><tr><td id=\"" +
                                       name + "_id_td\" style=\"color:#000000;text-align:center\">Hello" +
                                       "</td></tr></table>")));
}

TEST_F(PanelsTest, TheCaptionReachesTheBodyAsGivenAndChangesByUpdate) {
  // The caption mixes a quote, a backslash, markup and an apostrophe, so any double or missing
  // escaping shows up in the page.
  const String caption = "Say \"hi\" \\ <b>it's</b>";
  zol::TZolPanel* panel = OpenPanel([&](zol::TZolPanel* P) { P->SetCaption(caption); });
  const String page = Checked("first page", FirstPage);
  // Escaped once: the literal in the page decodes to the caption itself.
  const String literal = zol::StrToJS(caption);
  // substr drops the surrounding quotes of the StrToJS literal. The page must contain the caption
  // escaped exactly once, followed by the escaped cell end, with < written as \x3C.
  EXPECT_TRUE(Has(page, literal.substr(1, literal.size() - 2) + "\\x3C/td"));
  const String name = JSName(panel);
  const String answer = Checked("changed", InRequest([&] { panel->SetCaption("New <i>one</i>"); }));
  EXPECT_TRUE(Has(answer, name + ".update("));
  // After the render the whole body is replaced through update, and the new markup is escaped the
  // same way, with < and > written as \x3C and \x3E.
  EXPECT_TRUE(Has(answer, "New \\x3Ci\\x3Eone\\x3C/i\\x3E\\x3C/td"));
  const String empty = Checked("emptied", InRequest([&] { panel->SetCaption(""); }));
  // An empty caption updates the body with an empty string rather than an empty table.
  EXPECT_TRUE(Has(empty, name + ".update(\"\")"));
}

TEST_F(PanelsTest, AlignmentAfterTheRenderIsOneStatementOnTheCell) {
  zol::TZolPanel* panel = OpenPanel([](zol::TZolPanel* P) { P->SetCaption("x"); });
  // The cell id is built as the panel's JS name plus "_id", then "_td". After the render,
  // alignment changes only that cell's textAlign.
  const String id = JSName(panel) + "_id";
  const String answer = Checked("aligned", InRequest([&] { panel->SetAlignment(plat::taRightJustify); }));
  EXPECT_TRUE(Has(answer, "document.getElementById(\"" + id + "_td\").style.textAlign=\"right\";"));
}

TEST_F(PanelsTest, HeaderTitleAndPositions) {
  // Each title position must appear as its headerPosition word, and a visible title must drop the
  // header:false that a default panel sends.
  const std::pair<zol::TZolTitlePostion, const char*> cases[] = {
      {zol::tpTop, "top"}, {zol::tpLeft, "left"}, {zol::tpRight, "right"}, {zol::tpBottom, "bottom"}};
  for (auto [position, text] : cases) {
    SCOPED_TRACE(text);
    OpenPanel([&](zol::TZolPanel* P) {
      P->SetTitleVisible(true);
      P->SetTitlePosition(position);
      P->SetTitle("Head");
      P->SetTitleAlign(plat::taRightJustify);
    });
    const String page = Checked("first page", FirstPage);
    EXPECT_TRUE(Has(page, "headerPosition:\"" + String(text) + "\""));
    EXPECT_TRUE(Has(page, "title:\"Head\""));
    EXPECT_TRUE(Has(page, "titleAlign:\"right\""));
    EXPECT_FALSE(Has(page, "header:false"));
    // TearDown and then SetUp give a fresh module, session and form, so the next case renders its
    // own first page. The fixture's own TearDown still runs after the loop.
    TearDown();
    SetUp();
  }
  // A visible title with no text sends "&nbsp;" as its title.
  OpenPanel([](zol::TZolPanel* P) { P->SetTitleVisible(true); });
  EXPECT_TRUE(Has(Checked("untitled", FirstPage), "title:\"&nbsp;\""));
}

TEST_F(PanelsTest, TheCollapseDirectionTable) {
  struct Case {
    zol::TZolCollapseDirection Direction;
    zol::TZolTitlePostion Position;
    const char* Expected;
  };
  // Explicit directions pass through unchanged. cdDefault takes the side opposite the title: top
  // gives BOTTOM, left gives RIGHT, right gives LEFT, bottom gives TOP.
  const Case cases[] = {
      {zol::cdTop, zol::tpTop, "DIRECTION_TOP"},        {zol::cdLeft, zol::tpTop, "DIRECTION_LEFT"},
      {zol::cdRight, zol::tpTop, "DIRECTION_RIGHT"},    {zol::cdBottom, zol::tpTop, "DIRECTION_BOTTOM"},
      {zol::cdDefault, zol::tpTop, "DIRECTION_BOTTOM"}, {zol::cdDefault, zol::tpLeft, "DIRECTION_RIGHT"},
      {zol::cdDefault, zol::tpRight, "DIRECTION_LEFT"}, {zol::cdDefault, zol::tpBottom, "DIRECTION_TOP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    OpenPanel([&](zol::TZolPanel* P) {
      P->SetCollapsible(true);
      P->SetCollapseDirection(c.Direction);
      P->SetTitlePosition(c.Position);
    });
    const String page = Checked("first page", FirstPage);
    EXPECT_TRUE(Has(page, "collapseDirection:Ext.Component." + String(c.Expected)));
    EXPECT_TRUE(Has(page, "collapsible:true"));
    // A collapsible panel always sends empty tool texts in these cases.
    EXPECT_TRUE(Has(page, "expandToolText:\"\""));
    EXPECT_TRUE(Has(page, "collapseToolText:\"\""));
    TearDown();
    SetUp();
  }
}

// The inner panel sits inside an accordion parent. Its config must lack header and collapse
// settings even though SetCollapsible(true) was called on it.
TEST_F(PanelsTest, AnAccordionParentTakesNoHeaderSettings) {
  zol::TZolPanel* inner = nullptr;
  OpenForm([&](webformtest::TTestWebForm* F) {
    auto* outer = Make<zol::TZolPanel>(F, "Outer");
    outer->SetLayout("accordion");
    outer->SetShowCaption(false);
    inner = Make<zol::TZolPanel>(F, "Inner", outer);
    inner->SetCollapsible(true);
    inner->SetShowCaption(false);
  });
  const String page = Checked("first page", FirstPage);
  const String name = JSName(inner);
  const size_t from = page.find(name + "=new Ext.panel.Panel({");
  ASSERT_NE(from, String::npos) << page;
  // The config runs from the inner panel's constructor to the first "});" after it. If that end is
  // never found, find returns npos and substr takes the rest of the page.
  const String config = page.substr(from, page.find("});", from) - from);
  EXPECT_FALSE(Has(config, "headerPosition"));
  EXPECT_FALSE(Has(config, "header:"));
  EXPECT_FALSE(Has(config, "collapsible"));
}

// In the first case the collapsed panel is locked and collapsed by a call after creation. Under a
// client-aligned holder it is instead created with collapsed:true and no collapse call.
TEST_F(PanelsTest, CollapsedUnderBothAlignmentModes) {
  zol::TZolPanel* panel = OpenPanel([](zol::TZolPanel* P) {
    P->SetCollapsible(true);
    P->SetCollapsed(true);
  });
  String page = Checked("server aligned", FirstPage);
  const String name = JSName(panel);
  EXPECT_TRUE(Has(page, name + ".sizeLocked=true;"));
  EXPECT_TRUE(Has(page, name + ".collapse("));
  EXPECT_FALSE(Has(page, "collapsed:true"));
  TearDown();
  SetUp();
  OpenForm([&](webformtest::TTestWebForm* F) {
    auto* holder = Make<zol::TZolPanel>(F, "Holder");
    holder->SetAlignmentControl(zol::zolAlignmentClient);
    panel = Make<zol::TZolPanel>(F, "Inner", holder);
    panel->SetCollapsible(true);
    panel->SetCollapsed(true);
  });
  page = Checked("client aligned", FirstPage);
  EXPECT_TRUE(Has(page, "collapsed:true"));
  EXPECT_FALSE(Has(page, JSName(panel) + ".collapse("));
}

TEST_F(PanelsTest, IconAndBackground) {
  TPanelImages* images = nullptr;
  zol::TZolPanel* panel = OpenPanel([&](zol::TZolPanel* P) {
    // Owned by the form, so the image list goes when the form does, between cases as well.
    images = plat::NewComponent<TPanelImages>(P->Owner());
    P->SetImages(images);
    P->SetImageIndex(2);
    P->GetBackground()->SetUrl("/files/back.png");
  });
  String page = Checked("first page", FirstPage);
  EXPECT_TRUE(Has(page, "iconCls:\"icon-2\""));
  // The background is sent as a setBodyStyle call whose value is the URL quoted inside url().
  EXPECT_TRUE(Has(page, JSName(panel) + ".setBodyStyle(\"background\",\"url(\\\"/files/back.png\\\")\");"));
  TearDown();
  SetUp();
  OpenPanel([&](zol::TZolPanel* P) {
    images = plat::NewComponent<TPanelImages>(P->Owner());
    P->SetImages(images);
    P->SetImageIndex(3);
  });
  EXPECT_TRUE(Has(Checked("file icon", FirstPage), "icon:\"/cache/tab3.png\""));
}

TEST_F(PanelsTest, CollapseAndExpandFromTheBrowser) {
  zol::TZolPanel* panel = OpenPanel([&](zol::TZolPanel* P) {
    P->SetCollapsible(true);
    P->SetOnCollapse(plat::TNotifyEvent(&Rec, &TRecorder::Collapse));
    P->SetOnExpand(plat::TNotifyEvent(&Rec, &TRecorder::Expand));
  });
  const String page = Checked("first page", FirstPage);
  // The page must read the panel's width back on collapse, either through a %0 placeholder or
  // through a named call.
  EXPECT_TRUE(Has(page, "%0.getWidth()") || Has(page, ".getWidth()"));
  const String name = JSName(panel);
  // A collapse posted with w=256 and h=30 unlocks the size, sets Collapsed and takes the height of
  // 30. The handler runs once.
  String answer = Checked("collapse", Post(panel->GetJSControl(), "collapse", "&w=256&h=30"));
  EXPECT_TRUE(Has(answer, name + ".sizeLocked=false;"));
  EXPECT_TRUE(panel->GetCollapsed());
  EXPECT_EQ(panel->Height(), 30);
  EXPECT_EQ(Rec.Collapses, 1);
  answer = Checked("expand", Post(panel->GetJSControl(), "expand", "&w=250&h=128"));
  EXPECT_FALSE(panel->GetCollapsed());
  EXPECT_EQ(panel->Width(), 250);
  EXPECT_EQ(panel->Height(), 128);
  EXPECT_EQ(Rec.Expands, 1);
  // Negative or missing sizes change no size; the state still follows the event.
  Checked("hostile", Post(panel->GetJSControl(), "collapse", "&w=-5&h=-7"));
  // Negative sizes leave 250 by 128 untouched, while the collapsed state still follows the event.
  EXPECT_EQ(panel->Width(), 250);
  EXPECT_EQ(panel->Height(), 128);
  EXPECT_TRUE(panel->GetCollapsed());
  // A non-numeric w and a missing h change no size, but the expand still sets the state and counts
  // as the second Expand.
  Checked("missing", Post(panel->GetJSControl(), "expand", "&w=x"));
  EXPECT_EQ(panel->Height(), 128);
  EXPECT_EQ(Rec.Expands, 2);
  // The server's own collapse.
  answer = Checked("server collapse", InRequest([&] { panel->SetCollapsed(true); }));
  // A collapse started on the server locks the size before calling collapse, the same as at
  // creation.
  EXPECT_TRUE(Has(answer, name + ".sizeLocked=true;"));
  EXPECT_TRUE(Has(answer, name + ".collapse("));
  answer = Checked("title", InRequest([&] { panel->SetTitle("T"); }));
  EXPECT_TRUE(Has(answer, name + ".setTitle(\"T\")"));
}

// Effective size is the outer 256 by 128 minus twice the border width on each axis. A top title
// takes the theme's band height off the height; a left title takes the band width off the width.
TEST_F(PanelsTest, BorderWidthsAndEffectiveSizesFollowTheTheme) {
  zol::TZolPanel* panel = OpenPanel();
  zol::TZolThemeProps* theme = nullptr;
  // The theme is fetched inside InSession with Session, then its band sizes are copied before the
  // loop.
  InSession(Session, [&] { theme = zol::zolSessionTheme(); });
  ASSERT_NE(theme, nullptr);
  const int band = theme->PanelBandHeight, bandWidth = theme->PanelBandWidth;
  struct Case {
    zol::TZolBorderStyle Style;
    int Width;
  };
  // Worked case: with zbsFrameLowered and a top title, the effective height is 128 - 4 - band.
  for (Case c : {Case{zol::zbsNone, 0}, Case{zol::zbsSingle, 1}, Case{zol::zbsDefault, 1},
                 Case{zol::zbsFrameLowered, 2}, Case{zol::zbsFrameRaised, 2}}) {
    InSession(Session, [&] {
      panel->SetBorderStyle(c.Style);
      EXPECT_EQ(panel->GetBorderWidth(), c.Width);
      panel->SetTitleVisible(false);
      EXPECT_EQ(panel->GetEffectiveWidth(), 256 - 2 * c.Width);
      EXPECT_EQ(panel->GetEffectiveHeight(), 128 - 2 * c.Width);
      panel->SetTitleVisible(true);
      EXPECT_EQ(panel->GetEffectiveHeight(), 128 - 2 * c.Width - band);
      EXPECT_EQ(panel->GetEffectiveWidth(), 256 - 2 * c.Width);
      panel->SetTitlePosition(zol::tpLeft);
      EXPECT_EQ(panel->GetEffectiveWidth(), 256 - 2 * c.Width - bandWidth);
      EXPECT_EQ(panel->GetEffectiveHeight(), 128 - 2 * c.Width);
      // Restoring tpTop keeps the next border style's first checks measured with a top title.
      panel->SetTitlePosition(zol::tpTop);
    });
  }
}

// ---- group box

TEST_F(PanelsTest, TheGroupBoxRectangleAndTitle) {
  // A group box renders as an Ext FieldSet with absolute layout, and its caption's accelerator
  // mark is dropped from the title.
  zol::TZolGroupBox* box = nullptr;
  OpenForm([&](webformtest::TTestWebForm* F) {
    box = Make<zol::TZolGroupBox>(F, "Box");
    box->SetBounds(0, 0, 200, 100);
    box->SetCaption("&Options");
  });
  const String page = Checked("first page", FirstPage);
  EXPECT_TRUE(Has(page, JSName(box) + "=new Ext.form.FieldSet({"));
  EXPECT_TRUE(Has(page, "title:\"Options\""));
  EXPECT_TRUE(Has(page, "layout:\"absolute\""));
  zol::TZolThemeProps* theme = nullptr;
  InSession(Session, [&] { theme = zol::zolSessionTheme(); });
  ASSERT_NE(theme, nullptr);
  // The right and bottom fieldset paddings are zeroed before GetClientRect, so the expected
  // rectangle of 10, 15, 188, 90 for a 200 by 100 box stands on the remaining theme values.
  theme->FieldsetPaddingRight = 0;
  theme->FieldsetPaddingBottom = 0;
  plat::TRect r;
  InSession(Session, [&] { r = box->GetClientRect(); });
  EXPECT_EQ(r.Left, 10);
  EXPECT_EQ(r.Top, 15);
  EXPECT_EQ(r.Right, 188);
  EXPECT_EQ(r.Bottom, 90);
  const String answer = Checked("retitled", InRequest([&] { box->SetCaption("Save && &Go"); }));
  // "Save && &Go" becomes "Save & Go": the doubled mark becomes one ampersand and the single one
  // is dropped.
  EXPECT_TRUE(Has(answer, JSName(box) + ".setTitle(\"Save & Go\")"));
  EXPECT_EQ(box->VCLControlClassName(), "TVCLGroupBox");
}

// ---- page control

TEST_F(PanelsTest, ThePageControlIsAPanelHoldingATabPanel) {
  // A page control is an outer Ext panel holding an Ext tab panel. It starts at 289 by 193 with
  // the first of its three sheets active.
  zol::TZolPageControl* pages = OpenPages(3);
  EXPECT_EQ(pages->Width(), 289);
  EXPECT_EQ(pages->Height(), 193);
  EXPECT_EQ(pages->GetTabIndex(), 0);
  EXPECT_EQ(pages->VCLControlClassName(), "TVCLPageControl");
  const String page = Checked("first page", FirstPage);
  const String outer = JSName(pages), tabs = Name(pages->TabPanel());
  EXPECT_TRUE(Has(page, outer + "=new Ext.panel.Panel({"));
  EXPECT_TRUE(Has(page, tabs + "=new Ext.tab.Panel({"));
  EXPECT_TRUE(Has(page, "enableTabScroll:true"));
  EXPECT_TRUE(Has(page, "baseCls:\"\""));
  EXPECT_TRUE(Has(page, "deferredRender:false"));
  // The page's code must return early when P1 is undefined.
  EXPECT_TRUE(Has(page, "if(typeof P1==\"undefined\")return"));
  EXPECT_TRUE(Has(page, "activeTab:0"));
  EXPECT_TRUE(Has(page, tabs + ".setActiveTab(\"" + ItemId(pages->GetPage(0)) + "\")"));
  EXPECT_TRUE(InOrder(page, {"\"Page 1\"", "\"Page 2\"", "\"Page 3\""}));
  for (int i = 0; i < 3; ++i) {
    auto* sheet = pages->GetPage(i);
    // Item ids follow creation position: "_1", "_2", "_3".
    EXPECT_EQ(ItemId(sheet), "_" + std::to_string(i + 1));
    EXPECT_EQ(sheet->GetPageIndex(), i);
    // Only the active sheet is visible. Each sheet's tab gets the id of its JS name plus
    // "_id_tab".
    EXPECT_EQ(sheet->GetVisible(), i == 0);
    EXPECT_TRUE(Has(page, "tabConfig:{id:\"" + JSName(sheet) + "_id_tab\"}"));
  }
  EXPECT_TRUE(Has(page, "bodyCls:\"x-zol-tabsheet\""));
  EXPECT_EQ(pages->GetPage(0)->VCLControlClassName(), "TVCLTabSheet");
}

// GetSpecialId must succeed and return the tab panel's id first, then the sheet's JS control id.
TEST_F(PanelsTest, SpecialIdsOfASheet) {
  zol::TZolPageControl* pages = OpenPages(1);
  String id1, id2;
  InSession(Session, [&] { EXPECT_TRUE(pages->GetPage(0)->GetSpecialId(id1, id2)); });
  EXPECT_EQ(id1, pages->TabPanel()->Id());
  EXPECT_EQ(id2, pages->GetPage(0)->GetJSControl()->Id());
}

// A change made on the server sends setActiveTab and fires OnChangeValue, but not OnChange.
TEST_F(PanelsTest, TheServersOwnChangeIsSentAndNotEchoed) {
  zol::TZolPageControl* pages = OpenPages(3, [&](zol::TZolPageControl* P) {
    P->SetOnChange(plat::TNotifyEvent(&Rec, &TRecorder::Change));
    P->SetOnChangeValue(plat::TNotifyEvent(&Rec, &TRecorder::ChangeValue));
  });
  const String tabs = Name(pages->TabPanel());
  const String answer = Checked("server change", InRequest([&] { pages->SetTabIndex(2); }));
  EXPECT_TRUE(Has(answer, tabs + ".setActiveTab(\"" + ItemId(pages->GetPage(2)) + "\")"));
  EXPECT_EQ(Rec.ChangeValues, 1);
  EXPECT_EQ(Rec.Changes, 0);
  // The browser reports the change it was told to make: nothing fires.
  Checked("echo", TabChange(pages, pages->GetPage(2)));
  // The browser then reports the change it was told to make, and neither handler fires again.
  EXPECT_EQ(Rec.Changes, 0);
  EXPECT_EQ(Rec.ChangeValues, 1);
  // The user's own click.
  const String click = Checked("click", TabChange(pages, pages->GetPage(1)));
  // The user's click on the second sheet moves the index to 1 before OnChange fires, as
  // ChangeIndexes {1} shows. Both handlers fire, and nothing is sent back.
  EXPECT_EQ(pages->GetTabIndex(), 1);
  EXPECT_EQ(Rec.Changes, 1);
  EXPECT_EQ(Rec.ChangeValues, 2);
  EXPECT_EQ(Rec.ChangeIndexes, std::vector<int>{1});
  EXPECT_FALSE(Has(click, ".setActiveTab("));
  // Beyond the last page: the last one; below -1: none.
  Checked("beyond", InRequest([&] { pages->SetTabIndex(9); }));
  // SetTabIndex clamps: 9 on three pages gives the last index, 2, and -5 gives -1 with no active
  // page.
  EXPECT_EQ(pages->GetTabIndex(), 2);
  Checked("below", InRequest([&] { pages->SetTabIndex(-5); }));
  EXPECT_EQ(pages->GetTabIndex(), -1);
  EXPECT_EQ(pages->GetActivePage(), nullptr);
  // SetActivePageIndex(3) on three pages leaves the index at -1.
  InSession(Session, [&] { pages->SetActivePageIndex(3); });
  EXPECT_EQ(pages->GetTabIndex(), -1);
}

// Malformed tabchange posts: no tab, a button's name, another page control's sheet, and injected
// script text. None of them may move the index or fire OnChange.
TEST_F(PanelsTest, HostileTabChangesChangeNothing) {
  zol::TZolPageControl* other = nullptr;
  zol::TZolPageControl* pages = OpenPages(2, [&](zol::TZolPageControl* P) {
    P->SetOnChange(plat::TNotifyEvent(&Rec, &TRecorder::Change));
    // The second page control is owned by the same form; the cast is needed because Owner returns
    // a plain component.
    other = Make<zol::TZolPageControl>(static_cast<webformtest::TTestWebForm*>(P->Owner()), "Other");
    AddSheet(other, 7);
  });
  Checked("no tab", Post(pages->TabPanel(), "tabchange", "&this=" + Name(pages->TabPanel())));
  Checked("a button", Post(pages->TabPanel(), "tabchange", "&tab=" + JSName(Trigger)));
  Checked("another control's sheet", TabChange(pages, other->GetPage(0)));
  Checked("nonsense", Post(pages->TabPanel(), "tabchange", "&tab=%22);alert(1);//"));
  EXPECT_EQ(pages->GetTabIndex(), 0);
  EXPECT_EQ(Rec.Changes, 0);
}

TEST_F(PanelsTest, PagesAddedAndRemovedAfterTheRender) {
  zol::TZolPageControl* pages = OpenPages(2);
  const String tabs = Name(pages->TabPanel());
  zol::TZolTabSheet* third = nullptr;
  // A sheet added after the render is sent to the tab panel with add and takes the next item id,
  // "_3".
  String answer = Checked("added", InRequest([&] { third = AddSheet(pages, 3); }));
  EXPECT_EQ(pages->GetPageCount(), 3);
  EXPECT_EQ(ItemId(third), "_3");
  EXPECT_TRUE(Has(answer, tabs + ".add("));
  // Removing the active last page makes the new last page active.
  Checked("select last", InRequest([&] { pages->SetTabIndex(2); }));
  // Freeing the active last sheet at index 2 selects the new last sheet at index 1 and sends
  // setActiveTab for it.
  answer = Checked("removed last", InRequest([&] { third->Free(); }));
  EXPECT_EQ(pages->GetTabIndex(), 1);
  EXPECT_TRUE(Has(answer, tabs + ".setActiveTab(\"" + ItemId(pages->GetPage(1)) + "\")"));
  // Removing an inactive page before the active one keeps the active page.
  zol::TZolCustomTabSheet* second = pages->GetPage(1);
  // Freeing page 0 while page 1 is active keeps the same sheet active; only its index drops from 1
  // to 0.
  Checked("remove first", InRequest([&] { pages->GetPage(0)->Free(); }));
  EXPECT_EQ(pages->GetActivePage(), second);
  EXPECT_EQ(pages->GetTabIndex(), 0);
  // Removing the only page leaves none.
  Checked("remove only", InRequest([&] { second->Free(); }));
  // Freeing the only sheet leaves no pages and an index of -1.
  EXPECT_EQ(pages->GetTabIndex(), -1);
  EXPECT_EQ(pages->GetPageCount(), 0);
}

TEST_F(PanelsTest, PagesBeforeTheRenderAndTheirOrder) {
  zol::TZolPageControl* pages = OpenPages(3, [](zol::TZolPageControl* P) {
    // Sheet3 moves to index 0, so GetPage(2) is then Sheet2, and that is the sheet freed. Sheet3
    // and Sheet1 remain.
    P->GetPage(2)->SetPageIndex(0);
    P->GetPage(2)->Free();
  });
  ASSERT_EQ(pages->GetPageCount(), 2);
  EXPECT_EQ(pages->GetPage(0)->Name(), "Sheet3");
  EXPECT_EQ(pages->GetPage(1)->Name(), "Sheet1");
  const String page = Checked("first page", FirstPage);
  // The first page may add the sheets either through add calls or through an items array; either
  // way they must come in page order.
  EXPECT_TRUE(InOrder(page, {Name(pages->TabPanel()) + ".add(", JSName(pages->GetPage(0)),
                             JSName(pages->GetPage(1))}) ||
              InOrder(page, {"items:[" + JSName(pages->GetPage(0)), JSName(pages->GetPage(1))}));
  // After the render the order stays.
  InSession(Session, [&] { pages->GetPage(1)->SetPageIndex(0); });
  // After the render, SetPageIndex(0) on the second sheet leaves Sheet3 first.
  EXPECT_EQ(pages->GetPage(0)->Name(), "Sheet3");
  // Written in page order, not in creation order.
  String text;
  // The component resource text lists the sheets in page order, Sheet3 before Sheet1, not in
  // creation order.
  InSession(Session, [&] { text = testsupport::ComponentResourceText(pages->Owner()); });
  EXPECT_TRUE(InOrder(
      text, {"object Pages: TZolPageControl", "object Sheet3: TZolTabSheet", "object Sheet1: TZolTabSheet"}))
      << text;
}

TEST_F(PanelsTest, HidingAndShowingTabsMovesTheSelection) {
  zol::TZolPageControl* pages = OpenPages(3);
  auto* first = static_cast<zol::TZolTabSheet*>(pages->GetPage(0));
  auto* last = static_cast<zol::TZolTabSheet*>(pages->GetPage(2));
  const String firstName = JSName(first);
  // Hiding the active first tab sends tab.hide and moves the selection to index 1.
  String answer = Checked("hide first", InRequest([&] { first->SetTabVisible(false); }));
  EXPECT_TRUE(Has(answer, firstName + ".tab.hide("));
  EXPECT_EQ(pages->GetTabIndex(), 1);
  Checked("select last", InRequest([&] { pages->SetTabIndex(2); }));
  Checked("hide last", InRequest([&] { last->SetTabVisible(false); }));
  // The last tab was selected and is then hidden, so the selection moves back to index 1.
  EXPECT_EQ(pages->GetTabIndex(), 1);
  // Another visible page is active: showing selects nothing.
  answer = Checked("show first", InRequest([&] { first->SetTabVisible(true); }));
  // Showing the first tab while page 1 is active sends tab.show and leaves the index at 1.
  EXPECT_TRUE(Has(answer, firstName + ".tab.show("));
  EXPECT_EQ(pages->GetTabIndex(), 1);
  // The active page is hidden: showing selects the shown one.
  Checked("hide middle", InRequest([&] { pages->GetPage(1)->SetTabVisible(false); }));
  // Hiding the active middle tab sets the index to 2. Showing the last tab then keeps 2 and makes
  // that page visible.
  EXPECT_EQ(pages->GetTabIndex(), 2);
  Checked("show last", InRequest([&] { last->SetTabVisible(true); }));
  EXPECT_EQ(pages->GetTabIndex(), 2);
  EXPECT_TRUE(pages->GetPage(2)->GetVisible());
}

TEST_F(PanelsTest, TheTabBarHidesAndShows) {
  // The tab bar is hidden and plain before the render, so both settings go into the first page's
  // config.
  zol::TZolPageControl* pages = OpenPages(2, [](zol::TZolPageControl* P) {
    P->SetTabBarVisible(false);
    P->SetPlain(true);
  });
  const String tabs = Name(pages->TabPanel());
  const String page = Checked("first page", FirstPage);
  EXPECT_TRUE(Has(page, "tabBar:{hidden:true}"));
  EXPECT_TRUE(Has(page, "plain:true"));
  const String answer = Checked("shown", InRequest([&] { pages->SetTabBarVisible(true); }));
  EXPECT_TRUE(Has(answer, tabs + ".tabBar.show("));
  // The last sheet going hides the bar.
  const String gone = Checked("emptied", InRequest([&] {
                                pages->GetPage(1)->Free();
                                pages->GetPage(0)->Free();
                              }));
  // Freeing both sheets in one request hides the tab bar and leaves an index of -1.
  EXPECT_TRUE(Has(gone, tabs + ".tabBar.hide("));
  EXPECT_EQ(pages->GetTabIndex(), -1);
}

TEST_F(PanelsTest, APageControlTakesItsSheetsAlong) {
  zol::TZolPageControl* pages = OpenPages(2);
  // The references turn false once their sheets are freed, which shows the page control freed
  // sheets owned by the form.
  plat::TComponentRef<zol::TZolCustomTabSheet> first(pages->GetPage(0)), second(pages->GetPage(1));
  Checked("freed", InRequest([&] { pages->Free(); }));
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
}

// A tab hidden before the render is created with hidden:true, and the selection starts on index 1.
TEST_F(PanelsTest, ATabHiddenBeforeTheRender) {
  zol::TZolPageControl* pages =
      OpenPages(2, [](zol::TZolPageControl* P) { P->GetPage(0)->SetTabVisible(false); });
  const String page = Checked("first page", FirstPage);
  EXPECT_TRUE(Has(page, "hidden:true"));
  EXPECT_EQ(pages->GetTabIndex(), 1);
}

// The page sets the sheet's retfalse.beforeactivate flag to 1 so the browser holds the activation
// and posts it, with ba=1 meaning it was held. The page masks the sheet while it is held.
TEST_F(PanelsTest, TheBeforeActivateProtocol) {
  zol::TZolPageControl* pages = OpenPages(2, [&](zol::TZolPageControl* P) {
    auto* sheet = static_cast<zol::TZolTabSheet*>(P->GetPage(1));
    sheet->SetOnBeforeActivate(zol::TZolTabSheetAllowEvent(&Rec, &TRecorder::Activate));
    sheet->SetOnBeforeFirstActivate(zol::TZolTabSheetAllowEvent(&Rec, &TRecorder::FirstActivate));
    sheet->SetShowMaskBeforeActivate(true);
  });
  auto* sheet = pages->GetPage(1);
  const String name = JSName(sheet), tabs = Name(pages->TabPanel());
  const String page = Checked("first page", FirstPage);
  EXPECT_TRUE(Has(page, name + ".retfalse.beforeactivate=1;"));
  EXPECT_TRUE(Has(page, "if(P0.retfalse.beforeactivate==1)P0.showMask("));
  EXPECT_TRUE(Has(page, "%0.retfalse.beforeactivate") || Has(page, ".retfalse.beforeactivate"));
  // Refused: nothing changes.
  Rec.AllowActivate = false;
  String answer =
      Checked("refused", Post(sheet->GetJSControl(), "beforeactivate", "&this=" + name + "&ba=1"));
  // The first-activate handler also runs on this refused attempt.
  EXPECT_EQ(Rec.Activates, 1);
  EXPECT_EQ(Rec.FirstActivates, 1);
  EXPECT_FALSE(Has(answer, ".setActiveTab("));
  EXPECT_FALSE(Has(answer, "beforeactivate=0"));
  EXPECT_EQ(pages->GetTabIndex(), 0);
  // Allowed: the hold is lifted and the tab activated.
  Rec.AllowActivate = true;
  // Allowed: the flag drops to 0 and setActiveTab is sent. The first-activate handler does not run
  // again.
  answer = Checked("allowed", Post(sheet->GetJSControl(), "beforeactivate", "&this=" + name + "&ba=1"));
  EXPECT_EQ(Rec.FirstActivates, 1);
  EXPECT_TRUE(Has(answer, name + ".retfalse.beforeactivate=0;"));
  EXPECT_TRUE(Has(answer, tabs + ".setActiveTab(\"" + ItemId(sheet) + "\")"));
  EXPECT_EQ(pages->GetTabIndex(), 1);
  // Already active: sent again all the same.
  answer = Checked("again", Post(sheet->GetJSControl(), "beforeactivate", "&this=" + name + "&ba=1"));
  // Even for a sheet already active, setActiveTab is sent again.
  EXPECT_TRUE(Has(answer, tabs + ".setActiveTab(\"" + ItemId(sheet) + "\")"));
  // Passed without the server: the next one is held again.
  answer = Checked("passed", Post(sheet->GetJSControl(), "beforeactivate", "&this=" + name + "&ba=0"));
  // A ba=0 post means the browser activated the sheet without asking, so the flag is set back to 1
  // to hold the next one.
  EXPECT_TRUE(Has(answer, name + ".retfalse.beforeactivate=1;"));
}

TEST_F(PanelsTest, OnlyAFirstActivateHandlerDropsItsListener) {
  zol::TZolPageControl* pages = OpenPages(2, [&](zol::TZolPageControl* P) {
    static_cast<zol::TZolTabSheet*>(P->GetPage(1))
        ->SetOnBeforeFirstActivate(zol::TZolTabSheetAllowEvent(&Rec, &TRecorder::FirstActivate));
  });
  auto* sheet = pages->GetPage(1);
  const String name = JSName(sheet);
  // With only a first-activate handler, the first held activation switches to the sheet at index
  // 1.
  Checked("held", Post(sheet->GetJSControl(), "beforeactivate", "&ba=1"));
  EXPECT_EQ(Rec.FirstActivates, 1);
  EXPECT_EQ(pages->GetTabIndex(), 1);
  const String answer = Checked("passed", Post(sheet->GetJSControl(), "beforeactivate", "&ba=0"));
  EXPECT_TRUE(Has(answer, "beforeactivate"));
  EXPECT_FALSE(Has(answer, name + ".retfalse.beforeactivate=1;"));
  // After that, a ba=0 post no longer re-arms the flag, and the sheet no longer has the
  // beforeactivate listener.
  bool listening = true;
  InSession(Session, [&] {
    listening = sheet->JSHasEvent("beforeactivate",
                                  zol::TZolJSEvent(sheet, &zol::TZolCustomTabSheet::H_OnBeforeActivate));
  });
  EXPECT_FALSE(listening);
}

TEST_F(PanelsTest, ClosingAllowedAndRefused) {
  zol::TZolPageControl* pages = OpenPages(3, [&](zol::TZolPageControl* P) {
    auto* sheet = static_cast<zol::TZolTabSheet*>(P->GetPage(2));
    sheet->SetClosable(true);
    sheet->SetOnClose(zol::TZolTabSheetAllowEvent(&Rec, &TRecorder::Close));
  });
  auto* sheet = pages->GetPage(2);
  const String name = JSName(sheet);
  const String page = Checked("first page", FirstPage);
  EXPECT_TRUE(Has(page, "closable:true"));
  EXPECT_TRUE(Has(page, name + ".retfalse.beforeclose=1;"));
  EXPECT_TRUE(Has(page, "zolFMask:{beforeclose:true}"));
  Rec.AllowClose = false;
  // A closable sheet with OnClose arms the beforeclose flag in the page. A refused close runs the
  // handler and keeps all three pages.
  String answer = Checked("refused", Post(sheet->GetJSControl(), "beforeclose", "&this=" + name));
  EXPECT_EQ(Rec.Closes, 1);
  EXPECT_EQ(pages->GetPageCount(), 3);
  EXPECT_FALSE(Has(answer, "beforeclose=0"));
  Rec.AllowClose = true;
  // The sheet is selected first, so the allowed close also shows where the selection goes.
  Checked("select it", InRequest([&] { pages->SetTabIndex(2); }));
  plat::TComponentRef<zol::TZolCustomTabSheet> ref(sheet);
  // An allowed close frees the sheet, which the reference confirms. Two pages remain, with index 1
  // active.
  answer = Checked("allowed", Post(sheet->GetJSControl(), "beforeclose", "&this=" + name));
  EXPECT_EQ(Rec.Closes, 2);
  EXPECT_FALSE(ref);
  EXPECT_EQ(pages->GetPageCount(), 2);
  EXPECT_EQ(pages->GetTabIndex(), 1);
}

TEST_F(PanelsTest, ClosableAndImageIndexAfterTheRender) {
  TPanelImages* images = nullptr;
  zol::TZolPageControl* pages = OpenPages(2, [&](zol::TZolPageControl* P) {
    images = plat::NewComponent<TPanelImages>(P->Owner());
    P->SetImages(images);
    static_cast<zol::TZolTabSheet*>(P->GetPage(0))->SetImageIndex(1);
  });
  // Image index 1 is odd, so the sheet's icon is the default URL "/cache/tab1.png".
  EXPECT_TRUE(Has(Checked("first page", FirstPage), "icon:\"/cache/tab1.png\""));
  // The second sheet has no icon and sends none.
  EXPECT_FALSE(Has(FirstPage, "icon:\"\""));
  // The second sheet has no image index, so neither an empty icon nor an empty icon class appears.
  EXPECT_FALSE(Has(FirstPage, "iconCls:\"\""));
  auto* sheet = static_cast<zol::TZolTabSheet*>(pages->GetPage(1));
  const String name = JSName(sheet);
  // Making a sheet closable after the render sends tab.setClosable(true) and arms the beforeclose
  // flag.
  String answer = Checked("closable", InRequest([&] { sheet->SetClosable(true); }));
  EXPECT_TRUE(Has(answer, name + ".tab.setClosable(true)"));
  EXPECT_TRUE(Has(answer, name + ".retfalse.beforeclose=1;"));
  // Index 4 is even, so the update sets the icon class "icon-4".
  answer = Checked("icon", InRequest([&] { sheet->SetImageIndex(4); }));
  EXPECT_TRUE(Has(answer, name + ".setIconCls(\"icon-4\")"));
  // A listener left from before closes nothing once the sheet is no longer closable.
  answer = Checked("not closable", InRequest([&] { sheet->SetClosable(false); }));
  // Once the sheet is no longer closable, a beforeclose post that still arrives leaves both pages
  // in place.
  EXPECT_TRUE(Has(answer, name + ".tab.setClosable(false)"));
  Checked("stale close", Post(sheet->GetJSControl(), "beforeclose", "&this=" + name));
  EXPECT_EQ(pages->GetPageCount(), 2);
}

TEST_F(PanelsTest, APageControlReadFromAFormResource) {
  // The static initialiser registers the frame class and its resource text once per process,
  // however many times this test runs.
  static bool registered = [] {
    plat::RegisterClass(TPagesFrame::StaticClass());
    testsupport::RegisterResourceText("TPAGESFRAME",
                                      "object PagesFrame: TPagesFrame\n"
                                      "  Width = 400\n  Height = 300\n"
                                      "  object Pages: TZolPageControl\n"
                                      "    Left = 0\n    Top = 0\n    Width = 300\n    Height = 200\n"
                                      "    TabIndex = 1\n"
                                      "    object TabA: TZolTabSheet\n      Caption = 'A'\n    end\n"
                                      "    object TabB: TZolTabSheet\n      Caption = 'B'\n"
                                      "      Closable = True\n    end\n"
                                      "    object TabC: TZolTabSheet\n      Caption = 'C'\n"
                                      "      TabVisible = False\n    end\n"
                                      "  end\n"
                                      "  object Pane: TZolPanel\n"
                                      "    Caption = 'Body'\n    Title = 'Head'\n"
                                      "    TitleVisible = True\n    Collapsible = True\n"
                                      "    TitlePosition = tpLeft\n    CollapseDirection = cdTop\n"
                                      "  end\n"
                                      "  object Box: TZolGroupBox\n    Caption = '&Box'\n  end\n"
                                      "end\n");
    return true;
  }();
  (void)registered;
  TPagesFrame* frame = nullptr;
  OpenForm([&](webformtest::TTestWebForm* F) {
    // Built with the form as owner and parented to it. The test then finds its components by the
    // names given in the resource text.
    frame = plat::Construct(new TPagesFrame(), static_cast<plat::TComponent*>(F));
    frame->SetParent(F);
  });
  auto* pages = plat::ObjectAs<zol::TZolPageControl>(frame->FindComponent("Pages"));
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->GetPageCount(), 3);
  EXPECT_EQ(pages->GetPage(0)->Name(), "TabA");
  EXPECT_EQ(pages->GetPage(2)->Name(), "TabC");
  EXPECT_TRUE(pages->GetPage(1)->GetClosable());
  EXPECT_FALSE(pages->GetPage(2)->GetTabVisible());
  // The resource's TabIndex = 1 is kept after loading, even though TabC is hidden.
  EXPECT_EQ(pages->GetTabIndex(), 1);
  const String page = Checked("first page", FirstPage);
  EXPECT_TRUE(InOrder(page, {"title:\"A\"", "title:\"B\"", "title:\"C\""}));
  auto* pane = plat::ObjectAs<zol::TZolPanel>(frame->FindComponent("Pane"));
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->GetTitle(), "Head");
  EXPECT_EQ(pane->GetTitlePosition(), zol::tpLeft);
  EXPECT_EQ(pane->GetCollapseDirection(), zol::cdTop);
  EXPECT_TRUE(pane->GetCollapsible());
  // CollapseDirection cdTop from the resource reaches the page as DIRECTION_TOP, and '&Box' is
  // sent as the title "Box".
  EXPECT_TRUE(Has(page, "collapseDirection:Ext.Component.DIRECTION_TOP"));
  EXPECT_TRUE(Has(page, "title:\"Box\""));
}

} // namespace
