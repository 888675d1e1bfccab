// End to end: the real pellum's start when something stands in its way. A second copy started
// from the folder of a running one, on the running one's port, ends at once with status 1 and
// says why on standard error, and leaves the running copy's files as they were: its cache (the
// session's folder and the button's image, which still answers) and its log; a node the same.
// A program that finds no framework browser files, or whose folder is read-only, says so on
// standard error with the folder and the real reason (a second copy on the read-only folder ends);
// so does one given a command-line value that it cannot use.
#include "PellumTestSupport.h"
#include "support/ProgramRunner.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pellumtest::Pellum;
using testsupport::ProgramRunner;

// Every file of a program's cache and log below its Folder, with its content, by its path from
// there. The executable beside them is left out: a failure would print it whole.
std::map<std::string, std::string> fileTree(const std::string& Folder) {
  std::map<std::string, std::string> files;
  for (const char* part : {"cache/", "log/"}) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(Folder + part, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec))
        files[fs::relative(it->path(), Folder).string()] = testsupport::ReadFile(it->path().string());
  }
  return files;
}

bool has(const std::string& Text, const std::string& Part) {
  return Text.find(Part) != std::string::npos;
}

TEST(PellumStart, ASecondCopyOnTheFolderAndPortOfARunningOneEndsAndChangesNothing) {
  const struct {
    std::vector<std::string> arguments;
    std::string cache; // the running copy's cache folder, below the program's folder
  } cases[] = {
      {{}, "cache/pellum/"},
      {{"/mode=node", "/node_id=5"}, "cache/pellum/n5/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    Pellum running(c.arguments);
    ASSERT_TRUE(running.ready());
    // A session in use, as a browser's is: a bare page's session would be purged after its grace,
    // whatever the second copy does.
    const pellumtest::Tab tab = pellumtest::UsedTab(running.port());
    const std::string id = tab.id;
    const std::string icon = pellumtest::FirstGroup(tab.page, R"re(icon:"(/m/cache/pellum/[^"]+\.png)")re");
    ASSERT_FALSE(id.empty());
    ASSERT_FALSE(icon.empty()) << tab.page;
    ASSERT_EQ(running.get(icon)->status, 200);
    ASSERT_TRUE(fs::is_directory(running.folder() + c.cache + id));
    const auto before = fileTree(running.folder());

    ProgramRunner second(ProgramRunner::InPlace{running.folder() + "pellum"});
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("/port=" + std::to_string(running.port()));
    ASSERT_TRUE(second.start(arguments));
    EXPECT_EQ(second.waitExit(), 1);
    EXPECT_EQ(second.errors(), "pellum: Another copy of pellum is running on the folder \"" +
                                   running.folder() + c.cache +
                                   "\"; this copy ends and leaves that copy's files alone.\n");
    EXPECT_EQ(second.output(), "");

    EXPECT_EQ(fileTree(running.folder()), before) << "the running copy's cache and log are as they were";
    EXPECT_TRUE(fs::is_directory(running.folder() + c.cache + id)) << "the live session's folder stays";
    EXPECT_TRUE(running.alive());
    EXPECT_EQ(running.get(icon)->status, 200);
    EXPECT_EQ(running.get("/m")->status, 200) << "the running copy serves on";
    EXPECT_EQ(running.stop(), 0);
  }
}

// Without the framework's browser files (the install step not run) the program still starts,
// and says at once which file it missed, where it looked and what lays them out.
TEST(PellumStart, MissingFrameworkBrowserFilesAreNamedAtStart) {
  testsupport::TempDir empty;
  Pellum pellum(std::vector<std::string>{}, {"ZOLGUI_HOME=" + empty.Path});
  ASSERT_TRUE(pellum.ready());
  pellum.stop();
  const std::string errors = testsupport::ReadFile(pellum.folder() + "stderr.txt");
  const std::string said =
      "pellum: The framework's browser files are missing: no \"build/ext-all.js\" in \"" + empty.Path +
      "ext-" ZOL_EXTJS_VERSION "/\" (and 3 more), so every page would stay on "
      "its loading message. Run ";
  EXPECT_EQ(errors.rfind(said, 0), 0u) << errors;
  EXPECT_TRUE(has(errors,
                  "scripts/install-deps.sh to lay them out, or set ZOLGUI_HOME to the folder that holds "
                  "them.\n"))
      << errors;

  // With the files where the program finds them, nothing is said.
  Pellum complete({});
  ASSERT_TRUE(complete.ready());
  complete.stop();
  EXPECT_EQ(testsupport::ReadFile(complete.folder() + "stderr.txt"), "");
}

// A program folder that takes no files: the log cannot be written because its folder cannot be
// made, and that is what standard error says, with the system's reason. A second copy started
// there finds the first all the same.
TEST(PellumStart, AReadOnlyProgramFolderIsNamedWithTheRealReason) {
  testsupport::TempDir dir;
  const std::string folder = dir.Path + "program/";
  fs::create_directories(folder);
  fs::copy_file(PELLUM_BINARY, folder + "pellum");
  fs::permissions(folder + "pellum", fs::perms::owner_all);
  // Permission bits do not bind root: root gets a read-only file system instead.
  std::unique_ptr<testsupport::ReadOnlyFolder> readOnly;
  std::string reason = "Permission denied";
  if (::geteuid() == 0) {
    readOnly = std::make_unique<testsupport::ReadOnlyFolder>(folder);
    if (!readOnly->error().empty())
      GTEST_SKIP() << "the folder could not be made read-only here: " << readOnly->error();
    reason = "Read-only file system";
  } else {
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  }

  ProgramRunner pellum(ProgramRunner::InPlace{folder + "pellum"});
  ASSERT_TRUE(pellum.start({"/port=0"}));
  ASSERT_NE(pellum.waitPort(), 0) << pellum.errors();
  // Its cache folder cannot be made, and a second copy still finds it running.
  ProgramRunner second(ProgramRunner::InPlace{folder + "pellum"});
  ASSERT_TRUE(second.start({"/port=0"}));
  EXPECT_EQ(second.waitExit(), 1);
  EXPECT_EQ(second.errors(), "pellum: Another copy of pellum is running on the folder \"" + folder +
                                 "cache/pellum/\"; this copy ends and leaves that copy's files alone.\n");
  EXPECT_EQ(pellum.stop(), 0);
  const std::string errors = pellum.errors();
  EXPECT_TRUE(has(errors, "TZolLogger: cannot write " + folder + "log/pellum/A")) << errors;
  EXPECT_TRUE(has(errors, ".log: the folder " + folder + "log/ cannot be made: " + reason)) << errors;
  EXPECT_FALSE(has(errors, "No such file or directory")) << errors;
  if (!readOnly)
    fs::permissions(folder, fs::perms::owner_all);
}

// Port 8077 on every address, taken while the object lives; a port that something else already
// holds stays taken all the same.
class HeldPort {
public:
  explicit HeldPort(uint16_t Port) : FSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const int on = 1;
    ::setsockopt(FSocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(Port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
      ::listen(FSocket, 1);
  }
  ~HeldPort() { ::close(FSocket); }
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;

private:
  int FSocket;
};

// A value that cannot be used is said at start, on standard error and in the log, and the start
// goes on with the fallback: the server module's port, or a node without an id. The test holds
// port 8077, so that a program sent there ends at once (its listener cannot start) instead of
// listening on a port that is no test's to take.
TEST(PellumStart, ACommandLineValueThatCannotBeUsedIsNamedAndItsFallbackUsed) {
  const HeldPort held(8077);
  const std::string port = " is not a port number; the server module's port 8077 is used";
  const std::string nodeId = " is not a node id; the node runs without one, and its session ids name no node";
  const std::string maxSessions =
      " is not a number of sessions from 1; the server module's MaxSessions 250 is used";
  struct Case {
    std::vector<std::string> arguments;
    std::string said; // "" when nothing is
  };
  const Case cases[] = {
      {{"/port=abc"}, "/port=abc" + port},
      {{"/port=70000"}, "/port=70000" + port},
      {{"/port=-1"}, "/port=-1" + port},
      {{"/PORT="}, "/port=" + port},
      {{"/mode=node", "/node_id=3", "/port=8o80"}, "/port=8o80" + port},
      {{"/mode=node", "/node_id=abc", "/port=0"}, "/node_id=abc" + nodeId},
      {{"/mode=node", "/node_id=-2", "/port=0"}, "/node_id=-2" + nodeId},
      {{"/mode=node", "/node_id=4294967303", "/port=0"}, "/node_id=4294967303" + nodeId},
      {{"/mode=node", "/node_id=7", "/port=0"}, ""},
      {{"/mode=node", "/max_sessions=abc", "/port=0"}, "/max_sessions=abc" + maxSessions},
      {{"/mode=node", "/max_sessions=0", "/port=0"}, "/max_sessions=0" + maxSessions},
      {{"/mode=node", "/max_sessions=5", "/port=0"}, ""},
      {{"/node_id=abc", "/port=0"}, ""},
      {{"/port=0"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    ProgramRunner pellum(PELLUM_BINARY);
    ASSERT_TRUE(pellum.start(c.arguments));
    const bool held8077 = c.said.find("8077") != std::string::npos;
    if (held8077) {
      EXPECT_EQ(pellum.waitExit(), 1);
    } else {
      ASSERT_NE(pellum.waitPort(), 0) << pellum.errors();
      EXPECT_EQ(pellum.stop(), 0);
    }
    const std::string errors = pellum.errors();
    const std::string log = pellumtest::LogText(pellum.folder());
    if (c.said.empty()) {
      EXPECT_EQ(errors, "");
      EXPECT_FALSE(has(log, " is not a ")) << log;
      continue;
    }
    const std::string line = "pellum: " + c.said + "\n";
    EXPECT_EQ(errors.substr(0, line.size()), line) << errors;
    const std::string failed = "pellum: HTTP Server failed to start on Port: 8077: ";
    if (held8077) {
      EXPECT_EQ(errors.compare(line.size(), failed.size(), failed), 0) << errors;
    } else {
      EXPECT_EQ(errors, line);
    }
    EXPECT_TRUE(has(log, "[TZolServerModule]:" + c.said + "\n")) << log;
    if (c.said.rfind("/node_id=", 0) == 0) {
      // The node has no id: its log lies in no folder of a node, and it says so.
      EXPECT_TRUE(has(log, "[TZolServerModule]:Node Id = -1\n")) << log;
      EXPECT_FALSE(fs::exists(pellum.folder() + "log/pellum/n-2")) << "a negative id names no folder";
    }
    if (c.said.rfind("/max_sessions=", 0) == 0) {
      EXPECT_TRUE(has(log, "[TZolServerModule]:Node MaxSessions = 250\n")) << log;
    }
  }
}

} // namespace
