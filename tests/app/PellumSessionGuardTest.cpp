// End to end against the real pellum: who may use a session, and who may make one.
// - A session id travels in every event URL; only the browser that got the session's secret
//   cookie with the start page may use it. Any other request naming the id is answered as one for
//   an unknown session, runs nothing in it, and is logged once per address.
// - Sessions that were made and never used (shadow sessions) are bounded per address, and give
//   way to a new session when the list is full of them; sessions in use never do.
// Other client addresses are real ones: each request leaves from an address of the loopback
// network of its own choosing.
#include "PellumTestSupport.h"
#include "support/ServerTestSupport.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace pellumtest;
using Reply = httptest::Response;

// Every header of that name (letter case ignored), in order.
std::vector<std::string> allHeaders(const Reply& R, const std::string& Name) {
  std::vector<std::string> found;
  for (const auto& [name, value] : R.headers)
    if (strcasecmp(name.c_str(), Name.c_str()) == 0)
      found.push_back(value);
  return found;
}

// Asks the session to end after the event.
const char* const kEnd = "&X_PLAYBACK_TERM=1";

std::optional<Reply> event(uint16_t Port, Tab& T, const std::string& Obj, const std::string& Evt,
                           const std::string& Jar = "") {
  return pellumtest::Event(Port, T, Obj, Evt, Jar);
}

int countLines(const std::string& Folder, const std::string& Part) {
  const std::vector<std::string> lines = testsupport::LogLines(Folder);
  return int(std::count_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(Part) != std::string::npos; }));
}

TEST(PellumSessionGuard, OnlyTheBrowserWithTheSessionCookieUsesTheSession) {
  Pellum pellum({});
  ASSERT_TRUE(pellum.ready());
  const uint16_t port = pellum.port();

  Tab owner = OpenTab(port, kOwner);
  ASSERT_FALSE(owner.id.empty());
  ASSERT_FALSE(owner.window.empty());
  ASSERT_FALSE(owner.panel.empty());
  // The secret: an HTTP-only, strictly same-site cookie of the session's own path.
  auto again = GetFrom(port, kOwner, "/m");
  ASSERT_TRUE(again);
  const std::vector<std::string> set = allHeaders(*again, "Set-Cookie");
  const std::string other = again->header("session_id");
  ASSERT_EQ(set.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      set[0], std::regex("ZOL_SK_" + other + "=[A-Za-z0-9]{32}; Path=/m; HttpOnly; SameSite=Strict")))
      << set[0];
  ASSERT_EQ(owner.cookie.rfind("ZOL_SK_" + owner.id + "=", 0), 0u) << owner.cookie;

  ASSERT_TRUE(Answered(event(port, owner, owner.panel, "vpsize"))) << "the owner's first event";

  // Each row would end the owner's session at once if it ran: an event that asks for the end.
  const std::string wrong = "ZOL_SK_" + owner.id + "=" + std::string(32, 'x');
  struct Row {
    const char* Label;
    std::string Address;
    std::string Cookie;
  };
  const Row rows[] = {
      {"same address, no cookie", kOwner, ""},
      {"same address, wrong secret", kOwner, wrong},
      {"same address, another session's cookie", kOwner, pellumtest::SecretCookie(*again)},
      {"another address, no cookie", "127.0.0.2", ""},
      {"another address, wrong secret", "127.0.0.2", wrong},
      {"a third address, no cookie", "127.0.0.3", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    const std::string headers = kAjax + CookieHeader(row.Cookie);
    auto stolen =
        GetFrom(port, row.Address, EventTarget(owner.id, owner.seq, owner.panel, "vpsize") + kEnd, headers);
    // The answer for an id that no session has, from the same address with the same cookies.
    auto unknown =
        GetFrom(port, row.Address, EventTarget("zzzzzzzzzz1", 0, owner.panel, "vpsize") + kEnd, headers);
    ASSERT_TRUE(stolen && unknown);
    EXPECT_EQ(stolen->status, unknown->status);
    EXPECT_EQ(stolen->body, unknown->body);
    EXPECT_NE(stolen->body.find("Invalid session"), std::string::npos) << stolen->body;
    EXPECT_TRUE(allHeaders(*stolen, "Set-Cookie").empty());
    // The owner goes on: the end did not run.
    EXPECT_TRUE(Answered(event(port, owner, owner.panel, "vpsize")));
  }
  // One log line per address, however many requests it sent.
  const std::string refused =
      "Request refused: the session cookie of session " + owner.id + " is missing or wrong.";
  for (const char* address : {"127.0.0.1", "127.0.0.2", "127.0.0.3"})
    EXPECT_EQ(countLines(pellum.folder(), std::string("[") + address + "]:" + refused), 1) << address;

  // The ending answer takes the cookie out of the browser.
  auto bye = GetFrom(port, kOwner, EventTarget(owner.id, owner.seq++, owner.panel, "vpsize") + kEnd,
                     kAjax + CookieHeader(owner.cookie));
  ASSERT_TRUE(bye);
  EXPECT_EQ(bye->status, 200);
  EXPECT_NE(bye->body.find("Web session terminated."), std::string::npos) << bye->body;
  const std::vector<std::string> cleared = allHeaders(*bye, "Set-Cookie");
  ASSERT_EQ(cleared.size(), 1u);
  EXPECT_TRUE(
      std::regex_match(cleared[0], std::regex("ZOL_SK_" + owner.id +
                                              "=; Path=/m; Expires=\\w{3}, 0[12] Jan 1970 [0-9:]{8} GMT; "
                                              "HttpOnly; SameSite=Strict")))
      << cleared[0];
}

