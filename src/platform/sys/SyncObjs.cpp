/*
 * Each object pairs a mutex with a condition variable. Setters change the guarded state and
 * notify. WaitFor hands TimedWait a predicate that both tests the state and consumes it, so a
 * waiter that sees a signal or a count takes it in the same step.
 */
#include "platform/sys/SyncObjs.h"

namespace plat {

TSyncEvent::TSyncEvent(bool ManualReset, bool InitialState)
    : FManualReset(ManualReset), FSignaled(InitialState) {}

void TSyncEvent::SetEvent() {
  // Notified under the lock: a woken waiter may free the event as soon as the lock is free.
  std::lock_guard g(FLock);
  FSignaled = true;
  // Every waiter may pass a manual-reset event, but only one can consume an auto-reset signal.
  if (FManualReset)
    FCv.notify_all();
  else
    FCv.notify_one();
}

void TSyncEvent::ResetEvent() {
  std::lock_guard g(FLock);
  FSignaled = false;
}

TWaitResult TSyncEvent::WaitFor(uint32_t Timeout) {
  bool got = TimedWait(FLock, FCv, Timeout, [this] {
    if (!FSignaled)
      return false;
    // Clearing here is what makes an auto-reset event let one waiter through per SetEvent.
    if (!FManualReset)
      FSignaled = false;
    return true;
  });
  return got ? wrSignaled : wrTimeout;
}

TSemaphore::TSemaphore(int32_t InitialCount, int32_t MaximumCount)
    : FMaximum(MaximumCount), FCount(InitialCount) {}

bool TSemaphore::Release(int32_t Count) {
  std::lock_guard g(FLock);
  // Written as FCount > FMaximum - Count so the sum is never formed. With maximum 5 and count 4,
  // Release(2) gives 4 > 3 and is refused.
  if (Count <= 0 || FCount > FMaximum - Count)
    return false;
  FCount += Count;
  if (Count == 1)
    FCv.notify_one();
  else
    FCv.notify_all();
  return true;
}

TWaitResult TSemaphore::WaitFor(uint32_t Timeout) {
  bool got = TimedWait(FLock, FCv, Timeout, [this] {
    if (FCount == 0)
      return false;
    --FCount;
    return true;
  });
  return got ? wrSignaled : wrTimeout;
}

} // namespace plat
