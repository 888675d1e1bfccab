// Containers: the layout configuration at the first render, the alignment mode it follows,
// scrolling, tab numbers over nested containers, the settings a form resource keeps, and the
// plain panels.
#include "ControlTestSupport.h"

#include "bridge/Ext.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/PropAccess.h"
#include "platform/vcl/Colors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace controltest {

using ::testing::HasSubstr;
using ::testing::Not;

// A container whose first-render steps the tests run.
class TLayoutBox : public TTestContainer {
  // The using declarations make GetChildren and LoadCompleted public, so the tests can run the
  // first-render step and the child walk directly.
  PLAT_CLASS(TLayoutBox, TTestContainer)
public:
  using zol::TZolContainer::GetChildren;
  using zol::TZolContainer::LoadCompleted;
};

PLAT_IMPLEMENT_CLASS(TLayoutBox, TTestContainer)

// The framework's own scrollable panel.
class TLayoutPanel : public zol::TZolCustomScrollablePanel {
  PLAT_CLASS(TLayoutPanel, zol::TZolCustomScrollablePanel)
public:
  using zol::TZolContainer::LoadCompleted;
  // Clearing the loading flag turns later setter calls into changes sent after the render, which
  // the tests read under their own Take label instead of inside the creation text.
  void MarkRendered() { SetIsLoading(false); }
};

PLAT_IMPLEMENT_CLASS(TLayoutPanel, zol::TZolCustomScrollablePanel)

// A control that takes part in tab numbering.
class TTabControl : public TTestZolControl {
  PLAT_CLASS(TTabControl, TTestZolControl)
public:
  // FTabSupported is set after the inherited Create so the base setup cannot reset it; this is
  // what lets RenderTabs number these controls while a plain TTestZolControl gets 0.
  void Create(plat::TComponent* AOwner) override {
    inherited::Create(AOwner);
    FTabSupported = true;
  }
};

PLAT_IMPLEMENT_CLASS(TTabControl, TTestZolControl)

class ContainerLayoutTest : public ControlTest {
protected:
  // An outer container on the web form in the given mode, and a box inside it that follows it.
  TLayoutBox* BoxUnder(bool Client, const String& Layout) {
    // The outer box is put in client mode before the inner box exists, and the inner box follows
    // its parent's mode (see AModeOfItsOwnEndsFollowingTheParent), so Client decides which rules
    // shape the layout that Box sends.
    auto* outer = New<TLayoutBox>("Outer", WebForm);
    if (Client)
      outer->SetAlignmentControl(zol::zolAlignmentClient);
    auto* box = New<TLayoutBox>("Box", outer);
    box->SetLayout(Layout);
    return box;
  }
  // The creation of the objects made so far with the load step of Box.
  String Loaded(zol::TZolContainer* Box) {
    // LoadCompleted is public only in these two subclasses, so each cast is tried in turn. Any
    // other container runs no load step, and Take then returns only what was already queued.
    if (auto* b = plat::ObjectAs<TLayoutBox>(Box))
      b->LoadCompleted();
    else if (auto* p = plat::ObjectAs<TLayoutPanel>(Box))
      p->LoadCompleted();
    return Take("load");
  }
};

// ---- layout configuration

