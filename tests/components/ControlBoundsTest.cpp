// Bounds of web controls: clamping, realignment marks, the size and position statements sent at
// the end of a request, the sizes a client-aligned container's layout owns, and the container's
// alignment mode.
#include "ControlTestSupport.h"

#include "bridge/Ext.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace controltest {

using ::testing::HasSubstr;
using ::testing::Not;

// A control whose bounds state the tests read and whose request steps they run.
class TBoundsControl : public TTestZolControl {
  // The using-declarations below only lift protected members of zol::TZolControl to public, so the
  // tests can read its bounds flags and run its request steps directly; no behaviour is added.
  PLAT_CLASS(TBoundsControl, TTestZolControl)
public:
  using zol::TZolControl::BeforeNotifyAjax;
  using zol::TZolControl::CheckAlignTasks;
  using zol::TZolControl::CheckSizeTasks;
  using zol::TZolControl::FAlignDirty;
  using zol::TZolControl::FBoundsChanged;
  using zol::TZolControl::FControlOptions;
  using zol::TZolControl::FFlex;
  using zol::TZolControl::FIgnoreHeight;
  using zol::TZolControl::FIgnorePosition;
  using zol::TZolControl::FIgnoreWidth;
  using zol::TZolControl::FJSRect;
  using zol::TZolControl::SetJSPosition;
};

PLAT_IMPLEMENT_CLASS(TBoundsControl, TTestZolControl)

// A container that writes down its realignments, the child bounds it is told of and the items
// it drops.
class TBoundsContainer : public TTestContainer {
  PLAT_CLASS(TBoundsContainer, TTestContainer)
public:
  using zol::TZolControl::BeforeNotifyAjax;
  using zol::TZolControl::CheckAlignTasks;
  using zol::TZolControl::FAlignDirty;
  using zol::TZolControl::FChildPadding;
  using zol::TZolControl::FControlOptions;
  // Writes "realign" and the container's name before passing the call on, so the log lists
  // realignments in the order they run; tests compare it with exact vectors such as {"realign
  // Box", "realign Inner"}.
  void ReCalculateAligns() override {
    Log().push_back("realign " + Name());
    inherited::ReCalculateAligns();
  }
  // Only records the change and does not pass the call on. The expected logs show the rectangle's
  // last two fields holding width and height: C moved from 10,20 sized 100x50 to 12,22 sized
  // 102x52 logs "C 10,20,100,50 -> 12,22,102,52".
  void DoChildBoundsChange(zol::TZolControl* Child, const plat::TRect& Old,
                           const plat::TRect& Final) override {
    Log().push_back(Child->Name() + " " + rect(Old) + " -> " + rect(Final));
  }
  // Records the drop instead of performing it; the docking tests look for "remove item" to tell
  // whether a queued child was taken out of the container's items.
  void RemoveItem(zol::TExtObject*) override { Log().push_back("remove item"); }

private:
  static String rect(const plat::TRect& R) {
    return std::to_string(R.Left) + "," + std::to_string(R.Top) + "," + std::to_string(R.Right) + "," +
           std::to_string(R.Bottom);
  }
};

PLAT_IMPLEMENT_CLASS(TBoundsContainer, TTestContainer)

// The same with a panel as its main object.
class TBoundsPanel : public TBoundsContainer {
  PLAT_CLASS(TBoundsPanel, TBoundsContainer)
protected:
  // The client-layout tests build this panel unless they ask for a plain container; with it, a
  // side-aligned child is moved by remove and addDocked statements, while under the plain
  // container it only gets a dock setting.
  void ConfigJSClasses() override { GetJSObjects()->SetDefaultJSClassName("Ext.panel.Panel"); }
};

PLAT_IMPLEMENT_CLASS(TBoundsPanel, TBoundsContainer)

