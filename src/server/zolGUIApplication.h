#pragma once
// One browser session on the server: the session object with its life and the small operations
// components call on it, the session's application object that owns its forms, and the
// thread-local scope that says which session and application object the calling thread serves.
#include "bridge/zolGUICookie.h"
#include "bridge/zolGUIJSInterface.h"
#include "components/zolGUIClasses.h"
#include "components/zolGUICoreInterfaces.h"
#include "components/zolGUITypes.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/SyncObjs.h"
#include "server/zolGUIMainModule.h"
#include "server/zolGUIModuleSession.h"
#include "server/zolGUISessionManager.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

namespace zol {

class TZolThemeProps;
class TZolGUISession;
class TZolGUIApplication;
class TZolRequestScope;

// ---- Thread scope ----

// The calling thread's current session and application object; null outside a request.
TZolGUISession* ZolSession();
TZolGUIApplication* ZolApplication();

// A saved thread scope.
struct TZolThreadVarRecord {
  TZolGUIApplication* ThrdVarGUIApplication = nullptr;
  TIdExtSession* CurrentThread = nullptr;
  TZolGUISession* ThrdVarGUISession = nullptr;
};

// Makes Session the calling thread's current session, bridge session and (its application
// object) current application object; null clears all three.
void SetThreadScope(TZolGUISession* Session);
// The same after saving the current scope into Saved.
void SetThreadScope(TZolGUISession* Session, TZolThreadVarRecord& Saved);
// Restores a saved scope.
void SetThreadScope(const TZolThreadVarRecord& Saved);
// Clears the calling thread's session, application object and bridge session.
void ClearThreadVars();

// Makes a session current for a scope and restores the previous scope when it ends, also by an
// exception, so a pooled thread never keeps a stale session.
class TZolThreadScopeGuard {
public:
  explicit TZolThreadScopeGuard(TZolGUISession* Session) { SetThreadScope(Session, FSaved); }
  ~TZolThreadScopeGuard() { SetThreadScope(FSaved); }
  TZolThreadScopeGuard(const TZolThreadScopeGuard&) = delete;
  TZolThreadScopeGuard& operator=(const TZolThreadScopeGuard&) = delete;

private:
  TZolThreadVarRecord FSaved;
};

// The current application object's number formats, else the process-wide ones.
const plat::TFormatSettings& FormatSettings();
plat::TFormatSettings FmtSettings();

// ---- Application object ----

// The session's application object: it owns the session's forms and holds what the browser told
// about itself, the start-URL parameters, the cookie jar and the session's number formats.
class TZolGUIApplication : public plat::TComponent, public IZolSessionRoot {
  PLAT_CLASS(TZolGUIApplication, plat::TComponent)
public:
  void Create(plat::TComponent* AOwner) override;

  TZolGUISession* ZolSession() const { return FZolSession; }
  void SetZolSession(TZolGUISession* Value) { FZolSession = Value; }
  const String& RemoteAddress() const { return FRemoteAddr; }
  void SetRemoteAddress(const String& Value) { FRemoteAddr = Value; }
  // The query parameters of the start URL, "&"-delimited.
  plat::TStringList* Parameters() const { return FParameters; }
  TZolGUICookies* Cookies() const { return FCookies; }
  TZolGUIMainModule* ZolMainModule() const { return FZolMainModule; }
  void SetZolMainModule(TZolGUIMainModule* Value) { FZolMainModule = Value; }
  int32_t ScreenWidth() const { return FScreenWidth; }
  int32_t ScreenHeight() const { return FScreenHeight; }
  void SetScreenWH(int32_t W, int32_t H) {
    FScreenWidth = W;
    FScreenHeight = H;
  }
  const plat::TFormatSettings& FormatSettings() const { return FFormatSettings; }
  // Marks the session for a restart (not while it is recorded) and ends it; the browser then
  // loads the start page again.
  void Restart();

  // Offers the action to each owned form in component order; true when one handled it.
  virtual bool UpdateAction(plat::TBasicAction* Action);
  virtual bool ExecuteAction(plat::TBasicAction* Action);

