#pragma once
// The interval clock: the one monotonic millisecond source behind tick counts and every timed
// wait of the platform's events and semaphores. A test installs a ManualClock to run long
// waits (and the 32-bit tick wrap-around) without waiting for them in real time.
//
// A clock is taken out of use (replaced, or destroyed) only after every thread waiting on it has
// been woken and has left it, and every reader of its time is done: a test's clock on the stack
// may go once SetIntervalClock has put another in its place, whatever threads were waiting on it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

// A time-out that never ends.
inline constexpr uint32_t INFINITE = 0xFFFFFFFF;

class IntervalClock {
public:
  IntervalClock() = default;
  IntervalClock(const IntervalClock&) = delete;
  IntervalClock& operator=(const IntervalClock&) = delete;
  virtual ~IntervalClock();

  // Milliseconds since an arbitrary start; never goes back.
  virtual uint64_t Now() const = 0;
  // Locks M and waits on Cv until Pred (called with M held) is true, Now() reaches Deadline, or
  // the clock is taken out of use. Answers Pred's last answer. The caller notifies Cv under M
  // when Pred may have changed.
  bool WaitUntil(std::mutex& M, std::condition_variable& Cv, uint64_t Deadline,
                 const std::function<bool()>& Pred);

  // Threads now inside a timed wait on this clock.
  size_t Waiters() const;
  // Timed waits begun on this clock so far. A test that knows the count before an action can
  // wait for the next wait to begin, and so for the waiting thread to have acted on it.
  uint64_t WaitsBegun() const;
  // Blocks until Count timed waits have begun; false when HangGuard ran out first.
  bool WaitForWaitsBegun(uint64_t Count,
                         std::chrono::milliseconds HangGuard = std::chrono::seconds(30)) const;

protected:
  // Blocks on Cv (M held through Lock) until notified, or until this clock reaches Deadline; may
  // return early. Seen is the time the waiter has just found short of Deadline.
  virtual void block(std::unique_lock<std::mutex>& Lock, std::condition_variable& Cv, uint64_t Seen,
                     uint64_t Deadline) = 0;
  // Makes every waiter look at Now() again.
  void wakeWaiters();
  // Uninstalls the clock if it is installed, ends every wait on it as timed out and returns
  // once no thread waits on it or reads it. The destructor of every clock calls it first, while
  // Now() and block still work.
  void retire();

private:
  friend struct ClockSwitch;
  struct Waiter {
    std::mutex* M;
    std::condition_variable* Cv;
    bool Released = false; // written under *M and FLock
  };
  void enter(Waiter& W);
  void leave(Waiter& W);
  bool waitEntered(Waiter& W, uint64_t Deadline, const std::function<bool()>& Pred);
  // Ends the waits now on the clock and returns once those waiters have left.
  void releaseWaiters();

  mutable std::mutex FLock; // guards FWaiters, FWaitsBegun, FReleased
  mutable std::condition_variable FChanged;
  std::vector<Waiter*> FWaiters; // not owned: each lives on its waiting thread's stack
  uint64_t FWaitsBegun = 0;
  size_t FReleased = 0; // released waiters that have not left yet
  size_t FReaders = 0;  // IntervalClockRefs on this clock; guarded by the switch's reader lock
};

// The machine's monotonic clock.
class SystemClock final : public IntervalClock {
public:
  ~SystemClock() override { retire(); }
  uint64_t Now() const override;

protected:
  void block(std::unique_lock<std::mutex>& Lock, std::condition_variable& Cv, uint64_t Seen,
             uint64_t Deadline) override;
};

// A clock that moves only when told to. Timed waits on it end when Advance or Set passes
// their deadline, however long that is in real time.
class ManualClock final : public IntervalClock {
public:
  explicit ManualClock(uint64_t Start = 0) : FNow(Start) {}
  ~ManualClock() override { retire(); }
  uint64_t Now() const override { return FNow.load(); }

  // Both wake every thread waiting on the clock to look at the new time.
  void Advance(uint64_t Ms);
  void Set(uint64_t Value);

