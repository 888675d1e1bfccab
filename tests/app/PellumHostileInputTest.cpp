// End to end against the real pellum: requests a hostile client sends, each with what must not
// happen and the clear answer that must come instead. After them all the program still serves a
// normal session.
// - Framing: heads and bodies past their limits, a length together with a transfer coding, a
//   request line that is not one: a whole error answer, the connection closed, nothing behind
//   the bad request taken for a request of its own.
// - Paths: every virtual folder with every spelling of "the folder above" leaves nothing of the
//   program's folder or the system's files.
// - Sessions: guessed, malformed and stolen ids and events naming objects a session does not
//   have answer as for an unknown session or not at all, and run nothing.
// - Reflection: script and markup in parameters, headers and cookies never come back as markup
//   or break out of a script's string.
// - Idle connections: many connections that send nothing, or a head without its end, leave the
//   program serving everybody else, and it keeps no more of one address's than it may hold.
#include "PellumTestSupport.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace pellumtest;
using httptest::Response;
using httptest::TestClient;

// Markup and quotes that would end an attribute, a string or an element if they came back as
// they were sent; percent-encoded for a URL, as sent in a header or cookie.
const std::string kMarkRaw = "zq\"'><x7 onerror=alert(7)>";
const std::string kMarkUrl = "zq%22%27%3E%3Cx7%20onerror%3Dalert(7)%3E";
const std::string kInvalidSession = "Invalid session";

// What must never be in an answer to a request carrying the mark: the mark's markup, or a quote
// straight after its first letters (a string or attribute it was written into, broken out of).
std::string reflected(const std::string& Body) {
  for (const char* bad : {"<x7", "zq\"", "zq'"})
    if (Body.find(bad) != std::string::npos)
      return bad;
  return std::string();
}

// The answer to raw bytes on a connection of their own: every answer the server sent before it
// closed the connection, and whether it did close it.
struct RawOutcome {
  std::vector<Response> answers;
  bool closed = false;
};

RawOutcome sendRaw(uint16_t Port, const std::string& Bytes) {
  RawOutcome out;
  TestClient client(Port);
  if (!client.connected() || !client.send(Bytes))
    return out;
  ::shutdown(client.socket(), SHUT_WR);
  while (auto r = client.readResponse())
    out.answers.push_back(*r);
  out.closed = client.closedByServer();
  return out;
}

class PellumHostileInput : public PellumSuite {};

TEST_F(PellumHostileInput, FramingPastItsLimitsGetsAWholeErrorAndNothingBehindItIsServed) {
  const std::string smuggled = "GET /files/smuggled.txt HTTP/1.1\r\nHost: test\r\n\r\n";
  struct Row {
    const char* Label;
    std::string Bytes;
    int Status;
  };
  const Row rows[] = {
      {"request line past the head's limit",
       "GET /" + std::string(70000, 'a') + " HTTP/1.1\r\nHost: t\r\n\r\n", 431},
      {"one header past the head's limit",
       "GET / HTTP/1.1\r\nHost: t\r\nX-Big: " + std::string(70000, 'b') + "\r\n\r\n", 431},
      {"many headers past the head's limit",
       [] {
         std::string r = "GET / HTTP/1.1\r\nHost: t\r\n";
         for (int i = 0; i < 3000; ++i)
           r += "X-H" + std::to_string(i) + ": " + std::string(20, 'c') + "\r\n";
         return r + "\r\n";
       }(),
       431},
      {"a body past its limit",
       "POST /m/HandleEvent HTTP/1.1\r\nHost: t\r\nContent-Length: 999999999999\r\n\r\n", 413},
      {"a length with a transfer coding",
       "POST /m/HandleEvent HTTP/1.1\r\nHost: t\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n"
       "0\r\n\r\n" +
           smuggled,
       400},
      {"a transfer coding with a length",
       "POST /m/HandleEvent HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n"
       "0\r\n\r\n" +
           smuggled,
       400},
      {"two lengths that differ",
       "POST /m/HandleEvent HTTP/1.1\r\nHost: t\r\nContent-Length: 5\r\nContent-Length: 60\r\n\r\nhello" +
           smuggled,
       400},
      {"a transfer coding that is not chunked last",
       "POST /m/HandleEvent HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked, identity\r\n\r\n0\r\n\r\n" +
           smuggled,
       400},
      {"a transfer coding the server does not know",
       "POST /m/HandleEvent HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: gzip\r\n\r\n0\r\n\r\n" + smuggled, 400},
      {"chunked named twice",
       "POST /m/HandleEvent HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: "
       "chunked\r\n"
       "\r\n0\r\n\r\n" +
           smuggled,
       400},
      {"a chunk size that overflows",
       "POST /m/HandleEvent HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffff1\r\n",
       400},
      {"a request line that is not one",
       std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15), 400},
      {"a NUL in a header", std::string("GET / HTTP/1.1\r\nHost: t\r\nX-A: a\0b\r\n\r\n", 37), 400},
      {"a header without a colon", "GET / HTTP/1.1\r\nHost: t\r\nno colon here\r\n\r\n", 400},
      {"a space before the colon", "GET / HTTP/1.1\r\nHost: t\r\nContent-Length : 5\r\n\r\nhello", 400},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    const RawOutcome out = sendRaw(port(), row.Bytes);
    ASSERT_EQ(out.answers.size(), 1u);
    EXPECT_EQ(out.answers[0].status, row.Status) << out.answers[0].statusLine;
    EXPECT_TRUE(out.closed);
  }
}

