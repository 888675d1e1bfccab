#include "server/zolThreadTimer.h"

#include "platform/rtl/SysUtils.h"
#include "server/zolLogger.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolXThread, plat::TThread)
PLAT_IMPLEMENT_CLASS(TZolThreadTimer, plat::TComponent)

namespace {

const char* const kOnTimerSource = "TZolThreadTimer.OnTimer";
// A disabled timer's worker still wakes now and then, as the timer has always done.
const uint32_t kIdleWait = 30000;

std::mutex gHooksLock;
TZolTimerServerHooks gHooks; // guarded by gHooksLock
std::atomic<TZolLogger*> gFallbackLogger{nullptr};

TZolTimerServerHooks currentHooks() {
  std::lock_guard g(gHooksLock);
  return gHooks;
}

// The class name and the message of a caught exception.
std::pair<std::string, std::string> describe(std::exception_ptr E) {
  const plat::TExceptionText text = plat::DescribeException(E);
  switch (text.Kind) {
  case plat::TExceptionText::ekPlatform:
    return {text.ClassName, text.Message};
  case plat::TExceptionText::ekStandard:
    return {"std::exception", text.Message};
  default:
    return {"unknown exception", ""};
  }
}

} // namespace

void SetZolTimerServerHooks(const TZolTimerServerHooks& Hooks) {
  std::lock_guard g(gHooksLock);
  gHooks = Hooks;
}

void SetZolTimerFallbackLogger(TZolLogger* Logger) {
  gFallbackLogger.store(Logger);
}

// --- TZolXThread ---

void TZolXThread::Create(TZolThreadTimer* AOwner) {
  inherited::Create(true);
  FOwner = AOwner;
}

void TZolXThread::Execute() {
  struct DoneMark {
    std::atomic<bool>& Done;
    ~DoneMark() { Done.store(true); }
  } doneMark{FDone};
  if (auto set = currentHooks().SetServerInstance)
    set(FOwner->FSrv);
  while (!FTerminated.load()) {
    try {
      if (FOwner->FEnabled.load()) {
        uint32_t interval = FOwner->FInterval.load();
        FSig.WaitFor(interval == 0 ? 1 : interval);
        // Looked at again after the wait: a timer switched off meanwhile stays quiet.
        if (!FTerminated.load() && FOwner->FEnabled.load()) {
          plat::TNotifyEvent handler = FOwner->GetOnTimer();
          if (handler)
            handler(FOwner);
        }
      } else {
        FSig.WaitFor(kIdleWait);
      }
    } catch (...) {
      // A handler that freed its timer and then raised has nobody left to report to.
      if (!FOrphaned.load())
        FOwner->handlerFailed(std::current_exception());
    }
  }
}

void TZolXThread::Destroy() {
  FTerminated.store(true);
  FSig.SetEvent();
  inherited::Destroy();
}

// --- TZolThreadTimer ---

void TZolThreadTimer::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  FInterval.store(1000);
  if (!designing()) {
    if (auto get = currentHooks().ServerInstance)
      FSrv = get();
    FThread = plat::NewObject<TZolXThread>(this);
  }
}

void TZolThreadTimer::Destroy() {
  if (CheckThread()) {
    // Freed from its own handler: the worker cannot wait for itself, so it is told to end
    // after the handler returns and to free itself then; the timer goes now.
    FThread->FOrphaned.store(true);
    FThread->FTerminated.store(true);
    FThread->FOwner = nullptr;
    FThread->SetFreeOnTerminate(true);
    FThread = nullptr;
  }
  if (FThread) {
    // The worker's last handler may still look at FThread (CheckThread): the pointer is cleared
    // only once the worker has ended.
    FThread->Free();
    FThread = nullptr;
  }
  inherited::Destroy();
}

void TZolThreadTimer::Loaded() {
  inherited::Loaded();
  if (FEnabled.load())
    SetEnabled(true);
}

bool TZolThreadTimer::CheckThread() const {
  return FThread && plat::GetCurrentThreadId() == FThread->ThreadID();
}

void TZolThreadTimer::SetEnabled(bool Value) {
  if (!designing() && FThread && Value && !loading()) {
    FEnabled.store(true);
    std::lock_guard g(FFieldsLock);
    FExceptionMsg.clear();
    if (!CheckThread()) {
      if (FThread->Suspended())
        FThread->Start();
      else
        FThread->FSig.SetEvent();
    }
    // Not stored again below: the worker may already have fired and switched the timer off
    // after a raising handler, and that must stand.
    return;
  }
  FEnabled.store(Value);
}

void TZolThreadTimer::SetInterval(uint32_t Value) {
  if (FInterval.exchange(Value) == Value)
    return;
  if (FThread && FEnabled.load() && !loading() && !CheckThread())
    FThread->FSig.SetEvent();
}

void TZolThreadTimer::Trigger() {
  if (FThread && FEnabled.load())
    FThread->FSig.SetEvent();
}

plat::TNotifyEvent TZolThreadTimer::GetOnTimer() const {
  std::lock_guard g(FFieldsLock);
  return FOnTimer;
}

void TZolThreadTimer::SetOnTimer(plat::TNotifyEvent Value) {
  if (!designing() && !loading())
    SetEnabled(false);
  std::lock_guard g(FFieldsLock);
  FOnTimer = Value;
}

std::string TZolThreadTimer::GetExceptionMessage() const {
  std::lock_guard g(FFieldsLock);
  return FExceptionMsg;
}

void TZolThreadTimer::handlerFailed(std::exception_ptr E) {
  FEnabled.store(false);
  auto [className, message] = describe(E);
  {
    std::lock_guard g(FFieldsLock);
    FExceptionMsg = message;
  }
  // Reporting must not end the worker: whatever it raises is dropped.
  try {
    TZolTimerServerHooks hooks = currentHooks();
    if (hooks.HandleException) {
      if (FSrv)
        hooks.HandleException(FSrv, FThread, E, kOnTimerSource, true);
    } else if (TZolLogger* logger = gFallbackLogger.load()) {
      logger->AddLog(kOnTimerSource, className + " : " + message);
    }
  } catch (...) {
  }
}

} // namespace zol