namespace {

// Replaces every "~" with the control's browser name, so an expected statement such as
// "_ssz_(~,102,52);" reads the same for whichever control it is checked against.
String Named(const String& Text, zol::TZolControl* Control) {
  return plat::StringReplace(Text, "~", Control->GetThisJSName(), {plat::TReplaceFlag::rfReplaceAll});
}

} // namespace

class ControlBoundsTest : public ControlTest {
protected:
  // A rendered control inside a rendered container on the web form, at 10,20 sized 100x50,
  // with a request begun.
  void SetUp() override {
    // Both controls are marked rendered before the first Request, so the bounds they hold at its
    // BeforeNotifyAjax step, 10,20 sized 100x50 for C, are what later changes are measured from.
    ControlTest::SetUp();
    Box = New<TBoundsContainer>("Box", WebForm);
    Box->SetBounds(0, 0, 400, 300);
    C = New<TBoundsControl>("C", Box);
    C->SetBounds(10, 20, 100, 50);
    Box->MarkRendered();
    C->MarkRendered();
    Request();
  }
  void Request() {
    NextRequest();
    Log().clear();
    Box->BeforeNotifyAjax();
    C->BeforeNotifyAjax();
  }
  String Sent() {
    // Runs the control's size tasks and takes what they wrote; the statements go only once per
    // request, so a second call in the same request returns an empty string.
    C->CheckSizeTasks();
    return Take("sent");
  }

  TBoundsContainer* Box = nullptr;
  TBoundsControl* C = nullptr;
};

// ---- server changes

TEST_F(ControlBoundsTest, ConstraintsClampTheSizeBeforeItIsStored) {
  // A zero limit leaves that side free. Traced: max width 100 turns 150 into 100; min width 50
  // turns 10 into 50; with both set, 120 becomes 100; max height 80 turns 90 into 80; min height
  // 30 turns 5 into 30; all zero keeps 900x700.
  const struct {
    int MaxW, MinW, MaxH, MinH, W, H, WantW, WantH;
  } cases[] = {
      {100, 0, 0, 0, 150, 40, 100, 40},  {0, 50, 0, 0, 10, 40, 50, 40}, {0, 0, 0, 0, 900, 700, 900, 700},
      {100, 50, 0, 0, 120, 40, 100, 40}, {0, 0, 80, 0, 60, 90, 60, 80}, {0, 0, 0, 30, 60, 5, 60, 30},
  };
  for (const auto& k : cases) {
    // A new control per case, so limits set for one row never reach the next; it is freed at the
    // end of the pass.
    auto* c = New<TBoundsControl>("K", Box);
    c->Constraints()->SetMaxWidth(k.MaxW);
    c->Constraints()->SetMinWidth(k.MinW);
    c->Constraints()->SetMaxHeight(k.MaxH);
    c->Constraints()->SetMinHeight(k.MinH);
    c->SetBounds(1, 2, k.W, k.H);
    EXPECT_EQ(c->Width(), k.WantW) << k.W;
    EXPECT_EQ(c->Height(), k.WantH) << k.H;
    c->Free();
  }
}

TEST_F(ControlBoundsTest, ASizeChangeMarksTheContainerForRealignmentAMoveDoesNot) {
  // A move keeps the size, so no realignment is marked on either side, though the bounds still
  // count as changed.
  C->SetBounds(15, 25, 100, 50);
  EXPECT_FALSE(C->FAlignDirty);
  EXPECT_FALSE(Box->FAlignDirty);
  EXPECT_TRUE(C->FBoundsChanged);
  C->SetBounds(15, 25, 120, 50);
  EXPECT_TRUE(C->FAlignDirty);
  EXPECT_TRUE(Box->FAlignDirty);
  Log().clear();
  // The control's align step realigns the container once and clears the control's own mark; a
  // second call finds nothing left to do.
  C->CheckAlignTasks();
  EXPECT_FALSE(C->FAlignDirty);
  EXPECT_EQ(Log(), std::vector<String>{"realign Box"});
  C->CheckAlignTasks();
  EXPECT_EQ(Log(), std::vector<String>{"realign Box"}) << "once";
  // The container's own mark is cleared by its request step.
  Box->BeforeNotifyAjax();
  EXPECT_FALSE(Box->FAlignDirty);
  // A container realigns its own container, then its children.
  auto* inner = New<TBoundsContainer>("Inner", Box);
  // The mark is set by hand on a container under Box: its step realigns Box before itself, as the
  // log order shows.
  inner->FAlignDirty = true;
  Log().clear();
  inner->CheckAlignTasks();
  EXPECT_EQ(Log(), (std::vector<String>{"realign Box", "realign Inner"}));
}

