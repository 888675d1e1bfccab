#pragma once
// The interval clock: the one monotonic millisecond source behind tick counts and every timed
// wait of the platform's events and semaphores. A test installs a ManualClock to run long
// waits (and the 32-bit tick wrap-around) without waiting for them in real time.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace plat {

// A time-out that never ends.
inline constexpr uint32_t INFINITE = 0xFFFFFFFF;

class IntervalClock {
public:
  virtual ~IntervalClock() = default;
  // Milliseconds since an arbitrary start; never goes back.
  virtual uint64_t Now() const = 0;
  // Locks M and waits on Cv until Pred (called with M held) is true or Now() reaches Deadline.
  // Answers Pred's last answer. The caller notifies Cv under M when Pred may have changed.
  virtual bool WaitUntil(std::mutex& M, std::condition_variable& Cv, uint64_t Deadline,
                         const std::function<bool()>& Pred) = 0;
};

// The machine's monotonic clock.
class SystemClock final : public IntervalClock {
public:
  uint64_t Now() const override;
  bool WaitUntil(std::mutex& M, std::condition_variable& Cv, uint64_t Deadline,
                 const std::function<bool()>& Pred) override;
};

// A clock that moves only when told to. Timed waits on it end when Advance or Set passes
// their deadline, however long that is in real time.
class ManualClock final : public IntervalClock {
public:
  explicit ManualClock(uint64_t Start = 0) : FNow(Start) {}
  uint64_t Now() const override { return FNow.load(); }
  bool WaitUntil(std::mutex& M, std::condition_variable& Cv, uint64_t Deadline,
                 const std::function<bool()>& Pred) override;

  void Advance(uint64_t Ms);
  void Set(uint64_t Value);
  // Threads now inside a timed wait on this clock.
  size_t Waiters() const;
  // Timed waits begun on this clock so far. A test that knows the count before an action can
  // wait for the next wait to begin, and so for the waiting thread to have acted on it.
  uint64_t WaitsBegun() const;
  // Blocks until Count timed waits have begun; false when HangGuard ran out first.
  bool WaitForWaitsBegun(uint64_t Count,
                         std::chrono::milliseconds HangGuard = std::chrono::seconds(30)) const;

private:
  struct Waiter {
    std::mutex* M;
    std::condition_variable* Cv;
  };
  void wakeAll();

  std::atomic<uint64_t> FNow;
  mutable std::mutex FLock; // guards FWaiters and FWaitsBegun
  mutable std::condition_variable FWaitBegun;
  std::vector<Waiter*> FWaiters; // not owned: each lives on its waiting thread's stack
  uint64_t FWaitsBegun = 0;
};

// The clock in use; the system clock unless a test installed another.
IntervalClock& CurrentIntervalClock();
// Installs Clock (not owned; nullptr puts the system clock back). Threads already waiting keep
// the clock they started with.
void SetIntervalClock(IntervalClock* Clock);

// The low 32 bits of the interval clock: milliseconds that wrap around every 49.7 days.
uint32_t GetTickCount();

// Waits on Cv for up to Timeout milliseconds of the interval clock (INFINITE: no limit).
bool TimedWait(std::mutex& M, std::condition_variable& Cv, uint32_t Timeout,
               const std::function<bool()>& Pred);

// Pauses the calling thread in real time; meant for short polling steps.
void Sleep(uint32_t Ms);

} // namespace plat
