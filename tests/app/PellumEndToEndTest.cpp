// The real program, started from a temporary copy of its folder on a free port: its start and
// shutdown in the log, its exit status, node mode, and a second instance on a busy port.
#include "PellumTestSupport.h"
#include "support/ServerTestSupport.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program on a loaded machine, possibly under the sanitizers, gets this long to start
// and to end; the bound only keeps a broken program from hanging the suite.
constexpr auto kGuard = 60s;

// The local addresses (as /proc/net/tcp writes them) that listen on Port.
std::vector<std::string> listeningAddresses(uint16_t Port) {
  std::vector<std::string> found;
  char hexPort[8];
  std::snprintf(hexPort, sizeof hexPort, "%04X", unsigned(Port));
  for (const pellumtest::TcpEntry& e : pellumtest::TcpTable()) {
    size_t colon = e.local.rfind(':');
    if (e.state == "0A" && e.local.substr(colon + 1) == hexPort)
      found.push_back(e.local.substr(0, colon));
  }
  return found;
}

// One run of the program from its own copy of the program's folder.
class Program {
public:
  Program() {
    fs::copy_file(PELLUM_BINARY, Dir.Path + "pellum");
    fs::permissions(Dir.Path + "pellum", fs::perms::owner_all);
  }
  ~Program() {
    if (FPid > 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
  }

  void Start(const std::vector<std::string>& Args) {
    std::vector<std::string> all{Dir.Path + "pellum"};
    all.insert(all.end(), Args.begin(), Args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, (Dir.Path + "stdout.txt").c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&files, 2, (Dir.Path + "stderr.txt").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(posix_spawn(&FPid, argv[0], &files, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);
  }

  // Waits for a log line that holds Text; false when the program ended or the guard ran out.
  bool WaitForLog(const std::string& Text) {
    auto end = std::chrono::steady_clock::now() + kGuard;
    while (std::chrono::steady_clock::now() < end) {
      for (const std::string& line : LogLines())
        if (line.find(Text) != std::string::npos)
          return true;
      if (Ended())
        return false;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  // The exit status, or -1 when the program did not end in time (it is killed then).
  int WaitForExit() {
    auto end = std::chrono::steady_clock::now() + kGuard;
    while (std::chrono::steady_clock::now() < end) {
      if (Ended())
        return FStatus;
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }

  void Signal(int Sig) { kill(FPid, Sig); }

  std::vector<std::string> LogLines() const { return testsupport::LogLines(Dir.Path); }

  std::string StdErr() const { return testsupport::ReadFile(Dir.Path + "stderr.txt"); }

  testsupport::TempDir Dir;

private:
  bool Ended() {
    if (FPid <= 0)
      return true;
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) != FPid)
      return false;
    FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    FPid = -1;
    return true;
  }

  pid_t FPid = -1;
  int FStatus = -1;
};

const std::string kModule = "[TZolServerModule]:";

std::vector<std::string> startAndShutdown(uint16_t Port) {
  std::string port = std::to_string(Port);
  return {"[]:>--------------------------------------------------------------<",
          kModule + "Server First Init.",
          kModule + "Starting HTTP Server on Port: " + port + "...",
          kModule + "HTTP Server Started on Port: " + port,
          kModule + "Shutting Down Server.",
          kModule + "Stopping HTTP Server.",
          kModule + "HTTP Server Stopped.",
          kModule + "Server Shutdown Completed.",
          "[]:<-------------------------------------------------------------->",
          "[Terminated]:Exit Code: 0"};
}

} // namespace

TEST(PellumEndToEnd, StartsServesAndShutsDownOnSigterm) {
  uint16_t port = testsupport::FreePort();
  Program pellum;
  pellum.Start({"/port=" + std::to_string(port)});
  ASSERT_TRUE(pellum.WaitForLog("HTTP Server Started on Port: " + std::to_string(port))) << pellum.StdErr();
  EXPECT_EQ(testsupport::StatusLine(port), "HTTP/1.1 200 OK");
  EXPECT_FALSE(listeningAddresses(port).empty());
  for (const char* folder : {"cache/pellum/res", "temp", "files"})
    EXPECT_TRUE(fs::is_directory(pellum.Dir.Path + folder)) << folder;

  pellum.Signal(SIGTERM);
  EXPECT_EQ(pellum.WaitForExit(), 0) << pellum.StdErr();
  std::vector<std::string> log = pellum.LogLines();
  EXPECT_TRUE(testsupport::InOrder(log, startAndShutdown(port))) << testsupport::Joined(log);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "[Terminated]:Exit Code: 0");
}

TEST(PellumEndToEnd, NodeModeListensOnLoopbackOnlyAndEndsOnSigint) {
  uint16_t port = testsupport::FreePort();
  Program pellum;
  pellum.Start({"/mode=node", "/node_id=7", "/port=" + std::to_string(port)});
  ASSERT_TRUE(pellum.WaitForLog("HTTP Server Started on Port: " + std::to_string(port))) << pellum.StdErr();
  EXPECT_EQ(listeningAddresses(port), (std::vector<std::string>{"0100007F"}));
  EXPECT_EQ(testsupport::StatusLine(port), "HTTP/1.1 200 OK");

  pellum.Signal(SIGINT);
  EXPECT_EQ(pellum.WaitForExit(), 0) << pellum.StdErr();
  EXPECT_TRUE(fs::is_directory(pellum.Dir.Path + "log/pellum/n7"));
  std::vector<std::string> log = pellum.LogLines();
  std::vector<std::string> expected = startAndShutdown(port);
  expected.insert(expected.begin() + 2, {kModule + "Node Id = 7", kModule + "Node MaxSessions = 250"});
  EXPECT_TRUE(testsupport::InOrder(log, expected)) << testsupport::Joined(log);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "[Terminated]:Exit Code: 0");
}

TEST(PellumEndToEnd, ASecondInstanceOnABusyPortEndsWithItsReason) {
  uint16_t port = testsupport::FreePort();
  std::string portText = std::to_string(port);
  Program first;
  first.Start({"/port=" + portText});
  ASSERT_TRUE(first.WaitForLog("HTTP Server Started on Port: " + portText)) << first.StdErr();

  Program second;
  second.Start({"/port=" + portText});
  EXPECT_EQ(second.WaitForExit(), 1);
  std::string err = second.StdErr();
  EXPECT_EQ(err.rfind("pellum: HTTP Server failed to start on Port: " + portText + ": ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  std::vector<std::string> log = second.LogLines();
  EXPECT_TRUE(
      testsupport::InOrder(log, {kModule + "Starting HTTP Server on Port: " + portText + "...",
                                 kModule + "Server Shutdown Completed.", "[Terminated]:Exit Code: 1"}))
      << testsupport::Joined(log);

  EXPECT_EQ(testsupport::StatusLine(port), "HTTP/1.1 200 OK") << "the first one serves on";
  first.Signal(SIGTERM);
  EXPECT_EQ(first.WaitForExit(), 0);
}
