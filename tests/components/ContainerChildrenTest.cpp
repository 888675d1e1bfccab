// Children of containers and their browser objects: the queue of the first render and its
// order, adding and removing after the render, parking in a desktop form's window, re-parenting
// and the mark that the form's tab numbers must be sent again.
#include "ContainerTestSupport.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace controltest {

namespace {

using Lines = std::vector<String>;

// A control that sorts by a page index of its own before the creation order.
class TPagedProbe : public TPhaseProbe {
  // The aux sort id comes before the creation order, so a Page of −1 puts this control ahead of
  // controls made earlier.
  PLAT_CLASS(TPagedProbe, TPhaseProbe)
public:
  int GetAuxSortId() override { return Page; }
  int Page = 0;
};

PLAT_IMPLEMENT_CLASS(TPagedProbe, TPhaseProbe)

// Names in Text ("{Name}") become the browser names of the controls.
String Names(String Text, std::initializer_list<zol::TZolControl*> Controls) {
  // Replaces every "{Name}" placeholder with that control's browser name.
  for (zol::TZolControl* c : Controls)
    Text = plat::StringReplace(Text, "{" + c->Name() + "}", c->GetThisJSName(),
                               {plat::TReplaceFlag::rfReplaceAll});
  return Text;
}

// The browser name of an object as the response shows it.
String Shown(zol::TExtObject* Obj) {
  String name = Obj->JSName();
  // Strips the '\4' characters from the stored name, since the response text does not contain
  // them.
  std::erase(name, '\4');
  return name;
}

class ContainerChildrenTest : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    // Panel's creation output is taken and the log cleared, so each test starts with an empty log
    // and buffer.
    Panel = New<TWalkContainer>("Panel", WebForm);
    Take("panel");
    Log().clear();
  }
  // Panel, the web form and the controls given pass their first render.
  void RenderAll(std::initializer_list<TWalkContainer*> Containers,
                 std::initializer_list<TTestZolControl*> Controls) {
    // InsertItems flushes each container's queue before it is marked rendered. A fresh ajax
    // request and an empty log follow.
    WebForm->MarkRendered();
    for (TWalkContainer* c : Containers) {
      c->InsertItems();
      c->MarkRendered();
    }
    for (TTestZolControl* c : Controls)
      c->MarkRendered();
    NextRequest(true);
    Log().clear();
  }
  TWalkContainer* Panel = nullptr;
};

} // namespace

TEST_F(ContainerChildrenTest, AContainerTakesChildrenAndAddsThemAfterItsCreation) {
  EXPECT_TRUE(Panel->ControlStyle().Contains(plat::csAcceptsControls));
  EXPECT_TRUE(Panel->FControlOptions.Contains(zol::zoAddChildAfter));
  EXPECT_TRUE(Panel->GetParentAlignmentControl());
  EXPECT_EQ(Panel->GetContainerWinControl(), Panel);
  EXPECT_EQ(WebForm->GetContainerWinControl(), WebForm)
      << "a web form whose form is no windowed control holds its children itself";
}

TEST_F(ContainerChildrenTest, QueuedObjectsGoInOneAddInSortOrder) {
  // Created C, A, B (creation ids rising), inserted B, A, C; X sorts first by its page index;
  // an object without a control goes last.
  auto* c = New<TPhaseProbe>("C");
  auto* a = New<TPhaseProbe>("A");
  auto* b = New<TPhaseProbe>("B");
  auto* x = New<TPagedProbe>("X");
  x->Page = -1;
  Take("creation");
  zol::TExtObject* loose = NewProxy("Ext.Component", true);
  Take("loose object");
  // The insert hooks run in insertion order: B, the loose object, A, C, then X. The add statement
  // instead uses sort order: X by its page, then C, A, B by creation, and the control-less object
  // last.
  b->SetParent(Panel);
  Panel->InsertJSControl(loose);
  a->SetParent(Panel);
  c->SetParent(Panel);
  x->SetParent(Panel);
  EXPECT_EQ(Take("queued"), "") << "nothing is sent while the panel's first render is pending";
  EXPECT_EQ(Log(), (Lines{"B before insert", "B inserted", "A before insert", "A inserted", "C before insert",
                          "C inserted", "X before insert", "X inserted"}));
  // Sets the before-render flag, so DoBeforeRender flushes the queue as a first render would.
  Panel->FIsBeforeRender = true;
  Panel->DoBeforeRender();
  EXPECT_EQ(Take("items"),
            Names("{Panel}.add([{X},{C},{A},{B}," + Shown(loose) + "]);", {Panel, x, c, a, b}));
  Panel->InsertItems();
  EXPECT_EQ(Take("again"), "") << "the queue is emptied";
}

TEST_F(ContainerChildrenTest, AContainerThatTakesItsChildrenAsItemsRelocatesTheirCreation) {
  auto* other = New<TWalkContainer>("Other", WebForm);
  // Switches the container from adding after creation to taking its children as config items.
  other->FControlOptions.Exclude(zol::zoAddChildAfter);
  other->FControlOptions.Include(zol::zoAddChildToItems);
  auto* b = New<TPhaseProbe>("B");
  auto* a = New<TPhaseProbe>("A");
  a->SetParent(other);
  b->SetParent(other);
  other->InsertItems();
  const String container = other->GetJSControl()->JSName();
  // B is relocated first even though A got its parent first, because relocation follows the
  // creation order.
  EXPECT_EQ(ZolSession()->Relocations,
            (Lines{"relocate " + b->GetJSControl()->JSName() + " before " + container,
                   "relocate " + a->GetJSControl()->JSName() + " before " + container}))
      << "in creation order";
  other->DoAfterLoadCompleted(true); // the collected config arrays are written
  const String sent = Take("items");
  EXPECT_NE(sent.find(Names("items:[{B},{A}]", {a, b})), String::npos) << sent;
  EXPECT_EQ(sent.find(".add("), String::npos);
}

