// The module's operations on the road of every request (which the request scope runs in order):
// the listener's hand-over, the application's document hooks, node commands, address lists, the
// session's secret and the per-PC rule, restarts, and the answer to whatever went wrong on the
// way. The session steps themselves are the scope's.
#include "bridge/ExtHTTPServer.h"
#include "bridge/zolGUIJSUtils.h"
#include "bridge/zolStrUtils.h"
#include "components/session_classes.h"
#include "components/zolGUIUtils.h"
#include "platform/http/HTTPServer.h"
#include "platform/http/RequestInfo.h"
#include "platform/http/ResponseInfo.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/PropAccess.h"
#include "platform/sys/Clock.h"
#include "server/session_routes.h"
#include "server/zolGUIConst.h"
#include "server/zolGUIRequestScope.h"
#include "server/zolGUIServer.h"
#include "server/zolGUIServerStats.h"
#include "server/zolLogger.h"
#include "server/zolWinUtils.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace zol {

namespace {

const char* const kSessionCookie = "ZOL_GUI_SESSION_ID";

using StringListPtr = std::unique_ptr<plat::TStringList, void (*)(plat::TStringList*)>;

StringListPtr newStringList() {
  return StringListPtr(plat::NewObject<plat::TStringList>(), [](plat::TStringList* l) { l->Free(); });
}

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

bool isAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool allOf(const std::string& Text, const char* Extra) {
  for (char c : Text)
    if (!isAsciiAlnum(c) && !std::strchr(Extra, c))
      return false;
  return true;
}

template <class T> bool isA(std::exception_ptr E) {
  try {
    std::rethrow_exception(E);
  } catch (const T&) {
    return true;
  } catch (...) {
    return false;
  }
}

} // namespace

// A Host header goes into URLs of pages and scripts: only a host name or address with an
// optional port is taken; anything else counts as no host, and the URLs become relative.
std::string ZolValidHost(const std::string& Host) {
  if (Host.empty() || Host.size() > 255)
    return std::string();
  std::string name = Host;
  std::string port;
  if (name[0] == '[') {
    const size_t close = name.find(']');
    if (close == std::string::npos || !allOf(name.substr(1, close - 1), ":."))
      return std::string();
    port = name.substr(close + 1);
    name = name.substr(0, close + 1);
  } else if (size_t colon = name.find(':'); colon != std::string::npos) {
    port = name.substr(colon);
    name = name.substr(0, colon);
    if (name.empty() || !allOf(name, ".-"))
      return std::string();
  } else if (!allOf(name, ".-")) {
    return std::string();
  }
  if (!port.empty() && (port[0] != ':' || port.size() < 2 || port.size() > 6 ||
                        port.find_first_not_of("0123456789", 1) != std::string::npos))
    return std::string();
  return Host;
}

// ---------------------------------------------------------------------------------------------
// The listener's events

void TZolWebServer::CommandGet(plat::TIdContext* AContext, plat::TIdHTTPRequestInfo* ARequestInfo,
                               plat::TIdHTTPResponseInfo* AResponseInfo) {
  TZolGUIServerModule* m = FZolServerModule;
  if (m->NotActive()) {
    AResponseInfo->SetResponseNo(503);
    return;
  }
  if (auto* ctx = dynamic_cast<TZolIdContext*>(AContext); ctx && FServer->KeepAlive()) {
    ctx->TrackTime();
    const int32_t maxAlive = m->HTTPServerOptions()->MaxAliveSecs();
    if (maxAlive > 0 && ctx->ShouldDisconnect(maxAlive))
      AResponseInfo->SetCloseConnection(true);
  }
  ActiveRequest counted(FCurrActiveRequests);
  TZolRequestScope(m, ARequestInfo, AResponseInfo).Run();
}

void TZolWebServer::CommandOther(plat::TIdContext*, plat::TIdHTTPRequestInfo* ARequestInfo,
                                 plat::TIdHTTPResponseInfo* AResponseInfo) {
  if (FZolServerModule->OnHTTPCommand.Assigned()) {
    bool handled = false;
    FZolServerModule->OnHTTPCommand(ARequestInfo, AResponseInfo, handled);
  }
}

