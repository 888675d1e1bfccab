#include "platform/sys/Threads.h"

#include <algorithm>
#include <limits.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

PLAT_IMPLEMENT_CLASS(TThread, TObject)

namespace {

std::atomic<TThreadID> gMainThreadId{0};

// Steps of niceness away from the process's own, as thread priorities are relative to the
// process's. Raising above normal needs privileges the server does not have; a refusal leaves
// the thread where it was.
int niceDelta(TThreadPriority p) {
  switch (p) {
  case tpIdle:
    return 40;
  case tpLowest:
    return 10;
  case tpLower:
    return 5;
  case tpNormal:
    return 0;
  case tpHigher:
    return -5;
  case tpHighest:
    return -10;
  case tpTimeCritical:
    return -40;
  }
  return 0;
}

} // namespace

TThreadID GetCurrentThreadId() {
  thread_local const TThreadID id = TThreadID(syscall(SYS_gettid));
  return id;
}

TThreadID MainThreadID() {
  TThreadID id = gMainThreadId.load();
  // The kernel gives the main thread the process id.
  return id ? id : TThreadID(getpid());
}

void SetMainThreadIdForTesting(TThreadID Id) {
  gMainThreadId.store(Id);
}

void TThread::Create(bool CreateSuspended, size_t StackSize) {
  FCreateSuspended = CreateSuspended;
  FStackSize = StackSize;
}

void TThread::AfterConstruction() {
  inherited::AfterConstruction();
  if (!FCreateSuspended)
    Start();
}

void TThread::Start() {
  if (FStarted.exchange(true))
    throw EThread("Cannot call Start on a running or suspended thread");
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (FStackSize > 0)
    pthread_attr_setstacksize(&attr, std::max<size_t>(FStackSize, PTHREAD_STACK_MIN));
  int rc = pthread_create(&FHandle, &attr, &TThread::threadMain, this);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    FStarted.store(false);
    throw EThread("Thread creation error: " + std::to_string(rc));
  }
  // ThreadID is known to the caller as soon as Start returns.
  std::unique_lock lock(FStateLock);
  FStateChanged.wait(lock, [this] { return FThreadID.load() != 0; });
}

void* TThread::threadMain(void* Self) {
  auto* self = static_cast<TThread*>(Self);
  // The priority is in place before Start returns to its caller.
  if (self->FPriority.load() != tpNormal)
    applyPriority(GetCurrentThreadId(), self->FPriority.load());
  {
    std::lock_guard g(self->FStateLock);
    self->FThreadID.store(GetCurrentThreadId());
  }
  self->FStateChanged.notify_all();
  std::exception_ptr fatal;
  try {
    self->Execute();
  } catch (...) {
    fatal = std::current_exception();
  }
  if (self->FFreeOnTerminate.load()) {
    // Nobody joins or waits for this thread: it lets its resources go by itself.
    pthread_detach(pthread_self());
    self->FJoined = true;
    self->FFatalException = fatal;
    self->FFinished.store(true);
    self->Free();
    return nullptr;
  }
  std::lock_guard g(self->FStateLock);
  self->FFatalException = fatal;
  self->FFinished.store(true);
  self->FStateChanged.notify_all();
  return nullptr;
}

void TThread::WaitFor() {
  if (!FStarted.load())
    return;
  if (GetCurrentThreadId() == FThreadID.load())
    throw EThread("Cannot call WaitFor on the thread itself");
  std::unique_lock lock(FStateLock);
  FStateChanged.wait(lock, [this] { return FFinished.load(); });
}

std::exception_ptr TThread::FatalException() const {
  std::lock_guard g(FStateLock);
  return FFatalException;
}

void TThread::SetPriority(TThreadPriority Value) {
  // Under the state lock a thread that has not finished still owns its id.
  std::lock_guard g(FStateLock);
  FPriority.store(Value);
  if (FThreadID.load() != 0 && !FFinished.load())
    applyPriority(FThreadID.load(), Value);
}

void TThread::applyPriority(TThreadID Id, TThreadPriority Priority) {
  int target = std::clamp(getpriority(PRIO_PROCESS, id_t(getpid())) + niceDelta(Priority), -20, 19);
  setpriority(PRIO_PROCESS, id_t(Id), target);
}

void TThread::Destroy() {
  // A thread that never started is not started just to be stopped.
  if (FStarted.load() && !FJoined) {
    Terminate();
    WaitFor();
    pthread_join(FHandle, nullptr);
    FJoined = true;
  }
  inherited::Destroy();
}

} // namespace plat
