#include "platform/sys/Clock.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <system_error>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace plat {

// Which clock is installed, and who holds it. Lock order: FSwitchLock, then a clock's FLock,
// then a waiter's mutex; FReadLock is taken last of all and never held while taking another,
// so that a predicate (run under its waiter's mutex) may still read the clock.
struct ClockSwitch {
  static std::mutex FSwitchLock; // held while installing and while a wait picks its clock
  static std::mutex FReadLock;   // guards FInstalled's changes and every clock's FReaders
  static std::condition_variable FReadersGone;
  static std::atomic<IntervalClock*> FInstalled; // nullptr: the system clock

  static IntervalClock& system() {
    // Never destroyed: threads that outlive main may still be waiting on it.
    union Holder {
      SystemClock Clock;
      Holder() : Clock() {}
      ~Holder() {}
    };
    static Holder holder;
    return holder.Clock;
  }

  static IntervalClock& installed() {
    IntervalClock* c = FInstalled.load();
    return c ? *c : system();
  }

  static IntervalClockRef pin() {
    // The system clock never goes, so reading it needs no lock; a test's clock is counted.
    if (!FInstalled.load())
      return IntervalClockRef(&system(), false);
    std::lock_guard g(FReadLock);
    IntervalClock* c = FInstalled.load();
    if (!c)
      return IntervalClockRef(&system(), false);
    ++c->FReaders;
    return IntervalClockRef(c, true);
  }

  static void unpin(IntervalClock* Clock) {
    std::lock_guard g(FReadLock);
    if (--Clock->FReaders == 0)
      FReadersGone.notify_all();
  }

  // Puts Clock in the place of Old (when Old is the one installed) and waits until Old is out
  // of use. Replace is false when Old goes only if it is installed.
  static void swap(IntervalClock* Old, IntervalClock* Clock, bool Replace) {
    IntervalClock* out = nullptr;
    {
      std::lock_guard s(FSwitchLock);
      std::lock_guard r(FReadLock);
      IntervalClock* was = &installed();
      if (Replace || was == Old) {
        FInstalled.store(Clock == &system() ? nullptr : Clock);
        out = was;
      }
    }
    if (!Replace)
      out = Old;
    if (!out || out == &installed())
      return;
    out->releaseWaiters();
    std::unique_lock r(FReadLock);
    FReadersGone.wait(r, [&] { return out->FReaders == 0; });
  }

  static bool timedWait(std::mutex& M, std::condition_variable& Cv, uint32_t Timeout,
                        const std::function<bool()>& Pred) {
    IntervalClock::Waiter w{&M, &Cv};
    IntervalClock* clock;
    uint64_t deadline;
    {
      // The deadline is fixed before the wait counts as begun: a test that advances the clock
      // once it sees the wait begin must find the deadline already set.
      std::lock_guard s(FSwitchLock);
      clock = &installed();
      deadline = clock->Now() + Timeout;
      clock->enter(w);
    }
    bool result = clock->waitEntered(w, deadline, Pred);
    clock->leave(w);
    return result;
  }
};

std::mutex ClockSwitch::FSwitchLock;
std::mutex ClockSwitch::FReadLock;
std::condition_variable ClockSwitch::FReadersGone;
std::atomic<IntervalClock*> ClockSwitch::FInstalled{nullptr};

// ---- IntervalClock ----

IntervalClock::~IntervalClock() {
  // A derived clock has retired already; this only catches one that forgot.
  retire();
}

bool IntervalClock::WaitUntil(std::mutex& M, std::condition_variable& Cv, uint64_t Deadline,
                              const std::function<bool()>& Pred) {
  Waiter w{&M, &Cv};
  enter(w);
  bool result = waitEntered(w, Deadline, Pred);
  leave(w);
  return result;
}

void IntervalClock::enter(Waiter& W) {
  // The waiter is registered before its mutex is taken and removed after it is released, so
  // that a wake-up (which holds FLock and takes the mutex) never meets a thread holding the
  // mutex and wanting FLock.
  {
    std::lock_guard g(FLock);
    FWaiters.push_back(&W);
    ++FWaitsBegun;
  }
  FChanged.notify_all();
}

