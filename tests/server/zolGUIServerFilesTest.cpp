/*
 * Checks how a file road (TZolFileRoad) and a test server module serve files: which URL maps to
 * which folder, what is refused or not found, the type, caching, range and compression headers,
 * the compressed forms kept in the cache, the locks on shared cache files and what is logged.
 * FileServingTest builds a road whose folders come from a lambda that copies the fixture's Folders
 * at each call. A test can therefore change Folders between requests and count how often the road
 * rebuilds its rules, folder maps, resolutions and compressed bodies. ModuleFilesTest makes a
 * whole module from a generated resource text and goes through HandleFileRequest and the module's
 * cache helpers. FilesTestBase owns the temporary folder and, after InSession, a session set as
 * the thread's current one, which TearDown takes down again; fixtures holding a ScopedManualClock
 * move time only by Advance.
 */
#include "BodyTestSupport.h"
#include "RoutingTestSupport.h"
#include "ServerModuleTestSupport.h"
#include "support/SysTestSupport.h"

#include "bridge/zolGUIJSUtils.h"
#include "components/zolGUIUtils.h"
#include "platform/http/Compression.h"
#include "platform/http/HttpDate.h"
#include "platform/http/MimeTable.h"
#include "platform/http/RequestInfo.h"
#include "platform/http/ResponseInfo.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/Resources.h"
#include "server/session_routes.h"
#include "server/zolGUIConst.h"
#include "server/zolGUIServerFiles.h"
#include "server/zolGUIServerStats.h"
#include "server/zolLogger.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using namespace servertest;
using namespace zol;
namespace fs = std::filesystem;

namespace {

using Response = plat::TAutoFree<plat::TIdHTTPResponseInfo>;

// The id the session of InSession is created with; local cache folders and their URLs are named by
// it, as LocalCache and the "/cache/servertest/<id>/" URIs below show.
const char* const kSessionId = "AbCdEfGhIj1F2E3D";
// What testSessionURLPath hands the module as the session's URL path; a test sets it (to "/app/m/"
// for one) and TearDown puts "/" back.
std::string gSessionUrlPath = "/";

// Installed by InSession through SetSessionURLPath; it ignores the session it is given and answers
// the global.
std::string testSessionURLPath(TIdExtSession*) {
  return gSessionUrlPath;
}

// The body as sent, still coded if the answer was compressed: the stream's bytes when a content
// stream is set, the content text otherwise.
std::string body(plat::TIdHTTPResponseInfo* R) {
  return R->ContentStream() ? StreamBytes(R->ContentStream()) : R->ContentText();
}

// Undoes the answer's Content-Encoding, so a test compares with the original text whatever coding
// the road chose.
std::string decodedBody(plat::TIdHTTPResponseInfo* R) {
  return Decoded(body(R), R->ContentEncoding());
}

std::string text(size_t Size, const std::string& Seed = "line") {
  std::string s;
  // Runs until there are at least Size bytes; for Size 0 it does not run and the result is empty.
  for (size_t i = 0; s.size() < Size; ++i)
    s += Seed + " " + std::to_string(i) + "\n";
  // Cuts the last line where Size falls.
  s.resize(Size);
  return s;
}

// The session classes and the session of a request, and files written for a test.
class FilesTestBase : public ::testing::Test {
protected:
  // Only a test that called InSession has anything to undo here. The thread's current session is
  // cleared before the session is freed, so nothing is left pointing at it; then the "m" type, the
  // desktop class and the URL path hook are taken away so that the next test starts with none of
  // them.
  void TearDown() override {
    if (Session) {
      SetCurrentFCGIThread(nullptr);
      Session->Free();
      RemoveSessionClassType("m");
      SetDesktopSessionClass(nullptr);
      TZolGUIServerModule::SetSessionURLPath(nullptr);
    }
    // Reset whether or not a session was made, since a test may change it without one.
    gSessionUrlPath = "/";
  }

  // The test's thread handles a request of a session, whose classes are registered.
  void InSession() {
    // Desktop sessions are of TRouteSession and "m" sessions of TRoutemSession; the "/m/" prefixes
    // of the first test need the "m" type.
    SetDesktopSessionClass(routetest::TRouteSession::StaticClass());
    // Removing first means the add never meets a registration of "m" left from before.
    RemoveSessionClassType("m");
    AddSessionClassType<routetest::TRoutemSession>("m");
    TZolGUIServerModule::SetSessionURLPath(&testSessionURLPath);
    // The address is the one Get sends by default, so the requests of a test and its session come
    // from one address.
    Session = plat::NewObjectBy<routetest::TRouteSession>(&routetest::TRouteSession::CreateInitialized,
                                                          nullptr, kSessionId, "127.0.0.9");
    // Module calls such as GetLocalCachePath find the session through this; without it they throw,
    // as CachePathsAndUrlsBelongToTheCurrentSession shows.
    SetCurrentFCGIThread(Session);
  }

  // Writes the file (and its folders); answers its name.
  static std::string Write(const std::string& Path, const std::string& Content) {
    // The folders first, so a test can write to a path whose folders do not exist yet.
    fs::create_directories(fs::path(Path).parent_path());
    // The stream is a temporary and is closed at the end of the statement, so the file is whole on
    // disk before its name is returned; binary mode writes the bytes unchanged.
    std::ofstream(Path, std::ios::binary) << Content;
    return Path;
  }

  // A bodiless HTTP/1.1 GET from the given address; the caller owns the request, which Get wraps
  // in TAutoFree.
  static plat::TIdHTTPRequestInfo* NewRequest(const std::string& Uri, const plat::THeaderFields& Headers,
                                              const std::string& Address) {
    auto* request = plat::NewObject<plat::TIdHTTPRequestInfo>();
    request->Build("GET", Uri, "HTTP/1.1", Headers, "");
    request->SetRemoteIP(Address);
    return request;
  }

  // Its Path ends with a separator, which each concatenation such as Dir.Path + "fw/" relies on.
  testsupport::TempDir Dir;
  // Non-null only after InSession; TearDown takes it as the sign that there is a session to undo.
  routetest::TRouteSession* Session = nullptr;
};

// The file road alone, on folders laid out in a temporary folder as a module lays its own out,
// with the module's MIME table and compression settings and a log of its own.
class FileServingTest : public FilesTestBase {
protected:
  // Start path and server root are both the temporary folder, so files written straight into
  // Dir.Path lie beside the program and the served folders lie below it.
  void SetUp() override {
    Folders.StartPath = Dir.Path;
    Folders.ServerRoot = Dir.Path;
    Folders.ExtSig = "/ext-6.2.0/";
    Folders.ExtPath = Dir.Path + "fw/ext-6.2.0/";
    Folders.ZolPath = Dir.Path + "fw/zol/";
    Folders.ZolmPath = Dir.Path + "fw/zolm/";
    Folders.ZolPackagesPath = Dir.Path + "fw/zolpackages/";
    Folders.CacheRoot = Dir.Path + "cache/";
    Folders.Cache = Dir.Path + "cache/servertest/";
    Folders.Temp = Dir.Path + "temp/";
    Folders.Files = Dir.Path + "files/";
    Folders.ProcessName = "servertest";
    Folders.LogFolder = Dir.Path + "log/";
    TZolFileRoad::TSetup setup;
    // The road calls this for its folders and gets a copy of Folders as it is at that moment: a
    // change a test makes to Folders is seen at the next request, with no new road.
    setup.Folders = [this] { return Folders; };
    setup.MimeTable = Mime.get();
    setup.Compression = Compression.get();
    // Requests of several threads log through this at once, so the log is locked; "[Source]:Line"
    // is the form the expected lines below are written in.
    setup.Log = [this](const std::string& Source, const std::string& Line) {
      std::lock_guard g(LogLock);
      Log.push_back("[" + Source + "]:" + Line);
    };
    // The setup is complete before the road is made; the road is handed raw pointers to Mime and
    // Compression, and later changes to either show in its answers, as the MIME and compression
    // tests rely on.
    Road = std::make_unique<TZolFileRoad>(std::move(setup));
    // The folders a module makes when it starts.
    for (const std::string& folder : {ResourceCache(), Folders.Temp, Folders.Files})
      fs::create_directories(folder);
  }

  // Straight to the road, with no module around it; the caller owns the answer.
  Response Get(const std::string& Uri, const plat::THeaderFields& Headers = {},
               const std::string& Address = "127.0.0.9") {
    plat::TAutoFree<plat::TIdHTTPRequestInfo> request(NewRequest(Uri, Headers, Address));
    Response response(plat::NewObject<plat::TIdHTTPResponseInfo>());
    Road->Serve(request.get(), response.get());
    return response;
  }

  // A copy taken under the lock, so a test can look while threads may still log.
  std::vector<std::string> Logged() {
    std::lock_guard g(LogLock);
    return Log;
  }
  std::string Files() const { return Folders.Files; }
  // On the URL side these are "/cache/servertest/res/" and "/cache/servertest/<session id>/", as
  // the cases below pair them.
  std::string ResourceCache() const { return Folders.Cache + "res/"; }
  std::string LocalCache() const { return Folders.Cache + kSessionId + "/"; }

