// The shutdown's waits for requests and workers are bounded: when an event handler never
// returns, the shutdown logs it and goes on, leaving that session and its worker as they are.
// What it leaves running outlives the test, so each case runs in a child process of its own.
#include "server/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

using namespace zol;
using namespace sessiontest;
using testsupport::ScopedManualClock;
using testsupport::Watched;

namespace {

const char* const kStuckRequest =
    "[TZolGUISessionManager]:A request was still running in a session after 30000 ms; the session is left "
    "in place.";
const char* const kStuckWorker =
    "[TZolGUISessionManager]:A session's worker was still busy after 30000 ms; the session is left in place.";
const char* const kWorkersLeft =
    "[TZolGUISessionManager]:Worker threads still running after 30000 ms: 1; they are left running.";
const char* const kTerminated = "[TZolGUISessionManager]:Session manager terminated.";
const char* const kShutdownCompleted = "[TTestServerModule]:Server Shutdown Completed.";

enum class Stuck { InRequest, AfterRequest };

// Runs in the child: ends the process with 0 when the shutdown came through as it should.
[[noreturn]] void shutDownWithAStuckHandler(Stuck Where) {
  ScopedManualClock clock;
  auto* env = new ServerWithManager(); // left to the end of the process, like what it leaves running
  TestSession* session = env->NewIdleSession();
  TestProxy* proxy = TestProxy::New();
  Watched<int> stage; // 1: the handler runs, 2: it may return, 3: it has returned
  proxy->OnEvent = [&](const String&) {
    stage.Set(1);
    if (Where == Stuck::AfterRequest) {
      // A handler that waits for the browser, and then ignores being told to end.
      try {
        while (!session->Worker()->ProcessEvent()) {
        }
      } catch (const plat::EAbort&) {
      }
    }
    stage.WaitFor([](const int& s) { return s >= 2; });
    stage.Set(3);
  };
  TZolSessionWorkerThread* worker = env->Manager->GetSessionWorker(session);
  if (Where == Stuck::InRequest) {
    // The network thread stays inside the session as long as the handler runs.
    session->IncBusy();
    std::thread([=] { worker->PushEvent(proxy, "click"); }).detach();
  } else {
    worker->PushEvent(proxy, "open");
  }
  bool ok = stage.WaitFor([](const int& s) { return s >= 1; });

  auto shutdown = std::async(std::launch::async, [env] { env->FreeServer(); });
  while (shutdown.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
    clock.Clock.Advance(30000);
  const std::vector<String> log = env->Log();
  ok = ok && testsupport::InOrder(log, {Where == Stuck::InRequest ? kStuckRequest : kStuckWorker,
                                        kWorkersLeft, kTerminated, kShutdownCompleted});

  // What was left running finishes after the manager has gone, touching nothing of it: once its
  // round is over the worker only sleeps.
  stage.Set(2);
  ok = ok && stage.WaitFor([](const int& s) { return s >= 3; }) &&
       testsupport::Eventually([&] { return worker->BusyLevel() == 0 && !worker->InRound(); });
  if (!ok)
    std::fprintf(stderr, "%s\n", testsupport::Joined(log).c_str());
  std::error_code ec;
  std::filesystem::remove_all(env->Dir.Path, ec);
  std::fflush(nullptr);
  std::_Exit(ok ? 0 : 1);
}

} // namespace

TEST(SessionShutdownBound, LeavesASessionWhoseRequestNeverEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(shutDownWithAStuckHandler(Stuck::InRequest), ::testing::ExitedWithCode(0), "");
}

TEST(SessionShutdownBound, LeavesASessionWhoseWorkerNeverLetsGo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(shutDownWithAStuckHandler(Stuck::AfterRequest), ::testing::ExitedWithCode(0), "");
}