  // ---- client information ----
  // Reads what the browser tells about itself: "name=value" pairs separated by ";" (br: browser
  // bits, os: system bits, bv: version, ww/wh: window size); a missing or non-numeric value is 0.
  void SetClientInfo(const String& Text);
  TZolClientInfos ClientInfo() const { return FClientInfo; }
  const TZolClientInfoRec& ClientInfoRec() const { return FClientInfoRec; }
  // The main module's title unless blank, else the server's.
  String AppName() const;
  // The platforms of the session's browser; none without a session.
  TZolPlatforms ZolPlatform() const;

private:
  TZolClientInfos FClientInfo;
  TZolClientInfoRec FClientInfoRec;

public:
  // ---- end client information ----

  // ---- render phases ----
  // Walk the owned forms in component order around a request. A form freed while a phase runs
  // is skipped; DoHandle passes repeat while the set of owned components changes, so a form
  // made by another form's rendering is rendered in the same answer.
  void SignalBeforeHandled();
  void SignalHandled();
  // ---- end render phases ----

protected:
  void Destroy() override;

private:
  TZolGUISession* FZolSession = nullptr;       // not owned: the session owns us
  TZolGUIMainModule* FZolMainModule = nullptr; // not owned: the session frees it
  String FRemoteAddr;
  plat::TStringList* FParameters = nullptr; // owned
  TZolGUICookies* FCookies = nullptr;       // owned
  int32_t FScreenWidth = 0;
  int32_t FScreenHeight = 0;
  plat::TFormatSettings FFormatSettings;
};

// ---- Session ----

// The server-side object of one browser session.
class TZolGUISession : public ManagedSession, public IZolWebSession, public IZolModuleSession {
  PLAT_CLASS(TZolGUISession, ManagedSession)
public:
  static bool IsMobile() { return false; }
  // The same through the object, for code that holds a session of either kind.
  virtual bool IsMobileSession() const { return IsMobile(); }

  void CreateInitialized(plat::TObject* AOwner, const String& SessionID, const String& RemoteIP) override;

  // What the router tells a new session.
  void InitRoute(const TZolSessionRoute& Route) override;
  void SetScriptPath(const String& Path);
  void SetAuxPath(const String& Path);
  void SetHost(const String& Host) { FHost = Host; }
  void SetStressTestMode(bool Value);
  void SetReferer(const String& URL) { FUrlReferer = URL; }
  const String& ScriptPath() const { return FScriptPath; }
  const String& Host() const { return FHost; }
  bool SSL() const { return FSSL; }

  // Paths: the session's URL prefix ("/" + platform folder + "/" below the script path).
  virtual String GetURLPath();
  virtual String GetPlatformPath();
  String MethodURI(const String& AMethodName) override;

  // Every request runs with the session as the thread's current session, in the request scope
  // that brought it here, else in one of its own.
  void HandleRequest(plat::TIdHTTPRequestInfo* ARequest, plat::TIdHTTPResponseInfo* AResponse) override;
  void HandleScopedRequest(TZolRequestScope& Scope);
  // The first page: makes the application object on the first request.
  void Home() override;
  void OnError(const plat::Exception* E, const String& Msg) override;
  // Makes the application object on the first request and reads what the browser tells about
  // itself; refreshes the cookies of an existing one. Runs in the request's thread scope.
  void InitApplication();
  TZolGUIApplication* ZolGUIApplication() const { return FZolGUIApplication; }
  TZolGUIMainModule* ZolMainModule() const { return FZolMainModule; }
  void SetZolMainModule(TZolGUIMainModule* Value) { FZolMainModule = Value; }
  const String& UserAgent() const { return FUserAgent; }
  const String& ForwardedIP() const { return FForwardedIP; }
  void InitPlatform(const String& UserAgent);
  TZolPlatforms ZolPlatform() const { return FZolPlatform; }
  bool IsDesktop() const { return FZolPlatform.Contains(zpDesktop); }
  bool IsPhone() const { return FZolPlatform.Contains(zpPhone); }
  bool IsTablet() const { return FZolPlatform.Contains(zpTablet); }
  plat::TClass MainFormClass() const { return FMainFormClass; }
  plat::TClass LoginFormClass() const { return FLoginFormClass; }

