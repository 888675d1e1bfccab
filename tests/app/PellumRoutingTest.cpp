// End to end: the real pellum, started from a copy of itself in a temporary folder on the port
// the system gives it, answers HTTP on the loopback address. Its application has only a mobile
// main form.
#include "PellumTestSupport.h"

#include "components/zolGUIUtils.h"
#include "platform/http/TestClient.h"
#include "platform/rtl/StringList.h"
#include "server/zolGUIConst.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

namespace {

using pellumtest::Pellum;

std::string messagePage(const std::string& Template, const std::string& Message, const std::string& Url) {
  auto* lines = plat::NewObject<plat::TStringList>();
  lines->SetText(Template);
  std::string page = zol::zolTerminateMsg(Message, Url, "", lines, false);
  lines->Free();
  return page;
}

// The test client names the host "test".
class PellumTest : public pellumtest::PellumSuite {};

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
  bool seen503 = false, listening = true;
  testsupport::Eventually([&] {
    httptest::TestClient client(server.port());
    listening = client.connected();
    auto r = listening ? client.request("GET", "/") : std::nullopt;
    if (r && r->status == 503) {
      seen503 = true;
      EXPECT_EQ(r->body, "");
    }
    return seen503 || !listening;
  });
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
  // Not a node command: routing goes on to the redirect, and no session is made for it.
  auto entry = node.get("/");
  ASSERT_TRUE(entry);
  EXPECT_NE(entry->body.find("window.location=\"/m\""), std::string::npos);
  auto sessions = node.get("/all_sessions");
  ASSERT_TRUE(sessions);
  EXPECT_EQ(sessions->status, 200);
  EXPECT_EQ(sessions->body, "");

  auto bye = node.get("/terminate_node");
  ASSERT_TRUE(bye);
  EXPECT_EQ(bye->body, "OK");
  EXPECT_EQ(node.waitExit(std::chrono::seconds(30)), 0);
}

} // namespace
