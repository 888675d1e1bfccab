/*
 * Tests the clock and the event and semaphore primitives. Timed waits run against
 * ScopedManualClock, so a test first waits until the clock reports the expected number of waits
 * begun, then either advances the clock or signals, and reads the worker's result from a future.
 * kHangGuard bounds how long the main thread waits for that future, so a broken wait fails the
 * test instead of hanging it. Zero-timeout waits probe an object's state without blocking.
 */
#include "platform/sys/SyncObjs.h"
#include "platform/sys/Clock.h"

#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

using namespace plat;
using testsupport::kHangGuard;
using testsupport::ScopedManualClock;

// Starting at 0xFFFFFFF0 and advancing 0x20 gives 0x100000010, whose low 32 bits are 0x10, so the
// tick count wraps while the clock itself keeps counting.
TEST(Clock, TickCountIsTheLow32BitsOfTheIntervalClock) {
  ScopedManualClock scope(0xFFFFFFF0ull);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
  scope.Clock.Advance(0x20);
  EXPECT_EQ(GetTickCount(), 0x10u);
  scope.Clock.Set(5); // never goes back
  // Set(5) lies below the current time, so the clock stays at 0x100000010.
  EXPECT_EQ(scope.Clock.Now(), 0x100000010ull);
}

TEST(Clock, LongWaitEndsWhenTheManualClockPassesItsDeadline) {
  ScopedManualClock scope;
  TSyncEvent ev(false, false);
  auto result = std::async(std::launch::async, [&] { return ev.WaitFor(30000); });
  // Advancing before the worker is inside WaitFor could let its deadline be taken from the already
  // advanced time; waiting for one begun wait closes that race.
  ASSERT_TRUE(scope.Clock.WaitForWaitsBegun(1));
  scope.Clock.Advance(29999);
  // At 29999 of 30000 the wait must still be pending; 20 ms of real time gives a wrong early
  // return the chance to show.
  EXPECT_EQ(result.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
  scope.Clock.Advance(1);
  ASSERT_EQ(result.wait_for(kHangGuard), std::future_status::ready);
  EXPECT_EQ(result.get(), wrTimeout);
  // A wait that timed out must no longer be registered with the clock.
  EXPECT_EQ(scope.Clock.Waiters(), 0u);
}

TEST(Clock, SignalEndsAWaitOnTheManualClockWithoutAdvancing) {
  ScopedManualClock scope;
  TSyncEvent ev(false, false);
  auto result = std::async(std::launch::async, [&] { return ev.WaitFor(30000); });
  ASSERT_TRUE(scope.Clock.WaitForWaitsBegun(1));
  // The clock is never advanced, so a result can only come from the signal.
  ev.SetEvent();
  ASSERT_EQ(result.wait_for(kHangGuard), std::future_status::ready);
  EXPECT_EQ(result.get(), wrSignaled);
}

TEST(SyncEvent, StateAfterSetAndWait) {
  // Each case gives the reset mode, the initial state, whether SetEvent and ResetEvent are called,
  // and the results of two zero-timeout waits. An auto-reset event that is set gives wrSignaled
  // then wrTimeout because the first wait consumes the signal, while a manual one stays signaled
  // for both.
  struct Case {
    bool manual;
    bool initial;
    bool set;
    bool reset;
    TWaitResult first, second;
  };
  const Case cases[] = {
      {false, false, false, false, wrTimeout, wrTimeout}, {false, true, false, false, wrSignaled, wrTimeout},
      {false, false, true, false, wrSignaled, wrTimeout}, {true, false, true, false, wrSignaled, wrSignaled},
      {true, true, false, true, wrTimeout, wrTimeout},    {false, false, true, true, wrTimeout, wrTimeout},
  };
  for (const Case& c : cases) {
    TSyncEvent ev(c.manual, c.initial);
    if (c.set)
      ev.SetEvent();
    if (c.reset)
      ev.ResetEvent();
    EXPECT_EQ(ev.WaitFor(0), c.first) << c.manual << c.initial << c.set << c.reset;
    EXPECT_EQ(ev.WaitFor(0), c.second) << c.manual << c.initial << c.set << c.reset;
  }
}

// An auto-reset event lets exactly one of several waiters through per signal; a manual-reset
// one lets all through. The rest time out when the clock runs out.
TEST(SyncEvent, WaitersReleasedPerSignal) {
  for (bool manual : {false, true}) {
    ScopedManualClock scope;
    TSyncEvent ev(manual, false);
    testsupport::Watched<int> passed;
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
      threads.emplace_back([&] {
        if (ev.WaitFor(60000) == wrSignaled)
          passed.Update([](int& n) { ++n; });
      });
    // All three must block before the signal, or the count would not show how many waiters one
    // SetEvent releases.
    ASSERT_TRUE(scope.Clock.WaitForWaitsBegun(3));
    ev.SetEvent();
    // The count is awaited before the clock moves, so no waiter is timed out before it has seen
    // the signal.
    ASSERT_TRUE(passed.WaitFor([&](int n) { return n == (manual ? 3 : 1); }));
    // Lets the waiters that the auto-reset event held back time out, so the joins return.
    scope.Clock.Advance(60000);
    for (auto& t : threads)
      t.join();
    // Checked again after the joins, so a waiter that passed late would still be counted.
    EXPECT_EQ(passed.Get(), manual ? 3 : 1) << manual;
  }
}

TEST(Semaphore, CountsUpToItsMaximum) {
  TSemaphore sem(0, 2);
  EXPECT_EQ(sem.WaitFor(0), wrTimeout);
  EXPECT_TRUE(sem.Release());
  EXPECT_TRUE(sem.Release());
  EXPECT_FALSE(sem.Release()); // would pass the maximum
  // Releasing zero is refused as well.
  EXPECT_FALSE(sem.Release(0));
  EXPECT_EQ(sem.WaitFor(0), wrSignaled);
  EXPECT_EQ(sem.WaitFor(0), wrSignaled);
  EXPECT_EQ(sem.WaitFor(0), wrTimeout);
  // After the two waits drain the count to 0, releasing 2 reaches the maximum exactly; one more at
  // 107 would pass it.
  EXPECT_TRUE(sem.Release(2));
  EXPECT_FALSE(sem.Release(1));
}

TEST(Semaphore, ReleaseWakesABlockedWaiter) {
  TSemaphore sem(0, 1);
  // Release may run before or after the worker blocks; in both cases the count lets the wait end
  // signaled.
  auto result = std::async(std::launch::async, [&] { return sem.WaitFor(INFINITE); });
  EXPECT_TRUE(sem.Release());
  ASSERT_EQ(result.wait_for(kHangGuard), std::future_status::ready);
  EXPECT_EQ(result.get(), wrSignaled);
}