  // IZolWebSession
  int32_t NewId() override { return ++FNewId; }
  bool NameAsId() override { return FNameAsId; }
  bool GetTerminated() override;
  void AfterCreateJS(const String& ObjectName, const String& JS) override;
  bool ThemeBorderless() override { return FThemeBorderless; }
  TZolEventRecord& LastEventRec() override { return FLastEvent; }
  bool SyncMode() override { return FSyncMode; }
  bool IsIE() override { return FIsIE; }
  TZolLibraryList* JSLibraryList() override { return &FZolJSLibraryList; }
  TZolLibraryList* JSDependencyList() { return &FZolJSDependencyList; }
  bool ExecuteAction(plat::TBasicAction* Action) override;
  bool UpdateAction(plat::TBasicAction* Action) override;
  bool GetComponentAdded() override { return FComponentAdded; }
  void SetComponentAdded(bool Value) override { FComponentAdded = Value; }
  void DisableBlocking() override { ++FDisableBlocking; }
  void EnableBlocking() override { --FDisableBlocking; }
  int32_t BlockingDisabled() const { return FDisableBlocking; }
  TZolSynchronousOptions SynchronousOptions() override;
  void RelocateObject(TExtObject* A, TExtObject* B) override;
  void RelocateObject(const String& A, const String& B);
  int ThemeMenuBandHeight() override;
  int ThemeDefaultEditHeight() override;

  // IZolModuleSession: what reading form resources needs of the session.
  std::vector<plat::TComponent*>& ModuleSessionForms() override { return FForms; }
  std::vector<plat::TComponent*>& ModuleSessionDataModules() override { return FDataModules; }
  TZolGUIMainModule* ModuleSessionMainModule() override { return FZolMainModule; }
  const TZolThemeProps* ModuleSessionTheme() override;

  // Whether the session runs its events on a worker thread, so that a handler can wait for the
  // browser: never for a monitor session, else as the main module says.
  bool AllowSynchronousOps();
  // With synchronous operations the event runs on the session's worker while this network
  // thread sleeps until the worker is done with it or waits for the browser.
  void ObjectHandler(TExtObject* Obj, const String& AEvent) override;
  // For a handler on the worker that waits for the browser: lets the answer written so far go
  // and runs the session's next event here. False when MinInterval milliseconds have not passed
  // since the last call; without NoDummy the browser is asked to come back at once.
  bool ProcessEvents(uint32_t MinInterval = 0, bool NoDummy = false);
  bool ProcessEventQueue();
  // Whether the calling code may wait for the browser: on the session's worker, with blocking
  // not disabled and no exception being handled or unwinding.
  bool CheckCanBlock();

  // ---- first page ----
  // Without a login form class the session ends; with one the application object restarts it,
  // which brings the login form back.
  void Logout() override;
  // Whether the login form is being shown.
  bool WaitLogin() const { return FWaitLogin; }
  void SetWaitLogin(bool Value) { FWaitLogin = Value; }
  bool LoginFormCreated() const { return FLoginFormCreated; }
  bool SessionInited() const { return FSessionInited; }
  bool RTL() const { return FRTL; }
  // The name of the session's theme.
  const String& Theme() const { return FTheme; }
  const String& RecordFileName() const { return FRecordFileName; }
  // Appends the current request to the session's recording, once per request; what the file
  // system refuses is ignored. Credentials and the session id are written as placeholders.
  void AddRecordSnap();
  // A server log line: with B, source A and message B; else the client's address (and the
  // forwarded one) and message A.
  void Log(const String& A, const String& B = String(), const String& SubFolder = String());
  // The name counters; each entry's object is its counter, owned by the list. Made on first
  // use, as are the exception chain and the custom files.
  plat::TStringList* UniqueCounterList() { return madeList(FUniqueCounterList); }
  void FreeUniqueCounters();
  // ---- end first page ----

  // ---- events ----
  // The session side of a browser event: drops events for objects that went, keeps the idle
  // time and lets the forms prepare before the bridge dispatches it.
  void HandleEvent() override;
  // Shows Text in the browser after the answer's own statements; only kept while alerts are
  // disabled.
  void ShowAlert(const String& Text);
  // The server module's exception handling with the main module as sender; true when handled.
  bool HandleException(std::exception_ptr E, const String& Message, bool Flag);
  bool AlertDisabled() const { return FAlertDisabled; }
  void SetAlertDisabled(bool Value) { FAlertDisabled = Value; }
  const String& AlertString() const { return FAlertString; }
  bool ExceptionOccured() const { return FExceptionOccured; }
  plat::TStrings* ExceptionChain() { return madeList(FExceptionChain); }
  bool DataEvent() const { return FDataEvent; }
  bool UploadEvent() const { return FUploadEvent; }
  // Requests of the session inside the sequencing; the session waits for them before it goes.
  int32_t PendingRequests() const { return FPendingRequests.load(); }
  void EnterPendingRequest() { ++FPendingRequests; }
  void LeavePendingRequest() { --FPendingRequests; }
  // ---- end events ----

