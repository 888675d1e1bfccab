// The server module's life: construction in its order, the main thread's loop, the exit
// procedures, the central exception handler and the shutdown in its order.
#include "bridge/ExtHTTPServer.h"
#include "bridge/zolGUIJSInterface.h"
#include "bridge/zolGUIJSUtils.h"
#include "bridge/zolStrUtils.h"
#include "components/zolGUIClasses.h"
#include "components/zolGUIRTTI.h"
#include "components/zolGUIUtils.h"
#include "platform/http/Context.h"
#include "platform/http/IdExceptions.h"
#include "platform/http/MimeTable.h"
#include "platform/http/SocketHandle.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Files.h"
#include "platform/sys/Threads.h"
#include "platform/vcl/Application.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIConst.h"
#include "server/zolGUIMainModule.h"
#include "server/zolGUIServer.h"
#include "server/zolGUIServerForm.h"
#include "server/zolGUIServerStats.h"
#include "server/zolGUISessionManager.h"
#include "server/zolGUITheme.h"
#include "server/zolLogger.h"
#include "server/zolThreadTimer.h"
#include "server/zolWinUtils.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

namespace zol {

std::atomic<TZolAuxExceptionHandler> ZolAuxExceptionHandler{nullptr};
std::atomic<int32_t> zolProcessNodeId{-1};

namespace {

const char* const kOpeningLine = ">--------------------------------------------------------------<";
const char* const kClosingLine = "<-------------------------------------------------------------->";

std::atomic<TZolGUIServerModule*> gZolGlobalServer{nullptr};
thread_local TZolGUIServerModule* tZolServerInstance = nullptr;

// The application-wide exception hook is installed by the first module and put back by the last.
std::mutex gHookLock; // guards the two below
int gModuleInited = 0;
plat::TNotifyEvent gSavedHandleException;

plat::TExitProcedure gSaveExitProc = nullptr;
std::atomic<bool> gTerminateProcAdded{false};
// The log below the program's folder is another running copy's: this process writes no exit
// line into it.
std::atomic<bool> gLogOfAnotherCopy{false};
int gUnitCounter = 0;

bool debuggerAttached() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("TracerPid:", 0) == 0)
      return plat::StrToIntDef(plat::Trim(line.substr(10)), 0) != 0;
  return false;
}

enum class ExceptionKind { Abort, Framework, Session, HttpLayer, Other, Foreign };

ExceptionKind classify(std::exception_ptr E) {
  try {
    std::rethrow_exception(E);
  } catch (const plat::EAbort&) {
    return ExceptionKind::Abort;
  } catch (const EZolGUIException&) {
    return ExceptionKind::Framework;
  } catch (const EZolSessionException&) {
    return ExceptionKind::Session;
  } catch (const plat::EIdException&) {
    return ExceptionKind::HttpLayer;
  } catch (const std::exception&) {
    return ExceptionKind::Other;
  } catch (...) {
    return ExceptionKind::Foreign;
  }
}

