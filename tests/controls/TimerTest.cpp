// The timer on a real session's form: the runner and task of its first render, the task body of
// each combination of its settings, start and stop, the ticks the browser posts (run once,
// chained, for a disabled or destroyed timer, beside a running sequenced request) and its
// destruction, also by its own handler.
#include "controls/TimerLabelTestSupport.h"

#include "server/RoutingTestSupport.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

namespace {

using namespace timerlabeltest;
using buttontest::Has;
using buttontest::THook;
using zol::String;

// The statements of a timer's browser objects, for the runner N and the task T.
struct TNames {
  String N;
  String T;
  // The try/catch keeps a failing stopAll from raising an error in the browser.
  String Stop() const { return "try{" + N + ".stopAll()}catch(e){};"; }
  String Start() const { return N + ".start(" + T + ");" + T + ".taskRunTime=" + T + ".taskStartTime;"; }
  String Unregister() const { return "zolVars._timers[\"" + N + "\"]=null;"; }
};

TNames namesOf(zol::TZolTimer* Timer) {
  return {TimerLabelTest::Runner(Timer), TimerLabelTest::Task(Timer)};
}

// The default client event as the page writes it, with its four lines on one line.
const String kDefaultClientEvent = "function(sender) {   }";

class TimerTest : public TimerLabelTest {
protected:
  // Opens the form with a timer set up by Setup.
  zol::TZolTimer* OpenTimer(const std::function<void(zol::TZolTimer*)>& Setup = nullptr) {
    // Stays null if OpenForm never runs the setup.
    zol::TZolTimer* made = nullptr;
    OpenForm([&](webformtest::TTestWebForm* F) {
      made = plat::NewComponent<zol::TZolTimer>(F);
      made->SetName("Timer1");
      if (Setup)
        Setup(made);
    });
    return made;
  }
  // Its Event() is set as the timer's OnTimer, and its Work runs inside that handler.
  THook Hook;
  // Fails when it runs: set as the event handler of a timer that its OnTimer frees.
  struct TLateHandler : plat::TObject {
    void Run(plat::TObject*, const String&, zol::TZolStrings*) {
      ADD_FAILURE() << "the component's event handler ran after the timer was freed";
    }
  } Late;
};

TEST_F(TimerTest, FirstRenderWritesTheRunnerThenStopsPreparesAndStartsTheTask) {
  zol::TZolTimer* timer = OpenTimer([&](zol::TZolTimer* T) { T->SetOnTimer(Hook.Event()); });
  ASSERT_NE(timer, nullptr);
  const TNames n = namesOf(timer);
  const String page = Checked("first page", FirstPage);
  // The first page builds the runner, gives it zolStop, registers it in zolVars._timers, stops it,
  // builds the task, sets cEvent and starts the task, in that order.
  EXPECT_TRUE(InOrder(page, {n.N + "=new Ext.util.TaskRunner({interval:50",
                             n.N + ".zolStop=function(){this.stopAll()};",
                             "zolVars._timers[\"" + n.N + "\"]=" + n.N + ";", n.Stop(),
                             n.T + "=new Object({run:function(){" + n.N + ".cEvent(" + n.N +
                                 ");ajaxRequest(" + n.N + ", \"timer\");},interval:1000})",
                             n.N + ".cEvent=" + kDefaultClientEvent + ";", n.Start()}));
  EXPECT_TRUE(timer->Prepared());
  EXPECT_TRUE(timer->GetEnabled());
}

TEST_F(TimerTest, DefaultsAndTheRunOnceReadingOfChainMode) {
  zol::TZolTimer* timer = OpenTimer();
  EXPECT_EQ(timer->GetInterval(), 1000u);
  EXPECT_TRUE(timer->GetEnabled());
  EXPECT_TRUE(timer->GetSequenced());
  EXPECT_FALSE(timer->GetDummyEvents());
  EXPECT_FALSE(timer->GetRunOnce());
  // Chain mode makes GetRunOnce read true while RunOnceStored turns false; an explicit
  // SetRunOnce(true) makes it stored again.
  EXPECT_TRUE(timer->RunOnceStored());
  EXPECT_EQ(timer->GetClientEvent()->Count(), 4);
  EXPECT_EQ(timer->GetClientEvent()->Strings(0), "function(sender)");
  EXPECT_EQ(timer->GetClientEvent()->Strings(2), " ");
  EXPECT_EQ(timer->VCLComponentClassName(), "TVCLTimer");
  timer->SetChainMode(true);
  EXPECT_TRUE(timer->GetRunOnce());
  EXPECT_FALSE(timer->RunOnceStored());
  timer->SetRunOnce(true);
  EXPECT_TRUE(timer->RunOnceStored());
}

struct TBodyCase {
  const char* Label;
  bool OnTimer;
  bool DummyEvents;
  bool Sequenced;
  // "default", "none" (an empty list), "blank" (blank lines) or a script of its own
  const char* ClientEvent;
  bool RunOnce;
  bool ChainMode;
  // the run function's body and the task's further configuration, with N for the runner's name
  const char* Body;
  const char* More;
  // the runner's cEvent member, with N; empty: none
  const char* CEvent;
};

// Every 'N' becomes Name, and the search resumes after the inserted name, so an 'N' inside Name is
// not replaced again: "N.cEvent(N);" with Name "R1" gives "R1.cEvent(R1);".
String withName(String Text, const String& Name) {
  for (size_t at = Text.find('N'); at != String::npos; at = Text.find('N', at + Name.size()))
    Text.replace(at, 1, Name);
  return Text;
}

TEST_F(TimerTest, TheTaskBodyFollowsTheSettings) {
  // Being unsequenced or having dummy events adds {notSeq:1} to ajaxRequest. An empty or blank
  // client event drops both the cEvent call and the cEvent member. Without a handler or dummy
  // events no request is sent. Run once and chain mode both add repeat:1.
  const TBodyCase cases[] = {
      {"handler, sequenced", true, false, true, "default", false, false,
       "N.cEvent(N);ajaxRequest(N, \"timer\");", "", "N.cEvent=function(sender) {   };"},
      {"no handler, no dummy events: no event", false, false, true, "default", false, false, "N.cEvent(N);",
       "", "N.cEvent=function(sender) {   };"},
      {"handler, unsequenced", true, false, false, "default", false, false,
       "N.cEvent(N);ajaxRequest(N, \"timer\",{notSeq:1});", "", "N.cEvent=function(sender) {   };"},
      {"dummy events, sequenced, no handler", false, true, true, "default", false, false,
       "N.cEvent(N);ajaxRequest(N, \"timer\",{notSeq:1});", "", "N.cEvent=function(sender) {   };"},
      {"dummy events and handler", true, true, true, "default", false, false,
       "N.cEvent(N);ajaxRequest(N, \"timer\",{notSeq:1});", "", "N.cEvent=function(sender) {   };"},
      {"no client event", true, false, true, "none", false, false, "ajaxRequest(N, \"timer\");", "", ""},
      {"blank client event lines", true, false, true, "blank", false, false, "ajaxRequest(N, \"timer\");", "",
       ""},
      {"a client script of its own", false, false, true, "function(s)\n{\ns.hits=(s.hits||0)+1;\n}", false,
       false, "N.cEvent(N);", "", "N.cEvent=function(s) { s.hits=(s.hits||0)+1; };"},
      {"run once", true, false, true, "default", true, false, "N.cEvent(N);ajaxRequest(N, \"timer\");",
       ",repeat:1", "N.cEvent=function(sender) {   };"},
      {"chain mode", true, false, true, "default", false, true, "N.cEvent(N);ajaxRequest(N, \"timer\");",
       ",repeat:1", "N.cEvent=function(sender) {   };"},
  };
  for (const TBodyCase& c : cases) {
    SCOPED_TRACE(c.Label);
    // Each case opens a fresh session form, so no case sees another's timer.
    zol::TZolTimer* timer = OpenTimer([&](zol::TZolTimer* T) {
      if (c.OnTimer)
        T->SetOnTimer(Hook.Event());
      T->SetDummyEvents(c.DummyEvents);
      T->SetSequenced(c.Sequenced);
      T->SetRunOnce(c.RunOnce);
      T->SetChainMode(c.ChainMode);
      const String script = c.ClientEvent;
      if (script == "none") {
        T->GetClientEvent()->Clear();
      } else if (script == "blank") {
        T->GetClientEvent()->Clear();
        T->GetClientEvent()->Add("  ");
        T->GetClientEvent()->Add("");
      } else if (script != "default") {
        T->GetClientEvent()->SetText(script);
      }
    });
    const TNames n = namesOf(timer);
    const String page = Checked(c.Label, FirstPage);
    EXPECT_TRUE(Has(page, n.T + "=new Object({run:function(){" + withName(c.Body, n.N) + "},interval:1000" +
                              c.More + "})"));
    if (*c.CEvent)
      EXPECT_TRUE(Has(page, withName(c.CEvent, n.N)));
    else
      EXPECT_FALSE(Has(page, n.N + ".cEvent"));
    // Exactly one ajaxRequest for the runner when a handler or dummy events are set, none
    // otherwise.
    EXPECT_EQ(Count(page, "ajaxRequest(" + n.N), (c.OnTimer || c.DummyEvents) ? 1u : 0u);
  }
}

TEST_F(TimerTest, IntervalToItsValueWritesNothingAndToAnotherStopsRebuildsAndStarts) {
  zol::TZolTimer* timer = OpenTimer([&](zol::TZolTimer* T) { T->SetOnTimer(Hook.Event()); });
  const TNames before = namesOf(timer);
  // 1000 is the default interval, so setting it again writes nothing about the runner and keeps
  // the task.
  const String same = Checked("same interval", InRequest([&] { timer->SetInterval(1000); }));
  EXPECT_FALSE(Has(same, before.N));
  EXPECT_EQ(Task(timer), before.T);

  const String other = Checked("other interval", InRequest([&] { timer->SetInterval(250); }));
  const TNames after = namesOf(timer);
  // A different interval replaces the task under a new name.
  EXPECT_NE(after.T, before.T);
  // The old task is stopped and deleted before the new one is built and started. The single
  // stopAll shows that nothing is stopped twice.
  EXPECT_TRUE(InOrder(other, {before.Stop(), "zolDelete(" + before.T + ");",
                              after.T + "=new Object({run:function(){" + after.N + ".cEvent(" + after.N +
                                  ");ajaxRequest(" + after.N + ", \"timer\");},interval:250})",
                              after.Start()}));
  EXPECT_EQ(Count(other, "stopAll()"), 1u);
}

TEST_F(TimerTest, DisablingStopsAndEnablingStartsTheSameTask) {
  zol::TZolTimer* timer = OpenTimer([&](zol::TZolTimer* T) { T->SetOnTimer(Hook.Event()); });
  const TNames n = namesOf(timer);
  const String off = Checked("disabled", InRequest([&] { timer->SetEnabled(false); }));
  EXPECT_TRUE(Has(off, n.Stop()));
  // Disabling only stops; nothing is started again.
  EXPECT_FALSE(Has(off, ".start("));
  const String on = Checked("enabled", InRequest([&] { timer->SetEnabled(true); }));
  EXPECT_TRUE(Has(on, n.Start()));
  // Enabling restarts the existing task without building a new one.
  EXPECT_FALSE(Has(on, "new Object("));
  EXPECT_EQ(Task(timer), n.T);
}

TEST_F(TimerTest, AnIntervalChangeOnADisabledTimerWaitsForTheNextStart) {
  zol::TZolTimer* timer = OpenTimer([&](zol::TZolTimer* T) {
    T->SetOnTimer(Hook.Event());
    T->SetEnabled(false);
  });
  const TNames n = namesOf(timer);
  // A timer disabled before the first render is never started by the first page.
  EXPECT_FALSE(Has(FirstPage, n.N + ".start("));
  const String changed = Checked("interval while disabled", InRequest([&] { timer->SetInterval(300); }));
  // While the timer is disabled, an interval change writes nothing about its runner.
  EXPECT_FALSE(Has(changed, n.N));
  const String on = Checked("enabled after", InRequest([&] { timer->SetEnabled(true); }));
  const TNames after = namesOf(timer);
  // The held interval is applied at the next enable: stop, then a task with interval 300, then
  // start.
  EXPECT_TRUE(InOrder(on, {n.Stop(), "interval:300", after.Start()}));
}

TEST_F(TimerTest, ATickRunsTheHandlerAndOnlyTimerEventsAreHandled) {
  int ticks = 0;
  Hook.Work = [&](plat::TObject*) { ++ticks; };
  zol::TZolTimer* timer = OpenTimer([&](zol::TZolTimer* T) { T->SetOnTimer(Hook.Event()); });
  const TNames n = namesOf(timer);
  // A tick without a sequence number, as an unsequenced task posts it.
  const String answer = Checked("tick", Tick(n.N));
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(timer->GetEnabled());
  // A repeating timer's runner goes on by itself.
  EXPECT_FALSE(Has(answer, n.N));

  // A click event posted under the runner's name does not reach the OnTimer handler.
  Checked("click on the runner",
          routetest::PostEvent(Env.Server, Session->SessionId(), testsupport::EventQuery(n.N, "click")).body);
  EXPECT_EQ(ticks, 1);
}

TEST_F(TimerTest, ATickForADisabledTimerWritesOnlyTheStop) {
  int ticks = 0;
  Hook.Work = [&](plat::TObject*) { ++ticks; };
  zol::TZolTimer* timer = OpenTimer([&](zol::TZolTimer* T) { T->SetOnTimer(Hook.Event()); });
  const TNames n = namesOf(timer);
  InRequest([&] { timer->SetEnabled(false); });
  const String answer = Checked("late tick", Tick(n.N));
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(Has(answer, n.Stop()));
  // The runner's name appears once, inside the stop statement; nothing else about it is written.
  EXPECT_EQ(Count(answer, n.N), 1u) << answer;
}

TEST_F(TimerTest, RunOnceDisablesBeforeTheHandlerAndChainModeRearmsAfterIt) {
  for (bool chain : {false, true}) {
    SCOPED_TRACE(chain ? "chain mode" : "run once");
    // Starts at the opposite of the expected value, so the check fails if the handler never runs.
    bool enabledInHandler = !chain;
    zol::TZolTimer* timer = nullptr;
    // Records whether the timer was enabled while its handler ran, and writes a marker script so
    // the answer shows where the handler's output falls relative to the stop or start.
    Hook.Work = [&](plat::TObject*) {
      enabledInHandler = timer->GetEnabled();
      zol::ZolSession()->AddJS("handled();");
    };
    timer = OpenTimer([&](zol::TZolTimer* T) {
      T->SetOnTimer(Hook.Event());
      if (chain)
        T->SetChainMode(true);
      else
        T->SetRunOnce(true);
    });
    const TNames n = namesOf(timer);
    const String answer = Checked("tick", Tick(n.N));
    // Run once has disabled the timer before the handler, while chain mode is still enabled during
    // it.
    EXPECT_EQ(enabledInHandler, chain);
    EXPECT_EQ(timer->GetEnabled(), chain);
    if (chain) {
      // Chain mode restarts the task after the handler's output and never stops it.
      EXPECT_TRUE(InOrder(answer, {"handled();", n.Start()}));
      EXPECT_FALSE(Has(answer, "stopAll"));
    } else {
      EXPECT_TRUE(InOrder(answer, {n.Stop(), "handled();"}));
      EXPECT_FALSE(Has(answer, ".start("));
    }
  }
}

TEST_F(TimerTest, AChainedHandlerThatDisablesEndsTheChain) {
  zol::TZolTimer* timer = nullptr;
  // Disabling inside a chained handler must win over the rearm that chain mode would write.
  Hook.Work = [&](plat::TObject*) { timer->SetEnabled(false); };
  timer = OpenTimer([&](zol::TZolTimer* T) {
    T->SetOnTimer(Hook.Event());
    T->SetChainMode(true);
  });
  const TNames n = namesOf(timer);
  const String answer = Checked("last tick", Tick(n.N));
  EXPECT_TRUE(Has(answer, n.Stop()));
  EXPECT_FALSE(Has(answer, ".start("));
}

TEST_F(TimerTest, ClearingOnTimerAfterTheRenderDisablesTheTimer) {
  zol::TZolTimer* timer = OpenTimer([&](zol::TZolTimer* T) { T->SetOnTimer(Hook.Event()); });
  const TNames n = namesOf(timer);
  // Setting an empty event clears OnTimer.
  const String answer = Checked("cleared", InRequest([&] { timer->SetOnTimer(plat::TNotifyEvent()); }));
  EXPECT_FALSE(timer->GetEnabled());
  EXPECT_TRUE(Has(answer, n.Stop()));
}

TEST_F(TimerTest, WebDestructionUnregistersStopsAndDestroysTaskAndRunner) {
  zol::TZolTimer* timer = OpenTimer([&](zol::TZolTimer* T) { T->SetOnTimer(Hook.Event()); });
  const TNames n = namesOf(timer);
  const String answer = Checked("freed", InRequest([&] { timer->Free(); }));
  EXPECT_TRUE(
      InOrder(answer, {n.Unregister(), n.Stop(), "zolDelete(" + n.T + ");", "zolDelete(" + n.N + ");"}));
  // A tick that was on its way finds no timer: it is dropped without a word.
  const String late = Checked("tick after", Tick(n.N));
  // No statement about the freed runner and no alert.
  EXPECT_FALSE(Has(late, n.N));
  EXPECT_FALSE(Has(late, "alert"));
}

TEST_F(TimerTest, AHandlerThatFreesItsTimerOrItsFormIsNotFollowedByTheTimer) {
  for (bool form : {false, true}) {
    SCOPED_TRACE(form ? "frees its form" : "frees the timer");
    // The main form has no timer; the chained timer is made on a second form through NextOnCreate.
    OpenForm(nullptr);
    // A second form, shown, holds the chained timer.
    zol::TZolTimer* timer = nullptr;
    webformtest::TTestWebForm::NextOnCreate = [&](webformtest::TTestWebForm* F) {
      timer = plat::NewComponent<zol::TZolTimer>(F);
      timer->SetName("Timer1");
      timer->SetOnTimer(Hook.Event());
      timer->SetChainMode(true);
      // If the freed timer went on to its component event handler, Late would record a failure.
      timer->SetOnEventHandler(zol::TZolAjaxEvent(&Late, &TLateHandler::Run));
    };
    webformtest::TTestOtherForm* other = nullptr;
    InRequest([&] {
      other = static_cast<webformtest::TTestOtherForm*>(zol::TZolBaseForm::CreateWebInstance(
          webformtest::TTestOtherForm::StaticClass(), Session->ZolGUIApplication()));
      other->Show();
    });
    ASSERT_NE(timer, nullptr);
    const TNames n = namesOf(timer);
    bool ran = false;
    // Set only after the form is shown, so the freeing happens in the tick's handler.
    Hook.Work = [&](plat::TObject*) {
      ran = true;
      if (form)
        plat::FreeAndNil(other);
      else
        timer->Free();
    };
    // Kept as a plain pointer because FreeAndNil clears other.
    plat::TComponent* shown = other;
    const String answer = Checked("freed by its handler", Tick(n.N));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(Has(answer, n.Unregister()));
    EXPECT_FALSE(Has(answer, ".start("));
    // The second form stays listed in the session only when the handler freed just the timer.
    EXPECT_EQ(webformtest::Listed(Session, shown), !form);
    // The session goes on.
    Checked("after", InRequest([] {}));
    // Cleared so that the next pass's setup and ticks don't run this handler.
    Hook.Work = nullptr;
  }
}

// The trigger's click runs as a numbered request and is held; a tick without a number waits
// for it, runs after it and leaves the numbering as it was.
TEST_F(TimerTest, AnUnsequencedTickWaitsForTheRunningSequencedRequest) {
  // The gate holds the trigger's click handler until the test opens it.
  std::mutex lock;
  std::condition_variable gate;
  bool open = false;
  testsupport::Watched<int> clicks;
  testsupport::Watched<int> ticks;
  Hook.Work = [&](plat::TObject*) { ticks.Update([](int& v) { ++v; }); };
  zol::TZolTimer* timer = OpenTimer([&](zol::TZolTimer* T) {
    T->SetOnTimer(Hook.Event());
    T->SetSequenced(false);
  });
  TriggerHook.Work = [&](plat::TObject*) {
    clicks.Update([](int& v) { ++v; });
    std::unique_lock g(lock);
    gate.wait(g, [&] { return open; });
  };
  const TNames n = namesOf(timer);
  // One past the last sequence number, so the click is the next numbered request.
  const int32_t seq = Session->LastSequence() + 1;
  const routetest::Request click = routetest::EventRequest(
      Session->SessionId(),
      testsupport::EventQuery(JSName(Trigger), "click",
                              "this=" + JSName(Trigger) + "&_seq_=" + plat::IntToHex(seq, 1)));
  // Sent on its own thread, because it blocks inside the held handler.
  auto clickAnswer = std::async(std::launch::async, [&] { return routetest::Send(Env.Server, click); });
  // Waits until the click handler is running before posting the tick.
  ASSERT_TRUE(clicks.WaitFor([](int v) { return v == 1; }));
  auto tickAnswer = std::async(std::launch::async, [&] { return Tick(n.N); });
  // Both requests are pending and the tick's handler has not run, so the tick is waiting behind
  // the click.
  ASSERT_TRUE(testsupport::Eventually([&] { return Session->PendingRequests() == 2; }));
  EXPECT_EQ(ticks.Get(), 0);
  {
    // open is set under the lock that the wait predicate reads, and only then are the waiters
    // notified.
    std::lock_guard g(lock);
    open = true;
  }
  gate.notify_all();
  EXPECT_EQ(clickAnswer.get().status, 200);
  Checked("tick", tickAnswer.get());
  EXPECT_EQ(ticks.Get(), 1);
  // The unnumbered tick leaves the sequence at the click's number.
  EXPECT_EQ(Session->LastSequence(), seq);
  // Cleared so that the blocking click handler doesn't outlive the test.
  TriggerHook.Work = nullptr;
}

} // namespace
