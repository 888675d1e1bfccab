/*
 * These tests drive a server module through its life: it is built from a module resource text,
 * started on loopback listeners, made to serve, and freed, and the log lines are checked for their
 * content and order. A fixture holds one module at a time and frees it at teardown, and helpers
 * build the resource text and read the log back. The cases cover port 0 bindings, TLS files and
 * the order in which key password sources are asked, a second copy refused on a folder in use, and
 * exception logging and its filters. They also cover the application loop, the exit procedure and
 * the JavaScript library list set up at start. Some cases change program arguments, environment
 * variables, file permissions or process-wide lists along the way.
 */
#include "ServerModuleTestSupport.h"
#include "platform/http/TestAuthority.h"
#include "support/ServerTestSupport.h"
#include "support/SysTestSupport.h"

#include "components/zolGUIClasses.h"
#include "platform/http/HTTPServer.h"
#include "platform/http/IdExceptions.h"
#include "platform/http/SocketHandle.h"
#include "platform/rtl/System.h"
#include "platform/vcl/Application.h"
#include "server/zolGUIConst.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>

using namespace servertest;
using namespace zol;

namespace {

// The banner lines the module writes under an empty source tag. The opening one comes right after
// the before-init event, and the closing one ends the log.
const std::string kOpening = "[]:>--------------------------------------------------------------<";
const std::string kClosing = "[]:<-------------------------------------------------------------->";

// Builds the resource text of a Bindings collection with one item on 127.0.0.1. With port 0 the
// system picks the port when the listener starts.
std::string loopbackBinding(uint16_t Port) {
  return "Bindings = <\n    item\n      IP = '127.0.0.1'\n      Port = " + std::to_string(Port) +
         "\n    end>";
}

// Holds at most one module. A test either frees it through Free or leaves it to TearDown.
class ServerLifeTest : public ::testing::Test {
protected:
  // Empties the program arguments, so that node-mode arguments set by an earlier case do not shape
  // this module.
  void SetUp() override { UseArguments({}); }
  void TearDown() override {
    // Module is null after Free, or when MakeModule threw, so TearDown frees only a module that is
    // still held.
    if (Module)
      Module->Free();
  }
  TTestServerModule* Make(std::initializer_list<std::string> Lines) {
    // The resource text is set first so that the module is built from these lines. The returned
    // pointer is the same one kept in Module.
    UseResource(ModuleText(Lines));
    Module = MakeModule(Dir.Path);
    return Module;
  }
  void Free() {
    Module->Free();
    // Cleared so that TearDown does not free the module a second time.
    Module = nullptr;
  }
  // Reads back the lines the module logged below this test's folder.
  std::vector<std::string> Log() { return LogLines(Dir.Path); }
  // Installed before the module is made, so that its threads never wait on another clock; removed
  // after TearDown has freed the module.
  plat::ManualClock& manualClock() {
    Clock.emplace();
    return Clock->Clock;
  }

