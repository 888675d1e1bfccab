#include "platform/rtl/System.h"

#include <cstdlib>
#include <mutex>
#include <vector>

namespace plat {

std::atomic<bool> IsConsole{false};
std::atomic<bool> IsMultiThread{false};
std::atomic<bool> ReportMemoryLeaksOnShutdown{false};
std::atomic<int> ExitCode{0};

namespace {

std::mutex gLock; // guards everything below
std::vector<String> gArguments;
TExitProcedure gExitProc = nullptr;
std::vector<TExitProcedure> gExitProcs;
TNotifyEvent gApplicationHandleException;

TExitProcedure takeExitProc() {
  std::lock_guard g(gLock);
  TExitProcedure p = gExitProc;
  gExitProc = nullptr;
  return p;
}

TExitProcedure takeLastExitProc() {
  std::lock_guard g(gLock);
  if (gExitProcs.empty())
    return nullptr;
  TExitProcedure p = gExitProcs.back();
  gExitProcs.pop_back();
  return p;
}

} // namespace

void SetProgramArguments(int Argc, const char* const* Argv) {
  std::lock_guard g(gLock);
  gArguments.assign(Argv, Argv + Argc);
}

int ParamCount() {
  std::lock_guard g(gLock);
  return gArguments.empty() ? 0 : int(gArguments.size()) - 1;
}

String ParamStr(int Index) {
  std::lock_guard g(gLock);
  if (Index < 0 || Index >= int(gArguments.size()))
    return "";
  return gArguments[size_t(Index)];
}

void FireNotifyEvent(const TNotifyEvent& Event, TObject* Sender) {
  if (!Event.Assigned())
    return;
  try {
    Event(Sender);
  } catch (...) {
    TNotifyEvent handler = ApplicationHandleException();
    if (!handler.Assigned())
      throw;
    handler(Sender);
  }
}

TNotifyEvent ApplicationHandleException() {
  std::lock_guard g(gLock);
  return gApplicationHandleException;
}

void SetApplicationHandleException(const TNotifyEvent& Handler) {
  std::lock_guard g(gLock);
  gApplicationHandleException = Handler;
}

TExitProcedure ExitProc() {
  std::lock_guard g(gLock);
  return gExitProc;
}

void SetExitProc(TExitProcedure Proc) {
  std::lock_guard g(gLock);
  gExitProc = Proc;
}

void AddExitProc(TExitProcedure Proc) {
  std::lock_guard g(gLock);
  gExitProcs.push_back(Proc);
}

void RunExitProcedures(int Code) {
  ExitCode = Code;
  // The head is cleared before each call, so a procedure that does not put a successor back
  // ends the chain; one that refuses puts itself back before it raises.
  while (TExitProcedure p = takeExitProc())
    p();
  while (TExitProcedure p = takeLastExitProc()) {
    try {
      p();
    } catch (...) {
      // The process is ending; the procedures after this one must still run.
    }
  }
}

void Halt(int Code) {
  RunExitProcedures(Code);
  std::exit(ExitCode.load());
}

} // namespace plat