TEST_F(ControlBoundsTest, AlignRealignsAtOnceAfterTheRenderAndWithTheNextPhaseBefore) {
  // The platform places nothing meanwhile, so only the marks tell.
  Box->DisableAlign();
  // C is rendered, so aligning it realigns Box at once and leaves C unmarked.
  C->SetAlign(plat::alTop);
  EXPECT_EQ(Log(), std::vector<String>{"realign Box"});
  EXPECT_FALSE(C->FAlignDirty);

  // Not yet rendered: the change is only marked, to be realigned with the next phase.
  auto* fresh = New<TBoundsControl>("Fresh", Box);
  fresh->SetAlign(plat::alLeft);
  EXPECT_TRUE(fresh->FAlignDirty);
  auto* hidden = New<TBoundsControl>("Hidden", Box);
  // Hidden, or at 178 without a parent, the control gets no mark at all.
  hidden->FControlOptions.Include(zol::zoHidden);
  hidden->SetAlign(plat::alLeft);
  EXPECT_FALSE(hidden->FAlignDirty);
  auto* orphan = New<TBoundsControl>("Orphan");
  orphan->SetAlign(plat::alLeft);
  EXPECT_FALSE(orphan->FAlignDirty);
  // Of the four alignments only C's realigned Box, so exactly one "realign" line is logged.
  EXPECT_EQ(std::count_if(Log().begin(), Log().end(),
                          [](const String& L) { return plat::StartsStr("realign", L); }),
            1);
  Box->EnableAlign();
}

// ---- what goes to the browser

TEST_F(ControlBoundsTest, ChangedBoundsGoOnceAtTheEndOfTheRequest) {
  // Two changes in one request: only the last is sent, compared with where the request began, and
  // the container hears of it once, from 10,20,100,50 to 12,22,102,52.
  C->SetBounds(11, 21, 101, 51);
  C->SetBounds(12, 22, 102, 52);
  EXPECT_EQ(Take("nothing yet"), "");
  // The size statement comes before the position statement; false and null are the mobile flag and
  // the relative object, as the later SetJSPosition tests show.
  EXPECT_EQ(Sent(), Named("_ssz_(~,102,52);_sps_(~,12,22,false,null);", C));
  EXPECT_EQ(Sent(), "") << "once per request";
  EXPECT_EQ(Log(), std::vector<String>{"C 10,20,100,50 -> 12,22,102,52"});
}

TEST_F(ControlBoundsTest, OnlyWhatDiffersFromTheStartOfTheRequestIsSent) {
  const struct {
    const char* Label;
    int L, T, W, H;
    const char* Statements;
  } cases[] = {
      {"move", 30, 40, 100, 50, "_sps_(~,30,40,false,null);"},
      {"resize", 10, 20, 80, 50, "_ssz_(~,80,50);"},
      {"height only", 10, 20, 100, 70, "_ssz_(~,100,70);"},
      {"back where it was", 10, 20, 100, 50, ""},
  };
  for (const auto& k : cases) {
    C->SetBounds(k.L, k.T, k.W, k.H);
    EXPECT_EQ(Sent(), Named(k.Statements, C)) << k.Label;
    // Putting C back and starting a new request makes 10,20 sized 100x50 the base for every row:
    // "back where it was" differs in nothing and sends nothing, while "height only" still sends
    // both dimensions.
    C->SetBounds(10, 20, 100, 50);
    Request();
  }
}

