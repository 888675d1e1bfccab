#include "server/SessionTestSupport.h"

#include "platform/rtl/SysUtils.h"
#include "server/zolLogger.h"

#include <algorithm>
#include <filesystem>

namespace sessiontest {

PLAT_IMPLEMENT_CLASS(TestSession, zol::ManagedSession)

namespace {

// Where the next test server keeps its folders: FirstInit runs inside the module's construction,
// before the test could hand it anything.
std::string gNextServerFolder;

class TestServer : public zol::TZolGUIServerModule {
public:
  void FirstInit() override {
    SetEnabled(false);
    SetProcessPath(gNextServerFolder);
    SetProcessName("sessiontest");
  }
};

} // namespace

void TestSession::CreateInitialized(plat::TObject* AOwner, const String& SessionID, const String& RemoteIP) {
  inherited::CreateInitialized(AOwner, SessionID, RemoteIP);
  FSessionTimeout = 600000;
}

void TestSession::OnError(const plat::Exception* E, const String& Msg) {
  std::lock_guard g(FErrorsLock);
  FErrors.push_back(E ? E->Message : Msg);
}

void TestSession::AddException(plat::TObject*, std::exception_ptr, const String& Message) {
  std::lock_guard g(FErrorsLock);
  FErrors.push_back(Message);
}

std::vector<String> TestSession::Errors() const {
  std::lock_guard g(FErrorsLock);
  return FErrors;
}

bool TestSession::DoSessionTimeout(int32_t& ExtendTimeOut) {
  if (!OnTimeout)
    return false;
  RunInThreadScope([&] { OnTimeout(this, ExtendTimeOut); });
  return true;
}

void TestSession::Destroy() {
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
  gNextServerFolder = Dir.Path;
  Server = zol::NewExt<TestServer>(&zol::TZolGUIServerModule::CreateNew, nullptr, 0);
  Server->ServerLimits()->SetThreadPoolSize(Settings.ThreadPoolSize);
  Server->SetAjaxTimeout(Settings.AjaxTimeout);
  Manager = plat::NewObject<zol::TZolGUISessionManager>(Server);
  Sessions = Manager->Sessions();
}

ServerWithManager::~ServerWithManager() {
  FreeManager();
  Server->Free();
}

void ServerWithManager::FreeManager() {
  Sessions = nullptr;
  plat::FreeAndNil(Manager);
}

String ServerWithManager::LogText() const {
  String text;
  const std::string folder = plat::ToNativePath(Server->Logger()->GetFullPath());
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".log")
      text += testsupport::ReadFile(entry.path().string());
  return text;
}

TestSession* ServerWithManager::NewIdleSession() {
  auto* session =
      static_cast<TestSession*>(Sessions->zolCreateUniqueSession("127.0.0.1", TestSession::StaticClass()));
  session->DecBusy();
  return session;
}

bool InOrder(const String& Text, const std::vector<String>& Parts) {
  size_t at = 0;
  for (const String& part : Parts) {
    at = Text.find(part, at);
    if (at == String::npos)
      return false;
    at += part.size();
  }
  return true;
}

} // namespace sessiontest
