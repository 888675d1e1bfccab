/*
 * Shows the server's status on a terminal and, with /d in the foreground, puts the terminal into
 * key mode so that a key pauses or resumes the module. TZolServiceStatus reports readiness and a
 * status line every second to a service manager. Create records whether standard output and input
 * are terminals, opens a non-blocking self-pipe, installs the signal handlers and starts one
 * thread running run. The handlers, Started and Destroy only write one-byte codes to that pipe;
 * run reads them, reads keys and redraws the line on each wake or each second. Destroy stops the
 * thread before it restores handlers and closes the pipe.
 */
#include "server/zolGUIServerForm.h"

#include "platform/http/HTTPServer.h"
#include "platform/http/SocketHandle.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "server/zolGUIConst.h"
#include "server/zolGUIServer.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>

namespace zol {

PLAT_IMPLEMENT_CLASS(TServerForm, plat::TObject)
PLAT_IMPLEMENT_CLASS(TZolServiceStatus, plat::TObject)

namespace {

// Set by Create and read by ServerForm(); Destroy clears it only while it still points at the form
// being destroyed.
std::atomic<TServerForm*> gServerForm{nullptr};

// What the signal handlers reach: they may only call what is safe there, so the state they need
// lives here, set before a handler that reads it is installed.
std::atomic<int> gWakeFd{-1};
termios gSavedTermios{};             // written once, before gTermSaved is set
std::atomic<bool> gTermSaved{false}; // gSavedTermios holds settings to give back
std::atomic<bool> gTermTaken{false}; // the terminal is in key mode now

// Each of these normally ends the process; onFatal gives the terminal back before the signal takes
// effect.
const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
constexpr size_t kFatalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
// Entry i holds the action that was in place for kFatalSignals[i], so onFatal and Destroy can
// restore exactly that signal's previous action.
struct sigaction gOldFatal[kFatalCount];
struct sigaction gOldWinch, gOldTstp, gOldCont;

// Wake codes of the status thread.
constexpr char kWakeWidth = 'W';
constexpr char kWakeContinued = 'C';
constexpr char kWakeStarted = 'S';
constexpr char kWakeQuit = 'Q';

// With the descriptor at -1 (before Create, after Destroy, or after pipe2 failed) nothing is
// written. The end is non-blocking, so a full pipe drops the code instead of stalling a handler.
void wake(char Code) {
  const int fd = gWakeFd.load();
  if (fd >= 0) {
    const ssize_t written = write(fd, &Code, 1);
    (void)written;
  }
}

// Settings are restored only if they were once saved; gTermTaken is cleared either way, so run
// stops polling standard input.
void giveTerminalBack() {
  if (gTermSaved.load())
    tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTermios);
  gTermTaken = false;
}

// errno is saved and restored because write may change it under the code that the signal
// interrupted.
void onWinch(int) {
  const int saved = errno;
  wake(kWakeWidth);
  errno = saved;
}

void onCont(int) {
  const int saved = errno;
  wake(kWakeContinued);
  errno = saved;
}

// The shell's suspend key: the terminal is given back before the process stops, as the shell
// expects it, and taken again when the process goes on in the foreground.
void onTstp(int) {
  const int saved = errno;
  giveTerminalBack();
  struct sigaction stop {
  }, mine{};
  // The default action of SIGTSTP stops the process; mine receives this handler so that it can be
  // put back once the process goes on.
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &mine);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  // The signal is blocked while its own handler runs, so it must be unblocked for raise to stop
  // the process at once.
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Reached only after SIGCONT; the thread then calls takeTerminal, which takes key mode again
  // only if the process is back in the foreground.
  sigaction(SIGTSTP, &mine, nullptr);
  wake(kWakeContinued);
  errno = saved;
}

// A crash leaves the terminal as the user had it, then goes on as it would have.
void onFatal(int Signal) {
  // The previous action is restored and the signal raised again, so the process ends, or dumps, as
  // it would have without this handler.
  giveTerminalBack();
  for (size_t i = 0; i < kFatalCount; ++i)
    if (kFatalSignals[i] == Signal)
      sigaction(Signal, &gOldFatal[i], nullptr);
  raise(Signal);
}

void install(int Signal, void (*Handler)(int), struct sigaction* Old) {
  struct sigaction action {};
  action.sa_handler = Handler;
  sigemptyset(&action.sa_mask);
  // SA_RESTART makes system calls interrupted by these signals resume instead of failing with
  // EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(Signal, &action, Old);
}

bool inForeground() {
  const pid_t group = tcgetpgrp(STDIN_FILENO);
  // tcgetpgrp gives -1 when standard input is no terminal, so the result is false there.
  return group != -1 && group == getpgrp();
}

} // namespace

TServerForm* ServerForm() {
  return gServerForm.load();
}