TEST_F(ContainerChildrenTest, AfterTheRenderAChildIsAddedAtOnceAndShownWhenItWasHidden) {
  auto* k = New<TPhaseProbe>("K", Panel);
  RenderAll({Panel}, {k});
  // Still false after the render. Adding a child is what sets it.
  EXPECT_FALSE(WebForm->ForceRenderTabs());
  auto* fresh = New<TPhaseProbe>("Fresh");
  Take("fresh");
  fresh->SetParent(Panel);
  EXPECT_EQ(Take("add"), Names("{Panel}.add({Fresh});", {Panel, fresh}));
  EXPECT_TRUE(WebForm->ForceRenderTabs()) << "the form's tab numbers go again";
}

TEST_F(ContainerChildrenTest, ARemovedChildIsHiddenParkedAndShownWhereItGoesNext) {
  struct Case {
    const char* Label;
    bool Desktop;
    String Removed;
  };
  // With a desktop window container, the removed control is parked in that window. Otherwise it is
  // only hidden.
  const Case cases[] = {
      {"desktop form", true, "{Panel}.remove({K},false);{K}.hide();{Win}.add({K});"},
      {"other form", false, "{Panel}.remove({K},false);{K}.hide();"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    // Names differ per pass because the first pass's objects stay on the form.
    auto* other = New<TWalkContainer>(String("Other") + (c.Desktop ? "D" : "O"), WebForm);
    auto* k = New<TPhaseProbe>(String("K") + (c.Desktop ? "D" : "O"), Panel);
    zol::TExtContainer* window = c.Desktop ? New<TWalkContainer>("Win")->GetContainer() : nullptr;
    WebForm->WindowContainer = window;
    RenderAll({Panel, other}, {k});
    k->SetParent(nullptr);
    String expected = plat::StringReplace(Names(c.Removed, {Panel}), "{K}", k->GetThisJSName(),
                                          {plat::TReplaceFlag::rfReplaceAll});
    if (window)
      expected = plat::StringReplace(expected, "{Win}", Shown(window), {plat::TReplaceFlag::rfReplaceAll});
    EXPECT_EQ(Take("removed"), expected);
    EXPECT_EQ(Log(), Lines{k->Name() + " removed"});
    EXPECT_TRUE(WebForm->ForceRenderTabs());
    EXPECT_TRUE(k->GetJSControl()->Hidden());

    // The flag is reset so the re-add can be seen to set it again.
    WebForm->SetForceRenderTabs(false);
    k->SetParent(other);
    EXPECT_EQ(Take("back"),
              other->GetThisJSName() + ".add(" + k->GetThisJSName() + ");" + k->GetThisJSName() + ".show();");
    EXPECT_FALSE(k->GetJSControl()->Hidden());
    EXPECT_TRUE(WebForm->ForceRenderTabs());

    // Moving straight to another container: no removal, the new container adds it.
    Log().clear();
    // The hooks log a removal and an insertion, but the browser gets only the new add, with no
    // remove or hide.
    k->SetParent(Panel);
    EXPECT_EQ(Take("moved"), Panel->GetThisJSName() + ".add(" + k->GetThisJSName() + ");");
    EXPECT_EQ(Log(), (Lines{k->Name() + " removed", k->Name() + " before insert", k->Name() + " inserted"}));
    WebForm->WindowContainer = nullptr;
  }
}

TEST_F(ContainerChildrenTest, AChildLeavingBeforeThePanelsRenderLeavesTheQueue) {
  auto* a = New<TPhaseProbe>("A", Panel);
  auto* b = New<TPhaseProbe>("B", Panel);
  Take("creation");
  // A leaves before the first render. It is hidden and dropped from the queue, so the add lists
  // only B.
  a->SetParent(nullptr);
  Panel->InsertItems();
  EXPECT_EQ(Take("items"), Names("{A}.hide();{Panel}.add([{B}]);", {Panel, a, b}));
}

TEST_F(ContainerChildrenTest, AChildWithTheDontInsertMarkStaysOutOfTheBrowserContainer) {
  auto* k = New<TPhaseProbe>("K");
  // With this flag, parenting and unparenting write nothing and run no insert or remove hooks.
  k->FDontInsertJSControl = true;
  RenderAll({Panel}, {k});
  k->SetParent(Panel);
  k->SetParent(nullptr);
  EXPECT_EQ(Take("nothing"), "");
  EXPECT_EQ(Log(), Lines{});
}

TEST_F(ContainerChildrenTest, InsertChildAndRemoveChildTakeControlsAndFramesOnly) {
  auto* k = New<TPhaseProbe>("K");
  auto* frame = New<TTestFrame>("Frame");
  auto* plain = plat::NewComponent<plat::TComponent>(Form);
  // InsertChild and RemoveChild return the child they moved, and nullptr for a component that is
  // neither a control nor a frame.
  EXPECT_EQ(Panel->InsertChild(k), k);
  EXPECT_EQ(k->Parent(), Panel);
  EXPECT_EQ(Panel->InsertChild(frame), frame);
  EXPECT_EQ(frame->Parent(), Panel);
  EXPECT_EQ(Panel->InsertChild(plain), nullptr);
  EXPECT_EQ(Panel->RemoveChild(k), k);
  EXPECT_EQ(k->Parent(), nullptr);
  EXPECT_EQ(Panel->RemoveChild(frame), frame) << "a frame's own class decides what no parent means";
  EXPECT_EQ(Panel->RemoveChild(plain), nullptr);
  // Hands the moves' output to the node check at the end of the test.
  Take("moves");
}

} // namespace controltest
