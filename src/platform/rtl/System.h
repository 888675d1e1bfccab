#pragma once
// What the run-time library keeps for the whole process: the program's arguments, its flags
// (console, multi-thread, leak report) and the end of the program. Ending runs the exit
// procedure chain and then the registered exit procedures, most recent first; a procedure of
// the chain may refuse the end by raising, and the caller of Halt then sees that exception.
#include "platform/rtl/Event.h"
#include "platform/rtl/Object.h"

#include <atomic>

namespace plat {

// The arguments main was given; ParamStr(0) is the program's own name.
void SetProgramArguments(int Argc, const char* const* Argv);
int ParamCount();
// "" for an index out of range.
String ParamStr(int Index);

extern std::atomic<bool> IsConsole;
extern std::atomic<bool> IsMultiThread;
extern std::atomic<bool> ReportMemoryLeaksOnShutdown;

// Where code that must not let an exception pass (component construction and destruction
// events, threads) hands the current exception, with its origin as Sender. Unassigned, such
// code lets the exception go on.
TNotifyEvent ApplicationHandleException();
void SetApplicationHandleException(const TNotifyEvent& Handler);
// Calls Event with Sender when it is assigned; an exception goes to ApplicationHandleException
// when one is installed, and on otherwise.
void FireNotifyEvent(const TNotifyEvent& Event, TObject* Sender);

// The code the process ends with.
extern std::atomic<int> ExitCode;

using TExitProcedure = void (*)();

// The head of the exit procedure chain: a procedure that takes the head saves the previous one
// and puts it back when it has done its work, so the chain goes on.
TExitProcedure ExitProc();
void SetExitProc(TExitProcedure Proc);
// Registers a procedure that runs after the chain, in reverse order of registration.
void AddExitProc(TExitProcedure Proc);

// Sets ExitCode and runs the chain, then the registered procedures (each once). An exception
// of a chain procedure goes to the caller and the rest is not run: the end is refused.
// Exceptions of the registered procedures are swallowed, so every one of them runs.
void RunExitProcedures(int Code);
// Ends the process: RunExitProcedures, then exit with ExitCode. Returns only by exception.
void Halt(int Code);

} // namespace plat
