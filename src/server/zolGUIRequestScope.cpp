#include "server/zolGUIRequestScope.h"

#include "bridge/ExtHTTPServer.h"
#include "platform/http/RequestInfo.h"
#include "platform/http/ResponseInfo.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "server/session_routes.h"
#include "server/zolGUIServerStats.h"
#include "server/zolWinUtils.h"

namespace zol {

namespace {

thread_local TZolRequestScope* tCurrentScope = nullptr;

} // namespace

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
  Step("request slot");
  FModule->CheckWaitRequest();
  FModule->FServerStats->AddStat(stActiveRequests, 1);
  struct RequestSlot {
    TZolGUIServerModule* Module;
    ~RequestSlot() { Module->FAdmission->RequestLeft(); }
  } slot{FModule};

  bool handled = false;
  if (findSession(handled))
    dispatch();
  Step("headers");
  FModule->ProcessCustomHeaders(FResponse);
  return handled;
}

// A front server (node mode) tells the client's host, address and scheme in headers of its own.
void TZolRequestScope::receive() {
  Step("receive");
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
  if (monitor || !FModule->ProcessCommand(command, param, answer))
    return false;
  FResponse->SetResponseNo(200);
  FResponse->SetContentText(answer);
  return true;
}

bool TZolRequestScope::findSession(bool& Handled) {
  Step("session");
  countReceived();
  try {
    FModule->GetZolGUISession(FRequest, FResponse, FIsSSL, Handled);
  } catch (const EZolNodePurgedException&) {
    FResponse->SetResponseNo(700);
  }
  return FSession != nullptr;
}

void TZolRequestScope::countReceived() {
  if (FReceivedCounted)
    return;
  FReceivedCounted = true;
  FModule->AddReceivedBytes(FRequest);
}

void TZolRequestScope::dispatch() {
  Step("dispatch");
  FSession->HandleRequest(FRequest, FResponse);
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