  // Changed by a test between requests only.
  TZolServedFolders Folders;
  // The module's own table, so the types seen here are those a module serves; tests add types to
  // it.
  plat::TAutoFree<plat::TIdMimeTable> Mime{TZolFileRoad::NewMimeTable()};
  plat::TAutoFree<TZolHTTPCompression> Compression{plat::NewObject<TZolHTTPCompression>()};
  std::mutex LogLock;
  std::vector<std::string> Log;
  // Declared last so it is destroyed first, before the log, its lock, Compression and Mime that it
  // was given.
  std::unique_ptr<TZolFileRoad> Road;
};

// A module of its own, for what the module does around its file road: the URL path, the cache
// folders of sessions and nodes, and the application icon.
class ModuleFilesTest : public FilesTestBase {
protected:
  // No command-line arguments, and ZOLGUI_HOME at the fw folder of the temporary folder, before
  // the first module is made with no settings of its own.
  void SetUp() override {
    UseArguments({});
    setenv("ZOLGUI_HOME", (Dir.Path + "fw/").c_str(), 1);
    Make({});
  }
  // The module is freed before the base frees the session; the variable is unset last so the next
  // test does not inherit it.
  void TearDown() override {
    if (Module)
      Module->Free();
    FilesTestBase::TearDown();
    unsetenv("ZOLGUI_HOME");
  }

  // Frees the module there was, so one module exists at a time. Each resource text starts with
  // "Enabled = False" and adds Lines, indented, before "end"; Make({"UrlPath = '/app/'"}) gives
  // the object header, "OldCreateOrder = False", "Enabled = False", "UrlPath = '/app/'" and "end",
  // one per line.
  void Make(std::initializer_list<std::string> Lines) {
    if (Module)
      Module->Free();
    std::vector<std::string> all{"Enabled = False"};
    all.insert(all.end(), Lines.begin(), Lines.end());
    std::string resource = "object TestServerModule: TTestServerModule\n  OldCreateOrder = False\n";
    for (const std::string& line : all)
      resource += "  " + line + "\n";
    UseResource(resource + "end\n");
    // The resource is set before MakeModule is called on the temporary folder.
    Module = MakeModule(Dir.Path);
  }

  // Through the module, so its own steps around the road (URL path, statistics, its log) apply.
  Response Get(const std::string& Uri, const plat::THeaderFields& Headers = {},
               const std::string& Address = "127.0.0.9") {
    plat::TAutoFree<plat::TIdHTTPRequestInfo> request(NewRequest(Uri, Headers, Address));
    Response response(plat::NewObject<plat::TIdHTTPResponseInfo>());
    Module->HandleFileRequest(request.get(), response.get());
    return response;
  }

  // Asked of the module rather than derived from Dir, so it is whatever folder the module serves
  // as its files folder.
  std::string Files() const { return Module->GetFilesFolderPath(); }

  TTestServerModule* Module = nullptr;
};

} // namespace

TEST_F(FileServingTest, EachVirtualFolderServesFromItsOwnFolder) {
  // The "m" session type has to be registered for the "/m/" prefixes.
  InSession();
  struct Case {
    std::string Uri;
    std::string File;
  };
  const std::string start = Folders.StartPath;
  // Each file's content names its own path, so an answer from the wrong folder shows in the body.
  // "/CACHE/" in capitals is mapped like "/cache/", "/m/files/" reaches the same files folder as
  // "/files/", and "/docs/" has no prefix and falls to the start folder.
  const Case cases[] = {
      {Folders.ExtSig + "build/ext-all.js", Folders.ExtPath + "build/ext-all.js"},
      {"/zol-" + FrameWorkversion + "/css/zol-ext.css", Folders.ZolPath + "css/zol-ext.css"},
      {"/zolpackages-" + ZolThemeVersion + "/themes/t.css", Folders.ZolPackagesPath + "themes/t.css"},
      {"/m/zolm-" + FrameWorkversion + "/m.css", Folders.ZolmPath + "m.css"},
      {"/m/files/f.txt", Files() + "f.txt"},
      {"/cache/servertest/res/a.txt", ResourceCache() + "a.txt"},
      {"/CACHE/servertest/b.txt", Folders.Cache + "b.txt"},
      {"/temp/t.txt", Folders.Temp + "t.txt"},
      {"/files/sub/f.txt", Files() + "sub/f.txt"},
      {"/docs/r.html", start + "docs/r.html"},
  };
  // Each file is written just before its own request.
  for (const Case& c : cases) {
    Write(c.File, "content of " + c.File);
    Response r = Get(c.Uri);
    EXPECT_EQ(r->ResponseNo(), 200) << c.Uri;
    EXPECT_EQ(decodedBody(r.get()), "content of " + c.File) << c.Uri;
  }
  // The mobile folder is a mobile session's only.
  EXPECT_EQ(Get("/zolm-" + FrameWorkversion + "/m.css")->ResponseNo(), 404);
}

TEST_F(FileServingTest, SessionRecordsAreServedOnlyWhenRecordingIsAllowed) {
  // The file is there, yet refused while Folders.Records is false.
  Write(Folders.StartPath + "records/r1.urc", "record");
  EXPECT_EQ(Get("/records/r1.urc")->ResponseNo(), 401);
  // As a module with recording allowed sets up its road.
  Folders.Records = true;
  // The "urc" type goes into the same table the road was given, so with the flag it counts from
  // the next request on.
  Mime->AddMimeType("urc", "text/record");
  Response r = Get("/records/r1.urc");
  EXPECT_EQ(r->ResponseNo(), 200);
  EXPECT_EQ(decodedBody(r.get()), "record");
}

TEST_F(FileServingTest, OnlyWhatTheRulesAllowIsServed) {
  testsupport::TempDir outside;
  const std::string start = Folders.StartPath;
  // outside.Path ends with a separator, so parent_path() is the folder itself and filename() its
  // name: "/tmp/x/" gives "x". The traversal cases below name it after climbing out of a served
  // folder.
  const std::string outsideName = fs::path(outside.Path).parent_path().filename().string();
  Write(outside.Path + "o.txt", "outside");
  Write(start + "secret.txt", "server root");
  Write(start + "key.pem", "key");
  Write(start + "servertest", "the executable");
  Write(start + "tool.exe", "program");
  Write(start + "app.js", "script in the start folder");
  Write(start + "private/server.txt", "configured key");
  Write(start + "private/password.txt", "password");
  Write(start + "settings.ini", "beside the program");
  Write(start + "docs/readme.txt", "below the program's folder");
  Write(Folders.LogFolder + "servertest/notes.txt", "log");
  for (const char* name : {"cert.pem", "site.key", "inner.pem", "lib.dll", "data.xyz", "app.js", "doc.pdf",
                           "plain.txt", "sub.txt/x.txt"})
    Write(Files() + name, name);
  // Two links lead out of the files folder and two stay inside: out.txt and outdir are not found,
  // alias.txt is refused because it leads to a .pem, and same.txt is served as plain.txt is.
  fs::create_symlink(outside.Path + "o.txt", Files() + "out.txt");
  fs::create_symlink(outside.Path, Files() + "outdir");
  fs::create_symlink(Files() + "inner.pem", Files() + "alias.txt");
  fs::create_symlink(Files() + "plain.txt", Files() + "same.txt");
  // Neither the MIME table nor the names of the TLS files open the way to them.
  for (const char* ext : {"pem", "key", "exe", "txt"})
    Mime->AddMimeType(ext, "text/plain");
  // Names relative to the start folder; both files are refused below as TLS files, whatever their
  // type.
  Folders.KeyFiles = {"private/server.txt", "private/password.txt"};

  struct Case {
    std::string Uri;
    int Status;
  };
  // 404 is for a path that leaves its folder, leads out through a link or names nothing; 401 for
  // what is there but refused. Encoded dots and separators are caught like plain "..".
  // "/files/../secret.txt" leaves the files folder and is not found, while "/docs/../secret.txt"
  // stays in the start folder and meets the rule for files beside the program.
  const Case cases[] = {
      // Paths that leave their folder.
      {"/files/../secret.txt", 404},
      {"/files/%2e%2e/secret.txt", 404},
      {"/files/%2E%2E%2Fsecret.txt", 404},
      {"/files/..%5csecret.txt", 404},
      {"/cache/../secret.txt", 404},
      {"/temp/%2e%2e/%2e%2e/" + outsideName + "/o.txt", 404},
      {"/../" + outsideName + "/o.txt", 404},
      {"/%2e%2e/" + outsideName + "/o.txt", 404},
      {"/files/out.txt", 404},
      {"/files/outdir/o.txt", 404},
      {"/files//etc/passwd.txt", 404},
      // Keys, certificates, the executable, the TLS files and the log folder.
      {"/key.pem", 401},
      {"/files/cert.pem", 401},
      {"/files/site.key", 401},
      {"/files/alias.txt", 401},
      {"/servertest", 401},
      {"/private/server.txt", 401},
      {"/private/password.txt", 401},
      {"/log/servertest/notes.txt", 401},
      {"/log/nothing.txt", 401},
      // The access rule by type.
      {"/missing.dll", 401},
      {"/files/lib.dll", 401},
      {"/files/data.xyz", 401},
      {"/tool.exe", 401},
      {"/app.js", 401},
      {"/files/app.js", 200},
      {"/files/doc.pdf", 200},
      {"/files/same.txt", 200},
      // Nothing lying directly beside the program; its subfolders by the rules above.
      {"/secret.txt", 401},
      {"/settings.ini", 401},
      {"/nothing.txt", 401},
      {"/favicon.ico", 404},
      {"/docs/readme.txt", 200},
      {"/docs/../secret.txt", 401},
      // Nothing there.
      {"/files/nothing.txt", 404},
      {"/files/sub.txt", 404},
  };
  for (const Case& c : cases) {
    Response r = Get(c.Uri);
    EXPECT_EQ(r->ResponseNo(), c.Status) << c.Uri;
    // Refused and missing answers carry no content stream, only their text.
    if (c.Status != 200) {
      EXPECT_EQ(r->ContentStream(), nullptr) << c.Uri;
    }
  }
}

