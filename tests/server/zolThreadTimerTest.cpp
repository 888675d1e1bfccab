/*
 * Tests TZolThreadTimer, which runs its OnTimer handler on a worker thread of its own. Most tests
 * replace the interval clock with a manual one. WaitForWaitsBegun(n) blocks until the worker has
 * entered its n-th wait, and only then does Advance move time, so no advance reaches a wait that
 * has not begun. TTimerProbe is the handler's target: it counts fires and notes the thread and
 * what to do on the next call. Recording server hooks, held in globals, capture how a raising
 * handler is reported.
 */
#include "server/zolThreadTimer.h"
#include "server/zolGUIConst.h"
#include "server/zolLogger.h"

#include "support/FrameworkUnits.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace zol;
using plat::TObject;
using testsupport::Watched;

namespace {

// The target of the timer's handler: counts the calls and notes where they ran.
class TTimerProbe : public TObject {
  PLAT_CLASS(TTimerProbe, TObject)
public:
  void Create() {}
  // Runs on the worker thread. NewInterval, FreeTimer and Raise are set by a test beforehand to
  // steer this call.
  void OnTimer(TObject* Sender) {
    auto* timer = static_cast<TZolThreadTimer*>(Sender);
    Thread.store(plat::GetCurrentThreadId());
    OnWorker.store(timer->CheckThread());
    if (NewInterval)
      timer->SetInterval(NewInterval);
    if (FreeTimer) {
      timer->Free();
      // Freed is the handler's last touch of the probe, so a test that waited for it may free the
      // probe while the worker is still ending.
      const bool raise = Raise;
      Freed.Set(true);
      if (raise)
        throw EZolGUIException("boom");
      return;
    }
    if (Raise)
      throw EZolGUIException("boom");
    // Counted last, so a call that raises or frees its timer never adds to Fires.
    Fires.Update([](int& n) { ++n; });
  }
  // A value a test can wait on with WaitFor, besides reading it with Get.
  Watched<int> Fires;
  std::atomic<plat::TThreadID> Thread{0};
  std::atomic<bool> OnWorker{false};
  std::atomic<bool> Raise{false};
  std::atomic<uint32_t> NewInterval{0};
  std::atomic<bool> FreeTimer{false};
  Watched<bool> Freed;
};
PLAT_IMPLEMENT_CLASS(TTimerProbe, TObject)

// What the server hooks saw.
struct HookRecord {
  int Calls = 0;
  plat::TComponent* Server = nullptr;
  TObject* Sender = nullptr;
  std::string Message, Source;
  bool Flag = false;
  plat::TComponent* WorkerServer = nullptr;
  plat::TThreadID WorkerThread = 0;
};
// Globals, because the hook lambdas capture nothing and so can reach state only through them.
Watched<HookRecord> gHooks;
plat::TComponent* gServer = nullptr;

// Three hooks in order: one gives the server of the current thread, one is told on the worker
// which server it took on, and one receives a raised exception with its sender, source and flag.
const TZolTimerServerHooks kRecordingHooks{[] { return gServer; },
                                           [](plat::TComponent* server) {
                                             gHooks.Update([&](HookRecord& r) {
                                               r.WorkerServer = server;
                                               r.WorkerThread = plat::GetCurrentThreadId();
                                             });
                                           },
                                           [](plat::TComponent* server, TObject* sender, std::exception_ptr e,
                                              const std::string& source, bool flag) {
                                             std::string message;
                                             try {
                                               // Rethrown only to read the message; the probe
                                               // throws EZolGUIException, which the test's "boom"
                                               // expectation shows is caught as plat::Exception.
                                               std::rethrow_exception(e);
                                             } catch (const plat::Exception& ex) {
                                               message = ex.Message;
                                             }
                                             gHooks.Update([&](HookRecord& r) {
                                               ++r.Calls;
                                               r.Server = server;
                                               r.Sender = sender;
                                               r.Message = message;
                                               r.Source = source;
                                               r.Flag = flag;
                                             });
                                           }};

class ThreadTimer : public ::testing::Test {
protected:
  void SetUp() override { Probe = plat::NewObject<TTimerProbe>(); }
  // The timer goes first, which stops its worker, before the clock it waits on and the probe its
  // handler calls are freed; hooks and the fallback logger are reset so the next test starts
  // without them.
  void TearDown() override {
    plat::FreeAndNil(Timer);
    Clock.reset();
    Probe->Free();
    SetZolTimerServerHooks({});
    SetZolTimerFallbackLogger(nullptr);
    gHooks.Set({});
  }
  plat::ManualClock& manualClock() {
    // In a loop, emplace replaces the previous round's clock; each test calls this before it makes
    // a timer.
    Clock.emplace();
    return Clock->Clock;
  }
  TZolThreadTimer* makeTimer(uint32_t interval, plat::TComponent* owner = nullptr) {
    // Kept in Timer so TearDown frees it; a test that hands the timer to an owner or to its
    // handler sets Timer to nullptr.
    Timer = plat::NewComponent<TZolThreadTimer>(owner);
    Timer->SetOnTimer(plat::TNotifyEvent(Probe, &TTimerProbe::OnTimer));
    Timer->SetInterval(interval);
    return Timer;
  }
  bool firesReach(int n) {
    // True once Fires reaches n; tests assert on it rather than wait without a bound.
    return Probe->Fires.WaitFor([n](int f) { return f >= n; });
  }

