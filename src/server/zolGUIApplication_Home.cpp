// The session's first page: the application object and main module of the first request, the
// login or main form, the recording of a session, signing out and the session's log lines.
#include "server/zolGUIApplication.h"

#include "bridge/zolGUIJSUtils.h"
#include "bridge/zolStrUtils.h"
#include "components/zolGUIUtils.h"
#include "platform/http/WireText.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Stream.h"
#include "platform/rtti/ClassRegistry.h"
#include "server/zolGUIConst.h"
#include "server/zolGUIServer.h"
#include "server/zolGUIServerStats.h"
#include "server/zolGUITheme.h"
#include "server/zolLogger.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <span>

namespace zol {

namespace {

const char* const kSessionCookie = "ZOL_GUI_SESSION_ID";
const char* const kSessionIdHolder = "@@@SESSION_ID@@@";
const char* const kSessionSecretHolder = "@@@SESSION_SECRET@@@";

[[noreturn]] void mainFormNotFound() {
  throw EZolGUIException("Application MainForm not found.");
}

// A recording's own name: a plain file name inside the records folder, nothing that climbs out
// of it, names a folder or hides the file.
bool isPlainFileName(const String& Name) {
  if (Name.empty() || Name.size() > 200 || Name[0] == '.' || Name.find("..") != String::npos)
    return false;
  for (const char c : Name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
      return false;
  return true;
}

// "hh:nn:ss.zzz" of a span of days.
String elapsedText(plat::TDateTime Span) {
  const int64_t ms = std::max<int64_t>(0, std::llround(Span * 86400000.0));
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
                static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                static_cast<long long>(ms % 1000));
  return text;
}

// Every value that follows Marker, up to the next Delimiter, replaced by Holder.
String replaceValues(String Text, const String& Marker, char Delimiter, const String& Holder) {
  for (size_t at = Text.find(Marker); at != String::npos; at = Text.find(Marker, at)) {
    const size_t begin = at + Marker.size();
    size_t end = Text.find(Delimiter, begin);
    if (end == String::npos)
      end = Text.size();
    Text.replace(begin, end - begin, Holder);
    at = begin + Holder.size();
  }
  return Text;
}

// The Cookie header with the session cookie's value and the session secrets replaced.
String recordCookies(const String& Value) {
  std::vector<String> parts;
  for (const String& part : plat::SplitString(Value, ";")) {
    const String cookie = plat::Trim(part);
    const size_t eq = cookie.find('=');
    if (eq != String::npos && plat::SameText(plat::Trim(cookie.substr(0, eq)), kSessionCookie))
      parts.push_back(cookie.substr(0, eq + 1) + kSessionIdHolder);
    else if (eq != String::npos && plat::StartsStr(kZolSecretCookiePrefix, plat::Trim(cookie.substr(0, eq))))
      parts.push_back(kZolSecretCookiePrefix + String(kSessionIdHolder) + "=" + kSessionSecretHolder);
    else
      parts.push_back(cookie);
  }
  String text;
  for (const String& part : parts)
    text += (text.empty() ? "" : "; ") + part;
  return text;
}

// A header value as the recording holds it: no credential in it.
String recordHeader(const String& Name, const String& Value) {
  if (plat::SameText(Name, "Authorization"))
    return "@@@AUTHORIZATION@@@";
  if (plat::SameText(Name, "Proxy-Authorization"))
    return "@@@PROXY_AUTHORIZATION@@@";
  if (plat::SameText(Name, "Cookie"))
    return recordCookies(Value);
  return Value;
}

// One line of the record: the request's own text cannot start a line of its own.
String recordLine(const String& Text) {
  return plat::percentEncode(Text, plat::printableBytes()) + "\n";
}

} // namespace

// ---------------------------------------------------------------------------------------------
// First page

void TZolGUISession::Home() {
  // A reload of a page whose main form exists starts the session's application anew; one that
  // shows only the login form keeps it. A first request that failed half-way has no main module
  // and starts anew as well.
  if (!FZolGUIApplication || !FZolMainModule || FZolMainModule->MainForm()) {
    // In the request's own thread scope: the session stays current while its application goes
    // and comes anew.
    freeApplication();
    emptyCacheFolder();
    InitApplication();
  }
  bool handled = false;
  if (FZolMainModule->OnBeforeLogin)
    FZolMainModule->OnBeforeLogin(this, handled);
  if (!handled && FLoginFormClass && !ServerMonitor()) {
    FWaitLogin = true;
    FLoginFormCreated = true;
    showWebForm(FLoginFormClass);
  } else
    showWebForm(FMainFormClass);
  FSessionInited = true;
}

void TZolGUISession::showWebForm(plat::TClass FormClass) {
  const TZolFormClassOps* ops = ZolFormClassOps(FormClass);
  if (!ops || !ops->CreateWebInstance)
    throw EZolGUIException("Form class " + FormClass->ClassName() +
                           " cannot be shown: it has no web instance.");
  plat::TComponent* form = ops->CreateWebInstance(FormClass, FZolGUIApplication);
  auto* web = plat::Supports<IZolForm>(form);
  if (!web)
    throw EZolGUIException("Form class " + FormClass->ClassName() + " cannot be shown: it is no web form.");
  web->ShowForm();
}

// The answers cached so far belong to the page that went; the folder itself stays the session's
// until the session ends, when its id is released with it.
void TZolGUISession::emptyCacheFolder() {
  TZolGUIServerModule* srv = RequestModule();
  if (!srv)
    return;
  EmptyFolder(srv->GetLocalCachePath(), false, srv->Logger(), 0);
  plat::ForceDirectories(FSeqCacheFolder);
}

void TZolGUISession::InitApplication() {
  FAutoSuspendLayouts = 0;
  FSuspendLayouts = 0;
  plat::TIdHTTPRequestInfo* request = CurrentRequest();
  if (FZolGUIApplication) {
    if (request)
      FZolGUIApplication->Cookies()->Assign(request->Cookies());
    return;
  }
  TZolGUIServerModule* srv = RequestModule();
  const bool monitor = ServerMonitor();
  if (!FMainFormClass && !monitor)
    mainFormNotFound();
  if (monitor) {
    SetSessionTimeout(60000);
    if (!FMonitorCounted && srv && srv->ServerStats()) {
      srv->ServerStats()->AddStat(stServerMonitors, 1);
      FMonitorCounted = true;
    }
    FMainFormClass =
        plat::GetClass(srv && srv->OnControlPanelLogin ? "TZolControlLogin" : "TServerControlPanelForm");
    if (!FMainFormClass)
      mainFormNotFound();
  }

  FUserAgent = GetRequestHeader("HTTP_USER_AGENT");
  String forwarded = plat::Trim(GetRequestHeader("HTTP_X_FORWARDED_FOR"));
  if (size_t comma = forwarded.find(','); comma != String::npos)
    forwarded.erase(comma);
  FForwardedIP = plat::Trim(forwarded);
  InitPlatform(FUserAgent);

  FZolGUIApplication = plat::NewObject<TZolGUIApplication>(nullptr);
  FZolGUIApplication->SetZolSession(this);
  FZolGUIApplication->SetRemoteAddress(RemoteHost());
  if (request) {
    FZolGUIApplication->Cookies()->Assign(request->Cookies());
    // The start URL's own parameters.
    String document = request->Document();
    if (document != "/")
      document = RemoveTrailingChar(document, '/');
    if (document == "/" + GetPlatformPath() && !request->QueryParams().empty())
      DecodeRequestParams(request->QueryParams(), CharSet, FZolGUIApplication->Parameters());
  }

  // A monitor session is never recorded: its login form carries a password.
  if (GetQuery("_SREC") == "1" && !monitor)
    startRecording();

  const plat::TClass moduleClass = srv ? srv->MainModuleClass() : nullptr;
  if (!moduleClass)
    throw EZolGUIException("ZolServerInstance.MainModuleClass = nil");
  try {
    FZolMainModule = plat::ConstructBy(plat::NewInstanceOf<TZolGUIMainModule>(moduleClass),
                                       [&](TZolGUIMainModule* M) { M->Create(nullptr, FZolGUIApplication); });
  } catch (...) {
    // The module linked itself to the application object before it failed.
    FZolGUIApplication->SetZolMainModule(nullptr);
    throw;
  }
  TZolServerMessages* messages = FZolMainModule->ServerMessages();
  FRTL = FZolMainModule->RTL();
  FLoadingMsg = messages->LoadingMessage();
  FTerminateMessage = messages->TerminateMessage();
  FTerminateTemplate.Assign(messages->TerminateLines());
  FUnavailableErrorMessage = messages->UnavailableErrMsg();

  if (!monitor && srv->ServerLimits()->SessionRestrict() == srOnePerPC)
    FZolGUIApplication->Cookies()->SetCookie(kSessionCookie, SessionId(), 0, false, false, "/");

  const String locale = plat::Trim(FZolMainModule->ExtLocale());
  if (!plat::SameText(locale, "[Auto]"))
    SetLanguage(locale);

  FTheme = monitor ? GetDefaultTheme() : GetActiveTheme();
  FTheme = IsMobileSession() ? ValidateTouchTheme(FTheme) : ValidateTheme(FTheme);
  if (FTheme.empty())
    FTheme = GetDefaultTheme();
  // A reload may name another theme: the session's copy of its sizes is made again.
  plat::FreeAndNil(FCurrentTheme);
  SetZolThemeCSS(FTheme);
  SetCustomMeta();
  SetCustomCSS();
  GetAppIcon();
  FThemeBorderless = GetCurrentTheme()->BorderlessTheme;

  if (FIsRecording)
    AddRecordSnap();
  FZolGUIApplication->Cookies()->SetIsAjax(IsAjax());
}

// ---------------------------------------------------------------------------------------------
// Recording

void TZolGUISession::startRecording() {
  TZolGUIServerModule* srv = RequestModule();
  if (!srv || !srv->Options().Contains(soAllowSessionRecording))
    throw EZolGUIException("Session record option is not enabled.");
  FIsRecording = true;
  FRecordStart = plat::Now();
  FRecordFolder = plat::IncludeTrailingPathDelimiter(srv->StartPath()) + "records/";
  plat::ForceDirectories(FRecordFolder);
  String name = GetQuery("_FNAME");
  if (!isPlainFileName(name))
    name = srv->ProcessName() + "-" + plat::FormatDateTime("dd-mm-yyyy-hh-nn-ss", FRecordStart) + ".urc";
  if (plat::ExtractFileExt(name).empty())
    name += ".urc";
  FRecordFileName = FRecordFolder + name;
  if (plat::FileExists(FRecordFileName))
    plat::DeleteFile(FRecordFileName);
  // The request that starts a recording is its first record, also when an earlier recording of
  // the session took it already.
  FRequestRecorded = false;
}

void TZolGUISession::AddRecordSnap() {
  plat::TIdHTTPRequestInfo* request = CurrentRequest();
  if (!request || FRecordFileName.empty() || FRequestRecorded)
    return;
  FRequestRecorded = true;
  String text = "@@@R\n" + elapsedText(plat::Now() - FRecordStart) + "\n" + recordLine(request->Command()) +
                recordLine(request->Document()) + "@@@P\n" +
                recordLine(replaceValues(request->QueryParams(), "_S_ID=", '&', kSessionIdHolder)) + "@@@H\n";
  plat::TStrings* headers = request->RawHeaders();
  for (int i = 0; i < headers->Count(); ++i) {
    const String name = headers->Names(i);
    text += recordLine(name + ": " + recordHeader(name, headers->ValueFromIndex(i)));
  }
  if (plat::TMemoryStream* body = request->PostStream(); body && body->Size() > 0) {
    text +=
        "@@@D\n" + plat::EncodeBase64(std::span<const uint8_t>(body->Memory(), size_t(body->Size()))) + "\n";
  }
  text += "@@@E\n\n";
  std::ofstream out(FRecordFileName, std::ios::app | std::ios::binary);
  out << text;
}

// ---------------------------------------------------------------------------------------------
// Signing out, log lines, counters

void TZolGUISession::Logout() {
  if (FLoginFormClass && FZolGUIApplication)
    FZolGUIApplication->Restart();
  else
    FTerminated = true;
}

void TZolGUISession::Log(const String& A, const String& B, const String& SubFolder) {
  TZolGUIServerModule* srv = RequestModule();
  if (!srv || !srv->Logger())
    return;
  if (!B.empty()) {
    srv->Logger()->AddLog(A, B, SubFolder);
    return;
  }
  String source = RemoteHost();
  if (!FForwardedIP.empty())
    source += "," + FForwardedIP;
  srv->Logger()->AddLog(source, A, SubFolder);
}

void TZolGUISession::FreeUniqueCounters() {
  if (!FUniqueCounterList)
    return;
  for (int i = 0; i < FUniqueCounterList->Count(); ++i) {
    plat::TObject* counter = FUniqueCounterList->Objects(i);
    FUniqueCounterList->PutObject(i, nullptr);
    if (counter)
      counter->Free();
  }
  FUniqueCounterList->Clear();
}

} // namespace zol
