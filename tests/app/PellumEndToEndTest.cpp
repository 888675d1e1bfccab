// The real program, started from a temporary copy of its folder on the port the system gives
// it: its start and shutdown in the log, its exit status, node mode, and a second instance on a
// busy port.
#include "PellumTestSupport.h"
#include "support/ProgramRunner.h"
#include "support/ServerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testsupport::ProgramRunner;

// The local addresses (as /proc/net/tcp writes them) that listen on Port.
std::vector<std::string> listeningAddresses(uint16_t Port) {
  std::vector<std::string> found;
  char hexPort[8];
  // /proc/net/tcp writes ports as four upper-case hex digits; port 8080, for example, becomes
  // "1F90", which is the text compared below.
  std::snprintf(hexPort, sizeof hexPort, "%04X", unsigned(Port));
  for (const pellumtest::TcpEntry& e : pellumtest::TcpTable()) {
    size_t colon = e.local.rfind(':');
    // State "0A" marks a listening socket in that table; only the address part before the last
    // colon is kept.
    if (e.state == "0A" && e.local.substr(colon + 1) == hexPort)
      found.push_back(e.local.substr(0, colon));
  }
  return found;
}

const std::string kModule = "[TZolServerModule]:";

// The start asks for port 0; Port is the one the system gave.
std::vector<std::string> startAndShutdown(uint16_t Port) {
  // The fourth line holds the port the system assigned, so the list is built for each run.
  return {"[]:>--------------------------------------------------------------<",
          kModule + "Server First Init.",
          kModule + "Starting HTTP Server on Port: 0...",
          kModule + "HTTP Server Started on Port: " + std::to_string(Port),
          kModule + "Shutting Down Server.",
          kModule + "Stopping HTTP Server.",
          kModule + "HTTP Server Stopped.",
          kModule + "Server Shutdown Completed.",
          "[]:<-------------------------------------------------------------->",
          "[Terminated]:Exit Code: 0"};
}

} // namespace

TEST(PellumEndToEnd, StartsServesAndShutsDownOnSigterm) {
  ProgramRunner pellum(PELLUM_BINARY);
  // With /port=0 the system picks a free port; waitPort reports the one actually bound, and a 0
  // stops the test.
  ASSERT_TRUE(pellum.start({"/port=0"}));
  const uint16_t port = pellum.waitPort();
  ASSERT_NE(port, 0) << pellum.errors();
  // The program must report exactly one port, the one it listens on.
  EXPECT_EQ(pellum.ports(), std::vector<uint16_t>{port}) << pellum.output();
  EXPECT_EQ(testsupport::StatusLine(port), "HTTP/1.1 200 OK");
  EXPECT_FALSE(listeningAddresses(port).empty());
  for (const char* folder : {"cache/pellum/res", "temp", "files"})
    EXPECT_TRUE(fs::is_directory(pellum.folder() + folder)) << folder;

  pellum.signal(SIGTERM);
  // A clean stop on SIGTERM must give exit status 0 and a complete shutdown sequence in the log.
  EXPECT_EQ(pellum.waitExit(), 0) << pellum.errors();
  std::vector<std::string> log = testsupport::LogLines(pellum.folder());
  EXPECT_TRUE(testsupport::InOrder(log, startAndShutdown(port))) << testsupport::Joined(log);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "[Terminated]:Exit Code: 0");
}

TEST(PellumEndToEnd, NodeModeListensOnLoopbackOnlyAndEndsOnSigint) {
  ProgramRunner pellum(PELLUM_BINARY);
  ASSERT_TRUE(pellum.start({"/mode=node", "/node_id=7", "/port=0"}));
  const uint16_t port = pellum.waitPort();
  ASSERT_NE(port, 0) << pellum.errors();
  EXPECT_EQ(listeningAddresses(port), (std::vector<std::string>{"0100007F"}));
  EXPECT_EQ(testsupport::StatusLine(port), "HTTP/1.1 200 OK");

  pellum.signal(SIGINT);
  EXPECT_EQ(pellum.waitExit(), 0) << pellum.errors();
  // Node id 7 gives the log its own subfolder n7.
  EXPECT_TRUE(fs::is_directory(pellum.folder() + "log/pellum/n7"));
  std::vector<std::string> log = testsupport::LogLines(pellum.folder());
  std::vector<std::string> expected = startAndShutdown(port);
  // Index 2 puts the two node lines after "Server First Init." and before "Starting HTTP Server",
  // the order in which node mode writes them.
  expected.insert(expected.begin() + 2, {kModule + "Node Id = 7", kModule + "Node MaxSessions = 250"});
  EXPECT_TRUE(testsupport::InOrder(log, expected)) << testsupport::Joined(log);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "[Terminated]:Exit Code: 0");
}

// The busy port is the first instance's own, which it holds throughout: no other process can
// take it or free it meanwhile.
TEST(PellumEndToEnd, ASecondInstanceOnABusyPortEndsWithItsReason) {
  ProgramRunner first(PELLUM_BINARY);
  ASSERT_TRUE(first.start({"/port=0"}));
  const uint16_t port = first.waitPort();
  ASSERT_NE(port, 0) << first.errors();
  const std::string portText = std::to_string(port);

  ProgramRunner second(PELLUM_BINARY);
  // The second instance asks for exactly the port the first holds, so its bind must fail.
  ASSERT_TRUE(second.start({"/port=" + portText}));
  EXPECT_EQ(second.waitExit(), 1);
  EXPECT_EQ(second.output(), "");
  std::string err = second.errors();
  // rfind with position 0 tests that the error text starts with this prefix; the reason itself
  // follows it and is not fixed.
  EXPECT_EQ(err.rfind("pellum: HTTP Server failed to start on Port: " + portText + ": ", 0), 0u) << err;
  // The reason must be a single line on stderr.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  std::vector<std::string> log = testsupport::LogLines(second.folder());
  // Even a failed start is logged through a completed shutdown, ending with exit code 1.
  EXPECT_TRUE(
      testsupport::InOrder(log, {kModule + "Starting HTTP Server on Port: " + portText + "...",
                                 kModule + "Server Shutdown Completed.", "[Terminated]:Exit Code: 1"}))
      << testsupport::Joined(log);

  EXPECT_EQ(testsupport::StatusLine(port), "HTTP/1.1 200 OK") << "the first one serves on";
  first.signal(SIGTERM);
  EXPECT_EQ(first.waitExit(), 0);
}
