/*
 * Tests the TThread lifecycle through two subclasses. TProbeThread records its own id and then
 * either throws or sleeps on its Wake event until terminated. TSelfWaiter calls WaitFor on itself.
 * Each test creates a thread suspended or running, drives it with Start, Terminate, WaitFor and
 * Free, and checks ids, the kept exception and priority.
 */
#include "platform/sys/Threads.h"
#include "platform/sys/SyncObjs.h"

#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

using namespace plat;

namespace {

// Runs until terminated; reports what it saw of itself.
class TProbeThread : public TThread {
  PLAT_CLASS(TProbeThread, TThread)
public:
  std::atomic<TThreadID> SeenId{0};
  std::atomic<bool> Raise{false};
  TSyncEvent Wake{false, false};

protected:
  void Execute() override {
    // Recorded before the throw, so the id is known in both paths.
    SeenId.store(GetCurrentThreadId());
    if (Raise.load())
      throw EConvertError("from the thread");
    // Wake is auto-reset, so the loop checks Terminated after each wake and blocks again
    // otherwise; callers must terminate before they set Wake.
    while (!Terminated())
      Wake.WaitFor(INFINITE);
  }
  // Terminate comes before SetEvent, so the woken loop sees Terminated and leaves; in the other
  // order it could block again before the flag is set.
  void Destroy() override {
    Terminate();
    Wake.SetEvent();
    inherited::Destroy();
  }
};
PLAT_IMPLEMENT_CLASS(TProbeThread, TThread)

// Tries to wait for itself.
class TSelfWaiter : public TThread {
  PLAT_CLASS(TSelfWaiter, TThread)
public:
  std::atomic<bool> Refused{false};

protected:
  void Execute() override {
    // Only EThread sets Refused; a normal return leaves it false.
    try {
      WaitFor();
    } catch (const EThread&) {
      Refused.store(true);
    }
  }
};
PLAT_IMPLEMENT_CLASS(TSelfWaiter, TThread)

} // namespace

TEST(Threads, ThreadIdsAreTheKernelsAndTheMainThreadsCanBeSet) {
  EXPECT_EQ(GetCurrentThreadId(), TThreadID(getpid())); // gtest runs tests on the main thread
  EXPECT_EQ(MainThreadID(), TThreadID(getpid()));
  SetMainThreadIdForTesting(12345);
  EXPECT_EQ(MainThreadID(), 12345u);
  // Setting 0 goes back to the kernel's main thread id.
  SetMainThreadIdForTesting(0);
  EXPECT_EQ(MainThreadID(), TThreadID(getpid()));
}

TEST(Threads, SuspendedThreadRunsOnlyAfterStartOnAThreadOfItsOwn) {
  auto* t = NewObject<TProbeThread>(true);
  EXPECT_TRUE(t->Suspended());
  EXPECT_EQ(t->ThreadID(), 0u);
  t->Start();
  EXPECT_FALSE(t->Suspended());
  EXPECT_NE(t->ThreadID(), 0u); // known as soon as Start returns
  EXPECT_NE(t->ThreadID(), GetCurrentThreadId());
  // A thread that is already running cannot be started again.
  EXPECT_THROW(t->Start(), EThread);
  t->Free(); // stops and waits
}

TEST(Threads, UnsuspendedThreadStartsAtConstructionAndReportsItsId) {
  auto* t = NewObject<TProbeThread>(false);
  EXPECT_FALSE(t->Suspended());
  // Terminate alone would leave Execute blocked on Wake; the event wakes it so it can see the
  // flag.
  t->Terminate();
  t->Wake.SetEvent();
  t->WaitFor();
  EXPECT_TRUE(t->Finished());
  EXPECT_EQ(t->SeenId.load(), t->ThreadID());
  EXPECT_FALSE(t->FatalException());
  t->Free();
}

TEST(Threads, ExceptionOutOfExecuteEndsTheThreadAndIsKept) {
  auto* t = NewObject<TProbeThread>(true);
  t->Raise.store(true);
  t->Start();
  t->WaitFor();
  ASSERT_TRUE(t->FatalException());
  EXPECT_THROW(std::rethrow_exception(t->FatalException()), EConvertError);
  t->Free();
}

TEST(Threads, NeverStartedThreadIsFreedWithoutRunning) {
  auto* t = NewObject<TProbeThread>(true);
  t->Free();
  SUCCEED();
}

TEST(Threads, WaitForOnItselfIsRefused) {
  // Not suspended, so Execute, and with it the wait on itself, starts during construction.
  auto* t = NewObject<TSelfWaiter>(false);
  t->WaitFor();
  EXPECT_TRUE(t->Refused.load());
  t->Free();
}

TEST(Threads, LowerPriorityIsAppliedToTheThread) {
  auto* t = NewObject<TProbeThread>(true);
  t->SetPriority(tpLower);
  t->Start();
  // getpriority can return -1 as a real nice value, so errno is cleared first and checked after
  // the call.
  errno = 0;
  int nice = getpriority(PRIO_PROCESS, id_t(t->ThreadID()));
  EXPECT_EQ(errno, 0);
  // tpLower is expected at 5 above the process's nice value, capped at 19.
  EXPECT_EQ(nice, std::min(getpriority(PRIO_PROCESS, id_t(getpid())) + 5, 19));
  EXPECT_EQ(t->Priority(), tpLower);
  t->Free();
}