  // Stays empty unless a test asks for manual time.
  std::optional<testsupport::ScopedManualClock> Clock;
  // A folder of its own for each test, used as the module's program folder. Its path ends with a
  // separator, since names are appended to it directly.
  testsupport::TempDir Dir;
  TTestServerModule* Module = nullptr;
};

// Returns the exception that Raise threw, or null if it threw none. This lets the tables below
// hold exceptions as values and hand them to HandleException outside any catch block.
std::exception_ptr raised(const std::function<void()>& Raise) {
  try {
    Raise();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

} // namespace

TEST_F(ServerLifeTest, StartAndShutdownRunInTheirOrder) {
  // Each handler name binds one module event to a test method that logs a "[Test]:" line, so the
  // event order shows up in the log.
  Make({"Port = 0", loopbackBinding(0), "OnBeforeInit = ModuleBeforeInit", "OnCreate = ModuleCreate",
        "OnBeforeShutdown = ModuleBeforeShutdown", "OnDestroy = ModuleDestroy"});
  ASSERT_TRUE(Module->Active());
  EXPECT_EQ(ZolGlobalServer(), Module);
  // Read after the start: the binding's port 0 has been replaced by the port the system gave.
  uint16_t port = Module->WebServer()->Server()->Bindings()->Items(0)->Port();
  EXPECT_EQ(testsupport::StatusLine(port), "HTTP/1.1 200 OK") << "the listener routes its requests";
  Free();
  EXPECT_EQ(ZolGlobalServer(), nullptr);
  std::vector<std::string> log = Log();
  // The lines must appear in this order, possibly with other lines between them. The start line
  // logs the configured port 0, and the started line logs the real one.
  EXPECT_TRUE(
      InOrder(log, {"[Test]:OnBeforeInit", kOpening, "[TTestServerModule]:Server First Init.",
                    "[Test]:OnCreate", "[TTestServerModule]:Starting HTTP Server on Port: 0...",
                    "[TTestServerModule]:HTTP Server Started on Port: " + std::to_string(port),
                    "[TTestServerModule]:Shutting Down Server.", "[Test]:OnBeforeShutdown",
                    "[TTestServerModule]:Stopping HTTP Server.", "[TTestServerModule]:HTTP Server Stopped.",
                    "[Test]:OnDestroy", "[TTestServerModule]:Server Shutdown Completed.", kClosing}))
      << [&] {
           // On failure, the whole log is printed so that the order can be seen.
           std::string all;
           for (auto& l : log)
             all += l + "\n";
           return all;
         }();
  // The closing banner is the very last line, so nothing is logged once shutdown has completed.
  EXPECT_EQ(log.back(), kClosing);
  EXPECT_FALSE(std::filesystem::exists(Dir.Path + "cache/servertest/res")) << "the global cache is emptied";
}

// Port 0 on every binding: each gets a port of its own from the system, and the start says which
// in the log and on standard output, where a program's starter reads it.
TEST_F(ServerLifeTest, BindingsOnPortZeroReportThePortsTheSystemChose) {
  // Two loopback items, both on port 0.
  const std::string twoBindings = "Bindings = <\n    item\n      IP = '127.0.0.1'\n      Port = 0\n    end\n"
                                  "    item\n      IP = '127.0.0.1'\n      Port = 0\n    end>";
  // Standard output is captured around the start alone, because the start prints each chosen port
  // there.
  testing::internal::CaptureStdout();
  Make({"Port = 0", twoBindings});
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(Module->Active());
  plat::TIdSocketHandles* bindings = Module->WebServer()->Server()->Bindings();
  ASSERT_EQ(bindings->Count(), 2);
  const uint16_t first = bindings->Items(0)->Port(), second = bindings->Items(1)->Port();
  EXPECT_NE(first, 0);
  EXPECT_NE(second, 0);
  // Two listeners on the same address cannot share a port, so the two ports differ.
  EXPECT_NE(first, second);
  for (uint16_t port : {first, second})
    EXPECT_EQ(testsupport::StatusLine(port), "HTTP/1.1 200 OK") << port;
  const std::string started = "HTTP Server Started on Port: ";
  // Exactly one line per binding, in binding order, and nothing else on standard output.
  EXPECT_EQ(out, started + std::to_string(first) + "\n" + started + std::to_string(second) + "\n");
  Free();
  EXPECT_TRUE(InOrder(Log(), {"[TTestServerModule]:Starting HTTP Server on Port: 0...",
                              "[TTestServerModule]:" + started + std::to_string(first),
                              "[TTestServerModule]:" + started + std::to_string(second)}));
}

TEST_F(ServerLifeTest, ADisabledServerMakesItsListenerWithoutStartingIt) {
  // With no Port line, the log names 8077 when the start begins. No started line follows, and
  // ListenerFailure stays empty, so a disabled server does not count as failed.
  Make({"Enabled = False"});
  EXPECT_FALSE(Module->Active());
  EXPECT_EQ(Module->ListenerFailure(), "");
  Free();
  std::vector<std::string> log = Log();
  EXPECT_TRUE(InOrder(log, {"[TTestServerModule]:Starting HTTP Server on Port: 8077...",
                            "[TTestServerModule]:Shutting Down Server."}));
  EXPECT_FALSE(InOrder(log, {"[TTestServerModule]:HTTP Server Started on Port: 8077"}));
}

TEST_F(ServerLifeTest, AListenerThatCannotStartIsLoggedAndKeptAsTheReason) {
  // Keeps the port taken, so that the module's bind on it fails.
  testsupport::LoopbackPort busy(true);
  // A password setting is present so that the failing path is checked with a password configured.
  Make({"Port = " + std::to_string(busy.Port), loopbackBinding(busy.Port), "SSL.SSLPassword = 'TopSecret'"});
  EXPECT_FALSE(Module->Active());
  std::string reason = Module->ListenerFailure();
  // rfind at position 0 is a prefix test: the reason begins with the port and ": ", and the bind
  // error text follows.
  EXPECT_EQ(reason.rfind("HTTP Server failed to start on Port: " + std::to_string(busy.Port) + ": ", 0), 0u)
      << reason;
  Free();
  bool logged = false;
  for (const std::string& line : Log()) {
    // The bind error is logged under the InitWebServer tag with its exception class name.
    logged |= line.rfind("[InitWebServer]:EIdCouldNotBindSocket : ", 0) == 0;
    EXPECT_EQ(line.find("HTTP Server Started"), std::string::npos);
  }
  EXPECT_TRUE(logged);
}

TEST_F(ServerLifeTest, TheKeyPasswordNeverReachesTheLogOrTheReason) {
  // TLS is on and the certificate is missing, so the start fails after the SSL settings are read.
  // Neither the reason nor any log line may contain the password text.
  Make({"Port = 0", loopbackBinding(0), "SSL.Enabled = True", "SSL.SSLPassword = 'TopSecret'",
        "SSL.SSLOptions.CertFile = 'missing-cert.pem'"});
  EXPECT_FALSE(Module->Active());
  std::string reason = Module->ListenerFailure();
  EXPECT_NE(reason, "");
  EXPECT_EQ(reason.find("TopSecret"), std::string::npos);
  Free();
  for (const std::string& line : Log())
    EXPECT_EQ(line.find("TopSecret"), std::string::npos) << line;
}

// With TLS on, a start that cannot use its files ends with the file and the real reason, and
// each password source that is named but cannot be used is named at start with why, in the
// order the sources are asked, whether or not a later one serves.
TEST_F(ServerLifeTest, TlsFilesAndPasswordSourcesThatCannotBeUsedAreNamedWithTheReason) {
  // Supplies the certificate, the plain and encrypted keys, a key from another pair, the root file
  // and the encrypted key's password.
  const httptest::TestAuthority& a = httptest::testAuthority();
  const std::string dir = Dir.Path;
  std::filesystem::copy_file(a.certFile, dir + "locked.pem");
  // A copy with no permission bits, which is expected to fail with "Permission denied".
  std::filesystem::permissions(dir + "locked.pem", std::filesystem::perms::none);
  std::ofstream(dir + "locked.pass") << a.kKeyPassword << "\n";
  std::filesystem::permissions(dir + "locked.pass", std::filesystem::perms::none);
  // A zero-byte password file.
  std::ofstream(dir + "empty.pass");
  std::ofstream(dir + "right.pass") << a.kKeyPassword << "\n";
  // A folder standing where a file is expected gives "Is a directory".
  std::filesystem::create_directories(dir + "folder");
  // Three variable states are covered: set to the right password, unset, and set but empty.
  setenv("ZOLTEST_RIGHT_PASSWORD", a.kKeyPassword, 1);
  unsetenv("ZOLTEST_UNSET_PASSWORD");
  setenv("ZOLTEST_EMPTY_PASSWORD", "", 1);
  // The password as a plain setting, the last source asked.
  const std::string right = std::string("SSL.SSLPassword = '") + a.kKeyPassword + "'";
  const std::string encrypted = "SSL.SSLOptions.KeyFile = '" + a.encryptedKeyFile + "'";
  const std::string unsetEnv = "SSL.SSLPasswordEnv = 'ZOLTEST_UNSET_PASSWORD'";
  const std::string unsetNote =
      "The key password variable SSL.SSLPasswordEnv \"ZOLTEST_UNSET_PASSWORD\" is not "
      "set; it is passed over.";
  const std::string emptyEnv = "SSL.SSLPasswordEnv = 'ZOLTEST_EMPTY_PASSWORD'";
  const std::string emptyNote =
      "The key password variable SSL.SSLPasswordEnv \"ZOLTEST_EMPTY_PASSWORD\" is empty; it is passed over.";
  auto fileNote = [&](const std::string& Name, const std::string& Why) {
    return "The key password file SSL.SSLPasswordFile \"" + dir + Name + "\" " + Why + "; it is passed over.";
  };
  // Each case's settings are added on top of a base that serves. In the encrypted-key cases, the
  // notes list every named source that was passed over before one served. For example, when the
  // set variable comes first, the missing file is never asked, so there is no note.
  const struct {
    const char* name;
    std::vector<std::string> settings;
    std::string failure;            // after "HTTP Server failed to start on Port: 0: "; empty: it serves
    std::vector<std::string> notes; // the log's lines on the password sources, in order
  } cases[] = {
      {"missing certificate",
       {"SSL.SSLOptions.CertFile = 'missing.pem'"},
       "Could not load certificate " + dir + "missing.pem: No such file or directory",
       {}},
      {"unreadable certificate",
       {"SSL.SSLOptions.CertFile = 'locked.pem'"},
       "Could not load certificate " + dir + "locked.pem: Permission denied",
       {}},
      {"a folder for the certificate",
       {"SSL.SSLOptions.CertFile = 'folder'"},
       "Could not load certificate " + dir + "folder: Is a directory",
       {}},
      {"missing key",
       {"SSL.SSLOptions.KeyFile = 'missing-key.pem'"},
       "Could not load key " + dir + "missing-key.pem: No such file or directory",
       {}},
      {"mismatched key",
       {"SSL.SSLOptions.KeyFile = '" + a.otherKeyFile + "'"},
       "The key " + a.otherKeyFile + " does not match the certificate " + a.certFile,
       {}},
      {"clients verified without a root file",
       {"SSL.SSLOptions.VerifyMode = [sslvrfPeer]", "SSL.SSLOptions.RootCertFile = 'missing-root.pem'"},
       "Could not load root certificates " + dir + "missing-root.pem: No such file or directory",
       {}},
      {"unset variable, then the setting", {encrypted, unsetEnv, right}, "", {unsetNote}},
      {"unset variable, then a file",
       {encrypted, unsetEnv, "SSL.SSLPasswordFile = 'right.pass'"},
       "",
       {unsetNote}},
      {"empty variable, then the setting", {encrypted, emptyEnv, right}, "", {emptyNote}},
      {"empty variable, and no password left",
       {encrypted, emptyEnv},
       "Could not load key " + a.encryptedKeyFile + ": bad decrypt",
       {emptyNote}},
      {"a set variable goes first",
       {encrypted, "SSL.SSLPasswordEnv = 'ZOLTEST_RIGHT_PASSWORD'", "SSL.SSLPasswordFile = 'missing.pass'"},
       "",
       {}},
      {"missing file",
       {encrypted, "SSL.SSLPasswordFile = 'missing.pass'", right},
       "",
       {fileNote("missing.pass", "cannot be read: No such file or directory")}},
      {"unreadable file",
       {encrypted, "SSL.SSLPasswordFile = 'locked.pass'", right},
       "",
       {fileNote("locked.pass", "cannot be read: Permission denied")}},
      {"empty file",
       {encrypted, "SSL.SSLPasswordFile = 'empty.pass'", right},
       "",
       {fileNote("empty.pass", "is empty")}},
      {"a folder for the file",
       {encrypted, "SSL.SSLPasswordFile = 'folder'", right},
       "",
       {fileNote("folder", "cannot be read: Is a directory")}},
      {"both passed over, and no password left",
       {encrypted, unsetEnv, "SSL.SSLPasswordFile = 'empty.pass'"},
       "Could not load key " + a.encryptedKeyFile + ": bad decrypt",
       {unsetNote, fileNote("empty.pass", "is empty")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The base has a matching certificate, key and root, so a case with no settings of its own
    // starts and serves.
    std::string text = ModuleText({"Port = 0", loopbackBinding(0), "SSL.Enabled = True",
                                   "SSL.SSLOptions.CertFile = '" + a.certFile + "'",
                                   "SSL.SSLOptions.KeyFile = '" + a.keyFile + "'",
                                   "SSL.SSLOptions.RootCertFile = '" + a.rootFile + "'"});
    for (const std::string& line : c.settings)
      text.insert(text.find("  Height = 150"), "  " + line + "\n");
    UseResource(text);
    {
      testsupport::PermissionBitsBind bitsBind;
      Module = MakeModule(dir);
    }
    // The reason is empty when the listener started.
    std::string failure = Module->ListenerFailure();
    // A wrong password mostly fails the key's padding ("bad decrypt"); about once in 256 keys the
    // wrongly decrypted bytes end in valid padding and the decoder refuses them ("unsupported").
    const std::string garbled = ": unsupported";
    // Worked example: an expected reason ending in ": bad decrypt" with an actual one ending in ":
    // unsupported" gets its last 13 characters swapped, so both decoder outcomes compare equal.
    if (c.failure.ends_with(": bad decrypt") && failure.ends_with(garbled))
      failure.replace(failure.size() - garbled.size(), garbled.size(), ": bad decrypt");
    EXPECT_EQ(failure, c.failure.empty() ? "" : "HTTP Server failed to start on Port: 0: " + c.failure);
    // The module is active exactly when no failure is expected.
    EXPECT_EQ(Module->Active(), c.failure.empty());
    Free();
    std::vector<std::string> notes;
    // Keeps only the password-source notes, with the "[TTestServerModule]:" tag removed.
    for (const std::string& line : Log())
      if (line.rfind("[TTestServerModule]:The key password ", 0) == 0)
        notes.push_back(line.substr(line.find("]:") + 2));
    EXPECT_EQ(notes, c.notes);
    // Removing the log folder means the next case's notes come only from its own run.
    std::filesystem::remove_all(dir + "log");
  }
  // These two variables were set for this test. The unset one was never set.
  unsetenv("ZOLTEST_RIGHT_PASSWORD");
  unsetenv("ZOLTEST_EMPTY_PASSWORD");
}

TEST(ZolSSL, KeyPasswordComesFromTheEnvironmentThenTheFileThenTheSetting) {
  testsupport::TempDir dir;
  // TAutoFree frees the object at the end of the scope.
  plat::TAutoFree<TZolSSL> ssl(plat::NewObject<TZolSSL>());
  ssl->SetSSLPassword("built-in");
  EXPECT_EQ(ssl->KeyPassword(dir.Path), "built-in");
  ssl->SetSSLPasswordFile("key.pass");
  // A named file that is missing is passed over, and the setting answers.
  EXPECT_EQ(ssl->KeyPassword(dir.Path), "built-in") << "a file that cannot be read is passed over";
  // Only the first line is used, with its CR LF removed, so the result is "from-file".
  std::ofstream(dir.Path + "key.pass") << "from-file\r\nsecond line\n";
  EXPECT_EQ(ssl->KeyPassword(dir.Path), "from-file");
  ssl->SetSSLPasswordEnv("ZOLTEST_KEY_PASSWORD");
  EXPECT_EQ(ssl->KeyPassword(dir.Path), "from-file") << "an unset variable is passed over";
  setenv("ZOLTEST_KEY_PASSWORD", "", 1);
  EXPECT_EQ(ssl->KeyPassword(dir.Path), "from-file") << "an empty variable is passed over";
  setenv("ZOLTEST_KEY_PASSWORD", "from-env", 1);
  // A set, non-empty variable wins over both the file and the setting.
  EXPECT_EQ(ssl->KeyPassword(dir.Path), "from-env");
  unsetenv("ZOLTEST_KEY_PASSWORD");
}

TEST_F(ServerLifeTest, AModuleWithoutItsResourceFailsAndCleansUp) {
  // NewComponent takes no folder, so the folder is handed over through this static field.
  TTestServerModule::NextFolder = Dir.Path;
  try {
    // TTestBareModule has no resource of its own, so its construction throws.
    plat::NewComponent<TTestBareModule>(nullptr);
    FAIL() << "constructed without its resource";
  } catch (const plat::EResNotFound& e) {
    EXPECT_EQ(e.Message, "Resource TTestBareModule not found");
  }
  // The failed construction logs the exception and still runs shutdown to completion.
  EXPECT_TRUE(InOrder(Log(), {"[]:EResNotFound : Resource TTestBareModule not found : Addr: $00000000",
                              "[TTestBareModule]:Server Shutdown Completed."}));
  // The application exception hook that the module sets is cleared again.
  EXPECT_FALSE(plat::ApplicationHandleException().Assigned()) << "the exception hook is put back";
}

namespace {

// Every file below Folder with its content, by its path from there.
std::map<std::string, std::string> fileTree(const std::string& Folder) {
  std::map<std::string, std::string> files;
  // With the error_code overloads, a missing Folder does not throw: construction yields the end
  // iterator, and the map comes back empty.
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(Folder, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file())
      files[std::filesystem::relative(it->path(), Folder).string()] =
          testsupport::ReadFile(it->path().string());
  return files;
}

} // namespace

// A second module on the folder of a running one (another copy of the program started there)
// ends its start before it writes or erases anything: the first one's cache and log stay as
// they are. Nodes of other ids share the program's folder; a module that is no node empties it
// whole, so it shares it with none.
TEST_F(ServerLifeTest, ASecondModuleOnTheFolderOfARunningOneChangesNothing) {
  // The program arguments for a module with no node, node 1 and node 2.
  const std::vector<std::string> kNone, kNode1{"/mode=node", "/node_id=1"},
      kNode2{"/mode=node", "/node_id=2"};
  const struct {
    std::vector<std::string> running, second;
    // Outcomes by case: a module with no node holds the whole servertest folder, so it clashes
    // with any module. Node 1 beside node 1 clashes on n1/, and node 1 beside node 2 starts.
    const char* held; // the folder the second finds in use, below the cache root; null: it starts
  } cases[] = {
      {kNone, kNone, "servertest/"},      {kNone, kNode1, "servertest/"}, {kNode1, kNone, "servertest/"},
      {kNode1, kNode1, "servertest/n1/"}, {kNode1, kNode2, nullptr},
  };
  auto useArguments = [](const std::vector<std::string>& A) {
    // The program name servertest names the cache folder and appears in the refusal text.
    std::vector<const char*> argv{"servertest"};
    for (const std::string& a : A)
      argv.push_back(a.c_str());
    plat::SetProgramArguments(int(argv.size()), argv.data());
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.running) + " then " + testing::PrintToString(c.second));
    testsupport::TempDir dir;
    // With the listener disabled, only the folder handling is exercised.
    UseResource(ModuleText({"Enabled = False"}));
    useArguments(c.running);
    TTestServerModule* running = MakeModule(dir.Path);
    // What a session and the shared resource cache leave in the running module's cache.
    const std::string cache = running->GetGlobalCachePath();
    // A session-style folder and a resource-cache file that an erase would remove.
    std::filesystem::create_directories(cache + "0123456789abcdefghij");
    std::ofstream(cache + "0123456789abcdefghij/glyph.bmp") << "swap";
    std::ofstream(running->GetGlobalResourceCachePath() + "__AB.png") << "png";
    // A snapshot of the whole folder, log included, taken before the second module tries to start.
    const auto before = fileTree(dir.Path);

    useArguments(c.second);
    TTestServerModule* second = nullptr;
    std::string refusal;
    // A refusal comes as EZolGUIException, and second stays null.
    try {
      second = MakeModule(dir.Path);
    } catch (const EZolGUIException& e) {
      refusal = e.Message;
    }
    if (c.held) {
      EXPECT_EQ(second, nullptr);
      EXPECT_EQ(refusal, "Another copy of servertest is running on the folder \"" + dir.Path + "cache/" +
                             c.held + "\"; this copy ends and leaves that copy's files alone.");
      // The whole tree is unchanged, so the refused copy wrote no log line and erased no cache
      // file.
      EXPECT_EQ(fileTree(dir.Path), before) << "neither the cache nor the log changed";
    } else {
      EXPECT_EQ(refusal, "");
      ASSERT_NE(second, nullptr);
      second->Free();
      // When the nodes differ, freeing the second module leaves the running node's files in place.
      EXPECT_TRUE(std::filesystem::exists(cache + "0123456789abcdefghij/glyph.bmp"));
      EXPECT_TRUE(std::filesystem::exists(running->GetGlobalResourceCachePath() + "__AB.png"));
    }
    running->Free();
    // The folder is free again once its module has gone.
    second = MakeModule(dir.Path);
    second->Free();
  }
  // Resets the arguments for later tests.
  UseArguments({});
}

// The same on a folder that takes no files (read-only or immutable, for now): the second module
// still finds the first and ends, and nothing the first makes once the folder takes files again
// is erased. A module whose own folder was not there to hold when it started (it could not be
// made) holds nothing, and it does not empty the cache it finds there at its end.
TEST_F(ServerLifeTest, AFolderThatTakesNoFilesIsHeldAndAModuleThatHeldNothingEmptiesNothing) {
  const std::vector<std::string> kNone, kNode1{"/mode=node", "/node_id=1"};
  UseResource(ModuleText({"Enabled = False"}));
  for (const auto& arguments : {kNone, kNode1}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    testsupport::TempDir dir;
    // The case is skipped where the folder cannot be made read-only, for example when permissions
    // cannot be dropped.
    testsupport::ReadOnlyFolder readOnly(dir.Path);
    if (!readOnly.error().empty())
      GTEST_SKIP() << "the folder could not be made read-only here: " << readOnly.error();
    std::vector<const char*> argv{"servertest"};
    for (const std::string& a : arguments)
      argv.push_back(a.c_str());
    plat::SetProgramArguments(int(argv.size()), argv.data());
    // The running module starts even though it cannot write to its folder.
    TTestServerModule* running = MakeModule(dir.Path);
    std::string refusal;
    try {
      // The second module must be refused even though nothing could be written. If it starts
      // anyway, it is freed at once.
      MakeModule(dir.Path)->Free();
    } catch (const EZolGUIException& e) {
      refusal = e.Message;
    }
    // The message names the running module's own cache path.
    EXPECT_EQ(refusal, "Another copy of servertest is running on the folder \"" +
                           running->GetGlobalCachePath() +
                           "\"; this copy ends and leaves that copy's files alone.");
    // Lifts the lock so the folder takes files again, then writes a session file while the module
    // is still running.
    readOnly.Lift();
    const std::string session = running->GetGlobalCachePath() + "0123456789abcdefghij/";
    std::filesystem::create_directories(session);
    std::ofstream(session + "glyph.bmp") << "swap";
    EXPECT_TRUE(std::filesystem::exists(session + "glyph.bmp"));
    running->Free();
  }

  // The program folder lies below a read-only parent, so it cannot be made, and the module has
  // nothing to hold.
  testsupport::TempDir dir;
  const std::string folder = dir.Path + "program/";
  const std::string session = folder + "cache/servertest/0123456789abcdefghij/";
  UseArguments({});
  {
    testsupport::ReadOnlyFolder readOnly(dir.Path);
    TTestServerModule* unheld = MakeModule(folder);
    // After the lock is lifted, a cache made by someone else appears in the unheld module's
    // folder.
    readOnly.Lift();
    std::filesystem::create_directories(session);
    std::ofstream(session + "glyph.bmp") << "swap";
    unheld->Free();
  }
  // A module that held nothing does not empty the cache it finds at its end.
  EXPECT_TRUE(std::filesystem::exists(session + "glyph.bmp")) << "left alone at the end";
}

TEST_F(ServerLifeTest, AnExceptionOfACreateHandlerIsLoggedAndTheStartGoesOn) {
  // ModuleRaise throws from the create handler. The exception is logged under an empty tag, and
  // the start goes on to the listener line.
  Make({"Enabled = False", "OnCreate = ModuleRaise"});
  // While the module lives, the application exception hook points at it.
  EXPECT_EQ(plat::ApplicationHandleException().Target(), Module);
  EXPECT_TRUE(InOrder(Log(), {"[]:EZolGUIException : raised by a handler : Addr: $00000000",
                              "[TTestServerModule]:Starting HTTP Server on Port: 8077..."}));
  Free();
  EXPECT_FALSE(plat::ApplicationHandleException().Assigned());
}

// ---------------------------------------------------------------------------------------------
// Exceptions

TEST_F(ServerLifeTest, HandleExceptionLogsOffersAndAnswers) {
  Make({"Enabled = False"});
  // ModuleException counts its calls and reports HandleIt back as its answer.
  Module->OnException = TZolExceptionEvent(Module, &TTestServerModule::ModuleException);
  struct Case {
    const char* name;
    std::exception_ptr e;
    bool handleIt;
    bool result;
    int calls;
    std::string line; // "" when nothing is logged
  };
  // Abort is silent: there is no log line, no handler call and a true result. The "foreign" case
  // throws a value that is not an exception object, so it is logged by address only. The "none"
  // case passes no exception outside a catch.
  const Case cases[] = {
      {"abort", raised([] { plat::Abort(); }), true, true, 0, ""},
      {"framework", raised([] { throw EZolGUIException("boom"); }), false, false, 1,
       "[Src]:EZolGUIException : boom : Addr: $00000000"},
      {"handled", raised([] { throw plat::EConvertError("bad"); }), true, true, 1,
       "[Src]:EConvertError : bad : Addr: $00000000"},
      {"standard", raised([] { throw std::runtime_error("rt"); }), false, false, 1,
       "[Src]:std::runtime_error : rt : Addr: $00000000"},
      {"foreign", raised([] { throw 42; }), false, false, 1, "[Src]:Exception at $00000000"},
      {"none", nullptr, false, false, 1, "[Src]:Exception Object is nil"},
  };
  for (const Case& c : cases) {
    Module->HandleIt = c.handleIt;
    // The counter is reset, so each case counts only its own handler calls.
    Module->ExceptionCalls = 0;
    size_t before = Log().size();
    // The result is the handler's answer, except for abort, which answers true without a call.
    EXPECT_EQ(Module->HandleException(nullptr, c.e, "Src", true), c.result) << c.name;
    EXPECT_EQ(Module->ExceptionCalls, c.calls) << c.name;
    std::vector<std::string> log = Log();
    if (c.line.empty()) {
      EXPECT_EQ(log.size(), before) << c.name;
    } else {
      ASSERT_EQ(log.size(), before + 1) << c.name;
      EXPECT_EQ(log.back(), c.line) << c.name;
      // LastExceptionMessage is the logged line without its source tag.
      EXPECT_EQ("[Src]:" + Module->LastExceptionMessage(), c.line) << c.name;
    }
  }
}

TEST_F(ServerLifeTest, HandleExceptionTakesTheExceptionInFlight) {
  Make({"Enabled = False"});
  try {
    throw EZolGUIException("in flight");
  } catch (...) {
    // With a null exception inside a catch block, the exception in flight is the one logged.
    Module->HandleException(nullptr, nullptr, "Src", true);
  }
  EXPECT_EQ(Log().back(), "[Src]:EZolGUIException : in flight : Addr: $00000000");
}

TEST_F(ServerLifeTest, LoggerOptionsLeaveSessionAndHttpLayerExceptionsOut) {
  struct Case {
    const char* options;
    bool session, http;
  };
  // Each flag lets its kind of exception into the log, and an empty set keeps both kinds out.
  for (const Case& c : {Case{"[logIndyExceptions, logSessionExceptions]", true, true},
                        Case{"[logSessionExceptions]", true, false}, Case{"[logIndyExceptions]", false, true},
                        Case{"[]", false, false}}) {
    Make({"Enabled = False", std::string("ServerLogger.Options = ") + c.options});
    Module->OnException = TZolExceptionEvent(Module, &TTestServerModule::ModuleException);
    size_t before = Log().size();
    Module->HandleException(nullptr, raised([] { throw EZolSessionException("expired"); }), "S", true);
    Module->HandleException(nullptr, raised([] { throw plat::EIdSocketError("reset"); }), "H", true);
    std::vector<std::string> log = Log();
    // Only the lines added by the two calls below.
    std::vector<std::string> added(log.begin() + long(before), log.end());
    EXPECT_EQ(InOrder(added, {"[S]:EZolSessionException : expired : Addr: $00000000"}), c.session)
        << c.options;
    EXPECT_EQ(InOrder(added, {"[H]:EIdSocketError : reset : Addr: $00000000"}), c.http) << c.options;
    // The options filter only the log, since the handler is called for both exceptions.
    EXPECT_EQ(Module->ExceptionCalls, 2) << "filtered or not, the application hears of both";
    Free();
  }
}

TEST_F(ServerLifeTest, AMainModuleSenderNamesItsClient) {
  Make({"Enabled = False"});
  Module->OnException = TZolExceptionEvent(Module, &TTestServerModule::ModuleException);
  // A main module created outside the server and freed at the end of the scope.
  plat::TAutoFree<TTestMainModule> mainModule(plat::CreateNewDataModule<TTestMainModule>(nullptr));
  Module->HandleException(mainModule.get(), raised([] { throw EZolGUIException("x"); }), "Src", true);
  EXPECT_EQ(Module->LastSender, mainModule.get());
  // The sender's client address is added after the source, joined by a hyphen.
  EXPECT_EQ(Log().back(), "[Src-10.0.0.9]:EZolGUIException : x : Addr: $00000000");
  // With an empty source, the tag is the client address alone.
  Module->LogException(mainModule.get(), raised([] { throw EZolGUIException("y"); }), "");
  EXPECT_EQ(Log().back(), "[10.0.0.9]:EZolGUIException : y : Addr: $00000000");
}

TEST_F(ServerLifeTest, AFailingExceptionHandlerIsLoggedToo) {
  Make({"Enabled = False"});
  Module->OnException = TZolExceptionEvent(Module, &TTestServerModule::ModuleException);
  // ModuleException then throws EConvertError itself. That failure is logged under
  // HandleException's own tag before the original exception, and the result is false.
  Module->RaiseInHandler = true;
  EXPECT_FALSE(
      Module->HandleException(nullptr, raised([] { throw EZolGUIException("first"); }), "Src", true));
  EXPECT_TRUE(InOrder(
      Log(), {"[TZolGUIServerModule.HandleException]:EConvertError : handler failed : Addr: $00000000",
              "[Src]:EZolGUIException : first : Addr: $00000000"}));
}

TEST_F(ServerLifeTest, ListenerExceptionsAreLoggedAtMostOncePer500Ms) {
  // Installed before Make, so that the module reads only this clock.
  plat::ManualClock& clock = manualClock();
  Make({"Enabled = False"});
  auto countLines = [&] {
    int n = 0;
    for (const std::string& line : Log())
      n += line.rfind("[IndyListen]:", 0) == 0;
    return n;
  };
  plat::EIdSocketError error("accept failed");
  // Two calls at the same instant log one line.
  Module->H_OnIndyListenException(nullptr, error);
  Module->H_OnIndyListenException(nullptr, error);
  EXPECT_EQ(countLines(), 1);
  // At 499 ms after the logged line, the call is still inside the window. At 500 ms it logs again.
  clock.Advance(499);
  Module->H_OnIndyListenException(nullptr, error);
  EXPECT_EQ(countLines(), 1);
  clock.Advance(1);
  Module->H_OnIndyListenException(nullptr, error);
  EXPECT_EQ(countLines(), 2);
}

TEST_F(ServerLifeTest, ConnectionExceptionsOfTheHttpLayerAreOnlyLogged) {
  Make({"Enabled = False"});
  Module->OnException = TZolExceptionEvent(Module, &TTestServerModule::ModuleException);
  // Socket errors from the HTTP layer are only logged and never reach the application handler.
  Module->H_OnIndyException(nullptr, plat::EIdSocketError("reset"));
  EXPECT_EQ(Module->ExceptionCalls, 0);
  EXPECT_EQ(Log().back(), "[Indy]:EIdSocketError : reset : Addr: $00000000");
  // Other exceptions that come through the same hook reach the handler once.
  Module->H_OnIndyException(nullptr, EZolGUIException("handler"));
  EXPECT_EQ(Module->ExceptionCalls, 1);
  EXPECT_EQ(Log().back(), "[Indy]:EZolGUIException : handler : Addr: $00000000");
}

// ---------------------------------------------------------------------------------------------
// The main loop and the end of the program

class ServerLoopTest : public ServerLifeTest {
protected:
  void SetUp() override {
    ServerLifeTest::SetUp();
    // The application is created after the base SetUp, and TearDown frees the module before the
    // application.
    App = plat::CreateApplication();
  }
  void TearDown() override {
    ServerLifeTest::TearDown();
    plat::DoneApplication();
    // The exit procedure and exit code are process-wide, so they are reset for later tests.
    plat::SetExitProc(nullptr);
    plat::ExitCode = 0;
  }
  // Runs the application's run routine on another thread; false when it did not end.
  bool RunEnds() {
    auto done = std::async(std::launch::async, [this] { App->Run(); });
    // kHangGuard bounds the wait, so a loop that never ends fails the test instead of blocking the
    // check.
    return done.wait_for(testsupport::kHangGuard) == std::future_status::ready;
  }
  plat::TApplication* App = nullptr;
};

TEST_F(ServerLoopTest, TheLoopHandlesMessagesUntilTerminated) {
  Make({"Enabled = False"});
  int handled = 0;
  App->PostMessage([&] { ++handled; });
  // An exception in a message is logged, and the loop goes on to the next message.
  App->PostMessage([] { throw EZolGUIException("in the loop"); });
  App->PostMessage([&] { ++handled; });
  App->PostMessage([&] { Module->SetTerminated(true); });
  // Posted after the one that terminates, so it must not run. That leaves handled at 2.
  App->PostMessage([&] { ++handled; });
  ASSERT_TRUE(RunEnds());
  EXPECT_EQ(handled, 2) << "the loop ends after the message that terminated it";
  EXPECT_TRUE(Module->Terminated());
  EXPECT_EQ(Log().back(), "[]:EZolGUIException : in the loop : Addr: $00000000");
}

TEST_F(ServerLoopTest, TerminatingFromAnotherThreadWakesTheLoop) {
  Make({"Enabled = False"});
  // SetTerminated may run before or after Run begins, and Run has to return in either case.
  std::thread stopper([&] { Module->SetTerminated(true); });
  EXPECT_TRUE(RunEnds());
  stopper.join();
}

TEST_F(ServerLoopTest, AServerThatCannotListenEndsTheLoopWithItsReason) {
  testsupport::LoopbackPort busy(true);
  // A busy port makes the start fail, and Run returns instead of waiting.
  Make({"Port = " + std::to_string(busy.Port), loopbackBinding(busy.Port)});
  testing::internal::CaptureStderr();
  ASSERT_TRUE(RunEnds());
  std::string err = testing::internal::GetCapturedStderr();
  // The reason goes to standard error, prefixed with the program name, and the exit code becomes
  // 1.
  EXPECT_EQ(err, "servertest: " + Module->ListenerFailure() + "\n");
  EXPECT_EQ(plat::ExitCode.load(), 1);
  EXPECT_TRUE(Module->Terminated());
}

TEST_F(ServerLoopTest, EndingTheProgramWhileTheServerRunsIsRefused) {
  Make({"Enabled = False"});
  ASSERT_EQ(ZolGlobalServer(), Module);
  // ZolExitProc refuses while the global server is alive and not terminated.
  plat::SetExitProc(&ZolExitProc);
  // The refusal throws EAbort, so the exit code 5 is not applied and is only logged.
  EXPECT_THROW(plat::RunExitProcedures(5), plat::EAbort);
  EXPECT_EQ(plat::ExitCode.load(), 0);
  EXPECT_EQ(plat::ExitProc(), &ZolExitProc) << "the refusal stands for the next attempt";
  EXPECT_EQ(Log().back(), "[Exit]:Unexpected attempt to terminate server application with Exit Code: 5");

  Module->SetTerminated(true);
  // Once the server is terminated, ZolExitProc takes itself out of the chain.
  ZolExitProc();
  EXPECT_EQ(plat::ExitProc(), nullptr) << "once terminated, the chain goes on";
}

namespace {

// The process-wide library list, emptied for a test and given back afterwards.
class ScopedEmptyLibraryList {
public:
  // Saves the current entries before clearing, and the destructor restores them. Copying is
  // deleted, so the list is restored only once.
  ScopedEmptyLibraryList() {
    FSaved.Assign(*zol::GlobalJSLibraryList());
    zol::GlobalJSLibraryList()->Clear();
  }
  ~ScopedEmptyLibraryList() { zol::GlobalJSLibraryList()->Assign(FSaved); }
  ScopedEmptyLibraryList(const ScopedEmptyLibraryList&) = delete;
  ScopedEmptyLibraryList& operator=(const ScopedEmptyLibraryList&) = delete;

private:
  zol::TZolLibraryList FSaved;
};

} // namespace

TEST_F(ServerLifeTest, PostInitPutsJQueryFirstUnlessTheOptionsSayNot) {
  const ScopedEmptyLibraryList empty;
  // Registered before the module exists, so that the order shows where the module's own entry
  // goes.
  zol::ZolAddJSLibrary("registered/before.js", false, {zol::zpoFolderZol, zol::zpoPlatformDesktop});
  Make({"Enabled = False"});
  std::vector<zol::TZolLibraryList::TEntry> entries = zol::GlobalJSLibraryList()->Entries();
  ASSERT_EQ(entries.size(), 2u);
  // jQuery comes first, flagged to go first on both platforms, and the earlier entry follows it.
  // Names are kept without their ".js" extension.
  EXPECT_EQ(entries[0].Name, "jQuery/jquery-1.11.2.min");
  EXPECT_EQ(
      entries[0].Options,
      uint32_t(
          zol::TZolLibraryFileOptions{zol::zpoFolderZol, zol::zpoPlatformBoth, zol::zopAddFirst}.Bits()));
  EXPECT_EQ(entries[1].Name, "registered/before");
  Free();

  zol::GlobalJSLibraryList()->Clear();
  // With soDontLoadJQueryLib among the options, the module adds nothing to the emptied list.
  Make({"Enabled = False", "Options = [soAutoPlatformSwitch, soWipeShadowSessions, soDontLoadJQueryLib]"});
  EXPECT_EQ(zol::GlobalJSLibraryList()->Count(), 0);
}