TEST(PellumSessionGuard, TwoTabsOfOneBrowserKeepTwoSessions) {
  Pellum pellum({});
  ASSERT_TRUE(pellum.ready());
  const uint16_t port = pellum.port();
  Tab first = OpenTab(port, kOwner);
  // The second tab's page goes with the cookies the browser holds for the path.
  Tab second = OpenTab(port, kOwner, first.cookie);
  ASSERT_FALSE(first.id.empty());
  ASSERT_FALSE(second.id.empty());
  EXPECT_NE(first.id, second.id);
  EXPECT_NE(first.cookie, second.cookie);
  const std::string jar = first.cookie + "; " + second.cookie;
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(Answered(event(port, first, first.panel, "vpsize", jar))) << round;
    EXPECT_TRUE(Answered(event(port, second, second.panel, "vpsize", jar))) << round;
  }
  // Closing one tab leaves the other.
  EXPECT_TRUE(event(port, first, first.window, "bclose", jar));
  EXPECT_TRUE(Answered(event(port, second, second.panel, "vpsize", jar)));
}

// Node mode lets the limit be set from the command line: 30 sessions, so that an address may
// hold three shadow sessions, and twelve addresses can fill the list with them.
TEST(PellumSessionGuard, AFloodOfBarePagesLeavesRoomForANewAddressAndKeepsSessionsInUse) {
  Pellum node({"/mode=node", "/node_id=3", "/max_sessions=30"});
  ASSERT_TRUE(node.ready());
  const uint16_t port = node.port();

  std::vector<Tab> used;
  for (int i = 0; i < 3; ++i) {
    used.push_back(OpenTab(port, kOwner));
    ASSERT_TRUE(Answered(event(port, used.back(), used.back().panel, "vpsize")));
  }

  // One address keeps three shadow sessions however many pages it asks for: its oldest gives way.
  std::vector<std::string> made;
  for (int i = 0; i < 6; ++i) {
    auto page = GetFrom(port, "127.0.0.10", "/m");
    ASSERT_TRUE(page && page->status == 200) << i;
    made.push_back(page->header("session_id"));
  }
  std::set<std::string> listed = pellumtest::SessionList(node, "all_sessions");
  EXPECT_EQ(listed.size(), 6u);
  for (size_t i = 0; i < made.size(); ++i)
    EXPECT_EQ(listed.count(made[i]), i < 3 ? 0u : 1u) << i;

  // Twelve addresses ask for four pages each: more shadow sessions than the list has room for.
  int refusals = 0;
  for (int round = 0; round < 4; ++round)
    for (int a = 11; a < 23; ++a) {
      auto page = GetFrom(port, "127.0.0." + std::to_string(a), "/m");
      ASSERT_TRUE(page);
      if (page->header("session_id").empty())
        ++refusals;
    }
  EXPECT_EQ(refusals, 0);
  EXPECT_EQ(pellumtest::SessionList(node, "all_sessions").size(), 30u);

  // A new address starts at once, and every session in use is still there and answers.
  auto fresh = GetFrom(port, "127.0.0.99", "/m");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->status, 200);
  EXPECT_FALSE(fresh->header("session_id").empty()) << fresh->body;
  listed = pellumtest::SessionList(node, "all_sessions");
  EXPECT_EQ(listed.size(), 30u);
  for (Tab& t : used) {
    EXPECT_EQ(listed.count(t.id), 1u) << t.id;
    EXPECT_TRUE(Answered(event(port, t, t.panel, "vpsize"))) << t.id;
  }
}

} // namespace
