#include "server/zolGUIRequestScope.h"

#include "bridge/ExtHTTPServer.h"
#include "bridge/zolGUIJSUtils.h"
#include "bridge/zolStrUtils.h"
#include "components/session_classes.h"
#include "components/zolGUIUtils.h"
#include "platform/http/RequestInfo.h"
#include "platform/http/ResponseInfo.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "server/session_routes.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIServerAdmission.h"
#include "server/zolGUIServerStats.h"
#include "server/zolGUIServerUtils.h"
#include "server/zolLogger.h"
#include "server/zolWinUtils.h"

namespace zol {

namespace {

thread_local TZolRequestScope* tCurrentScope = nullptr;

// Whether a line of the list holds the text; looked for line by line, so that a large request's
// parameters are not joined into one more copy.
bool anyLineHolds(const plat::TStrings* List, std::string_view Text) {
  for (int i = 0; i < List->Count(); ++i)
    if (List->Strings(i).find(Text) != std::string::npos)
      return true;
  return false;
}

bool isLoopback(const std::string& Address) {
  return Address.rfind("127.", 0) == 0 || Address == "::1" || Address.rfind("::ffff:127.", 0) == 0;
}

} // namespace

struct TZolRequestScope::TNewSession {
  explicit TNewSession(bool& AHandled) : Handled(AHandled) {}
  bool& Handled;
  bool Monitor = false;
  std::string Document;
  plat::TClass Class = nullptr;
  IZolSessionList* List = nullptr;
  int32_t ShadowBound = 0;
  TZolAdmission::TSessionSlot Slot;
  TZolSessionRestrict Restrict = srNone;
};

TZolRequestScope::TZolRequestScope(TZolGUIServerModule* Module, plat::TIdHTTPRequestInfo* Request,
                                   plat::TIdHTTPResponseInfo* Response)
    : FModule(Module), FRequest(Request), FResponse(Response), FModuleBinding(Module),
      FPrevious(tCurrentScope) {
  tCurrentScope = this;
}

TZolRequestScope::~TZolRequestScope() {
  if (FSession && FModule)
    FModule->ClearSessionBusy(FSession);
  tCurrentScope = FPrevious;
}

TZolRequestScope* TZolRequestScope::Current() {
  return tCurrentScope;
}

TZolGUIServerModule* TZolRequestScope::CurrentModule() {
  if (tCurrentScope && tCurrentScope->FModule)
    return tCurrentScope->FModule;
  if (TZolGUISession* session = ZolSession())
    return session->RequestModule();
  return ZolServerInstance();
}

TZolStrings* TZolRequestScope::Params() const {
  return RequestParams(FRequest);
}

void TZolRequestScope::HoldSession(TIdExtSession* Session) {
  if (FSession && FSession != Session && FModule)
    FModule->ClearSessionBusy(FSession);
  FSession = Session;
}

// Receive, admit, the application's hooks, then the file road or the session road: node
// commands, the request slot, the session found or made (and held busy), its own steps (its keys,
// its turn in the sequence, the page or event, the answer and its finish), the common headers.
void TZolRequestScope::Run() {
  try {
    receive();
    if (refused() || answeredByDocument() || servedFile())
      return;
    RunSessionRoad(FIsSSL || FRequest->IsTLS());
  } catch (...) {
    fail(std::current_exception());
  }
}

bool TZolRequestScope::RunSessionRoad(bool IsSSL) {
  FIsSSL = IsSSL;
  if (answeredNodeCommand())
    return true;
  const TRequestSlot slot = requestSlot();
  bool handled = false;
  if (findSession(handled))
    pipeline();
  answer();
  return handled;
}

// The session the request names; else the steps of a new one, in order. A monitor request's
// failure on the way is logged: the monitor is how an operator finds out why it is refused.
TIdExtSession* TZolRequestScope::OpenSession(bool& Handled) {
  Handled = false;
  Step("session");
  countReceived();
  prepareAnswer();
  if (namedSession()) {
    Handled = true;
    return FSession;
  }
  TNewSession fresh(Handled);
  try {
    monitorGate(fresh);
    sessionClass(fresh);
    sessionSlot(fresh);
    if (redirected(fresh))
      return nullptr;
    floodRules(fresh);
    create(fresh);
  } catch (...) {
    if (fresh.Monitor && FModule->FLogger)
      FModule->FLogger->AddLog("GetZolGUISession", exceptionText(std::current_exception()));
    throw;
  }
  Handled = Handled || FSession;
  return FSession;
}

// A front server (node mode) tells the client's host, address and scheme in headers of its own.
void TZolRequestScope::receive() {
  Step("receive");
  FPeerIP = FRequest->RemoteIP();
  if (FModule->NodeMode()) {
    plat::TStrings* headers = FRequest->RawHeaders();
    if (headers->IndexOfName("Zol-Host") >= 0)
      FRequest->SetHost(headers->Values("Zol-Host"));
    if (headers->IndexOfName("Zol-remoteip") >= 0)
      FRequest->SetRemoteIP(headers->Values("Zol-remoteip"));
    FIsSSL = plat::SameText(headers->Values("Zol-SSL"), "true");
  }
  FRequest->SetHost(ZolValidHost(FRequest->Host()));
  FScriptName = FModule->scriptName(FRequest);
}

// The address lists come first: a refused client reaches neither the application's hooks nor
// the files nor a session.
bool TZolRequestScope::refused() {
  Step("admit");
  return FModule->refuseAddress(FRequest, FResponse);
}

bool TZolRequestScope::answeredByDocument() {
  Step("document");
  return FModule->HandleDocument(FRequest, FResponse);
}

bool TZolRequestScope::servedFile() {
  if (!ZolIsFileRequest(FRequest))
    return false;
  Step("file");
  countReceived();
  FModule->HandleFileRequest(FRequest, FResponse);
  return true;
}

bool TZolRequestScope::answeredNodeCommand() {
  if (!FModule->NodeMode())
    return false;
  Step("node command");
  std::string command, param, answer;
  TZolGUIServerModule::ExtractCommand(FRequest->Document(), command, param);
  // The monitor's own requests are never node commands, whatever their document says.
  const bool monitor =
      command == "server" || TZolGUIServerModule::ExtractReferer(FRequest->Referer()) == "server";
  if (monitor || !FModule->NodeCommands()->IsCommand(command))
    return false;
  // The commands end the node, list its sessions and change its settings: they are for this
  // machine's operator and hosting side. Every request of a node comes from its front server on
  // the loopback address, so the client's address the front server forwards decides; a refused
  // one goes on as an ordinary document.
  if (!isLoopback(FPeerIP) || !isLoopback(FRequest->RemoteIP())) {
    // The address that is not this machine's is named.
    const std::string address = isLoopback(FRequest->RemoteIP()) ? FPeerIP : FRequest->RemoteIP();
    if (FModule->NodeCommands()->FirstRefusalFrom(address) && FModule->FLogger)
      FModule->FLogger->AddLog(address, "Node command \"" + command +
                                            "\" refused: node commands are taken only from this machine, "
                                            "not for a client of the front server.");
    return false;
  }
  FModule->ProcessCommand(command, param, answer);
  FResponse->SetResponseNo(200);
  FResponse->SetContentText(answer);
  return true;
}

TZolRequestScope::TRequestSlot::TRequestSlot(TZolGUIServerModule* Module) : FModule(Module) {
  FModule->CheckWaitRequest();
  FModule->FServerStats->AddStat(stActiveRequests, 1);
}

TZolRequestScope::TRequestSlot::~TRequestSlot() {
  FModule->FAdmission->RequestLeft();
}

TZolRequestScope::TRequestSlot TZolRequestScope::requestSlot() {
  Step("request slot");
  return TRequestSlot(FModule);
}

// Only a purged node's refusal to make sessions is answered here; everything else on the way is
// the error answer's.
bool TZolRequestScope::findSession(bool& Handled) {
  try {
    OpenSession(Handled);
  } catch (const EZolNodePurgedException&) {
    FResponse->SetResponseNo(700);
  }
  return FSession != nullptr;
}

// The address lists and the file road were passed on the way here.
void TZolRequestScope::prepareAnswer() {
  FModule->AdjustDocumenUrlPath(FRequest);
  FResponse->SetContentType("text/html");
  FResponse->SetCharSet(FModule->FSettings.CharSet);
}

// The parameters were split once; only an id packed into an encoded URL needs the text.
std::string TZolRequestScope::NamedSessionId(plat::TIdHTTPRequestInfo* Request) {
  std::string sessionId = ExtractSessionId(RequestParams(Request));
  if (sessionId.empty() && plat::ContainsStr(Request->UnparsedParams(), "--EXECURL--"))
    sessionId = ExtractSessionId(Request->UnparsedParams());
  return sessionId;
}

bool TZolRequestScope::namedSession() {
  const std::string sessionId = NamedSessionId(FRequest);
  IZolSessionList* list = FModule->SessionList();
  TIdExtSession* session = nullptr;
  if (!sessionId.empty() && list)
    session =
        list->GetSession(sessionId, FModule->FSettings.AllowMultiIP ? std::string() : FRequest->RemoteIP());
  if (session && !FModule->holdsSessionSecret(session, FRequest)) {
    FModule->ClearSessionBusy(session);
    session = nullptr;
  } else if (auto* routed = dynamic_cast<IZolRoutedSession*>(session)) {
    routed->RefreshAccess();
  }
  HoldSession(session);
  return session != nullptr;
}

// Without a login handler nothing stands between the monitor and anyone who reaches the port, and
// monitor sessions pass the flood and per-address rules: only the machine itself is let in;
// others are answered as if the monitor were off.
void TZolRequestScope::monitorGate(TNewSession& New) {
  Step("monitor gate");
  New.Document = zolHTTPDocument(FRequest->Document());
  if (!plat::SameText(New.Document, "server") || !FModule->FSettings.AllowWebMonitor)
    return;
  const std::string address = FRequest->RemoteIP();
  if (FModule->OnControlPanelLogin || isLoopback(address)) {
    New.Monitor = true;
    FRequest->SetDocument(std::string());
    New.Document.clear();
  } else if (FModule->FLogger) {
    FModule->FLogger->AddLog(address,
                             "Web monitor refused: without a login handler only the loopback address "
                             "may open it.");
  }
}

void TZolRequestScope::sessionClass(TNewSession& New) {
  Step("session class");
  if (anyLineHolds(Params(), "DUMMYTEST=1") || plat::SameText(New.Document, "DUMMYTEST")) {
    New.Handled = true;
    plat::Abort();
  }
  New.Class = DesktopSessionClass();
  if (!New.Document.empty()) {
    New.Class = GetSessionClassType(New.Document);
    if (!New.Class)
      throw EZolSessionException(FModule->FServerMessages->InvalidSessionMessage());
  }
}

// Held until the session is in the list, so that no other request takes the same last slot.
void TZolRequestScope::sessionSlot(TNewSession& New) {
  Step("session slot");
  New.List = FModule->SessionList();
  New.ShadowBound = FModule->ShadowSessionBound();
  FModule->refreshMemoryFigures();
  New.Slot = FModule->FAdmission->TakeSessionSlot(New.Monitor, New.List, New.ShadowBound);
  FModule->checkResourceLimits();
}

// The redirect makes no session, so the rules for new sessions do not count it: a browser sent on
// to the mobile entry must not find its own first request held against it.
bool TZolRequestScope::redirected(TNewSession& New) {
  Step("redirect");
  TZolGUIServerModule* m = FModule;
  const bool toMobile =
      !New.Monitor && m->MainFormClass(true) && !IsMobileSessionClass(New.Class) &&
      (!m->MainFormClass(false) || (m->FSettings.Options.Contains(soAutoPlatformSwitch) &&
                                    zolGetPlatforms(FRequest->UserAgent()).Contains(zpMobile)));
  if (!toMobile)
    return false;
  std::string query = FRequest->QueryParams();
  if (size_t cut = query.find("&SCRIPT_NAME"); cut != std::string::npos)
    query.erase(cut);
  if (!query.empty())
    query = "?" + query;
  m->SendResponse(zolRedirect("", RemoveTrailingChar(m->scriptName(FRequest), '/') + "/m" + query, false),
                  FResponse);
  New.Handled = true;
  return true;
}

void TZolRequestScope::floodRules(TNewSession& New) {
  Step("flood rules");
  New.Restrict = FModule->FServerLimits->SessionRestrict();
  if (New.Monitor)
    return;
  const std::string address = FRequest->RemoteIP();
  if (New.Restrict == srOnePerIP) {
    if (FModule->CheckFloodRecord(address, 5000))
      throw EZolGUIException("Server Limit Exceeded: One Session Per IP Address.");
    if (New.List)
      New.List->PurgeSessionByIP(address);
  } else if (New.Restrict == srOnePerPC) {
    FModule->CheckPurgeSession(FRequest);
  }
  const int32_t flood = FModule->FServerLimits->AntiFloodPerIP();
  if (flood > 0 && FModule->CheckFloodRecord("NEW_" + address, flood))
    throw EZolGUIException("Session flood detected, IP: " + address);
}

void TZolRequestScope::create(TNewSession& New) {
  Step("creation");
  TZolGUIServerModule* m = FModule;
  if (!New.List || !New.Class)
    throw EZolSessionException(m->FServerMessages->InvalidSessionMessage());
  const std::string address = FRequest->RemoteIP();
  m->FAdmission->MakeRoom(New.Monitor, New.List, address, New.ShadowBound,
                          int64_t(m->ShadowSessionGraceSecs()) * 1000);
  TIdExtSession* session = New.List->zolCreateUniqueSession(address, New.Class);
  New.Slot.Release();
  HoldSession(session);
  if (auto* routed = dynamic_cast<IZolRoutedSession*>(session)) {
    TZolSessionRoute route;
    route.IsSSL = FIsSSL;
    route.ScriptPath = m->scriptName(FRequest);
    route.AuxPath = m->FSettings.UrlPath;
    route.Host = FRequest->Host();
    route.ServerMonitor = New.Monitor;
    // A stress test changes how the session answers; only the machine itself or the front server
    // may ask for one.
    route.StressTest =
        FRequest->RawHeaders()->Values("ZOL_STRESS_TEST") == "1" && (m->FNodeMode || isLoopback(address));
    routed->InitRoute(route);
  }
  if (New.Restrict == srOnePerIP)
    m->CheckFloodRecord(address, 0);
}

void TZolRequestScope::countReceived() {
  if (FReceivedCounted)
    return;
  FReceivedCounted = true;
  FModule->AddReceivedBytes(FRequest);
}

// The session's own steps: its keys, its turn in the sequence, the page or event, the answer
// delivered and finished.
void TZolRequestScope::pipeline() {
  Step("pipeline");
  FSession->HandleRequest(FRequest, FResponse);
}

// The headers every session answer carries.
void TZolRequestScope::answer() {
  Step("headers");
  FModule->ProcessCustomHeaders(FResponse);
}

void TZolRequestScope::FinishAnswer() {
  if (FFinished || !FModule)
    return;
  FFinished = true;
  Step("finish");
  FModule->HandleCompression(FRequest, FResponse);
  FModule->AddSentBytes(FResponse);
}

void TZolRequestScope::fail(std::exception_ptr E) {
  Step("error");
  FModule->handleRequestError(FRequest, FResponse, E, FIsSSL, FScriptName);
}

} // namespace zol
