#pragma once
// The server module: the one server-wide object of the process. The hosted application
// subclasses it; its settings are the server's whole configuration (defaults, then the
// module's form resource, then the command line), and it owns every server-wide object: the
// logger, the listener, the session manager. It also runs the program's life: start-up, the
// main thread's loop, exception handling and the orderly shutdown.
#include "components/zolGUITypes.h"
#include "components/zolGUIUtils.h"
#include "platform/http/Context.h"
#include "platform/http/SSLOpenSSL.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Set.h"
#include "platform/rtti/TypInfo.h"
#include "platform/streaming/Reader.h"
#include "platform/sys/Files.h"
#include "platform/vcl/DataModule.h"
#include "platform/vcl/Graphics.h"
#include "server/zolGUIServerAdmission.h"
#include "server/zolGUIServerFiles.h"
#include "server/zolGUIServerNode.h"
#include "server/zolGUIServerOptions.h"
#include "server/zolGUIServerResources.h"
#include "server/zolGUIServerUtils.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat {
class TFiler;
class TIdContext;
class TIdHTTPServer;
class TIdHTTPRequestInfo;
class TIdHTTPResponseInfo;
class TIdMimeTable;
class TIdSocketHandle;
class TIdSocketHandles;
class TStrings;
class TStringList;
} // namespace plat

namespace zol {

// The browser library every page loads first, from the framework's folder (unless
// soDontLoadJQueryLib).
inline constexpr const char* kJQueryLibrary = "jQuery/jquery-1.11.2.min.js";

class IZolSessionList;
class TIdExtSession;
class TZolGUIMainModule;
class TZolGUIServerModule;
class TZolGUIServerStats;
class TZolGUISession;
class TZolGUISessionManager;
class TZolLogger;
class TZolServiceStatus;
class TZolThemeManager;
class TZolThreadTimer;
class TZolWebServer;

using TZolExceptionEvent =
    plat::TEvent<void(TZolGUIMainModule* Sender, std::exception_ptr AException, bool& Handled)>;
using TZolControlPanelLoginEvent =
    plat::TEvent<void(TZolGUISession* ASession, const std::string& Auser, const std::string& APassword,
                      bool& LoginValid, int32_t LoginAttempt)>;
using TZolHTTPCommandEvent = plat::TEvent<void(plat::TIdHTTPRequestInfo* ARequestInfo,
                                               plat::TIdHTTPResponseInfo* AResponseInfo, bool& Handled)>;
using TZolHTTPDocumentEvent = plat::TEvent<void(const std::string& Document, plat::TStrings* InParams,
                                                plat::TIdHTTPRequestInfo* ARequestInfo,
                                                plat::TIdHTTPResponseInfo* AResponseInfo, bool& Handled)>;

// A process-wide handler offered every exception that is neither the framework's nor the HTTP
// layer's, before the module's own OnException. Nothing in the framework installs one.
using TZolAuxExceptionHandler = void (*)(TZolGUIServerModule* Server, plat::TObject* Sender,
                                         std::exception_ptr E, bool Flag, bool& Handled);
extern std::atomic<TZolAuxExceptionHandler> ZolAuxExceptionHandler;

// The node id given on the command line; -1 outside node mode.
extern std::atomic<int32_t> zolProcessNodeId;

// The calling thread's server module, else the module of the process.
TZolGUIServerModule* ZolServerInstance();
void SetZolServerInstance(TZolGUIServerModule* Server);
// Makes Server the calling thread's module for a scope and puts back the thread's previous one
// when the scope ends, so a pooled thread never keeps a module it no longer serves.
class TZolServerInstanceScope {
public:
  explicit TZolServerInstanceScope(TZolGUIServerModule* Server);
  ~TZolServerInstanceScope();
  TZolServerInstanceScope(const TZolServerInstanceScope&) = delete;
  TZolServerInstanceScope& operator=(const TZolServerInstanceScope&) = delete;

private:
  TZolGUIServerModule* FPrevious;
};
// The module of the process: set when its listener is made, cleared when it goes.
TZolGUIServerModule* ZolGlobalServer();
void SetZolGlobalServer(TZolGUIServerModule* Server);

class TZolGUIServerModule : public plat::TDataModule, public IZolResourceCache {
  PLAT_CLASS(TZolGUIServerModule, plat::TDataModule)
public:
  // ---- Life ----
  void Create(plat::TComponent* AOwner) override;
  void CreateNew(plat::TComponent* AOwner, int Dummy = 0) override;
  void AfterConstruction() override;
  void DefineProperties(plat::TFiler* Filer) override;
  // The hosted application's hook, run while the defaults are set; it hands over its classes
  // (InitServerModule).
  virtual void FirstInit() {}

