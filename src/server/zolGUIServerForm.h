#pragma once
// The server's status where it runs: on a terminal the caption and one line redrawn in place each
// second (uptime, serving or paused, the monitor's address); with /d on an interactive terminal a
// key pauses and resumes the listener. A program whose output goes to a pipe or a file gets
// nothing from here. Made by the server module outside node mode; freed before the module.
// Under a service manager (NOTIFY_SOCKET) the readiness, the status and the stop go to it, from a
// node too (TZolServiceStatus).
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Object.h"
#include "platform/sys/ServiceNotify.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace zol {

class TZolGUIServerModule;

class TServerForm : public plat::TObject {
  PLAT_CLASS(TServerForm, plat::TObject)
public:
  virtual void Create(TZolGUIServerModule* Module);

  // The module listens: the service manager hears of it and the line starts.
  void Started();
  // Clears the status line, so that a message on standard error starts at the left margin.
  void ClearLine();

  // "<days> Day(s) hh:mm:ss" since Start.
  static std::string Uptime(plat::TDateTime Start, plat::TDateTime Now);
  // The line as it is drawn, not yet cut to the terminal's width.
  std::string StatusText() const;
  // The address of the web monitor on this machine.
  std::string MonitorURL() const;
  const std::string& Caption() const { return FCaption; }
  TZolGUIServerModule* Module() const { return FModule; }
  // Whether a key pauses and resumes the listener.
  bool KeyControl() const;

protected:
  void Destroy() override;

private:
  void run();
  void redraw();
  void toggleActive();
  void takeTerminal();
  void readWidth();
  void writeOut(const std::string& Text);

  TZolGUIServerModule* FModule = nullptr; // not owned: the module outlives its status
  std::string FCaption;
  bool FTerminal = false; // standard output is a terminal
  bool FWantKeys = false; // /d with a terminal on standard input
  std::atomic<bool> FStarted{false};
  std::atomic<int> FWidth{80};
  int FWake[2] = {-1, -1};      // self-pipe: signals and the end wake the thread
  mutable std::mutex FDrawLock; // one writer of the status line at a time
  bool FLineShown = false;      // guarded by FDrawLock
  std::string FURL;             // guarded by FDrawLock
  std::thread FThread;
};

// The status of the process, or null.
TServerForm* ServerForm();

// What a service manager that waits for the server hears: READY=1 once it listens, its status
// ("<caption> | <uptime> | serving", "paused" or, for a purged node, "purged") every second, and
// STOPPING=1 when the object goes, as the shutdown begins. Made by the server module in node mode
// too; without NOTIFY_SOCKET it sends nothing and runs no thread.
class TZolServiceStatus : public plat::TObject {
  PLAT_CLASS(TZolServiceStatus, plat::TObject)
public:
  virtual void Create(TZolGUIServerModule* Module);

  void Started();
  std::string StatusText() const;

protected:
  void Destroy() override;

private:
  void run();

  TZolGUIServerModule* FModule = nullptr; // not owned: the module frees this object
  std::string FCaption;
  plat::ServiceNotifier FNotifier;
  std::mutex FLock;
  std::condition_variable FWake;
  bool FQuit = false; // guarded by FLock
  std::thread FThread;
};

} // namespace zol
