/*
 * Tests the server module's settings: the defaults after construction with the module resource
 * laid over them, the setters that normalise values, which properties count as stored or default,
 * option objects copied in through the module's setters, the MIME table, root tags resolved to
 * framework folders, the folders made at start, and overrides from the command line. Each test
 * starts from no arguments and a small resource. A test that needs other arguments or another
 * resource must call UseArguments or UseResource before Make, because the module reads both while
 * it is being built. ZOLGUI_HOME points at a folder inside the test's temporary directory, so
 * tagged roots resolve there.
 */
#include "ServerModuleTestSupport.h"
#include "support/SysTestSupport.h"

#include "bridge/ExtHTTPServer.h"
#include "platform/http/MimeTable.h"
#include "platform/http/SocketHandle.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/PropAccess.h"
#include "server/zolGUIConst.h"
#include "server/zolGUISessionManager.h"
#include "server/zolLogger.h"
#include "server/zolThreadTimer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace servertest;
using namespace zol;

namespace {

// The text of a published property, following "Sub.Property" paths through sub-objects.
std::string prop(plat::TObject* Instance, const std::string& Path) {
  // Every part but the last names a sub-object to step into. For "SSL.SSLOptions.CertFile" the
  // loop steps into SSL and then SSLOptions, and CertFile is read from the last object.
  std::vector<std::string> parts = plat::SplitString(Path, ".");
  for (size_t i = 0; i + 1 < parts.size(); ++i)
    Instance = plat::GetObjectProp(Instance, parts[i]);
  // The property comes back as a variant and is turned into text. That is why the expected table
  // lists sets as comma lists, enums by name, booleans as True/False and colours as decimal
  // numbers.
  return plat::VarToStr(plat::GetPropValue(Instance, parts.back()));
}

// Fixture that owns the temporary directory and at most one module, and removes the environment
// override after each test.
class ServerModuleTest : public ::testing::Test {
protected:
  void SetUp() override {
    // An empty argument list keeps any command line from reaching the module unless a test sets
    // one.
    UseArguments({});
    UseResource(ModuleText({"Enabled = False", "Title = 'Test Server'"}));
    // FrameworkHome ends with a slash, so expected paths below append folder names straight onto
    // it.
    FrameworkHome = Dir.Path + "fw/";
    setenv("ZOLGUI_HOME", FrameworkHome.c_str(), 1);
  }
  void TearDown() override {
    // Tests that free the module themselves set Module back to null, so it is never freed twice
    // here.
    if (Module)
      Module->Free();
    unsetenv("ZOLGUI_HOME");
  }
  TTestServerModule* Make() {
    // Builds the module in the test directory from the arguments and resource set so far.
    Module = MakeModule(Dir.Path);
    return Module;
  }

  testsupport::TempDir Dir;
  std::string FrameworkHome;
  TTestServerModule* Module = nullptr;
};

} // namespace

