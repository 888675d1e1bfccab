#pragma once
// Shared pieces of the session tests: a session class whose time-out event, end and error
// reports a test can script and watch; a proxy whose browser events run a test's function; and
// a server module without listener, in a temporary folder, with the session manager it made.
#include "server/zolGUIServer.h"
#include "server/zolGUISessionManager.h"

#include "support/ServerTestSupport.h"
#include "support/SysTestSupport.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sessiontest {

using zol::String;

class TestSession : public zol::ManagedSession {
  PLAT_CLASS(TestSession, zol::ManagedSession)
public:
  void CreateInitialized(plat::TObject* AOwner, const String& SessionID, const String& RemoteIP) override;
  void Home() override {}
  void InitRoute(const zol::TZolSessionRoute& Route) override { SetServerMonitor(Route.ServerMonitor); }
  void OnError(const plat::Exception* E, const String& Msg) override;
  bool GetTerminated() override { return FTestTerminated.load(); }
  void AddException(plat::TObject* Sender, std::exception_ptr E, const String& Message) override;

  void SetTestTerminated(bool Value) { FTestTerminated = Value; }
  // Set before the session can go stale; null: the session has no time-out handler.
  std::function<void(TestSession* Session, int32_t& ExtendTimeOut)> OnTimeout;
  // Runs at the start of the destructor.
  std::function<void(TestSession* Session)> OnDestroy;
  std::vector<String> Errors() const;

protected:
  bool DoSessionTimeout(int32_t& ExtendTimeOut) override;
  void Destroy() override;

private:
  std::atomic<bool> FTestTerminated{false};
  mutable std::mutex FErrorsLock;
  std::vector<String> FErrors;
};

// The ids of the sessions destroyed so far in this process, in order.
testsupport::Watched<std::vector<String>>& DestroyedSessions();
bool WasDestroyed(const String& SessionId);

// A proxy whose browser events go to OnEvent.
class TestProxy : public zol::TExtObject {
public:
  static TestProxy* New();
  std::function<void(const String& Event)> OnEvent;

private:
  bool intercept(zol::TExtObject* Sender, const String& AEvtName);
};

// A list of its own, without a manager; a node id above -1 puts it in node mode.
zol::TZolGUISessions* NewSessionList(int32_t NodeId = -1);

struct ServerSettings {
  int32_t ThreadPoolSize = 250;
  int32_t AjaxTimeout = 30000;
  // Node mode with this node id; -1: a stand-alone server.
  int32_t NodeId = -1;
  int32_t MaxNestedWaits = 32;
};

// A server module started from its resource with these settings and no listener, in a
// temporary folder; its start made the session manager under test.
class ServerWithManager {
public:
  explicit ServerWithManager(const ServerSettings& Settings = ServerSettings());
  ~ServerWithManager();
  ServerWithManager(const ServerWithManager&) = delete;
  ServerWithManager& operator=(const ServerWithManager&) = delete;

  // Shuts the server down now, which frees the manager.
  void FreeServer();
  // "[source]:message" of every line logged so far.
  std::vector<String> Log() const;
  bool Logged(const String& Line) const;
  // A new session from 127.0.0.1, no longer counted busy.
  TestSession* NewIdleSession();
  // The sessions of the list now.
  std::vector<zol::ManagedSession*> Listed() const;

  testsupport::TempDir Dir;
  zol::TZolGUIServerModule* Server = nullptr;
  zol::TZolGUISessionManager* Manager = nullptr;
  zol::TZolGUISessions* Sessions = nullptr;
};

} // namespace sessiontest
