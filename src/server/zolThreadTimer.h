#pragma once
// A timer component whose handler runs on a worker thread of its own, never on the thread
// that created or enabled it, and never twice at once. The worker sleeps on an event for the
// interval; Trigger, a new interval or enabling wakes it early. The handler may free its own
// timer; the worker then ends once the handler has returned.
#include "platform/rtl/Component.h"
#include "platform/rtl/Event.h"
#include "platform/sys/SyncObjs.h"
#include "platform/sys/Threads.h"
#include "server/zolGUIServerUtils.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>

namespace zol {

class TZolLogger;
class TZolThreadTimer;

// How the timer reaches the server module, which is built on top of this unit: the module
// installs these when it starts. ServerInstance answers the calling thread's module,
// SetServerInstance makes a module the calling thread's, HandleException is the module's
// central exception handler (Server is the module the timer was created under, may be null).
struct TZolTimerServerHooks {
  plat::TComponent* (*ServerInstance)() = nullptr;
  void (*SetServerInstance)(plat::TComponent* Server) = nullptr;
  void (*HandleException)(plat::TComponent* Server, plat::TObject* Sender, std::exception_ptr E,
                          const std::string& Source, bool Flag) = nullptr;
};
void SetZolTimerServerHooks(const TZolTimerServerHooks& Hooks);

// Where handler exceptions are logged while no HandleException hook is installed (not owned;
// cleared by passing nullptr before the logger is freed).
void SetZolTimerFallbackLogger(TZolLogger* Logger);

// The timer's worker thread.
class TZolXThread : public plat::TThread {
  PLAT_CLASS(TZolXThread, plat::TThread)
public:
  void Create(TZolThreadTimer* AOwner);

protected:
  void Execute() override;
  void Destroy() override;

private:
  friend class TZolThreadTimer;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FDone{false};
  // Set on this thread when the handler freed the timer: the worker then ends without touching
  // its owner again and frees itself.
  std::atomic<bool> FOrphaned{false};
  plat::TSyncEvent FSig{false, false};
  TZolThreadTimer* FOwner = nullptr; // not owned: the timer owns this thread
};

class TZolThreadTimer : public plat::TComponent {
  PLAT_CLASS(TZolThreadTimer, plat::TComponent)
public:
  void Create(plat::TComponent* AOwner) override;
  void Loaded() override;

  void Lock() { FCS.Lock(); }
  void Unlock() { FCS.Unlock(); }
  void Release() { FCS.Unlock(); }
  // Runs the handler at once; the interval starts again from there.
  void Trigger();
  // Whether the caller is the worker thread.
  bool CheckThread() const;

  uint32_t GetInterval() const { return FInterval.load(); }
  void SetInterval(uint32_t Value);
  bool GetEnabled() const { return FEnabled.load(); }
  void SetEnabled(bool Value);
  plat::TNotifyEvent GetOnTimer() const;
  void SetOnTimer(plat::TNotifyEvent Value);
  std::string GetExceptionMessage() const;

protected:
  void Destroy() override;

private:
  friend class TZolXThread;
  bool designing() const { return ComponentState().Contains(plat::csDesigning); }
  bool loading() const { return ComponentState().Contains(plat::csLoading); }
  void handlerFailed(std::exception_ptr E);

  mutable std::mutex FFieldsLock; // guards FOnTimer and FExceptionMsg, shared with the worker
  plat::TNotifyEvent FOnTimer;
  std::atomic<uint32_t> FInterval{1000};
  std::atomic<bool> FEnabled{false};
  TZolXThread* FThread = nullptr;   // owned
  plat::TComponent* FSrv = nullptr; // not owned: the server module outlives its timers
  std::string FExceptionMsg;
  TZolCriticalSection FCS;
};

} // namespace zol
