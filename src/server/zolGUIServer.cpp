// The server module's settings: setters with their normalisation, the framework roots and the
// folders derived from them. The option objects are in zolGUIServerOptions.cpp.
#include "server/zolGUIServer.h"

#include "bridge/zolStrUtils.h"
#include "components/zolGUIUtils.h"
#include "platform/http/SocketHandle.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/Published.h"
#include "platform/streaming/Reader.h"
#include "server/zolGUIConst.h"
#include "server/zolLogger.h"
#include "server/zolWinUtils.h"

#include <algorithm>
#include <fstream>

namespace zol {

// The published settings in their published order; a setting equal to its default is not stored.
PLAT_IMPLEMENT_PUBLISHED(TZolGUIServerModule, plat::TDataModule) {
  using T = TZolGUIServerModule;
  // Builds a Stored predicate for a string setting: the setting is written only when its getter's
  // value differs from Default under plain std::string comparison. For example, FilesFolder
  // "files\" is skipped, while "data\" and "Files\" are both stored.
  auto differs = [](const std::string& (T::*Get)() const, const char* Default) {
    return [Get, Default](const T& m) { return (m.*Get)() != Default; };
  };
  P.Property("Enabled", &T::Enabled, &T::SetEnabled).Default(true);
  P.Property("AutoCoInitialize", &T::AutoCoInitialize, &T::SetAutoCoInitialize).Default(false);
  P.Property("CacheFolder", &T::CacheFolder, &T::SetCacheFolder);
  P.Property("FilesFolder", &T::FilesFolder, &T::SetFilesFolder).Stored(differs(&T::FilesFolder, "files\\"));
  P.Property("TempFolder", &T::TempFolder, &T::SetTempFolder);
  P.Property("ExtRoot", &T::ExtRoot, &T::SetExtRoot).Stored(differs(&T::ExtRoot, "[ext]\\"));
  P.Property("ZolRoot", &T::ZolRoot, &T::SetZolRoot).Stored(differs(&T::ZolRoot, "[zol]\\"));
  P.Property("ZolPackagesRoot", &T::ZolPackagesRoot, &T::SetZolPackagesRoot)
      .Stored(differs(&T::ZolPackagesRoot, "[zolpack]\\"));
  P.Property("ServerRoot", &T::ServerRoot, &T::SetServerRoot);
  P.Property("SessionTimeout", &T::SessionTimeout, &T::SetSessionTimeout).Default(600000);
  P.Property("IdleTimeoutSecs", &T::IdleTimeoutSecs, &T::SetIdleTimeoutSecs).Default(0);
  P.Property("Port", &T::Port, &T::SetPort).Default(8077);
  P.Property("Title", &T::Title, &T::SetTitle);
  P.Property("BGColor", &T::BGColor, &T::SetBGColor).Type(plat::TColorTypeInfo()).Default(8404992);
  P.Property("BGColorLogin", &T::BGColorLogin, &T::SetBGColorLogin)
      .Type(plat::TColorTypeInfo())
      .Default(16777215);
  P.Property("CharSet", &T::CharSet, &T::SetCharSet).Stored(differs(&T::CharSet, "utf-8"));
  P.Property("FaviconOptions", &T::FaviconOptions, &T::SetFaviconOptions)
      .Default(TZolFaviconOptions{foVisible, foLocalCache});
  P.Property("AjaxTimeout", &T::AjaxTimeout, &T::SetAjaxTimeout).Default(30000);
  P.Property("AsyncRequest", &T::AsyncRequest, &T::SetAsyncRequest).Default(true);
  P.Property("DefaultImageFormat", &T::DefaultImageFormat, &T::SetDefaultImageFormat).Default(cfJpeg);
  P.Property("UseGlobalImageCache", &T::UseGlobalImageCache, &T::SetUseGlobalImageCache).Default(true);
  P.Property("SuppressErrors", &T::SuppressErrors, &T::SetSuppressErrors);
  P.Property("Bindings", &T::Bindings, &T::SetBindings);
  P.Property("BlockedIPList", &T::BlockedIPList, &T::SetBlockedIPList);
  P.Property("WhiteIPList", &T::WhiteIPList, &T::SetWhiteIPList);
  // Stored(false) keeps ExtJSVersion out of every written resource; its getter returns
  // ZolExtJSVersion whatever this module holds, so a stored value would add nothing.
  P.Property("ExtJSVersion", &T::ExtJSVersion, &T::SetExtJSVersion).Stored(false);
  // Registered with a getter alone, so the streaming system gets no setter for ZolGUIVersion.
  P.Property("ZolGUIVersion", &T::ZolGUIVersion);
  P.Property("MainFormDisplayMode", &T::MainFormDisplayMode, &T::SetMainFormDisplayMode).Default(mfWindow);
  P.Property("AllowMultiIP", &T::AllowMultiIP, &T::SetAllowMultiIP).Default(true);
  P.Property("MaxShadowSessionsPerIP", &T::MaxShadowSessionsPerIP, &T::SetMaxShadowSessionsPerIP).Default(0);
  P.Property("ShadowSessionGraceSecs", &T::ShadowSessionGraceSecs, &T::SetShadowSessionGraceSecs).Default(15);
  P.Property("CustomFiles", &T::CustomFiles, &T::SetCustomFiles);
  P.Property("CustomCSS", &T::CustomCSS, &T::SetCustomCSS);
  P.Property("CustomMeta", &T::CustomMeta, &T::SetCustomMeta);
  P.Property("ServerMessages", &T::ServerMessages, &T::SetServerMessages);
  P.Property("ISAPIOptions", &T::ISAPIOptions, &T::SetISAPIOptions);
  P.Property("AllowWebMonitor", &T::AllowWebMonitor, &T::SetAllowWebMonitor).Default(true);
  P.Property("ExtLocale", &T::ExtLocale, &T::SetExtLocale).Stored(differs(&T::ExtLocale, "[Auto]"));
  P.Property("Compression", &T::Compression, &T::SetCompression);
  P.Property("ServerLimits", &T::ServerLimits, &T::SetServerLimits);
  P.Property("SSL", &T::SSL, &T::SetSSL);
  P.Property("Options", &T::Options, &T::SetOptions)
      .Default(TZolServerOptions{soAutoPlatformSwitch, soWipeShadowSessions});
  P.Property("ExOptions", &T::ExOptions, &T::SetExOptions);
  P.Property("ServerLogger", &T::ServerLogger, &T::SetServerLogger);
  P.Property("ConnectionFailureRecovery", &T::ConnectionFailureRecovery, &T::SetConnectionFailureRecovery);
  P.Property("UrlPath", &T::UrlPath, &T::SetUrlPath);
  P.Property("UrlReferer", &T::UrlReferer, &T::SetUrlReferer);
  P.Property("HTTPServerOptions", &T::HTTPServerOptions, &T::SetHTTPServerOptions);
  // Events pass the same member as reader and writer: the handler field is read and assigned
  // directly, with no setter logic.
  P.Property("OnBeforeInit", &T::OnBeforeInit, &T::OnBeforeInit);
  P.Property("OnException", &T::OnException, &T::OnException);
  P.Property("OnControlPanelLogin", &T::OnControlPanelLogin, &T::OnControlPanelLogin);
  P.Property("OnHTTPCommand", &T::OnHTTPCommand, &T::OnHTTPCommand);
  P.Property("OnHTTPDocument", &T::OnHTTPDocument, &T::OnHTTPDocument);
  P.Property("OnBeforeShutdown", &T::OnBeforeShutdown, &T::OnBeforeShutdown);
  P.Property("ZolMobileRoot", &T::ZolMobileRoot, &T::SetZolMobileRoot)
      .Stored(differs(&T::ZolMobileRoot, "[zolm]\\"));
}

// Settings that older resources hold; they are read and never written.
void TZolGUIServerModule::DefineProperties(plat::TFiler* Filer) {
  // The inherited definitions come first so the base class's own properties still load; the legacy
  // entries below only add readers.
  inherited::DefineProperties(Filer);
  // The value is read and dropped so that the reader moves past it and the next property in an
  // older resource still lines up.
  Filer->DefineProperty(
      "StandAloneServer", [](plat::TReader* Reader) { Reader->ReadBoolean(); }, nullptr, false);
  // Older resources kept these messages on the module itself; they are routed into
  // FServerMessages, so that object must exist before a resource is loaded.
  Filer->DefineProperty(
      "LoadingMessage",
      [this](plat::TReader* Reader) { FServerMessages->SetLoadingMessage(Reader->ReadString()); }, nullptr,
      false);
  Filer->DefineProperty(
      "UnavailableErrMsg",
      [this](plat::TReader* Reader) { FServerMessages->SetUnavailableErrMsg(Reader->ReadString()); }, nullptr,
      false);
}

namespace {

// Returns the trimmed first line, or "" when the file cannot be opened or has no line. A missing
// file and an empty one look the same to the caller.
std::string readFirstLine(const std::string& FileName) {
  std::ifstream in(plat::ToNativePath(FileName));
  std::string line;
  if (!in || !std::getline(in, line))
    return "";
  return plat::Trim(line);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Folder and root settings

// A folder setting ends with the delimiter of its own form: "\" for Windows-form values (the
// form resources are written so), "/" for a value written in POSIX form.
std::string TZolGUIServerModule::addFolderDelimiter(const std::string& Value) const {
  // An empty value stays empty, so a blank root or cache folder never gains a lone delimiter; a
  // value that already ends in either delimiter is kept as it is.
  if (Value.empty() || Value.back() == '\\' || Value.back() == '/')
    return Value;
  // POSIX form needs at least one '/' and no '\'. For example, "web/files" becomes "web/files/",
  // "files" becomes "files\", and "a/b\c" becomes "a/b\c\".
  bool posix = Value.find('/') != std::string::npos && Value.find('\\') == std::string::npos;
  return Value + (posix ? '/' : '\\');
}

// A blank or whitespace-only value gives Default unchanged, so defaults must already carry their
// delimiter. For example, "  " with Default "files\" gives "files\", and " data " gives "data\".
std::string TZolGUIServerModule::folderSetting(const std::string& Value, const char* Default) const {
  std::string v = plat::Trim(Value);
  if (v.empty())
    return Default;
  return addFolderDelimiter(v);
}

void TZolGUIServerModule::SetCacheFolder(const std::string& Value) {
  FSettings.CacheFolder = folderSetting(Value, "");
}

void TZolGUIServerModule::SetFilesFolder(const std::string& Value) {
  FSettings.FilesFolder = folderSetting(Value, "files\\");
}

void TZolGUIServerModule::SetTempFolder(const std::string& Value) {
  FSettings.TempFolder = folderSetting(Value, "temp\\");
}

void TZolGUIServerModule::SetServerRoot(const std::string& Value) {
  FSettings.ServerRoot = folderSetting(Value, "");
}

// Each root setter also re-translates its derived path at once, so ExtFullPath and the others
// follow a change without waiting for InitFolders.
void TZolGUIServerModule::SetExtRoot(const std::string& Value) {
  FSettings.ExtRoot = folderSetting(Value, "[ext]\\");
  FExtPath = TranslateExtRoot(FSettings.ExtRoot);
}

void TZolGUIServerModule::SetZolRoot(const std::string& Value) {
  FSettings.ZolRoot = folderSetting(Value, "[zol]\\");
  FZolPath = TranslateZolRoot(FSettings.ZolRoot);
}

void TZolGUIServerModule::SetZolMobileRoot(const std::string& Value) {
  FSettings.ZolMobileRoot = folderSetting(Value, "[zolm]\\");
  FZolmPath = TranslateZolmRoot(FSettings.ZolMobileRoot);
}

void TZolGUIServerModule::SetZolPackagesRoot(const std::string& Value) {
  FSettings.ZolPackagesRoot = folderSetting(Value, "[zolpack]\\");
  FZolPackagesPath = TranslatePackagesRoot(FSettings.ZolPackagesRoot);
}

std::string TZolGUIServerModule::GetFrameworkDefaultRoot() {
  // The first answer is kept for the module's life, even an empty one; a framework installation
  // that appears later is not seen.
  if (!FFrameworkRootKnown) {
    FFrameworkRoot = zolGUIGetFrameworkDefaultRoot();
    FFrameworkRootKnown = true;
  }
  return FFrameworkRoot;
}

std::string TZolGUIServerModule::ActiveServerRoot() const {
  // An empty ServerRoot means the start folder. A non-empty one is returned as written, not
  // resolved against the start folder as GetCacheFolderPath does.
  return FSettings.ServerRoot.empty() ? FStartPath : FSettings.ServerRoot;
}

std::string TZolGUIServerModule::fullPath(const std::string& Path) const {
  return TranslateFullPath(ActiveServerRoot(), Path, true);
}

// A root names its folder outright, or through a tag: "[name]\" is the versioned folder below
// the framework's installation, "folder\[name]\" the versioned folder below that folder. With no
// installation known, the versioned folder is taken below the server root.
std::string TZolGUIServerModule::TranslateXRoot(const std::string& Root, const std::string& Name,
                                                const std::string& Default) {
  std::string result = plat::Trim(Root);
  std::string tag = "[" + Name + "]";
  // Any root that begins with the tag takes the framework root plus Default and ignores whatever
  // follows the tag.
  if (plat::StartsText(tag, result))
    return GetFrameworkDefaultRoot() + Default;
  // The suffix test expects exactly one character, the delimiter, after the tag, as folderSetting
  // guarantees. Tracing "D:\web\[ext]\" with tag "[ext]" (5 chars): the test reads 5 chars ending
  // one before the last, finds the tag, and keeps "D:\web\" as the folder.
  if (result.size() > tag.size() &&
      plat::SameText(result.substr(result.size() - tag.size() - 1, tag.size()), tag)) {
    std::string folder = result.substr(0, result.size() - tag.size() - 1);
    return addFolderDelimiter(folder) + Default;
  }
  // A root without the tag is returned trimmed and otherwise untouched, so a plain folder names
  // the exact folder with no version added.
  return result;
}

std::string TZolGUIServerModule::TranslateExtRoot(const std::string& Root) {
  return TranslateXRoot(Root, "ext", "ext-" + ExtJSVersion() + "\\");
}

std::string TZolGUIServerModule::TranslateTouchRoot(const std::string& Root) {
  // The touch root shares the "ext" tag and the "ext-" versioned folder, so a tagged touch root
  // resolves to the same folder as a tagged Ext root.
  return TranslateXRoot(Root, "ext", "ext-" + ExtJSVersion() + "\\");
}

std::string TZolGUIServerModule::TranslatePackagesRoot(const std::string& Root) {
  return TranslateXRoot(Root, "zolpack", "zolpackages-" + ExtJSVersion() + "\\");
}

std::string TZolGUIServerModule::TranslateZolRoot(const std::string& Root, const std::string& Version) {
  // An empty Version falls back to FrameWorkversion.
  std::string version = Version.empty() ? FrameWorkversion : Version;
  std::string result = TranslateXRoot(Root, "zol", "zol-" + version + "\\");
  // The versioned folder is checked against the server root through fullPath. When it does not
  // exist, the unversioned "zol\" below the same base is used instead, and no further check is
  // made that this folder exists.
  if (!plat::DirectoryExists(fullPath(result)))
    result = TranslateXRoot(Root, "zol", "zol\\");
  return result;
}

std::string TZolGUIServerModule::TranslateZolmRoot(const std::string& Root, const std::string& Version) {
  std::string version = Version.empty() ? FrameWorkversion : Version;
  std::string result = TranslateXRoot(Root, "zolm", "zolm-" + version + "\\");
  if (!plat::DirectoryExists(fullPath(result)))
    result = TranslateXRoot(Root, "zolm", "zolm\\");
  return result;
}

void TZolGUIServerModule::InitFolders() {
  // Every derived path is recomputed from the stored roots. This needs the start path first,
  // because the zol and zolm checks resolve through ActiveServerRoot.
  FExtPath = TranslateExtRoot(FSettings.ExtRoot);
  FTouchPath = TranslateTouchRoot(FSettings.TouchRoot);
  FZolPath = TranslateZolRoot(FSettings.ZolRoot);
  FZolmPath = TranslateZolmRoot(FSettings.ZolMobileRoot);
  FZolPackagesPath = TranslatePackagesRoot(FSettings.ZolPackagesRoot);
  // Theme version comes last because it reads from ZolPackagesFullPath, which needs
  // FZolPackagesPath set just above.
  InitThemeVersion();
}

void TZolGUIServerModule::InitThemeVersion() {
  std::string version = readFirstLine(ZolPackagesFullPath() + "#version.txt");
  // A first line of "2.3" gives ZolThemeVersion "2.3-" followed by ZolExtJSVersion; a missing or
  // empty version file gives "1.0-" followed by the same.
  FZolThemesVersion = version.empty() ? "1.0" : version;
  ZolThemeVersion = FZolThemesVersion + "-" + ZolExtJSVersion;
}

std::string TZolGUIServerModule::ExtFullPath() const {
  return fullPath(FExtPath);
}
std::string TZolGUIServerModule::TouchFullPath() const {
  return fullPath(FTouchPath);
}
std::string TZolGUIServerModule::ZolFullPath() const {
  return fullPath(FZolPath);
}
std::string TZolGUIServerModule::ZolmFullPath() const {
  return fullPath(FZolmPath);
}
std::string TZolGUIServerModule::ZolPackagesFullPath() const {
  return fullPath(FZolPackagesPath);
}

std::string TZolGUIServerModule::MissingBrowserFiles() const {
  struct File {
    std::string Folder, Name;
  };
  // Ext JS's build of each toolkit, and the framework's scripts with the library they stand on.
  std::vector<File> files = {{ExtFullPath(), "build/ext-all.js"},
                             {ExtFullPath(), "build/ext-modern-all.js"},
                             {ZolFullPath(), "ext-zolcommon-min.js"}};
  // The jQuery file counts as required only while soDontLoadJQueryLib is off.
  if (!FSettings.Options.Contains(soDontLoadJQueryLib))
    files.push_back({ZolFullPath(), kJQueryLibrary});
  std::vector<File> missing;
  for (const File& f : files)
    if (!plat::FileExists(plat::ToNativePath(f.Folder + f.Name)))
      missing.push_back(f);
  // An empty result means every expected file exists.
  if (missing.empty())
    return "";
  std::string text = "The framework's browser files are missing: no \"" + missing[0].Name + "\" in \"" +
                     plat::ToNativePath(missing[0].Folder) + "\"";
  // Only the first missing file is named, and the rest are counted; three missing files read "(and
  // 2 more)".
  if (missing.size() > 1)
    text += " (and " + std::to_string(missing.size() - 1) + " more)";
  return text + ", so every page would stay on its loading message. Run " + zolGUIFrameworkInstallStep() +
         " to lay them out, or set ZOLGUI_HOME to the folder that holds them.";
}

void TZolGUIServerModule::InitPath() {
  // A process path given through SetProcessPath wins over the module's own path.
  FStartPath = FProcessPath.empty() ? GetModulePath() : FProcessPath;
}

void TZolGUIServerModule::SetProcessPath(const std::string& Value) {
  // An empty value clears the override but leaves FStartPath as it was, so only a later InitPath
  // goes back to the module path.
  FProcessPath = Value;
  if (!Value.empty())
    FStartPath = Value;
  if (FLogger)
    FLogger->SetRootPath(FStartPath);
}

void TZolGUIServerModule::SetProcessName(const std::string& Value) {
  FProcessName = Value;
  if (FLogger)
    FLogger->SetModuleName(Value);
  // The cache folder name is the process name in lower case with every dot replaced by an
  // underscore; for example, "App.Exe" gives "app_exe".
  FProcessNameCache =
      plat::StringReplace(plat::AnsiLowerCase(Value), ".", "_", {plat::TReplaceFlag::rfReplaceAll});
}

// The cache and served folders are based on the server root, itself relative to the start folder.
std::string TZolGUIServerModule::GetGlobalCacheRootPath() const {
  // The chain runs: start folder or server root, then CacheFolder, then "cache\", then the process
  // name, then the node.
  return TranslateFullPath(GetCacheFolderPath(), "cache\\", true);
}

std::string TZolGUIServerModule::GetGlobalCachePath() const {
  // The node folder is added only for a node id of 0 or more; id 3 gives "…cache\app_exe\n3\", and
  // id -1 adds nothing.
  std::string node = FNodeId >= 0 ? "n" + std::to_string(FNodeId) + "\\" : "";
  return TranslateFullPath(GetGlobalCacheRootPath(), FProcessNameCache + "\\" + node, true);
}

std::string TZolGUIServerModule::GetGlobalResourceCachePath() const {
  return TranslateFullPath(GetGlobalCachePath(), "res\\", true);
}

std::string TZolGUIServerModule::GetCacheFolderPath() const {
  std::string base =
      FSettings.ServerRoot.empty() ? FStartPath : TranslateFullPath(FStartPath, FSettings.ServerRoot, true);
  return TranslateFullPath(base, FSettings.CacheFolder, true);
}

std::string TZolGUIServerModule::GetTempFolderPath() const {
  return TranslateFullPath(ActiveServerRoot(), FSettings.TempFolder, true);
}

std::string TZolGUIServerModule::GetFilesFolderPath() const {
  return TranslateFullPath(ActiveServerRoot(), FSettings.FilesFolder, true);
}

int TZolGUIServerModule::EmptyGlobalCacheFolder(bool SessionFoldersOnly) {
  // The records folder below the start folder is emptied only outside node mode, and its count is
  // added to the cache folder's count.
  int count = EmptyFolder(GetGlobalCachePath(), false, FLogger, SessionFoldersOnly ? 10 : 0);
  if (!FNodeMode) {
    std::string records = TranslateFullPath(FStartPath, "records\\", true);
    if (plat::DirectoryExists(records))
      count += EmptyFolder(records, false, FLogger, 0);
  }
  return count;
}

// ---------------------------------------------------------------------------------------------
// Other settings

void TZolGUIServerModule::SetIdleTimeoutSecs(int32_t Value) {
  // Values from 1 to 29 are raised to 30, while 0 and negative values are kept as they are. For
  // example, 10 gives 30, 0 gives 0, and -5 gives -5.
  FSettings.IdleTimeoutSecs = (Value > 0 && Value < 30) ? 30 : Value;
}

void TZolGUIServerModule::SetExtLocale(const std::string& Value) {
  if (Value != FSettings.ExtLocale)
    FSettings.ExtLocale = Value;
}

void TZolGUIServerModule::SetUrlPath(const std::string& Value) {
  // Leading and trailing slashes are stripped and one leading slash is put back. For example, "
  // /app/ " gives "/app", "a/b" gives "/a/b", and "///" gives "" with no slash.
  std::string v = plat::Trim(Value);
  size_t first = v.find_first_not_of('/');
  v = first == std::string::npos ? "" : v.substr(first, v.find_last_not_of('/') - first + 1);
  FSettings.UrlPath = v.empty() ? "" : "/" + v;
}

void TZolGUIServerModule::SetShadowSessionGraceSecs(int32_t Value) {
  // A negative grace period is stored as 0.
  FSettings.ShadowSessionGraceSecs = std::max(Value, 0);
}

int32_t TZolGUIServerModule::ShadowSessionBound() const {
  // A tenth of the limit keeps a few addresses from filling a list that nears its kept places with
  // sessions that no browser uses (the admission applies it only there, or without a limit).
  constexpr int32_t kShare = 10, kLeast = 2, kWithoutLimit = 25;
  const int32_t setting = FSettings.MaxShadowSessionsPerIP;
  // A positive setting is used as it is, and a negative one means 0. Only 0 falls through to the
  // bound derived from the session limit.
  if (setting != 0)
    return std::max(setting, 0);
  const int32_t limit = FServerLimits->MaxSessions();
  // For example, MaxSessions 100 gives 10, MaxSessions 15 gives max(1, 2) = 2, and no limit (0 or
  // below) gives 25.
  return limit > 0 ? std::max(limit / kShare, kLeast) : kWithoutLimit;
}

void TZolGUIServerModule::SetUrlReferer(const std::string& Value) {
  // Stored trimmed and in lower case, so later comparisons against it need no case folding of the
  // stored side.
  FSettings.UrlReferer = plat::AnsiLowerCase(plat::Trim(Value));
}

std::string TZolGUIServerModule::ExtJSVersion() const {
  return ZolExtJSVersion;
}

void TZolGUIServerModule::SetBindings(plat::TIdSocketHandles* Value) {
  // These setters hand Value to Assign on the module's own object and keep that object, so
  // pointers already taken from the getters stay valid.
  FBindings->Assign(Value);
}

plat::TStrings* TZolGUIServerModule::BlockedIPList() const {
  // The IP lists belong to FAdmission; the module only forwards to them, so admission and settings
  // see the same lists.
  return FAdmission->BlockedIPList();
}
void TZolGUIServerModule::SetBlockedIPList(plat::TStrings* Value) {
  FAdmission->BlockedIPList()->Assign(Value);
}
plat::TStrings* TZolGUIServerModule::WhiteIPList() const {
  return FAdmission->WhiteIPList();
}
void TZolGUIServerModule::SetWhiteIPList(plat::TStrings* Value) {
  FAdmission->WhiteIPList()->Assign(Value);
}
plat::TStrings* TZolGUIServerModule::CustomFiles() const {
  return FCustomFiles;
}
void TZolGUIServerModule::SetCustomFiles(plat::TStrings* Value) {
  FCustomFiles->Assign(Value);
}
plat::TStrings* TZolGUIServerModule::CustomCSS() const {
  return FCustomCSS;
}
void TZolGUIServerModule::SetCustomCSS(plat::TStrings* Value) {
  FCustomCSS->Assign(Value);
}
plat::TStrings* TZolGUIServerModule::CustomMeta() const {
  return FCustomMeta;
}
void TZolGUIServerModule::SetCustomMeta(plat::TStrings* Value) {
  FCustomMeta->Assign(Value);
}
plat::TStrings* TZolGUIServerModule::CommandLines() const {
  return FCommandLines;
}

void TZolGUIServerModule::SetServerMessages(TZolServerMessages* Value) {
  FServerMessages->Assign(Value);
}
void TZolGUIServerModule::SetISAPIOptions(TZolISAPI* Value) {
  FISAPIOptions->Assign(Value);
}
void TZolGUIServerModule::SetCompression(TZolHTTPCompression* Value) {
  FCompressUtil->Assign(Value);
}
void TZolGUIServerModule::SetServerLimits(TZolGUIServerLimits* Value) {
  FServerLimits->Assign(Value);
}
void TZolGUIServerModule::SetSSL(TZolSSL* Value) {
  FSSL->Assign(Value);
}
void TZolGUIServerModule::SetExOptions(TZolExServerOptions* Value) {
  FExOptions->Assign(Value);
}
void TZolGUIServerModule::SetServerLogger(TZolServerLogger* Value) {
  FServerLogger->Assign(Value);
}
void TZolGUIServerModule::SetConnectionFailureRecovery(TZolConnectionFailureRecovery* Value) {
  FConnectionFailureRecovery->Assign(Value);
}
void TZolGUIServerModule::SetHTTPServerOptions(TZolHTTPServerOptions* Value) {
  FHTTPServerOptions->Assign(Value);
}

// ---------------------------------------------------------------------------------------------
// Command line

void TZolGUIServerModule::readCommandLine() {
  ResolveCommandLines(FCommandLines);
  // The notes are reset on every read, so CommandLineNotes reflects only the latest command line.
  FIgnoredPort.reset();
  FIgnoredNodeId.reset();
  FIgnoredMaxSessions.reset();
  // A value that cannot be used counts as none given, rather than as some other value, and the
  // start names it (CommandLineNotes). Port 0 asks the system for a free one, which the start
  // reports.
  FPortOverride = -1;
  if (FCommandLines->IndexOfName("port") >= 0) {
    const std::string value = FCommandLines->Values("port");
    int port = -1;
    // "port=0" is accepted, while "70000" and "abc" are noted and leave FPortOverride at -1, which
    // means no override.
    if (plat::TryStrToInt(value, port) && port >= 0 && port <= 65535)
      FPortOverride = port;
    else
      FIgnoredPort = value;
  }
  FNodeMode = FCommandLines->Values("mode") == "node";
  // Everything below applies to node mode only; outside it, FIsService, FNodeId and the node
  // settings keep whatever values they had before.
  if (!FNodeMode)
    return;
  FIsService = FCommandLines->Values("service") == "true";
  FNodeId = -1;
  if (FCommandLines->IndexOfName("node_id") >= 0) {
    const std::string value = FCommandLines->Values("node_id");
    int id = -1;
    // A negative id is read as none everywhere.
    if (plat::TryStrToInt(value, id) && id >= 0)
      FNodeId = id;
    else
      FIgnoredNodeId = value;
  }
  FEraseSessionFoldersOnly = true;
  // Node mode always erases only session folders and always restarts a session on timeout,
  // whatever the module's settings say.
  FSettings.Options.Include(soRestartSessionOnTimeout);
  // zolProcessNodeId copies the id process-wide, -1 included.
  zolProcessNodeId = FNodeId;
  FNodeMaxSessions = -1;
  if (FCommandLines->IndexOfName("max_sessions") >= 0) {
    const std::string value = FCommandLines->Values("max_sessions");
    int count = -1;
    // Only a limit from 1 replaces the server module's: 0 and below would leave it in place.
    if (plat::TryStrToInt(value, count) && count > 0)
      FNodeMaxSessions = count;
    else
      FIgnoredMaxSessions = value;
  }
  // Every node runs without a GUI.
  FNoGUI = true;
}

std::vector<std::string> TZolGUIServerModule::CommandLineNotes() const {
  std::vector<std::string> notes;
  // Notes come in a fixed order: port, node id, then sessions. The port note reports
  // FSettings.Port as it is when the notes are asked for, not when the command line was read.
  if (FIgnoredPort)
    notes.push_back("/port=" + *FIgnoredPort + " is not a port number; the server module's port " +
                    std::to_string(FSettings.Port) + " is used");
  if (FIgnoredNodeId)
    notes.push_back("/node_id=" + *FIgnoredNodeId +
                    " is not a node id; the node runs without one, and its session ids name no node");
  if (FIgnoredMaxSessions) {
    const int32_t limit = FServerLimits->MaxSessions();
    notes.push_back("/max_sessions=" + *FIgnoredMaxSessions +
                    " is not a number of sessions from 1; the server module's MaxSessions " +
                    std::to_string(limit) + (limit > 0 ? "" : " (no limit)") + " is used");
  }
  return notes;
}

} // namespace zol