TEST_F(ContainerLayoutTest, TheLayoutSentDependsOnWhoPlacesTheChildren) {
  // Worked examples: under server alignment the box's "vbox" is replaced by the default, sent as
  // an empty string. Under client alignment " VBox " is trimmed and lower-cased to "vbox". An
  // align or a column count turns the name into an object with a type. A layout already written in
  // braces is sent as given, even when an align is set.
  const struct {
    const char* Label;
    bool Client;
    const char* Layout;
    const char* Align;
    int Columns;
    const char* Want; // empty: no layout at all
  } cases[] = {
      {"server: the default layout, not the chosen one", false, "vbox", "", 0, "layout:\"\""},
      {"client: the name, trimmed and lower-cased", true, " VBox ", "", 0, "layout:\"vbox\""},
      {"client with attributes", true, "hbox", "stretch", 0, "layout:{type:\"hbox\",align:\"stretch\"}"},
      {"client table", true, "table", "", 3,
       "layout:{type:\"table\",columns:3,tableAttrs:{style:{width:\"100%\"}}}"},
      {"client object given", true, "{type:'fit'}", "stretch", 0, "layout:{type:'fit'}"},
      {"no layout", true, "  ", "stretch", 0, ""},
      {"no layout on the server", false, "", "", 0, ""},
  };
  for (const auto& k : cases) {
    TLayoutBox* box = BoxUnder(k.Client, k.Layout);
    // An empty align and 0 columns count as no attributes, so the plain name is sent.
    box->GetLayoutAttribs()->SetAlign(k.Align);
    box->GetLayoutAttribs()->SetColumns(k.Columns);
    const String sent = Loaded(box);
    // A non-empty Want names a substring that must appear; an empty one means no layout key may
    // appear at all.
    if (*k.Want)
      EXPECT_THAT(sent, HasSubstr(k.Want)) << k.Label;
    else
      EXPECT_THAT(sent, Not(HasSubstr("layout:"))) << k.Label;
    // Controls(0) is the Outer made in this pass; removing it lets each case start again from the
    // same web form.
    WebForm->Controls(0)->Free();
  }
}

TEST_F(ContainerLayoutTest, TheLayoutInterfaceAnswersTheContainersSettings) {
  TControlTestForm* mobile = NewForm("MobileForm");
  mobile->Mobile = true;
  // One box goes on the desktop web form and one on a mobile form, so each interface getter is
  // checked against both kinds.
  for (auto* box : {New<TLayoutBox>("Desk", WebForm), New<TLayoutBox>("Phone", mobile->WebForm, mobile)}) {
    box->SetLayout("HBox");
    auto* layout = plat::Supports<zol::IZolLayout>(box);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->GetLayout(), "hbox");
    EXPECT_EQ(layout->GetIsMobile(), box->GetIsMobile());
    EXPECT_EQ(layout->GetLayoutAttribs(), box->GetLayoutAttribs());
    EXPECT_EQ(layout->GetLayoutConfig(), static_cast<zol::TZolControl*>(box)->GetLayoutConfig());
    // The attribute object has no control, and it is freed before the check. The box therefore has
    // to keep the pack value in its own attributes and must not point at this object.
    auto* attribs = plat::NewObject<zol::TZolLayoutAttribs>(static_cast<plat::TControl*>(nullptr));
    attribs->SetPack("center");
    layout->SetLayoutAttribs(attribs);
    attribs->Free();
    EXPECT_EQ(box->GetLayoutAttribs()->Pack(), "center") << "assigned into the owned object";
  }
}

// A panel's own default is "absolute", unlike the empty default a plain box sends. Under server
// alignment that default is sent and the chosen "vbox" is not.
TEST_F(ContainerLayoutTest, APanelSendsItsOwnDefaultUnderServerAlignment) {
  auto* panel = New<TLayoutPanel>("Panel", WebForm);
  EXPECT_EQ(panel->GetLayout(), "absolute");
  panel->SetLayout("vbox");
  EXPECT_THAT(Loaded(panel), HasSubstr("layout:\"absolute\""));
}

// Setting a mode of its own clears ParentAlignmentControl. The box is then in server mode, so its
// "vbox" gives way to the empty default.
TEST_F(ContainerLayoutTest, AModeOfItsOwnEndsFollowingTheParent) {
  TLayoutBox* box = BoxUnder(true, "vbox");
  EXPECT_EQ(box->GetAlignmentControl(), zol::zolAlignmentClient);
  box->SetAlignmentControl(zol::zolAlignmentServer);
  EXPECT_FALSE(box->GetParentAlignmentControl());
  EXPECT_EQ(box->GetAlignmentControl(), zol::zolAlignmentServer);
  EXPECT_THAT(Loaded(box), HasSubstr("layout:\"\""));
}

// ---- scrolling