TEST_F(ControlBoundsTest, SizesAndPositionsTheBrowserOwnsAreNotSent) {
  const struct {
    const char* Label;
    bool IgnoreW, IgnoreH, IgnoreP;
    const char* Statements;
  } cases[] = {
      {"width", true, false, false, "_ssz_(~,undefined,60);_sps_(~,1,2,false,null);"},
      {"height", false, true, false, "_ssz_(~,110,undefined);_sps_(~,1,2,false,null);"},
      {"both", true, true, false, "_sps_(~,1,2,false,null);"},
      {"position", false, false, true, "_ssz_(~,110,60);"},
  };
  for (const auto& k : cases) {
    // A size the browser owns is written as undefined; with both owned the size statement drops
    // out, and an owned position drops the position statement.
    C->FIgnoreWidth = k.IgnoreW;
    C->FIgnoreHeight = k.IgnoreH;
    C->FIgnorePosition = k.IgnoreP;
    C->SetBounds(1, 2, 110, 60);
    EXPECT_EQ(Sent(), Named(k.Statements, C)) << k.Label;
    C->SetBounds(10, 20, 100, 50);
    Request();
  }
}

TEST_F(ControlBoundsTest, TheContainersChildPaddingShiftsPositionsButNotBelowZero) {
  // Padding 5,-30 is added to the position: left 11 + 5 = 16, top 20 - 30 = -10, which is raised
  // to 0; the container is told of the shifted bounds as well.
  Box->FChildPadding = plat::TPoint{5, -30};
  C->SetBounds(11, 20, 100, 50);
  EXPECT_EQ(Sent(), Named("_sps_(~,16,0,false,null);", C));
  EXPECT_EQ(Log(), std::vector<String>{"C 10,20,100,50 -> 16,0,100,50"});
}

TEST_F(ControlBoundsTest, ABrowserResizeIsNotEchoedButALaterServerChangeIs) {
  // A change made with the call-back flag on is taken as coming from the browser: it does not
  // count as changed and sends nothing. The later change to 150 sends both dimensions, height 90
  // included.
  C->SetSizeCallBack(true);
  C->SetBounds(10, 20, 140, 90);
  C->SetSizeCallBack(false);
  EXPECT_FALSE(C->FBoundsChanged);
  EXPECT_EQ(Sent(), "");
  C->SetBounds(10, 20, 150, 90);
  EXPECT_EQ(Sent(), Named("_ssz_(~,150,90);", C));
}

TEST_F(ControlBoundsTest, AHiddenContainerTakesNothingAndOneWithoutPositionsOnlySizes) {
  // Under a hidden container the change is neither sent nor reported to the container.
  Box->FControlOptions.Include(zol::zoHidden);
  C->SetBounds(1, 2, 110, 60);
  EXPECT_EQ(Sent(), "");
  EXPECT_TRUE(Log().empty());
  Box->FControlOptions.Exclude(zol::zoHidden);
  Box->FControlOptions.Include(zol::zoParentNoPosition);
  C->SetBounds(10, 20, 120, 70);
  // This step makes 10,20,120,70 the base, so the later move and resize send only the new size,
  // since the container takes no positions.
  C->BeforeNotifyAjax();
  C->SetBounds(3, 4, 130, 80);
  EXPECT_EQ(Sent(), Named("_ssz_(~,130,80);", C));
}