  bool Terminated() const { return FTerminated.load(); }
  // Any thread: sets the flag and wakes the main loop, which then ends.
  void SetTerminated(bool Value);
  // Requests are answered 503 while not active.
  bool Active() const;
  void SetActive(bool Value);
  bool NotActive() const { return FNotActive.load(); }
  // What the server does with requests, as its status says: "paused", "purged" (a node that makes
  // no new session until it is ended) or "serving".
  std::string ServingState() const;
  // Why the listener did not start; "" when it did or was not asked to.
  std::string ListenerFailure() const;
  // What a service manager hears of this server, or null (a module of no program).
  TZolServiceStatus* ServiceStatus() const { return FServiceStatus; }

  // ---- Exceptions: any thread; they never raise ----
  // Logs E (the current exception when null) unless filtered, and offers it to OnException.
  // Answers whether a handler took care of it. Aborts are silent and count as handled.
  bool HandleException(plat::TObject* Sender, std::exception_ptr E, const std::string& Source, bool Flag);
  void LogException(plat::TObject* Sender, std::exception_ptr E, const std::string& Source);
  // The log text of an exception: class, message and address.
  static std::string ExceptionLogMessage(std::exception_ptr E);
  std::string LastExceptionMessage() const;

  void Lock() { FServerLock.Lock(); }
  void Unlock() { FServerLock.Unlock(); }