std::exception_ptr pointerTo(const plat::Exception& E) {
  try {
    E.Raise();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// Routes the thread timer's needs to the server module, which is built on top of the timer.
plat::TComponent* timerServerInstance() {
  return ZolServerInstance();
}
void timerSetServerInstance(plat::TComponent* Server) {
  SetZolServerInstance(plat::ObjectAs<TZolGUIServerModule>(Server));
}
// What the bridge and the component helpers read of the module, below the server.
bool moduleAsyncRequest() {
  const TZolGUIServerModule* module = ZolServerInstance();
  return module ? module->AsyncRequest() : true;
}
IZolResourceCache* moduleResourceCache() {
  return ZolServerInstance();
}
void timerHandleException(plat::TComponent* Server, plat::TObject* Sender, std::exception_ptr E,
                          const std::string& Source, bool Flag) {
  auto* module = plat::ObjectAs<TZolGUIServerModule>(Server);
  if (!module)
    module = ZolServerInstance();
  if (module)
    module->HandleException(Sender, E, Source, Flag);
}

} // namespace

TZolGUIServerModule* ZolServerInstance() {
  return tZolServerInstance ? tZolServerInstance : gZolGlobalServer.load();
}

void SetZolServerInstance(TZolGUIServerModule* Server) {
  tZolServerInstance = Server;
}

TZolServerInstanceScope::TZolServerInstanceScope(TZolGUIServerModule* Server)
    : FPrevious(tZolServerInstance) {
  tZolServerInstance = Server;
}

TZolServerInstanceScope::~TZolServerInstanceScope() {
  tZolServerInstance = FPrevious;
}

TZolGUIServerModule* ZolGlobalServer() {
  return gZolGlobalServer.load();
}

void SetZolGlobalServer(TZolGUIServerModule* Server) {
  gZolGlobalServer = Server;
}

namespace {
std::mutex gModuleRegHooksLock;
TZolGUIServerModule::TZolModuleRegHooks gModuleRegHooks;

TZolGUIServerModule::TZolModuleRegHooks moduleRegHooks() {
  std::lock_guard lock(gModuleRegHooksLock);
  return gModuleRegHooks;
}
} // namespace

void TZolGUIServerModule::SetModuleRegHooks(const TZolModuleRegHooks& Hooks) {
  std::lock_guard lock(gModuleRegHooksLock);
  gModuleRegHooks = Hooks;
}

// ---------------------------------------------------------------------------------------------
// Construction

void TZolGUIServerModule::Create(plat::TComponent* AOwner) {
  try {
    inherited::Create(AOwner);
    if (OnBeforeInit.Assigned())
      OnBeforeInit(this);
    if (TZolModuleRegHooks hooks = moduleRegHooks(); hooks.Init) {
      hooks.Init();
      FModuleRegStarted = true;
    }
    FServerEnabled = FSettings.Enabled;
    FSessionManager = plat::NewObject<TZolGUISessionManager>(this);
    takeCacheFolders();
    PostInit();
    InitVCLThreadId();
    if (plat::TApplication* app = plat::Application()) {
      app->ShowMainForm = false;
      app->UpdateFormatSettings = false;
      if (!FNodeMode)
        plat::NewObject<TServerForm>(this);
      // A node has no status where it runs, but a service manager waits for it all the same.
      FServiceStatus = plat::NewObject<TZolServiceStatus>(this);
    }
    PatchBrindleNodeService();
  } catch (...) {
    HandleException(this, std::current_exception(), "", true);
    throw;
  }
}

void TZolGUIServerModule::CreateNew(plat::TComponent* AOwner, int Dummy) {
  inherited::CreateNew(AOwner, Dummy);
  PreInit();
}

void TZolGUIServerModule::AfterConstruction() {
  inherited::AfterConstruction();
  InitFolders();
  FThemeManager->InitThemeList();
  InitWebServer(FServerEnabled && FSettings.Enabled);
  if (FNodeMode)
    plat::ReportMemoryLeaksOnShutdown = false;
}

void TZolGUIServerModule::PreInit() {
  plat::IsConsole = true;
  FSettings.Enabled = true;

  FCommandLines = plat::NewObject<plat::TStringList>();
  FStringCache = plat::NewObject<plat::TStringList>();
  FIndyMaxLineLength = 65536;
  FConnectionFailureRecovery = plat::NewObject<TZolConnectionFailureRecovery>();
  FLogger = plat::NewComponent<TZolLogger>(nullptr);
  FServerStats = plat::NewObject<TZolGUIServerStats>();
  FExOptions = plat::NewObject<TZolExServerOptions>();
  FISAPIOptions = plat::NewObject<TZolISAPI>();
  FServerLogger = plat::NewObject<TZolServerLogger>();
  FCustomFiles = plat::NewObject<plat::TStringList>();
  FCustomCSS = plat::NewObject<plat::TStringList>();
  FCustomMeta = plat::NewObject<plat::TStringList>();
  newNodeCommands();
  SetZolServerInstance(this);
  // After the module became the thread's: the sampler's thread works for this module.
  FResources = plat::NewObject<TZolGUIServerResources>(this);
  FSSL = plat::NewObject<TZolSSL>();
  FModuleClassList.clear();
  FSettings.AllowWebMonitor = true;
  FSettings.AsyncRequest = true;
  FSettings.AllowMultiIP = true;
  FStartTime = plat::Now();
  FNodeId = -1;
  FSettings.Options = {soAutoPlatformSwitch, soWipeShadowSessions};

  FExtJSVersion = ZolExtJSVersion;
  FZolGUIVersion = FrameWorkversion;
  FSettings.ExtRoot = "[ext]\\";
  FSettings.ZolPackagesRoot = "[zolpack]\\";
  FSettings.TouchRoot = "[touch]\\";
  FSettings.ZolMobileRoot = "[zolm]\\";
  FSettings.ZolRoot = "[zol]\\";
  FSettings.TempFolder = "temp\\";
  FSettings.FilesFolder = "files\\";
  FSettings.CharSet = "utf-8";
  FSettings.ExtLocale = "[Auto]";

  FBindings = plat::NewObject<plat::TIdSocketHandles>();
  FServerMessages = plat::NewObject<TZolServerMessages>();
  FCompressUtil = plat::NewObject<TZolHTTPCompression>();
  FServerLimits = plat::NewObject<TZolGUIServerLimits>(this);
  FAdmission = std::make_unique<TZolAdmission>(FServerLimits, FServerStats);
  FHTTPServerOptions = plat::NewObject<TZolHTTPServerOptions>();

  readCommandLine();

  ZolDesignMode = false;
  FirstInit();
  initLogger();
  if (TZolModuleRegHooks hooks = moduleRegHooks(); hooks.SetName)
    plat::SetReaderSetNameProc(hooks.SetName);
  InitExceptionHandling();
  initMimeTable();
  InitTerminateProc();

  FThemeManager = plat::NewObject<TZolThemeManager>();
  newFileRoad();
  FSettings.Title = "New Application";
  FSettings.Port = 8077;
  FSettings.AjaxTimeout = 30000;
  FSettings.SessionTimeout = 600000;
  FSettings.UseGlobalImageCache = true;
  FSettings.FaviconOptions = {foVisible, foLocalCache};
  FSettings.BGColor = 8404992;
  FSettings.BGColorLogin = 16777215;
}

void TZolGUIServerModule::initLogger() {
  FLogger->SetPath("log\\");
  FLogger->SetModuleName(FProcessName);
  FLogger->SetModuleNameInPath(true);
  FLogger->SetModuleId(FNodeId);
}

void TZolGUIServerModule::newNodeCommands() {
  TZolNodeCommands::TSetup setup;
  setup.NodeMode = [this] { return FNodeMode; };
  setup.NodeId = [this] { return FNodeId; };
  setup.SessionList = [this] { return SessionList(); };
  setup.ZolVersion = [this] { return FZolGUIVersion; };
  setup.ExtVersion = [this] { return ExtJSVersion(); };
  setup.Terminate = [this] { SetTerminated(true); };
  setup.Log = [this](const std::string& Line) {
    if (FLogger)
      FLogger->AddLog(Line);
  };
  FNodeCommands = std::make_unique<TZolNodeCommands>(std::move(setup));
}

void TZolGUIServerModule::initMimeTable() {
  FMimeTable = TZolFileRoad::NewMimeTable();
}

void TZolGUIServerModule::InitTerminateProc() {
  // One line for the process, however many modules it makes.
  if (!gTerminateProcAdded.exchange(true))
    plat::AddExitProc(&ZolTerminate);
}

void TZolGUIServerModule::InitExceptionHandling() {
  std::lock_guard g(gHookLock);
  FExceptionHandlingInstalled = true;
  if (gModuleInited++ == 0) {
    gSavedHandleException = plat::ApplicationHandleException();
    plat::SetApplicationHandleException(plat::TNotifyEvent(this, &TZolGUIServerModule::AppHandleException));
  }
}

void TZolGUIServerModule::DoneExceptionHandling() {
  std::lock_guard g(gHookLock);
  if (!FExceptionHandlingInstalled)
    return;
  FExceptionHandlingInstalled = false;
  if (--gModuleInited == 0) {
    plat::SetApplicationHandleException(gSavedHandleException);
    gSavedHandleException.Clear();
  } else if (plat::ApplicationHandleException().Target() == this) {
    // The hook must not outlive its module; the next module in line takes it over.
    if (TZolGUIServerModule* other = ZolGlobalServer(); other && other != this)
      plat::SetApplicationHandleException(
          plat::TNotifyEvent(other, &TZolGUIServerModule::AppHandleException));
    else
      plat::SetApplicationHandleException(gSavedHandleException);
  }
}

void TZolGUIServerModule::InitRTLExceptionHandling() {
  if (plat::TApplication* app = plat::Application())
    app->OnException = plat::TExceptionEvent(this, &TZolGUIServerModule::H_OnVCLException);
}

void TZolGUIServerModule::PatchBrindleNodeService() {
  if (plat::TApplication* app = plat::Application()) {
    app->SetRunProc(&TZolPatchTApp::NodeRun);
    app->SetOnStopSignal([this] { onStopSignal(); });
  }
}

void TZolGUIServerModule::onStopSignal() {
  SetTerminated(true);
}

void TZolGUIServerModule::logLine(const std::string& Message) {
  if (FLogger)
    FLogger->AddLog(ClassName(), Message);
}

// Sessions store their pages' files in the cache and uploads go to the temp folder: a folder that
// refuses files is said at start, where whoever runs the server looks, not first in a user's
// failed request. The server still starts: space may come back.
void TZolGUIServerModule::checkWritableFolders() {
  const std::pair<const char*, std::string> folders[] = {{"cache", GetGlobalCachePath()},
                                                         {"temp", GetTempFolderPath()}};
  for (const auto& [kind, folder] : folders)
    if (const int error = plat::CheckFolderWritable(folder); error != 0)
      logLine(std::string("The ") + kind + " folder \"" + plat::ToNativePath(folder) +
              "\" cannot be written: " + plat::SysErrorMessage(error));
}

// Copies of one program started from one folder share its cache and its log, and each empties
// its cache at start and at its end; so before a copy writes or erases anything it makes sure
// that no running copy uses them. The port is no sign of that: another copy may listen on
// another port, and a port may be taken by some other program. Nor is the cache folder itself:
// it may not exist yet, or not be makeable for now (a read-only or immutable folder), and a copy
// that could not hold it would serve beside a running one and later empty the folders that one
// made. So the hold is on the program's folder, which exists while the program runs, under the
// cache folder's name. A node's cache lies in the program's cache folder, which a copy that is no
// node empties whole: such a copy holds the name whole, and a node holds its id, which nodes of
// other ids share the name with. A copy whose folder cannot be opened holds nothing: it starts,
// and never empties a cache.
void TZolGUIServerModule::takeCacheFolders() {
  InitPath();
  const int part = FNodeId >= 0 ? FNodeId : plat::FolderHold::Whole;
  int heldBy = part;
  const int error = FCacheHold.Take(plat::ToNativePath(FStartPath), FProcessNameCache, part, &heldBy);
  if (error == EWOULDBLOCK) {
    const std::string folder =
        plat::ToNativePath(heldBy == plat::FolderHold::Whole
                               ? TranslateFullPath(GetGlobalCacheRootPath(), FProcessNameCache + "\\", true)
                               : GetGlobalCachePath());
    FLogger->SetEnabled(false);
    gLogOfAnotherCopy = true;
    throw EZolGUIException("Another copy of " + FProcessName + " is running on the folder \"" + folder +
                           "\"; this copy ends and leaves that copy's files alone.");
  }
  FCacheTaken = error == 0;
  gLogOfAnotherCopy = false;
}

void TZolGUIServerModule::PostInit() {
  try {
    FDebugMode = debuggerAttached();
    FLogger->AddLog(kOpeningLine);
    logLine("Server First Init.");
    if (FDebugMode)
      logLine("Debug Mode = ON");
    if (FNodeMode)
      logLine("Node Id = " + std::to_string(FNodeId));
    for (const std::string& note : CommandLineNotes())
      logLine(note);

    FAdmission->WhiteIPList()->SetText(plat::Trim(FAdmission->WhiteIPList()->Text()));
    InitPath();
    ZolExtJSVersion = FExtJSVersion;
    FExtJSSig = "/ext-" + FExtJSVersion + "/";
    // Theme names are checked against the sheets below the running module's folders.
    SetThemeRootsProvider([] {
      TZolThemeRoots roots;
      if (TZolGUIServerModule* srv = ZolServerInstance()) {
        roots.ExtFullPath = srv->ExtFullPath();
        roots.ZolPackagesFullPath = srv->ZolPackagesFullPath();
        roots.TouchFullPath = srv->TouchFullPath();
      }
      return roots;
    });
    if (!FSettings.ServerRoot.empty())
      SetServerRoot(TranslateFullPath(FStartPath, FSettings.ServerRoot, true));
    FLogger->SetEnabled(FServerLogger->Enabled());

    FThreadTimer = plat::NewComponent<TZolThreadTimer>(this);
    FThreadTimer->SetInterval(5000);
    FThreadTimer->SetOnTimer(nullptr);
    FThreadTimer->SetEnabled(FNodeMode);

    if (!FSettings.Options.Contains(soDontLoadJQueryLib))
      ZolAddJSLibrary(kJQueryLibrary, false, {zpoFolderZol, zpoPlatformBoth, zopAddFirst});
    if (FSettings.Options.Contains(soAllowSessionRecording))
      FMimeTable->AddMimeType("urc", "text/record");

    InitRTLExceptionHandling();

    plat::ForceDirectories(plat::ToNativePath(GetCacheFolderPath()));
    std::string globalCache = GetGlobalCachePath();
    if (plat::DirectoryExists(plat::ToNativePath(globalCache))) {
      int deleted = FCacheTaken ? EmptyGlobalCacheFolder(FEraseSessionFoldersOnly) : 0;
      if (deleted > 0)
        logLine("Global Cache Folder Erased. <" + std::to_string(deleted) + "> Files deleted.");
    } else {
      plat::ForceDirectories(plat::ToNativePath(GetGlobalCacheRootPath()));
      plat::ForceDirectories(plat::ToNativePath(globalCache));
    }
    for (const std::string& folder :
         {GetGlobalResourceCachePath(), GetTempFolderPath(), GetFilesFolderPath()})
      plat::ForceDirectories(plat::ToNativePath(folder));
    checkWritableFolders();
    // A disk that cannot take the icon now is named above; the rest of the start goes on.
    try {
      CreateAppIcon();
    } catch (...) {
      FLogger->AddLog("PostInit", ExceptionLogMessage(std::current_exception()));
    }

    if (FNodeMode) {
      FHTTPServerOptions->SetMaxPoolSize(240);
      if (FNodeMaxSessions > 0)
        FServerLimits->SetMaxSessions(FNodeMaxSessions);
      logLine("Node MaxSessions = " + std::to_string(FServerLimits->MaxSessions()));
    }
  } catch (const std::exception& e) {
    FLogger->AddLog("PostInit", e.what());
  } catch (...) {
    FLogger->AddLog("PostInit", ExceptionLogMessage(std::current_exception()));
  }
}

// ---------------------------------------------------------------------------------------------
// Running and ending

void TZolGUIServerModule::SetTerminated(bool Value) {
  FTerminated = Value;
  if (plat::TApplication* app = plat::Application()) {
    app->PostMessage();
    if (FNoGUI)
      app->Terminate();
  }
}

std::string TZolGUIServerModule::ServingState() const {
  if (NotActive())
    return "paused";
  const IZolSessionList* list = SessionList();
  return list && list->IsPurged() ? "purged" : "serving";
}

std::string TZolGUIServerModule::ListenerFailure() const {
  ZolLockGuard g(FServerLock);
  return FListenerFailure;
}

void TZolPatchTApp::NodeRun() {
  plat::AddExitProc(&ZolDoneApplication);
  gSaveExitProc = plat::ExitProc();
  plat::SetExitProc(&ZolExitProc);
  plat::TApplication* app = plat::Application();
  if (TZolGUIServerModule* srv = ZolGlobalServer(); srv && app) {
    // Said first: a value not taken may be why the listener failed.
    for (const std::string& note : srv->CommandLineNotes())
      std::fprintf(stderr, "%s: %s\n", srv->ProcessName().c_str(), note.c_str());
    // A server that cannot listen would run on serving nothing; the program ends instead and
    // says why.
    std::string failure = srv->ListenerFailure();
    if (!failure.empty()) {
      std::fprintf(stderr, "%s: %s\n", srv->ProcessName().c_str(), failure.c_str());
      plat::ExitCode = 1;
      srv->SetTerminated(true);
    }
    // The server serves on, but an operator learns now why its pages would never load; said
    // whenever it listens, also when an end was asked for before this loop began.
    if (failure.empty()) {
      if (const std::string missing = srv->MissingBrowserFiles(); !missing.empty()) {
        srv->Logger()->AddLog(srv->ClassName(), missing);
        std::fprintf(stderr, "%s: %s\n", srv->ProcessName().c_str(), missing.c_str());
      }
    }
    if (!srv->Terminated()) {
      if (TServerForm* status = ServerForm())
        status->Started();
      if (TZolServiceStatus* service = srv->ServiceStatus())
        service->Started();
    }
    while (!srv->Terminated()) {
      try {
        app->HandleMessage();
      } catch (...) {
        srv->HandleException(app, std::current_exception(), "", true);
      }
      plat::Sleep(1);
    }
  }
  plat::Sleep(500);
}

void ZolExitProc() {
  TZolGUIServerModule* srv = ZolGlobalServer();
  if (srv && !srv->Terminated()) {
    // Code of a session ended the program: the end is refused and the server goes on.
    const std::string message = "Unexpected attempt to terminate server application with Exit Code: " +
                                std::to_string(plat::ExitCode.load());
    try {
      if (TZolGUISession* session = ZolSession())
        session->Alert(message);
    } catch (...) {
    }
    try {
      if (TZolLogger* logger = srv->Logger())
        logger->AddLog("Exit", message);
    } catch (...) {
    }
    plat::ExitCode = 0;
    plat::SetExitProc(&ZolExitProc);
    plat::Abort();
  }
  plat::SetExitProc(gSaveExitProc);
}

void ZolDoneApplication() {
  if (TServerForm* status = ServerForm())
    status->Free();
  if (TZolGUIServerModule* srv = gZolGlobalServer.exchange(nullptr))
    srv->Free();
}

void ZolTerminate() {
  if (gLogOfAnotherCopy.load())
    return;
  TZolLogger* logger = plat::NewComponent<TZolLogger>(nullptr);
  try {
    logger->SetRootPath(GetModulePath());
    logger->SetPath("log\\");
    logger->SetModuleName(plat::ExtractFileName(GetLibraryName()));
    logger->SetModuleId(zolProcessNodeId.load());
    logger->SetModuleNameInPath(true);
    logger->AddLog("Terminated", "Exit Code: " + std::to_string(plat::ExitCode.load()));
  } catch (...) {
  }
  logger->Free();
}

void TZolGUIServerModule::guarded(const std::function<void()>& Work) {
  try {
    Work();
  } catch (const std::exception& e) {
    logLine(e.what());
  } catch (...) {
    logLine(ExceptionLogMessage(std::current_exception()));
  }
}

void TZolGUIServerModule::BeforeDestructionTasks() {
  if (!FNodeMode)
    plat::IsConsole = false;
  SetZolServerInstance(this);
  FNotActive = true;
  if (plat::TApplication* app = plat::Application())
    app->SetOnStopSignal(nullptr);
  plat::FreeAndNil(FServiceStatus);
  if (FThreadTimer)
    FThreadTimer->SetEnabled(false);
  logLine("Shutting Down Server.");
  guarded([this] {
    if (OnBeforeShutdown.Assigned())
      OnBeforeShutdown(this);
  });
  guarded([this] { ShutDownWebServer(); });
  guarded([this] { plat::FreeAndNil(FSessionManager); });
}

void TZolGUIServerModule::DoDestroy() {
  BeforeDestructionTasks();
  inherited::DoDestroy();
}

void TZolGUIServerModule::freeOwned() {
  FFileRoad.reset();
  plat::FreeAndNil(FMimeTable);
  plat::FreeAndNil(FConnectionFailureRecovery);
  if (FModuleRegStarted) {
    FModuleRegStarted = false;
    if (TZolModuleRegHooks hooks = moduleRegHooks(); hooks.Done)
      hooks.Done();
  }
  SetZolServerInstance(nullptr);
  // A module that never learnt its folder must not empty a folder relative to wherever the
  // process happens to run, nor one that it did not find free: another copy's.
  if (FCacheTaken && !FStartPath.empty() && FCommandLines)
    EmptyGlobalCacheFolder(FEraseSessionFoldersOnly);
  plat::FreeAndNil(FServerLogger);
  plat::FreeAndNil(FHTTPServerOptions);
  plat::FreeAndNil(FThemeManager);
  FModuleClassList.clear();
  plat::FreeAndNil(FServerMessages);
  plat::FreeAndNil(FSSL);
  plat::FreeAndNil(FCommandLines);
  plat::FreeAndNil(FStringCache);
  DoneExceptionHandling();
  plat::FreeAndNil(FExOptions);
  plat::FreeAndNil(FISAPIOptions);
  plat::FreeAndNil(FResources);
  plat::FreeAndNil(FBindings);
  plat::FreeAndNil(FCustomFiles);
  plat::FreeAndNil(FCustomCSS);
  plat::FreeAndNil(FCustomMeta);
  FNodeCommands.reset();
  FAdmission.reset();
  plat::FreeAndNil(FServerStats);
  plat::FreeAndNil(FCompressUtil);
  plat::FreeAndNil(FServerLimits);
}

void TZolGUIServerModule::Destroy() {
  // A module freed without the program's exit procedures takes its status along.
  if (TServerForm* status = ServerForm(); status && status->Module() == this)
    status->Free();
  SetZolServerInstance(this);
  plat::FreeAndNil(FServiceStatus);
  if (plat::TApplication* app = plat::Application()) {
    app->SetOnStopSignal(nullptr);
    if (app->OnException.Target() == this)
      app->OnException.Clear();
  }
  try {
    // A module whose construction failed never ran the shutdown tasks.
    if (FWebServer)
      ShutDownWebServer();
    plat::FreeAndNil(FSessionManager);
    DestroyComponents();
    FThreadTimer = nullptr;
    freeOwned();
  } catch (const std::exception& e) {
    logLine(e.what());
  } catch (...) {
    logLine(ExceptionLogMessage(std::current_exception()));
  }
  logLine("Server Shutdown Completed.");
  if (FLogger)
    FLogger->AddLog(kClosingLine);
  try {
    plat::FreeAndNil(FLogger);
  } catch (...) {
  }
  // Held until nothing more is written or erased below the folders.
  FCacheHold.Release();
  TZolGUIServerModule* self = this;
  gZolGlobalServer.compare_exchange_strong(self, nullptr);
  if (tZolServerInstance == this)
    tZolServerInstance = nullptr;
  inherited::Destroy();
}

// ---------------------------------------------------------------------------------------------
// Exceptions

std::string TZolGUIServerModule::ExceptionLogMessage(std::exception_ptr E) {
  const plat::TExceptionText text = plat::DescribeException(E);
  const std::string addr = "$" + plat::IntToHex(0, 8);
  switch (text.Kind) {
  case plat::TExceptionText::ekNone:
    return "Exception Object is nil";
  case plat::TExceptionText::ekForeign:
    return "Exception at " + addr;
  default:
    return text.ClassName + " : " + text.Message + " : Addr: " + addr;
  }
}

bool TZolGUIServerModule::HandleException(plat::TObject* Sender, std::exception_ptr E,
                                          const std::string& Source, bool Flag) {
  if (!E)
    E = std::current_exception();
  ExceptionKind kind = E ? classify(E) : ExceptionKind::Other;
  if (kind == ExceptionKind::Abort)
    return true;
  bool handled = false;
  if (kind != ExceptionKind::Framework && kind != ExceptionKind::HttpLayer) {
    if (TZolAuxExceptionHandler aux = ZolAuxExceptionHandler.load()) {
      try {
        ZolLockGuard g(FServerLock);
        aux(this, Sender, E, Flag, handled);
      } catch (...) {
        LogException(this, std::current_exception(), "TZolGUIServerModule.HandleException");
      }
    }
  }
  if (OnException.Assigned()) {
    try {
      if (auto* mainModule = plat::ObjectAs<TZolGUIMainModule>(Sender)) {
        // The handler works in the failing session, whatever thread reports the exception.
        auto* app = plat::ObjectAs<TZolGUIApplication>(mainModule->ZolApplication());
        TZolThreadScopeGuard scope(app ? app->ZolSession() : nullptr);
        OnException(mainModule, E, handled);
      } else {
        OnException(nullptr, E, handled);
      }
    } catch (const plat::EAbort&) {
      // Silent, as everywhere: a refused end of the program stops the handler this way.
    } catch (...) {
      LogException(this, std::current_exception(), "TZolGUIServerModule.HandleException");
    }
  }
  LogException(Sender ? Sender : this, E, Source);
  return handled;
}

void TZolGUIServerModule::LogException(plat::TObject* Sender, std::exception_ptr E,
                                       const std::string& Source) {
  try {
    if (!E)
      E = std::current_exception();
    if (E) {
      TZolLoggerOptions options = FServerLogger ? FServerLogger->Options() : TZolLoggerOptions{};
      ExceptionKind kind = classify(E);
      if (kind == ExceptionKind::Session && !options.Contains(logSessionExceptions))
        return;
      if (kind == ExceptionKind::HttpLayer && !options.Contains(logIndyExceptions))
        return;
    }
    std::string message = ExceptionLogMessage(E);
    std::string source = Source;
    if (auto* mainModule = plat::ObjectAs<TZolGUIMainModule>(Sender))
      source += (Source.empty() ? "" : "-") + mainModule->GetRemoteAddress();
    if (FLogger)
      FLogger->AddLog(source, message);
    ZolLockGuard g(FServerLock);
    FLastExceptionMessage = message;
  } catch (...) {
    // The handler of last resort has nowhere to report its own failure.
  }
}

std::string TZolGUIServerModule::LastExceptionMessage() const {
  ZolLockGuard g(FServerLock);
  return FLastExceptionMessage;
}

void TZolGUIServerModule::AppHandleException(plat::TObject* Sender) {
  HandleException(Sender, std::current_exception(), "", true);
}

void TZolGUIServerModule::H_OnVCLException(plat::TObject* Sender, std::exception_ptr E) {
  (void)Sender;
  if (plat::GetCurrentThreadId() != plat::MainThreadID())
    HandleException(this, E, "Unhandled Web", true);
  else if (!HandleException(nullptr, E, "H_OnVCLException", true))
    if (TServerForm* status = ServerForm()) {
      status->ClearLine();
      if (plat::TApplication* app = plat::Application())
        app->ShowException(E);
    }
}

void TZolGUIServerModule::H_OnIndyException(plat::TIdContext* AContext, const plat::Exception& AException) {
  std::exception_ptr e = pointerTo(AException);
  if (classify(e) == ExceptionKind::HttpLayer)
    LogException(AContext, e, "Indy");
  else
    HandleException(this, e, "Indy", false);
}

void TZolGUIServerModule::H_OnIndyListenException(plat::TIdSocketHandle*, const plat::Exception& AException) {
  if (zolGetTimePassed(FLastListenExpTime, 500))
    LogException(nullptr, pointerTo(AException), "IndyListen");
}

// ---------------------------------------------------------------------------------------------
// Unit

void initializeZolGUIServer() {
  if (gUnitCounter-- != 0)
    return;
  plat::IsMultiThread = true;
  SetZolTimerServerHooks({&timerServerInstance, &timerSetServerInstance, &timerHandleException});
  SetZolAsyncRequestHook(&moduleAsyncRequest);
  SetZolResourceCacheHook(&moduleResourceCache);
}

void finalizeZolGUIServer() {
  if (++gUnitCounter != 0)
    return;
  SetZolTimerServerHooks({});
  SetZolAsyncRequestHook(nullptr);
  SetZolResourceCacheHook(nullptr);
}

} // namespace zol
