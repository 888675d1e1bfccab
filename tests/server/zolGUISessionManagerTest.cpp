// The session manager with its threads: the purge round every five seconds of the interval
// clock, the cache eraser, the worker pool with its hand-offs between network thread and
// worker, and the shutdown in order.
#include "server/SessionTestSupport.h"

#include "platform/rtl/SysUtils.h"
#include "server/zolGUIServerStats.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <pthread.h>
#include <regex>
#include <thread>

using namespace zol;
using namespace sessiontest;
using testsupport::Eventually;
using testsupport::ScopedManualClock;
using testsupport::Watched;

namespace fs = std::filesystem;

namespace {

// The eraser's idle wait, the purge thread's first wait and the resource sampler's first wait.
const uint64_t kThreadWaitsAtStart = 3;

void writeFile(const fs::path& Path) {
  fs::create_directories(Path.parent_path());
  std::ofstream(Path) << "x";
}

// What a handler that waits for the browser does: runs the session's next events on its worker
// until one has run.
void processEventQueue(TZolSessionWorkerThread* Worker) {
  while (!Worker->ProcessEvent()) {
  }
}

// A network thread that hands one event to the session's worker and waits for it.
std::future<bool> pushAsync(TZolGUISessionManager* Manager, ManagedSession* Session, TExtObject* Object,
                            const String& Event) {
  return std::async(std::launch::async,
                    [=] { return Manager->GetSessionWorker(Session)->PushEvent(Object, Event); });
}

template <class T> bool ready(std::future<T>& F) {
  return F.wait_for(testsupport::kHangGuard) == std::future_status::ready;
}

class ProxyHolder {
public:
  ProxyHolder() : Proxy(TestProxy::New()) {}
  ~ProxyHolder() { Proxy->Free(); }
  TestProxy* operator->() const { return Proxy; }
  TestProxy* Proxy;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Purge thread and status

TEST(SessionManager, PurgesStaleSessionsEveryFiveSeconds) {
  ScopedManualClock clock;
  ServerWithManager env;
  ASSERT_TRUE(clock.Clock.WaitForWaitsBegun(kThreadWaitsAtStart));
  TestSession* ending = env.NewIdleSession();
  TestSession* staying = env.NewIdleSession();
  const String endingId = ending->SessionId();
  ending->TerminateAfterSecs(0);
  clock.Clock.Advance(1);
  EXPECT_FALSE(WasDestroyed(endingId));
  // The round begins its next wait once it is done; the sampler's first round comes at the same
  // time and begins one too.
  clock.Clock.Advance(4999);
  ASSERT_TRUE(clock.Clock.WaitForWaitsBegun(kThreadWaitsAtStart + 2));
  EXPECT_TRUE(WasDestroyed(endingId));
  EXPECT_EQ(env.Sessions->AllSessionsList(), staying->SessionId() + ";");
}

TEST(SessionManager, RefusesNewSessionsOnAPurgedNode) {
  ServerWithManager env;
  env.Manager->SetIsPurged(true);
  try {
    env.Sessions->zolCreateUniqueSession("10.0.0.1", TestSession::StaticClass());
    FAIL() << "a session was created";
  } catch (const EZolNodePurgedException& e) {
    EXPECT_EQ(e.Message, "Node is purged!");
  }
  EXPECT_EQ(env.Sessions->Count(), 0);
}

TEST(SessionManager, ReportsItsStatusAsNameValuePairs) {
  ServerWithManager env;
  env.NewIdleSession();
  EXPECT_TRUE(std::regex_match(env.Manager->StatusStr(),
                               std::regex("count=1;purged=false;mem_process=\\d+;mem_internal=\\d+;"
                                          "mem_process_peak=\\d+;mem_internal_peak=\\d+")))
      << env.Manager->StatusStr();
  env.Manager->SetIsPurged(true);
  EXPECT_NE(env.Manager->StatusStr().find(";purged=true;"), String::npos);
}

TEST(SessionManager, ANodeNamesItsSessionsAfterItselfAndReportsTheFreedOnes) {
  ScopedManualClock clock;
  ServerWithManager env(ServerSettings{250, 30000, 7});
  ASSERT_TRUE(env.Manager->NodeMode());
  TestSession* session = env.NewIdleSession();
  env.NewIdleSession();
  const String id = session->SessionId();
  EXPECT_TRUE(std::regex_match(id, std::regex("[A-Za-z0-9]{10}[0-9A-F]+_7"))) << id;
  session->TerminateAfterSecs(0);
  clock.Clock.Advance(1);
  env.Sessions->PurgeStaleSessions();
  EXPECT_EQ(env.Sessions->FreedSessionsList(), id);
}

// A node that a node manager recycles when empty takes no new session once its last one has gone.
TEST(SessionManager, ANodeIsPurgedWithItsLastSession) {
  for (const int32_t nodeId : {-1, 4}) {
    ScopedManualClock clock;
    ServerWithManager env(ServerSettings{250, 30000, nodeId});
    String answer;
    env.Server->ProcessCommand("node_params", "", answer);
    TestSession* first = env.NewIdleSession();
    TestSession* last = env.NewIdleSession();
    first->TerminateAfterSecs(0);
    clock.Clock.Advance(1);
    env.Sessions->PurgeStaleSessions();
    EXPECT_FALSE(env.Manager->IsPurged()) << nodeId;
    last->TerminateAfterSecs(0);
    clock.Clock.Advance(1);
    env.Sessions->PurgeStaleSessions();
    EXPECT_EQ(env.Manager->IsPurged(), nodeId > -1) << nodeId;
  }
}

// The router reaches the sessions, and the node status, through the list the manager gave it.
TEST(SessionManager, IsTheListTheRouterUses) {
  ServerWithManager env(ServerSettings{250, 30000, 2});
  ASSERT_EQ(env.Server->SessionList(), env.Sessions);
  TestSession* session = env.NewIdleSession();
  ASSERT_EQ(env.Server->SessionList()->GetSession(session->SessionId(), ""), session);
  auto* routed = dynamic_cast<IZolRoutedSession*>(static_cast<TIdExtSession*>(session));
  ASSERT_NE(routed, nullptr);
  EXPECT_EQ(routed->ReleaseBusy(), 0);
  EXPECT_EQ(env.Server->ProcessNodeStatus("3").substr(0, 22), "count=1;purged=false;m");
  env.Sessions->Clear();
  EXPECT_EQ(env.Server->ProcessNodeStatus("3").substr(0, 21), "count=0;purged=true;m");
}

// ---------------------------------------------------------------------------------------------
// Cache eraser

class CacheEraser : public ::testing::Test {
protected:
  fs::path cacheRoot() const { return plat::ToNativePath(env.Server->GetGlobalCachePath()); }
  // Jobs run in order: once this file is gone, every job queued before it has run.
  void drain() {
    const fs::path marker = fs::path(env.Dir.Path) / "marker";
    writeFile(marker);
    env.Manager->AddPurgedFile(marker.string());
    ASSERT_TRUE(Eventually([&] { return !fs::exists(marker); }));
  }