TEST_F(ServerModuleTest, SettingsAfterConstructionAreTheDefaultsOverwrittenByTheResource) {
  Make();
  // Each pair is a published property path and the text expected for it. Title and Enabled come
  // from the resource, and every other value is a constructor default.
  const std::pair<const char*, const char*> expected[] = {
      {"Name", "TestServerModule"},
      {"Enabled", "False"},
      {"Title", "Test Server"},
      {"Port", "8077"},
      {"TempFolder", "temp\\"},
      {"FilesFolder", "files\\"},
      {"CacheFolder", ""},
      {"ExtRoot", "[ext]\\"},
      {"ZolRoot", "[zol]\\"},
      {"ZolMobileRoot", "[zolm]\\"},
      {"ZolPackagesRoot", "[zolpack]\\"},
      {"SessionTimeout", "600000"},
      {"IdleTimeoutSecs", "0"},
      {"BGColor", "8404992"},
      {"BGColorLogin", "16777215"},
      {"CharSet", "utf-8"},
      {"FaviconOptions", "foVisible,foLocalCache"},
      {"AjaxTimeout", "30000"},
      {"AsyncRequest", "True"},
      {"DefaultImageFormat", "cfJpeg"},
      {"UseGlobalImageCache", "True"},
      {"SuppressErrors", ""},
      {"MainFormDisplayMode", "mfWindow"},
      {"AllowMultiIP", "True"},
      {"AllowWebMonitor", "True"},
      {"ExtLocale", "[Auto]"},
      {"Options", "soAutoPlatformSwitch,soWipeShadowSessions"},
      {"UrlPath", ""},
      {"SSL.Enabled", "False"},
      {"SSL.SSLPort", "0"},
      {"SSL.SSLOptions.RootCertFile", "root.pem"},
      {"SSL.SSLOptions.CertFile", "cert.pem"},
      {"SSL.SSLOptions.KeyFile", "key.pem"},
      {"SSL.SSLOptions.Method", "sslvTLSv1_1"},
      {"SSL.SSLOptions.SSLVersions", "sslvTLSv1_1"},
      {"ConnectionFailureRecovery.Enabled", "True"},
      {"ConnectionFailureRecovery.ErrorMessage", "Connection Error"},
      {"ConnectionFailureRecovery.RetryMessage", "Retrying..."},
      {"ConnectionFailureRecovery.TextColor", "11162880"},
      {"ConnectionFailureRecovery.ShowMaskAfterErrorCount", "1"},
      {"ServerLogger.Enabled", "True"},
      {"ServerLogger.Options", "logIndyExceptions,logSessionExceptions"},
      {"HTTPServerOptions.KeepAlive", "True"},
      {"HTTPServerOptions.MaxAliveSecs", "120"},
      {"HTTPServerOptions.MaxPoolSize", "200"},
      {"ServerLimits.ThreadPoolSize", "250"},
      {"ServerLimits.MaxNestedWaits", "32"},
      {"ServerLimits.MaxSessions", "250"},
      {"ServerLimits.MaxRequests", "50"},
      {"ServerLimits.MaxConnections", "500"},
      {"ServerLimits.MaxGDIObjects", "10000"},
      {"ServerLimits.SessionRestrict", "srNone"},
      {"ServerLimits.AntiFloodPerIP", "0"},
      {"ExOptions.XFrameOptions", "zxoDefault"},
      {"Compression.Level", "zcMax"},
      {"Compression.Enabled", "True"},
      {"Compression.Options", "coResponseText,coTextFilesOnly"},
      {"Compression.MinTextSize", "512"},
      {"ISAPIOptions.ThreadPoolsize", "100"},
      {"ServerMessages.LoadingMessage", "Loading..."},
      {"ServerMessages.InvalidSessionMessage", "Invalid session or session Timeout."},
  };
  // The path is streamed on failure, so a mismatch names the setting.
  for (const auto& [path, value] : expected)
    EXPECT_EQ(prop(Module, path), value) << path;
  EXPECT_EQ(Module->BrindleNode()->NodeRecycling()->RecycleAfterSecs(), 3600);
  EXPECT_EQ(Module->BrindleNode()->NodeRecycling()->RecycleAfterIdleSecs(), 300);
  // A fresh module already has one binding, for its port.
  EXPECT_EQ(Module->Bindings()->Count(), 1) << "the listener's own binding for the port";
  EXPECT_FALSE(Module->IsService());
  EXPECT_EQ(Module->NodeId(), -1);
  EXPECT_NE(Module->SessionManager(), nullptr);
}

