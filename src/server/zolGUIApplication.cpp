/*
 * Runs the per-thread notion of the current session and application, and implements both classes.
 * TZolGUIApplication passes actions to its forms and reads the browser's client-info string.
 * TZolGUISession takes its settings from the server module when made, builds and edits the
 * JavaScript response buffer, and tears everything down in a fixed order when destroyed. Unit
 * start registers the session class and the hooks the server and module code use to reach
 * sessions.
 */
#include "server/zolGUIApplication.h"

#include "bridge/ExtWendUtils.h"
#include "bridge/zolGUIJSUtils.h"
#include "bridge/zolStrUtils.h"
#include "components/session_classes.h"
#include "components/zolGUIRTTI.h"
#include "components/zolGUIUtils.h"
#include "platform/rtti/Published.h"
#include "platform/sys/Clock.h"
#include "server/session_routes.h"
#include "server/zolGUIConst.h"
#include "server/zolGUIServer.h"
#include "server/zolGUIServerStats.h"
#include "server/zolGUIServerUtils.h"
#include "server/zolGUITheme.h"
#include "server/zolLogger.h"

#include <algorithm>

namespace zol {

namespace {

// Each request thread has its own current session and application, set by SetThreadScope and read
// by ZolSession and ZolApplication.
thread_local TZolGUISession* tSession = nullptr;
thread_local TZolGUIApplication* tApplication = nullptr;

// Entries are split on ";" only.
const char* const kIgnoredObjectEvents =
    "hide;close;beforeclose;timer;move;resize;deactivate;maximize;vpsize;"
    "activate;celldblclick;cellclick;select;blurchange;blur;focus;"
    "activeitemchange";

// The default list of the ignored events, shared by every session that keeps it.
const TZolSharedLines::TShared& defaultIgnoredObjectEvents() {
  // A function-local static is built once, even with sessions made on several threads at once.
  static const TZolSharedLines::TShared lines = [] {
    plat::TAutoFree<plat::TStringList> list(plat::NewObject<plat::TStringList>());
    list->SetDelimiter(';');
    list->SetStrictDelimiter(true);
    list->SetDelimitedText(kIgnoredObjectEvents);
    return TZolSharedLines::Adopt(list.release());
  }();
  return lines;
}

plat::TStringList* newList() {
  return plat::NewObject<plat::TStringList>();
}

TZolGUIServerModule* server() {
  return ZolServerInstance();
}

std::string sessionURLPath(TIdExtSession* Session) {
  // Sessions of other classes get the root path.
  if (auto* session = dynamic_cast<TZolGUISession*>(Session))
    return session->GetURLPath();
  return "/";
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Thread scope

TZolGUISession* ZolSession() {
  return tSession;
}

TZolGUIApplication* ZolApplication() {
  return tApplication;
}

void SetThreadScope(TZolGUISession* Session) {
  tSession = Session;
  SetCurrentFCGIThread(Session);
  // A null session clears the application as well.
  tApplication = Session ? Session->ZolGUIApplication() : nullptr;
}

void SetThreadScope(TZolGUISession* Session, TZolThreadVarRecord& Saved) {
  // Saves the three values this overload replaces, so that the restoring overload can put them
  // back after the work ends.
  Saved.ThrdVarGUIApplication = tApplication;
  Saved.CurrentThread = CurrentFCGIThread();
  Saved.ThrdVarGUISession = tSession;
  SetThreadScope(Session);
}

void SetThreadScope(const TZolThreadVarRecord& Saved) {
  tApplication = Saved.ThrdVarGUIApplication;
  SetCurrentFCGIThread(Saved.CurrentThread);
  tSession = Saved.ThrdVarGUISession;
}

void ClearThreadVars() {
  tSession = nullptr;
  tApplication = nullptr;
  SetCurrentFCGIThread(nullptr);
}

const plat::TFormatSettings& FormatSettings() {
  // In design mode, or with no current application, the process-wide settings apply.
  if (tApplication && !ZolDesignMode.load())
    return tApplication->FormatSettings();
  return plat::FormatSettings();
}

plat::TFormatSettings FmtSettings() {
  return FormatSettings();
}

// ---------------------------------------------------------------------------------------------
// TZolGUIApplication

PLAT_IMPLEMENT_CLASS(TZolGUIApplication, plat::TComponent)

void TZolGUIApplication::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  FCookies = plat::NewObject<TZolGUICookies>();
  // The creating thread sees the new application as current at once.
  tApplication = this;
  FParameters = newList();
  FParameters->SetDelimiter('&');
  FParameters->SetStrictDelimiter(true);
  FFormatSettings = plat::FormatSettings();
}

void TZolGUIApplication::Destroy() {
  // Owned components go first, while this object is still the thread's application. The thread
  // variable is cleared only if it still points here.
  DestroyComponents();
  if (tApplication == this)
    tApplication = nullptr;
  plat::FreeAndNil(FParameters);
  plat::FreeAndNil(FCookies);
  inherited::Destroy();
}

void TZolGUIApplication::Restart() {
  if (!FZolSession)
    return;
  // A session that is recording is ended without being marked for restart.
  if (!FZolSession->IsRecording())
    FZolSession->SetRestarted(true);
  FZolSession->SetTerminatedFlag();
}

bool TZolGUIApplication::UpdateAction(plat::TBasicAction* Action) {
  // The first form that handles the action wins. Components that are not forms are skipped.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* form = plat::Supports<IZolForm>(Components(i)); form && form->FormUpdateAction(Action))
      return true;
  return false;
}

bool TZolGUIApplication::ExecuteAction(plat::TBasicAction* Action) {
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* form = plat::Supports<IZolForm>(Components(i)); form && form->FormExecuteAction(Action))
      return true;
  return false;
}

namespace {

// The first member of Names whose bit is set in Bits, in order; null when none is.
const char* firstSetBit(int32_t Bits, std::initializer_list<const char*> Names) {
  // Bit i stands for the i-th name. With Bits=6 and the browser names, bit 1 is clear and bit 2 is
  // set, giving "gecko". Bits beyond the names are ignored.
  int32_t bit = 1;
  for (const char* name : Names) {
    if (Bits & bit)
      return name;
    bit <<= 1;
  }
  return nullptr;
}

// The member for a version among the versions that have one, in order from First.
void addVersion(TZolClientInfos& Infos, int32_t Version, int32_t First,
                std::initializer_list<TZolClientInfo> Members) {
  // IE version 8 with First 6 gives index 2, so ciIE8. Versions 5 or 12 fall outside and add no
  // version flag.
  const int32_t index = Version - First;
  if (index >= 0 && index < int32_t(Members.size()))
    Infos.Include(*(Members.begin() + index));
}

} // namespace

void TZolGUIApplication::SetClientInfo(const String& Text) {
  plat::TAutoFree<plat::TStringList> pairs(newList());
  pairs->SetDelimiter(';');
  pairs->SetStrictDelimiter(true);
  pairs->SetDelimitedText(Text);
  // Missing or non-numeric values read as 0, which selects no name and no size.
  auto number = [&](const char* Name) { return plat::StrToIntDef(pairs->Values(Name), 0); };

  // When no bit is set, the browser and OS types from an earlier call stay.
  if (const char* type = firstSetBit(number("br"), {"chrome", "gecko", "ie", "opera", "safari", "webkit"}))
    FClientInfoRec.BrowserType = type;
  if (const char* os = firstSetBit(number("os"), {"linux", "mac", "windows"}))
    FClientInfoRec.OSType = os;
  FClientInfoRec.BrowserVersion = number("bv");
  // Only positive sizes replace the stored screen size.
  if (const int32_t width = number("ww"); width > 0)
    FScreenWidth = width;
  if (const int32_t height = number("wh"); height > 0)
    FScreenHeight = height;

  const String& type = FClientInfoRec.BrowserType;
  const int32_t version = FClientInfoRec.BrowserVersion;
  // The flags are rebuilt on every call. "opera" matches no branch, so it gets only its type
  // string.
  FClientInfo = TZolClientInfos{};
  if (plat::SameText(type, "chrome")) {
    FClientInfo.Include(ciChrome);
  } else if (plat::SameText(type, "gecko")) {
    FClientInfo.Include(ciFireFox);
    addVersion(FClientInfo, version, 2, {ciFireFox2, ciFireFox3});
  } else if (plat::SameText(type, "ie")) {
    FClientInfo.Include(ciIE);
    addVersion(FClientInfo, version, 6, {ciIE6, ciIE7, ciIE8, ciIE9, ciIE10, ciIE11});
  } else if (plat::SameText(type, "safari")) {
    FClientInfo.Include(ciSafari);
    addVersion(FClientInfo, version, 2, {ciSafari2, ciSafari3, ciSafari4});
  } else if (plat::SameText(type, "webkit")) {
    FClientInfo.Include(ciWebKit);
  }
  if (plat::SameText(FClientInfoRec.OSType, "linux"))
    FClientInfo.Include(ciLinux);
  else if (plat::SameText(FClientInfoRec.OSType, "mac"))
    FClientInfo.Include(ciMac);
  else if (plat::SameText(FClientInfoRec.OSType, "windows"))
    FClientInfo.Include(ciWindows);
}

String TZolGUIApplication::AppName() const {
  // A blank main-module title falls back to the server's title. With no server the name is empty.
  if (FZolMainModule && !plat::Trim(FZolMainModule->Title()).empty())
    return FZolMainModule->Title();
  TZolGUIServerModule* srv = server();
  return srv ? srv->Title() : String();
}

TZolPlatforms TZolGUIApplication::ZolPlatform() const {
  return FZolSession ? FZolSession->ZolPlatform() : TZolPlatforms{};
}

// ---------------------------------------------------------------------------------------------
// TZolGUISession: construction and routing

// An Ajax call names a server method by its published name, which the browser then requests.
PLAT_IMPLEMENT_PUBLISHED(TZolGUISession, ManagedSession) {
  // These names are what event URLs and Ajax calls resolve on this session.
  P.Property("ScriptPath", &TZolGUISession::ScriptPath, &TZolGUISession::SetScriptPath);
  P.Method("HandleEvent", &TZolGUISession::HandleEvent);
  P.Method("Home", &TZolGUISession::Home);
}

void TZolGUISession::CreateInitialized(plat::TObject* AOwner, const String& SessionID,
                                       const String& RemoteIP) {
  inherited::CreateInitialized(AOwner, SessionID, RemoteIP);
  // The defaults here are overridden below when a server module exists.
  FWebMode = ZolWebMode();
  FShowAjaxErrors = true;
  HTMLQuirksMode = true;

  FRequestQueue = newList();
  FQueryParams = plat::NewObject<TZolStrings>();
  FFirstAjaxEvent = true;

  TZolGUIServerModule* srv = server();
  if (srv) {
    FAllowUIInDataRequest = srv->ExOptions()->AllowUIChangeInDataRequest();
    // A session that never sends its first Ajax request goes after 30 seconds.
    const int32_t full = srv->SessionTimeout();
    int32_t timeout = srv->Options().Contains(soWipeShadowSessions) && !srv->DebugMode() ? 30000 : full;
    // The min keeps the short timeout from ever exceeding the configured one. With a full timeout
    // of 20000, the session gets 20000 rather than 30000.
    SetSessionTimeout(std::min(timeout, full));
    FNameAsId = srv->Options().Contains(soControlNameAsId);
    FTerminateMessage = srv->ServerMessages()->TerminateMessage();
    FTerminateTemplate.Assign(srv->ServerMessages()->TerminateLines());
  }

  // Starts from the shared default list.
  FIgnoredObjectEvents.Assign(TZolSharedLines(defaultIgnoredObjectEvents()));
  FZolJSLibraryList.Assign(*GlobalJSLibraryList());
  FZolJSDependencyList.Assign(*GlobalJSDependencyList());

  if (srv) {
    FMainFormClass = srv->MainFormClass(IsMobileSession());
    FLoginFormClass = srv->LoginFormClass(IsMobileSession());
    FSeqWaitTimeout = uint32_t(srv->AjaxTimeout());
    // The recovery wait is one and a half Ajax timeouts: 20000 ms gives 30000 ms.
    FSeqRecoverFailureTimeout = uint32_t(srv->AjaxTimeout()) * 3 / 2;
    FUnavailableErrorMessage = srv->ServerMessages()->UnavailableErrMsg();
    FLoadingMsg = srv->ServerMessages()->LoadingMessage();
    SetShowObjectErrors(!srv->SuppressErrors().Contains(errObjectNotFound));
    FShowAjaxErrors = !srv->SuppressErrors().Contains(errAjax);
    TZolConnectionFailureRecovery* recovery = srv->ConnectionFailureRecovery();
    FAdvRecovery = recovery->Enabled();
    // The log options take effect only when recovery is enabled.
    FAdvRecoveryLog = FAdvRecovery && recovery->LogEnabled();
    FAdvRecoveryDetailedLog = FAdvRecovery && recovery->DetailedLog();
    FFullSequenceLog = FAdvRecovery && recovery->FullSequenceLog();
    CharSet = srv->CharSet();

    {
      // The cache folders are named after the current session.
      TZolThreadScopeGuard scope(this);
      const String global = srv->GetGlobalCachePath();
      // The global folder is made only when missing. The local and sequence folders are forced on
      // every creation.
      if (!plat::DirectoryExists(global))
        plat::ForceDirectories(global);
      const String local = srv->GetLocalCachePath();
      plat::ForceDirectories(local);
      FSeqCacheFolder = local + "_SEQ/";
      plat::ForceDirectories(FSeqCacheFolder);
    }
    if (srv->ServerStats()) {
      srv->ServerStats()->AddStat(stActiveSessions, 1);
      // The flag makes Destroy take back only the count that was added.
      FStatsCounted = true;
    }
  }
  ResetTimer();
}

void TZolGUISession::InitRoute(const TZolSessionRoute& Route) {
  FSSL = Route.IsSSL;
  SetServerMonitor(Route.ServerMonitor);
  SetScriptPath(Route.ScriptPath);
  SetAuxPath(Route.AuxPath);
  SetHost(Route.Host);
  // Stress-test mode is only switched on here. Switching it on restores the server's full timeout
  // in place of the short first-request one.
  if (Route.StressTest)
    SetStressTestMode(true);
}

void TZolGUISession::SetScriptPath(const String& Path) {
  FScriptPath = Path;
}

void TZolGUISession::SetAuxPath(const String& Path) {
  FAuxPath = Path;
}

void TZolGUISession::SetStressTestMode(bool Value) {
  FStressTestMode = Value;
  if (TZolGUIServerModule* srv = server())
    SetSessionTimeout(srv->SessionTimeout());
}

String TZolGUISession::GetURLPath() {
  return ZolSessionURLPath(FScriptPath, FAuxPath, GetPlatformPath());
}

String TZolGUISession::GetPlatformPath() {
  // This class adds no platform prefix, so its path is the published path alone.
  return String();
}

// Joins the session's path with a published method name to give the URL the browser requests.
String TZolGUISession::MethodURI(const String& AMethodName) {
  return GetURLPath() + AMethodName;
}

// ---------------------------------------------------------------------------------------------
// First request

void TZolGUISession::InitPlatform(const String& UserAgent) {
  FZolPlatform = zolGetPlatforms(UserAgent);
  // Any of the three markers in the user agent counts as IE.
  FIsIE = plat::ContainsStr(UserAgent, "MSIE") || plat::ContainsStr(UserAgent, "IEMobile") ||
          plat::ContainsStr(UserAgent, "Trident");
}

// An abort is a silent stop. Without an exception the message makes one, so the server's handler
// sees every error the same way.
void TZolGUISession::OnError(const plat::Exception* E, const String& Msg) {
  if (dynamic_cast<const plat::EAbort*>(E))
    return;
  // An explicit message wins; otherwise the exception's own message is used.
  const String message = Msg.empty() && E ? E->Message : Msg;
  std::exception_ptr error;
  // Re-raising inside try captures the error, given or made, as an exception_ptr for
  // HandleException.
  try {
    if (E)
      E->Raise();
    throw ZolErrorException(message);
  } catch (...) {
    error = std::current_exception();
  }
  // The alert appears only when the server's handler does not take the error. Storage failures
  // show their user-facing text.
  if (!HandleException(error, String(), true)) {
    FExceptionOccured = true;
    ShowAlert(zolIsStorageFailure(error) ? zolUserErrorText(error) : message);
  }
}

// ---------------------------------------------------------------------------------------------
// IZolWebSession

bool TZolGUISession::GetTerminated() {
  // Either the session's own flag or the main module's ends the session.
  return FTerminated.load() || (FZolMainModule && FZolMainModule->Terminated());
}

void TZolGUISession::AfterCreateJS(const String& ObjectName, const String& JS) {
  const size_t created = Response.find("/*" + ObjectName + "*/");
  if (created == String::npos)
    return;
  const size_t eoc = Response.find(GetEocMark(ObjectName), created);
  if (eoc == String::npos)
    return;
  Response.insert(eoc, JS);
}

void TZolGUISession::RelocateObject(TExtObject* A, TExtObject* B) {
  if (A && B)
    RelocateObject(A->JSName(), B->JSName());
}

void TZolGUISession::RelocateObject(const String& A, const String& B) {
  // Moves A's block, from its declaration through the first end mark after its marker, to just
  // before B's declaration. This happens only when B is declared first and A's marker follows B.
  const String declB = String(DeclareJS) + B + "=new";
  const size_t posB = Response.find(declB);
  if (posB == String::npos)
    return;
  const size_t markerA = Response.find("/*" + A + "*/", posB);
  if (markerA == String::npos)
    return;
  const size_t posA = Response.find(String(DeclareJS) + A + "=new");
  if (posA == String::npos || posA < posB)
    return;
  const String endMark = "/*" + String(1, '\4') + "*/";
  const size_t end = Response.find(endMark, markerA);
  if (end == String::npos)
    return;
  // A lies after B, so erasing A's block leaves posB unchanged for the insert.
  const size_t cutEnd = end + endMark.size();
  const String moved = Response.substr(posA, cutEnd - posA);
  Response.erase(posA, cutEnd - posA);
  Response.insert(posB, moved);
}

bool TZolGUISession::ExecuteAction(plat::TBasicAction* Action) {
  return FZolGUIApplication && FZolGUIApplication->ExecuteAction(Action);
}

bool TZolGUISession::UpdateAction(plat::TBasicAction* Action) {
  return FZolGUIApplication && FZolGUIApplication->UpdateAction(Action);
}

TZolSynchronousOptions TZolGUISession::SynchronousOptions() {
  return FZolMainModule ? FZolMainModule->SynchronousOptions() : syncDefault;
}

// ---------------------------------------------------------------------------------------------
// Response buffer

void TZolGUISession::AddJS(const String& JS) {
  String text = plat::Trim(JS);
  // A ";" is added unless the text already ends in ";" or "/". Blank text adds nothing.
  if (!text.empty() && text.back() != ';' && text.back() != '/')
    text += ';';
  Response += text;
}

String TZolGUISession::CallbackTarget(const String& Name) const {
  // With no name given, the session id names the target.
  return "FRM_" + (Name.empty() ? SessionId() : Name);
}

// ---------------------------------------------------------------------------------------------
// Ending

void TZolGUISession::Terminate(const String& Message) {
  if (!Message.empty())
    FUserTerminateMessage = Message;
  FTerminated = true;
}

// The line goes to the browser at the end of the request, with what an alert held back.
void TZolGUISession::AddException(plat::TObject* Sender, std::exception_ptr E, const String& Message) {
  String line;
  if (Sender) {
    if (auto* component = plat::ObjectAs<plat::TComponent>(Sender); component && !component->Name().empty())
      line += component->Name() + ":";
    line += Sender->ClassName() + ":";
  }
  // Gives "Name:Class:text" plus any held-back alert, then " : Message". The alert is cleared so
  // it is reported only once.
  line += exceptionText(E) + FAlertString;
  FAlertString.clear();
  line += " : " + Message;
  HandleException(E, Message, false);
  ExceptionChain()->Add(line);
}

plat::TStringList* TZolGUISession::madeList(plat::TStringList*& List) {
  // Made on first use; the caller's field then owns it.
  if (!List)
    List = newList();
  return List;
}

void TZolGUISession::RunInThreadScope(const std::function<void()>& Work) {
  TZolThreadScopeGuard scope(this);
  Work();
}

// The main module's handler decides with the session current; the manager keeps the session
// when it asked for more time.
bool TZolGUISession::DoSessionTimeout(int32_t& ExtendTimeOut) {
  if (!FZolMainModule || !FZolMainModule->OnSessionTimeout)
    return false;
  TZolThreadScopeGuard scope(this);
  // Zeroed first, so a handler that leaves it alone asks for no extension.
  ExtendTimeOut = 0;
  FZolMainModule->OnSessionTimeout(this, ExtendTimeOut);
  return true;
}

void TZolGUISession::CleanUp() {
  // Ends with no current session: nothing may keep pointing at what went.
  SetThreadScope(this);
  freeApplication();
  SetThreadScope(nullptr);
}

// Runs with the session current. When freeing fails half-way the thread is left without the
// session, so that nothing goes on pointing at what was freed.
void TZolGUISession::freeApplication() {
  try {
    // The application goes before the main module. The form and data-module lists are emptied only
    // when both were freed.
    plat::FreeAndNil(FZolGUIApplication);
    plat::FreeAndNil(FZolMainModule);
  } catch (...) {
    SetThreadScope(nullptr);
    throw;
  }
  FForms.clear();
  FDataModules.clear();
}

void TZolGUISession::CleanCache() {
  // The folder is queued for the session manager to purge, not removed here.
  if (TZolGUIServerModule* srv = server(); srv && srv->SessionManager())
    srv->SessionManager()->AddPurgedSessionFolder(SessionId());
}

void TZolGUISession::Destroy() {
  // The flag and the event release any waiter on the sequence before the worker is detached and
  // pending requests are awaited, so nothing runs in the session while it is torn down.
  FTerminated = true;
  FSeqEvent.SetEvent();
  DetachWorker(true);
  WaitPendingRequests();
  std::exception_ptr failure;
  try {
    DoComponentCleanUp();
    CleanUp();
    CleanCache();
  } catch (...) {
    // The failure is logged and passed to the server, but the remaining freeing still runs. It is
    // rethrown only outside web mode, after inherited::Destroy.
    failure = std::current_exception();
    const String message = "Exception raised while destroying session: " + exceptionText(failure);
    if (TZolGUIServerModule* srv = server()) {
      if (srv->Logger())
        srv->Logger()->AddLog(RemoteHost(), message);
      srv->HandleException(this, failure, RemoteHost(), false);
    }
  }
  if (TZolGUIServerModule* srv = server(); srv && srv->ServerStats()) {
    if (FStatsCounted)
      srv->ServerStats()->AddStat(stActiveSessions, -1);
    if (FMonitorCounted)
      srv->ServerStats()->AddStat(stServerMonitors, -1);
  }
  // Clearing the flags means a later pass cannot subtract the counts twice.
  FStatsCounted = false;
  FMonitorCounted = false;
  FreeUniqueCounters();
  // Frees whatever the earlier clean-up pass kept back.
  for (auto* c : FCleanupList)
    c->Free();
  FCleanupList.clear();
  plat::FreeAndNil(FUniqueCounterList);
  plat::FreeAndNil(FRequestQueue);
  plat::FreeAndNil(FQueryParams);
  plat::FreeAndNil(FCustomFiles);
  plat::FreeAndNil(FCurrentTheme);
  plat::FreeAndNil(FExceptionChain);
  inherited::Destroy();
  if (failure && !FWebMode)
    std::rethrow_exception(failure);
}

// ---------------------------------------------------------------------------------------------
// Component clean-up

void TZolGUISession::AddToComponentCleanup(plat::TComponent* Component) {
  // Null and duplicate entries are refused, so no component is freed twice.
  if (Component && std::find(FCleanupList.begin(), FCleanupList.end(), Component) == FCleanupList.end())
    FCleanupList.push_back(Component);
}

void TZolGUISession::RemoveFromComponentCleanup(plat::TComponent* Component) {
  FCleanupList.erase(std::remove(FCleanupList.begin(), FCleanupList.end(), Component), FCleanupList.end());
}

void TZolGUISession::DoComponentCleanUp() {
  // Walks backwards, so each erase leaves the entries still to visit in place. Forms whose level
  // is at or below the current nested level are kept.
  for (size_t i = FCleanupList.size(); i-- > 0;) {
    plat::TComponent* component = FCleanupList[i];
    auto* form = plat::Supports<IZolForm>(component);
    if (form && form->GetCurrentLevel() <= NestedLevel())
      continue;
    FCleanupList.erase(FCleanupList.begin() + std::ptrdiff_t(i));
    component->Free();
  }
}

// ---------------------------------------------------------------------------------------------
// Timers

void TZolGUISession::ResetTimer() {
  FLastTime = plat::GetTickCount();
}

uint32_t TZolGUISession::TimePassed(uint32_t Ticks) {
  // Unsigned subtraction survives the tick counter wrapping: Ticks 0xFFFFFF00 and now 0x100 give
  // 0x200, which is 512.
  return plat::GetTickCount() - Ticks;
}

void TZolGUISession::ResetIdleCounter() {
  FIdleTimer = 0;
  FIdleCounter = plat::GetTickCount();
}

void TZolGUISession::AddIdleCounter() {
  const uint32_t now = plat::GetTickCount();
  // Adds the time since the previous call or reset, then moves the mark forward.
  FIdleTimer += now - FIdleCounter;
  FIdleCounter = now;
}

uint32_t TZolGUISession::IdleTimer() {
  AddIdleCounter();
  return FIdleTimer;
}

// ---------------------------------------------------------------------------------------------

const TZolThemeProps* TZolGUISession::ModuleSessionTheme() {
  return GetCurrentTheme();
}

namespace {

// The session that reads a form resource: the thread's own, or the one whose application object
// owns the main module (a data module may be freed on another thread, by the session's end).
IZolModuleSession* currentModuleSession() {
  return ZolSession();
}

IZolModuleSession* moduleSessionOf(plat::TComponent* MainModule) {
  // Goes from the main module to its application and then to that application's session. Any
  // failed step gives null.
  auto* module = dynamic_cast<TZolGUIMainModule*>(MainModule);
  auto* app = module ? dynamic_cast<TZolGUIApplication*>(module->ZolApplication()) : nullptr;
  return app ? app->ZolSession() : nullptr;
}

} // namespace

void initializeZolGUIApplication() {
  SetDesktopSessionClass(TZolGUISession::StaticClass());
  TZolGUIServerModule::SetSessionURLPath(&sessionURLPath);
  // These hooks let server and module code reach sessions without depending on this class.
  SetZolModuleSessionRoad({&currentModuleSession, &moduleSessionOf});
}

void finalizeZolGUIApplication() {
  // Undoes the start in reverse order.
  SetZolModuleSessionRoad({});
  TZolGUIServerModule::SetSessionURLPath(nullptr);
  // The class is cleared only if it is still this one, so a class registered in its place stays.
  if (DesktopSessionClass() == TZolGUISession::StaticClass())
    SetDesktopSessionClass(nullptr);
}

} // namespace zol