  // The response buffer.
  // JS trimmed, ended with ";" unless it ends with ";" or "/", appended to Response.
  void AddJS(const String& JS);
  // "FRM_" and Name, or the session id when Name is empty.
  String CallbackTarget(const String& Name = String()) const;

  // Ending.
  void Terminate(const String& Message = String());
  void SetTerminatedFlag() { FTerminated = true; }
  bool Restarted() const { return FRestarted; }
  void SetRestarted(bool Value) { FRestarted = Value; }
  bool IsRecording() const { return FIsRecording; }
  const String& UserTerminateMessage() const { return FUserTerminateMessage; }
  const String& TerminateMessage() const { return FTerminateMessage; }
  // The session's own ending page to change (copied from the shared one first), and the page
  // for reading.
  plat::TStrings* TerminateTemplate() { return FTerminateTemplate.Edit(); }
  const plat::TStrings& TerminateLines() const { return FTerminateTemplate.Read(); }
  void AddException(plat::TObject* Sender, std::exception_ptr E, const String& Message) override;
  void RunInThreadScope(const std::function<void()>& Work) override;
  // Frees the application object (with its forms) and the main module, clears the form and
  // data-module lists and queues the session's cache folder for erasing.
  void CleanUp();
  void CleanCache();

  // Components waiting to be freed at the end of a request.
  void AddToComponentCleanup(plat::TComponent* Component);
  void DoComponentCleanUp();
  int CleanupCount() const { return int(FCleanupList.size()); }
  // A component freed by other means leaves the list.
  void RemoveFromComponentCleanup(plat::TComponent* Component);
  // The session's forms, in creation order; the forms add and remove themselves.
  std::vector<plat::TComponent*>& Forms() { return FForms; }
  // The attached worker's nesting depth; -1 without a worker.
  int NestedLevel() const;

  // ---- request pipeline ----
  // Wakes every request of the session that waits for its turn. Each pulse starts a new
  // generation; a waiter remembers the generation it saw while it still held the session lock,
  // so a pulse given after that is never missed.
  class TSeqSignal {
  public:
    uint64_t Generation() const;
    void Pulse();
    // Also the destructor's wake-up for requests still waiting.
    void SetEvent() { Pulse(); }
    // Returns after a pulse later than Seen, or after at most Ms milliseconds of the interval
    // clock.
    void WaitAfter(uint64_t Seen, uint32_t Ms);
    // Waits begun so far (counted once the wait's deadline is fixed).
    uint64_t WaitsBegun() const;

  private:
    mutable std::mutex FLock;
    std::condition_variable FCv;
    uint64_t FGeneration = 0; // guarded by FLock
    uint64_t FWaitsBegun = 0; // guarded by FLock
  };

  // More requests than this of one session refused with 503 (uploads excepted).
  static constexpr int32_t kMaxPendingRequests = 5;
  // Answers cached for resends, and the longest answer kept in memory (in characters).
  static constexpr int kMaxCachedAnswers = 64;
  static constexpr size_t kMaxMemoryAnswer = 256;

  // Orders the session's sequenced requests and runs each in its turn.
  void HandleWebRequest(TZolRequestScope& Scope);
  // The answer cache for resends. GetRequest answers the single character 0 when nothing is
  // cached for Seq.
  void PushRequest(int32_t Seq, const String& Text);
  String GetRequest(int32_t Seq);
  bool SeqPushToFile(int32_t Seq, const String& Text);
  String SeqGetFromFile(int32_t Seq);
  void SeqDeleteFile(int32_t Seq);
  String SeqFileName(int32_t Seq) const;
  int CachedAnswerCount() const;
  // The body becomes Text when Text is not empty; the status becomes Code.
  static void SendDirectly(const String& Text, plat::TIdHTTPResponseInfo* AResponse, int Code);

