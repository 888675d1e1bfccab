#pragma once
// The desktop application object without a desktop: the main thread's message queue, the run
// routine that works through it (which a server may replace with its own loop), the process's
// exception display, and the stop requests of the terminal (SIGINT, SIGTERM), which stand in for
// a desktop's close command.
#include "platform/rtl/Component.h"
#include "platform/rtl/Event.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace plat {

using TExceptionEvent = TEvent<void(TObject* Sender, std::exception_ptr E)>;

class TApplication : public TComponent {
  PLAT_CLASS(TApplication, TComponent)
public:
  using TMessageProc = std::function<void()>;

  void Create(TComponent* AOwner) override;

  // Blocks SIGINT and SIGTERM in the calling thread, and so in every thread started after it,
  // and starts the thread that receives them; installs the test clock that the environment may
  // name (InstallTestClockFromEnvironment). Call it on the main thread before any other thread
  // exists.
  void Initialize();

  // The run routine: the replacement when one is set, else messages until Terminated.
  void Run();
  void SetRunProc(std::function<void()> Proc);

  // Queues a message for the main thread; an empty one only wakes a waiting loop. Any thread.
  void PostMessage(TMessageProc Proc = nullptr);
  // Queues the message that ends the default run routine.
  void PostQuitMessage();
  // Handles one queued message, if there is one; false when the queue was empty.
  bool ProcessMessage();
  // Handles every queued message.
  void ProcessMessages();
  // Handles one message, waiting for one when the queue is empty. An exception of the
  // message's work goes to the caller.
  void HandleMessage();

  void Terminate();
  bool Terminated() const;

  // The current exception (Sender the origin) to OnException, or on standard error.
  void HandleException(TObject* Sender);
  void ShowException(std::exception_ptr E);

  TExceptionEvent OnException;
  // Called on the signal thread when SIGINT or SIGTERM arrives; unassigned, the application
  // terminates. Set and cleared under a lock that the call holds, so an owner that clears it
  // before going away is never called afterwards.
  void SetOnStopSignal(std::function<void()> Handler);

  bool ShowMainForm = true;
  // Whether the short cuts of actions and menu items are shown in their hints.
  bool HintShortCuts = true;
  bool UpdateFormatSettings = true;

protected:
  void Destroy() override;

private:
  struct TQueued {
    TMessageProc Proc;
    bool Quit = false;
  };
  bool takeMessage(TQueued& Msg, bool Wait);
  void dispatch(TQueued& Msg);
  void signalLoop();
  void stopSignal();

  mutable std::mutex FQueueLock; // guards FQueue and FTerminated
  std::condition_variable FQueueChanged;
  std::deque<TQueued> FQueue;
  bool FTerminated = false;
  std::function<void()> FRunProc;

  std::mutex FStopLock; // guards FOnStopSignal and is held while it runs
  std::function<void()> FOnStopSignal;
  std::thread FSignalThread;
  std::atomic<bool> FSignalThreadEnding{false};
};

// The process's application object, made by CreateApplication and freed by DoneApplication
// (null before and after).
TApplication* Application();
TApplication* CreateApplication();
void DoneApplication();

} // namespace plat