  std::optional<testsupport::ScopedManualClock> Clock;
  TTimerProbe* Probe = nullptr;
  TZolThreadTimer* Timer = nullptr;
};

} // namespace

TEST_F(ThreadTimer, StartsDisabledWithASecondInterval) {
  Timer = plat::NewComponent<TZolThreadTimer>(nullptr);
  EXPECT_FALSE(Timer->GetEnabled());
  EXPECT_EQ(Timer->GetInterval(), 1000u);
  EXPECT_FALSE(Timer->GetOnTimer().Assigned());
  EXPECT_EQ(Timer->GetExceptionMessage(), "");
}

TEST_F(ThreadTimer, FiresAtItsIntervalOnItsOwnThread) {
  auto& clock = manualClock();
  makeTimer(1000)->SetEnabled(true);
  // The worker has begun its first 1000 ms wait.
  ASSERT_TRUE(clock.WaitForWaitsBegun(1));
  clock.Advance(999);
  // Without this the check below could run before the worker even saw 999, and pass whatever the
  // timer does.
  ASSERT_TRUE(clock.WaitForSleepers(1)); // the worker has seen the new time and sleeps on
  EXPECT_EQ(Probe->Fires.Get(), 0);
  // 999 + 1 reaches the interval, so exactly one fire follows.
  clock.Advance(1);
  ASSERT_TRUE(firesReach(1));
  EXPECT_NE(Probe->Thread.load(), plat::GetCurrentThreadId());
  EXPECT_TRUE(Probe->OnWorker.load());
  // CheckThread is true only on the worker, as OnWorker shows, and false here on the test's
  // thread.
  EXPECT_FALSE(Timer->CheckThread());

  // The next advance must wait for the new interval's wait to begin, or it would be applied to the
  // old one.
  ASSERT_TRUE(clock.WaitForWaitsBegun(2));
  clock.Advance(1000);
  EXPECT_TRUE(firesReach(2));
}

TEST_F(ThreadTimer, NewIntervalAndTriggerFireAtOnce) {
  for (bool trigger : {false, true}) {
    auto& clock = manualClock();
    makeTimer(1000)->SetEnabled(true);
    ASSERT_TRUE(clock.WaitForWaitsBegun(1));
    if (trigger)
      Timer->Trigger();
    else
      Timer->SetInterval(5000);
    // Both Trigger and a new interval wake the worker and fire without any advance.
    ASSERT_TRUE(firesReach(1)) << trigger; // the clock has not moved
    // The interval starts again from there.
    ASSERT_TRUE(clock.WaitForWaitsBegun(2));
    // The second fire comes one full interval after the first: 1000 ms after a trigger, 5000 ms
    // after the new interval.
    clock.Advance(trigger ? 1000 : 5000);
    EXPECT_TRUE(firesReach(2)) << trigger;
    // The timer is freed before the next round's manualClock replaces the clock its worker waits
    // on.
    plat::FreeAndNil(Timer);
    Probe->Fires.Set(0);
  }
}

TEST_F(ThreadTimer, IntervalSetByTheHandlerDoesNotWakeTheWorker) {
  auto& clock = manualClock();
  makeTimer(5000)->SetEnabled(true);
  // Set before the first fire, so the handler changes the interval while it runs.
  Probe->NewInterval = 1000;
  ASSERT_TRUE(clock.WaitForWaitsBegun(1));
  clock.Advance(5000);
  ASSERT_TRUE(firesReach(1));
  ASSERT_TRUE(clock.WaitForWaitsBegun(2));
  clock.Advance(999);
  // After 999 of the new 1000 ms there is still one fire, so the handler's SetInterval did not
  // fire the worker at once as a SetInterval from outside does.
  ASSERT_TRUE(clock.WaitForSleepers(1));
  EXPECT_EQ(Probe->Fires.Get(), 1);
  clock.Advance(1);
  EXPECT_TRUE(firesReach(2));
}

