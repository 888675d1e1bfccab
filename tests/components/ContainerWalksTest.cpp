// The render-phase walks of containers: which components a walk visits, components created or
// freed by a phase handler, the session's component-added flag and the once-only notice before
// the first load walk.
#include "ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace controltest {

PLAT_IMPLEMENT_CLASS(TWalkContainer, zol::TZolContainer)
PLAT_IMPLEMENT_CLASS(TPhaseProbe, TTestZolControl)

namespace {

using Lines = std::vector<String>;

// Filters the shared Log by substring; for example, " load " keeps lines like "P2 load 1" and
// drops the other phases.
Lines entriesWith(const String& Word) {
  Lines out;
  for (const String& line : Log())
    if (line.find(Word) != String::npos)
      out.push_back(line);
  return out;
}

class ContainerWalksTest : public ControlTest {
protected:
  // The form's load pass as the web form runs it: repeated while a pass added components.
  int RunLoadPasses() {
    // The flag is cleared before each pass so that only additions made during that pass trigger
    // another. The cap of 10 stops a handler that always adds from looping forever. A pass that
    // adds nothing returns 1.
    int passes = 0;
    do {
      ZolSession()->ComponentAdded = false;
      WebForm->DoBeforeLoadCompleted();
      WebForm->DoLoadCompleted(true);
      ++passes;
    } while (ZolSession()->ComponentAdded && passes < 10);
    return passes;
  }
};

} // namespace

TEST_F(ContainerWalksTest, EveryPhaseReachesTheFormsComponentsButNotTheWebFormItself) {
  New<TPhaseProbe>("A", WebForm);
  New<TPhaseProbe>("B", WebForm);
  Log().clear();
  // DoBeforeLoadCompleted produces both the "before" and the "render" lines. Each phase reaches A
  // and then B before the next phase starts.
  WebForm->DoBeforeLoadCompleted();
  WebForm->DoLoadCompleted(true);
  WebForm->DoRenderCompleted();
  WebForm->DoAfterLoadCompleted(true);
  WebForm->DoFinalLoadCompleted(true);
  EXPECT_EQ(Log(), (Lines{"A before", "B before", "A render", "B render", "A load 1", "B load 1",
                          "A rendered", "B rendered", "A after 1", "B after 1", "A final 1", "B final 1"}));
  Take("first render");

  // Later requests: the per-request phases go on to the components with NoAjax false.
  NextRequest(true);
  Log().clear();
  WebForm->DoBeforeAjaxHandle();
  WebForm->DoAfterLoadCompleted(false);
  WebForm->DoFinalLoadCompleted(false);
  EXPECT_EQ(Log(), (Lines{"A handle", "B handle", "A after 0", "B after 0", "A final 0", "B final 0"}));
  Take("request");
}

TEST_F(ContainerWalksTest, AComponentCreatedDuringAWalkIsVisitedAndThePassRepeats) {
  auto* a = New<TPhaseProbe>("A", WebForm);
  New<TPhaseProbe>("B", WebForm);
  TPhaseProbe* late = nullptr;
  // The guard stops A's handler from making a second Late when RunLoadPasses walks A again.
  a->OnLoad = [&] {
    if (!late)
      late = New<TPhaseProbe>("Late", WebForm);
  };
  Log().clear();
  ZolSession()->ComponentAdded = false;
  WebForm->DoBeforeLoadCompleted();
  WebForm->DoLoadCompleted(true);
  ASSERT_NE(late, nullptr);
  EXPECT_TRUE(ZolSession()->ComponentAdded);
  // Late is loaded in the same walk, exactly once, but it stays loading because its before-step
  // never ran. The next pass finishes it and adds nothing, so it is the only pass.
  EXPECT_EQ(entriesWith("Late load"), (Lines{"Late load 1"}));
  EXPECT_TRUE(late->GetIsLoading()) << "a component not yet prepared waits for the next pass";

  EXPECT_EQ(RunLoadPasses(), 1);
  EXPECT_FALSE(late->GetIsLoading());
  EXPECT_FALSE(ZolSession()->ComponentAdded);
  Take("passes");
}