  ServerWithManager env;
};

TEST_F(CacheEraser, ErasesTheFolderOfAnEndedSessionThenReleasesItsId) {
  const String id = env.NewIdleSession()->SessionId();
  writeFile(cacheRoot() / id / "image.png");
  writeFile(cacheRoot() / id / "_SEQ" / "1.txt");
  env.Manager->AddPurgedSessionFolder(id);
  drain();
  EXPECT_FALSE(fs::exists(cacheRoot() / id));
  EXPECT_FALSE(env.Sessions->SessionIdReserved(id));
  // The server counts what waits to be erased.
  EXPECT_EQ(env.Server->ServerStats()->FoldersInGarbage(), 0);
  EXPECT_GE(env.Server->ServerStats()->PeakFoldersInGarbage(), 1);
}

TEST_F(CacheEraser, DeletesFilesAndFoldersAndLogsWhatItCannotDelete) {
  const fs::path folder = fs::path(env.Dir.Path) / "private";
  writeFile(folder / "a" / "b.txt");
  const String missing = env.Dir.Path + "none/missing.txt";
  env.Manager->AddPurgedFolder(folder.string());
  env.Manager->AddPurgedFile(missing);
  env.Manager->AddPurgedFile("   ");
  env.Manager->AddPurgedFolder("");
  drain();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(env.Logged("[TZolGUICacheEraser]:Error deleting file: \"" + missing + "\" [OS Error:2]"))
      << testsupport::Joined(env.Log());
}

TEST_F(CacheEraser, TheServerModuleHandsItsEraseJobsToIt) {
  const fs::path file = fs::path(env.Dir.Path) / "picture.png";
  const fs::path folder = fs::path(env.Dir.Path) / "images";
  writeFile(file);
  writeFile(folder / "0.ico");
  const String id = env.NewIdleSession()->SessionId();
  writeFile(cacheRoot() / id / "image.png");
  env.Server->AddFileEraseJob(file.string());
  env.Server->AddFolderEraseJob(folder.string() + "/"); // as cache folders are named
  env.Server->AddSessionEraseJob(id);
  env.Server->AddFileEraseJob("");
  drain();
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(fs::exists(cacheRoot() / id));
}

TEST_F(CacheEraser, ErasesNothingOutsideTheCacheRootForAnId) {
  const fs::path victim = fs::path(env.Dir.Path) / "cache" / "victim";
  writeFile(victim / "keep.txt");
  fs::create_directories(cacheRoot());
  for (const char* id : {"../victim", "../../cache/victim", "..", "."})
    env.Manager->AddPurgedSessionFolder(id);
  drain();
  EXPECT_TRUE(fs::exists(victim / "keep.txt"));
  EXPECT_TRUE(fs::exists(cacheRoot()));
}

// ---------------------------------------------------------------------------------------------
// Worker pool

TEST(WorkerPool, RunsEventsOnAPooledWorkerWhileTheNetworkThreadWaits) {
  ServerWithManager env;
  TestSession* session = env.NewIdleSession();
  ProxyHolder proxy;
  std::vector<std::thread::id> threads;
  bool sessionCurrent = false;
  int level = 0;
  proxy->OnEvent = [&](const String&) {
    threads.push_back(std::this_thread::get_id());
    sessionCurrent = CurrentFCGIThread() == session;
    level = session->Worker()->BusyLevel();
  };

  TZolSessionWorkerThread* worker = env.Manager->GetSessionWorker(session);
  EXPECT_EQ(session->Worker(), worker);
  EXPECT_EQ(worker->AttachedSession(), session);
  EXPECT_EQ(worker->SessionId(), session->SessionId());
  EXPECT_TRUE(worker->PushEvent(proxy.Proxy, "click"));
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_NE(threads[0], std::this_thread::get_id());
  EXPECT_TRUE(sessionCurrent);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(session->Worker(), nullptr);

  // The worker went back to the pool and serves the next event.
  EXPECT_EQ(env.Manager->GetSessionWorker(session), worker);
  EXPECT_TRUE(worker->PushEvent(proxy.Proxy, "click"));
  ASSERT_EQ(threads.size(), 2u);
  EXPECT_EQ(threads[1], threads[0]);
  EXPECT_EQ(env.Manager->TotalThreads(), 1);
  EXPECT_EQ(env.Manager->RunningThreads(), 0);
  EXPECT_EQ(env.Manager->PooledThreads(), 1);
  const TZolGUIServerStats* stats = env.Server->ServerStats();
  EXPECT_EQ(stats->SessionsTotalThreads(), 1);
  EXPECT_EQ(stats->SessionsActiveThreads(), 0);
  EXPECT_EQ(stats->SessionsPooledThreads(), 1);
  EXPECT_EQ(stats->PeakSessionsActiveThreads(), 1);
}

TEST(WorkerPool, HandlerWaitingForTheBrowserLetsTheRequestGoAndRunsTheNextEvent) {
  ServerWithManager env;
  TestSession* session = env.NewIdleSession();
  ProxyHolder proxy;
  Watched<std::vector<String>> steps;
  auto step = [&](const String& s) { steps.Update([&](std::vector<String>& v) { v.push_back(s); }); };
  proxy->OnEvent = [&](const String& Event) {
    if (Event != "open") {
      step(Event + "@" + std::to_string(session->Worker()->BusyLevel()));
      return;
    }
    step("open");
    processEventQueue(session->Worker());
    step("open done");
  };

  // The first request ends with the handler still waiting.
  EXPECT_TRUE(env.Manager->GetSessionWorker(session)->PushEvent(proxy.Proxy, "open"));
  EXPECT_EQ(steps.Get(), std::vector<String>({"open"}));
  ASSERT_NE(session->Worker(), nullptr);

  // The browser's answer runs inside the waiting handler; its request ends when the handler does.
  auto answer = pushAsync(env.Manager, session, proxy.Proxy, "answer");
  ASSERT_TRUE(ready(answer));
  EXPECT_TRUE(answer.get());
  EXPECT_EQ(steps.Get(), std::vector<String>({"open", "answer@2", "open done"}));
  EXPECT_EQ(session->Worker(), nullptr);
  EXPECT_EQ(env.Manager->TotalThreads(), 1);
}

TEST(WorkerPool, HandlerErrorsGoToTheSession) {
  ServerWithManager env;
  TestSession* session = env.NewIdleSession();
  ProxyHolder proxy;
  proxy->OnEvent = [](const String& Event) {
    if (Event == "plat")
      throw plat::Exception("handler failed");
    if (Event == "std")
      throw std::runtime_error("library failed");
    plat::Abort();
  };
  for (const char* event : {"plat", "std", "abort"})
    EXPECT_TRUE(env.Manager->GetSessionWorker(session)->PushEvent(proxy.Proxy, event));
  EXPECT_EQ(session->Errors(), std::vector<String>({"handler failed", "library failed"}));
  EXPECT_EQ(env.Manager->PooledThreads(), 1);
}

TEST(WorkerPool, RefusesCallsFromOtherThreads) {
  ServerWithManager env;
  TestSession* session = env.NewIdleSession();
  TZolSessionWorkerThread* worker = env.Manager->GetSessionWorker(session);
  EXPECT_FALSE(worker->CheckThread(true));
  try {
    worker->ProcessEvent();
    FAIL() << "ran on the wrong thread";
  } catch (const plat::Exception& e) {
    EXPECT_EQ(e.Message, "TZolSessionWorkerThread: Can not call this method from a different thread.\r"
                         "Synchronous operations must be performed in ZolGUI event handlers.");
  }
}

// Sessions whose handlers all wait at once, each on its own worker.
class BlockedHandlers {
public:
  BlockedHandlers(ServerWithManager& Env, int Count) : FEnv(Env) {
    FProxy->OnEvent = [this](const String&) {
      FStarted.Update([](int& n) { ++n; });
      FGate.WaitFor([](const bool& open) { return open; });
    };
    for (int i = 0; i < Count; ++i)
      FRequests.push_back(pushAsync(Env.Manager, Env.NewIdleSession(), FProxy.Proxy, "click"));
  }
  ~BlockedHandlers() { Release(); }
  bool WaitAllStarted(int Count) {
    return FStarted.WaitFor([Count](const int& n) { return n >= Count; });
  }
  void Release() {
    FGate.Set(true);
    for (auto& request : FRequests)
      if (request.valid())
        request.get();
  }
  TestProxy* Proxy() const { return FProxy.Proxy; }

private:
  ServerWithManager& FEnv;
  ProxyHolder FProxy;
  Watched<int> FStarted;
  Watched<bool> FGate;
  std::vector<std::future<bool>> FRequests;
};

TEST(WorkerPool, WithoutALimitMakesAWorkerForEveryWaitingSession) {
  ServerWithManager env(ServerSettings{0, 30000});
  BlockedHandlers blocked(env, 3);
  ASSERT_TRUE(blocked.WaitAllStarted(3));
  EXPECT_EQ(env.Manager->TotalThreads(), 3);
  EXPECT_EQ(env.Manager->RunningThreads(), 3);
  blocked.Release();
  EXPECT_EQ(env.Manager->PooledThreads(), 3);
}

// Idle workers are kept for later sessions, not ended: sessions that come after others have
// waited and gone take the workers those left, and no more are made.
TEST(WorkerPool, WorkersOfSessionsThatWaitedServeTheSessionsAfterThem) {
  ScopedManualClock clock;
  ServerWithManager env(ServerSettings{0, 30000});
  for (int round = 0; round < 3; ++round) {
    BlockedHandlers blocked(env, 4);
    ASSERT_TRUE(blocked.WaitAllStarted(4)) << round;
    blocked.Release();
    for (zol::ManagedSession* session : env.Listed())
      session->TerminateAfterSecs(0);
    clock.Clock.Advance(1);
    env.Sessions->PurgeStaleSessions();
    ASSERT_TRUE(env.Listed().empty()) << round;
  }
  EXPECT_EQ(env.Manager->TotalThreads(), 4);
  EXPECT_EQ(env.Manager->RunningThreads(), 0);
  EXPECT_EQ(env.Manager->PooledThreads(), 4);
}

// Every nested wait of a session keeps its frames on its worker's stack: the size the manager
// chose for them is the size the threads get.
TEST(WorkerPool, WorkersRunOnTheStackSizedForNestedWaits) {
  ServerWithManager env;
  TestSession* session = env.NewIdleSession();
  ProxyHolder proxy;
  size_t stack = 0;
  proxy->OnEvent = [&](const String&) {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstacksize(&attr, &stack);
      pthread_attr_destroy(&attr);
    }
  };
  EXPECT_TRUE(env.Manager->GetSessionWorker(session)->PushEvent(proxy.Proxy, "click"));
  EXPECT_EQ(env.Manager->MaxNestedWaits(), 32);
  EXPECT_GE(env.Manager->WorkerStackSize(), size_t(8) << 20);
  EXPECT_EQ(stack, env.Manager->WorkerStackSize());
}

// A pool of one whose worker is busy, and a second session asking for a worker meanwhile.
class FullPool {
public:
  explicit FullPool(int32_t AjaxTimeout) : env(ServerSettings{1, AjaxTimeout}) {}
  // False when the second session did not come to wait.
  bool Start() {
    if (!clock.Clock.WaitForWaitsBegun(kThreadWaitsAtStart))
      return false;
    blocked = std::make_unique<BlockedHandlers>(env, 1);
    if (!blocked->WaitAllStarted(1))
      return false;
    waiting = env.NewIdleSession();
    worker = std::async(std::launch::async, [this] { return env.Manager->GetSessionWorker(waiting); });
    return clock.Clock.WaitForWaitsBegun(kThreadWaitsAtStart + 1);
  }