// Every browser asks for the site's icon at the root: a missing one is simply not there, one put
// beside the program is served, and a link by that name to anything else there is refused.
TEST_F(FileServingTest, TheSiteIconBesideTheProgramIsServedAndAMissingOneIsNotFound) {
  // Nothing is written yet, so the first request misses; the log line has the full path of the
  // missing icon and the client address in its source.
  const std::string start = Folders.StartPath;
  Response missing = Get("/favicon.ico");
  EXPECT_EQ(missing->ResponseNo(), 404);
  EXPECT_EQ(missing->ContentText(), "<html>File favicon.ico not found.</html>");
  EXPECT_EQ(Logged(), std::vector<std::string>{"[HandleFileRequest[127.0.0.9]]:File not found: " + start +
                                               "favicon.ico"});

  // A link named favicon.ico that leads to a file beside the program, or to a key, is refused like
  // the file it leads to.
  Write(start + "settings.ini", "beside the program");
  fs::create_symlink(start + "settings.ini", start + "favicon.ico");
  EXPECT_EQ(Get("/favicon.ico")->ResponseNo(), 401);
  fs::remove(start + "favicon.ico");
  Write(start + "key.pem", "key");
  fs::create_symlink(start + "key.pem", start + "favicon.ico");
  EXPECT_EQ(Get("/favicon.ico")->ResponseNo(), 401);
  fs::remove(start + "favicon.ico");

  // A real file by that name is served with the icon type; the name is matched case for case, so
  // the capitals fall under the rule for other files beside the program.
  Write(start + "favicon.ico", "icon");
  Response icon = Get("/favicon.ico");
  EXPECT_EQ(icon->ResponseNo(), 200);
  EXPECT_EQ(icon->ContentType(), "image/x-icon");
  EXPECT_EQ(decodedBody(icon.get()), "icon");
  EXPECT_EQ(Get("/FAVICON.ICO")->ResponseNo(), 401) << "only the icon's own name";
}

TEST_F(FileServingTest, RefusalsNameTheFileAndLogTheFullPath) {
  // The answer gives only the file name; the log holds the full path.
  const std::string start = Folders.StartPath;
  Write(start + "key.pem", "key");
  Response denied = Get("/key.pem");
  EXPECT_EQ(denied->ContentText(), "<html>Access denied: key.pem.</html>");
  EXPECT_EQ(denied->ContentType(), "text/html");
  // The name decodes to "a&b<script>.txt": the answer's text escapes "&" and leaves out "<" and
  // ">", while the log line keeps the decoded name as it is.
  Response missing = Get("/files/a%26b%3Cscript%3E.txt");
  EXPECT_EQ(missing->ContentText(), "<html>File a&amp;bscript.txt not found.</html>");
  // A path that leaves its folder is reported as not found, by its last name only.
  Response left = Get("/files/../secret.txt");
  EXPECT_EQ(left->ContentText(), "<html>File secret.txt not found.</html>");
  EXPECT_TRUE(
      InOrder(Logged(), {
                            "[HandleFileRequest[127.0.0.9]]:Access denied: " + start + "key.pem.",
                            "[HandleFileRequest[127.0.0.9]]:File not found: " + Files() + "a&b<script>.txt",
                            "[HandleFileRequest[127.0.0.9]]:File not found: " + start + "secret.txt",
                        }));
}

TEST_F(FileServingTest, FilesCarryTheirTypeAndCachingHeaders) {
  // The local cache belongs to the session, hence InSession.
  InSession();
  struct Case {
    std::string Uri;
    std::string File;
    const char* ContentType;
    const char* CharSet;
    bool NoCache;
  };
  const std::string local = LocalCache();
  // The session's "$z$z$z" subfolder and cache manifests go out as no-cache, the others with a
  // lifetime; scripts and CSS name utf-8, images and JSON no charset.
  const Case cases[] = {
      {"/files/a.css", Files() + "a.css", "text/css", "utf-8", false},
      {"/files/a.png", Files() + "a.png", "image/png", "", false},
      {"/files/a.js", Files() + "a.js", "text/javascript", "utf-8", false},
      {"/files/a.json", Files() + "a.json", "application/json", "", false},
      {"/cache/servertest/" + std::string(kSessionId) + "/$z$z$z/n.png", local + "$z$z$z/n.png", "image/png",
       "", true},
      {"/files/app.manifest", Files() + "app.manifest", "text/cache-manifest", "utf-8", true},
  };
  for (const Case& c : cases) {
    Write(c.File, "x");
    // identity keeps the body as written, so its length is the file's one byte.
    Response r = Get(c.Uri, {{"Accept-Encoding", "identity"}});
    ASSERT_EQ(r->ResponseNo(), 200) << c.Uri;
    EXPECT_EQ(r->ContentType(), c.ContentType) << c.Uri;
    EXPECT_EQ(r->CharSet(), c.CharSet) << c.Uri;
    EXPECT_EQ(r->ContentLength(), 1) << c.Uri;
    EXPECT_EQ(r->ContentEncoding(), "") << c.Uri;
    EXPECT_EQ(r->ContentDisposition(), "") << c.Uri;
    if (c.NoCache) {
      EXPECT_EQ(r->Expires(), 0) << c.Uri;
      EXPECT_EQ(r->CacheControl(), "max-age=0, no-cache, no-store, must-revalidate, proxy-revalidate")
          << c.Uri;
      EXPECT_EQ(r->Pragma(), "no-cache") << c.Uri;
    } else {
      // Expires is a TDateTime counted in days: about Now + 30 days, within 1/24 of a day, an
      // hour.
      EXPECT_NEAR(r->Expires(), plat::Now() + 30, 1.0 / 24) << c.Uri;
      EXPECT_EQ(r->CacheControl(), "") << c.Uri;
      EXPECT_EQ(r->LastModified(), zolFileAge(c.File)) << c.Uri;
    }
  }
}

TEST_F(FileServingTest, AnUnchangedFileIsAnsweredWith304) {
  // A session is made because the "$$$" download lies in its local cache.
  InSession();
  const std::string css = Write(Files() + "a.css", "body{}");
  const std::string manifest = Write(Files() + "a.manifest", "CACHE MANIFEST");
  Write(LocalCache() + "$$$/d.txt", "download");
  const plat::TDateTime stamp = zolFileAge(css);
  // TDateTime counts days, so a shift in seconds is divided by kSecsPerDay before it is added to
  // the file's time.
  auto since = [&](double Seconds) {
    return plat::localDateTimeToHttpStr(stamp + Seconds / plat::kSecsPerDay);
  };
  struct Case {
    std::string Uri;
    std::string Header; // empty: none
    int Status;
  };
  const std::string download = "/cache/servertest/" + std::string(kSessionId) + "/$$$/d.txt";
  // Within one second either way of the file's time is not modified; three seconds off either way
  // is modified, and a missing or unreadable header gets the file. The manifest and the "$$$"
  // download go out whole though their header is not earlier than their time.
  const Case cases[] = {
      {"/files/a.css", since(0), 304},
      {"/files/a.css", since(1), 304},
      {"/files/a.css", since(-1), 304},
      {"/files/a.css", since(3), 200},
      {"/files/a.css", since(-3), 200},
      {"/files/a.css", "", 200},
      {"/files/a.css", "yesterday", 200},
      {"/files/a.css", "Sun, 99 Foo 1994 08:49:37 GMT", 200},
      {"/files/a.manifest", plat::localDateTimeToHttpStr(zolFileAge(manifest)), 200},
      {download, plat::localDateTimeToHttpStr(plat::Now()), 200},
  };
  for (const Case& c : cases) {
    plat::THeaderFields headers;
    if (!c.Header.empty())
      headers.push_back({"If-Modified-Since", c.Header});
    Response r = Get(c.Uri, headers);
    EXPECT_EQ(r->ResponseNo(), c.Status) << c.Uri << " " << c.Header;
    // A 304 carries neither stream nor text.
    if (c.Status == 304) {
      EXPECT_EQ(r->ContentStream(), nullptr);
      EXPECT_EQ(r->ContentText(), "");
    }
  }
}

