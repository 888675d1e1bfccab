#include "ServerModuleTestSupport.h"
#include "support/FrameworkUnits.h"
#include "support/SysTestSupport.h"

#include "components/session_classes.h"
#include "components/zolGUIUtils.h"
#include "platform/http/RequestInfo.h"
#include "platform/http/ResponseInfo.h"
#include "server/zolGUIConst.h"
#include "server/zolGUIServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <future>
#include <thread>

using namespace servertest;
using namespace zol;

namespace {

using ResourceLockTest = ModuleTest;

// The creator's guard lets the others go when creating fails; the next one asked creates it.
TEST_F(ResourceLockTest, AFailedCreatorsGuardLetsTheNextCreatorIn) {
  const std::string file = Module->GetGlobalResourceCachePath() + "failed.png";
  try {
    TZolResourceLockGuard lock(*Module, file, true, true);
    ASSERT_TRUE(lock.MustCreate());
    throw std::runtime_error("no picture");
  } catch (const std::runtime_error&) {
  }
  std::future<bool> next = std::async(std::launch::async, [&] {
    TZolResourceLockGuard lock(*Module, file, true, true);
    if (lock.MustCreate())
      std::ofstream(file) << "png";
    return lock.MustCreate();
  });
  EXPECT_TRUE(next.get());
  TZolResourceLockGuard after(*Module, file, true, true);
  EXPECT_FALSE(after.MustCreate()) << "the file is there now";
}

// A creator that never finishes holds the others up for a bounded time only: they raise, and the
// name is free again once the creator lets go.
TEST_F(ResourceLockTest, WaitingForAHungCreatorEndsWithAnError) {
  testsupport::ScopedManualClock clock;
  const std::string file = Module->GetGlobalResourceCachePath() + "hung.png";
  ASSERT_TRUE(Module->ResourceLock(file, true, true));
  std::atomic<bool> started{false};
  std::future<void> waiter = std::async(std::launch::async, [&] {
    started = true;
    TZolResourceLockGuard lock(*Module, file, true, true);
  });
  while (!started.load())
    std::this_thread::yield();
  // The waiter reads the clock before it polls; moving the clock on until the waiter gives up
  // makes the outcome independent of when that read happens.
  bool gaveUp = false;
  for (int i = 0; i < 3000 && !gaveUp; ++i) {
    clock.Clock.Advance(30001);
    gaveUp = waiter.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready;
  }
  Module->ResourceUnlock(file, true); // lets a waiter without a bound go, so the test ends
  ASSERT_TRUE(gaveUp) << "the waiter still waits for a creator that never finishes";
  EXPECT_THROW(waiter.get(), EZolResourceWaitTimeout);
  TZolResourceLockGuard free(*Module, file, true, true);
  EXPECT_TRUE(free.MustCreate());
}

// The module reaches the helpers below the server as their resource cache once the server
// unit has started.
TEST_F(ResourceLockTest, TheModuleIsTheResourceCacheOfItsThreads) {
  const testsupport::FrameworkUnitsPaused paused;
  initializeZolGUIServer();
  EXPECT_EQ(ZolResourceCache(), static_cast<IZolResourceCache*>(Module));
  finalizeZolGUIServer();
  EXPECT_EQ(ZolResourceCache(), nullptr);
}

TEST(ServerInstanceScope, PutsBackTheThreadsModuleAlsoWhenUnwinding) {
  auto* a = reinterpret_cast<TZolGUIServerModule*>(0x1000);
  auto* b = reinterpret_cast<TZolGUIServerModule*>(0x2000);
  std::thread([&] {
    EXPECT_EQ(ZolServerInstance(), nullptr);
    {
      TZolServerInstanceScope outer(a);
      EXPECT_EQ(ZolServerInstance(), a);
      try {
        TZolServerInstanceScope inner(b);
        EXPECT_EQ(ZolServerInstance(), b);
        throw std::runtime_error("request failed");
      } catch (const std::runtime_error&) {
      }
      EXPECT_EQ(ZolServerInstance(), a);
    }
    EXPECT_EQ(ZolServerInstance(), nullptr);
  }).join();
}

using RequestThreadTest = ModuleTest;

// A connection thread serves the module only while a request runs: afterwards, however the
// request ended, it holds no module that may be freed while the thread lives on.
TEST_F(RequestThreadTest, KeepsNoModuleAfterARequest) {
  // No session class serves the request, so it ends in an error.
  const plat::TClass desktop = DesktopSessionClass();
  SetDesktopSessionClass(nullptr);
  std::thread([&] {
    plat::TAutoFree<plat::TIdHTTPRequestInfo> request(plat::NewObject<plat::TIdHTTPRequestInfo>());
    plat::TAutoFree<plat::TIdHTTPResponseInfo> response(plat::NewObject<plat::TIdHTTPResponseInfo>());
    request->SetDocument("/");
    request->SetRemoteIP("127.0.0.1");
    // The module the thread had before, told apart from the process's module (which is Module).
    // Only compared, never used.
    auto* before = reinterpret_cast<TZolGUIServerModule*>(0x1000);
    TZolServerInstanceScope thread(before);
    bool handled = false;
    // The thread must be clean however the request ended.
    EXPECT_THROW(Module->HandleHTTPRequest(request.get(), response.get(), false, handled),
                 EZolSessionException);
    EXPECT_EQ(ZolServerInstance(), before);
  }).join();
  SetDesktopSessionClass(desktop);
}

} // namespace