  // ---- Settings ----
  bool Enabled() const { return FSettings.Enabled; }
  void SetEnabled(bool Value) { FSettings.Enabled = Value; }
  bool AutoCoInitialize() const { return FSettings.AutoCoInitialize; }
  void SetAutoCoInitialize(bool Value) { FSettings.AutoCoInitialize = Value; }
  const std::string& CacheFolder() const { return FSettings.CacheFolder; }
  void SetCacheFolder(const std::string& Value);
  const std::string& FilesFolder() const { return FSettings.FilesFolder; }
  void SetFilesFolder(const std::string& Value);
  const std::string& TempFolder() const { return FSettings.TempFolder; }
  void SetTempFolder(const std::string& Value);
  const std::string& ExtRoot() const { return FSettings.ExtRoot; }
  void SetExtRoot(const std::string& Value);
  const std::string& ZolRoot() const { return FSettings.ZolRoot; }
  void SetZolRoot(const std::string& Value);
  const std::string& ZolMobileRoot() const { return FSettings.ZolMobileRoot; }
  void SetZolMobileRoot(const std::string& Value);
  const std::string& ZolPackagesRoot() const { return FSettings.ZolPackagesRoot; }
  void SetZolPackagesRoot(const std::string& Value);
  const std::string& ServerRoot() const { return FSettings.ServerRoot; }
  void SetServerRoot(const std::string& Value);
  int32_t SessionTimeout() const { return FSettings.SessionTimeout; }
  void SetSessionTimeout(int32_t Value) { FSettings.SessionTimeout = Value; }
  int32_t IdleTimeoutSecs() const { return FSettings.IdleTimeoutSecs; }
  void SetIdleTimeoutSecs(int32_t Value);
  uint16_t Port() const { return FSettings.Port; }
  void SetPort(uint16_t Value) { FSettings.Port = Value; }
  const std::string& Title() const { return FSettings.Title; }
  void SetTitle(const std::string& Value) { FSettings.Title = Value; }
  plat::TColor BGColor() const { return FSettings.BGColor; }
  void SetBGColor(plat::TColor Value) { FSettings.BGColor = Value; }
  plat::TColor BGColorLogin() const { return FSettings.BGColorLogin; }
  void SetBGColorLogin(plat::TColor Value) { FSettings.BGColorLogin = Value; }
  const std::string& CharSet() const { return FSettings.CharSet; }
  void SetCharSet(const std::string& Value) { FSettings.CharSet = Value; }
  TZolFaviconOptions FaviconOptions() const { return FSettings.FaviconOptions; }
  void SetFaviconOptions(TZolFaviconOptions Value) { FSettings.FaviconOptions = Value; }
  int32_t AjaxTimeout() const { return FSettings.AjaxTimeout; }
  void SetAjaxTimeout(int32_t Value) { FSettings.AjaxTimeout = Value; }
  bool AsyncRequest() const { return FSettings.AsyncRequest; }
  void SetAsyncRequest(bool Value) { FSettings.AsyncRequest = Value; }
  TZolImageCacheFormat DefaultImageFormat() const { return FSettings.DefaultImageFormat; }
  void SetDefaultImageFormat(TZolImageCacheFormat Value) { FSettings.DefaultImageFormat = Value; }
  bool UseGlobalImageCache() const override { return FSettings.UseGlobalImageCache; }
  void SetUseGlobalImageCache(bool Value) { FSettings.UseGlobalImageCache = Value; }
  TZolSuppressErrors SuppressErrors() const { return FSettings.SuppressErrors; }
  void SetSuppressErrors(TZolSuppressErrors Value) { FSettings.SuppressErrors = Value; }
  plat::TIdSocketHandles* Bindings() const { return FBindings; }
  void SetBindings(plat::TIdSocketHandles* Value);
  plat::TStrings* BlockedIPList() const;
  void SetBlockedIPList(plat::TStrings* Value);
  plat::TStrings* WhiteIPList() const;
  void SetWhiteIPList(plat::TStrings* Value);
  // The address lists, request and session slots and flood records.
  TZolAdmission* Admission() const { return FAdmission.get(); }
  // The release of the widget library that is served; what is assigned is ignored.
  std::string ExtJSVersion() const;
  void SetExtJSVersion(const std::string&) {}
  const std::string& ZolGUIVersion() const { return FZolGUIVersion; }
  TZolMainFormDisplayMode MainFormDisplayMode() const { return FSettings.MainFormDisplayMode; }
  void SetMainFormDisplayMode(TZolMainFormDisplayMode Value) { FSettings.MainFormDisplayMode = Value; }
  bool AllowMultiIP() const { return FSettings.AllowMultiIP; }
  void SetAllowMultiIP(bool Value) { FSettings.AllowMultiIP = Value; }
  int32_t MaxShadowSessionsPerIP() const { return FSettings.MaxShadowSessionsPerIP; }
  void SetMaxShadowSessionsPerIP(int32_t Value) { FSettings.MaxShadowSessionsPerIP = Value; }
  // The bound that MaxShadowSessionsPerIP gives with the current session limit; 0 for none.
  int32_t ShadowSessionBound() const;
  int32_t ShadowSessionGraceSecs() const { return FSettings.ShadowSessionGraceSecs; }
  void SetShadowSessionGraceSecs(int32_t Value);
  plat::TStrings* CustomFiles() const;
  void SetCustomFiles(plat::TStrings* Value);
  plat::TStrings* CustomCSS() const;
  void SetCustomCSS(plat::TStrings* Value);
  plat::TStrings* CustomMeta() const;
  void SetCustomMeta(plat::TStrings* Value);
  TZolServerMessages* ServerMessages() const { return FServerMessages; }
  void SetServerMessages(TZolServerMessages* Value);
  TZolISAPI* ISAPIOptions() const { return FISAPIOptions; }
  void SetISAPIOptions(TZolISAPI* Value);
  bool AllowWebMonitor() const { return FSettings.AllowWebMonitor; }
  void SetAllowWebMonitor(bool Value) { FSettings.AllowWebMonitor = Value; }
  const std::string& ExtLocale() const { return FSettings.ExtLocale; }
  void SetExtLocale(const std::string& Value);
  TZolHTTPCompression* Compression() const { return FCompressUtil; }
  void SetCompression(TZolHTTPCompression* Value);
  TZolGUIServerLimits* ServerLimits() const { return FServerLimits; }
  void SetServerLimits(TZolGUIServerLimits* Value);
  TZolSSL* SSL() const { return FSSL; }
  void SetSSL(TZolSSL* Value);
  TZolServerOptions Options() const { return FSettings.Options; }
  void SetOptions(TZolServerOptions Value) { FSettings.Options = Value; }
  TZolExServerOptions* ExOptions() const { return FExOptions; }
  void SetExOptions(TZolExServerOptions* Value);
  TZolServerLogger* ServerLogger() const { return FServerLogger; }
  void SetServerLogger(TZolServerLogger* Value);
  TZolConnectionFailureRecovery* ConnectionFailureRecovery() const { return FConnectionFailureRecovery; }
  void SetConnectionFailureRecovery(TZolConnectionFailureRecovery* Value);
  const std::string& UrlPath() const { return FSettings.UrlPath; }
  void SetUrlPath(const std::string& Value);
  const std::string& UrlReferer() const { return FSettings.UrlReferer; }
  void SetUrlReferer(const std::string& Value);
  TZolHTTPServerOptions* HTTPServerOptions() const { return FHTTPServerOptions; }
  void SetHTTPServerOptions(TZolHTTPServerOptions* Value);

  plat::TNotifyEvent OnBeforeInit;
  TZolExceptionEvent OnException;
  TZolControlPanelLoginEvent OnControlPanelLogin;
  TZolHTTPCommandEvent OnHTTPCommand;
  TZolHTTPDocumentEvent OnHTTPDocument;
  plat::TNotifyEvent OnBeforeShutdown;
  // Told after a session's main module of the web monitor's form when it is made and at every
  // refresh of its figures; not settings of the resource.
  plat::TNotifyEvent OnServerMonitorCreate;
  plat::TNotifyEvent OnServerMonitorUpdate;

  // ---- Effective values ----
  // The command-line port when one was given, else Port; 0 lets the system pick one.
  uint16_t GetPort() const { return FPortOverride >= 0 ? uint16_t(FPortOverride) : FSettings.Port; }
  // Title, or a single blank when empty.
  std::string GetTitle() const { return FSettings.Title.empty() ? " " : FSettings.Title; }
  TZolBrindleNode* BrindleNode() const { return FNodeCommands->BrindleNode(); }
  plat::TStrings* CommandLines() const;
  // What the start says of command-line values that cannot be used and were replaced by their
  // fallback ("/port=70000 is not a port number; the server module's port 8077 is used"), the
  // port's first; empty when every value given was taken.
  std::vector<std::string> CommandLineNotes() const;

