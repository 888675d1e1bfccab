#pragma once
// Threads of the object family and thread identity. A TThread runs its Execute on a thread of
// its own, started at construction or later by Start; freeing it asks it to stop and waits.
// Thread ids are the kernel's, so log lines and /proc agree on them.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <pthread.h>

namespace plat {

using TThreadID = uint32_t;

// The kernel id of the calling thread.
TThreadID GetCurrentThreadId();

// The id of the process's main thread. Tests that need their own thread taken for the main
// one (or none at all) set it; nothing else does.
TThreadID MainThreadID();
void SetMainThreadIdForTesting(TThreadID Id);

PLAT_EXCEPTION(EThread, Exception)

enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };
using enum TThreadPriority;

class TThread : public TObject {
  PLAT_CLASS(TThread, TObject)
public:
  // A thread created suspended waits for Start; otherwise it starts once constructed.
  // StackSize 0 takes the platform's default.
  virtual void Create(bool CreateSuspended, size_t StackSize = 0);
  void AfterConstruction() override;

  void Start();
  // Asks Execute to end; it is Execute's business to look at Terminated.
  void Terminate() { FTerminated.store(true); }
  // Blocks until Execute has returned; raises when called from the thread itself.
  void WaitFor();
  // A thread that frees itself once Execute has returned, for a thread that ends its own
  // owner: nobody frees it, waits for it or touches it after setting this.
  void SetFreeOnTerminate(bool Value) { FFreeOnTerminate.store(Value); }

  bool Terminated() const { return FTerminated.load(); }
  bool Suspended() const { return !FStarted.load(); }
  bool Finished() const { return FFinished.load(); }
  TThreadID ThreadID() const { return FThreadID.load(); }
  // The exception that ended Execute, if one did.
  std::exception_ptr FatalException() const;

  TThreadPriority Priority() const { return FPriority.load(); }
  void SetPriority(TThreadPriority Value);

protected:
  virtual void Execute() = 0;
  void Destroy() override;

private:
  static void* threadMain(void* Self);
  static void applyPriority(TThreadID Id, TThreadPriority Priority);

  size_t FStackSize = 0;
  bool FCreateSuspended = false;
  bool FJoined = false;
  pthread_t FHandle{};
  std::atomic<bool> FStarted{false};
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  std::atomic<bool> FFreeOnTerminate{false};
  std::atomic<TThreadID> FThreadID{0};
  std::atomic<TThreadPriority> FPriority{tpNormal};
  mutable std::mutex FStateLock; // guards FFatalException and the finished hand-shake
  std::condition_variable FStateChanged;
  std::exception_ptr FFatalException;
};

} // namespace plat