TEST_F(ControlBoundsTest, ALoadingControlKeepsItsBoundsForItsCreation) {
  auto* fresh = New<TBoundsControl>("Fresh", Box);
  Take("creation");
  // The control was never rendered, so the size step writes nothing and the bounds are kept in
  // FJSRect for its creation; SetJSPosition then replaces only the position, keeping 70x80.
  fresh->SetBounds(5, 6, 70, 80);
  fresh->CheckSizeTasks();
  EXPECT_EQ(Take("loading"), "");
  EXPECT_EQ(fresh->FJSRect, (plat::TRect{5, 6, 70, 80}));
  fresh->SetJSPosition(plat::TPoint{7, 8}, nullptr, nullptr);
  EXPECT_EQ(fresh->FJSRect, (plat::TRect{7, 8, 70, 80}));
}

TEST_F(ControlBoundsTest, AnObjectStillBeingCreatedTakesTheBoundsAsConfiguration) {
  auto* fresh = New<TBoundsControl>("Fresh", Box);
  fresh->MarkRendered();
  fresh->BeforeNotifyAjax();
  // With the position not ignored, the bounds set now go into the creation statement as width,
  // height, x and y, not as separate size and position statements.
  fresh->FIgnorePosition = false;
  fresh->SetBounds(5, 6, 70, 80);
  fresh->CheckSizeTasks();
  EXPECT_EQ(Take("creation"),
            Named("~=new Ext.Component({id:\"~_id\",width:70,height:80,x:5,y:6});~.nm=\"~\";", fresh));
}

TEST_F(ControlBoundsTest, APositionIsRelativeToWhatIsGiven) {
  auto* frame = New<TTestFrame>("Frame", WebForm);
  auto* framePanel = New<TTestContainer>("FramePanel", frame, frame);
  frame->Panel = framePanel;
  Take("creation");
  auto* other = New<TTestZolControl>("Other", Box);
  other->MarkRendered();
  WebForm->MarkRendered();
  framePanel->MarkRendered();
  Request();
  // What the position is relative to becomes the last argument: nothing gives null, the form gives
  // its web form's name, a frame gives its panel's name, a control or a control's browser object
  // gives that control's name, and Root, matching none of these, gives null.
  const struct {
    const char* Label;
    plat::TObject* RelativeTo;
    String Relative;
  } cases[] = {
      {"nothing", nullptr, "null"},
      {"form", Form, WebForm->GetThisJSName()},
      {"frame", frame, frame->Panel->GetThisJSName()},
      {"control", other, other->GetThisJSName()},
      {"browser object", Box->GetJSControl(), Box->GetThisJSName()},
      {"anything else", Root, "null"},
  };
  for (const auto& k : cases) {
    C->SetJSPosition(plat::TPoint{3, 4}, nullptr, k.RelativeTo);
    EXPECT_EQ(Take(k.Label), Named("_sps_(~,3,4,false," + k.Relative + ");", C)) << k.Label;
  }
}

TEST_F(ControlTest, APositionOnAMobileFormSaysSo) {
  TControlTestForm* form = NewForm("MobileForm");
  // On a mobile form the fourth argument of the position statement is true.
  form->Mobile = true;
  auto* c = New<TBoundsControl>("M", form->WebForm, form);
  c->MarkRendered();
  NextRequest();
  c->SetJSPosition(plat::TPoint{1, 2}, nullptr, nullptr);
  EXPECT_EQ(Take("mobile"), Named("_sps_(~,1,2,true,null);", c));
}

// ---- client layout

class ClientLayoutTest : public ControlTest {
protected:
  // A client-aligned panel with layout Layout on a form of the given kind, and a child in it.
  TBoundsControl* Child(const String& Layout, bool Mobile, plat::TAlign Align,
                        const String& Region = String(), const String& Anchor = String(),
                        bool PlainContainer = false) {
    // Each call makes a new form, chooses the panel or the plain container, switches it to client
    // alignment and sets its layout, then adds the child with its align, region and anchor; the
    // log is cleared so a test sees only what follows.
    TControlTestForm* form = NewForm(Mobile ? "MobileForm" : "DesktopForm");
    form->Mobile = Mobile;
    if (PlainContainer)
      Panel = New<TBoundsContainer>("Panel", form->WebForm, form);
    else
      Panel = New<TBoundsPanel>("Panel", form->WebForm, form);
    Panel->SetAlignmentControl(zol::zolAlignmentClient);
    Panel->SetLayout(Layout);
    auto* c = New<TBoundsControl>("Child", Panel, form);
    c->SetAlign(Align);
    c->GetLayoutConfig()->SetRegion(Region);
    c->GetLayoutConfig()->SetAnchor(Anchor);
    Log().clear();
    return c;
  }
  static String Flags(TBoundsControl* C) {
    return String(C->FIgnoreWidth ? "W" : "") + (C->FIgnoreHeight ? "H" : "") +
           (C->FIgnorePosition ? "P" : "");
  }
  TBoundsContainer* Panel = nullptr;
};

