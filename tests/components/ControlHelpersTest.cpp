// The helpers around the control tree: web containers and the objects that stand for them, the
// render order of children, the desktop tab order, and the ending of instances and children.
#include "ControlTestSupport.h"

#include "components/zolGUIBaseClasses.h"
#include "components/zolGUIUtils.h"
#include "platform/rtl/Format.h"

namespace controltest {

namespace {

// A component built only on the zol base component class, with no control behind it, so the
// instance check has a case that is neither a control nor a plain component.
class TTestNonVisual : public zol::TZolGUIBaseComponent {
  PLAT_CLASS(TTestNonVisual, zol::TZolGUIBaseComponent)
};
PLAT_IMPLEMENT_CLASS(TTestNonVisual, zol::TZolGUIBaseComponent)

// A control whose end puts a new control into its parent, so the parent's count does not drop.
class TTestRespawn : public TTestZolControl {
  PLAT_CLASS(TTestRespawn, TTestZolControl)
public:
  // The replacement control "Next" takes the same owner and parent before the inherited step runs,
  // so the parent gains one control just as this one is about to leave it, and the parent's
  // control count does not fall.
  void BeforeDestruction() override {
    auto* next = plat::NewComponent<plat::TControl>(Owner());
    next->SetName("Next");
    next->SetParent(Parent());
    inherited::BeforeDestruction();
  }
};
PLAT_IMPLEMENT_CLASS(TTestRespawn, TTestZolControl)

std::vector<String> Names(const std::vector<plat::TComponent*>& Components) {
  // Collects the names in the order given, so the lists can be compared as plain text and a failed
  // check shows readable names.
  std::vector<String> names;
  for (plat::TComponent* c : Components)
    names.push_back(c->Name());
  return names;
}

} // namespace

// zolGetZolParent maps a form to its web form, a frame to its panel, and the panel and web form to
// themselves; a plain zol control, a plain component and nullptr give nullptr. zolGetSelf goes the
// other way, and it only knows the frame while frame->Panel points at the panel.
TEST_F(ControlTest, TheWebContainerOfFormsFramesAndContainers) {
  auto* frame = New<TTestFrame>("Frame", WebForm);
  auto* panel = New<TTestContainer>("Panel", nullptr, frame);
  frame->Panel = panel;
  auto* plain = New<TTestZolControl>("Plain", WebForm);
  auto* other = New<plat::TComponent>("Other");

  EXPECT_EQ(zol::zolGetZolParent(Form), WebForm);
  EXPECT_EQ(zol::zolGetZolParent(frame), panel);
  EXPECT_EQ(zol::zolGetZolParent(panel), panel);
  EXPECT_EQ(zol::zolGetZolParent(WebForm), WebForm);
  EXPECT_EQ(zol::zolGetZolParent(plain), nullptr);
  EXPECT_EQ(zol::zolGetZolParent(other), nullptr);
  EXPECT_EQ(zol::zolGetZolParent(nullptr), nullptr);

  EXPECT_EQ(zol::zolGetSelf(WebForm), Form);
  EXPECT_EQ(zol::zolGetSelf(panel), frame);
  EXPECT_EQ(zol::zolGetSelf(plain), plain);
  EXPECT_EQ(zol::zolGetSelf(other), other);
  // Clearing the link is enough to break the mapping: the panel then stands only for itself.
  frame->Panel = nullptr;
  EXPECT_EQ(zol::zolGetSelf(panel), panel);
}

TEST_F(ControlTest, DestroyInstanceEndsTheFormOrFrameThatAWebFormOrPanelStandsFor) {
  TControlTestForm* dialog = NewForm("Dialog");
  auto* frame = New<TTestFrame>("Frame", WebForm);
  frame->Panel = New<TTestContainer>("Panel", nullptr, frame);
  auto* plain = New<TTestZolControl>("Plain", WebForm);
  // The count is read before any instance is ended, so a drop of exactly one shows that only the
  // dialog left Root.
  const int forms = Root->ComponentCount();

  // Ending the dialog's web form ends the dialog form itself, and ending the frame's panel ends
  // the frame; a plain control is ended directly, and nullptr is accepted without effect.
  zol::DestroyInstance(dialog->WebForm);
  EXPECT_EQ(Root->ComponentCount(), forms - 1);
  zol::DestroyInstance(frame->Panel);
  EXPECT_EQ(Form->FindComponent("Frame"), nullptr);
  zol::DestroyInstance(plain);
  EXPECT_EQ(Form->FindComponent("Plain"), nullptr);
  zol::DestroyInstance(nullptr);
  EXPECT_EQ(Alive(), 1);
}

// The expected result is only possible if removal stops once the count no longer falls. On the
// first call, ending Respawn brings in Next, the count stays at 2, and First is left alone. On the
// second call nothing is replaced, so both controls go.
TEST_F(ControlTest, RemovingControlsStopsWhenTheCountNoLongerDrops) {
  auto* panel = New<TTestContainer>("Panel", WebForm);
  New<TTestZolControl>("First", panel);
  New<TTestRespawn>("Respawn", panel);
  zol::zolRemoveControls(panel);
  ASSERT_EQ(panel->ControlCount(), 2);
  EXPECT_EQ(panel->Controls(0)->Name(), "First");
  EXPECT_EQ(panel->Controls(1)->Name(), "Next");
  zol::zolRemoveControls(panel);
  EXPECT_EQ(panel->ControlCount(), 0);
}

TEST_F(ControlTest, ComponentInstancesAreControlsAndTheNonVisualComponents) {
  // Any control, whether zol or plain, and any zol base component counts as an instance; a plain
  // TComponent and nullptr do not.
  EXPECT_TRUE(zol::IsZolCmpInstance(New<TTestZolControl>("Btn", WebForm)));
  EXPECT_TRUE(zol::IsZolCmpInstance(New<plat::TControl>("Plain")));
  EXPECT_TRUE(zol::IsZolCmpInstance(New<TTestNonVisual>("NonVisual")));
  EXPECT_FALSE(zol::IsZolCmpInstance(New<plat::TComponent>("Other")));
  EXPECT_FALSE(zol::IsZolCmpInstance(nullptr));
}

TEST_F(ControlTest, ChildrenComeInCreationOrderThenByPositionThenTheNonVisualOnes) {
  auto* frame = New<TTestFrame>("Frame", WebForm);
  auto place = [&](const String& Name, int Left, int Top) {
    auto* c = New<plat::TControl>(Name, frame, frame);
    c->SetBounds(Left, Top, 10, 10);
  };
  auto ordered = [&](const String& Name, int Order) {
    New<TTestBareControl>(Name, frame, frame)->SetCreateOrder(Order);
  };
  // Children of the frame that are owned by the frame. Controls with a create order come first,
  // sorted by that order, and equal orders keep their creation order (SecondA before SecondB).
  // Positioned controls follow, then the non-visual components in creation order.
  place("Thirty", 3, 30);
  ordered("SecondA", 2);
  place("MinusFive", 1, -5);
  ordered("First", 1);
  place("TenA", -20, 10);
  New<plat::TComponent>("NonVisual1", nullptr, frame);
  place("TenB", 4, 10);
  ordered("SecondB", 2);
  place("MinusTwenty", 2, -20);
  // Parented to the frame but owned by Form, so it shows up only when Form is the root.
  New<plat::TControl>("Foreign", frame, Form);
  New<plat::TComponent>("NonVisual2", nullptr, frame);
  // As text, -5 becomes -00000005, which sorts before -00000020. That matches the vertical case
  // below, where MinusFive (top -5) comes before MinusTwenty (top -20). In the same way TenA (left
  // -20) comes before TenB (left 4) at equal top.
  EXPECT_EQ(plat::Format("%0.8d", {-5}), "-00000005");

  struct Case {
    zol::TZolSortControls Sort;
    plat::TComponent* Root;
    std::vector<String> Expected;
  };
  const std::vector<Case> cases = {
      {zol::zolSortVertical,
       frame,
       {"First", "SecondA", "SecondB", "MinusFive", "MinusTwenty", "TenA", "TenB", "Thirty", "NonVisual1",
        "NonVisual2"}},
      {zol::zolSortHorizontal,
       frame,
       {"First", "SecondA", "SecondB", "TenA", "MinusFive", "MinusTwenty", "Thirty", "TenB", "NonVisual1",
        "NonVisual2"}},
      {zol::zolSortNone,
       frame,
       {"First", "SecondA", "SecondB", "Thirty", "MinusFive", "TenA", "TenB", "MinusTwenty", "NonVisual1",
        "NonVisual2"}},
      {zol::zolSortNone, Form, {"Foreign"}},
  };
  for (const Case& c : cases) {
    std::vector<plat::TComponent*> got;
    zol::GetChildrenOrderHelper(
        frame, [&](plat::TComponent* child) { got.push_back(child); }, c.Root, c.Sort);
    // The sort kind is streamed as a number so that a failing case can be identified.
    EXPECT_EQ(Names(got), c.Expected) << int(c.Sort);
  }
}

TEST_F(ControlTest, TheDesktopTabOrderTakesTheMirrorControlsInTabOrderAndWalksIntoFrames) {
  auto* parent = New<TTestContainer>("Parent", WebForm);
  auto visual = [&](const String& Name) { return New<plat::TWinControl>(Name, nullptr, Root); };
  auto mirror = [&](const String& Name, plat::TWinControl* In, int TabOrder,
                    std::vector<plat::TWinControl*> Visuals) {
    auto* c = New<TTestBareControl>(Name, In);
    c->SetTabOrder(TabOrder);
    c->Visuals = std::move(Visuals);
    return c;
  };
  auto* frame = New<TTestFrame>("Frame", parent);
  mirror("InFrame", frame, 0, {visual("f")});
  auto* first = mirror("T1", parent, 2, {visual("a")});
  mirror("T2", parent, 1, {visual("b"), visual("c")});
  mirror("Hidden", parent, 0, {visual("d")})->SetVisible(false);
  mirror("NoStop", parent, 0, {visual("e")})->SetTabStop(false);
  mirror("NoVisuals", parent, 0, {});
  auto* holder = New<plat::TWinControl>("Holder", parent, first);
  mirror("InHolder", holder, 0, {visual("g")});

  std::vector<plat::TWinControl*> list;
  // In the expected list, the frame is walked first and gives "f". T2 (tab order 1) gives b and c,
  // then T1 (tab order 2) gives a, then the mirror inside Holder gives g. Hidden, NoStop and
  // NoVisuals add nothing.
  zol::ArrangeVCLTabs(parent, list);
  EXPECT_EQ(Names({list.begin(), list.end()}), (std::vector<String>{"f", "b", "c", "a", "g"}));
}

TEST_F(ControlTest, AContainerAnswersTheSpecialIdsOfItselfOrTheNearestContainerAbove) {
  auto* sheet = New<TTestSheet>("Sheet", WebForm);
  sheet->SheetId1 = "tabs";
  auto* inner = New<TTestContainer>("Inner", sheet);
  String id1, id2;
  // Inner has no id of its own and answers with the sheet's id, the nearest container above it.
  // The web form has none, so it answers false. id2 is not checked.
  EXPECT_TRUE(inner->HasSpecialId(id1, id2));
  EXPECT_EQ(id1, "tabs");
  EXPECT_TRUE(sheet->HasSpecialId(id1, id2));
  EXPECT_FALSE(WebForm->HasSpecialId(id1, id2));
}

} // namespace controltest