// The header has whole seconds, the file's time milliseconds: two seconds apart is "modified" at
// any date, 1.999 seconds is not.
TEST_F(FileServingTest, TheTwoSecondRuleCountsWholeMilliseconds) {
  const std::string css = Write(Files() + "b.css", "b{}");
  struct Case {
    int FileMs;      // the file's time: the whole second plus this
    int HeaderDelta; // the header's time: the whole second plus this many seconds
    int Status;
  };
  // {999, -1}: the file is 1.999 s after the header, so 304; {1, 2}: the header is 1.999 s after
  // the file, 304; {0, 2} and {0, -2}: two whole seconds apart, 200.
  const Case cases[] = {
      {0, 2, 200}, {0, -2, 200}, {1, 2, 304},   {999, -1, 304}, {0, 1, 304},
      {0, 0, 304}, {0, 3, 200},  {500, 2, 304}, {999, 2, 304},  {0, -3, 200},
  };
  // A spread of whole-second Unix times, so the rule is checked at each of them and not at one
  // date only.
  for (int64_t second : {946684800LL, 1000000000LL, 1111111111LL, 1234567890LL, 1600000000LL, 1700000001LL,
                         1799999999LL, 2000000000LL, 2147483646LL}) {
    for (const Case& c : cases) {
      // utimensat takes the access time then the modification time; the modification time is the
      // second plus FileMs milliseconds, given in nanoseconds.
      const timespec times[2] = {{time_t(second), 0}, {time_t(second), long(c.FileMs) * 1000000}};
      ASSERT_EQ(utimensat(AT_FDCWD, css.c_str(), times, 0), 0);
      // formatHttpDate is given whole seconds, so the header has no milliseconds.
      const std::string header = plat::formatHttpDate(second + c.HeaderDelta);
      Response r = Get("/files/b.css", {{"If-Modified-Since", header}});
      EXPECT_EQ(r->ResponseNo(), c.Status) << header << " against +" << c.FileMs << " ms";
    }
  }
}

TEST_F(FileServingTest, ContentCodingFollowsTheBrowserAndTheSettings) {
  const std::string css = text(20000, "body { margin: 0 }");
  // The same text as a png lets the type alone decide.
  Write(Files() + "a.css", css);
  Write(Files() + "a.png", css);
  struct Case {
    const char* File;
    const char* AcceptEncoding;
    TZolCompressionLevel Level;
    bool Enabled;
    TZolCompressionOptions Options;
    const char* Encoding;
  };
  const TZolCompressionOptions defaults{coResponseText, coTextFilesOnly};
  // A coding the browser names and the road knows is used, gzip first when both are offered;
  // "gzip;q=0" takes gzip out; "br" and an empty header get none. zcNone, compression disabled, or
  // a png under coTextFilesOnly get none; with no options even the png is compressed.
  const Case cases[] = {
      {"a.css", "gzip, deflate", zcMax, true, defaults, "gzip"},
      {"a.css", "deflate", zcMax, true, defaults, "deflate"},
      {"a.css", "gzip;q=0, deflate", zcMax, true, defaults, "deflate"},
      {"a.css", "br", zcMax, true, defaults, ""},
      {"a.css", "", zcMax, true, defaults, ""},
      {"a.css", "gzip", zcNone, true, defaults, ""},
      {"a.css", "gzip", zcMax, false, defaults, ""},
      {"a.png", "gzip", zcMax, true, defaults, ""},
      {"a.png", "gzip", zcFastest, true, {}, "gzip"},
  };
  for (const Case& c : cases) {
    Compression->SetLevel(c.Level);
    Compression->SetEnabled(c.Enabled);
    Compression->SetOptions(c.Options);
    Response r = Get(std::string("/files/") + c.File, {{"Accept-Encoding", c.AcceptEncoding}});
    const std::string trace = std::string(c.File) + " " + c.AcceptEncoding;
    EXPECT_EQ(r->ContentEncoding(), c.Encoding) << trace;
    // Coded or not, each case has a content stream whose size is the declared length.
    EXPECT_EQ(r->ContentLength(), r->ContentStream()->Size()) << trace;
    EXPECT_EQ(decodedBody(r.get()), css) << trace;
    // A coded body of this repeated text is under a quarter of its 20000 bytes, so below 5000.
    if (*c.Encoding) {
      EXPECT_LT(r->ContentLength(), int64_t(css.size()) / 4) << trace;
    }
  }
}

