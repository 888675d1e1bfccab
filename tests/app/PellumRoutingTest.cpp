// End to end: the real pellum, started from a copy of itself in a temporary folder on a free
// port, answers HTTP on the loopback address. Its application has only a mobile main form.
#include "components/zolGUIUtils.h"
#include "platform/http/TestClient.h"
#include "platform/rtl/StringList.h"
#include "server/zolGUIConst.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr auto kStartLimit = std::chrono::seconds(30);

uint16_t freePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  uint16_t port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

// One running pellum; ended (and waited for) when the object goes.
class Pellum {
public:
  explicit Pellum(std::vector<std::string> Arguments) : FArguments(std::move(Arguments)) {
    char pattern[] = "/tmp/pellum-e2e-XXXXXX";
    FFolder = mkdtemp(pattern);
    fs::copy_file(PELLUM_BINARY, FFolder + "/pellum");
    // A port taken between the look-up and the start is tried again with another.
    for (int attempt = 0; attempt < 3 && !FReady; ++attempt)
      FReady = start();
  }
  ~Pellum() {
    stop();
    std::error_code ec;
    fs::remove_all(FFolder, ec);
  }

  bool ready() const { return FReady; }
  uint16_t port() const { return FPort; }
  std::optional<httptest::Response> get(const std::string& Target, const std::string& Headers = "") {
    httptest::TestClient client(FPort);
    if (!client.connected())
      return std::nullopt;
    return client.request("GET", Target, Headers);
  }
  // Waits for the process to end by itself; its exit status, or -1.
  int waitExit(std::chrono::seconds Limit) {
    const auto end = Clock::now() + Limit;
    while (FPid > 0 && Clock::now() < end) {
      int status = 0;
      if (waitpid(FPid, &status, WNOHANG) == FPid) {
        FPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  void signal(int Signal) const {
    if (FPid > 0)
      kill(FPid, Signal);
  }

private:
  bool start() {
    FPort = freePort();
    std::vector<std::string> args{FFolder + "/pellum", "/port=" + std::to_string(FPort)};
    args.insert(args.end(), FArguments.begin(), FArguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = FFolder + "/output.txt";
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const int rc = posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      FPid = -1;
      return false;
    }
    const auto end = Clock::now() + kStartLimit;
    while (Clock::now() < end) {
      if (httptest::TestClient(FPort).connected())
        return true;
      int status = 0;
      if (waitpid(FPid, &status, WNOHANG) == FPid) {
        FPid = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop();
    return false;
  }
  void stop() {
    if (FPid <= 0)
      return;
    kill(FPid, SIGTERM);
    if (waitExit(std::chrono::seconds(30)) == -1 && FPid > 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
      FPid = -1;
    }
  }

  std::vector<std::string> FArguments;
  std::string FFolder;
  pid_t FPid = -1;
  uint16_t FPort = 0;
  bool FReady = false;
};

std::string messagePage(const std::string& Template, const std::string& Message, const std::string& Url) {
  auto* lines = plat::NewObject<plat::TStringList>();
  lines->SetText(Template);
  std::string page = zol::zolTerminateMsg(Message, Url, "", lines, false);
  lines->Free();
  return page;
}

// The test client names the host "test".
class PellumTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Server = new Pellum({}); }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(Server->ready()); }

  static Pellum* Server;
};

Pellum* PellumTest::Server = nullptr;

TEST_F(PellumTest, DesktopEntryAnswersTheRedirectToTheMobileEntry) {
  auto r = Server->get("/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "<script type=\"text/javascript\">window.onunload=null;window.onbeforeunload=null;"
                     "window.location=\"/m\";</script>");
  EXPECT_FALSE(r->hasHeader("session_id"));
  auto q = Server->get("/?lang=de&SCRIPT_NAME=/elsewhere");
  ASSERT_TRUE(q);
  EXPECT_NE(q->body.find("window.location=\"/m?lang=de\";"), std::string::npos) << q->body;
}

TEST_F(PellumTest, UnknownPrefixAndNodeCommandsGetTheInvalidSessionAnswer) {
  for (const char* target : {"/xyz", "/ping", "/node_info", "/terminate_node", "/HandleEvent?_S_ID=abc"}) {
    SCOPED_TRACE(target);
    auto r = Server->get(target);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body,
              messagePage(zol::kZolMessageTemplate, "Invalid session or session Timeout.", "http://test/"));
  }
  // terminate_node was an ordinary document: the server still answers.
  auto r = Server->get("/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
}

TEST_F(PellumTest, DummyTestAnswersTheExceptionPage) {
  auto r = Server->get("/?DUMMYTEST=1");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, messagePage(zol::kZolExceptionTemplate, "Operation aborted", "http://test/"));
}

TEST_F(PellumTest, HostileHostHeaderIsNotWrittenIntoThePage) {
  httptest::TestClient client(Server->port());
  ASSERT_TRUE(client.connected());
  auto r = client.send("GET /xyz HTTP/1.1\r\nHost: x\"><script>alert(1)</script>\r\n\r\n")
               ? client.readResponse()
               : std::nullopt;
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, messagePage(zol::kZolMessageTemplate, "Invalid session or session Timeout.", "/"));
}

// Shutting down pauses the server before its listener stops: meanwhile every request gets a
// bare 503.
TEST(PellumShutdownTest, PauseAnswersBare503UntilTheListenerStops) {
  Pellum server({});
  ASSERT_TRUE(server.ready());
  server.signal(SIGTERM);
  bool seen503 = false;
  const auto end = Clock::now() + kStartLimit;
  while (!seen503 && Clock::now() < end) {
    httptest::TestClient client(server.port());
    if (!client.connected())
      break;
    auto r = client.request("GET", "/");
    if (r && r->status == 503) {
      seen503 = true;
      EXPECT_EQ(r->body, "");
    }
  }
  EXPECT_TRUE(seen503);
  EXPECT_EQ(server.waitExit(std::chrono::seconds(30)), 0);
}

TEST(PellumNodeTest, NodeCommandsAnswerAndTerminateNodeEndsTheProcess) {
  Pellum node({"/mode=node", "/node_id=5"});
  ASSERT_TRUE(node.ready());
  auto ping = node.get("/ping");
  ASSERT_TRUE(ping);
  EXPECT_EQ(ping->status, 200);
  EXPECT_EQ(ping->body, "OK");
  auto info = node.get("/node_info");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->body.rfind("file_version=", 0), 0u) << info->body;
  EXPECT_NE(info->body.find(";zol_version="), std::string::npos);
  EXPECT_NE(info->body.find(";ext_version="), std::string::npos);
  auto status = node.get("/read_status@3");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->status, 200);
  // Not a node command: routing goes on to the redirect.
  auto entry = node.get("/");
  ASSERT_TRUE(entry);
  EXPECT_NE(entry->body.find("window.location=\"/m\""), std::string::npos);

  auto bye = node.get("/terminate_node");
  ASSERT_TRUE(bye);
  EXPECT_EQ(bye->body, "OK");
  EXPECT_EQ(node.waitExit(std::chrono::seconds(30)), 0);
}

} // namespace
