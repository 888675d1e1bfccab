// The server module's listener: set-up from the settings, activation, pause and the orderly
// stop. Requests are routed from CommandGet.
#include "bridge/zolStrUtils.h"
#include "platform/http/Context.h"
#include "platform/http/HTTPServer.h"
#include "platform/http/RequestInfo.h"
#include "platform/http/ResponseInfo.h"
#include "platform/http/SocketHandle.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Clock.h"
#include "server/zolGUIServer.h"
#include "server/zolGUISessionManager.h"
#include "server/zolLogger.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolWebServer, plat::TObject)

namespace {

// Counts a request as running for as long as it is handled.
class ActiveRequest {
public:
  explicit ActiveRequest(std::atomic<int32_t>& Counter) : FCounter(Counter) { ++FCounter; }
  ~ActiveRequest() { --FCounter; }
  ActiveRequest(const ActiveRequest&) = delete;
  ActiveRequest& operator=(const ActiveRequest&) = delete;

private:
  std::atomic<int32_t>& FCounter;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TZolWebServer

void TZolWebServer::Create(TZolGUIServerModule* AServer, const std::string& Title, plat::TClass SessionClass,
                           uint16_t Port, uint32_t SessionTimeout, int32_t MaxConnections) {
  (void)SessionTimeout; // sessions time out in the session manager, not in the HTTP layer
  FZolServerModule = AServer;
  FSessionClass = SessionClass;
  FServer = plat::NewComponent<plat::TIdHTTPServer>(nullptr);
  FServer->SetMaxConnections(MaxConnections);
  FServer->SetServerSoftware(Title);
  FServer->SetDefaultPort(Port);
  FServer->SetOnContextCreated(plat::TIdServerThreadEvent(this, &TZolWebServer::contextCreated));
}

void TZolWebServer::Destroy() {
  plat::FreeAndNil(FServer);
  if (FIOHandler) {
    FIOHandler->Shutdown();
    plat::FreeAndNil(FIOHandler);
  }
  inherited::Destroy();
}

void TZolWebServer::contextCreated(plat::TIdContext* AContext) {
  AContext->SetMaxLineLength(FZolServerModule->FIndyMaxLineLength);
}

void TZolWebServer::SetIOHandler(plat::TIdServerIOHandlerSSLOpenSSL* Value) {
  FIOHandler = Value;
  FServer->SetIOHandler(Value);
}

void TZolWebServer::Activate() {
  FCurrActiveRequests = 0;
  FServer->SetBindings(FZolServerModule->Bindings());
  FServer->SetListenQueue(plat::TIdHTTPServer::kDefaultListenQueue);
  CaptureIndyEvents(true);
  FServer->SetActive(true);
}

bool TZolWebServer::WaitRequests(uint32_t TimeoutMs) {
  uint32_t start = plat::GetTickCount();
  while (FCurrActiveRequests.load() > 0) {
    if (uint32_t(plat::GetTickCount() - start) >= TimeoutMs) {
      if (TZolLogger* logger = FZolServerModule->Logger())
        logger->AddLog(FZolServerModule->ClassName(),
                       std::to_string(FCurrActiveRequests.load()) + " request(s) still running after " +
                           std::to_string(TimeoutMs) + " ms; stopping without them.");
      return false;
    }
    plat::Sleep(5);
  }
  return true;
}

void TZolWebServer::Stop() {
  if (FServer->Active()) {
    WaitRequests();
    // Lets the answers just written leave before the connections close.
    plat::Sleep(500);
  }
  // Listening stops before the events are released, so no connection thread reads an event
  // while it changes.
  FServer->SetActive(false);
  CaptureIndyEvents(false);
}

void TZolWebServer::CaptureIndyEvents(bool Value) {
  if (Value) {
    TZolGUIServerModule* m = FZolServerModule;
    FServer->SetOnCommandGet(plat::TIdHTTPCommandEvent(this, &TZolWebServer::CommandGet));
    FServer->SetOnCommandOther(plat::TIdHTTPCommandEvent(this, &TZolWebServer::CommandOther));
    FServer->SetOnException(plat::TIdServerThreadExceptionEvent(m, &TZolGUIServerModule::H_OnIndyException));
    FServer->SetOnListenException(
        plat::TIdListenExceptionEvent(m, &TZolGUIServerModule::H_OnIndyListenException));
  } else {
    FServer->SetOnCommandGet(nullptr);
    FServer->SetOnCommandOther(nullptr);
    FServer->SetOnException(nullptr);
    FServer->SetOnListenException(nullptr);
  }
}

void TZolWebServer::CommandGet(plat::TIdContext*, plat::TIdHTTPRequestInfo*,
                               plat::TIdHTTPResponseInfo* AResponseInfo) {
  if (FZolServerModule->NotActive()) {
    AResponseInfo->SetResponseNo(503);
    return;
  }
  ActiveRequest counted(FCurrActiveRequests);
  // No document is routed yet.
  AResponseInfo->SetResponseNo(404);
}

void TZolWebServer::CommandOther(plat::TIdContext*, plat::TIdHTTPRequestInfo* ARequestInfo,
                                 plat::TIdHTTPResponseInfo* AResponseInfo) {
  if (FZolServerModule->OnHTTPCommand.Assigned()) {
    bool handled = false;
    FZolServerModule->OnHTTPCommand(ARequestInfo, AResponseInfo, handled);
  }
}

// ---------------------------------------------------------------------------------------------
// The module's side

void TZolGUIServerModule::InitWebServer(bool Activate) {
  uint16_t port = GetPort();
  logLine("Starting HTTP Server on Port: " + std::to_string(port) + "...");
  SetZolGlobalServer(this);
  try {
    FWebServer = plat::NewObject<TZolWebServer>(this, FTitle, nullptr, port, uint32_t(FSessionTimeout),
                                                FServerLimits->MaxConnections());
    plat::TIdHTTPServer* server = FWebServer->Server();
    bool keepAlive = (FDebugMode && FHTTPServerOptions->DisableKeepAliveInDebugMode())
                         ? false
                         : (FHTTPServerOptions->KeepAlive() || FNodeMode);
    server->SetKeepAlive(keepAlive);
    if (keepAlive)
      server->setMaxConnectionAge(FHTTPServerOptions->MaxAliveSecs() * 1000);

    if (FNodeMode)
      FBindings->Clear();
    if (FBindings->Count() == 0) {
      plat::TIdSocketHandle* binding = FBindings->Add();
      binding->SetPort(port);
      // A node answers its front server only, and its node commands trust whoever connects.
      if (FNodeMode) {
        binding->SetIP("127.0.0.1");
        binding->SetIPVersion(plat::Id_IPv4);
      }
    }

    if (!FNodeMode && FSSL->Enabled()) {
      auto* ssl = plat::NewComponent<plat::TIdServerIOHandlerSSLOpenSSL>(nullptr);
      FWebServer->SetIOHandler(ssl);
      plat::TIdSSLOptions* options = ssl->SSLOptions();
      options->Assign(FSSL->SSLOptions());
      options->SetCertFile(TranslateFullPath(FStartPath, options->CertFile(), false));
      options->SetRootCertFile(TranslateFullPath(FStartPath, options->RootCertFile(), false));
      options->SetKeyFile(TranslateFullPath(FStartPath, options->KeyFile(), false));
      ssl->SetOnGetPassword(plat::TIdPasswordEvent(this, &TZolGUIServerModule::onGetPassword));
      server->SetOnQuerySSLPort(plat::TIdHTTPQuerySSLPortEvent(this, &TZolGUIServerModule::onQuerySSLPort));
      uint16_t sslPort = FSSL->SSLPort();
      if (sslPort > 0 && sslPort != port)
        FBindings->Add()->SetPort(sslPort);
    }

    if (Activate) {
      FWebServer->Activate();
      logLine("HTTP Server Started on Port: " + std::to_string(port));
    }
  } catch (...) {
    std::exception_ptr e = std::current_exception();
    HandleException(this, e, "InitWebServer", true);
    if (FNodeMode)
      logLine("Node #" + std::to_string(FNodeId) + " Failed to start on Port: " + std::to_string(port));
    std::string reason;
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      reason = ex.what();
    } catch (...) {
      reason = ExceptionLogMessage(e);
    }
    ZolLockGuard g(FServerLock);
    FListenerFailure = "HTTP Server failed to start on Port: " + std::to_string(port) + ": " + reason;
  }
}

void TZolGUIServerModule::onGetPassword(std::string& APassword) {
  APassword = FSSL->KeyPassword(FStartPath);
}

void TZolGUIServerModule::onQuerySSLPort(uint16_t APort, bool& VUseSSL) {
  uint16_t sslPort = FSSL->SSLPort();
  VUseSSL = !(sslPort != 0 && sslPort != APort);
}

void TZolGUIServerModule::ShutDownWebServer() {
  if (!FWebServer)
    return;
  logLine("Stopping HTTP Server.");
  try {
    FWebServer->Stop();
    plat::FreeAndNil(FWebServer);
  } catch (...) {
    LogException(nullptr, std::current_exception(), "ShutDownWebServer");
  }
  logLine("HTTP Server Stopped.");
}

bool TZolGUIServerModule::Active() const {
  return FWebServer && FWebServer->Server()->Active();
}

void TZolGUIServerModule::SetActive(bool Value) {
  FNotActive = !Value;
  if (!FWebServer)
    return;
  if (!Value)
    FWebServer->WaitRequests();
  FWebServer->Server()->SetActive(Value);
}

// A node that is recycled when empty takes no new session once its last one has gone, so that
// the front server can replace it.
void TZolGUIServerModule::ProcessStatus() {
  if (!FNodeMode || !FSessionManager || !FBrindleNode)
    return;
  TZolNodeRecycling* recycling = FBrindleNode->NodeRecycling();
  if (!recycling->Enabled() || !recycling->RecycleWhenEmpty())
    return;
  TZolGUISessions* sessions = FSessionManager->Sessions();
  ZolLockGuard g(*sessions);
  if (sessions->SessionList().empty())
    FSessionManager->SetIsPurged(true);
}

} // namespace zol