  // ---- Folders and roots ----
  // The folder of the framework's browser-side folders; "" when no installation is known.
  std::string GetFrameworkDefaultRoot();
  std::string FrameworkRoot() { return GetFrameworkDefaultRoot(); }
  // ServerRoot when set, else the start folder.
  std::string ActiveServerRoot() const;
  std::string TranslateXRoot(const std::string& Root, const std::string& Name, const std::string& Default);
  std::string TranslateExtRoot(const std::string& Root);
  std::string TranslateTouchRoot(const std::string& Root);
  std::string TranslateZolRoot(const std::string& Root, const std::string& Version = "");
  std::string TranslateZolmRoot(const std::string& Root, const std::string& Version = "");
  std::string TranslatePackagesRoot(const std::string& Root);
  void InitFolders();
  void InitThemeVersion();
  void InitPath();
  const std::string& ExtPath() const { return FExtPath; }
  std::string ExtFullPath() const;
  std::string TouchFullPath() const;
  std::string ZolFullPath() const;
  std::string ZolmFullPath() const;
  std::string ZolPackagesFullPath() const;
  // What an operator must hear at start when browser files that every start page loads are not
  // in the framework's folders (the install step was not run, or ZOLGUI_HOME names another
  // folder): the first file missing, the folder looked in and what to run; "" when all are there.
  std::string MissingBrowserFiles() const;
  const std::string& ExtJSSig() const { return FExtJSSig; }
  const std::string& ZolThemesVersion() const { return FZolThemesVersion; }

  // Cache and served folders, each with a trailing delimiter.
  std::string GetGlobalCacheRootPath() const;
  std::string GetGlobalCachePath() const;
  std::string GetGlobalResourceCachePath() const;
  std::string GetCacheFolderPath() const;
  std::string GetTempFolderPath() const;
  std::string GetFilesFolderPath() const;
  // Empties the global cache folder (keeping folders of up to 10 characters with
  // SessionFoldersOnly) and, outside node mode, the start folder's "records" folder.
  int EmptyGlobalCacheFolder(bool SessionFoldersOnly);

  // ---- Files and caches (zolGUIServer_Files.cpp) ----
  // The file road, given the module's folders, MIME table, compression settings and log.
  TZolFileRoad* FileRoad() const { return FFileRoad.get(); }
  // Answers a request for a file of the served folders (framework folders, caches, temporary
  // files, files, the server root) through the file road, after the URL path is cut off; the
  // bytes are counted in the statistics.
  void HandleFileRequest(plat::TIdHTTPRequestInfo* ARequestInfo, plat::TIdHTTPResponseInfo* AResponseInfo);
  bool CheckIfFileIsModified(plat::TIdHTTPRequestInfo* ARequestInfo, const std::string& FileName,
                             const std::string& MimeType, plat::TDateTime& FileDate, bool& IsDownload) {
    return TZolFileRoad::CheckIfFileIsModified(ARequestInfo, FileName, MimeType, FileDate, IsDownload);
  }
  static bool AvoidCache(const std::string& Path) { return TZolFileRoad::AvoidCache(Path); }
  uint64_t ServedFileRulesBuilt() const { return FFileRoad->ServedFileRulesBuilt(); }
  static constexpr int kFileRefusalLogsPerMinute = TZolFileRoad::kFileRefusalLogsPerMinute;
  // Compresses a session's text answer when the browser and the settings allow.
  void HandleCompression(plat::TIdHTTPRequestInfo* ARequestInfo, plat::TIdHTTPResponseInfo* AResponseInfo) {
    FFileRoad->CompressAnswer(ARequestInfo, AResponseInfo, FSettings.CharSet);
  }

