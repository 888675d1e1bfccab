// When a control's end writes browser statements, the order in which a tree goes, and a deep
// tree's teardown.
#include "ControlTestSupport.h"

#include "bridge/Ext.h"
#include "platform/rtl/SysUtils.h"

#include <functional>

namespace controltest {

namespace {

// The statement expected when a control's end writes its destruction: its browser name followed by
// .destroy();.
String Destroys(zol::TZolControl* Control) {
  return Control->GetThisJSName() + ".destroy();";
}

} // namespace

TEST_F(ControlTest, AControlsEndWritesItsDestructionExactlyWhenItsBrowserObjectsWouldStay) {
  // Make builds the control the case frees and appends, in order, each control whose destruction
  // the free should write; an empty list means nothing is written.
  struct Case {
    const char* Label;
    bool Ajax;
    // Makes the control to free; Expected names the controls whose destruction is written.
    std::function<zol::TZolControl*(std::vector<zol::TZolControl*>& Expected)> Make;
  };
  auto rendered = [this](zol::TZolControl* c) {
    static_cast<TTestZolControl*>(c)->MarkRendered();
    return c;
  };
  // Traced: a rendered control writes its destruction in either kind of request, one never
  // rendered only in an Ajax request; a browser-destroyed control, a terminated session, a control
  // with no web form, a freed web form and an object that ends itself write nothing; a container
  // writes only its own, unless a child forces its own first.
  const std::vector<Case> cases = {
      {"rendered", false,
       [&](auto& e) { return e.emplace_back(rendered(New<TTestZolControl>("Btn", WebForm))); }},
      {"rendered, Ajax", true,
       [&](auto& e) { return e.emplace_back(rendered(New<TTestZolControl>("Btn", WebForm))); }},
      {"never rendered", false, [&](auto&) { return New<TTestZolControl>("Btn", WebForm); }},
      {"never rendered, Ajax", true,
       [&](auto& e) { return e.emplace_back(New<TTestZolControl>("Btn", WebForm)); }},
      {"destroyed by the browser", true,
       [&](auto&) {
         auto* c = New<TTestZolControl>("Btn", WebForm);
         c->MarkAutoDestroy();
         return rendered(c);
       }},
      {"terminated session", true,
       [&](auto&) {
         ZolSession()->Terminated = true;
         return rendered(New<TTestZolControl>("Btn", WebForm));
       }},
      {"without a web form", true,
       [&](auto&) { return rendered(New<TTestZolControl>("Btn", nullptr, Root)); }},
      {"a web form", true,
       [&](auto&) {
         TControlTestForm* form = NewForm("Dialog");
         static_cast<TControlTestWebForm*>(form->WebForm)->MarkRendered();
         rendered(New<TTestZolControl>("Btn", form->WebForm, form));
         return form->WebForm;
       }},
      {"a container with children", true,
       [&](auto& e) {
         auto* panel = New<TTestContainer>("Panel", WebForm);
         panel->MarkRendered();
         rendered(New<TTestZolControl>("Inner", panel));
         rendered(New<TTestZolControl>("Other", panel));
         return e.emplace_back(panel);
       }},
      {"a child that insists", true,
       [&](auto& e) {
         auto* panel = New<TTestContainer>("Panel", WebForm);
         panel->MarkRendered();
         auto* child = rendered(New<TTestZolControl>("Inner", panel));
         child->GetJSControl()->SetJSForceDestroy(true);
         e.push_back(child);
         return e.emplace_back(panel);
       }},
      {"an object that ends itself", true,
       [&](auto&) {
         auto* c = rendered(New<TTestZolControl>("Btn", WebForm));
         c->GetJSControl()->SetJSAutoDestroy(true);
         return c;
       }},
  };
  for (const Case& c : cases) {
    std::vector<zol::TZolControl*> expected;
    zol::TZolControl* control = c.Make(expected);
    // The request begins after Make, and the expected text is joined in the order Make listed the
    // controls, child before panel.
    NextRequest(c.Ajax);
    String statements;
    for (zol::TZolControl* e : expected)
      statements += Destroys(e);
    control->Free();
    EXPECT_EQ(Take(c.Label), statements) << c.Label;
    // The terminated-session case sets this on the shared session, so it is reset after every
    // case.
    ZolSession()->Terminated = false;
  }
}

TEST_F(ControlTest, AFormThatGoesWritesNoStatementForItsControls) {
  TControlTestForm* dialog = NewForm("Dialog");
  auto* panel = New<TTestContainer>("Panel", dialog->WebForm, dialog);
  New<TTestZolControl>("Btn", panel, dialog)->MarkRendered();
  New<TTestZolControl>("Other", dialog->WebForm, dialog)->MarkRendered();
  panel->MarkRendered();
  NextRequest(true);
  // Freeing the whole form writes nothing for the panel or the controls on it, though all were
  // rendered and the request is Ajax.
  dialog->Free();
  EXPECT_EQ(Take("the form goes"), "");
}

TEST_F(ControlTest, AControlLeavesItsContainerBeforeItGoesAndChildrenGoLastFirst) {
  auto* panel = New<TTestContainer>("Panel", WebForm);
  for (const char* name : {"A", "B", "C"})
    New<TTestZolControl>(name, panel);
  New<TTestZolControl>("Owned", panel, panel);
  Log().clear();
  panel->Free();
  // Panel leaves the web form before its own end runs; then the control it owns goes, and its
  // children in the reverse of their making, C before B before A.
  EXPECT_EQ(Log(), (std::vector<String>{"WebForm removes Panel", "end Panel", "end Owned", "end C", "end B",
                                        "end A"}));
  EXPECT_EQ(WebForm->ControlCount(), 0);
}

TEST_F(ControlTest, AControlThatIsFreedNoticesItsGoingAndItsContainersGoing) {
  auto* panel = New<TTestContainer>("Panel", WebForm);
  auto* c = New<TTestZolControl>("Btn", panel);
  EXPECT_FALSE(c->GetIsDestroying());
  EXPECT_FALSE(panel->GetIsDestroying());
  // Marking the web form is enough for a control two levels below to report that it is being
  // destroyed.
  WebForm->MarkedDestroying = true;
  EXPECT_TRUE(c->GetIsDestroying());
  WebForm->MarkedDestroying = false;
}

// Built in depth, with siblings at every level, then ended from the top: each control goes once,
// and only the control that was freed writes its destruction.
TEST_F(ControlTest, ADeepTreeGoesCleanly) {
  // Each level adds a container and three leaves, four controls, so 60 levels give 1 + 240 alive
  // at the start.
  constexpr int kDepth = 60;
  std::vector<TTestContainer*> levels;
  plat::TWinControl* parent = WebForm;
  for (int level = 0; level < kDepth; ++level) {
    auto* container = New<TTestContainer>("Level" + std::to_string(level), parent);
    container->MarkRendered();
    for (int i = 0; i < 3; ++i)
      New<TTestZolControl>("Leaf" + std::to_string(level) + "_" + std::to_string(i), container)
          ->MarkRendered();
    levels.push_back(container);
    parent = container;
  }
  EXPECT_EQ(Alive(), 1 + kDepth * 4);
  NextRequest(true);
  const String expected = Destroys(levels[kDepth / 2]);
  // Freeing level 30 writes only its own destruction and takes levels 30 to 59 with it, 120
  // controls, leaving 1 + 30 * 4 = 121; level 29 keeps its three leaves.
  levels[kDepth / 2]->Free();
  EXPECT_EQ(Take("half the tree"), expected);
  EXPECT_EQ(Alive(), 1 + kDepth / 2 * 4);
  EXPECT_EQ(levels[kDepth / 2 - 1]->ControlCount(), 3);
  Form->Free();
  // Cleared because the form it pointed to is gone; the rest of the tree went with it, writing
  // nothing.
  Form = nullptr;
  EXPECT_EQ(Take("the rest"), "");
  EXPECT_EQ(Alive(), 0);
}

} // namespace controltest