namespace {

std::vector<std::string> folderEntries(const std::string& Folder) {
  std::vector<std::string> names;
  // With an error_code a missing folder gives an empty list rather than an exception; names are
  // sorted so the order is the same on each run.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(Folder, ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace

TEST_F(FileServingTest, CompressedFormsAreMadeOnceAndFollowTheirSource) {
  const std::string css = Write(Files() + "c.css", text(5000, "p { color: red }"));
  // The road keeps compressed forms in the "zip" folder of the cache.
  const std::string zip = Folders.Cache + "zip/";
  auto get = [&](const char* Coding) {
    Response r = Get("/files/c.css", {{"Accept-Encoding", Coding}});
    EXPECT_EQ(r->ResponseNo(), 200) << Coding;
    EXPECT_EQ(r->ContentEncoding(), Coding == std::string("identity") ? "" : Coding);
    return decodedBody(r.get());
  };

  EXPECT_EQ(get("gzip"), text(5000, "p { color: red }"));
  std::vector<std::string> entries = folderEntries(zip);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(plat::EndsStr(".gzip", entries[0])) << entries[0];
  // The entry is what goes out from now on.
  const std::string entry = zip + entries[0];
  // Overwriting the entry with other gzip content shows that the next answer comes from the entry
  // and not from compressing the file again.
  Write(entry, plat::compressBytes("kept", plat::CompressionFormat::Gzip, 9));
  EXPECT_EQ(get("gzip"), "kept");
  // The file road does not hand entries out by their names.
  EXPECT_EQ(Get("/cache/servertest/zip/" + entries[0])->ResponseNo(), 401);

  // Another coding, another level and a changed source each make an entry of their own.
  EXPECT_EQ(get("deflate"), text(5000, "p { color: red }"));
  // deflate added a second entry, and this level adds a third.
  Compression->SetLevel(zcLevel1);
  EXPECT_EQ(get("gzip"), text(5000, "p { color: red }"));
  EXPECT_EQ(folderEntries(zip).size(), 3u);
  // A changed source adds a fourth entry rather than reusing the third; the identity request adds
  // none.
  Write(css, text(4000, "p { color: blue }"));
  EXPECT_EQ(get("gzip"), text(4000, "p { color: blue }"));
  EXPECT_EQ(get("identity"), text(4000, "p { color: blue }"));
  entries = folderEntries(zip);
  EXPECT_EQ(entries.size(), 4u);
  for (const std::string& name : entries)
    EXPECT_TRUE(plat::EndsStr(".gzip", name) || plat::EndsStr(".deflate", name)) << name;
  // For this repeated text the average exceeds one half.
  EXPECT_GT(Compression->AvgCompression(), 0.5);
}

TEST_F(FileServingTest, ConcurrentRequestsShareOneCompressedForm) {
  const std::string content = text(300000, "div { margin: 1px }");
  Write(Files() + "big.css", content);
  std::vector<std::string> bodies(8);
  std::vector<std::thread> threads;
  // Each thread writes only its own element, and bodies is not resized while they run.
  for (std::string& body : bodies)
    threads.emplace_back([&] {
      body = decodedBody(Get("/files/big.css", {{"Accept-Encoding", "gzip"}}).get());
    });
  for (std::thread& t : threads)
    t.join();
  for (const std::string& body : bodies)
    EXPECT_EQ(body, content);
  // Eight threads asked for gzip at once, and one entry was made.
  const std::vector<std::string> entries = folderEntries(Folders.Cache + "zip/");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(plat::EndsStr(".gzip", entries[0])) << entries[0];
}

TEST_F(FileServingTest, LargeFilesAreCompressedThroughATemporaryFile) {
  // Files of the cache folders are compressed as they are asked for, not kept compressed.
  const std::string big = text(size_t(TZolHTTPCompression::kMaxInMemoryCompression) + 1000);
  // 1000 bytes above kMaxInMemoryCompression.
  Write(ResourceCache() + "big.txt", big);
  Compression->SetLevel(zcFastest);
  Response r = Get("/cache/servertest/res/big.txt", {{"Accept-Encoding", "gzip"}});
  ASSERT_EQ(r->ContentEncoding(), "gzip");
  // ObjectAs answers null for a stream of another class, which fails the test here.
  auto* stream = plat::ObjectAs<TZolFileStream>(r->ContentStream());
  ASSERT_NE(stream, nullptr);
  const std::string temporary = stream->FileName();
  EXPECT_TRUE(plat::FileExists(temporary));
  EXPECT_EQ(decodedBody(r.get()), big);
  // Freeing the answer frees its stream, and the temporary file goes with it.
  r.reset();
  EXPECT_FALSE(plat::FileExists(temporary));
}

TEST_F(FileServingTest, DownloadsAnswerByteRanges) {
  InSession();
  // The "$$$" folder of the local cache holds downloads, sent as attachments that take ranges.
  const std::string folder = LocalCache() + "$$$/";
  const std::string content = text(1000);
  Write(folder + "report.txt", content);
  const std::string uri = "/cache/servertest/" + std::string(kSessionId) + "/$$$/report.txt";
  struct Case {
    const char* Range;
    int Status;
    int64_t First;
    int64_t Last;
  };
  // An end past the file is cut to byte 999, so "Bytes=990-5000" gives bytes 990 to 999, ten of
  // them, with the unit matched whatever its case. A start at or past the 1000 bytes gets 416; a
  // malformed, reversed, suffix, multiple, signed or non-byte range is ignored and the whole file
  // goes out.
  const Case cases[] = {
      {"", 200, -1, -1},
      {"bytes=100-", 206, 100, 999},
      {"bytes=0-9", 206, 0, 9},
      {"Bytes=990-5000", 206, 990, 999},
      {"bytes=999-999", 206, 999, 999},
      {"bytes=1000-", 416, -1, -1},
      {"bytes=2000-3000", 416, -1, -1},
      {"bytes=abc", 200, -1, -1},
      {"bytes=9-5", 200, -1, -1},
      {"bytes=-5", 200, -1, -1},
      {"bytes=0-1,5-6", 200, -1, -1},
      {"bytes=+5-9", 200, -1, -1},
      {"items=0-5", 200, -1, -1},
  };
  for (const Case& c : cases) {
    // gzip is offered in each case: a range answer goes out uncoded, a whole one coded.
    Response r = Get(uri, {{"Accept-Encoding", "gzip"}, {"Range", c.Range}});
    EXPECT_EQ(r->ResponseNo(), c.Status) << c.Range;
    switch (c.Status) {
    case 206:
      EXPECT_EQ(body(r.get()), content.substr(size_t(c.First), size_t(c.Last - c.First + 1))) << c.Range;
      EXPECT_EQ(r->ContentEncoding(), "") << c.Range;
      EXPECT_EQ(r->ContentRangeStart(), c.First) << c.Range;
      EXPECT_EQ(r->ContentRangeEnd(), c.Last) << c.Range;
      EXPECT_EQ(r->ContentRangeInstanceLength(), 1000) << c.Range;
      EXPECT_EQ(r->ContentLength(), c.Last - c.First + 1) << c.Range;
      break;
    case 416:
      EXPECT_EQ(r->CustomHeaders()->Values("Content-Range"), "bytes */1000") << c.Range;
      EXPECT_EQ(r->ContentStream(), nullptr) << c.Range;
      break;
    default:
      EXPECT_EQ(r->ContentEncoding(), "gzip") << c.Range;
      EXPECT_EQ(decodedBody(r.get()), content) << c.Range;
      EXPECT_EQ(r->ContentRangeStart(), -1) << c.Range;
    }
    if (c.Status != 416) {
      EXPECT_EQ(r->ContentDisposition(), "attachment") << c.Range;
      EXPECT_EQ(r->AcceptRanges(), "bytes") << c.Range;
      // A quoted string of fifteen digits.
      EXPECT_TRUE(std::regex_match(r->ETag(), std::regex("\"[0-9]{15}\""))) << r->ETag();
      EXPECT_EQ(r->Pragma(), "no-cache") << c.Range;
      EXPECT_EQ(r->LastModified(), zolFileAge(folder + "report.txt")) << c.Range;
    }
  }

  // Answers held at the same time each read their own part, and nothing is left beside the file.
  Response a = Get(uri, {{"Range", "bytes=0-99"}});
  // The second answer is read before the first, so neither depends on the other's read position.
  Response b = Get(uri, {{"Range", "bytes=500-"}});
  EXPECT_EQ(body(b.get()), content.substr(500));
  EXPECT_EQ(body(a.get()), content.substr(0, 100));
  // Only report.txt is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// What the module gives its road follows the module's settings: its folders, its TLS files, its
// options and its log; the bytes go into its statistics.
TEST_F(ModuleFilesTest, TheModuleServesItsFoldersThroughItsRoad) {
  const std::string start = Module->StartPath();
  Write(Files() + "f.txt", "file");
  Write(start + "private/new.txt", "key");
  Write(start + "records/r1.urc", "record");
  TZolGUIServerStats* stats = Module->ServerStats();
  const int64_t sent = stats->BytesSent();
  // identity, so the 4 bytes counted are those of "file".
  Response r = Get("/files/f.txt", {{"Accept-Encoding", "identity"}});
  EXPECT_EQ(r->ResponseNo(), 200);
  EXPECT_EQ(decodedBody(r.get()), "file");
  EXPECT_EQ(stats->BytesSent() - sent, 4);
  // private/new.txt is an ordinary file until the module's SSL options name it as the key file.
  EXPECT_EQ(Get("/private/new.txt")->ResponseNo(), 200);
  EXPECT_EQ(Get("/records/r1.urc")->ResponseNo(), 401);
  Module->SSL()->SSLOptions()->SetKeyFile("private/new.txt");
  // The new key file counts from the next request.
  EXPECT_EQ(Get("/private/new.txt")->ResponseNo(), 401);
  EXPECT_TRUE(InOrder(LogLines(start),
                      {"[HandleFileRequest[127.0.0.9]]:Access denied: " + start + "private/new.txt."}));
  // A module empties the records folder when it ends.
  Make({"Options = [soAllowSessionRecording]"});
  // Written again after Make, as the old module emptied the records folder when it was freed.
  Write(start + "records/r1.urc", "record");
  EXPECT_EQ(Get("/records/r1.urc")->ResponseNo(), 200);
}

TEST_F(ModuleFilesTest, TheUrlPathIsCutOffFirst) {
  Make({"UrlPath = '/app/'"});
  Write(Files() + "f.txt", "f");
  // With a URL path set, the same file is found with and without it.
  EXPECT_EQ(Get("/app/files/f.txt")->ResponseNo(), 200);
  EXPECT_EQ(Get("/files/f.txt")->ResponseNo(), 200);
  struct Case {
    const char* Document;
    const char* Expected;
  };
  // The path is cut only where it ends a segment: "/app/x/" becomes "/x", its trailing separator
  // dropped, while "/apps/x.js" is left whole.
  const Case cases[] = {
      {"/app", "/"}, {"/app/", "/"}, {"/app/x/", "/x"}, {"/app/x.js", "/x.js"}, {"/apps/x.js", "/apps/x.js"},
  };
  for (const Case& c : cases) {
    plat::TAutoFree<plat::TIdHTTPRequestInfo> request(plat::NewObject<plat::TIdHTTPRequestInfo>());
    request->Build("GET", c.Document, "HTTP/1.1", {}, "");
    Module->AdjustDocumenUrlPath(request.get());
    EXPECT_EQ(request->Document(), c.Expected) << c.Document;
  }
}

TEST_F(ModuleFilesTest, CachePathsAndUrlsBelongToTheCurrentSession) {
  // No session yet: the global cache lies in the start folder under cache/<process name>/, while
  // asking for the local one or for a new cache file throws.
  const std::string global = Module->GetGlobalCachePath();
  EXPECT_EQ(global, Module->StartPath() + "cache/servertest/");
  EXPECT_EQ(Module->GetGlobalCacheURL(), "/cache/servertest/");
  EXPECT_THROW(Module->GetLocalCachePath(), EZolGUIException);
  EXPECT_THROW(Module->NewCacheFile("png", "", ""), EZolGUIException);

  InSession();
  // The session's URL path prefixes each cache URL, the global resource one as well.
  gSessionUrlPath = "/app/m/";
  EXPECT_EQ(Module->GetGlobalResourceCacheURL(), "/app/m/cache/servertest/res/");
  EXPECT_EQ(Module->GetLocalCachePath(), global + kSessionId + "/");
  EXPECT_EQ(Module->GetLocalCacheURL(), "/app/m/cache/servertest/" + std::string(kSessionId) + "/");
}

TEST_F(ModuleFilesTest, NewCacheFilesAreNamedAndPlacedAsAsked) {
  InSession();
  const std::string local = Module->GetLocalCachePath();
  const std::string res = Module->GetGlobalResourceCachePath();
  const std::string localUrl = "/cache/servertest/" + std::string(kSessionId) + "/";
  struct Case {
    bool Global;
    const char* Ext;
    const char* Name;
    const char* Sub;
    bool NoCache;
    std::string Path;
    std::string Url;
  };
  // A leading dot on the extension is not doubled and an empty one adds no dot; Global picks
  // "res/" over the session's folder; NoCache adds the "$z$z$z" folder, and Sub a folder below
  // whichever was picked.
  const Case cases[] = {
      {false, "png", "pic", "", false, local + "pic.png", localUrl + "pic.png"},
      {false, ".png", "pic", "", false, local + "pic.png", localUrl + "pic.png"},
      {false, "", "pic", "", false, local + "pic", localUrl + "pic"},
      {true, "jpg", "hash", "", false, res + "hash.jpg", "/cache/servertest/res/hash.jpg"},
      {false, "txt", "a", "", true, local + "$z$z$z/a.txt", localUrl + "$z$z$z/a.txt"},
      {false, "txt", "a", "sub", true, local + "$z$z$z/sub/a.txt", localUrl + "$z$z$z/sub/a.txt"},
      {true, "txt", "a", "sub", false, res + "sub/a.txt", "/cache/servertest/res/sub/a.txt"},
  };
  for (const Case& c : cases) {
    std::string url;
    EXPECT_EQ(Module->NewCacheFileUrl(c.Global, c.Ext, c.Name, c.Sub, url, c.NoCache), c.Path) << c.Path;
    EXPECT_EQ(url, c.Url) << c.Path;
    // Where a folder is added, it exists once the name has been given.
    if (c.NoCache || *c.Sub) {
      EXPECT_TRUE(plat::DirectoryExists(plat::ExtractFilePath(c.Path))) << c.Path;
    }
  }
  // An empty name gets six capitals and fifteen digits before the extension, and a second call a
  // different name.
  const std::string random = Module->NewCacheFile("png", "", "");
  EXPECT_TRUE(std::regex_match(random, std::regex(local + "[A-Z]{6}[0-9]{15}\\.png"))) << random;
  EXPECT_NE(Module->NewCacheFile("png", "", ""), random);

  // What the URL names is what the path holds, and a no-cache file is served as one.
  std::string url;
  // Global, NoCache and an empty name: whatever path comes back, the URL given with it serves that
  // file as no-cache.
  Write(Module->NewCacheFileUrl(true, "txt", "", "", url, true), "fresh");
  Response r = Get(url);
  EXPECT_EQ(r->ResponseNo(), 200) << url;
  EXPECT_EQ(decodedBody(r.get()), "fresh");
  EXPECT_EQ(r->Pragma(), "no-cache");
}

// A node's cache lies in a folder of its own, and its URLs name that folder, so that the front
// server can send a cache request to the node that holds the file.
TEST_F(ModuleFilesTest, NodeCacheUrlsNameTheNodeAndAreServedFromItsFolder) {
  // Set before Make, so the new module is made in node mode with node id 7.
  UseArguments({"/mode=node", "/node_id=7"});
  Make({});
  InSession();
  const std::string node = "/cache/servertest/n7/";
  EXPECT_EQ(Module->GetGlobalCacheURL(), node);
  struct Case {
    bool Global;
    std::string Url;
  };
  const Case cases[] = {
      {true, node + "res/shared.txt"},
      {false, node + kSessionId + "/shared.txt"},
  };
  for (const Case& c : cases) {
    std::string url;
    const std::string path = Module->NewCacheFileUrl(c.Global, "txt", "shared", "", url, false);
    EXPECT_EQ(url, c.Url);
    // rfind(..., 0) is 0 only when the path starts with the node's folder.
    EXPECT_EQ(path.rfind(Module->StartPath() + "cache/servertest/n7/", 0), 0u) << path;
    Write(path, c.Url);
    Response r = Get(url);
    EXPECT_EQ(r->ResponseNo(), 200) << url;
    EXPECT_EQ(decodedBody(r.get()), c.Url);
  }
  // Puts the global node id back so later tests in this process do not run as node 7.
  zolProcessNodeId = -1;
}

TEST_F(ModuleFilesTest, NewCacheFoldersAreFreshFoldersOfTheSession) {
  InSession();
  std::string url1, url2;
  const std::string first = Module->NewCacheFolder("", url1);
  const std::string second = Module->NewCacheFolder("imgs", url2);
  const std::string local = Module->GetLocalCachePath();
  // A random name of six capitals and fifteen digits, ending in a separator.
  EXPECT_TRUE(std::regex_match(first, std::regex(local + "[A-Z]{6}[0-9]{15}/"))) << first;
  EXPECT_TRUE(plat::DirectoryExists(first));
  EXPECT_TRUE(plat::DirectoryExists(second));
  EXPECT_TRUE(plat::EndsStr("/imgs/", second)) << second;
  // The "imgs" folder does not lie inside the first one, so each call makes a random folder of its
  // own.
  EXPECT_NE(plat::ExtractFilePath(plat::ExcludeTrailingPathDelimiter(second)), first);
  // The URL names the same folder as the path: the local cache URL plus the folder's last name.
  EXPECT_EQ(url1, Module->GetLocalCacheURL() +
                      plat::ExtractFileName(plat::ExcludeTrailingPathDelimiter(first)) + "/");
  EXPECT_TRUE(plat::EndsStr("/imgs/", url2)) << url2;
}

TEST_F(ModuleFilesTest, LocalResourcesAreFoundByNameAndExtension) {
  InSession();
  Write(Module->GetLocalCachePath() + "form1_icon.png", "png");
  // The URL of a file by that name and extension in the local cache; empty when there is none or
  // the name is empty.
  EXPECT_EQ(Module->LocalResourceExists("form1_icon", "png"), Module->GetLocalCacheURL() + "form1_icon.png");
  EXPECT_EQ(Module->LocalResourceExists("form2_icon", "png"), "");
  EXPECT_EQ(Module->LocalResourceExists("", "png"), "");
}

TEST_F(FileServingTest, WithoutCheckAgeTheResourceLockOnlyLooksAtTheFile) {
  const std::string file = ResourceCache() + "a.png";
  // With the second argument false nothing is held: an absent file answers true, a present one
  // false unless the third argument is true.
  EXPECT_TRUE(Road->ResourceLock(file, false, false));
  EXPECT_TRUE(Road->ResourceLock(file, false, true));
  Write(file, "png");
  EXPECT_FALSE(Road->ResourceLock(file, false, false));
  EXPECT_TRUE(Road->ResourceLock(file, false, true));
  // Nothing was held: a shared lock of the name is free.
  fs::remove(file);
  // With the second argument true the name is held, so it is let go again with ResourceUnlock and
  // the same flag.
  EXPECT_TRUE(Road->ResourceLock(file, true, true));
  Road->ResourceUnlock(file, true);
}

TEST_F(FileServingTest, ASettledSharedFileIsUsedAsItIs) {
  const std::string file = Write(ResourceCache() + "old.png", "png");
  // 400 seconds back.
  fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::seconds(400));
  EXPECT_FALSE(Road->ResourceLock(file, true, true));
  const std::string young = Write(ResourceCache() + "young.png", "png");
  // A file written just now answers false too, so the caller uses what is there in both cases.
  EXPECT_FALSE(Road->ResourceLock(young, true, true));
}

namespace {

// The wait for another creator is paced on the interval clock, installed here.
class SharedFileWaitTest : public FileServingTest {
protected:
  // Installs a manual clock for the life of each test, so waits pass only by Advance.
  testsupport::ScopedManualClock Clock;
};

} // namespace

TEST_F(SharedFileWaitTest, ASecondCreatorWaitsForTheFirstAndThenUsesItsFile) {
  plat::ManualClock& clock = Clock.Clock;
  const std::string file = ResourceCache() + "shared.png";
  // The test holds the name first.
  ASSERT_TRUE(Road->ResourceLock(file, true, true));
  // -1 until the thread returns; then 1 or 0 as ResourceLock answered.
  std::atomic<int> answer{-1};
  std::thread second([&] { answer = Road->ResourceLock(file, true, true) ? 1 : 0; });
  // The second creator has found the name taken and waits; it still does when it has seen the
  // clock just short of its bound.
  ASSERT_TRUE(clock.WaitForSleepers(1));
  // WaitForSleepers(1) returns once the thread is asleep on the clock again, so the check of
  // answer below comes after its look.
  clock.Advance(29999);
  ASSERT_TRUE(clock.WaitForSleepers(1));
  EXPECT_EQ(answer.load(), -1) << "the second creator went on while the first was creating";
  // The first creator finishes its file, then lets the name go.
  Write(file, "png");
  Road->ResourceUnlock(file, true);
  clock.Advance(50); // its next look
  second.join();
  // 0: the second creator found the file written and leaves it as it is.
  EXPECT_EQ(answer.load(), 0);
}

TEST_F(FileServingTest, SessionsCreatingOneSharedFileAtOnceGetOneWholeFile) {
  const std::string file = ResourceCache() + "hash.png";
  // 64 × 1024 bytes is 16 writes of 4096, so the last write ends exactly at the end of the text.
  const std::string whole = text(64 * 1024, "pixel");
  constexpr int kSessions = 8;
  std::atomic<int> writers{0};
  std::atomic<int> ready{0};
  std::vector<std::string> seen(kSessions);
  std::vector<std::thread> threads;
  for (int i = 0; i < kSessions; ++i)
    threads.emplace_back([&, i] {
      // Each thread counts itself in and spins until all eight have, so their calls to
      // ResourceLock come as close together as possible.
      ++ready;
      while (ready.load() < kSessions)
        std::this_thread::yield();
      if (Road->ResourceLock(file, true, true)) {
        ++writers;
        std::ofstream out(file, std::ios::binary);
        // Small flushed writes with yields keep the file half written for a while, which a reader
        // that had not waited would see.
        for (size_t at = 0; at < whole.size(); at += 4096) {
          out.write(whole.data() + at, 4096);
          out.flush();
          std::this_thread::yield();
        }
        out.close();
        Road->ResourceUnlock(file, true);
      }
      // Read by each thread, the writer included.
      seen[size_t(i)] = testsupport::ReadFile(file);
    });
  for (std::thread& t : threads)
    t.join();
  // A single thread got the lock and wrote.
  EXPECT_EQ(writers.load(), 1);
  for (const std::string& s : seen)
    EXPECT_EQ(s, whole);
}

TEST_F(ModuleFilesTest, TheApplicationIconIsTheSmallImageOfTheProgramsIcon) {
  // An icon of two images: 32 x 32 first, then 16 x 16.
  static const std::vector<uint8_t> icon = [] {
    std::vector<uint8_t> v{0, 0, 1, 0, 2, 0};
    // Appends a 16-byte directory entry: the size twice, then Bytes and Offset, each written low
    // byte first into the first two of its four bytes.
    auto entry = [&](uint8_t Size, uint32_t Bytes, uint32_t Offset) {
      const uint8_t e[16] = {Size,
                             Size,
                             0,
                             0,
                             1,
                             0,
                             32,
                             0,
                             uint8_t(Bytes),
                             uint8_t(Bytes >> 8),
                             0,
                             0,
                             uint8_t(Offset),
                             uint8_t(Offset >> 8),
                             0,
                             0};
      v.insert(v.end(), e, e + 16);
    };
    // The header and two entries take 6 + 2 × 16 = 38 bytes, so the first image starts at 38 and,
    // 8 bytes long, ends at 46, where the second's 4 bytes start.
    entry(32, 8, 38);
    entry(16, 4, 46);
    // The 8 bytes of the first image, then the 4 of the second.
    for (uint8_t b : {'L', 'L', 'L', 'L', 'L', 'L', 'L', 'L', 's', 'm', 'a', 'l'})
      v.push_back(b);
    return v;
  }();
  plat::RegisterResource("MAINICON", icon.data(), icon.size());
  Module->CreateAppIcon();
  const std::string written = testsupport::ReadFile(Module->GetGlobalCachePath() + "favicon.ico");
  // One entry instead of two, so its data starts at 6 + 16 = 22, and only the small image's 4
  // bytes follow.
  const std::vector<uint8_t> expected{0, 0, 1, 0, 1, 0,  16, 16, 0, 0,   1,   0,   32,
                                      0, 4, 0, 0, 0, 22, 0,  0,  0, 's', 'm', 'a', 'l'};
  EXPECT_EQ(written, std::string(expected.begin(), expected.end()));
  // Later servers of this program start without an icon, as they did before.
  static const uint8_t none[1] = {0};
  // A zero-length MAINICON, and the written file removed, so later modules in the process find
  // neither.
  plat::RegisterResource("MAINICON", none, 0);
  std::remove((Module->GetGlobalCachePath() + "favicon.ico").c_str());
}

TEST_F(FileServingTest, SessionAnswersLongerThanTheMinimumAreCompressed) {
  auto answer = [&](const std::string& Text, const char* AcceptEncoding, bool WithStream = false) {
    plat::TAutoFree<plat::TIdHTTPRequestInfo> request(plat::NewObject<plat::TIdHTTPRequestInfo>());
    request->Build("GET", "/HandleEvent", "HTTP/1.1", {{"Accept-Encoding", AcceptEncoding}}, "");
    Response response(plat::NewObject<plat::TIdHTTPResponseInfo>());
    response->SetContentText(Text);
    if (WithStream)
      response->SetContentStream(plat::NewObject<plat::TStringStream>("stream"));
    // CompressAnswer works on an answer the session has already filled, with the charset it is
    // given.
    Road->CompressAnswer(request.get(), response.get(), "utf-8");
    return response;
  };
  // atMinimum holds exactly MinTextSize characters in twice as many bytes; at that length the
  // answer stays as it is, one character more and it is coded.
  const int min = Compression->MinTextSize();
  // Characters are counted, not bytes: "é" is two bytes of UTF-8.
  const std::string atMinimum = [&] {
    std::string s;
    for (int i = 0; i < min; ++i)
      s += "\xC3\xA9";
    return s;
  }();
  struct Case {
    std::string Text;
    const char* AcceptEncoding;
    const char* Encoding;
  };
  const Case cases[] = {
      {atMinimum, "gzip", ""},
      {atMinimum + "x", "gzip", "gzip"},
      {atMinimum + "x", "deflate", "deflate"},
      {atMinimum + "x", "", ""},
  };
  for (const Case& c : cases) {
    Response r = answer(c.Text, c.AcceptEncoding);
    EXPECT_EQ(r->ContentEncoding(), c.Encoding) << c.Text.size() << " " << c.AcceptEncoding;
    EXPECT_EQ(decodedBody(r.get()), c.Text) << c.Text.size() << " " << c.AcceptEncoding;
    // A coded answer moves its text into the stream and clears ContentText.
    if (*c.Encoding) {
      EXPECT_EQ(r->ContentText(), "");
      EXPECT_EQ(r->ContentLength(), r->ContentStream()->Size());
    }
  }
  // An answer that already has a stream is left uncoded, its stream unchanged.
  Response streamed = answer(atMinimum + "x", "gzip", true);
  EXPECT_EQ(streamed->ContentEncoding(), "");
  EXPECT_EQ(body(streamed.get()), "stream");
  // Without coResponseText, session answers are not coded.
  Compression->SetOptions({coTextFilesOnly});
  EXPECT_EQ(answer(atMinimum + "x", "gzip")->ContentEncoding(), "");
}

namespace {

// The windows of the refusal log are counted on the interval clock, installed here.
class FileRefusalLogTest : public FileServingTest {
protected:
  // Counts the log lines of one address that start with the message.
  size_t Lines(const std::string& Address, const std::string& Message) {
    const std::string prefix = "[HandleFileRequest[" + Address + "]]:" + Message;
    const std::vector<std::string> lines = Logged();
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return plat::StartsStr(prefix, l); }));
  }
  // The log windows run on this clock, so a minute passes only by Advance.
  testsupport::ScopedManualClock Clock;
};

} // namespace

