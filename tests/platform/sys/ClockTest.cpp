// Taking an interval clock out of use while threads wait on it or read it: the waits end as timed
// out, the next ones take the clock in use, and nobody touches the old clock afterwards (the old
// clocks here live on the heap, so AddressSanitizer sees any late touch). And how a test that
// moves a manual clock learns that the threads asleep on it have seen the move.
#include "platform/sys/Clock.h"
#include "platform/sys/SyncObjs.h"

#include "support/ProgramRunner.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace plat;
using testsupport::Watched;

namespace {

enum class From { System, Manual };
enum class Change { InstallManual, PutSystemBack, DestroyInstalled };

struct Results {
  int timedOut = 0;
  int signaled = 0;
};

} // namespace

TEST(ClockReplacement, WaitersOfAClockTakenOutOfUseWakeTimedOutAndWaitNextOnTheClockInUse) {
  struct Case {
    const char* label;
    From from;
    Change change;
  };
  const Case cases[] = {
      {"system clock replaced by a manual one", From::System, Change::InstallManual},
      {"manual clock replaced by another", From::Manual, Change::InstallManual},
      {"manual clock replaced by the system clock", From::Manual, Change::PutSystemBack},
      {"manual clock destroyed while installed", From::Manual, Change::DestroyInstalled},
  };
  constexpr int kThreads = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto before = std::make_unique<ManualClock>(5000);
    auto after = std::make_unique<ManualClock>(9000);
    IntervalClock& old = c.from == From::System ? SystemIntervalClock() : *before;
    IntervalClock& next = c.change == Change::InstallManual ? *after : SystemIntervalClock();
    if (c.from == From::Manual)
      SetIntervalClock(before.get());
    const uint64_t oldBegun = old.WaitsBegun();
    const uint64_t nextBegun = next.WaitsBegun();

    TSyncEvent ev(true, false);
    Watched<Results> results;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&] {
        // The first wait would last a minute on the old clock; the second ends by the event.
        const bool first = ev.WaitFor(60000) == wrTimeout;
        const bool second = ev.WaitFor(60000) == wrSignaled;
        results.Update([&](Results& r) {
          r.timedOut += first;
          r.signaled += second;
        });
      });
    ASSERT_TRUE(old.WaitForWaitsBegun(oldBegun + kThreads));

    switch (c.change) {
    case Change::InstallManual:
      SetIntervalClock(after.get());
      break;
    case Change::PutSystemBack:
      SetIntervalClock(nullptr);
      break;
    case Change::DestroyInstalled:
      before.reset();
      break;
    }
    if (before) {
      EXPECT_EQ(before->Waiters(), 0u); // none is left on the old clock once the change returns
    }
    before.reset();

    ASSERT_TRUE(next.WaitForWaitsBegun(nextBegun + kThreads));
    ev.SetEvent();
    for (std::thread& t : threads)
      t.join();
    EXPECT_EQ(results.Get().timedOut, kThreads);
    EXPECT_EQ(results.Get().signaled, kThreads);
    SetIntervalClock(nullptr);
  }
}

// Threads that wait in a loop and read the clock, as the server's purge thread does, while clocks
// come and go under them.
TEST(ClockReplacement, ClocksComeAndGoUnderThreadsThatWaitAndReadThem) {
  TSyncEvent stop(true, false);
  std::atomic<bool> done{false};
  std::atomic<int> early{0}; // waits that ended signalled before the stop
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      while (!done.load()) {
        if (i % 2 == 0) {
          if (stop.WaitFor(5) == wrSignaled && !done.load())
            ++early;
        } else {
          (void)GetTickCount();
        }
      }
    });
  for (int round = 0; round < 200; ++round) {
    auto clock = std::make_unique<ManualClock>(1000 + round);
    SetIntervalClock(clock.get());
    clock->Advance(round % 7);
    if (round % 2 == 0)
      SetIntervalClock(nullptr);
    // Otherwise the clock goes while still installed.
  }
  done.store(true);
  stop.SetEvent();
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(early.load(), 0);
  EXPECT_EQ(SystemIntervalClock().Waiters(), 0u);
}

