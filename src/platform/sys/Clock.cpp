#include "platform/sys/Clock.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <time.h>

namespace plat {

namespace {

SystemClock gSystemClock;
std::atomic<IntervalClock*> gClock{nullptr};

} // namespace

uint64_t SystemClock::Now() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

bool SystemClock::WaitUntil(std::mutex& M, std::condition_variable& Cv, uint64_t Deadline,
                            const std::function<bool()>& Pred) {
  std::unique_lock lock(M);
  while (!Pred()) {
    uint64_t now = Now();
    if (now >= Deadline)
      return false;
    Cv.wait_for(lock, std::chrono::milliseconds(Deadline - now));
  }
  return true;
}

bool ManualClock::WaitUntil(std::mutex& M, std::condition_variable& Cv, uint64_t Deadline,
                            const std::function<bool()>& Pred) {
  // The waiter is registered before M is taken and removed after M is released, so that
  // Advance (which takes FLock and then M) never meets a thread holding M and wanting FLock.
  Waiter self{&M, &Cv};
  {
    std::lock_guard g(FLock);
    FWaiters.push_back(&self);
    ++FWaitsBegun;
  }
  FWaitBegun.notify_all();
  bool result;
  {
    std::unique_lock lock(M);
    while (!(result = Pred()) && FNow.load() < Deadline)
      Cv.wait(lock);
  }
  {
    std::lock_guard g(FLock);
    FWaiters.erase(std::find(FWaiters.begin(), FWaiters.end(), &self));
  }
  return result;
}

void ManualClock::Advance(uint64_t Ms) {
  FNow.fetch_add(Ms);
  wakeAll();
}

void ManualClock::Set(uint64_t Value) {
  FNow.store(std::max(Value, FNow.load()));
  wakeAll();
}

void ManualClock::wakeAll() {
  // Taking each waiter's mutex before notifying closes the gap between its deadline check
  // and its wait: the new time is either seen by the check or followed by this notify.
  std::lock_guard g(FLock);
  for (Waiter* w : FWaiters) {
    std::lock_guard wl(*w->M);
    w->Cv->notify_all();
  }
}

size_t ManualClock::Waiters() const {
  std::lock_guard g(FLock);
  return FWaiters.size();
}

uint64_t ManualClock::WaitsBegun() const {
  std::lock_guard g(FLock);
  return FWaitsBegun;
}

bool ManualClock::WaitForWaitsBegun(uint64_t Count, std::chrono::milliseconds HangGuard) const {
  std::unique_lock lock(FLock);
  return FWaitBegun.wait_for(lock, HangGuard, [&] { return FWaitsBegun >= Count; });
}

IntervalClock& CurrentIntervalClock() {
  IntervalClock* c = gClock.load();
  return c ? *c : gSystemClock;
}

void SetIntervalClock(IntervalClock* Clock) {
  gClock.store(Clock);
}

uint32_t GetTickCount() {
  return uint32_t(CurrentIntervalClock().Now());
}

bool TimedWait(std::mutex& M, std::condition_variable& Cv, uint32_t Timeout,
               const std::function<bool()>& Pred) {
  if (Timeout == INFINITE) {
    std::unique_lock lock(M);
    Cv.wait(lock, Pred);
    return true;
  }
  IntervalClock& clock = CurrentIntervalClock();
  return clock.WaitUntil(M, Cv, clock.Now() + Timeout, Pred);
}

void Sleep(uint32_t Ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
}

} // namespace plat
