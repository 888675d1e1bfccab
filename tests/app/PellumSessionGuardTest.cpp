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

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using pellumtest::Pellum;

constexpr auto kGuard = std::chrono::seconds(60);
const std::string kOwner = "127.0.0.1";

using Reply = httptest::Response;

// Every header of that name (letter case ignored), in order.
std::vector<std::string> allHeaders(const Reply& R, const std::string& Name) {
  std::vector<std::string> found;
  for (const auto& [name, value] : R.headers)
    if (strcasecmp(name.c_str(), Name.c_str()) == 0)
      found.push_back(value);
  return found;
}

// One GET from the loopback address Source (the connection is bound to it before it connects),
// read up to the end of its body; nothing when the connection fails.
std::optional<Reply> getFrom(uint16_t Port, const std::string& Source, const std::string& Target,
                             const std::string& Headers = "") {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0)
    return std::nullopt;
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  timeval limit{20, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, Source.c_str(), &local.sin_addr);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(Port);
  inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0)
    return std::nullopt;
  const std::string request =
      "GET " + Target + " HTTP/1.1\r\nHost: test\r\nConnection: close\r\n" + Headers + "\r\n";
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
    return std::nullopt;
  std::string data;
  char buffer[16384];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
    data.append(buffer, size_t(n));
  const size_t end = data.find("\r\n\r\n");
  if (end == std::string::npos || data.size() < 12)
    return std::nullopt;
  Reply r;
  r.status = std::stoi(data.substr(9, 3));
  size_t line = data.find("\r\n") + 2;
  while (line < end) {
    const size_t next = data.find("\r\n", line);
    const std::string text = data.substr(line, next - line);
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
      const size_t value = text.find_first_not_of(' ', colon + 1);
      r.headers.emplace_back(text.substr(0, colon), value == std::string::npos ? "" : text.substr(value));
    }
    line = next + 2;
  }
  r.body = data.substr(end + 4);
  if (const std::string length = r.header("Content-Length"); !length.empty())
    r.body.resize(std::min(r.body.size(), size_t(std::stoul(length))));
  return r;
}

std::string cookieHeader(const std::string& Cookie) {
  return Cookie.empty() ? "" : "Cookie: " + Cookie + "\r\n";
}

std::string firstGroup(const std::string& Text, const std::string& Pattern) {
  std::smatch m;
  return std::regex_search(Text, m, std::regex(Pattern)) ? m[1].str() : std::string();
}

// A browser tab with its session: the id, the secret cookie as the browser sends it back, and the
// form's browser objects its events name.
struct Tab {
  std::string id, cookie, window, panel;
  int seq = 0;
};

// The start page; Jar: the cookies the browser already holds for the page.
Tab openTab(uint16_t Port, const std::string& Address, const std::string& Jar = "") {
  Tab t;
  auto page = getFrom(Port, Address, "/m", cookieHeader(Jar));
  EXPECT_TRUE(page && page->status == 200);
  if (!page)
    return t;
  t.id = page->header("session_id");
  t.cookie = pellumtest::SecretCookie(*page);
  t.window =
      firstGroup(page->body, R"re(([A-Z]\w*)=new Ext\.Container\(\{id:"\w+_id",[^}]*fullscreen:true)re");
  t.panel = firstGroup(page->body, R"re(([A-Z]\w*)=new Ext\.form\.Panel\(\{id:")re");
  return t;
}

std::string eventTarget(const std::string& Id, int Seq, const std::string& Obj, const std::string& Evt) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", unsigned(Seq));
  return "/m/HandleEvent?_S_ID=" + Id + "&IsEvent=1&Obj=" + Obj + "&Evt=" + Evt + "&_seq_=" + hex;
}

const char* const kAjax = "X-Requested-With: XMLHttpRequest\r\n";
// Asks the session to end after the event.
const char* const kEnd = "&X_PLAYBACK_TERM=1";

// The tab's next event, sent as its browser sends it.
std::optional<Reply> event(uint16_t Port, Tab& T, const std::string& Obj, const std::string& Evt,
                           const std::string& Jar = "") {
  return getFrom(Port, kOwner, eventTarget(T.id, T.seq++, Obj, Evt),
                 kAjax + cookieHeader(Jar.empty() ? T.cookie : Jar));
}