TEST_F(ContainerLayoutTest, ScrollingGoesIntoTheCreationOrIsCalledAfterTheRender) {
  // With AutoScroll on, the flag goes into the creation; with it off, the scrollable key is left
  // out entirely.
  auto* on = New<TLayoutBox>("On", WebForm);
  on->SetAutoScroll(true);
  EXPECT_THAT(Loaded(on), HasSubstr("scrollable:true"));
  auto* off = New<TLayoutBox>("Off", WebForm);
  EXPECT_THAT(Loaded(off), Not(HasSubstr("scrollable")));

  // After the render, each change becomes a call. The second entry repeats false, so nothing is
  // sent and Take returns an empty string. This also shows that each Take holds only what its own
  // step sent.
  on->MarkRendered();
  const struct {
    bool Value;
    const char* Want;
  } changes[] = {{false, ".setScrollable(false);"}, {false, ""}, {true, ".setScrollable(true);"}};
  for (const auto& k : changes) {
    on->SetAutoScroll(k.Value);
    const String sent = Take("change");
    if (*k.Want)
      EXPECT_THAT(sent, HasSubstr(k.Want));
    else
      EXPECT_EQ(sent, "");
    EXPECT_EQ(on->GetAutoScroll(), k.Value);
  }
}

// On a mobile form, AutoScroll reaches neither the creation nor a later call. The layout
// attributes are also of the mobile class rather than the desktop one.
TEST_F(ContainerLayoutTest, AMobileContainerLeavesScrollingToTheBrowser) {
  TControlTestForm* mobile = NewForm("MobileForm");
  mobile->Mobile = true;
  auto* box = New<TLayoutBox>("Box", mobile->WebForm, mobile);
  box->SetAutoScroll(true);
  EXPECT_THAT(Loaded(box), Not(HasSubstr("scrollable")));
  box->MarkRendered();
  box->SetAutoScroll(false);
  EXPECT_THAT(Take("change"), Not(HasSubstr("setScrollable")));
  EXPECT_TRUE(plat::ObjectAs<zol::TZolmLayoutAttribs>(box->GetLayoutAttribs()));
  EXPECT_TRUE(plat::ObjectAs<zol::TZolLayoutAttribs>(New<TLayoutBox>("Desk", WebForm)->GetLayoutAttribs()));
}

// ---- tab numbers

TEST_F(ContainerLayoutTest, TabNumbersFollowTabOrderDepthFirst) {
  // Worked numbers: A, B and C have tab orders 2, 0 and 1, so they are numbered B=1, C=2 and A=3.
  // Inner has tab order 3, so it comes after A. Inner gets no number itself, but its children go
  // on to D=4 and E=5. G, with tab order -1, also gets none.
  auto* panel = New<TLayoutBox>("Panel", WebForm);
  struct Child {
    const char* Name;
    int TabOrder;
    bool TabStop;
    int Want;
  };
  const Child children[] = {{"A", 2, true, 3}, {"B", 0, true, 1}, {"C", 1, true, 2}};
  for (const Child& k : children) {
    auto* c = New<TTabControl>(k.Name, panel);
    c->SetTabOrder(k.TabOrder);
  }
  auto* inner = New<TLayoutBox>("Inner", panel);
  inner->SetTabOrder(3);
  // Equal tab orders keep the child order; a control without a tab stop gets none.
  const Child innerChildren[] = {
      {"D", 0, true, 4}, {"E", 0, true, 5}, {"F", 0, false, 0}, {"G", -1, true, 0}};
  for (const Child& k : innerChildren) {
    auto* c = New<TTabControl>(k.Name, inner);
    c->SetTabOrder(k.TabOrder);
    c->SetTabStop(k.TabStop);
  }
  // Plain lacks FTabSupported, so it is skipped and keeps 0.
  auto* plain = New<TTestZolControl>("Plain", panel);

  std::vector<zol::TZolControl*> list;
  // The return value is the last number given out, counting up from the start value 0.
  EXPECT_EQ(panel->RenderTabs(0, &list), 5);
  for (const Child& k : children)
    EXPECT_EQ(plat::ObjectAs<zol::TZolControl>(Form->FindComponent(k.Name))->WebTabIndex(), k.Want) << k.Name;
  for (const Child& k : innerChildren)
    EXPECT_EQ(plat::ObjectAs<zol::TZolControl>(Form->FindComponent(k.Name))->WebTabIndex(), k.Want) << k.Name;
  EXPECT_EQ(inner->WebTabIndex(), 0);
  EXPECT_EQ(plain->WebTabIndex(), 0);
  std::vector<String> names;
  // The list holds only the numbered controls, in numbering order; containers are left out.
  for (zol::TZolControl* c : list)
    names.push_back(c->Name());
  EXPECT_EQ(names, (std::vector<String>{"B", "C", "A", "D", "E"}));
  // Starting from 10, D and E take 11 and 12. Passing a null list only skips the collecting.
  EXPECT_EQ(inner->RenderTabs(10, nullptr), 12) << "without a list";
  auto* empty = New<TLayoutBox>("Empty", panel);
  // With nothing to number, the start value comes back unchanged.
  EXPECT_EQ(empty->RenderTabs(7, &list), 7);
}