TEST_F(FileRefusalLogTest, RefusalsAreLoggedAtMostTwentyTimesPerAddressAndMinute) {
  Write(Folders.StartPath + "key.pem", "key");
  const std::string a = "192.0.2.1", b = "192.0.2.2";
  const char* const kFurther = "Further refusals for this address are not logged this minute.";
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(Get("/files/missing" + std::to_string(i) + ".txt", {}, a)->ResponseNo(), 404);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(Get("/key.pem", {}, a)->ResponseNo(), 401) << "the answer does not change";
  for (int i = 0; i < 3; ++i)
    Get("/files/other.txt", {}, b);
  // a's 15 misses and the first 5 of its 10 refusals make 20 lines, then one further-refusals
  // line; the other 5 refusals still get 401 but no line. b's 3 misses count apart from a's.
  EXPECT_EQ(Lines(a, "File not found: "), 15u);
  EXPECT_EQ(Lines(a, "Access denied: "), 5u);
  EXPECT_EQ(Lines(a, kFurther), 1u);
  EXPECT_EQ(Lines(b, "File not found: "), 3u);
  EXPECT_EQ(Lines(b, kFurther), 0u);

  struct Step {
    uint64_t AdvanceMs;
    size_t NotFoundLines; // of address a, after one more miss
  };
  // All of a's requests so far came at one clock time, so its window ends 60000 ms later: at 59000
  // and 59999 ms a miss is still not logged, at 60000 a new window logs it, and 1000 ms on the
  // next is logged too.
  const Step steps[] = {{59000, 15}, {999, 15}, {1, 16}, {1000, 17}};
  for (const Step& s : steps) {
    Clock.Clock.Advance(s.AdvanceMs);
    Get("/files/late.txt", {}, a);
    EXPECT_EQ(Lines(a, "File not found: "), s.NotFoundLines) << s.AdvanceMs;
  }
  // The second window has had fewer than twenty, so no second note is written.
  EXPECT_EQ(Lines(a, kFurther), 1u);
}