TEST_F(ThreadTimer, SwitchedOffDuringItsWaitItDoesNotFireUntilEnabledAgain) {
  auto& clock = manualClock();
  makeTimer(1000)->SetEnabled(true);
  ASSERT_TRUE(clock.WaitForWaitsBegun(1));
  Timer->SetEnabled(false);
  // Ends the wait, but the worker sees it is disabled and does not fire.
  clock.Advance(1000);
  // The worker has left the interval wait and gone idle without firing.
  ASSERT_TRUE(clock.WaitForWaitsBegun(2));
  EXPECT_EQ(Probe->Fires.Get(), 0);
  clock.Advance(30000); // two idle rounds of 30 seconds
  ASSERT_TRUE(clock.WaitForWaitsBegun(3));
  clock.Advance(30000);
  ASSERT_TRUE(clock.WaitForWaitsBegun(4));
  EXPECT_EQ(Probe->Fires.Get(), 0);

  // Enabling wakes the idle worker at once, and it then starts a full 1000 ms interval.
  Timer->SetEnabled(true); // wakes the idle worker, which waits one interval
  ASSERT_TRUE(clock.WaitForWaitsBegun(5));
  clock.Advance(1000);
  EXPECT_TRUE(firesReach(1));
}

TEST_F(ThreadTimer, AssigningAHandlerAtRunTimeDisablesTheTimer) {
  // Enabled first, so the SetOnTimer below changes the handler of a running timer.
  makeTimer(1000)->SetEnabled(true);
  Timer->SetOnTimer(plat::TNotifyEvent(Probe, &TTimerProbe::OnTimer));
  EXPECT_FALSE(Timer->GetEnabled());
}

TEST_F(ThreadTimer, FreeingStopsAWaitingWorker) {
  auto& clock = manualClock();
  makeTimer(1000)->SetEnabled(true);
  ASSERT_TRUE(clock.WaitForWaitsBegun(1));
  plat::FreeAndNil(Timer);
  // The worker has stopped, so the wait it was in never ends in a fire.
  clock.Advance(1000);
  EXPECT_EQ(Probe->Fires.Get(), 0);
  // A timer whose worker never started goes as quietly.
  makeTimer(1000);
  plat::FreeAndNil(Timer);
}

// The worker cannot wait for itself: it ends once the handler that freed its timer has returned,
// touching neither the timer nor, when the handler raised, any report of it.
TEST_F(ThreadTimer, AHandlerMayFreeItsOwnTimer) {
  for (bool raise : {false, true}) {
    SCOPED_TRACE(raise);
    auto& clock = manualClock();
    auto* owner = plat::NewComponent<plat::TComponent>(nullptr);
    makeTimer(1000, owner)->SetEnabled(true);
    // The owner is kept so the test can see the timer leave it.
    Timer = nullptr; // the handler frees it
    Probe->FreeTimer = true;
    Probe->Raise = raise;
    // FreeTimer and Raise were stored first, so the very first fire frees the timer, and raises
    // too in the second round.
    ASSERT_TRUE(clock.WaitForWaitsBegun(1));
    clock.Advance(1000);
    ASSERT_TRUE(Probe->Freed.WaitFor([](bool f) { return f; }));
    // Freeing the timer removed it from its owner.
    EXPECT_EQ(owner->ComponentCount(), 0);
    // On Linux this folder exists while the thread lives, so its vanishing shows the worker ended
    // after the handler returned.
    const std::string task = "/proc/self/task/" + std::to_string(Probe->Thread.load());
    EXPECT_TRUE(testsupport::Eventually([&] { return !std::filesystem::exists(task); }));
    owner->Free();
    // Reset for the next round's wait.
    Probe->Freed.Set(false);
  }
}

TEST_F(ThreadTimer, FreedWithItsOwner) {
  auto& clock = manualClock();
  auto* owner = plat::NewComponent<plat::TComponent>(nullptr);
  makeTimer(1000, owner)->SetEnabled(true);
  ASSERT_TRUE(clock.WaitForWaitsBegun(1));
  // The owner will free the timer, so TearDown must not.
  Timer = nullptr;
  // Freeing the owner frees the timer and stops its worker before any interval has passed.
  owner->Free();
  EXPECT_EQ(Probe->Fires.Get(), 0);
}

TEST_F(ThreadTimer, ZeroIntervalFiresAgainAndAgain) {
  // No manual clock: a zero interval fires again without waiting.
  makeTimer(0)->SetEnabled(true);
  EXPECT_TRUE(firesReach(5));
}