void IntervalClock::leave(Waiter& W) {
  std::lock_guard g(FLock);
  FWaiters.erase(std::find(FWaiters.begin(), FWaiters.end(), &W));
  if (W.Released) {
    --FReleased;
    // Under FLock: the thread that waits for this may destroy the clock right after.
    FChanged.notify_all();
  }
}

bool IntervalClock::waitEntered(Waiter& W, uint64_t Deadline, const std::function<bool()>& Pred) {
  std::unique_lock lock(*W.M);
  bool result;
  while (!(result = Pred()) && !W.Released) {
    uint64_t now = Now();
    if (now >= Deadline)
      break;
    block(lock, *W.Cv, now, Deadline);
  }
  return result;
}

void IntervalClock::wakeWaiters() {
  // Taking each waiter's mutex before notifying closes the gap between its deadline check
  // and its wait: the new time is either seen by the check or followed by this notify.
  std::lock_guard g(FLock);
  for (Waiter* w : FWaiters) {
    std::lock_guard wl(*w->M);
    w->Cv->notify_all();
  }
}

void IntervalClock::releaseWaiters() {
  std::unique_lock g(FLock);
  for (Waiter* w : FWaiters) {
    std::lock_guard wl(*w->M);
    if (!w->Released) {
      w->Released = true;
      ++FReleased;
    }
    w->Cv->notify_all();
  }
  // Only the waiters released here are waited for: a wait that begins on this clock after it
  // was replaced (directly through WaitUntil) is not held against the replacement.
  FChanged.wait(g, [this] { return FReleased == 0; });
}

void IntervalClock::retire() {
  ClockSwitch::swap(this, nullptr, false);
}

size_t IntervalClock::Waiters() const {
  std::lock_guard g(FLock);
  return FWaiters.size();
}

uint64_t IntervalClock::WaitsBegun() const {
  std::lock_guard g(FLock);
  return FWaitsBegun;
}

bool IntervalClock::WaitForWaitsBegun(uint64_t Count, std::chrono::milliseconds HangGuard) const {
  std::unique_lock lock(FLock);
  return FChanged.wait_for(lock, HangGuard, [&] { return FWaitsBegun >= Count; });
}

// ---- SystemClock ----

uint64_t SystemClock::Now() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

void SystemClock::block(std::unique_lock<std::mutex>& Lock, std::condition_variable& Cv, uint64_t Seen,
                        uint64_t Deadline) {
  Cv.wait_for(Lock, std::chrono::milliseconds(Deadline - Seen));
}

// ---- ManualClock ----

void ManualClock::block(std::unique_lock<std::mutex>& Lock, std::condition_variable& Cv, uint64_t Seen,
                        uint64_t) {
  // The clock only goes forward, so a sleeper still counts for the present time as long as
  // the clock shows the time it saw.
  {
    std::lock_guard g(FSleepLock);
    if (FNow.load() != Seen)
      return; // moved since the look: the waiter looks again before it sleeps
    ++FSleepers;
  }
  FSleepersChanged.notify_all();
  Cv.wait(Lock);
  std::lock_guard g(FSleepLock);
  if (FNow.load() == Seen)
    --FSleepers;
}

void ManualClock::Advance(uint64_t Ms) {
  move(Ms, 0);
}

void ManualClock::Set(uint64_t Value) {
  move(0, Value);
}

void ManualClock::move(uint64_t Ms, uint64_t AtLeast) {
  {
    std::lock_guard g(FSleepLock);
    const uint64_t next = std::max(FNow.load() + Ms, AtLeast);
    if (next != FNow.load()) {
      FNow.store(next);
      FSleepers = 0;
    }
  }
  wakeWaiters();
}

size_t ManualClock::Sleepers() const {
  std::lock_guard g(FSleepLock);
  return FSleepers;
}

bool ManualClock::WaitForSleepers(size_t Count, std::chrono::milliseconds HangGuard) const {
  std::unique_lock lock(FSleepLock);
  return FSleepersChanged.wait_for(lock, HangGuard, [&] { return FSleepers >= Count; });
}

// ---- FileOffsetClock ----

