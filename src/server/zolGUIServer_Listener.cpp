// The server module's listener: set-up from the settings, activation, pause and the orderly
// stop, and the connection context that limits how long a connection is kept. Requests are
// routed from CommandGet (zolGUIServer_Routing.cpp).
#include "bridge/zolStrUtils.h"
#include "platform/http/Context.h"
#include "platform/http/HTTPServer.h"
#include "platform/http/RequestInfo.h"
#include "platform/http/ResponseInfo.h"
#include "platform/http/SocketHandle.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Clock.h"
#include "server/session_routes.h"
#include "server/zolGUIServer.h"
#include "server/zolGUIServerStats.h"
#include "server/zolLogger.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolWebServer, plat::TObject)
PLAT_IMPLEMENT_CLASS(TZolIdContext, plat::TIdContext)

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
  FServer->SetContextClass(TZolIdContext::StaticClass());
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
    FServer->SetOnConnect(plat::TIdServerThreadEvent(m, &TZolGUIServerModule::H_OnIndyConnect));
    FServer->SetOnDisconnect(plat::TIdServerThreadEvent(m, &TZolGUIServerModule::H_OnIndyDisconnect));
  } else {
    FServer->SetOnCommandGet(nullptr);
    FServer->SetOnCommandOther(nullptr);
    FServer->SetOnException(nullptr);
    FServer->SetOnListenException(nullptr);
    FServer->SetOnConnect(nullptr);
    FServer->SetOnDisconnect(nullptr);
  }
}

// ---------------------------------------------------------------------------------------------
// TZolIdContext

void TZolIdContext::Create(plat::TIdSocketHandle* ABinding, bool AIsTLS) {
  inherited::Create(ABinding, AIsTLS);
  FZolServer = ZolGlobalServer();
  if (FZolServer) {
    FKeepAliveTOut = FZolServer->HTTPServerOptions()->MaxAliveSecs() * 1000;
    FMaxPool = FZolServer->HTTPServerOptions()->MaxPoolSize();
  }
  if (FKeepAliveTOut > 0)
    Binding()->SetKeepAliveValues(true, FKeepAliveTOut, 30000);
}

void TZolIdContext::TrackTime() {
  if (FLastUsed == 0)
    FLastUsed = plat::CurrentIntervalClock().Now();
}

bool TZolIdContext::ShouldDisconnect(int32_t Count) {
  const int32_t connections =
      FZolServer && FZolServer->ServerStats() ? FZolServer->ServerStats()->Connections() : 0;
  const uint64_t now = plat::CurrentIntervalClock().Now();
  bool result = FLastUsed != 0 && now - FLastUsed > uint64_t(std::max(Count, 0)) * 1000;
  if (FMaxPool > 0 && !result)
    result = connections > FMaxPool;
  if (result)
    FLastUsed = 0;
  TrackTime();
  return result;
}

// ---------------------------------------------------------------------------------------------
// The module's side

void TZolGUIServerModule::InitWebServer(bool Activate) {
  uint16_t port = GetPort();
  logLine("Starting HTTP Server on Port: " + std::to_string(port) + "...");
  SetZolGlobalServer(this);
  try {
    FWebServer =
        plat::NewObject<TZolWebServer>(this, FSettings.Title, DesktopSessionClass(), port,
                                       uint32_t(FSettings.SessionTimeout), FServerLimits->MaxConnections());
    plat::TIdHTTPServer* server = FWebServer->Server();
    bool keepAlive = (FDebugMode && FHTTPServerOptions->DisableKeepAliveInDebugMode())
                         ? false
                         : (FHTTPServerOptions->KeepAlive() || FNodeMode);
    server->SetKeepAlive(keepAlive);
    // Every connection of a node comes from its front server, so a cap per address would be a
    // second, lower cap on the whole node.
    if (FNodeMode) {
      const int32_t maxConnections = FServerLimits->MaxConnections();
      server->setMaxConnectionsPerAddress(maxConnections > 0 ? maxConnections : INT32_MAX);
    }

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
      // A password source that is named but cannot be used is passed over; said now, an operator
      // does not take the key's "bad decrypt" for a wrong password.
      std::vector<std::string> passedOver;
      FSSL->KeyPassword(FStartPath, &passedOver);
      for (const std::string& line : passedOver) {
        logLine(line);
        std::fprintf(stderr, "%s: %s\n", FProcessName.c_str(), line.c_str());
      }
      server->SetOnQuerySSLPort(plat::TIdHTTPQuerySSLPortEvent(this, &TZolGUIServerModule::onQuerySSLPort));
      uint16_t sslPort = FSSL->SSLPort();
      if (sslPort > 0 && sslPort != port)
        FBindings->Add()->SetPort(sslPort);
    }

    if (Activate) {
      FWebServer->Activate();
      reportListening();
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

// A binding on port 0 got its port from the system, so the ports are taken from the listener's
// bindings, each once. Standard output gets them too: whoever started the program with /port=0
// reads from there where to connect.
void TZolGUIServerModule::reportListening() {
  std::vector<uint16_t> ports;
  plat::TIdSocketHandles* bindings = FWebServer->Server()->Bindings();
  for (int i = 0; i < bindings->Count(); ++i)
    if (std::find(ports.begin(), ports.end(), bindings->Items(i)->Port()) == ports.end())
      ports.push_back(bindings->Items(i)->Port());
  for (uint16_t p : ports) {
    const std::string line = "HTTP Server Started on Port: " + std::to_string(p);
    logLine(line);
    std::printf("%s\n", line.c_str());
  }
  std::fflush(stdout);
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
  return FWebServer && FWebServer->Server()->Active() && !FNotActive;
}

// A pause keeps listening, so that every request meanwhile gets its 503 rather than a refused
// connection; it waits for the requests already running.
void TZolGUIServerModule::SetActive(bool Value) {
  FNotActive = !Value;
  if (!FWebServer)
    return;
  if (!Value)
    FWebServer->WaitRequests();
  else if (!FWebServer->Server()->Active())
    FWebServer->Activate();
}

} // namespace zol