// C is already rendered, so its change from 0 to 1 is flagged for sending to the client rather
// than left inside a creation.
TEST_F(ContainerLayoutTest, ANewNumberAfterTheRenderIsMarkedForSending) {
  auto* panel = New<TLayoutBox>("Panel", WebForm);
  auto* c = New<TTabControl>("C", panel);
  c->MarkRendered();
  panel->RenderTabs(0, nullptr);
  EXPECT_TRUE(c->TabChanged());
}

// ---- what a form resource keeps

TEST_F(ContainerLayoutTest, StoredRulesOfThePublishedSettings) {
  auto* box = New<TLayoutBox>("Box", WebForm);
  auto stored = [](plat::TObject* o, const char* name) {
    return plat::IsStoredProp(o, plat::FindPropInfo(o, name));
  };
  // While the box follows its parent, the mode is not stored but the follow flag is. An empty
  // Layout is not stored until a value is set. Setting a mode of its own makes the mode stored.
  EXPECT_FALSE(stored(box, "AlignmentControl"));
  EXPECT_TRUE(stored(box, "ParentAlignmentControl"));
  EXPECT_FALSE(stored(box, "Layout"));
  box->SetLayout("vbox");
  EXPECT_TRUE(stored(box, "Layout"));
  box->SetAlignmentControl(zol::zolAlignmentClient);
  EXPECT_TRUE(stored(box, "AlignmentControl"));
  // These three are only checked to be published.
  for (const char* name : {"AutoScroll", "LayoutAttribs", "LayoutConfig"})
    EXPECT_TRUE(plat::FindPropInfo(box, name)) << name;

  TControlTestForm* mobile = NewForm("MobileForm");
  mobile->Mobile = true;
  auto* onForm = New<TLayoutBox>("OnForm", mobile->WebForm, mobile);
  // On a mobile form, the follow flag is not stored for a box sitting directly on the form, but it
  // is stored for a box nested inside another.
  EXPECT_FALSE(stored(onForm, "ParentAlignmentControl")) << "mobile, right on its form";
  EXPECT_TRUE(stored(New<TLayoutBox>("Inside", onForm, mobile), "ParentAlignmentControl"));

  auto* panel = New<TLayoutPanel>("Panel", WebForm);
  // The panel's "absolute" default is not stored; any other value is.
  EXPECT_FALSE(stored(panel, "Layout"));
  panel->SetLayout("vbox");
  EXPECT_TRUE(stored(panel, "Layout"));
}