TEST_F(ThreadTimer, RaisingHandlerDisablesTheTimerAndReachesTheServerHandler) {
  auto* server = plat::NewComponent<plat::TComponent>(nullptr);
  gServer = server;
  SetZolTimerServerHooks(kRecordingHooks);
  auto& clock = manualClock();
  makeTimer(1000)->SetEnabled(true);
  Probe->Raise = true;
  ASSERT_TRUE(clock.WaitForWaitsBegun(1));
  // Fires at once, without advancing the clock.
  Timer->Trigger();
  ASSERT_TRUE(gHooks.WaitFor([](const HookRecord& r) { return r.Calls == 1; }));
  HookRecord r = gHooks.Get();
  EXPECT_EQ(r.Server, server);
  ASSERT_NE(r.Sender, nullptr);
  // The sender is the worker object, whose class is named here, not the timer.
  EXPECT_EQ(r.Sender->ClassName(), "TZolXThread"); // the worker, not the timer
  EXPECT_EQ(r.Message, "boom");
  EXPECT_EQ(r.Source, "TZolThreadTimer.OnTimer");
  EXPECT_TRUE(r.Flag);
  // The worker asked the first hook on the creating thread and took on that server, then reported
  // it from the handler's own thread.
  EXPECT_EQ(r.WorkerServer, server); // the worker took on the creating thread's server
  EXPECT_EQ(r.WorkerThread, Probe->Thread.load());
  // The raising handler disabled the timer and kept the message.
  EXPECT_FALSE(Timer->GetEnabled());
  EXPECT_EQ(Timer->GetExceptionMessage(), "boom");

  Probe->Raise = false;
  // With the timer disabled, the worker's next wait is an idle one.
  ASSERT_TRUE(clock.WaitForWaitsBegun(2)); // idle now
  Timer->SetEnabled(true);
  // Enabling again clears the message.
  EXPECT_EQ(Timer->GetExceptionMessage(), "");
  ASSERT_TRUE(clock.WaitForWaitsBegun(3)); // enabling woke the worker into a fresh interval
  clock.Advance(1000);
  EXPECT_TRUE(firesReach(1));
  // gServer is cleared and the server freed only after the timer, whose worker may still use them.
  plat::FreeAndNil(Timer);
  gServer = nullptr;
  server->Free();
}

TEST_F(ThreadTimer, WithoutAServerHandlerTheExceptionIsLoggedThroughTheFallbackLogger) {
  // With the framework's units ended for the scope, there is no server handler and the exception
  // goes to the fallback logger.
  const testsupport::FrameworkUnitsPaused withoutServerUnit;
  testsupport::TempDir dir;
  auto* logger = plat::NewComponent<TZolLogger>(nullptr);
  logger->SetRootPath(dir.Path);
  logger->SetModuleName("t");
  SetZolTimerFallbackLogger(logger);
  // A zero interval fires as soon as the timer is enabled.
  makeTimer(0);
  Probe->Raise = true;
  Timer->SetEnabled(true);
  std::string log;
  EXPECT_TRUE(testsupport::Eventually([&] {
    // Read in the folder, whatever the day is called.
    std::error_code ec;
    // Any file is read, since its name carries the real day, which the test does not fix.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path + "log", ec))
      log = testsupport::ReadFile(entry.path().string());
    return log.find("[TZolThreadTimer.OnTimer]:EZolGUIException : boom\n") != std::string::npos;
  })) << log;
  // Switched off before the report, and not switched on again by the SetEnabled that started it.
  EXPECT_FALSE(Timer->GetEnabled());
  plat::FreeAndNil(Timer);
  SetZolTimerFallbackLogger(nullptr);
  logger->Free();
}

TEST_F(ThreadTimer, EnabledWhileLoadingStartsWhenLoaded) {
  auto& clock = manualClock();
  makeTimer(1000);
  // While loading, SetEnabled only records the flag.
  Timer->Loading();
  const std::vector<int> threads = testsupport::ThreadIds();
  Timer->SetEnabled(true);
  EXPECT_TRUE(Timer->GetEnabled());
  // No thread has been started and no wait begun until Loaded.
  EXPECT_EQ(testsupport::ThreadsStartedSince(threads), std::vector<int>{}); // no worker running yet
  EXPECT_EQ(clock.WaitsBegun(), 0u);
  Timer->Loaded();
  // Loaded starts the worker, whose first wait is a full interval.
  ASSERT_TRUE(clock.WaitForWaitsBegun(1));
  clock.Advance(1000);
  EXPECT_TRUE(firesReach(1));
}

TEST_F(ThreadTimer, InTheDesignerThereIsNoWorker) {
  auto* owner = plat::NewComponent<plat::TComponent>(nullptr);
  // A designing owner puts its timer in design mode.
  owner->SetDesigning(true);
  const std::vector<int> threads = testsupport::ThreadIds();
  makeTimer(0, owner)->SetEnabled(true);
  EXPECT_TRUE(Timer->GetEnabled());
  // No worker exists, so no thread can pass CheckThread.
  EXPECT_FALSE(Timer->CheckThread());
  Timer->Trigger();
  // No thread was started, so the handler can never run.
  EXPECT_EQ(testsupport::ThreadsStartedSince(threads), std::vector<int>{});
  EXPECT_EQ(Probe->Fires.Get(), 0);
  Timer = nullptr;
  owner->Free();
}