// An ordinary answer to an event: a script, not a page.
bool answered(const std::optional<Reply>& R) {
  return R && R->status == 200 && R->body.find("<html") == std::string::npos &&
         R->body.find("<!DOCTYPE") == std::string::npos;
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

  Tab owner = openTab(port, kOwner);
  ASSERT_FALSE(owner.id.empty());
  ASSERT_FALSE(owner.window.empty());
  ASSERT_FALSE(owner.panel.empty());
  // The secret: an HTTP-only, strictly same-site cookie of the session's own path.
  auto again = getFrom(port, kOwner, "/m");
  ASSERT_TRUE(again);
  const std::vector<std::string> set = allHeaders(*again, "Set-Cookie");
  const std::string other = again->header("session_id");
  ASSERT_EQ(set.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      set[0], std::regex("ZOL_SK_" + other + "=[A-Za-z0-9]{32}; Path=/m; HttpOnly; SameSite=Strict")))
      << set[0];
  ASSERT_EQ(owner.cookie.rfind("ZOL_SK_" + owner.id + "=", 0), 0u) << owner.cookie;

  ASSERT_TRUE(answered(event(port, owner, owner.panel, "vpsize"))) << "the owner's first event";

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
    const std::string headers = kAjax + cookieHeader(row.Cookie);
    auto stolen =
        getFrom(port, row.Address, eventTarget(owner.id, owner.seq, owner.panel, "vpsize") + kEnd, headers);
    // The answer for an id that no session has, from the same address with the same cookies.
    auto unknown =
        getFrom(port, row.Address, eventTarget("zzzzzzzzzz1", 0, owner.panel, "vpsize") + kEnd, headers);
    ASSERT_TRUE(stolen && unknown);
    EXPECT_EQ(stolen->status, unknown->status);
    EXPECT_EQ(stolen->body, unknown->body);
    EXPECT_NE(stolen->body.find("Invalid session"), std::string::npos) << stolen->body;
    EXPECT_TRUE(allHeaders(*stolen, "Set-Cookie").empty());
    // The owner goes on: the end did not run.
    EXPECT_TRUE(answered(event(port, owner, owner.panel, "vpsize")));
  }
  // One log line per address, however many requests it sent.
  const std::string refused =
      "Request refused: the session cookie of session " + owner.id + " is missing or wrong.";
  for (const char* address : {"127.0.0.1", "127.0.0.2", "127.0.0.3"})
    EXPECT_EQ(countLines(pellum.folder(), std::string("[") + address + "]:" + refused), 1) << address;

  // The ending answer takes the cookie out of the browser.
  auto bye = getFrom(port, kOwner, eventTarget(owner.id, owner.seq++, owner.panel, "vpsize") + kEnd,
                     kAjax + cookieHeader(owner.cookie));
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
  Tab first = openTab(port, kOwner);
  // The second tab's page goes with the cookies the browser holds for the path.
  Tab second = openTab(port, kOwner, first.cookie);
  ASSERT_FALSE(first.id.empty());
  ASSERT_FALSE(second.id.empty());
  EXPECT_NE(first.id, second.id);
  EXPECT_NE(first.cookie, second.cookie);
  const std::string jar = first.cookie + "; " + second.cookie;
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(answered(event(port, first, first.panel, "vpsize", jar))) << round;
    EXPECT_TRUE(answered(event(port, second, second.panel, "vpsize", jar))) << round;
  }
  // Closing one tab leaves the other.
  EXPECT_TRUE(event(port, first, first.window, "bclose", jar));
  EXPECT_TRUE(answered(event(port, second, second.panel, "vpsize", jar)));
}

// Node mode lets the limit be set from the command line: 30 sessions, so that an address may
// hold three shadow sessions, and twelve addresses can fill the list with them.
TEST(PellumSessionGuard, AFloodOfBarePagesLeavesRoomForANewAddressAndKeepsSessionsInUse) {
  Pellum node({"/mode=node", "/node_id=3", "/max_sessions=30"});
  ASSERT_TRUE(node.ready());
  const uint16_t port = node.port();

  std::vector<Tab> used;
  for (int i = 0; i < 3; ++i) {
    used.push_back(openTab(port, kOwner));
    ASSERT_TRUE(answered(event(port, used.back(), used.back().panel, "vpsize")));
  }

  // One address keeps three shadow sessions however many pages it asks for: its oldest gives way.
  std::vector<std::string> made;
  for (int i = 0; i < 6; ++i) {
    auto page = getFrom(port, "127.0.0.10", "/m");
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
      auto page = getFrom(port, "127.0.0." + std::to_string(a), "/m");
      ASSERT_TRUE(page);
      if (page->header("session_id").empty())
        ++refusals;
    }
  EXPECT_EQ(refusals, 0);
  EXPECT_EQ(pellumtest::SessionList(node, "all_sessions").size(), 30u);

  // A new address starts at once, and every session in use is still there and answers.
  auto fresh = getFrom(port, "127.0.0.99", "/m");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->status, 200);
  EXPECT_FALSE(fresh->header("session_id").empty()) << fresh->body;
  listed = pellumtest::SessionList(node, "all_sessions");
  EXPECT_EQ(listed.size(), 30u);
  for (Tab& t : used) {
    EXPECT_EQ(listed.count(t.id), 1u) << t.id;
    EXPECT_TRUE(answered(event(port, t, t.panel, "vpsize"))) << t.id;
  }
}

} // namespace