TEST_F(ContainerLayoutTest, ScrollRangeAndPositionGoThroughTheResource) {
  auto* box = New<TLayoutBox>("Box", WebForm);
  // Only the non-zero range is written. A zero width and the untouched positions are left out, yet
  // reading all four back sets each one.
  box->SetScrollHeight(40);
  box->SetScrollWidth(0);
  const String text = ResourceText(box);
  EXPECT_THAT(text, HasSubstr("ScrollHeight = 40"));
  for (const char* absent : {"ScrollWidth", "ScrollX", "ScrollY"})
    EXPECT_THAT(text, Not(HasSubstr(absent))) << absent;

  auto* read = New<TLayoutBox>("Read", WebForm);
  ReadResource(read, "object Read: TLayoutBox\n  ScrollHeight = 1\n  ScrollWidth = 2\n  ScrollX = 3\n"
                     "  ScrollY = 4\nend\n");
  EXPECT_EQ(read->GetScrollHeight(), 1);
  EXPECT_EQ(read->GetScrollWidth(), 2);
  EXPECT_EQ(read->GetScrollX(), 3);
  EXPECT_EQ(read->GetScrollY(), 4);
}

TEST_F(ContainerLayoutTest, ChildrenAreWrittenInTheOrderTheClientLayoutImplies) {
  auto* box = New<TLayoutBox>("Box", WebForm);
  box->SetLayout("vbox");
  const struct {
    const char* Name;
    int Top;
  } children[] = {{"Low", 90}, {"High", 10}, {"Mid", 50}};
  for (const auto& k : children)
    New<TTestZolControl>(k.Name, box)->SetBounds(0, k.Top, 10, 10);
  auto order = [&] {
    std::vector<String> names;
    box->GetChildren([&](plat::TComponent* c) { names.push_back(c->Name()); }, Form);
    return names;
  };
  // Under server alignment, children come in creation order. Under client "vbox" they are sorted
  // by Top (10, 50, 90). With "absolute", SortControls vertical gives the same sorted order.
  EXPECT_EQ(order(), (std::vector<String>{"Low", "High", "Mid"})) << "server alignment: child order";
  box->SetAlignmentControl(zol::zolAlignmentClient);
  EXPECT_EQ(order(), (std::vector<String>{"High", "Mid", "Low"})) << "vbox: by top";
  box->SetLayout("absolute");
  box->SetSortControls(zol::zolSortVertical);
  EXPECT_EQ(order(), (std::vector<String>{"High", "Mid", "Low"})) << "preset order";
}

// ---- panels, cursor

TEST_F(ContainerLayoutTest, APanelStartsAsThePlatformPanelDoes) {
  // The expected defaults are 256 by 128, a non-parent clBtnFace colour, the
  // Ext.container.Container client class and a non-null container.
  auto* panel = New<TLayoutPanel>("Panel", WebForm);
  EXPECT_EQ(panel->Width(), 256);
  EXPECT_EQ(panel->Height(), 128);
  EXPECT_FALSE(panel->ParentColor());
  EXPECT_EQ(panel->GetColor(), plat::clBtnFace);
  EXPECT_EQ(panel->GetJSControl()->GetExtClassName(), "Ext.container.Container");
  EXPECT_TRUE(panel->GetContainer());

  TControlTestForm* mobile = NewForm("MobileForm");
  mobile->Mobile = true;
  auto* mpanel = New<TLayoutPanel>("MPanel", mobile->WebForm, mobile);
  // On a mobile form, the panel's default, and so its layout, is "vbox" rather than "absolute".
  EXPECT_EQ(mpanel->GetLayout(), "vbox");
  EXPECT_EQ(mpanel->GetDefaultLayout(), "vbox");
}

TEST_F(ContainerLayoutTest, ScrollToAndTheCursorReachTheBrowser) {
  auto* panel = New<TLayoutPanel>("Panel", WebForm);
  panel->MarkRendered();
  // Draining the creation text first means each later Take holds only the call it checks.
  Take("creation");
  const String name = panel->GetThisJSName();
  panel->ScrollTo(5, 70);
  // The call goes to the panel's scrollable with x first, then y.
  EXPECT_THAT(Take("scroll"), HasSubstr(name + ".scrollable.scrollTo(5,70);"));
  panel->SetJSCursorDom("pointer");
  const String sent = Take("cursor");
  // The cursor is set on the body element of the panel.
  EXPECT_THAT(sent, HasSubstr("body"));
  EXPECT_THAT(sent, HasSubstr("pointer"));
}

} // namespace controltest
