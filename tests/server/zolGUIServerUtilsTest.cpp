#include "server/zolGUIServerUtils.h"

#include "platform/rtl/Exceptions.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <exception>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace zol;
using testsupport::ScopedManualClock;

TEST(ZolCriticalSection, NestedLocksHandOnOnlyAtTheOutermostUnlock) {
  TZolCriticalSection cs;
  testsupport::Watched<int> stage; // 1: the second thread is about to lock, 2: it holds the lock
  std::atomic<bool> outermostUnlocked{false};
  std::atomic<bool> gotInAfterIt{false};
  cs.Lock();
  cs.Enter();
  cs.Lock();
  std::thread other([&] {
    stage.Set(1);
    cs.Lock();
    gotInAfterIt = outermostUnlocked.load();
    stage.Set(2);
    cs.Unlock();
  });
  // Three locks held, and the other thread queued behind them.
  ASSERT_TRUE(testsupport::Eventually([&] { return cs.LockCount() == 4; }));
  cs.Unlock();
  cs.Leave();
  // Still held once: the other thread must not get in, and when it does, the outermost unlock
  // has let it.
  EXPECT_EQ(stage.Get(), 1);
  EXPECT_EQ(cs.LockCount(), 2);
  outermostUnlocked = true;
  cs.Unlock();
  EXPECT_TRUE(stage.WaitFor([](int s) { return s == 2; }));
  other.join();
  EXPECT_TRUE(gotInAfterIt);
  // Free again: this thread takes it without waiting.
  cs.Lock();
  cs.Unlock();
}

TEST(ZolCriticalSection, ExcludesUnderContention) {
  TZolCriticalSection cs;
  const int kThreads = 6, kRounds = 4000;
  long counter = 0; // deliberately not atomic: the lock must protect it
  std::atomic<int> inside{0};
  std::atomic<bool> overlap{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        ZolLockGuard outer(cs);
        ZolLockGuard inner(cs); // recursion on the contended path too
        if (inside.fetch_add(1) != 0)
          overlap = true;
        ++counter;
        inside.fetch_sub(1);
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_FALSE(overlap.load());
  EXPECT_EQ(counter, long(kThreads) * kRounds);
}

TEST(ZolCriticalSection, GuardUnlocksWhenTheScopeRaises) {
  TZolCriticalSection cs;
  EXPECT_THROW(
      {
        ZolLockGuard g(cs);
        throw std::runtime_error("x");
      },
      std::runtime_error);
  bool gotIt = false;
  std::thread([&] {
    cs.Lock();
    gotIt = true;
    cs.Unlock();
  }).join();
  EXPECT_TRUE(gotIt);
}

TEST(ZolGetTimePassed, ElapsedTicksIncludingTheWrapAround) {
  struct Case {
    uint64_t clock; // the interval clock; the tick count is its low 32 bits
    uint32_t lastTick;
    uint32_t interval;
    bool passed;
  };
  const uint64_t wrapped = (1ull << 32) + 5; // tick count 5, just after the wrap
  const Case cases[] = {
      {1000, 0, 0xFFFFFFFF, true}, // never set: always passed
      {1000, 600, 400, true},
      {1000, 600, 401, false},
      {1000, 1000, 0, true},
      {wrapped, 0xFFFFFFF0u, 21, true}, // 16 ticks to the wrap and 5 after it
      {wrapped, 0xFFFFFFF0u, 22, false},
      {wrapped, 0xFFFFFFFFu, 6, true},
      {wrapped, 0xFFFFFFFFu, 7, false},
  };
  for (const Case& c : cases) {
    ScopedManualClock scope(c.clock);
    uint32_t last = c.lastTick;
    EXPECT_EQ(zolGetTimePassed(last, c.interval), c.passed)
        << c.clock << " " << c.lastTick << " " << c.interval;
    EXPECT_EQ(last, c.passed ? uint32_t(c.clock) : c.lastTick);
  }
}

TEST(ZolGetTimePassed, ReportsOncePerIntervalOnASharedTick) {
  ScopedManualClock scope;
  uint32_t last = 0;
  EXPECT_TRUE(zolGetTimePassed(last, 500));
  scope.Clock.Advance(499);
  EXPECT_FALSE(zolGetTimePassed(last, 500));
  scope.Clock.Advance(1);
  EXPECT_TRUE(zolGetTimePassed(last, 500));
  EXPECT_FALSE(zolGetTimePassed(last, 500));
}

namespace {

template <class E> std::exception_ptr raised(E Error) {
  try {
    throw Error;
  } catch (...) {
    return std::current_exception();
  }
}

} // namespace

// A file the server could not store is told to a user without the message, which names the
// server's folders; every other error keeps its own text.
TEST(ZolUserErrorText, AStorageFailureIsAPlainSentenceAndEverythingElseItsMessage) {
  const std::string plain = "The server cannot store files right now. Please try again later.";
  struct Case {
    const char* Label;
    std::exception_ptr Error;
    bool Storage;
  };
  const Case cases[] = {
      {"full disk",
       raised(plat::EWriteError("Stream write error on file \"/srv/cache/a\". No space left", ENOSPC)), true},
      {"read-only create", raised(plat::EFCreateError("Cannot create file \"/srv/cache/a\".", EROFS)), true},
      {"missing folder on create",
       raised(plat::EFCreateError("Cannot create file \"/srv/cache/a\".", ENOENT)), true},
      {"refused resize", raised(plat::EStreamError("Cannot change the size of file \"/srv/a\".", EDQUOT)),
       true},
      {"short read", raised(plat::EReadError("Stream read error on file \"/srv/a\"", EIO)), false},
      {"missing file to open", raised(plat::EFOpenError("Cannot open file \"/srv/a\".", ENOENT)), false},
      {"memory stream", raised(plat::EWriteError("Stream write error")), false},
      {"other", raised(plat::Exception("Application MainForm not found.")), false},
      {"standard", raised(std::runtime_error("boom")), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(zol::zolIsStorageFailure(c.Error), c.Storage);
    EXPECT_EQ(zol::zolUserErrorText(c.Error), c.Storage ? plain : zol::exceptionText(c.Error));
  }
  EXPECT_FALSE(zol::zolIsStorageFailure(nullptr));
}