namespace {

class FileOffsetClock final : public IntervalClock {
public:
  explicit FileOffsetClock(std::string FileName) : FFileName(std::move(FileName)) {
    std::string folder = std::filesystem::path(FFileName).parent_path().string();
    if (folder.empty())
      folder = ".";
    FNotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    FStop = eventfd(0, EFD_CLOEXEC);
    // A file written in place, or put there by a rename.
    if (FNotify < 0 || FStop < 0 ||
        inotify_add_watch(FNotify, folder.c_str(), IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO) < 0) {
      const int error = errno;
      closeAll();
      throw std::system_error(error, std::generic_category(), "cannot watch " + folder);
    }
    // Read only once the watch stands, so that no change between the two goes unseen.
    readLead();
    // The watcher takes no signal: a program's stop signals belong to the thread that waits for
    // them.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    FWatcher = std::thread(&FileOffsetClock::watch, this);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }

  ~FileOffsetClock() override {
    retire();
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t w = ::write(FStop, &one, sizeof one);
    FWatcher.join();
    closeAll();
  }

  uint64_t Now() const override { return ClockSwitch::system().Now() + FLead.load(); }

protected:
  void block(std::unique_lock<std::mutex>& Lock, std::condition_variable& Cv, uint64_t Seen,
             uint64_t Deadline) override {
    Cv.wait_for(Lock, std::chrono::milliseconds(Deadline - Seen));
  }

private:
  void watch() {
    for (;;) {
      pollfd fds[2] = {{FNotify, POLLIN, 0}, {FStop, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR)
          continue;
        return;
      }
      if (fds[1].revents != 0)
        return;
      char events[4096];
      while (::read(FNotify, events, sizeof events) > 0) {
      }
      readLead();
    }
  }

  // Only the constructor and then the watcher write the lead.
  void readLead() {
    std::ifstream in(FFileName);
    uint64_t lead = 0;
    if (!(in >> lead) || lead <= FLead.load())
      return;
    FLead.store(lead);
    wakeWaiters();
  }

  void closeAll() {
    for (int* fd : {&FNotify, &FStop})
      if (*fd >= 0) {
        ::close(*fd);
        *fd = -1;
      }
  }

  std::string FFileName;
  std::atomic<uint64_t> FLead{0};
  int FNotify = -1; // inotify, on the file's folder
  int FStop = -1;   // an eventfd that ends the watch
  std::thread FWatcher;
};

} // namespace

std::unique_ptr<IntervalClock> NewFileOffsetClock(const std::string& FileName) {
  return std::make_unique<FileOffsetClock>(FileName);
}

void InstallTestClockFromEnvironment() {
  const char* file = std::getenv(kTestClockVariable);
  if (!file || !*file)
    return;
  // Never destroyed, as the system clock: threads that outlive main may still wait on it.
  static IntervalClock* const clock = NewFileOffsetClock(file).release();
  SetIntervalClock(clock);
}

// ---- The clock in use ----

IntervalClockRef::~IntervalClockRef() {
  if (FCounted)
    ClockSwitch::unpin(FClock);
}

IntervalClockRef CurrentIntervalClock() {
  return ClockSwitch::pin();
}

IntervalClock& SystemIntervalClock() {
  return ClockSwitch::system();
}

void SetIntervalClock(IntervalClock* Clock) {
  ClockSwitch::swap(nullptr, Clock ? Clock : &ClockSwitch::system(), true);
}

uint32_t GetTickCount() {
  return uint32_t(CurrentIntervalClock().Now());
}

bool TimedWait(std::mutex& M, std::condition_variable& Cv, uint32_t Timeout,
               const std::function<bool()>& Pred) {
  if (Timeout == INFINITE) {
    std::unique_lock lock(M);
    Cv.wait(lock, Pred);
    return true;
  }
  return ClockSwitch::timedWait(M, Cv, Timeout, Pred);
}

void Sleep(uint32_t Ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
}

void IntervalSleep(uint32_t Ms) {
  std::mutex m;
  std::condition_variable cv;
  TimedWait(m, cv, Ms, [] { return false; });
}

} // namespace plat