  // The cache URLs end with "/", the paths with a delimiter. Local means the calling thread's
  // session; the local ones raise EZolGUIException outside a session. The URLs begin with the
  // session's URL path, which the session class tells through SetSessionURLPath ("/" without
  // it, and outside a session).
  using TZolSessionURLPath = std::string (*)(TIdExtSession* Session);
  static void SetSessionURLPath(TZolSessionURLPath Value);
  // The form-resource unit's module registry, started when a module is created and stopped when
  // it is destroyed, and its naming step, which every reader of the process takes once a module
  // was made.
  struct TZolModuleRegHooks {
    void (*Init)() = nullptr;
    void (*Done)() = nullptr;
    plat::TReaderSetNameProc SetName = nullptr;
  };
  static void SetModuleRegHooks(const TZolModuleRegHooks& Hooks);
  std::string GetGlobalCacheURL() const;
  std::string GetGlobalResourceCacheURL() const override;
  std::string GetLocalCachePath() const;
  std::string GetLocalCacheURL() const override;
  // A new folder of a random name in the session's cache (with SubFolder inside it); its path.
  std::string NewCacheFolder(const std::string& SubFolder, std::string& Url);
  // The path of a new file in the global resource cache or the session's cache, named FileName
  // (a random name when empty) with the extension Ext; NoCache puts it in the no-cache folder.
  std::string NewCacheFileUrl(bool Global, const std::string& Ext, const std::string& FileName,
                              const std::string& SubFolder, std::string& Url, bool NoCache = false) override;
  std::string NewCacheFile(const std::string& Ext, const std::string& FileName, const std::string& SubFolder,
                           bool NoCache = false);
  // IZolResourceCache: the shared cache files. TZolResourceLockGuard holds the lock for a scope.
  bool ResourceLock(const std::string& FileName, bool CheckAge, bool Force) override {
    return FFileRoad->ResourceLock(FileName, CheckAge, Force);
  }
  void ResourceUnlock(const std::string& FileName, bool CheckAge) override {
    FFileRoad->ResourceUnlock(FileName, CheckAge);
  }
  // The URL of Name.Ext in the session's cache when that file exists, else "".
  std::string LocalResourceExists(const std::string& Name, const std::string& Ext);
  // Writes the application's icon as favicon.ico into the global cache.
  void CreateAppIcon();
  // Hand a session's cache folder, a file or a folder to the cache eraser, which deletes them
  // on its own thread. Empty names are ignored.
  void AddSessionEraseJob(const std::string& SessionId);
  void AddFileEraseJob(const std::string& FileName);
  void AddFolderEraseJob(const std::string& Folder);
  // The URL of the widget library's blank image for the current session; "" outside a session.
  std::string GetBlankImage();

  // ---- Process ----
  plat::TDateTime StartTime() const { return FStartTime; }
  const std::string& StartPath() const { return FStartPath; }
  const std::string& ProcessName() const { return FProcessName; }
  void SetProcessName(const std::string& Value);
  const std::string& ProcessPath() const { return FProcessPath; }
  void SetProcessPath(const std::string& Value);
  const std::string& ModuleName() const { return FProcessName; }
  bool NodeMode() const { return FNodeMode; }
  bool GetNodeMode() const { return FNodeMode; }
  bool BrindleMode() const { return FNodeMode; }
  bool GetBrindleMode() const { return FNodeMode; }
  int32_t NodeId() const { return FNodeId; }
  int32_t NodeMaxSessions() const { return FNodeMaxSessions; }
  bool IsService() const { return FIsService; }
  bool DebugMode() const { return FDebugMode; }
  bool EraseSessionFoldersOnly() const { return FEraseSessionFoldersOnly; }
  void SetEraseSessionFoldersOnly(bool Value) { FEraseSessionFoldersOnly = Value; }

  // ---- Owned objects ----
  TZolLogger* Logger() const { return FLogger; }
  plat::TIdMimeTable* MimeTable() const { return FMimeTable; }
  TZolGUISessionManager* SessionManager() const { return FSessionManager; }
  TZolWebServer* WebServer() const { return FWebServer; }
  TZolThreadTimer* ThreadTimer() const { return FThreadTimer; }
  TZolThemeManager* ThemeManager() const { return FThemeManager; }

  // ---- Classes of the hosted application ----
  plat::TClass MainModuleClass() const { return FMainModuleClass; }
  void SetMainModuleClass(plat::TClass Value) { FMainModuleClass = Value; }
  plat::TClass MainFormClass(bool Mobile) const { return FMainFormClass[Mobile ? 1 : 0]; }
  plat::TClass GetMainFormClass(bool Mobile) const { return MainFormClass(Mobile); }
  void SetMainFormClass(bool Mobile, plat::TClass Value) { FMainFormClass[Mobile ? 1 : 0] = Value; }
  plat::TClass LoginFormClass(bool Mobile) const { return FLoginFormClass[Mobile ? 1 : 0]; }
  plat::TClass GetLoginFormClass(bool Mobile) const { return LoginFormClass(Mobile); }
  void SetLoginFormClass(bool Mobile, plat::TClass Value) { FLoginFormClass[Mobile ? 1 : 0] = Value; }
  const std::vector<plat::TClass>& ModuleClassList() const { return FModuleClassList; }
  void SetModuleClassList(const std::vector<plat::TClass>& Value) { FModuleClassList = Value; }

  // ---- Listener ----
  // Creates the listener from the settings and, with Activate, starts it. A failure is logged
  // and kept in ListenerFailure; the module goes on without a listener.
  void InitWebServer(bool Activate);
  // Waits for running requests, stops the listener and frees it.
  void ShutDownWebServer();

