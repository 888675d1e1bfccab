/*
 * Runs the main thread's message loop over a locked queue that any thread may post to. A
 * blocked-signal thread turns SIGINT and SIGTERM into a stop handler call or Terminate. Exceptions
 * from message work are routed to OnException or standard error. One process-wide instance is held
 * in an atomic pointer. Initialize must run before other threads start so that they inherit the
 * blocked signal mask.
 */
#include "platform/vcl/Application.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Clock.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <pthread.h>

namespace plat {

PLAT_IMPLEMENT_CLASS(TApplication, TComponent)

namespace {

std::atomic<TApplication*> gApplication{nullptr};

// SIGINT and SIGTERM, the set that is both blocked and waited for.
sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

} // namespace

void TApplication::Create(TComponent* AOwner) {
  inherited::Create(AOwner);
}

void TApplication::Initialize() {
  // A second call does nothing, so only one signal thread ever runs.
  if (FSignalThread.joinable())
    return;
  sigset_t set = stopSignals();
  // Blocked before the thread starts, so the new thread inherits the mask and the signals reach
  // the process only through sigwait.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  FSignalThread = std::thread([this] { signalLoop(); });
  InstallTestClockFromEnvironment();
}

void TApplication::signalLoop() {
  sigset_t set = stopSignals();
  for (;;) {
    int sig = 0;
    if (sigwait(&set, &sig) != 0)
      continue;
    // stopSignal sets this flag before its own SIGTERM, so the wake-up that ends the thread is not
    // taken as a stop request.
    if (FSignalThreadEnding.load())
      return;
    // Holding the lock while the handler runs makes SetOnStopSignal wait until the call is over.
    std::lock_guard g(FStopLock);
    if (FOnStopSignal)
      FOnStopSignal();
    else
      Terminate();
  }
}

void TApplication::stopSignal() {
  if (!FSignalThread.joinable())
    return;
  FSignalThreadEnding = true;
  // Directed at the thread itself, the signal ends its wait and nothing else.
  pthread_kill(FSignalThread.native_handle(), SIGTERM);
  FSignalThread.join();
}

void TApplication::SetOnStopSignal(std::function<void()> Handler) {
  std::lock_guard g(FStopLock);
  FOnStopSignal = std::move(Handler);
}

// A replacement run routine takes over completely, and the queue is then served only if it calls
// the Process or Handle methods.
void TApplication::Run() {
  if (FRunProc) {
    FRunProc();
    return;
  }
  while (!Terminated()) {
    try {
      HandleMessage();
    } catch (...) {
      // An exception from one message is reported and the loop goes on to the next message.
      HandleException(this);
    }
  }
}

void TApplication::SetRunProc(std::function<void()> Proc) {
  FRunProc = std::move(Proc);
}

void TApplication::PostMessage(TMessageProc Proc) {
  {
    std::lock_guard g(FQueueLock);
    FQueue.push_back(TQueued{std::move(Proc), false});
  }
  FQueueChanged.notify_all();
}

void TApplication::PostQuitMessage() {
  {
    std::lock_guard g(FQueueLock);
    FQueue.push_back(TQueued{nullptr, true});
  }
  FQueueChanged.notify_all();
}

bool TApplication::takeMessage(TQueued& Msg, bool Wait) {
  std::unique_lock g(FQueueLock);
  if (Wait)
    FQueueChanged.wait(g, [this] { return !FQueue.empty(); });
  if (FQueue.empty())
    return false;
  Msg = std::move(FQueue.front());
  FQueue.pop_front();
  return true;
}

void TApplication::dispatch(TQueued& Msg) {
  // The quit message carries no work; it only sets the flag that Run tests after each message.
  if (Msg.Quit) {
    std::lock_guard g(FQueueLock);
    FTerminated = true;
    return;
  }
  if (Msg.Proc)
    Msg.Proc();
}

bool TApplication::ProcessMessage() {
  TQueued msg;
  if (!takeMessage(msg, false))
    return false;
  dispatch(msg);
  return true;
}

void TApplication::ProcessMessages() {
  while (ProcessMessage()) {
  }
}

void TApplication::HandleMessage() {
  TQueued msg;
  takeMessage(msg, true);
  dispatch(msg);
}

// The flag is set first, and the quit message then wakes a loop blocked in HandleMessage so that
// it can see the flag.
void TApplication::Terminate() {
  {
    std::lock_guard g(FQueueLock);
    FTerminated = true;
  }
  PostQuitMessage();
}

bool TApplication::Terminated() const {
  std::lock_guard g(FQueueLock);
  return FTerminated;
}

void TApplication::HandleException(TObject* Sender) {
  std::exception_ptr e = std::current_exception();
  if (!e)
    return;
  try {
    std::rethrow_exception(e);
  } catch (const EAbort&) {
    return;
  } catch (...) {
  }
  if (OnException.Assigned())
    OnException(Sender, e);
  else
    ShowException(e);
}

void TApplication::ShowException(std::exception_ptr E) {
  std::fprintf(stderr, "%s\n", DescribeException(E).Message.c_str());
}

void TApplication::Destroy() {
  stopSignal();
  // The global is cleared only when it still points at this object, so freeing another instance
  // leaves it alone.
  if (gApplication.load() == this)
    gApplication = nullptr;
  inherited::Destroy();
}

TApplication* Application() {
  return gApplication.load();
}

TApplication* CreateApplication() {
  if (!gApplication.load())
    gApplication = NewComponent<TApplication>(nullptr);
  return gApplication.load();
}

void DoneApplication() {
  // exchange empties the global before freeing, so a second call finds null and frees nothing.
  TApplication* app = gApplication.exchange(nullptr);
  if (app)
    app->Free();
}

} // namespace plat
