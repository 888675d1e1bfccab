#pragma once
// Shared pieces of the routing tests: a server module that reads its settings from a resource
// made here (no listener unless a test starts one), sessions and a session list that record what
// the router asks of them, and in-memory requests through the listener's CommandGet.
#include "bridge/ExtWend.h"
#include "server/session_routes.h"
#include "server/zolGUIServer.h"

#include "support/EventRequests.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace routetest {

class TRouteTestModule : public zol::TZolGUIServerModule {
  PLAT_CLASS(TRouteTestModule, zol::TZolGUIServerModule)
public:
  void FirstInit() override;
};

// A desktop session that answers every request with its id.
class TRouteSession : public zol::TExtThread, public zol::IZolRoutedSession {
  PLAT_CLASS(TRouteSession, zol::TExtThread)
public:
  static bool IsMobile() { return false; }
  void HandleRequest(plat::TIdHTTPRequestInfo* ARequest, plat::TIdHTTPResponseInfo* AResponse) override;
  void Home() override {}
  void OnError(const plat::Exception*, const std::string&) override {}
  void InitRoute(const zol::TZolSessionRoute& Route) override { this->Route = Route; }
  int32_t ReleaseBusy() override { return --Busy; }

  std::atomic<int32_t> Busy{0};
  std::atomic<int> Requests{0};
  zol::TZolSessionRoute Route;
  bool FailRequests = false;
  std::function<void()> OnRequest; // runs inside the request
};

class TRoutemSession : public TRouteSession {
  PLAT_CLASS(TRoutemSession, TRouteSession)
public:
  static bool IsMobile() { return true; }
};

// Records the purges instead of carrying them out.
class TestSessionList final : public zol::IZolSessionList {
public:
  ~TestSessionList();
  zol::TIdExtSession* GetSession(const std::string& SessionId, const std::string& RemoteIP) override;
  zol::TIdExtSession* zolCreateUniqueSession(const std::string& RemoteIP, plat::TClass SessionClass) override;
  void PurgeSessionByIP(const std::string& Address) override;
  void PurgeSessionById(const std::string& SessionId) override;
  std::string AllSessionsList() override;
  std::string FreedSessionsList() override { return "f1;f2"; }
  void ResetFreedSessionsList() override { ++Resets; }
  int Count() override;
  void Lock() override { FLock.lock(); }
  void Unlock() override { FLock.unlock(); }
  bool IsPurged() const override { return Purged; }
  void SetIsPurged(bool Value) override { Purged = Value; }
  std::string StatusStr() override;

  TRouteSession* Add(const std::string& Id, const std::string& Address, plat::TClass Class = nullptr);
  void Clear();

  std::vector<TRouteSession*> Sessions; // owned
  std::vector<std::string> PurgedAddresses;
  std::vector<std::string> PurgedIds;
  std::atomic<bool> Purged{false};
  std::atomic<int> Resets{0};
  int FailCreations = 0;          // the next so many creations raise
  bool NodePurged = false;        // creation raises as on a purged node
  std::function<void()> OnCreate; // runs inside a creation, before the session is in the list

private:
  std::recursive_mutex FLock;
  int FNextId = 0;
};

struct Answer {
  int status = 0;
  std::string body;
  std::string contentType;
  std::string charSet;
  std::string frameOptions;
  bool close = false;
};

struct Request {
  std::string target = "/";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string address = "10.0.0.1";
  std::string method = "GET";
  std::string body;
  // As the browser that opened it: the secret cookie of the session that the target's _S_ID names
  // goes with the request.
  bool withSecret = true;
};

// The secret cookie ("ZOL_SK_<id>=<secret>") of the module's session that Target names by its
// _S_ID; empty when there is none.
std::string SecretCookieFor(zol::TZolGUIServerModule* Module, const std::string& Target);
// Headers with that cookie added to their Cookie header, as a browser sends it.
std::vector<std::pair<std::string, std::string>>
WithSecret(zol::TZolGUIServerModule* Module, const std::string& Target,
           std::vector<std::pair<std::string, std::string>> Headers);

// Runs a request through the module's listener events, on a connection with that context.
Answer Send(zol::TZolGUIServerModule* Module, const Request& R, plat::TIdContext* Context = nullptr);

// An event of session SessionId as the page's scripts send it (testsupport::EventTarget, marked
// as theirs by X-Requested-With), Query among its parameters; Prefix as there. With InBody the
// event's parameters travel as a form-encoded POST body and only the session's id in the URL.
Request EventRequest(const std::string& SessionId, const std::string& Query, const std::string& Prefix = {},
                     bool InBody = false);
// That event sent through the module's listener; the answer.
Answer PostEvent(zol::TZolGUIServerModule* Module, const std::string& SessionId, const std::string& Query,
                 const std::string& Prefix = {});

// A module shared by the tests of a suite (its shutdown waits half a second), its session list
// and the test session classes registered for the prefix "m" and as the desktop class. Every
// setting a test changes is put back before the next one. The module's threads wait on a manual
// clock installed before the module and removed after it, which the tests move as they need.
class RoutingTest : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  Answer Get(const std::string& Target, const std::string& Address = "10.0.0.1",
             std::vector<std::pair<std::string, std::string>> Headers = {});

  static plat::ManualClock& Clock() { return SuiteClock->Clock; }

  static TRouteTestModule* Module;
  static TestSessionList* List;

private:
  static std::unique_ptr<testsupport::ScopedManualClock> SuiteClock;
};

// A module started with program arguments (such as "/mode=node"). Unless KeepBindings, a
// listener it starts answers on the loopback address only, on a port of the system's choice.
TRouteTestModule* NewModule(const std::vector<std::string>& Arguments, bool KeepBindings = false);
// The text of the module's log files so far.
std::string LogText();

// The expected bodies.
std::string InvalidSessionPage(const std::string& Url, bool Ajax = false);
std::string ExceptionPage(const std::string& Message, const std::string& Url, bool Ajax = false);

} // namespace routetest