  // ---- Hooks of the listener (connection threads) ----
  void H_OnIndyException(plat::TIdContext* AContext, const plat::Exception& AException);
  void H_OnIndyListenException(plat::TIdSocketHandle* ABinding, const plat::Exception& AException);
  void H_OnIndyConnect(plat::TIdContext* AContext);
  void H_OnIndyDisconnect(plat::TIdContext* AContext);
  // The desktop application's exception event.
  void H_OnVCLException(plat::TObject* Sender, std::exception_ptr E);
  // The process-wide exception hook of threads and component construction.
  void AppHandleException(plat::TObject* Sender);

  // The longest that shutdown waits for running requests before it stops the listener anyway.
  static constexpr uint32_t kShutdownWaitMs = 30000;

  // ---- Routing (connection threads) ----
  // The session list the router looks sessions up in and makes them through; not owned. Without
  // one no session is found or made.
  IZolSessionList* SessionList() const { return FSessionList.load(); }
  void SetSessionList(IZolSessionList* Value) { FSessionList = Value; }
  TZolGUIServerStats* ServerStats() const { return FServerStats; }
  // The process's resources and their sampler; lives as long as the module.
  TZolGUIServerResources* ServerResources() const { return FResources; }

  // The application's document hooks; true when one of them answered.
  bool HandleDocument(plat::TIdHTTPRequestInfo* ARequestInfo, plat::TIdHTTPResponseInfo* AResponseInfo);
  // Node commands, request slots, then the session, in a request scope of its own; answers the
  // session that served the request (no longer counted busy), or null.
  TIdExtSession* HandleHTTPRequest(plat::TIdHTTPRequestInfo* ARequestInfo,
                                   plat::TIdHTTPResponseInfo* AResponseInfo, bool IsSSL, bool& Handled);
  // Finds or makes the session of the scope's request and hands it, counted busy, to the scope.
  // Raises EZolGUIException without a scope.
  TIdExtSession* GetZolGUISession(class TZolRequestScope* Scope, bool& Handled);
  // The node commands and the node's recycling settings.
  TZolNodeCommands* NodeCommands() const { return FNodeCommands.get(); }
  bool ProcessCommand(const std::string& Command, const std::string& Param, std::string& Answer) {
    return FNodeCommands->ProcessCommand(Command, Param, Answer);
  }
  static void ExtractCommand(const std::string& Document, std::string& Command, std::string& Param) {
    TZolNodeCommands::ExtractCommand(Document, Command, Param);
  }
  static std::string ExtractReferer(const std::string& Referer) {
    return TZolNodeCommands::ExtractReferer(Referer);
  }
  // Waits while MaxRequests requests are inside sessions.
  void CheckWaitRequest() { FAdmission->WaitRequestSlot(); }
  // The session limits, the GDI rule and the refresh of the resource figures.
  void CheckLimits(bool IsMonitor);
  // Whether Key was seen within its interval (which then starts anew); Interval 0 forgets Key.
  bool CheckFloodRecord(const std::string& Key, int32_t Interval) {
    return FAdmission->CheckFloodRecord(Key, Interval);
  }
  void FreeFloodList() { FAdmission->FreeFloodList(); }
  void CheckPurgeSession(plat::TIdHTTPRequestInfo* ARequestInfo);
  static std::string GetSessionCookike(plat::TIdHTTPRequestInfo* ARequestInfo);
  // At most one automatic restart per session id in 300 seconds.
  void HandleRestart(const std::string& Referer, const std::string& SessionId, std::string& Answer);
  void AdjustDocumenUrlPath(plat::TIdHTTPRequestInfo* ARequestInfo);
  void ProcessCustomHeaders(plat::TIdHTTPResponseInfo* AResponseInfo);
  static void SendResponse(const std::string& Text, plat::TIdHTTPResponseInfo* AResponseInfo);
  void ClearSessionBusy(TIdExtSession* ASession);
  void AddSentBytes(int64_t Count);
  void AddSentBytes(plat::TIdHTTPResponseInfo* AResponseInfo);
  void AddReceivedBytes(plat::TIdHTTPRequestInfo* ARequestInfo);
  std::string GetNodeInformation() { return FNodeCommands->GetNodeInformation(); }
  std::string ProcessNodeStatus(const std::string& Param) { return FNodeCommands->ProcessNodeStatus(Param); }
  // A session was deleted: a node that recycles when empty reports itself purged.
  void ProcessStatus() { FNodeCommands->ProcessStatus(); }
  static void GetNodePath(int32_t Id, std::string& Path) { TZolNodeCommands::GetNodePath(Id, Path); }

protected:
  void Destroy() override;
  void DoDestroy() override;
  virtual void PreInit();
  virtual void PostInit();
  void BeforeDestructionTasks();

private:
  friend class TZolWebServer;
  friend class TZolRequestScope;