TEST_F(FileServingTest, TheRulesAreResolvedOncePerSetting) {
  const std::string start = Folders.StartPath;
  Write(start + "docs/a.txt", "a");
  Write(start + "private/new.txt", "key");
  // The count is read first, so only builds made by the requests below are counted.
  const uint64_t before = Road->ServedFileRulesBuilt();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Get("/docs/a.txt")->ResponseNo(), 200);
    EXPECT_EQ(Get("/private/new.txt")->ResponseNo(), 200);
  }
  // Ten requests, one build.
  EXPECT_EQ(Road->ServedFileRulesBuilt(), before + 1);
  // One more build, and the new rule holds for all five requests after it.
  Folders.KeyFiles = {"private/new.txt"};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Get("/private/new.txt")->ResponseNo(), 401);
  EXPECT_EQ(Road->ServedFileRulesBuilt(), before + 2);
}

// Each setting the rules come from resolves them again, and the new rules hold from the next
// request on; a setting they do not come from leaves them as they are.
TEST_F(FileServingTest, TheRulesFollowEachSettingTheyComeFrom) {
  const std::string start = Folders.StartPath;
  Write(start + "docs/a.txt", "a");
  Write(start + "logs2/b.txt", "b");
  Write(start + "keys/c.txt", "c");
  struct Case {
    const char* Name;
    std::function<void(TZolServedFolders&)> Change;
    bool Resolves;
    const char* Probe;
    int Status;
  };
  // The changes add up, as Folders is not reset between cases: "nothing" still has the log folder
  // set by the first. Log folder, key files and process name rebuild the rules; the temp folder
  // does not.
  const Case cases[] = {
      {"log folder", [&](TZolServedFolders& f) { f.LogFolder = start + "logs2/"; }, true, "/logs2/b.txt", 401},
      {"key file", [](TZolServedFolders& f) { f.KeyFiles.push_back("keys/c.txt"); }, true, "/keys/c.txt", 401},
      {"key file gone", [](TZolServedFolders& f) { f.KeyFiles.pop_back(); }, true, "/keys/c.txt", 200},
      {"process name", [](TZolServedFolders& f) { f.ProcessName = "other"; }, true, "/docs/a.txt", 200},
      {"another folder", [&](TZolServedFolders& f) { f.Temp = start + "temp2/"; }, false, "/docs/a.txt", 200},
      {"nothing", [](TZolServedFolders&) {}, false, "/logs2/b.txt", 401},
  };
  // Before any change, logs2 is an ordinary folder.
  EXPECT_EQ(Get("/logs2/b.txt")->ResponseNo(), 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const uint64_t before = Road->ServedFileRulesBuilt();
    c.Change(Folders);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Get(c.Probe)->ResponseNo(), c.Status);
    // One build however many requests follow a change, and none without one.
    EXPECT_EQ(Road->ServedFileRulesBuilt(), before + (c.Resolves ? 1 : 0));
  }
}