TEST_F(ClientLayoutTest, DesktopLayoutsDecideWhichSizesTheBrowserOwns) {
  // Desktop rows, traced: empty and absolute layouts own nothing; auto, vbox and hbox own the
  // position; fit owns all three whatever the align; anchor adds the width for one anchor value
  // and the height for two; border's center owns all, north and south the width, west and east the
  // height.
  const struct {
    const char* Layout;
    plat::TAlign Align;
    const char* Region;
    const char* Anchor;
    const char* Flags;
    const char* Config; // a part of the child's creation, or "" for none
  } cases[] = {
      {"", plat::alNone, "", "", "", ""},
      {"absolute", plat::alNone, "", "", "", ""},
      {"auto", plat::alNone, "", "", "P", ""},
      {"fit", plat::alNone, "", "", "WHP", ""},
      {"fit", plat::alClient, "", "", "WHP", ""},
      {"vbox", plat::alNone, "", "", "P", ""},
      {"hbox", plat::alClient, "", "", "P", ""},
      {"anchor", plat::alNone, "", "  ", "P", ""},
      {"anchor", plat::alNone, "", "100%", "WP", ""},
      {"anchor", plat::alNone, "", " 100% 50% ", "WHP", ""},
      {"border", plat::alNone, "center", "", "WHP", ""},
      {"border", plat::alNone, "north", "", "WP", ""},
      {"border", plat::alNone, "south", "", "WP", ""},
      {"border", plat::alNone, "west", "", "HP", ""},
      {"border", plat::alNone, "east", "", "HP", ""},
      {"border", plat::alTop, "north", "", "WP", "dock:\"top\""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(String(k.Layout) + " " + k.Region + " " + k.Anchor);
    TBoundsControl* c = Child(k.Layout, false, k.Align, k.Region, k.Anchor);
    c->DoBeforeLoadCompleted();
    EXPECT_EQ(Flags(c), k.Flags);
    const String text = Take("creation");
    if (*k.Config) {
      EXPECT_THAT(text, HasSubstr(k.Config));
    }
    // Across all rows no addDocked statement is written and no queued item is dropped, the
    // top-aligned border child included, which gets only a dock:"top" setting.
    EXPECT_THAT(text, Not(HasSubstr("addDocked")));
    EXPECT_THAT(Log(), Not(::testing::Contains(String("remove item"))));
    c->Owner()->Free();
    NextRequest();
  }
}

TEST_F(ClientLayoutTest, AnAlignedChildIsDockedOutsideTheItems) {
  const struct {
    plat::TAlign Align;
    const char* Side;
    const char* Flags;
  } cases[] = {{plat::alTop, "top", "WP"},
               {plat::alBottom, "bottom", "WP"},
               {plat::alLeft, "left", "HP"},
               {plat::alRight, "right", "HP"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Side);
    TBoundsControl* c = Child("auto", false, k.Align);
    // With this option off, docking writes a browser remove of the child followed by addDocked,
    // and the check below holds that order.
    Panel->FControlOptions.Exclude(zol::zoAddChildAfter); // the child is in the container already
    c->DoBeforeLoadCompleted();
    EXPECT_EQ(Flags(c), k.Flags);
    const String text = Take("creation");
    const String child = c->GetThisJSName(), panel = Panel->GetThisJSName();
    EXPECT_THAT(text, HasSubstr("dock:\"" + String(k.Side) + "\""));
    EXPECT_THAT(text, HasSubstr(panel + ".remove(" + child + ",false);"));
    EXPECT_THAT(text, HasSubstr(panel + ".addDocked(" + child + ");"));
    EXPECT_LT(text.find(".remove("), text.find(".addDocked("));
    c->Owner()->Free();
    NextRequest();
  }
}

TEST_F(ClientLayoutTest, DockingTakesTheChildOutOfTheQueueOrNotAtAll) {
  // queued items
  TBoundsControl* c = Child("auto", false, plat::alTop);
  // With zoAddChildAfter on, the child is taken out of the container's queued items instead,
  // logged as "remove item", and no browser remove is written.
  Panel->FControlOptions.Include(zol::zoAddChildAfter);
  c->DoBeforeLoadCompleted();
  EXPECT_THAT(Log(), ::testing::Contains(String("remove item")));
  EXPECT_THAT(Take("queued"), Not(HasSubstr(".remove(")));
  c->Owner()->Free();
  NextRequest();
  // a plain container keeps its items: dock only
  c = Child("auto", false, plat::alTop, String(), String(), true);
  c->DoBeforeLoadCompleted();
  String text = Take("plain");
  EXPECT_THAT(text, HasSubstr("dock:\"top\""));
  EXPECT_THAT(text, Not(HasSubstr("addDocked")));
  // Under the plain container only the position is owned by the browser.
  EXPECT_EQ(Flags(c), "P");
  c->Owner()->Free();
  NextRequest();
  // not docked when switched off
  c = Child("auto", false, plat::alTop);
  // With docking switched off the child gets no dock setting, while other layout settings such as
  // columnWidth still go into its creation.
  c->GetLayoutConfig()->SetDockWhenAligned(false);
  c->GetLayoutConfig()->SetColumnWidth(0.5);
  c->DoBeforeLoadCompleted();
  text = Take("off");
  EXPECT_THAT(text, Not(HasSubstr("dock")));
  EXPECT_THAT(text, HasSubstr("columnWidth:0.5"));
}

TEST_F(ClientLayoutTest, MobileFormsDockAndFlex) {
  // Mobile rows, traced: a side align writes docked with the side; top and bottom own the width,
  // left the height, but right with the IE flag owns only the position; client writes flex:1; a
  // flex of 3 on a top-aligned child writes flex:3 and owns all three.
  const struct {
    const char* Layout;
    plat::TAlign Align;
    int Flex;
    bool IE;
    const char* Flags;
    const char* Config;
  } cases[] = {
      {"vbox", plat::alNone, 0, false, "P", ""},
      {"vbox", plat::alCustom, 0, false, "P", ""},
      {"vbox", plat::alTop, 0, false, "WP", "docked:\"top\""},
      {"vbox", plat::alBottom, 0, false, "WP", "docked:\"bottom\""},
      {"vbox", plat::alLeft, 0, false, "HP", "docked:\"left\""},
      {"vbox", plat::alRight, 0, true, "P", "docked:\"right\""},
      {"vbox", plat::alClient, 0, false, "WHP", "flex:1"},
      {"vbox", plat::alTop, 3, false, "WHP", "flex:3"},
      {"fit", plat::alNone, 0, false, "WHP", ""},
      {"fit", plat::alTop, 0, false, "WP", "docked:\"top\""},
      {"", plat::alNone, 0, false, "P", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(String(k.Layout) + " " + std::to_string(int(k.Align)));
    ZolSession()->IE = k.IE;
    TBoundsControl* c = Child(k.Layout, true, k.Align);
    c->FFlex = k.Flex;
    c->DoBeforeLoadCompleted();
    EXPECT_EQ(Flags(c), k.Flags);
    const String text = Take("creation");
    if (*k.Config) {
      EXPECT_THAT(text, HasSubstr(k.Config));
    } else {
      EXPECT_THAT(text, Not(HasSubstr("docked")));
    }
    c->Owner()->Free();
    NextRequest();
  }
}

TEST_F(ClientLayoutTest, NothingUnderAServerAlignedOrHiddenContainer) {
  TBoundsControl* c = Child("fit", false, plat::alTop);
  // Switched to server alignment after the child was made: the top-aligned child is no longer
  // docked and the browser owns nothing.
  Panel->SetAlignmentControl(zol::zolAlignmentServer);
  EXPECT_FALSE(c->IsDocked());
  c->DoBeforeLoadCompleted();
  EXPECT_EQ(Flags(c), "");
  c->Owner()->Free();
  NextRequest();
  c = Child("fit", false, plat::alNone);
  c->FControlOptions.Include(zol::zoHidden);
  c->DoBeforeLoadCompleted();
  EXPECT_EQ(Flags(c), "");
}

TEST_F(ClientLayoutTest, DockedMeansASideAlignUnderAClientAlignedContainer) {
  // Only the four side aligns count as docked; none, client and custom do not.
  const struct {
    plat::TAlign Align;
    bool Docked;
  } cases[] = {{plat::alNone, false}, {plat::alTop, true},     {plat::alBottom, true}, {plat::alLeft, true},
               {plat::alRight, true}, {plat::alClient, false}, {plat::alCustom, false}};
  for (const auto& k : cases) {
    TBoundsControl* c = Child("auto", false, k.Align);
    EXPECT_EQ(c->IsDocked(), k.Docked) << int(k.Align);
    c->Owner()->Free();
  }
}

// ---- alignment mode

TEST_F(ControlTest, AContainerFollowsItsParentsAlignmentModeUntilItSetsItsOwn) {
  auto* outer = New<TBoundsContainer>("Outer", WebForm);
  auto* inner = New<TBoundsContainer>("Inner", outer);
  auto* frame = New<TTestFrame>("Frame", inner);
  frame->Panel = New<TBoundsContainer>("FramePanel", frame, frame);
  auto* loose = New<TBoundsContainer>("Loose");
  EXPECT_EQ(inner->GetAlignmentControl(), zol::zolAlignmentServer);
  EXPECT_TRUE(inner->GetParentAlignmentControl());

  // The web form stops following and sets client; every container below follows it, the frame's
  // panel through the frame, while the parentless container stays on server.
  WebForm->SetParentAlignmentControl(false);
  WebForm->SetAlignmentControl(zol::zolAlignmentClient);
  EXPECT_EQ(outer->GetAlignmentControl(), zol::zolAlignmentClient);
  EXPECT_EQ(inner->GetAlignmentControl(), zol::zolAlignmentClient);
  EXPECT_EQ(frame->Panel->GetAlignmentControl(), zol::zolAlignmentClient) << "through the frame";
  EXPECT_EQ(loose->GetAlignmentControl(), zol::zolAlignmentServer) << "no parent";

  outer->SetAlignmentControl(zol::zolAlignmentClient);
  // Setting the mode already in effect keeps the container following; setting a different one at
  // 541 makes it stop, and the frame's panel below it follows that.
  EXPECT_TRUE(outer->GetParentAlignmentControl()) << "the mode in effect already";
  inner->SetAlignmentControl(zol::zolAlignmentServer);
  EXPECT_FALSE(inner->GetParentAlignmentControl());
  EXPECT_EQ(inner->GetAlignmentControl(), zol::zolAlignmentServer);
  EXPECT_EQ(frame->Panel->GetAlignmentControl(), zol::zolAlignmentServer);
  WebForm->SetAlignmentControl(zol::zolAlignmentServer);
  EXPECT_EQ(outer->GetAlignmentControl(), zol::zolAlignmentServer);
}

} // namespace controltest