void TServerForm::Create(TZolGUIServerModule* Module) {
  FModule = Module;
  FCaption = Module->Title() + " - " + kZolServerCaption;
  FTerminal = isatty(STDOUT_FILENO) == 1;
  // Keys are wanted only when the first argument is exactly "/d" and standard input is a terminal.
  FWantKeys = plat::ParamStr(1) == "/d" && isatty(STDIN_FILENO) == 1;
  gServerForm = this;
  // With neither, no pipe, handler or thread is made; Destroy then finds FThread not joinable.
  if (!FTerminal && !FWantKeys)
    return;
  // On failure both ends are -1: wake writes nothing, and poll ignores a negative descriptor, so
  // the line is still redrawn every second.
  if (pipe2(FWake, O_CLOEXEC | O_NONBLOCK) != 0)
    FWake[0] = FWake[1] = -1;
  // Published before any handler is installed, so every handler has a pipe to write to.
  gWakeFd = FWake[1];
  if (FTerminal) {
    readWidth();
    install(SIGWINCH, &onWinch, &gOldWinch);
    writeOut(FCaption + "\n");
  }
  if (FWantKeys && inForeground()) {
    install(SIGCONT, &onCont, &gOldCont);
    install(SIGTSTP, &onTstp, &gOldTstp);
    for (size_t i = 0; i < kFatalCount; ++i)
      install(kFatalSignals[i], &onFatal, &gOldFatal[i]);
    // The handlers come first, so a crash or suspend right after key mode still gives the terminal
    // back.
    takeTerminal();
  } else {
    // Cleared, so that Destroy restores no key handlers and KeyControl stays false.
    FWantKeys = false;
  }
  FThread = std::thread([this] { run(); });
}

void TServerForm::Destroy() {
  TServerForm* self = this;
  gServerForm.compare_exchange_strong(self, nullptr);
  if (FThread.joinable()) {
    // The quit code makes run return. The join comes before handlers are restored and the pipe is
    // closed, because run reads FWake[0].
    wake(kWakeQuit);
    FThread.join();
  }
  // Called after the join, so the thread cannot draw the line again afterwards.
  ClearLine();
  if (FTerminal)
    sigaction(SIGWINCH, &gOldWinch, nullptr);
  if (FWantKeys) {
    sigaction(SIGCONT, &gOldCont, nullptr);
    sigaction(SIGTSTP, &gOldTstp, nullptr);
    for (size_t i = 0; i < kFatalCount; ++i)
      sigaction(kFatalSignals[i], &gOldFatal[i], nullptr);
    giveTerminalBack();
    // A later form then saves the terminal settings afresh.
    gTermSaved = false;
  }
  // Set to -1 before the close, so a late handler does not write to a closed or reused descriptor.
  gWakeFd = -1;
  for (int& fd : FWake)
    if (fd >= 0) {
      close(fd);
      fd = -1;
    }
  inherited::Destroy();
}

void TServerForm::Started() {
  uint16_t port = FModule->GetPort();
  // The first binding's port takes precedence over the module's own port.
  if (TZolWebServer* web = FModule->WebServer(); web && web->Server()->Bindings()->Count() > 0)
    port = web->Server()->Bindings()->Items(0)->Port();
  {
    std::lock_guard g(FDrawLock);
    FURL = "http://127.0.0.1" + (port == 80 ? std::string() : ":" + std::to_string(port)) + "/server";
  }
  FStarted = true;
  wake(kWakeStarted);
}

std::string TServerForm::Uptime(plat::TDateTime Start, plat::TDateTime Now) {
  // TDateTime counts days: elapsed 1.5 gives days 1 and part 0.5, hours int(12)%24=12, minutes
  // int(720)%60=0 and seconds int(43200)%60=0, so "1 Day(s) 12:00:00". A negative span shows as
  // zero.
  const double elapsed = std::max(0.0, Now - Start);
  const double days = std::floor(elapsed);
  const double part = elapsed - days;
  char text[64];
  std::snprintf(text, sizeof text, "%d Day(s) %.2d:%.2d:%.2d", int(days), int(part * 24) % 24,
                int(part * 1440) % 60, int(part * 86400) % 60);
  return text;
}

bool TServerForm::KeyControl() const {
  return gTermTaken.load();
}

std::string TServerForm::MonitorURL() const {
  std::lock_guard g(FDrawLock);
  return FURL;
}

std::string TServerForm::StatusText() const {
  const bool paused = FModule->NotActive();
  std::string text =
      Uptime(FModule->StartTime(), plat::Now()) + "  " + FModule->ServingState() + "  " + MonitorURL();
  // The hint appears only while the terminal is in key mode, since only then does a key reach run.
  if (gTermTaken.load())
    text += std::string("  [any key: ") + (paused ? "Resume" : "Pause") + "]";
  return text;
}

void TServerForm::ClearLine() {
  std::lock_guard g(FDrawLock);
  if (FLineShown) {
    // "\r" returns to the first column and "\x1b[K" erases to the end of the line.
    writeOut("\r\x1b[K");
    FLineShown = false;
  }
}

