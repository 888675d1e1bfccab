#pragma once

#include <cerrno>
#include <csignal>
#include <ctime>

namespace plat {

// Blocks SIGPIPE on this thread while it lives, so that a write to a pipe or socket whose other
// end has gone fails with EPIPE instead of ending the program (sendfile and write have no flag
// for that, as send has); a SIGPIPE that a write raised meanwhile is taken back at the end.
class SigPipeBlock {
public:
  SigPipeBlock() {
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &FOld);
    sigset_t pending;
    sigpending(&pending);
    FWasPending = sigismember(&pending, SIGPIPE);
  }
  ~SigPipeBlock() {
    sigset_t pending;
    sigpending(&pending);
    if (!FWasPending && sigismember(&pending, SIGPIPE)) {
      sigset_t pipeOnly;
      sigemptyset(&pipeOnly);
      sigaddset(&pipeOnly, SIGPIPE);
      const timespec now{};
      while (sigtimedwait(&pipeOnly, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &FOld, nullptr);
  }
  SigPipeBlock(const SigPipeBlock&) = delete;
  SigPipeBlock& operator=(const SigPipeBlock&) = delete;

private:
  sigset_t FOld;
  bool FWasPending = false;
};

} // namespace plat