TEST_F(ServerModuleTest, ResourceValuesOverrideTheDefaults) {
  UseResource(ModuleText({
      "Enabled = False",
      "CacheFolder = 'data\\'",
      "Port = 9123",
      "SessionTimeout = 1000",
      "Options = [soRestartSessionOnTimeout, soAllowSessionRecording]",
      "UrlPath = '/app/'",
      "ServerLimits.MaxSessions = 12",
      "ServerLogger.Options = []",
      "SSL.SSLPassword = 'secret'",
      "BlockedIPList.Strings = ('10.1.1.1' '10.2.2.2')",
  }));
  Make();
  EXPECT_EQ(Module->CacheFolder(), "data\\");
  EXPECT_EQ(Module->Port(), 9123);
  EXPECT_EQ(Module->GetPort(), 9123);
  EXPECT_EQ(Module->SessionTimeout(), 1000);
  EXPECT_EQ(Module->Options(), (TZolServerOptions{soRestartSessionOnTimeout, soAllowSessionRecording}));
  // A trailing slash is dropped from the URL path.
  EXPECT_EQ(Module->UrlPath(), "/app");
  EXPECT_EQ(Module->ServerLimits()->MaxSessions(), 12);
  EXPECT_TRUE(Module->ServerLogger()->Options().Empty());
  EXPECT_EQ(Module->SSL()->SSLPassword(), "secret");
  EXPECT_EQ(Module->BlockedIPList()->CommaText(), "10.1.1.1,10.2.2.2");
  // With soAllowSessionRecording in the options, .urc files get a type. Under the default options
  // the same file is octet-stream.
  EXPECT_EQ(Module->MimeTable()->GetFileMIMEType("take.urc"), "text/record");
}

TEST_F(ServerModuleTest, LegacySettingsOfOlderResourcesStillRead) {
  // These top-level names are read from the resource and land in the ServerMessages sub-object.
  UseResource(ModuleText({"Enabled = False", "StandAloneServer = True", "LoadingMessage = 'Wait...'",
                          "UnavailableErrMsg = 'Gone'"}));
  Make();
  EXPECT_EQ(Module->ServerMessages()->LoadingMessage(), "Wait...");
  EXPECT_EQ(Module->ServerMessages()->UnavailableErrMsg(), "Gone");
}

TEST_F(ServerModuleTest, FolderSettersTrimAndEndWithTheirDelimiter) {
  Make();
  struct Case {
    std::string value, temp, files, cache;
  };
  // A blank or whitespace-only value restores each folder's default: temp\, files\, or empty for
  // the cache. Any other value is trimmed and ends with a delimiter that matches its style, a
  // backslash for "C:\data" and a slash for "/srv/data". A trailing delimiter that is already
  // there is not doubled.
  const Case cases[] = {
      {"  ", "temp\\", "files\\", ""},
      {"", "temp\\", "files\\", ""},
      {"C:\\data", "C:\\data\\", "C:\\data\\", "C:\\data\\"},
      {" D:\\x\\ ", "D:\\x\\", "D:\\x\\", "D:\\x\\"},
      {"/srv/data", "/srv/data/", "/srv/data/", "/srv/data/"},
  };
  for (const Case& c : cases) {
    Module->SetTempFolder(c.value);
    Module->SetFilesFolder(c.value);
    Module->SetCacheFolder(c.value);
    EXPECT_EQ(Module->TempFolder(), c.temp) << "'" << c.value << "'";
    EXPECT_EQ(Module->FilesFolder(), c.files) << "'" << c.value << "'";
    EXPECT_EQ(Module->CacheFolder(), c.cache) << "'" << c.value << "'";
  }
}

