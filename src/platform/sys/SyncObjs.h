#pragma once
// Events and semaphores as the server's threads use them: auto-reset and manual-reset events
// and counting semaphores with a maximum, each waited on with a time-out in milliseconds of
// the interval clock.
#include "platform/sys/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace plat {

enum class TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };
using enum TWaitResult;

class TSyncEvent {
public:
  // An auto-reset event lets one waiter through per SetEvent and resets itself; a manual-reset
  // one stays signalled, letting every waiter through, until ResetEvent.
  TSyncEvent(bool ManualReset, bool InitialState);
  TSyncEvent(const TSyncEvent&) = delete;
  TSyncEvent& operator=(const TSyncEvent&) = delete;

  void SetEvent();
  void ResetEvent();
  TWaitResult WaitFor(uint32_t Timeout = INFINITE);

private:
  std::mutex FLock;
  std::condition_variable FCv;
  const bool FManualReset;
  bool FSignaled; // guarded by FLock
};

class TSemaphore {
public:
  TSemaphore(int32_t InitialCount, int32_t MaximumCount);
  TSemaphore(const TSemaphore&) = delete;
  TSemaphore& operator=(const TSemaphore&) = delete;

  // Raises the count by Count; false (count unchanged) when that would pass the maximum.
  bool Release(int32_t Count = 1);
  TWaitResult WaitFor(uint32_t Timeout = INFINITE);

private:
  std::mutex FLock;
  std::condition_variable FCv;
  const int32_t FMaximum;
  int32_t FCount; // guarded by FLock
};

} // namespace plat