// The virtual folders are mapped once per setting; a changed folder is followed from the next
// request on, and the old one is no longer reached.
TEST_F(FileServingTest, TheVirtualFoldersFollowAChangedSettingAtTheNextRequest) {
  const std::string zolUri = "/zol-" + FrameWorkversion + "/a.css";
  const std::string other = Dir.Path + "fw/other/";
  Write(Folders.ZolPath + "a.css", "old zol");
  Write(other + "a.css", "new zol");
  Write(Folders.ExtPath + "e.js", "ext");
  Write(other + "e.js", "other ext");
  const uint64_t before = Road->FolderMapsBuilt();
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(decodedBody(Get(zolUri).get()), "old zol");
  // Five requests, one map.
  EXPECT_EQ(Road->FolderMapsBuilt(), before + 1);

  struct Case {
    const char* Name;
    std::function<void()> Change;
    std::string Uri;
    int Status;
    std::string Body;
  };
  // Once ExtSig changes, "/ext-6.2.0/" is no prefix any more; it is then a path under the start
  // folder, where no such file is.
  const Case cases[] = {
      {"the folder of a prefix", [&] { Folders.ZolPath = other; }, zolUri, 200, "new zol"},
      {"back again", [&] { Folders.ZolPath = Dir.Path + "fw/zol/"; }, zolUri, 200, "old zol"},
      {"the prefix itself", [&] { Folders.ExtSig = "/ext-7.0.0/"; }, "/ext-7.0.0/e.js", 200, "ext"},
      {"the old prefix is a plain path", [] {}, "/ext-6.2.0/e.js", 404, ""},
      {"the folder of the new prefix", [&] { Folders.ExtPath = other; }, "/ext-7.0.0/e.js", 200, "other ext"},
  };
  uint64_t maps = Road->FolderMapsBuilt();
  for (const Case& c : cases) {
    const TZolServedFolders was = Folders;
    c.Change();
    // TZolServedFolders is compared as a whole: one more map for each case that changed Folders,
    // none for the one that did not.
    maps += Folders == was ? 0 : 1;
    Response r = Get(c.Uri);
    EXPECT_EQ(r->ResponseNo(), c.Status) << c.Name;
    if (c.Status == 200) {
      EXPECT_EQ(decodedBody(r.get()), c.Body) << c.Name;
    }
    // A second request checks that the map is not built again.
    Get(c.Uri);
    EXPECT_EQ(Road->FolderMapsBuilt(), maps) << c.Name;
  }
}

// A compressed form goes out of memory while the file and its entry keep their sizes and times;
// a change of either, in size or in time alone, is noticed at the next request.
TEST_F(FileServingTest, CompressedFormsAreReadOnceWhileTheirFilesStayTheSame) {
  const std::string css = Write(Files() + "m.css", text(5000, "p { color: red }"));
  auto get = [&] {
    Response r = Get("/files/m.css", {{"Accept-Encoding", "gzip"}});
    EXPECT_EQ(r->ContentEncoding(), "gzip");
    return decodedBody(r.get());
  };
  const uint64_t first = Road->CompressedBodiesLoaded();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(get(), text(5000, "p { color: red }"));
  // Three requests, one load of the compressed body.
  EXPECT_EQ(Road->CompressedBodiesLoaded(), first + 1);

  struct Case {
    const char* Name;
    std::string Content;
    bool Later;
  };
  // Both contents are 4000 bytes, so the second case changes the file's time but not its size.
  const Case cases[] = {
      {"size", text(4000, "p { color: blue }"), false},
      {"time alone", text(4000, "p { color: gray }"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto before = std::filesystem::last_write_time(css);
    Write(css, c.Content);
    if (c.Later)
      std::filesystem::last_write_time(css, before + std::chrono::seconds(10));
    const uint64_t loaded = Road->CompressedBodiesLoaded();
    EXPECT_EQ(get(), c.Content);
    EXPECT_EQ(get(), c.Content);
    EXPECT_EQ(Road->CompressedBodiesLoaded(), loaded + 1);
  }

  // The entry rewritten under its name is read again, as it would be without the memory.
  std::vector<std::string> entries = folderEntries(Folders.Cache + "zip/");
  // Each entry is rewritten, so the one the next request uses is among them.
  ASSERT_FALSE(entries.empty());
  for (const std::string& name : entries)
    Write(Folders.Cache + "zip/" + name, plat::compressBytes("rewritten", plat::CompressionFormat::Gzip, 9));
  // The entry, changed in size and time, is read again.
  EXPECT_EQ(get(), "rewritten");
}

namespace {

class ResolvedFileTest : public FileServingTest {
protected:
  // Resolution lifetimes pass only by Advance on this clock.
  testsupport::ScopedManualClock Clock;
};

} // namespace

// A path is resolved (its links, its folder, the rules) once, and again at the first request
// after the file it leads to is another or changed, or the rules changed; what a request finds
// is what a full resolution would have found.
TEST_F(ResolvedFileTest, AFileIsResolvedOnceAndAgainAsSoonAsItChanges) {
  testsupport::TempDir outside;
  Write(outside.Path + "o.txt", "outside");
  Write(Files() + "inner.pem", "key");
  const std::string path = Files() + "r.txt";
  auto get = [&](int Status, const std::string& Body) {
    Response r = Get("/files/r.txt");
    EXPECT_EQ(r->ResponseNo(), Status);
    if (Status == 200) {
      EXPECT_EQ(body(r.get()), Body);
    }
  };
  Write(path, "first");
  const uint64_t first = Road->FilesResolved();
  for (int i = 0; i < 3; ++i)
    get(200, "first");
  // Three requests, one resolution.
  EXPECT_EQ(Road->FilesResolved(), first + 1);

  struct Case {
    const char* Name;
    std::function<void()> Change;
    int Status;
    std::string Body;
  };
  // Each change is followed by two requests; the second, answered from the stored resolution, must
  // match the first. The last case changes only the rules, naming the file as a key file.
  const Case cases[] = {
      {"rewritten", [&] { Write(path, "second one"); }, 200, "second one"},
      {"a link out of its folder",
       [&] {
         fs::remove(path);
         fs::create_symlink(outside.Path + "o.txt", path);
       },
       404, ""},
      {"a link to a refused file",
       [&] {
         fs::remove(path);
         fs::create_symlink(Files() + "inner.pem", path);
       },
       401, ""},
      {"removed", [&] { fs::remove(path); }, 404, ""},
      {"back", [&] { Write(path, "third"); }, 200, "third"},
      {"named by the rules", [&] { Folders.KeyFiles = {"files/r.txt"}; }, 401, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Change();
    get(c.Status, c.Body);
    get(c.Status, c.Body);
  }
}

// A folder on the way to a resolved file, swapped for a link that leads out of the served folder
// to the very same file, is noticed once the resolved file's life ran out.
TEST_F(ResolvedFileTest, AFolderSwappedForALinkIsNoticedWithinTheLife) {
  testsupport::TempDir outside;
  Write(Files() + "d/f.txt", "inside");
  EXPECT_EQ(Get("/files/d/f.txt")->ResponseNo(), 200);
  // The file's content and time stay the same; only the way to it now passes a link out of the
  // files folder.
  fs::rename(Files() + "d", outside.Path + "d");
  fs::create_symlink(outside.Path + "d", Files() + "d");
  // After kResolvedFileLifeMs the path is resolved again, and the link makes it not found.
  Clock.Clock.Advance(TZolFileRoad::kResolvedFileLifeMs);
  EXPECT_EQ(Get("/files/d/f.txt")->ResponseNo(), 404);
}