void TZolGUIServerModule::H_OnIndyConnect(plat::TIdContext*) {
  if (FServerStats)
    FServerStats->AddStat(stHTTPConnections, 1);
}

void TZolGUIServerModule::H_OnIndyDisconnect(plat::TIdContext*) {
  if (FServerStats)
    FServerStats->AddStat(stHTTPConnections, -1);
}

// ---------------------------------------------------------------------------------------------
// Exceptions of a request

void TZolGUIServerModule::handleRequestError(plat::TIdHTTPRequestInfo* ARequestInfo,
                                             plat::TIdHTTPResponseInfo* AResponseInfo, std::exception_ptr E,
                                             bool IsSSL, const std::string& ScriptName) {
  HandleException(this, E, ARequestInfo->RemoteIP(), true);
  const bool isAjax = ZolIsAjaxRequest(ARequestInfo);
  const bool sessionError = isA<EZolSessionException>(E);
  const std::string message = zolUserErrorText(E);
  if (sessionError)
    expireNamedSecret(ARequestInfo, AResponseInfo, IsSSL, ScriptName);
  std::string restart;
  if (sessionError && isAjax && FSettings.Options.Contains(soRestartSessionOnTimeout))
    HandleRestart(restartReferer(ARequestInfo, IsSSL, ScriptName),
                  ExtractSessionId(ARequestInfo->UnparsedParams()), restart);
  const plat::TStrings* page =
      &(sessionError ? FServerMessages->InvalidSessionLines() : FServerMessages->ExceptionLines()).Read();
  // The message and the URL go into an HTML page: neither an exception's text (which may quote
  // the request) nor anything else from outside may add markup to it.
  if (AResponseInfo->ResponseNo() == 200)
    AResponseInfo->SetContentText(
        !restart.empty() ? restart
                         : zolTerminateMsg(htmlEscape(message),
                                           htmlEscape(zolCreateUrl(ARequestInfo->Host(), ScriptName, IsSSL)),
                                           "", page, isAjax));
  else
    AResponseInfo->SetContentText(plat::Format("<html> %s </html>", {htmlEscape(message)}));
  AdjustContentType(AResponseInfo);
}

// The answer that tells a browser its session is gone takes the session's secret out of it, as
// the ending answer does: sessions lost to a time-out or with a node leave no cookies behind to
// swell every later request. Only the cookie of the id the request names, and only when the
// request carries it: the answer depends on the request alone, so that a known id without its
// secret is answered as an unknown one is, and a page of another site that sends a browser to a
// session's URL (which goes without the strict cookie) takes no live session's secret away.
void TZolGUIServerModule::expireNamedSecret(plat::TIdHTTPRequestInfo* ARequestInfo,
                                            plat::TIdHTTPResponseInfo* AResponseInfo, bool IsSSL,
                                            const std::string& ScriptName) {
  const std::string id = TZolRequestScope::NamedSessionId(ARequestInfo);
  if (!ZolIsSessionIdName(id) || !ARequestInfo->Cookies()->Cookie(ZolSecretCookieName(id)))
    return;
  // The session's own prefix, which its events' paths begin with ("m" of "/m/HandleEvent").
  std::string prefix = RemoveEnclosed(ARequestInfo->Document().substr(0, 3), '/', '/');
  if (!IsSessionClassType(prefix))
    prefix.clear();
  AResponseInfo->Cookies()->AddCookie(
      ZolSecretCookie(id, ZolSessionURLPath(ScriptName, FSettings.UrlPath, prefix), std::string(), IsSSL));
}

// The page a browser is sent back to after its session ran out: its own page when the Referer
// names this server, else the application's entry, so that no other site's address (nor a
// script URL) can be planted through the header.
std::string TZolGUIServerModule::restartReferer(plat::TIdHTTPRequestInfo* ARequestInfo, bool IsSSL,
                                                const std::string& ScriptName) const {
  const std::string host = ARequestInfo->Host();
  const std::string referer = ARequestInfo->Referer();
  if (!host.empty())
    for (const char* scheme : {"http://", "https://"}) {
      const std::string origin = scheme + host;
      if (referer.size() >= origin.size() && plat::SameText(referer.substr(0, origin.size()), origin) &&
          (referer.size() == origin.size() || referer[origin.size()] == '/'))
        return referer;
    }
  return zolCreateUrl(host, ScriptName, IsSSL);
}