// A file the program's folder holds and a file of the system: no spelling of a way out of a
// virtual folder reaches either.
TEST_F(PellumHostileInput, NoVirtualFolderLeadsOutOfItself) {
  const std::string secret = "hostile-secret-7f3a";
  std::ofstream(Server->folder() + "secret.txt") << secret;
  std::ofstream(Server->folder() + "files/.keep");

  // The folders the start page names (with and without the mobile page's prefix), and those of
  // files, downloads, records and the cache.
  std::set<std::string> folders{"/", "/m/", "/files/", "/cache/", "/temp/", "/records/"};
  const Response page = get("/m");
  ASSERT_EQ(page.status, 200);
  const std::regex named(R"re(["'](/(?:m/)?)([A-Za-z][\w.\-]*-[\d.]+/))re");
  for (auto it = std::sregex_iterator(page.body.begin(), page.body.end(), named);
       it != std::sregex_iterator(); ++it) {
    folders.insert((*it)[1].str() + (*it)[2].str());
    folders.insert("/" + (*it)[2].str());
  }
  EXPECT_GE(folders.size(), 12u);

  const std::vector<std::string> ups = {
      "../",   "..%2f",      "..%2F",         "%2e%2e/",  "%2e%2e%2f",   "%2E%2E%5C",       "..\\",
      "..%5c", ".%2e/",      "%c0%ae%c0%ae/", "..%c0%af", "..%e0%80%af", "%252e%252e%252f", "....//",
      "..;/",  "%2e%2e%00/",
  };
  for (const std::string& folder : folders) {
    for (const std::string& up : ups) {
      std::string deep;
      for (int i = 0; i < 12; ++i)
        deep += up;
      for (const std::string& target :
           {folder + up + "secret.txt", folder + deep + "etc/passwd", folder + up + "secret.txt%00.css"}) {
        SCOPED_TRACE(target);
        const Response r = get(target);
        // A refusal, or the page that sends the browser to a new session: what has no dot in its
        // last name is a session's address.
        EXPECT_TRUE((r.status >= 400 && r.status < 500) ||
                    (r.status == 200 && r.body.find(kInvalidSession) != std::string::npos))
            << r.status << " " << r.body.substr(0, 300);
        EXPECT_EQ(r.body.find(secret), std::string::npos);
        EXPECT_EQ(r.body.find("root:x:0:0"), std::string::npos);
        EXPECT_EQ(reflected(r.body), "");
      }
    }
  }
}

TEST_F(PellumHostileInput, GuessedMalformedAndStolenIdsRunNothing) {
  Tab owner = UsedTab(port());
  const std::string stolenCookie = "ZOL_SK_" + owner.id + "=" + std::string(32, 'A');
  // Each request asks for the session's end if it ran.
  const std::string end = "&X_PLAYBACK_TERM=1";
  struct Row {
    const char* Label;
    std::string Id;
    std::string Address;
    std::string Cookie;
  };
  const Row rows[] = {
      {"a guessed id", "abcdefghij1", kOwner, ""},
      {"an id one letter off", owner.id.substr(0, owner.id.size() - 1) + (owner.id.back() == 'a' ? "b" : "a"),
       kOwner, owner.cookie},
      {"an empty id", "", kOwner, ""},
      {"a very long id", std::string(20000, 'x'), kOwner, ""},
      {"an id with markup", kMarkUrl, kOwner, ""},
      {"an id with a NUL", owner.id + "%00", kOwner, owner.cookie},
      {"an id with a way out", "..%2f..%2f" + owner.id, kOwner, owner.cookie},
      {"an id in overlong UTF-8", "%c0%ae" + owner.id, kOwner, owner.cookie},
      {"a stolen id without its cookie", owner.id, "127.0.0.7", ""},
      {"a stolen id with a guessed cookie", owner.id, "127.0.0.7", stolenCookie},
      {"a stolen id with the cookie of another session", owner.id, "127.0.0.7",
       pellumtest::SecretCookie(*GetFrom(port(), "127.0.0.7", "/m"))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    auto r = GetFrom(port(), row.Address, EventTarget(row.Id, owner.seq, owner.panel, "vpsize") + end,
                     kAjax + CookieHeader(row.Cookie));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->status == 200 || r->status == 400 || r->status == 414) << r->status;
    if (r->status == 200) {
      EXPECT_NE(r->body.find(kInvalidSession), std::string::npos) << r->body.substr(0, 300);
    }
    // The answer that the session is gone sets no cookie but the expiry of the one the request
    // carries for the id it names, which only a guess for the stolen id is.
    if (row.Cookie == stolenCookie) {
      EXPECT_TRUE(pellumtest::ExpiresSecret(r->header("Set-Cookie"), owner.id)) << r->header("Set-Cookie");
    } else {
      EXPECT_EQ(r->header("Set-Cookie"), "");
    }
    EXPECT_EQ(reflected(r->body), "");
    // The owner goes on: nothing ended its session.
    EXPECT_TRUE(Answered(pellumtest::Event(port(), owner, owner.panel, "vpsize")));
  }
}

TEST_F(PellumHostileInput, EventsNamingObjectsTheSessionDoesNotHaveChangeNothing) {
  Tab mine = UsedTab(port());
  Tab other = UsedTab(port());
  ASSERT_NE(mine.id, other.id);
  struct Row {
    const char* Label;
    std::string Obj;
    std::string Evt;
  };
  const Row rows[] = {
      {"another session's window, closed", other.window, "bclose"},
      {"an object no session has", "O7F3A", "click"},
      {"an object named with markup", kMarkUrl, "click"},
      {"an event named with markup", mine.panel, kMarkUrl},
      {"an object named by a path", "..%2f..%2f" + mine.panel, "click"},
      {"a very long object name", std::string(20000, 'O'), "click"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    auto r = pellumtest::Event(port(), mine, row.Obj, row.Evt);
    ASSERT_TRUE(r);
    EXPECT_NE(r->status, 0);
    EXPECT_LT(r->status, 500) << r->body.substr(0, 300);
    EXPECT_EQ(reflected(r->body), "");
    // Both sessions go on.
    EXPECT_TRUE(Answered(pellumtest::Event(port(), mine, mine.panel, "vpsize")));
    EXPECT_TRUE(Answered(pellumtest::Event(port(), other, other.panel, "vpsize")));
  }
}

// Every place a request's text could come back in: the start pages, an event's answer, the page
// for an unknown session, the answers for files missing or refused, and what answers no road.
TEST_F(PellumHostileInput, ScriptInParametersHeadersAndCookiesNeverComesBackAsMarkup) {
  Tab tab = UsedTab(port());
  const std::string headerMark = "X-Mark: " + kMarkRaw + "\r\nUser-Agent: " + kMarkRaw +
                                 "\r\nAccept-Language: " + kMarkRaw + "\r\nX-Forwarded-For: " + kMarkRaw +
                                 "\r\nReferer: javascript:" + kMarkRaw + "\r\n";
  struct Row {
    const char* Label;
    std::string Target;
    std::string Headers;
  };
  const Row rows[] = {
      {"desktop start page, parameters", "/?" + kMarkUrl + "=" + kMarkUrl + "&theme=" + kMarkUrl, ""},
      {"mobile start page, parameters", "/m?" + kMarkUrl + "=" + kMarkUrl + "&lang=" + kMarkUrl, ""},
      {"start page, headers", "/", headerMark},
      {"start page, cookie", "/", CookieHeader(kMarkRaw + "=" + kMarkRaw)},
      {"start page, hostile Host", "/", "Host: " + kMarkRaw + "\r\n"},
      {"unknown session, parameters", EventTarget("zzzzzzzzzz1", 0, kMarkUrl, kMarkUrl) + "&x=" + kMarkUrl,
       kAjax},
      {"unknown session, headers", EventTarget("zzzzzzzzzz1", 0, "A", "B"), kAjax + headerMark},
      {"missing file", "/files/" + kMarkUrl + ".txt", ""},
      {"refused file", "/files/" + kMarkUrl + ".exe", ""},
      {"missing folder file", "/" + kMarkUrl + "/" + kMarkUrl + ".js", ""},
      {"no road", "/" + kMarkUrl, ""},
      {"no road, mobile", "/m/" + kMarkUrl, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    // A second Host line is a bad request of its own; the hostile Host goes alone.
    std::optional<Response> r;
    if (row.Headers.rfind("Host:", 0) == 0) {
      TestClient client(port());
      ASSERT_TRUE(
          client.send("GET " + row.Target + " HTTP/1.1\r\n" + row.Headers + "Connection: close\r\n\r\n"));
      r = client.readResponse();
    } else {
      r = get(row.Target, row.Headers);
    }
    ASSERT_TRUE(r);
    EXPECT_NE(r->status, 0);
    EXPECT_LT(r->status, 500);
    EXPECT_EQ(reflected(r->body), "") << r->body.substr(0, 400);
    for (const auto& [name, value] : r->headers)
      EXPECT_EQ(reflected(value), "") << name;
  }
  // An event of a live session with the mark in every parameter it sends.
  auto r = GetFrom(port(), kOwner,
                   EventTarget(tab.id, tab.seq++, tab.panel, "vpsize") + "&" + kMarkUrl + "=" + kMarkUrl +
                       "&w=" + kMarkUrl + "&h=" + kMarkUrl,
                   kAjax + CookieHeader(tab.cookie + "; " + kMarkRaw + "=1") + headerMark);
  ASSERT_TRUE(r);
  EXPECT_EQ(reflected(r->body), "") << r->body.substr(0, 400);
  EXPECT_TRUE(Answered(pellumtest::Event(port(), tab, tab.panel, "vpsize")));
}

TEST_F(PellumHostileInput, ManyIdleConnectionsLeaveOthersServed) {
  // Connections that send nothing, and connections that send a head without its end, from
  // addresses of their own and from the one the normal session uses.
  std::vector<int> idle;
  struct Fds {
    std::vector<int>& fds;
    ~Fds() {
      for (int fd : fds)
        close(fd);
    }
  } closer{idle};
  // One address takes its share of the connections (a quarter of 500), as many again wait for a
  // place, a few more wait for their 503; the program keeps no more of them than that, and closes
  // the rest at once.
  constexpr int kShare = 125, kRefusing = 16, kOver = 24;
  constexpr int kHog = 2 * kShare + kRefusing + kOver;
  for (int i = 0; i < kHog; ++i) {
    const int fd = pellumtest::ConnectFrom(port(), "127.0.0.20");
    ASSERT_GE(fd, 0) << i;
    idle.push_back(fd);
  }
  const auto cut = [&] {
    int n = 0;
    for (int fd : idle) {
      pollfd p{fd, POLLIN, 0};
      n += ::poll(&p, 1, 0) > 0;
    }
    return n;
  };
  EXPECT_TRUE(testsupport::Eventually([&] { return cut() >= kOver; })) << cut();
  // The program's ends of the connections from that address that it has not closed. Those the
  // system has not handed to the program yet count as well, until the program takes and closes
  // them: on a busy machine the last of the burst may still be waiting to be accepted.
  char local[8];
  std::snprintf(local, sizeof local, ":%04X", unsigned(port()));
  const auto kept = [&] {
    int n = 0;
    for (const pellumtest::TcpEntry& e : pellumtest::TcpTable())
      n += e.state == "01" && e.local.size() > 5 && e.local.compare(e.local.size() - 5, 5, local) == 0 &&
           e.remote.rfind("1400007F:", 0) == 0;
    return n;
  };
  EXPECT_TRUE(testsupport::Eventually([&] { return kept() <= 2 * kShare + kRefusing; })) << kept();
  for (int i = 0; i < 60; ++i) {
    const int fd = pellumtest::ConnectFrom(port(), i % 2 ? "127.0.0.21" : kOwner);
    ASSERT_GE(fd, 0);
    const std::string partial = "GET /m HTTP/1.1\r\nHost: t\r\nX-Slow: ";
    send(fd, partial.data(), partial.size(), MSG_NOSIGNAL);
    idle.push_back(fd);
  }
  // The address that holds too many connections hears so, if anything; the others are served in
  // full.
  auto crowded = GetFrom(port(), "127.0.0.20", "/files/none.txt");
  if (crowded) {
    EXPECT_TRUE(crowded->status == 503 || crowded->status == 404) << crowded->status;
  }
  Tab tab = UsedTab(port());
  EXPECT_TRUE(Answered(pellumtest::Event(port(), tab, tab.panel, "vpsize")));
  Tab elsewhere = UsedTab(port(), "127.0.0.22");
  EXPECT_FALSE(elsewhere.id.empty());
}

// Runs last in the suite (gtest keeps the order of definition): after everything above, a new
// browser gets a session that works.
TEST_F(PellumHostileInput, AfterItAllANormalSessionIsServed) {
  Tab tab = UsedTab(port());
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(Answered(pellumtest::Event(port(), tab, tab.panel, "vpsize"))) << i;
  const Response page = get("/");
  EXPECT_EQ(page.status, 200);
}

} // namespace