  // Threads asleep on the clock that have looked at its present time and found their wait not
  // over. Moving the clock counts none until each has looked again: a test that moves it and
  // then waits for its sleepers to be back knows that each has seen the new time, and that
  // whatever it did not do then it will not do before the clock moves again.
  size_t Sleepers() const;
  // Blocks until Count threads sleep on the present time; false when HangGuard ran out first.
  bool WaitForSleepers(size_t Count, std::chrono::milliseconds HangGuard = std::chrono::seconds(30)) const;

protected:
  void block(std::unique_lock<std::mutex>& Lock, std::condition_variable& Cv, uint64_t Seen,
             uint64_t Deadline) override;

private:
  // Puts the clock Ms on, or on to AtLeast if that is later.
  void move(uint64_t Ms, uint64_t AtLeast);

  // Taken last, after a waiter's mutex: a sleeper counts itself while it holds its own.
  mutable std::mutex FSleepLock;
  mutable std::condition_variable FSleepersChanged;
  std::atomic<uint64_t> FNow; // changed under FSleepLock
  size_t FSleepers = 0;       // guarded by FSleepLock
};

// The machine's clock run ahead by the milliseconds that a small file holds as decimal text. An
// end-to-end test moves a running program past its long waits with it while every other wait of
// the program keeps its real length. The lead only ever grows; a thread watches the file's folder
// and wakes every timed wait when the file is written, so a wait whose deadline the new lead
// passes ends at once. A missing or unreadable file leaves the lead as it is. Throws
// std::system_error when the folder cannot be watched.
std::unique_ptr<IntervalClock> NewFileOffsetClock(const std::string& FileName);

// The environment variable through which an end-to-end test hands a program the file of such a
// clock. Tests only: it is no setting of the program.
inline constexpr const char* kTestClockVariable = "ZOL_TEST_CLOCK";
// Called at a program's start: when kTestClockVariable names a file, a clock of NewFileOffsetClock
// on it becomes the interval clock for the rest of the process.
void InstallTestClockFromEnvironment();

// The clock in use, held for as long as this object lives (keep it short: a replacement of the
// clock waits for it). Meant as a temporary: CurrentIntervalClock().Now().
class IntervalClockRef {
public:
  IntervalClockRef(const IntervalClockRef&) = delete;
  IntervalClockRef& operator=(const IntervalClockRef&) = delete;
  ~IntervalClockRef();
  uint64_t Now() const { return FClock->Now(); }

private:
  friend struct ClockSwitch;
  IntervalClockRef(IntervalClock* Clock, bool Counted) : FClock(Clock), FCounted(Counted) {}
  IntervalClock* FClock;
  bool FCounted; // false for the system clock, which is never taken away
};

// The clock in use; the system clock unless a test installed another.
IntervalClockRef CurrentIntervalClock();
// The machine's clock, whether installed or not.
IntervalClock& SystemIntervalClock();
// Installs Clock (not owned; nullptr puts the system clock back). Threads waiting on the clock
// it replaces are woken and their waits end as timed out (their next wait takes the new clock);
// it returns once none is left on the old clock and nobody reads it.
void SetIntervalClock(IntervalClock* Clock);

// The low 32 bits of the interval clock: milliseconds that wrap around every 49.7 days.
uint32_t GetTickCount();

// Waits on Cv for up to Timeout milliseconds of the interval clock (INFINITE: no limit). A wait
// whose clock is replaced ends early, as timed out unless Pred holds.
bool TimedWait(std::mutex& M, std::condition_variable& Cv, uint32_t Timeout,
               const std::function<bool()>& Pred);

// Pauses the calling thread in real time; meant for short polling steps.
void Sleep(uint32_t Ms);

// Pauses the calling thread for Ms milliseconds of the interval clock (a timed wait on it that
// nothing notifies), for the polling steps of a wait whose bound is counted on that clock: a
// test's clock then runs the whole wait, step by step, and sees each step begin. Ends early
// when the clock is replaced.
void IntervalSleep(uint32_t Ms);

} // namespace plat