  int32_t CurrSeq() const { return FCurrSeq; }
  int32_t LastSequence() const { return FLastSequence; }
  int32_t LastReceivedSequence() const { return FLastReceivedSequence.load(); }
  const TSeqSignal& SeqEvent() const { return FSeqEvent; }
  bool AdvRecovery() const { return FAdvRecovery; }
  bool Base64Requested() const { return FBase64; }
  // The request being run and its answer, from its scope; null outside the run.
  plat::TIdHTTPRequestInfo* ARequest() const;
  plat::TIdHTTPResponseInfo* AResponse() const;
  // The module of the request being run, else the thread's (or the process's) module.
  TZolGUIServerModule* RequestModule() const;
  // ---- end request pipeline ----

  // ---- start page ----
  // The folders of the framework's files as URLs below GetURLPath: the widget library's
  // ("ext-<version>/"), the framework's ("zol-<version>/", "zolm-<version>/") and the packaged
  // themes' ("zolpackages-<themes version>/").
  String GetJSPath() override;
  // The disk folder of the widget library's locale scripts.
  String GetLocalePath() override;
  static String ZolVersion();
  static String ZolmVersion();
  static String ZolPath();
  static String ZolmPath();
  static String ZolPackagesUrlPath();
  String ExtSubFolder() const { return "build/"; }
  // The session's own start URL.
  String GetURL();

  // The page around the statements of a page request.
  virtual String JSStartUp(const String& JS);
  // The page that posts an external callback into the session's hidden frame. URL must be a
  // path below the session's base; anything else is refused with 400.
  virtual void ProcessCallBack(const String& URL);
  // Registers the framework's own script.
  virtual void AddFrameworkFiles();
  // Turns the library, custom-file and dependency lists into the page's tags and loader script.
  void AddFiles();
  // One library entry ("@" style sheet, "*" custom file) as a tag of the page.
  void AddLib(const String& Entry, const String& Folder, bool Async, bool Defer);
  // One line of a custom-files list as a library entry; empty for a line that names no file.
  static String PrepareFile(const String& Line);
  // Whether a library entry with these options applies to this kind of session.
  bool IsPlatform(uint32_t Options) const;
  // The folder URL that an entry's first folder bit names; empty without one.
  String GetXLibraryPath(uint32_t Options);

  // Themes: the main module's name; the name without its custom extension (which is kept), or
  // the default; the default of this kind of session.
  String GetThemeName();
  String GetActiveTheme();
  virtual String GetDefaultTheme();
  // The session's own copy of its theme's sizes, made on first use.
  TZolThemeProps* GetCurrentTheme();
  // The touch toolkit's big mode for this device (mobile sessions only).
  bool IsThemeBig();
  const String& CustomThemeExtension() const { return FCustomThemeExtenstion; }
  // Registers the theme's framework style sheets.
  virtual void SetZolThemeCSS(const String& ATheme);
  // The server module's custom style and meta lines for the page head.
  using inherited::SetCustomCSS;
  using inherited::SetCustomMeta;
  void SetCustomCSS();
  void SetCustomMeta();
  // The application icon from the global cache folder, and its link when it is to be shown.
  void GetAppIcon();
  const String& AppMainIconUrl() const { return FAppMainIconUrl; }
  const String& FaviconLink() const { return FFaviconLink; }
  plat::TStringList* CustomFiles() { return madeList(FCustomFiles); }

protected:
  // The viewport and chrome settings that both start pages read.
  struct TStartPageView {
    String InitialScale;
    String MaximumScale;
    bool UserScalable = true;
    bool Scrollable = true;
    bool ChromeRefresh = false;
  };
  // "<link rel=stylesheet ...>" and "<script src=...>" of a start page.
  static String CSSTag(const String& URL);
  static String ScriptTag(const String& URL);
  // The locale script of the session's language; empty for none, "en", a language that is no
  // plain name and one without a script in the locale folder.
  String LocaleTag();

public:
  // ---- end start page ----

