#pragma once
// The server's recursive lock and its tick-interval test. The lock costs one atomic operation
// to enter and one to leave while nobody else wants it; only a contending thread sleeps, on a
// semaphore that the releasing owner hands on.
#include "platform/sys/SyncObjs.h"
#include "platform/sys/Threads.h"

#include <atomic>
#include <cstdint>

namespace zol {

class TZolCriticalSection {
public:
  TZolCriticalSection() = default;
  TZolCriticalSection(const TZolCriticalSection&) = delete;
  TZolCriticalSection& operator=(const TZolCriticalSection&) = delete;

  void Lock();
  void Unlock();
  void Enter() { Lock(); }
  void Leave() { Unlock(); }

private:
  // Kept on a cache line of its own, so that the lock's traffic does not slow whatever
  // happens to be stored next to it.
  alignas(64) std::atomic<int32_t> m_counter{0};
  plat::TSemaphore m_semaphore{0, 1};
  // Read by contenders, written only by the holder.
  std::atomic<plat::TThreadID> m_owner{0};
  int32_t m_recursion = 0; // touched only by the holder
};

// Holds a lock of the server's kind (anything with Lock and Unlock) for one scope.
template <class L> class ZolLockGuard {
public:
  explicit ZolLockGuard(L& Lock) : FLock(Lock) { FLock.Lock(); }
  ~ZolLockGuard() { FLock.Unlock(); }
  ZolLockGuard(const ZolLockGuard&) = delete;
  ZolLockGuard& operator=(const ZolLockGuard&) = delete;

private:
  L& FLock;
};

// Whether Interval milliseconds of the tick count have passed since LastTick (always when
// LastTick is 0); if so LastTick moves to now. Any thread may call it on a shared LastTick.
bool zolGetTimePassed(uint32_t& LastTick, uint32_t Interval);

} // namespace zol