// The path the application is published under. Only a front server (node mode) tells it; a
// client's parameter of that name is not taken, and a value that is no plain path is dropped.
std::string TZolGUIServerModule::scriptName(plat::TIdHTTPRequestInfo* ARequestInfo) const {
  if (!FNodeMode)
    return std::string();
  std::string name = RequestParams(ARequestInfo)->Values("SCRIPT_NAME");
  if (name.empty() || name[0] != '/' || !allOf(name, "/._~-"))
    return std::string();
  return name;
}

// ---------------------------------------------------------------------------------------------
// The application's hooks and files

bool TZolGUIServerModule::HandleDocument(plat::TIdHTTPRequestInfo* ARequestInfo,
                                         plat::TIdHTTPResponseInfo* AResponseInfo) {
  if (FNotActive) {
    AResponseInfo->SetResponseNo(503);
    return true;
  }
  const int status = AResponseInfo->ResponseNo();
  try {
    bool handled = false;
    if (OnHTTPCommand.Assigned()) {
      OnHTTPCommand(ARequestInfo, AResponseInfo, handled);
      if (handled) {
        AdjustContentType(AResponseInfo);
        return true;
      }
    }
    if (OnHTTPDocument.Assigned()) {
      // A copy of the request's one decoded list, which the session road takes later.
      StringListPtr params = newStringList();
      params->Assign(RequestParams(ARequestInfo));
      OnHTTPDocument(RemoveEnclosed(ARequestInfo->Document(), '/', '/'), params.get(), ARequestInfo,
                     AResponseInfo, handled);
      if (handled)
        AdjustContentType(AResponseInfo);
    }
    return handled;
  } catch (...) {
    if (AResponseInfo->ResponseNo() == status)
      AResponseInfo->SetResponseNo(500);
    throw;
  }
}

// ---------------------------------------------------------------------------------------------
// Into a session

TIdExtSession* TZolGUIServerModule::HandleHTTPRequest(plat::TIdHTTPRequestInfo* ARequestInfo,
                                                      plat::TIdHTTPResponseInfo* AResponseInfo, bool IsSSL,
                                                      bool& Handled) {
  TZolRequestScope scope(this, ARequestInfo, AResponseInfo);
  Handled = scope.RunSessionRoad(IsSSL);
  return scope.Session();
}

bool TZolGUIServerModule::refuseAddress(plat::TIdHTTPRequestInfo* ARequestInfo,
                                        plat::TIdHTTPResponseInfo* AResponseInfo) {
  const std::string address = ARequestInfo->RemoteIP();
  if (!FAdmission->IsRefused(address))
    return false;
  AResponseInfo->SetContentType("text/html; charset=utf-8");
  AResponseInfo->SetResponseNo(200);
  AResponseInfo->SetContentText(zolTerminateMsg(plat::Format("Access denied %s.", {htmlEscape(address)}), "",
                                                "", nullptr, ZolIsAjaxRequest(ARequestInfo)));
  return true;
}

// The session steps of a request's road, for a caller that holds the request's scope: the scope
// keeps what they find (the request, its parameters, the session held busy). Without a scope
// there is no request to find a session for, nor anything to end the session's busy count.
TIdExtSession* TZolGUIServerModule::GetZolGUISession(TZolRequestScope* Scope, bool& Handled) {
  if (!Scope)
    throw EZolGUIException("GetZolGUISession: no request scope; sessions are found and made only for a "
                           "request on its road.");
  return Scope->OpenSession(Handled);
}

// A request with a known id but without the session's secret is answered as one for an unknown
// session, and runs nothing in it; the first such request from an address is logged.
bool TZolGUIServerModule::holdsSessionSecret(TIdExtSession* ASession,
                                             plat::TIdHTTPRequestInfo* ARequestInfo) {
  auto* routed = dynamic_cast<IZolRoutedSession*>(ASession);
  if (!routed || routed->HoldsSecret(ARequestInfo))
    return true;
  const std::string address = ARequestInfo->RemoteIP();
  if (routed->FirstRefusalFrom(address) && FLogger)
    FLogger->AddLog(address, "Request refused: the session cookie of session " + ASession->SessionId() +
                                 " is missing or wrong.");
  return false;
}