  // ---- answer ----
  // Before the page or event: the callback roads ("--EXECURL--", "__EXCB__"), the bridge's own
  // step and the main module's OnHandleRequest, whose veto skips the page or event only.
  bool BeforeHandleRequest() override;
  // After it: the ending and restart answers, the forms' rendering with the exception lines, the
  // start-up settings of a page, cookies, the prepared answer, Base64 and the answer cache.
  void AfterHandleRequest() override;
  // The answer text from Response: pending statements, clean-up, start page or Ajax answer.
  virtual void PrepareResponse();
  // The final clean-up every answer passes.
  virtual String JSPreProcess(const String& JS);
  // The Ajax answer from the cleaned statements: the text itself.
  virtual String JSAjax(const String& JS);
  // Replaces the whole answer by JS, marked with "@@@" unless AsIs.
  void SendResponse(const String& JS, bool AsIs = false);
  // Replaces the whole answer by Text; in a data request that may change the user interface, what
  // was collected so far is kept for the next Ajax answer.
  void JSONDirect(const String& Text);
  // QueryParams() becomes the request's parameters decoded in its character set, but "_fp_".
  void DecodeParams();
  // The current request's header; raises without a current request.
  String GetRequestHeader(const String& HeaderName) override;
  // Ends one automatic layout suspension; the last one resumes the layouts in the browser.
  void AutoResumeLayouts();
  void AutoSuspendLayouts() { ++FAutoSuspendLayouts; }
  // Referer when it names the session's own scheme, host and port; the session's own URL otherwise.
  String SafeReferer(const String& Referer);
  const String& UrlReferer() const { return FUrlReferer; }
  const String& PendingResponse() const { return FPendingResponse; }
  bool RefreshPage() const { return FRefreshPage; }
  void SetRefreshPage(bool Value) { FRefreshPage = Value; }
  bool IsHTML() const { return FIsHTML; }
  // ---- end answer ----

  // Timers.
  void ResetTimer();
  static uint32_t TimePassed(uint32_t Ticks);
  void ResetIdleCounter();
  void AddIdleCounter();
  uint32_t IdleTimer();

  const String& SeqCacheFolder() const { return FSeqCacheFolder; }
  // The events of unknown objects that are dropped unanswered: the session's own list to
  // change (copied from the shared default first).
  plat::TStringList* IgnoredObjectEvents() { return FIgnoredObjectEvents.Edit(); }
  bool WebMode() const { return FWebMode; }
  bool ShowAjaxErrors() const { return FShowAjaxErrors; }
  bool AllowUIInDataRequest() const { return FAllowUIInDataRequest; }
  const String& LoadingMsg() const { return FLoadingMsg; }
  const String& UnavailableErrorMessage() const { return FUnavailableErrorMessage; }
  TZolStrings* QueryParams() const { return FQueryParams; }
  void LockSession() { FCS.lock(); }
  void ReleaseSession() { FCS.unlock(); }

protected:
  void Destroy() override;
  bool DoSessionTimeout(int32_t& ExtendTimeOut) override;

private:
  // ---- request pipeline fields ----
  struct TSeqKeys;
  struct TSeqRound;
  TSeqKeys readSeqKeys(const TZolRequestScope& Scope);
  void noteArrival(int32_t Seq);
  void logSeqArrival(const TSeqKeys& Keys);
  void decideRound(const TSeqKeys& Keys, uint32_t Start, TZolRequestScope& Scope, TSeqRound& Round);
  void runRequest(const TSeqKeys& Keys, TZolRequestScope& Scope);
  void endRound(const TSeqKeys& Keys, const TSeqRound& Round);
  void seqLog(const String& Text);

  // Not owned; set only while a request runs. Read also by the session's other threads (its
  // worker, the purge), which log and reach the module through it.
  std::atomic<TZolRequestScope*> FScope{nullptr};
  // ---- end request pipeline fields ----

  // ---- answer fields ----
  // Whether the request is a data request.
  bool isDataRequest() const { return FDataEvent || FIsData; }
  // The start-up settings of a page request.
  void addStartUpScript();
  // The changed cookies: a script in an Ajax answer, Set-Cookie headers otherwise.
  void sendChangedCookies();
  // Sets the session's secret cookie on Answer (the current request's when none), or, with
  // Clear, removes it from the browser. It goes as a header only: no script can read or set an
  // HTTP-only cookie.
  void sendSecretCookie(bool Clear, plat::TIdHTTPResponseInfo* Answer = nullptr);
  // The answer that ends the session; CookieScript is what clears its cookies.
  void terminationAnswer(const String& CookieScript);
  // ---- end answer fields ----

  static plat::TStringList* madeList(plat::TStringList*& List);