// A test that moves a manual clock learns when each thread waiting on it has seen the new time:
// the clock counts its sleepers anew after every move.
TEST(ManualClockSleepers, AMoveCountsOnlyTheWaitersThatHaveSeenTheNewTime) {
  testsupport::ScopedManualClock scoped;
  ManualClock& clock = scoped.Clock;
  std::mutex m;
  std::condition_variable cv;
  // Once armed, the waiter's next look is held up until the gate opens.
  std::atomic<bool> armed{false};
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  Watched<int> ended; // 1: timed out
  std::thread waiter([&] {
    const bool held = TimedWait(m, cv, 1000, [&] {
      if (armed.load())
        opened.wait();
      return false;
    });
    ended.Set(held ? 2 : 1);
  });
  ASSERT_TRUE(clock.WaitForSleepers(1));
  EXPECT_EQ(clock.Sleepers(), 1u);

  armed = true;
  clock.Advance(999);
  EXPECT_EQ(clock.Sleepers(), 0u); // it cannot have looked at the new time yet
  gate.set_value();
  ASSERT_TRUE(clock.WaitForSleepers(1));
  EXPECT_EQ(ended.Get(), 0);
  EXPECT_EQ(clock.WaitsBegun(), 1u); // the same wait, gone back to sleep

  clock.Advance(1);
  waiter.join();
  EXPECT_EQ(ended.Get(), 1);
  EXPECT_EQ(clock.Sleepers(), 0u);
}

TEST(ManualClockSleepers, AnIntervalSleepLastsItsTimeOfTheClockInUse) {
  testsupport::ScopedManualClock scoped;
  ManualClock& clock = scoped.Clock;
  Watched<bool> woke;
  std::thread sleeper([&] {
    IntervalSleep(50);
    woke.Set(true);
  });
  ASSERT_TRUE(clock.WaitForSleepers(1));
  clock.Advance(49);
  ASSERT_TRUE(clock.WaitForSleepers(1));
  EXPECT_FALSE(woke.Get());
  clock.Advance(1);
  EXPECT_TRUE(woke.WaitFor([](bool w) { return w; }));
  sleeper.join();
  EXPECT_EQ(clock.Sleepers(), 0u);
}

// The clock that a program takes from the file its environment names: the machine's clock, run
// ahead by the file's value; a wait whose deadline a new value passes ends at once.
TEST(FileOffsetClock, RunsAheadByTheFilesLeadAndEndsTheWaitsALeadPasses) {
  testsupport::ProgramClock file;
  file.Advance(1000);
  const uint64_t start = SystemIntervalClock().Now();
  std::unique_ptr<IntervalClock> clock = NewFileOffsetClock(file.file());
  EXPECT_GE(clock->Now(), start + 1000);
  SetIntervalClock(clock.get());

  TSyncEvent ev(true, false);
  const uint64_t begun = clock->WaitsBegun();
  auto wait = std::async(std::launch::async, [&] { return ev.WaitFor(600000); });
  // Also when an assertion fails: uninstalling ends the wait, which the future's end awaits.
  struct Uninstall {
    ~Uninstall() { SetIntervalClock(nullptr); }
  } uninstall;
  ASSERT_TRUE(clock->WaitForWaitsBegun(begun + 1));
  file.Advance(600000);
  ASSERT_EQ(wait.wait_for(testsupport::kHangGuard), std::future_status::ready);
  EXPECT_EQ(wait.get(), wrTimeout);
  EXPECT_GE(clock->Now(), start + 601000);
}

TEST(FileOffsetClock, AFolderThatCannotBeWatchedIsAnError) {
  EXPECT_THROW(NewFileOffsetClock("/no/such/folder/clock"), std::system_error);
}