TEST_F(ContainerWalksTest, AComponentFreedByAHandlerIsNotTouchedAndTheRestAreVisited) {
  struct Case {
    const char* Label;
    int Freer;  // index of the probe whose handler frees
    int Victim; // index of the probe it frees
  };
  // Worked cases: P1 frees P3 before P3 is reached, so P3 never loads. P2 frees P0, which has
  // already loaded, so all four lines appear. P1 frees itself after its line is written. This
  // gives the rule used below: a victim's line is expected only when it is at or before the freer.
  const Case cases[] = {{"a later one", 1, 3}, {"an earlier one", 2, 0}, {"itself", 1, 1}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    auto* form = NewForm("F" + std::to_string(n++));
    auto* webForm = static_cast<TControlTestWebForm*>(form->WebForm);
    std::vector<TPhaseProbe*> probes;
    for (int i = 0; i < 4; ++i)
      probes.push_back(New<TPhaseProbe>("P" + std::to_string(i), webForm, form));
    TPhaseProbe* victim = probes[size_t(c.Victim)];
    // The pointer is captured by value, so the handler does not depend on the loop's vector.
    probes[size_t(c.Freer)]->OnLoad = [victim] { victim->Free(); };
    Log().clear();
    webForm->DoBeforeLoadCompleted();
    webForm->DoLoadCompleted(true);
    Lines loaded = entriesWith(" load ");
    Lines expected;
    for (int i = 0; i < 4; ++i)
      if (i != c.Victim || c.Victim <= c.Freer)
        expected.push_back("P" + std::to_string(i) + " load 1");
    EXPECT_EQ(loaded, expected);
    // Every probe that survives has finished loading; the victim is skipped because it no longer
    // exists.
    for (int i = 0; i < 4; ++i) {
      if (i != c.Victim) {
        EXPECT_FALSE(probes[size_t(i)]->GetIsLoading()) << i;
      }
    }
    Take(c.Label);
  }
}

TEST_F(ContainerWalksTest, TheNoticeBeforeTheFirstLoadWalkComesOnce) {
  auto* a = New<TPhaseProbe>("A", WebForm);
  // A's Heard is the notice handler. Clearing the log after the before-step leaves only the notice
  // and the two load walks, and the notice appears once, ahead of the first one.
  WebForm->SetOnBeforeComponentsLoadCompleted(plat::TNotifyEvent(a, &TPhaseProbe::Heard));
  WebForm->DoBeforeLoadCompleted();
  Log().clear();
  WebForm->DoLoadCompleted(true);
  WebForm->DoLoadCompleted(true);
  EXPECT_EQ(Log(), (Lines{"heard WebForm", "A load 1", "A load 1"}));
  Take("loads");
}

TEST_F(ContainerWalksTest, TheSessionHearsOfAddedFrameworkComponentsOnly) {
  ZolSession()->ComponentAdded = false;
  // A plain component owned by the form leaves the flag down; a web control and a web component
  // each raise it.
  plat::NewComponent<plat::TComponent>(Form);
  EXPECT_FALSE(ZolSession()->ComponentAdded) << "a plain component";
  New<TTestZolControl>("X");
  EXPECT_TRUE(ZolSession()->ComponentAdded) << "a web control";
  ZolSession()->ComponentAdded = false;
  New<TTestImageList>("Images");
  EXPECT_TRUE(ZolSession()->ComponentAdded) << "a web component";
  Take("creation");
}

TEST_F(ContainerWalksTest, APanelWalksTheComponentsOfItsOwnerControl) {
  auto* frame = New<TTestFrame>("Frame", WebForm);
  // The panel and InFrame are owned by the frame. OnForm sits on the web form, so no walk of the
  // frame should reach it.
  auto* panel = New<TWalkContainer>("Panel", frame, frame);
  frame->Panel = panel;
  New<TPhaseProbe>("InFrame", panel, frame);
  New<TPhaseProbe>("OnForm", WebForm);
  Log().clear();
  panel->DoBeforeLoadCompleted();
  // The panel itself owns nothing, so its own walk logs nothing.
  EXPECT_EQ(Log(), Lines{}) << "without an owner control the panel walks its own components";
  panel->SetOwnerControl(frame);
  panel->DoBeforeLoadCompleted();
  // With the frame as owner control, the walk covers the frame's components, which gives only
  // InFrame's lines.
  EXPECT_EQ(Log(), (Lines{"InFrame before", "InFrame render"}));
  Take("creation");
}

} // namespace controltest