  std::string addFolderDelimiter(const std::string& Value) const;
  std::string folderSetting(const std::string& Value, const char* Default) const;
  void setRoot(std::string& Field, const std::string& Value, const char* Default);
  std::string fullPath(const std::string& Path) const;
  void initLogger();
  void initMimeTable();
  void readCommandLine();
  void InitExceptionHandling();
  void DoneExceptionHandling();
  void InitRTLExceptionHandling();
  void InitTerminateProc();
  void PatchBrindleNodeService();
  void onStopSignal();
  void onGetPassword(std::string& APassword);
  void onQuerySSLPort(uint16_t APort, bool& VUseSSL);
  void logLine(const std::string& Message);
  // Logs each of the cache and temp folders that cannot take a file, with the reason.
  void checkWritableFolders();
  // Holds the cache this module empties, before anything is written or erased; raises
  // EZolGUIException, with the log switched off, when another running copy holds it.
  void takeCacheFolders();
  void reportListening();
  void reportListenerFailure(const std::string& Reason);
  void guarded(const std::function<void()>& Work);
  void freeOwned();

  TZolServerSettings FSettings;

  // Owned settings objects and lists.
  plat::TIdSocketHandles* FBindings = nullptr;
  plat::TStringList* FCustomFiles = nullptr;
  plat::TStringList* FCustomCSS = nullptr;
  plat::TStringList* FCustomMeta = nullptr;
  plat::TStringList* FCommandLines = nullptr;
  plat::TStringList* FStringCache = nullptr;
  TZolServerMessages* FServerMessages = nullptr;
  TZolISAPI* FISAPIOptions = nullptr;
  TZolHTTPCompression* FCompressUtil = nullptr;
  TZolGUIServerLimits* FServerLimits = nullptr;
  TZolSSL* FSSL = nullptr;
  TZolExServerOptions* FExOptions = nullptr;
  TZolServerLogger* FServerLogger = nullptr;
  TZolConnectionFailureRecovery* FConnectionFailureRecovery = nullptr;
  TZolHTTPServerOptions* FHTTPServerOptions = nullptr;

  // Owned server-wide objects.
  TZolLogger* FLogger = nullptr; // freed last of all, after the closing line
  plat::TIdMimeTable* FMimeTable = nullptr;
  TZolGUISessionManager* FSessionManager = nullptr;
  TZolWebServer* FWebServer = nullptr;
  TZolThreadTimer* FThreadTimer = nullptr;     // owned as a component
  TZolThemeManager* FThemeManager = nullptr;   // owned
  TZolServiceStatus* FServiceStatus = nullptr; // owned; freed as the shutdown begins
  mutable TZolCriticalSection FServerLock;
  bool FModuleRegStarted = false; // this module started the module registry

  // State.
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FNotActive{false};
  bool FNoGUI = false;
  bool FIsService = false;
  bool FDebugMode = false;
  bool FServerEnabled = true;
  bool FNodeMode = false;
  int32_t FNodeId = -1;
  int32_t FNodeMaxSessions = -1; // -1: none given
  int32_t FPortOverride = -1;    // -1: none given
  // The command-line values given but not taken, as given.
  std::optional<std::string> FIgnoredPort;
  std::optional<std::string> FIgnoredNodeId;
  std::optional<std::string> FIgnoredMaxSessions;
  int32_t FIndyMaxLineLength = 65536;
  plat::TDateTime FStartTime = 0;
  std::string FStartPath;
  std::string FProcessName;
  std::string FProcessNameCache;
  std::string FProcessPath;
  std::string FFrameworkRoot;
  bool FFrameworkRootKnown = false;
  std::string FExtPath;
  std::string FTouchPath;
  std::string FZolPath;
  std::string FZolmPath;
  std::string FZolPackagesPath;
  std::string FExtJSSig;
  std::string FExtJSVersion;
  std::string FZolGUIVersion;
  std::string FZolThemesVersion;
  std::string FLastExceptionMessage; // guarded by FServerLock
  std::string FListenerFailure;      // guarded by FServerLock
  uint32_t FLastListenExpTime = 0;
  plat::TClass FMainModuleClass = nullptr;
  plat::TClass FMainFormClass[2] = {nullptr, nullptr};
  plat::TClass FLoginFormClass[2] = {nullptr, nullptr};
  std::vector<plat::TClass> FModuleClassList;
  bool FEraseSessionFoldersOnly = false;
  bool FExceptionHandlingInstalled = false;
  // The hold on the cache's name (whole, or a node's id) in the program's folder; a module empties
  // its cache only once it knows that no other copy uses it (FCacheTaken).
  plat::FolderHold FCacheHold;
  bool FCacheTaken = false;

  // Files.
  TZolServedFolders servedFolders() const;
  void newFileRoad();
  std::unique_ptr<TZolFileRoad> FFileRoad;

  // Node commands.
  void newNodeCommands();
  std::unique_ptr<TZolNodeCommands> FNodeCommands;

