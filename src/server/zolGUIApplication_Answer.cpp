// The session's answer to a request: the steps around the bridge's request road, the building of
// the answer text (pending statements, clean-up, start page or Ajax answer, Base64), the ending
// and restart answers, and the small operations that replace or extend the answer.
#include "server/zolGUIApplication.h"

#include "bridge/ExtWendUtils.h"
#include "bridge/zolGUIJSUtils.h"
#include "bridge/zolStrUtils.h"
#include "components/zolGUIUtils.h"
#include "platform/http/Cookie.h"
#include "platform/http/RequestInfo.h"
#include "platform/http/ResponseInfo.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "server/session_routes.h"
#include "server/zolGUIConst.h"
#include "server/zolGUIServer.h"

#include <cstdlib>

namespace zol {

namespace {

const char* const kExecUrlMark = "--EXECURL--";
const char* const kBase64Mark = "___BASE64___";
const char* const kSessionCookieName = "ZOL_GUI_SESSION_ID";
constexpr int32_t kDefaultAjaxTimeout = 30000;

// Host (lower case) and port of "host", "host:port" or "[v6]:port"; DefaultPort without a port.
bool hostAndPort(const String& Authority, int DefaultPort, String& Host, int& Port) {
  size_t portStart = String::npos;
  if (!Authority.empty() && Authority[0] == '[') {
    const size_t close = Authority.find(']');
    if (close == String::npos)
      return false;
    Host = Authority.substr(0, close + 1);
    if (close + 1 < Authority.size()) {
      if (Authority[close + 1] != ':')
        return false;
      portStart = close + 2;
    }
  } else {
    const size_t colon = Authority.find(':');
    Host = Authority.substr(0, colon);
    if (colon != String::npos)
      portStart = colon + 1;
  }
  Host = plat::LowerCase(Host);
  Port = DefaultPort;
  if (portStart != String::npos) {
    const String digits = Authority.substr(portStart);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != String::npos)
      return false;
    Port = std::stoi(digits);
  }
  return !Host.empty();
}

// Scheme, host and port of an absolute http(s) URL, host in lower case and the port made explicit;
// false for anything else, and for a URL that carries user information.
bool urlOrigin(const String& Url, String& Scheme, String& Host, int& Port) {
  const size_t colon = Url.find("://");
  if (colon == String::npos)
    return false;
  Scheme = plat::LowerCase(Url.substr(0, colon));
  if (Scheme != "http" && Scheme != "https")
    return false;
  const size_t start = colon + 3;
  const size_t end = Url.find_first_of("/?#", start);
  const String authority = Url.substr(start, end == String::npos ? String::npos : end - start);
  if (authority.empty() || authority.find('@') != String::npos)
    return false;
  return hostAndPort(authority, Scheme == "https" ? 443 : 80, Host, Port);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Around the bridge's road

bool TZolGUISession::BeforeHandleRequest() {
  FExceptionOccured = false;
  DecodeParams();
  // Only the bridge's own step tells an Ajax request; a callback road decides for itself.
  FIsAjax = false;
  bool result = false;
  const String raw = FCurrentRequest ? FCurrentRequest->QueryParams() : String();
  if (const size_t mark = raw.find(kExecUrlMark); mark != String::npos) {
    FIsAjax = true;
    const size_t start = mark + std::char_traits<char>::length(kExecUrlMark);
    const size_t amp = raw.find('&', start);
    String url = plat::DecodeBase64(raw.substr(start, amp == String::npos ? String::npos : amp - start));
    if (mark > 0)
      url += "&" + raw.substr(0, mark);
    if (amp != String::npos && amp + 1 < raw.size())
      url += "&" + raw.substr(amp + 1);
    ProcessCallBack(url);
  } else if (Query("__EXCB__") == "1") {
    ProcessCallBack(String());
  } else {
    result = inherited::BeforeHandleRequest();
  }
  if (FZolGUIApplication)
    FZolGUIApplication->Cookies()->SetIsAjax(FIsAjax);

  if (FZolMainModule && FZolMainModule->OnHandleRequest) {
    bool handled = result;
    try {
      FZolMainModule->OnHandleRequest(this, handled);
    } catch (const plat::Exception& e) {
      OnError(&e, e.Message);
    } catch (const std::exception& e) {
      const plat::Exception wrapped(e.what());
      OnError(&wrapped, wrapped.Message);
    }
    result = handled;
  }
  return result;
}

void TZolGUISession::AfterHandleRequest() {
  inherited::AfterHandleRequest();
  // The event flags describe this request only.
  struct ResetEventFlags {
    bool& Data;
    bool& Upload;
    bool& Direct;
    ~ResetEventFlags() {
      Data = false;
      Upload = false;
      Direct = false;
    }
  } reset{FDataEvent, FUploadEvent, FDirectAnswer};
  const bool dataOrUpload = FDataEvent || FUploadEvent || FIsData || FIsUpload;
  if (!FSessionInited)
    return;
  TZolGUIServerModule* srv = RequestModule();

  if (Query("X_PLAYBACK_TERM") == "1")
    FTerminated = true;
  DoComponentCleanUp();

  String cookieScript;
  if (GetTerminated()) {
    FTerminated = true;
    if (FZolGUIApplication) {
      TZolGUICookies* cookies = FZolGUIApplication->Cookies();
      // The ending answer is a script, whatever the request was.
      cookies->SetIsAjax(true);
      if (srv && srv->ServerLimits()->SessionRestrict() == srOnePerPC)
        cookies->SetCookie(kSessionCookieName, String(), 0, false, false, "/");
      cookieScript = cookies->AjaxText(true);
    }
    if (!FRestarted && !FExceptionOccured)
      terminationAnswer(cookieScript);
    sendSecretCookie(true);
    TerminateAfterSecs(2);
  } else if (!dataOrUpload && FZolGUIApplication) {
    FZolGUIApplication->SignalHandled();
    if (FExceptionChain && FExceptionChain->Count() > 0) {
      String text = FExceptionChain->Text();
      FExceptionChain->Clear();
      if (plat::EndsStr(FExceptionChain->LineBreak(), text))
        text.erase(text.size() - FExceptionChain->LineBreak().size());
      ShowAlert(text);
    }
  }

  // A session scheduled for removal (its browser closed it, or its module ended it) answers
  // for the last time: the secret goes out of the browser with the answer.
  if (!GetTerminated() && Frozen())
    sendSecretCookie(true);

  if (!IsAjax() && !FIsHTML)
    addStartUpScript();
  sendChangedCookies();
  AutoResumeLayouts();
  // Last, so that every statement of the answer still finds the objects by name. A data answer
  // or a whole page leaves the names for the next script answer; an ending page takes them all.
  if (GetTerminated() || FRestarted)
    DropForgottenNames();
  else if (!dataOrUpload && !FIsHTML && !FDirectAnswer)
    AddJS(TakeForgetStatement());
  PrepareResponse();

  if (FRestarted && !FExceptionOccured)
    Response = zolRestart(cookieScript, FUrlReferer.empty() ? GetURL() : FUrlReferer);
  if (!Response.empty() && FBase64)
    Response = kBase64Mark + plat::EncodeBase64(URIEncode(Response));
  if (FAdvRecovery && IsAjax())
    PushRequest(FCurrSeq, Response);
}

// The restart URL is outside text: it goes into the page HTML-escaped.
void TZolGUISession::terminationAnswer(const String& CookieScript) {
  const String& message = FUserTerminateMessage.empty() ? FTerminateMessage : FUserTerminateMessage;
  const String url = FUrlReferer.empty() ? GetURL() : FUrlReferer;
  Response = zolTerminateMsg(message, htmlEscape(url), CookieScript, &FTerminateTemplate.Read(), true);
}

void TZolGUISession::addStartUpScript() {
  TZolGUIServerModule* srv = RequestModule();
  if (!IsMobileSession())
    SetCustomJS("zolVars._extVer=\"" + ZolExtJSVersion.substr(0, 5) + "\";");
  SetCustomJS("_S_ID=\"_S_ID=" + SessionId() + "\";");
  SetCustomJS("Ext.appUri=" + StrToJS(MethodURI("HandleEvent")) + ";");
  const int32_t ajaxTimeout = srv ? srv->AjaxTimeout() : kDefaultAjaxTimeout;
  if (ajaxTimeout != kDefaultAjaxTimeout)
    SetCustomJS("Ext.Ajax.setTimeout(" + std::to_string(ajaxTimeout) + ");");
  if (srv && !srv->AsyncRequest())
    SetCustomJS("zolVars._zolAsync=false;");
  if (FZolMainModule && FZolMainModule->DesktopViewport()->MaskScrollable())
    SetCustomJS("zolVars._maskScrollable=true;");
  if (IsThemeBig())
    SetCustomJS("zolVars.fModernToolkitBig=true;");
  if (FAdvRecoveryDetailedLog)
    SetCustomJS("zolSyncObj.fModeAdvLog=true;");
  if (FAdvRecovery && srv) {
    TZolConnectionFailureRecovery* recovery = srv->ConnectionFailureRecovery();
    SetCustomJS(String("zolSyncObj.errShow=") + (recovery->ShowMessage() ? "true" : "false") + ";");
    SetCustomJS("zolSyncObj.errText=" + StrToJS(recovery->ErrorMessage()) + ";");
    SetCustomJS("zolSyncObj.errRetryText=" + StrToJS(recovery->RetryMessage()) + ";");
    SetCustomJS("zolSyncObj.errTextColor=" + StrToJS(zolColor2Web(recovery->TextColor())) + ";");
    SetCustomJS("zolSyncObj.errAfterRetry=" + std::to_string(recovery->ShowMaskAfterErrorCount()) + ";");
  } else if (!FAdvRecovery) {
    SetCustomJS("zolSyncObj.fMode=false;");
  }
  if (IsMobileSession())
    SetCustomJS("zolSyncObj.isTouch=true;");
  AddFrameworkFiles();
  AddFiles();
  if (plat::TIdHTTPResponseInfo* answer = AResponse()) {
    const plat::TDateTime now = plat::Now();
    answer->SetExpires(now - 365);
    answer->SetLastModified(now);
    answer->SetCacheControl("max-age=0, no-cache, no-store, must-revalidate, proxy-revalidate");
    answer->SetPragma("no-cache");
  }
}

void TZolGUISession::sendChangedCookies() {
  if (!FZolGUIApplication || !FZolGUIApplication->Cookies()->Changed())
    return;
  TZolGUICookies* cookies = FZolGUIApplication->Cookies();
  if (IsAjax()) {
    AddJS(cookies->AjaxText(true));
    return;
  }
  plat::TIdCookies* changed = cookies->ChangedCookies(true);
  plat::TIdHTTPResponseInfo* answer = AResponse();
  if (!answer)
    return;
  for (int i = 0; i < changed->Count(); ++i)
    answer->Cookies()->AddCookie(*changed->Items(i));
}

void TZolGUISession::sendSecretCookie(bool Clear, plat::TIdHTTPResponseInfo* Answer) {
  if (plat::TIdHTTPResponseInfo* answer = Answer ? Answer : AResponse())
    answer->Cookies()->AddCookie(
        ZolSecretCookie(SessionId(), GetURLPath(), Clear ? String() : Secret(), FSSL));
}

// ---------------------------------------------------------------------------------------------
// The answer text

void TZolGUISession::PrepareResponse() {
  // A page written whole (the callback page) goes out as it is.
  if (FIsHTML) {
    FRefreshPage = false;
    return;
  }
  if (IsAjax() && !isDataRequest() && !FBase64 && !FPendingResponse.empty()) {
    String pending = FPendingResponse;
    if (pending.back() != ';')
      pending += ';';
    Response = pending + Response;
    FPendingResponse.clear();
  }
  Response = JSPreProcess(Response);
  if (!IsAjax() || FRefreshPage) {
    if (plat::TIdHTTPResponseInfo* answer = AResponse())
      answer->CustomHeaders()->SetValues("session_id", SessionId());
    if (!GetTerminated() && !Frozen())
      sendSecretCookie(false);
    Response = JSStartUp(Response);
    if (IsAjax())
      Response = zolWriteDocument(StrToJS(Response), String(), true);
  } else {
    Response = JSAjax(Response);
    if (FFirstAjaxEvent) {
      FFirstAjaxEvent = false;
      // A session that ends with this answer keeps its two seconds; the web monitor keeps its own
      // minute, so that it goes soon after its browser.
      if (TZolGUIServerModule* srv = RequestModule(); srv && !Frozen() && !ServerMonitor())
        SetSessionTimeout(srv->SessionTimeout());
      SetSessionAjaxInited(true);
    }
  }
  FRefreshPage = false;
}

String TZolGUISession::JSPreProcess(const String& JS) {
  return FinalCleanUp(JS);
}

String TZolGUISession::JSAjax(const String& JS) {
  return JS;
}

// ---------------------------------------------------------------------------------------------
// Replacing and extending the answer

void TZolGUISession::SendResponse(const String& JS, bool AsIs) {
  JSONDirect(AsIs ? JS : "@@@" + JS);
}

void TZolGUISession::JSONDirect(const String& Text) {
  FDirectAnswer = true;
  if (isDataRequest() && FAllowUIInDataRequest && !Response.empty()) {
    FPendingResponse += Response;
    Response.clear();
  }
  Response = Text;
}

// The request's list is decoded already (at the edge, once); this list stays equal to it.
void TZolGUISession::DecodeParams() {
  FQueryParams->Clear();
  if (TZolStrings* params = QParams())
    FQueryParams->Assign(params);
}

String TZolGUISession::GetRequestHeader(const String& HeaderName) {
  if (!FCurrentRequest)
    throw EZolGUIException("FRequest = nil");
  return inherited::GetRequestHeader(HeaderName);
}

void TZolGUISession::AutoResumeLayouts() {
  if (FAutoSuspendLayouts <= 0)
    return;
  if (--FAutoSuspendLayouts == 0)
    AddJS("Ext.resumeLayouts(true);");
}

// ---------------------------------------------------------------------------------------------
// URLs and the device

String TZolGUISession::SafeReferer(const String& Referer) {
  String scheme, host, ownHost;
  int port = 0, ownPort = 0;
  const String ownScheme = FSSL ? "https" : "http";
  if (urlOrigin(Referer, scheme, host, port) && hostAndPort(FHost, FSSL ? 443 : 80, ownHost, ownPort) &&
      scheme == ownScheme && host == ownHost && port == ownPort)
    return Referer;
  return GetURL();
}

} // namespace zol