TEST_F(ServerModuleTest, SettersNormaliseTheirValues) {
  Make();
  // Idle timeouts from 1 to 29 are raised to 30, so 10 gives 30. Zero, negative values and values
  // of 30 or more are kept as they are.
  for (auto [in, out] : {std::pair{10, 30}, {1, 30}, {29, 30}, {0, 0}, {30, 30}, {45, 45}, {-5, -5}}) {
    Module->SetIdleTimeoutSecs(in);
    EXPECT_EQ(Module->IdleTimeoutSecs(), out) << in;
  }
  // The URL path gets one leading slash and no trailing one, and runs of slashes collapse.
  // "//a/b//" gives "/a/b", and "/" alone gives "".
  for (auto [in, out] : {std::pair<std::string, std::string>{"/app/", "/app"},
                         {" app ", "/app"},
                         {"//a/b//", "/a/b"},
                         {"", ""},
                         {"/", ""}}) {
    Module->SetUrlPath(in);
    EXPECT_EQ(Module->UrlPath(), out) << in;
  }
  // The referer is trimmed and the whole text lowercased, path included.
  Module->SetUrlReferer("  Http://Example.COM/Page  ");
  EXPECT_EQ(Module->UrlReferer(), "http://example.com/page");

  // The setter ignores its argument and the version stays the built-in one, and the property is
  // not stored.
  Module->SetExtJSVersion("9.9.9");
  EXPECT_EQ(Module->ExtJSVersion(), ZolExtJSVersion);
  EXPECT_FALSE(plat::IsStoredProp(Module, plat::FindPropInfo(Module, "ExtJSVersion")));

  Module->SetTitle("");
  // An empty title is read back as a single space.
  EXPECT_EQ(Module->GetTitle(), " ");

  auto* recovery = Module->ConnectionFailureRecovery();
  recovery->SetShowMaskAfterErrorCount(-3);
  // A negative count is clamped to zero.
  EXPECT_EQ(recovery->ShowMaskAfterErrorCount(), 0);

  // A stack size of zero is kept. A non-zero size below 32768 is raised to 32768, so 100 gives
  // 32768, and larger sizes are kept.
  for (auto [in, out] : {std::pair<uint32_t, uint32_t>{0, 0}, {100, 32768}, {32767, 32768}, {65536, 65536}}) {
    Module->ISAPIOptions()->SetThreadStackSize(in);
    EXPECT_EQ(Module->ISAPIOptions()->ThreadStackSize(), out) << in;
  }
}

TEST_F(ServerModuleTest, SettingsThatEqualTheirDefaultsAreNotStored) {
  Make();
  for (const char* name :
       {"FilesFolder", "ExtRoot", "ZolRoot", "ZolMobileRoot", "ZolPackagesRoot", "CharSet", "ExtLocale"})
    EXPECT_FALSE(plat::IsStoredProp(Module, plat::FindPropInfo(Module, name))) << name;
  Module->SetFilesFolder("pub");
  Module->SetExtLocale("de");
  EXPECT_TRUE(plat::IsStoredProp(Module, plat::FindPropInfo(Module, "FilesFolder")));
  EXPECT_TRUE(plat::IsStoredProp(Module, plat::FindPropInfo(Module, "ExtLocale")));
  auto* limits = Module->ServerLimits();
  // MaxSessions defaults to 250, so 251 no longer counts as the default.
  EXPECT_TRUE(plat::IsDefaultPropertyValue(limits, plat::FindPropInfo(limits, "MaxSessions")));
  limits->SetMaxSessions(251);
  EXPECT_FALSE(plat::IsDefaultPropertyValue(limits, plat::FindPropInfo(limits, "MaxSessions")));
}

TEST_F(ServerModuleTest, OptionObjectsCopyTheirValuesThroughTheModulesSetters) {
  Make();
  plat::TAutoFree<TZolGUIServerLimits> limits(plat::NewObject<TZolGUIServerLimits>(nullptr));
  limits->SetMaxRequests(7);
  limits->SetSessionRestrict(srOnePerPC);
  // The setter copies the values into the module's own limits object and does not take the one
  // passed in, so the copy keeps the module as its Server.
  Module->SetServerLimits(limits.get());
  EXPECT_EQ(Module->ServerLimits()->MaxRequests(), 7);
  EXPECT_EQ(Module->ServerLimits()->SessionRestrict(), srOnePerPC);
  EXPECT_EQ(Module->ServerLimits()->Server(), Module) << "the module's object stays its own";

  plat::TAutoFree<TZolSSL> ssl(plat::NewObject<TZolSSL>());
  ssl->SetSSLPort(8443);
  ssl->SSLOptions()->SetCertFile("server.pem");
  Module->SetSSL(ssl.get());
  EXPECT_EQ(Module->SSL()->SSLPort(), 8443);
  EXPECT_EQ(Module->SSL()->SSLOptions()->CertFile(), "server.pem");

  // An object of the wrong class is rejected with a conversion error.
  EXPECT_THROW(Module->SetSSL(reinterpret_cast<TZolSSL*>(limits.get())), plat::EConvertError);
}

