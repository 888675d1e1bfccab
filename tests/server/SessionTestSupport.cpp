/*
 * Supplies session fixtures. TestSession records errors under its own lock and runs an optional
 * timeout callback inside its own thread scope. When it is freed, it adds its id to the watched
 * DestroyedSessions list. ServerWithManager writes a disabled module resource with the given
 * settings and node arguments, makes the module in its temporary folder, and takes the session
 * manager and list from it. FreeServer drops those pointers before it frees the module. TestProxy
 * sends every event of an internal object to OnEvent by name.
 */
#include "server/SessionTestSupport.h"

#include "server/ServerModuleTestSupport.h"

#include <algorithm>

namespace sessiontest {

PLAT_IMPLEMENT_CLASS(TestSession, zol::ManagedSession)

void TestSession::CreateInitialized(plat::TObject* AOwner, const String& SessionID, const String& RemoteIP) {
  inherited::CreateInitialized(AOwner, SessionID, RemoteIP);
  // The timeout is set after the inherited initialisation, so this value replaces whatever that
  // left.
  FSessionTimeout = 600000;
}

void TestSession::OnError(const plat::Exception* E, const String& Msg) {
  std::lock_guard g(FErrorsLock);
  // Keeps the exception's message when there is an exception, and Msg otherwise.
  FErrors.push_back(E ? E->Message : Msg);
}

void TestSession::AddException(plat::TObject*, std::exception_ptr, const String& Message) {
  std::lock_guard g(FErrorsLock);
  FErrors.push_back(Message);
}

std::vector<String> TestSession::Errors() const {
  // Returns a copy taken under the lock, so a test can read it while errors are still being added.
  std::lock_guard g(FErrorsLock);
  return FErrors;
}

bool TestSession::DoSessionTimeout(int32_t& ExtendTimeOut) {
  // Answers false when no callback is set. Otherwise it runs the callback in the session's scope
  // and answers true, and ExtendTimeOut carries whatever the callback wrote.
  if (!OnTimeout)
    return false;
  RunInThreadScope([&] { OnTimeout(this, ExtendTimeOut); });
  return true;
}

void TestSession::Destroy() {
  // OnDestroy runs first, and the id is copied and recorded, all before the inherited Destroy
  // tears the session down.
  if (OnDestroy)
    OnDestroy(this);
  const String id = SessionId();
  DestroyedSessions().Update([&](std::vector<String>& ids) { ids.push_back(id); });
  inherited::Destroy();
}

testsupport::Watched<std::vector<String>>& DestroyedSessions() {
  static testsupport::Watched<std::vector<String>> destroyed;
  return destroyed;
}

bool WasDestroyed(const String& SessionId) {
  const std::vector<String> ids = DestroyedSessions().Get();
  return std::find(ids.begin(), ids.end(), SessionId) != ids.end();
}

TestProxy* TestProxy::New() {
  auto* proxy = zol::NewExt<TestProxy>(&zol::TExtObject::CreateInternal, nullptr, String("proxy"));
  // Every event of the proxy goes to intercept, which reports the event's name and always answers
  // true.
  proxy->FHandleEventIntercept = zol::TExtHandleEventIntercept(proxy, &TestProxy::intercept);
  return proxy;
}

bool TestProxy::intercept(zol::TExtObject*, const String& AEvtName) {
  if (OnEvent)
    OnEvent(AEvtName);
  return true;
}

zol::TZolGUISessions* NewSessionList(int32_t NodeId) {
  auto* list = plat::NewObject<zol::TZolGUISessions>();
  list->SetNodeId(NodeId);
  list->Init();
  return list;
}

ServerWithManager::ServerWithManager(const ServerSettings& Settings) {
  // A NodeId of zero or more starts the module in node mode. For example, NodeId 2 gives
  // "/mode=node" and "/node_id=2", while -1 gives no arguments.
  if (Settings.NodeId > -1)
    servertest::UseArguments({"/mode=node", "/node_id=" + std::to_string(Settings.NodeId)});
  else
    servertest::UseArguments({});
  servertest::UseResource(
      servertest::ModuleText({"Enabled = False", "AjaxTimeout = " + std::to_string(Settings.AjaxTimeout),
                              "ServerLimits.ThreadPoolSize = " + std::to_string(Settings.ThreadPoolSize),
                              "ServerLimits.MaxNestedWaits = " + std::to_string(Settings.MaxNestedWaits),
                              // Fixtures open many sessions on a clock that only the tests move, so
                              // every shadow session would stay young; the grace has tests of its own.
                              "ShadowSessionGraceSecs = 0"}));
  Server = servertest::MakeModule(Dir.Path);
  // The arguments are reset right after the module is made, so modules made later do not start in
  // node mode.
  servertest::UseArguments({});
  Manager = Server->SessionManager();
  Sessions = Manager->Sessions();
}

ServerWithManager::~ServerWithManager() {
  FreeServer();
}

void ServerWithManager::FreeServer() {
  // The pointers into the module are cleared before it is freed. The process-wide node id goes
  // back to -1, so a node-mode fixture does not carry over into the next test.
  Sessions = nullptr;
  Manager = nullptr;
  plat::FreeAndNil(Server);
  zol::zolProcessNodeId = -1;
}

std::vector<String> ServerWithManager::Log() const {
  return testsupport::LogLines(Dir.Path);
}

bool ServerWithManager::Logged(const String& Line) const {
  const std::vector<String> lines = Log();
  return std::find(lines.begin(), lines.end(), Line) != lines.end();
}

TestSession* ServerWithManager::NewIdleSession() {
  auto* session =
      static_cast<TestSession*>(Sessions->zolCreateUniqueSession("127.0.0.1", TestSession::StaticClass()));
  // ReleaseBusy is called once, right after creation, before the session is handed back as the
  // idle session.
  session->ReleaseBusy();
  return session;
}

std::vector<zol::ManagedSession*> ServerWithManager::Listed() const {
  // Copies the list under the lock, so the caller walks a snapshot.
  Sessions->Lock();
  std::vector<zol::ManagedSession*> list = Sessions->SessionList();
  Sessions->Unlock();
  return list;
}

} // namespace sessiontest
