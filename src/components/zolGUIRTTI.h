#pragma once
// Whether objects live in web mode, and access to published properties by name.
#include "platform/sys/Threads.h"

#include <atomic>

namespace zol {

// True until the server module's pre-initialisation: while it is set every framework object is
// made as a desktop (mirror) object, whatever thread makes it.
extern std::atomic<bool> ZolDesignMode;
// The thread of the desktop side (the main thread), recorded when the server module starts.
extern std::atomic<plat::TThreadID> VCLThreadId;

// Whether an object made now belongs to a browser session: not while designing, and never on the
// desktop side's thread.
bool ZolWebMode();
// Records the calling thread as the desktop side's.
void InitVCLThreadId();

// Sets the design flag and the desktop side's thread for a scope and puts the previous values back.
class TZolWebModeScope {
public:
  TZolWebModeScope(bool DesignMode, plat::TThreadID ThreadId);
  ~TZolWebModeScope();
  TZolWebModeScope(const TZolWebModeScope&) = delete;
  TZolWebModeScope& operator=(const TZolWebModeScope&) = delete;

private:
  bool FDesignMode;
  plat::TThreadID FThreadId;
};

} // namespace zol