TEST_F(ServerModuleTest, MimeTableAddsTheFrameworksTypes) {
  Make();
  // Extension matching ignores case, as ".TTF" and ".RTF" show. A file with no extension or an
  // unknown one gets application/octet-stream.
  const std::pair<const char*, const char*> types[] = {
      {"a.json", "application/json"},
      {"a.csv", "text/csv"},
      {"a.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"a.appcache", "text/cache-manifest"},
      {"a.manifest", "text/cache-manifest"},
      {"a.m4v", "video/mp4"},
      {"a.webm", "video/webm"},
      {"a.svg", "image/svg+xml"},
      {"a.woff2", "text/plain"},
      {"a.TTF", "text/plain"},
      {"a.js", "text/javascript"},
      {"a.mjs", "text/javascript"},
      {"a.png", "image/png"},
      {"a.ico", "image/x-icon"},
      // The framework's own list, its first row for an extension winning.
      {"a.RTF", "text/richtext"},
      {"a.xls", "application/excel"},
      {"a.mocha", "text/javascript"},
      {"a.unknownext", "application/octet-stream"},
      {"noext", "application/octet-stream"},
  };
  for (const auto& [file, type] : types)
    EXPECT_EQ(Module->MimeTable()->GetFileMIMEType(file), type) << file;
  // Without soAllowSessionRecording, recordings get no type of their own.
  EXPECT_EQ(Module->MimeTable()->GetFileMIMEType("a.urc"), "application/octet-stream")
      << "recordings are served only when they are allowed";
}

// The file road and a session's public files give every extension the one type of the
// platform's list.
TEST_F(ServerModuleTest, MimeTableAgreesWithTheFrameworksList) {
  Make();
  // Each extension of the platform's list is checked in lower case and in upper case under a
  // subfolder, against both the module's table and FileType2MimeType.
  for (const auto& [ext, type] : plat::standardMimeTypes()) {
    for (const std::string& file : {"a" + ext, "dir/A" + plat::UpperCase(ext)}) {
      EXPECT_EQ(Module->MimeTable()->GetFileMIMEType(file), type) << file;
      EXPECT_EQ(FileType2MimeType(file), type) << file;
    }
  }
  EXPECT_EQ(Module->MimeTable()->GetFileMIMEType("a.png"), "image/png");
  EXPECT_EQ(FileType2MimeType("a.png"), "image/png");
}

// ---------------------------------------------------------------------------------------------
// Roots and folders

TEST_F(ServerModuleTest, RootsTranslateThroughTheirTags) {
  Make();
  // The ext folder name carries the built-in ExtJS version.
  const std::string ext = "ext-" + ZolExtJSVersion + "\\";
  struct Case {
    std::string root, expected;
  };
  // The tag matches in any case. Text after the tag is dropped, text before it is kept as a
  // prefix, and a leading tag resolves under FrameworkHome. A root with no tag is only trimmed.
  const Case cases[] = {
      {"[ext]\\", FrameworkHome + ext},
      {"[EXT]\\anything", FrameworkHome + ext},
      {"C:\\web\\[ext]\\", "C:\\web\\" + ext},
      {"web\\[ext]\\", "web\\" + ext},
      {"C:\\web\\", "C:\\web\\"},
      {"  /opt/ext/  ", "/opt/ext/"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Module->TranslateExtRoot(c.root), c.expected) << c.root;
  EXPECT_EQ(Module->TranslatePackagesRoot("[zolpack]\\"),
            FrameworkHome + "zolpackages-" + ZolExtJSVersion + "\\");
}

TEST_F(ServerModuleTest, FrameworkFolderFallsBackToTheUnversionedOne) {
  std::filesystem::create_directories(FrameworkHome + "zol-2.0.0.0");
  Make();
  EXPECT_EQ(Module->TranslateZolRoot("[zol]\\", "2.0.0.0"), FrameworkHome + "zol-2.0.0.0\\");
  EXPECT_EQ(Module->TranslateZolRoot("[zol]\\", "3.0.0.0"), FrameworkHome + "zol\\");
  EXPECT_EQ(Module->TranslateZolmRoot("[zolm]\\", "2.0.0.0"), FrameworkHome + "zolm\\");
}

TEST_F(ServerModuleTest, FullPathsResolveAgainstTheServerRoot) {
  Make();
  EXPECT_EQ(Module->StartPath(), Dir.Path);
  EXPECT_EQ(Module->ActiveServerRoot(), Dir.Path);
  Module->SetExtRoot("web\\[ext]\\");
  // Backslashes in the root become slashes in the full path, and the tag expands to ext-<version>.
  EXPECT_EQ(Module->ExtFullPath(), Dir.Path + "web/ext-" + ZolExtJSVersion + "/");
  Module->SetServerRoot(Dir.Path + "root");
  // The server root gets a trailing slash, and relative roots and the temp folder then resolve
  // under it.
  EXPECT_EQ(Module->ActiveServerRoot(), Dir.Path + "root/");
  EXPECT_EQ(Module->ExtFullPath(), Dir.Path + "root/web/ext-" + ZolExtJSVersion + "/");
  EXPECT_EQ(Module->GetTempFolderPath(), Dir.Path + "root/temp/");
  // The default ZolRoot tag keeps resolving under FrameworkHome, whatever the server root is.
  EXPECT_EQ(Module->ZolFullPath(), FrameworkHome + "zol/");
}

TEST_F(ServerModuleTest, ThemeVersionComesFromThePackagesFolder) {
  std::string packages = FrameworkHome + "zolpackages-" + ZolExtJSVersion + "/";
  std::filesystem::create_directories(packages);
  // Only the first line is used, with its spaces trimmed.
  std::ofstream(packages + "#version.txt") << "  3.2  \nnext line\n";
  Make();
  EXPECT_EQ(Module->ZolThemesVersion(), "3.2");
  EXPECT_EQ(ZolThemeVersion, "3.2-" + ZolExtJSVersion);

  std::filesystem::remove(packages + "#version.txt");
  // With the file gone, re-reading falls back to "1.0". The global theme version is always this
  // value joined with the ExtJS version.
  Module->InitThemeVersion();
  EXPECT_EQ(Module->ZolThemesVersion(), "1.0");
  EXPECT_EQ(ZolThemeVersion, "1.0-" + ZolExtJSVersion);
}

TEST(FrameworkDefaultRoot, ComesFromTheEnvironmentElseTheSourceTree) {
  // The environment value gets a trailing slash.
  setenv("ZOLGUI_HOME", "/opt/zolgui", 1);
  EXPECT_EQ(zolGUIGetFrameworkDefaultRoot(), "/opt/zolgui/");
  // An empty value counts as unset, so the root falls back to the source-tree home when that
  // folder exists, and otherwise to "".
  setenv("ZOLGUI_HOME", "", 1);
  std::string fallback = zolGUIGetFrameworkDefaultRoot();
  if (plat::DirectoryExists(ZOL_FRAMEWORK_HOME))
    EXPECT_EQ(fallback, ZOL_FRAMEWORK_HOME);
  else
    EXPECT_EQ(fallback, "") << "no installation: the roots stay relative to the server root";
  // The environment is process-wide, so it is cleared for the tests that follow.
  unsetenv("ZOLGUI_HOME");
}

TEST_F(ServerModuleTest, StartCreatesTheServedFoldersAndEmptiesTheGlobalCache) {
  std::string cache = Dir.Path + "cache/servertest/";
  // The global cache holds one loose file and one session folder with a file inside.
  std::filesystem::create_directories(cache + "a-long-session-folder");
  std::ofstream(cache + "old.png") << "x";
  std::ofstream(cache + "a-long-session-folder/x.js") << "x";
  Make();
  // Start makes the res folder under the cache and the temp and files folders under the server
  // root.
  for (const char* folder : {"cache/servertest/res", "temp", "files"})
    EXPECT_TRUE(std::filesystem::is_directory(Dir.Path + folder)) << folder;
  EXPECT_FALSE(std::filesystem::exists(cache + "old.png"));
  EXPECT_FALSE(std::filesystem::exists(cache + "a-long-session-folder"));
  // The log counts two deleted files, old.png and the x.js inside the removed folder.
  EXPECT_TRUE(
      InOrder(LogLines(Dir.Path), {"[TTestServerModule]:Global Cache Folder Erased. <2> Files deleted."}));
}

// ---------------------------------------------------------------------------------------------
// Command line

TEST_F(ServerModuleTest, CommandLineOverridesLiveInTheirOwnFields) {
  struct Case {
    std::initializer_list<std::string> args;
    uint16_t port;
    bool node;
  };
  // Only the "/name=value" form is read, and the name matches in any case. A value given as a
  // separate argument, a missing slash, non-numeric text and numbers outside 0..65535 leave the
  // port at 8077, while 0 is accepted. The mode must be exactly "node", in any case.
  const Case cases[] = {
      {{"/port=9000"}, 9000, false},    {{"/PORT=9001"}, 9001, false},
      {{"/port", "9002"}, 8077, false}, {{"port=9003"}, 8077, false},
      {{"/port=abc"}, 8077, false},     {{"/port=70000"}, 8077, false},
      {{"/port=-1"}, 8077, false},      {{"/port=0"}, 0, false},
      {{"/mode=node"}, 8077, true},     {{"/Mode=Node"}, 8077, true},
      {{"/mode=nodes"}, 8077, false},   {{"/mode=node", "/port=9004"}, 9004, true},
  };
  for (const Case& c : cases) {
    // Each case builds and frees its own module. Module is reset to null so TearDown does not free
    // it again.
    UseArguments(c.args);
    Make();
    EXPECT_EQ(Module->GetPort(), c.port) << *c.args.begin();
    // An override changes only GetPort. The Port setting itself keeps its value.
    EXPECT_EQ(Module->Port(), 8077) << "the setting itself stays";
    EXPECT_EQ(Module->NodeMode(), c.node) << *c.args.begin();
    Module->Free();
    Module = nullptr;
  }
}

TEST_F(ServerModuleTest, NodeModeTakesItsParameters) {
  // In node mode the id, the service flag and the session limit are applied, restart-on-timeout is
  // switched on, the pool size changes from 200 to 240, and the thread timer is enabled.
  UseArguments({"/mode=node", "/node_id=7", "/service=true", "/max_sessions=12"});
  Make();
  EXPECT_TRUE(Module->NodeMode());
  EXPECT_EQ(Module->NodeId(), 7);
  EXPECT_EQ(zolProcessNodeId.load(), 7);
  EXPECT_TRUE(Module->IsService());
  EXPECT_TRUE(Module->EraseSessionFoldersOnly());
  EXPECT_TRUE(Module->Options().Contains(soRestartSessionOnTimeout));
  EXPECT_EQ(Module->ServerLimits()->MaxSessions(), 12);
  EXPECT_EQ(Module->HTTPServerOptions()->MaxPoolSize(), 240);
  EXPECT_TRUE(Module->ThreadTimer()->GetEnabled());
  // A node's global cache gets its own "n<id>" subfolder.
  EXPECT_EQ(Module->GetGlobalCachePath(), Dir.Path + "cache/servertest/n7/");
  EXPECT_TRUE(InOrder(LogLines(Dir.Path),
                      {"[TTestServerModule]:Server First Init.", "[TTestServerModule]:Node Id = 7",
                       "[TTestServerModule]:Node MaxSessions = 12"}));
  // The node id is global to the process and is reset so later tests see -1.
  zolProcessNodeId = -1;
}

TEST_F(ServerModuleTest, NodeParametersOutsideNodeModeAreIgnored) {
  // Outside node mode these parameters are kept in CommandLines but none of them is applied.
  UseArguments({"/node_id=7", "/service=true", "/max_sessions=12"});
  Make();
  EXPECT_EQ(Module->NodeId(), -1);
  EXPECT_FALSE(Module->IsService());
  EXPECT_EQ(Module->ServerLimits()->MaxSessions(), 250);
  EXPECT_FALSE(Module->ThreadTimer()->GetEnabled());
  EXPECT_EQ(Module->CommandLines()->Values("max_sessions"), "12");
}