  std::recursive_mutex FCS;
  plat::TStringList* FUniqueCounterList = nullptr; // owned; null until first used
  String FPendingResponse;
  String FUserAgent;
  TZolGUIApplication* FZolGUIApplication = nullptr; // owned
  TZolGUIMainModule* FZolMainModule = nullptr;      // owned
  std::vector<plat::TComponent*> FDataModules;
  std::vector<plat::TComponent*> FForms;
  std::vector<plat::TComponent*> FCleanupList; // owned entries until freed
  int32_t FCurrSeq = -1;
  int32_t FFailedSeq = -1;
  int32_t FFailedSeqCnt = 0;
  TSeqSignal FSeqEvent;
  String FScriptPath;
  String FHost;
  String FUserTerminateMessage;
  String FAlertString;
  String FTerminateMessage;
  String FForwardedIP;
  String FAuxPath;
  String FTheme;
  String FCustomThemeExtenstion;
  TZolSharedLines FIgnoredObjectEvents;
  TZolSharedLines FTerminateTemplate;
  uint32_t FLastTime = 0;
  int32_t FAutoSuspendLayouts = 0;
  int32_t FSuspendLayouts = 0;
  int32_t FDisableBlocking = 0;
  std::atomic<int32_t> FPendingRequests{0};
  bool FExceptionOccured = false;
  bool FRestarted = false;
  plat::TDateTime FRecordStart = 0;
  bool FAllowUIInDataRequest = false;
  bool FIsHTML = false;
  bool FWebMode = false;
  bool FSSL = false;
  std::atomic<bool> FTerminated{false};
  String FRecordFolder;
  String FRecordFileName;
  String FSeqCacheFolder;
  String FAppMainIconUrl;
  TZolThemeProps* FCurrentTheme = nullptr; // owned
  bool FIsRecording = false;
  // The running request is in the recording already (a reload records from the start page).
  bool FRequestRecorded = false;
  bool FNameAsId = false;
  plat::TClass FMainFormClass = nullptr;
  plat::TClass FLoginFormClass = nullptr;
  bool FBase64 = false;
  int32_t FLastSequence = -1;
  std::atomic<int32_t> FLastReceivedSequence{-1};
  uint32_t FFailedRetryTout = 0;
  uint32_t FSeqWaitTimeout = 0;
  uint32_t FSeqRecoverFailureTimeout = 0;
  plat::TStringList* FRequestQueue = nullptr; // owned
  bool FUploadEvent = false;
  bool FDataEvent = false;
  bool FDirectAnswer = false;                // JSONDirect set this request's answer: data, not script
  plat::TStringList* FCustomFiles = nullptr; // owned; null until first used
  bool FAdvRecovery = false;
  bool FAdvRecoveryLog = false;
  bool FAdvRecoveryDetailedLog = false;
  bool FFullSequenceLog = false;
  bool FThemeBorderless = false;
  bool FFirstAjaxEvent = false;
  bool FSessionInited = false;
  bool FShowAjaxErrors = false;
  TZolStrings* FQueryParams = nullptr; // owned
  String FLoadingMsg;
  String FUnavailableErrorMessage;
  bool FRefreshPage = false;
  bool FAlertDisabled = false;
  bool FStressTestMode = false;
  bool FIsIE = false;
  bool FLoginFormCreated = false;
  bool FRTL = false;
  plat::TStringList* FExceptionChain = nullptr; // owned; null until first used
  TZolLibraryList FZolJSLibraryList;
  TZolLibraryList FZolJSDependencyList;
  TZolPlatforms FZolPlatform;
  TZolEventRecord FLastEvent;
  uint32_t FIdleCounter = 0;
  uint32_t FIdleTimer = 0;
  std::atomic<int32_t> FNewId{0};
  bool FComponentAdded = false;
  String FUrlReferer;
  bool FSyncMode = false;
  bool FWaitLogin = false;
  int32_t FUserData = 0;
  String FFaviconLink;
  bool FStatsCounted = false; // the active-session count holds this session

  // ---- first page fields ----
  bool FMonitorCounted = false; // the monitor count holds this session
  // The form of FormClass made through its class operations, owned by the application object,
  // and shown.
  void showWebForm(plat::TClass FormClass);
  // Empties the session's cache folder in place, keeping the folder and its "_SEQ".
  void emptyCacheFolder();
  // CleanUp's freeing, in the calling thread's scope.
  void freeApplication();
  void startRecording();
  // ---- end first page fields ----

  // ---- events fields ----
  // Waits for the requests still inside the session, no longer than the shutdown bound.
  void WaitPendingRequests();
  // ---- end events fields ----
};

// Starts and ends the unit: the desktop session class and the session URL path hook.
void initializeZolGUIApplication();
void finalizeZolGUIApplication();

} // namespace zol