void TServerForm::redraw() {
  if (!FTerminal || !FStarted.load())
    return;
  std::string text = StatusText();
  // The last column is left free: a line that reaches it wraps on some terminals, and a wrapped
  // line cannot be redrawn in place.
  const size_t room = size_t(std::max(FWidth.load() - 1, 0));
  if (text.size() > room)
    text.resize(room);
  // StatusText takes FDrawLock through MonitorURL, and std::mutex is not recursive, so the text
  // must be built before this lock is taken.
  std::lock_guard g(FDrawLock);
  writeOut("\r" + text + "\x1b[K");
  FLineShown = true;
}

void TServerForm::toggleActive() {
  if (!FStarted.load())
    return;
  // Flips the state: a paused module becomes active, an active one is paused.
  FModule->SetActive(FModule->NotActive());
}

void TServerForm::takeTerminal() {
  if (!FWantKeys || !inForeground())
    return;
  // Saved only once, so taking the terminal again after SIGCONT starts from the user's settings
  // and not from key mode.
  if (!gTermSaved.load()) {
    if (tcgetattr(STDIN_FILENO, &gSavedTermios) != 0)
      return;
    gTermSaved = true;
  }
  // Keys arrive one by one and are not echoed; the interrupt and suspend keys still signal.
  termios keys = gSavedTermios;
  // ISIG stays set, so the interrupt and suspend keys still raise their signals.
  keys.c_lflag &= tcflag_t(~(ICANON | ECHO));
  // Each read returns as soon as one byte is there, with no timer.
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0)
    gTermTaken = true;
}

void TServerForm::readWidth() {
  winsize size{};
  // A column count of 0 leaves the previous width in place.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
    FWidth = size.ws_col;
}

void TServerForm::writeOut(const std::string& Text) {
  // Output buffered by stdio goes out first, so it appears before the bytes written directly.
  std::fflush(stdout);
  // Short writes continue where they stopped and EINTR is retried; any other error or a zero write
  // abandons the rest silently.
  for (size_t done = 0; done < Text.size();) {
    const ssize_t written = write(STDOUT_FILENO, Text.data() + done, Text.size() - done);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return;
    done += size_t(written);
  }
}

void TServerForm::run() {
  for (;;) {
    pollfd fds[2] = {{FWake[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    // Standard input is polled only in key mode.
    const nfds_t count = gTermTaken.load() ? 2 : 1;
    // The one-second timeout drives the redraw of the uptime.
    const int ready = poll(fds, count, 1000);
    // Any failure other than EINTR ends the thread; Destroy still joins it.
    if (ready < 0 && errno != EINTR)
      return;
    if (ready > 0 && (fds[0].revents & POLLIN)) {
      char codes[64];
      const ssize_t got = read(FWake[0], codes, sizeof codes);
      // Several codes may be queued; a quit code returns at once, and the codes after it are not
      // handled.
      for (ssize_t i = 0; i < got; ++i) {
        if (codes[i] == kWakeQuit)
          return;
        if (codes[i] == kWakeWidth)
          readWidth();
        else if (codes[i] == kWakeContinued)
          takeTerminal();
      }
    }
    // revents may carry POLLHUP or POLLERR without POLLIN; got is then 0, and key mode ends.
    if (ready > 0 && count == 2 && fds[1].revents != 0) {
      char keys[64];
      // One read of up to 64 bytes counts as one toggle, so keys typed between two polls toggle
      // only once.
      const ssize_t got = (fds[1].revents & POLLIN) ? read(STDIN_FILENO, keys, sizeof keys) : 0;
      if (got > 0)
        toggleActive();
      else if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
        gTermTaken = false; // the terminal is gone: no more keys
    }
    redraw();
  }
}

// ---------------------------------------------------------------------------------------------
// TZolServiceStatus

void TZolServiceStatus::Create(TZolGUIServerModule* Module) {
  FModule = Module;
  FCaption = Module->Title() + " - " + kZolServerCaption;
}

void TZolServiceStatus::Destroy() {
  if (FThread.joinable()) {
    {
      std::lock_guard g(FLock);
      // FQuit is set under FLock so that run, which tests it under the same lock, cannot miss it.
      FQuit = true;
    }
    // Wakes run from wait_for at once instead of after up to a second.
    FWake.notify_all();
    FThread.join();
  }
  FNotifier.Send("STOPPING=1");
  inherited::Destroy();
}

void TZolServiceStatus::Started() {
  // Without a notifier, neither readiness nor a thread; a second call does nothing once the thread
  // runs.
  if (!FNotifier.Active() || FThread.joinable())
    return;
  FNotifier.Send("READY=1");
  FThread = std::thread([this] { run(); });
}

std::string TZolServiceStatus::StatusText() const {
  return FCaption + " | " + TServerForm::Uptime(FModule->StartTime(), plat::Now()) + " | " +
         FModule->ServingState();
}

void TZolServiceStatus::run() {
  std::unique_lock lock(FLock);
  while (!FQuit) {
    // The lock is released while sending, so Destroy can set FQuit without waiting for the send to
    // finish.
    lock.unlock();
    FNotifier.Send("STATUS=" + StatusText());
    lock.lock();
    // The predicate returns true for a quit set before the wait began and ignores spurious
    // wakeups.
    FWake.wait_for(lock, std::chrono::seconds(1), [this] { return FQuit; });
  }
}

} // namespace zol