  // Routing.
  friend class TZolIdContext;
  // The answer to an exception of the request's road; never raises.
  void handleRequestError(plat::TIdHTTPRequestInfo* ARequestInfo, plat::TIdHTTPResponseInfo* AResponseInfo,
                          std::exception_ptr E, bool IsSSL, const std::string& ScriptName);
  std::string restartReferer(plat::TIdHTTPRequestInfo* ARequestInfo, bool IsSSL,
                             const std::string& ScriptName) const;
  // Adds to the answer that the session a request names is gone the expiry of that session's
  // secret cookie, when the request carries it.
  void expireNamedSecret(plat::TIdHTTPRequestInfo* ARequestInfo, plat::TIdHTTPResponseInfo* AResponseInfo,
                         bool IsSSL, const std::string& ScriptName);
  std::string scriptName(plat::TIdHTTPRequestInfo* ARequestInfo) const;
  // Whether the request may enter the session it names (its secret cookie); logs a refusal.
  bool holdsSessionSecret(TIdExtSession* ASession, plat::TIdHTTPRequestInfo* ARequestInfo);
  // Answers a client that the address lists refuse.
  bool refuseAddress(plat::TIdHTTPRequestInfo* ARequestInfo, plat::TIdHTTPResponseInfo* AResponseInfo);
  // Refreshes the memory figures and their peaks.
  void refreshMemoryFigures();
  // Raises the GDI answer when the process holds MaxGDIObjects; refreshes the handle count.
  void checkResourceLimits();
  std::atomic<IZolSessionList*> FSessionList{nullptr};
  TZolGUIServerStats* FServerStats = nullptr;   // owned
  TZolGUIServerResources* FResources = nullptr; // owned
  std::unique_ptr<TZolAdmission> FAdmission;
};

// The listener: the HTTP server component configured from the module's settings, with the
// count of the requests it is handling, which a stop or a pause waits for. Requests reach the
// module's routing through CommandGet and CommandOther.
class TZolWebServer : public plat::TObject {
  PLAT_CLASS(TZolWebServer, plat::TObject)
public:
  virtual void Create(TZolGUIServerModule* AServer, const std::string& Title, plat::TClass SessionClass,
                      uint16_t Port, uint32_t SessionTimeout, int32_t MaxConnections);

  plat::TIdHTTPServer* Server() const { return FServer; }
  plat::TClass SessionClass() const { return FSessionClass; }
  // The TLS handler, owned from here on (null: plain HTTP).
  void SetIOHandler(plat::TIdServerIOHandlerSSLOpenSSL* Value);
  plat::TIdServerIOHandlerSSLOpenSSL* IOHandler() const { return FIOHandler; }

  // Takes the module's bindings, hooks the events and starts listening; raises when a port
  // cannot be opened.
  void Activate();
  // Waits for running requests, releases the events and stops listening.
  void Stop();
  // Waits until no request is running, for up to TimeoutMs; false (logged) when one still is.
  bool WaitRequests(uint32_t TimeoutMs = TZolGUIServerModule::kShutdownWaitMs);
  void CaptureIndyEvents(bool Value);
  int32_t CurrActiveRequests() const { return FCurrActiveRequests.load(); }

  void CommandGet(plat::TIdContext* AContext, plat::TIdHTTPRequestInfo* ARequestInfo,
                  plat::TIdHTTPResponseInfo* AResponseInfo);
  void CommandOther(plat::TIdContext* AContext, plat::TIdHTTPRequestInfo* ARequestInfo,
                    plat::TIdHTTPResponseInfo* AResponseInfo);

protected:
  void Destroy() override;

private:
  void contextCreated(plat::TIdContext* AContext);

  plat::TIdHTTPServer* FServer = nullptr;                   // owned
  plat::TIdServerIOHandlerSSLOpenSSL* FIOHandler = nullptr; // owned
  TZolGUIServerModule* FZolServerModule = nullptr;          // not owned: the module owns this
  plat::TClass FSessionClass = nullptr;
  std::atomic<int32_t> FCurrActiveRequests{0};
};

// The listener's context of one connection: it tracks how long the connection has been used, so
// that a connection kept alive too long, or while too many are open, is closed after an answer.
class TZolIdContext : public plat::TIdContext {
  PLAT_CLASS(TZolIdContext, plat::TIdContext)
public:
  void Create(plat::TIdSocketHandle* ABinding, bool AIsTLS) override;

  // Starts the age at the first request after a reset.
  void TrackTime();
  // Whether the connection is older than Count seconds, or more connections than the pool
  // allows are open; either resets the age.
  bool ShouldDisconnect(int32_t Count);

private:
  uint64_t FLastUsed = 0;                    // interval clock, ms; 0 = not set
  TZolGUIServerModule* FZolServer = nullptr; // not owned
  int32_t FMaxPool = 0;
  int32_t FKeepAliveTOut = 0;
};

// The main thread's loop in place of the desktop application's run routine, and the exit
// procedures that shut the server down when the program ends.
class TZolPatchTApp {
public:
  static void NodeRun();
};

void ZolExitProc();
void ZolDoneApplication();
void ZolTerminate();

// The unit's start and end; only the first start and the matching last end do anything.
void initializeZolGUIServer();
void finalizeZolGUIServer();

} // namespace zol