  ScopedManualClock clock;
  ServerWithManager env;
  std::unique_ptr<BlockedHandlers> blocked;
  TestSession* waiting = nullptr;
  std::future<TZolSessionWorkerThread*> worker;
};

TEST(WorkerPool, AFullPoolHandsTheNextFreedWorkerToAWaitingSession) {
  FullPool pool(30000);
  ASSERT_TRUE(pool.Start());
  pool.blocked->Release();
  ASSERT_TRUE(ready(pool.worker));
  EXPECT_EQ(pool.worker.get(), pool.waiting->Worker());
  EXPECT_EQ(pool.env.Manager->TotalThreads(), 1);
  EXPECT_TRUE(pool.waiting->Worker()->PushEvent(pool.blocked->Proxy(), "click"));
}

TEST(WorkerPool, AFullPoolFailsTheEventWhenNoWorkerIsFreedInTime) {
  const struct {
    int32_t AjaxTimeout;
    uint64_t Wait;
  } cases[] = {{30000, 20000}, {2500, 500}, {1000, 1}};
  for (const auto& c : cases) {
    FullPool pool(c.AjaxTimeout);
    ASSERT_TRUE(pool.Start());
    pool.clock.Clock.Advance(c.Wait);
    ASSERT_TRUE(ready(pool.worker)) << c.AjaxTimeout;
    try {
      pool.worker.get();
      ADD_FAILURE() << "a worker was handed out";
    } catch (const plat::Exception& e) {
      EXPECT_EQ(e.Message, "TZolGUISessionManager.GetSessionWorker: Unable to create more worker threads.");
    }
    EXPECT_EQ(pool.waiting->Worker(), nullptr);
  }
}

TEST(WorkerPool, EndingASessionWhoseHandlerWaitsForTheBrowserTakesItsWorkerBack) {
  ScopedManualClock clock;
  ServerWithManager env;
  TestSession* session = env.NewIdleSession();
  const String id = session->SessionId();
  ProxyHolder proxy;
  bool aborted = false;
  proxy->OnEvent = [&](const String&) {
    try {
      processEventQueue(session->Worker());
    } catch (const plat::EAbort&) {
      aborted = true;
      throw;
    }
  };
  EXPECT_TRUE(env.Manager->GetSessionWorker(session)->PushEvent(proxy.Proxy, "open"));
  ASSERT_NE(session->Worker(), nullptr);

  session->TerminateAfterSecs(0);
  clock.Clock.Advance(1);
  env.Sessions->PurgeStaleSessions();
  EXPECT_TRUE(WasDestroyed(id));
  EXPECT_TRUE(aborted);
  EXPECT_EQ(env.Manager->RunningThreads(), 0);
  EXPECT_EQ(env.Manager->PooledThreads(), 1);
}

TEST(WorkerPool, EndingASessionReturnsAWorkerThatNeverStarted) {
  ServerWithManager env;
  TestSession* session = env.NewIdleSession();
  env.Manager->GetSessionWorker(session);
  EXPECT_TRUE(session->DetachWorker(true));
  EXPECT_EQ(session->Worker(), nullptr);
  EXPECT_EQ(env.Manager->RunningThreads(), 0);
  EXPECT_EQ(env.Manager->PooledThreads(), 1);
}

// ---------------------------------------------------------------------------------------------
// Shutdown

TEST(SessionManagerShutdown, EndsEverySessionAndThreadInOrder) {
  // A sanitizer's helper thread starts with the first thread of the process.
  std::thread([] {}).join();
  const std::vector<int> threadsBefore = testsupport::ThreadIds();
  ServerWithManager env(ServerSettings{0, 30000});
  std::vector<String> ids;
  {
    BlockedHandlers used(env, 2);
    ASSERT_TRUE(used.WaitAllStarted(2));
  }
  for (int i = 0; i < 3; ++i)
    ids.push_back(env.NewIdleSession()->SessionId());
  EXPECT_EQ(env.Manager->TotalThreads(), 2);

  // A request still inside a session: the shutdown waits for it to leave. The request leaves once
  // the shutdown has found it inside and waits for it (the shutdown meets it first of all the
  // sessions, being the last one made).
  ManagedSession* busy = env.Sessions->zolCreateUniqueSession("10.0.0.9", TestSession::StaticClass());
  const String busyId = busy->SessionId();
  ids.push_back(busyId);
  TZolGUISessionManager* manager = env.Manager;
  const uint64_t polls = manager->WaitPolls();
  std::atomic<bool> endedWhileInside{false};
  std::thread request([&] {
    EXPECT_TRUE(Eventually([&] { return WasDestroyed(busyId) || manager->WaitPolls() > polls; }));
    endedWhileInside = WasDestroyed(busyId);
    if (!endedWhileInside)
      busy->ReleaseBusy();
  });
  env.FreeServer();
  request.join();
  EXPECT_FALSE(endedWhileInside);

  for (const String& id : ids)
    EXPECT_TRUE(WasDestroyed(id)) << id;
  // Compared as sets: a thread that an earlier test joined can still be listed in the first
  // snapshot until the kernel has let it go, so only threads that were not there count.
  EXPECT_TRUE(testsupport::Eventually([&] {
    return testsupport::ThreadsStartedSince(threadsBefore).empty();
  })) << testsupport::ThreadsStartedSince(threadsBefore).size()
      << " threads left";
  const std::vector<String> log = env.Log();
  EXPECT_TRUE(testsupport::InOrder(log, {"[TTestServerModule]:Shutting Down Server.",
                                         "[TTestServerModule]:HTTP Server Stopped.",
                                         "[TZolGUISessionManager]:Terminating Session manager.",
                                         "[TZolGUISessionManager]:Stopping Cache Eraser...",
                                         "[TZolGUISessionManager]:Cache Eraser Stopped.",
                                         "[TZolGUISessionManager]:Destroying Worker Threads.",
                                         "[TZolGUISessionManager]:Session manager terminated.",
                                         "[TTestServerModule]:Server Shutdown Completed."}))
      << testsupport::Joined(log);
}