void TZolGUIServerModule::CheckPurgeSession(plat::TIdHTTPRequestInfo* ARequestInfo) {
  const std::string id = GetSessionCookike(ARequestInfo);
  if (IZolSessionList* list = SessionList(); list && !id.empty())
    list->PurgeSessionById(id);
}

std::string TZolGUIServerModule::GetSessionCookike(plat::TIdHTTPRequestInfo* ARequestInfo) {
  const plat::TIdCookie* cookie = ARequestInfo->Cookies()->Cookie(kSessionCookie);
  return cookie ? cookie->Value : std::string();
}

void TZolGUIServerModule::HandleRestart(const std::string& Referer, const std::string& SessionId,
                                        std::string& Answer) {
  Answer = CheckFloodRecord(SessionId, 300000) ? "\"\"" : zolRedirect("", Referer, true);
}

void TZolGUIServerModule::AdjustDocumenUrlPath(plat::TIdHTTPRequestInfo* ARequestInfo) {
  if (FSettings.UrlPath.empty())
    return;
  std::string doc = AddTrailingChar(ARequestInfo->Document(), '/');
  if (doc.rfind(FSettings.UrlPath + "/", 0) != 0)
    return;
  doc.erase(0, FSettings.UrlPath.size());
  if (doc != "/")
    doc = RemoveTrailingChar(doc, '/');
  ARequestInfo->SetDocument(doc);
}

void TZolGUIServerModule::ProcessCustomHeaders(plat::TIdHTTPResponseInfo* AResponseInfo) {
  switch (FExOptions->XFrameOptions()) {
  case zxoDeny:
    AResponseInfo->CustomHeaders()->SetValues("X-Frame-Options", "DENY");
    break;
  case zxoSameOrigin:
    AResponseInfo->CustomHeaders()->SetValues("X-Frame-Options", "SAMEORIGIN");
    break;
  default:
    break;
  }
}

void TZolGUIServerModule::SendResponse(const std::string& Text, plat::TIdHTTPResponseInfo* AResponseInfo) {
  AResponseInfo->SetContentText(Text);
  AResponseInfo->SetResponseNo(200);
}

void TZolGUIServerModule::ClearSessionBusy(TIdExtSession* ASession) {
  if (!ASession)
    return;
  try {
    if (auto* routed = dynamic_cast<IZolRoutedSession*>(ASession))
      routed->ReleaseBusy();
  } catch (...) {
    HandleException(this, std::current_exception(), "Fatal Error: ClearSessionBusy();", true);
  }
}

void TZolGUIServerModule::CheckLimits(bool IsMonitor) {
  refreshMemoryFigures();
  FAdmission->CheckLimits(IsMonitor, SessionList());
  checkResourceLimits();
}

// Every new session refreshes the memory peaks the monitor and the node status show.
void TZolGUIServerModule::refreshMemoryFigures() {
  if (FResources) {
    FResources->MemoryUsed();
    FResources->ProcessMemoryUsed();
  }
}

void TZolGUIServerModule::checkResourceLimits() {
  if (!FResources)
    return;
  const int32_t maxGDI = FServerLimits->MaxGDIObjects();
  if (maxGDI > 0 && FResources->GDIObjects() >= maxGDI)
    throw EZolGUIException("GDI Object overrun");
  FResources->Handles();
}

void TZolGUIServerModule::AddSentBytes(int64_t Count) {
  FServerStats->AddStat(stBytesSent, Count);
  if (FCompressUtil) {
    double rate = 0;
    FCompressUtil->SetAvgCompression(rate);
    FServerStats->SetCompressRate(rate);
  }
}

void TZolGUIServerModule::AddSentBytes(plat::TIdHTTPResponseInfo* AResponseInfo) {
  plat::TStream* stream = AResponseInfo->ContentStream();
  AddSentBytes(int64_t(AResponseInfo->ContentText().size()) + (stream ? stream->Size() : 0));
}

void TZolGUIServerModule::AddReceivedBytes(plat::TIdHTTPRequestInfo* ARequestInfo) {
  FServerStats->AddStat(stBytesReceived, ARequestInfo->RawHeaderLength());
}

} // namespace zol
