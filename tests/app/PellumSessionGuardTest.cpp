// End to end against the real pellum: who may use a session, and who may make one.
// - A session id travels in every event URL; only the browser that got the session's secret
//   cookie with the start page may use it. Any other request naming the id is answered as one for
//   an unknown session, runs nothing in it, and is logged once per address.
// - Sessions that were made and never used (shadow sessions) are bounded per address once the
//   list nears full, so that a group behind one address that opens the page together gets in
//   while there is room; they give way to a new session when the list is full of them; sessions
//   in use never do.
// Other client addresses are real ones: each request leaves from an address of the loopback
// network of its own choosing.
#include "PellumTestSupport.h"
#include "support/ServerTestSupport.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <latch>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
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

  // Each row would end the owner's session at once if it ran: an event that asks for the end. A
  // row's cookie is a wrong secret for the id its request names, another session's secret, or
  // none.
  enum Jar { kNoCookie, kWrongSecret, kOtherSession };
  const auto cookieFor = [&](Jar J, const std::string& Id) {
    return J == kWrongSecret    ? "ZOL_SK_" + Id + "=" + std::string(32, 'x')
           : J == kOtherSession ? pellumtest::SecretCookie(*again)
                                : std::string();
  };
  struct Row {
    const char* Label;
    std::string Address;
    Jar Cookie;
  };
  const Row rows[] = {
      {"same address, no cookie", kOwner, kNoCookie},
      {"same address, wrong secret", kOwner, kWrongSecret},
      {"same address, another session's cookie", kOwner, kOtherSession},
      {"another address, no cookie", "127.0.0.2", kNoCookie},
      {"another address, wrong secret", "127.0.0.2", kWrongSecret},
      {"a third address, no cookie", "127.0.0.3", kNoCookie},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    const auto ask = [&](const std::string& Id, int Seq) {
      return GetFrom(port, row.Address, EventTarget(Id, Seq, owner.panel, "vpsize") + kEnd,
                     kAjax + CookieHeader(cookieFor(row.Cookie, Id)));
    };
    auto stolen = ask(owner.id, owner.seq);
    // The answer for an id that no session has, from the same address with the same cookies.
    const std::string unknownId = "zzzzzzzzzz1";
    auto unknown = ask(unknownId, 0);
    ASSERT_TRUE(stolen && unknown);
    EXPECT_EQ(stolen->status, unknown->status);
    EXPECT_EQ(stolen->body, unknown->body);
    EXPECT_NE(stolen->body.find("Invalid session"), std::string::npos) << stolen->body;
    // Both answers tell the browser that the session it names is gone, and so expire the cookie
    // of that id that the request carries, and no other.
    for (const auto& [answer, id] : {std::pair{&*stolen, owner.id}, std::pair{&*unknown, unknownId}}) {
      const std::vector<std::string> set = allHeaders(*answer, "Set-Cookie");
      if (row.Cookie != kWrongSecret) {
        EXPECT_TRUE(set.empty()) << id << ": " << set[0];
        continue;
      }
      ASSERT_EQ(set.size(), 1u) << id;
      EXPECT_TRUE(pellumtest::ExpiresSecret(set[0], id)) << set[0];
    }
    // The owner goes on: the end did not run, and the owner's own cookie is not expired.
    auto on = event(port, owner, owner.panel, "vpsize");
    EXPECT_TRUE(Answered(on));
    EXPECT_TRUE(on && allHeaders(*on, "Set-Cookie").empty());
  }
  // An id that is no session id names no cookie to expire, whatever the request carries.
  for (const std::string id : {"zz.zz", "zz-zz", "zz~zz"}) {
    auto odd = GetFrom(port, kOwner, EventTarget(id, 0, owner.panel, "vpsize"),
                       kAjax + CookieHeader("ZOL_SK_" + id + "=x; ZOL_SK_zz=x"));
    ASSERT_TRUE(odd) << id;
    EXPECT_NE(odd->body.find("Invalid session"), std::string::npos) << odd->body;
    EXPECT_TRUE(allHeaders(*odd, "Set-Cookie").empty()) << id;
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
  EXPECT_TRUE(pellumtest::ExpiresSecret(cleared[0], owner.id)) << cleared[0];
}

// Every answer that ends a session takes its secret out of the browser: the end an event asks
// for, the browser's own close of the window, and a request that still reaches the ended session.
TEST(PellumSessionGuard, EveryEndingAnswerExpiresTheSecretCookie) {
  Pellum pellum({});
  ASSERT_TRUE(pellum.ready());
  const uint16_t port = pellum.port();
  struct Row {
    const char* Label;
    bool CloseWindow; // the browser's close event, else the end asked for with the event
    bool AskAgain;    // the answer looked at is the next request's, to the ended session
  };
  const Row rows[] = {
      {"the end asked for", false, false},
      {"the browser closes the window", true, false},
      {"a request after the end", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    Tab t = UsedTab(port);
    ASSERT_FALSE(t.id.empty());
    auto end = row.CloseWindow ? event(port, t, t.window, "bclose")
                               : GetFrom(port, kOwner, EventTarget(t.id, t.seq++, t.panel, "vpsize") + kEnd,
                                         kAjax + CookieHeader(t.cookie));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 200);
    std::optional<Reply> looked = end;
    if (row.AskAgain) {
      looked = event(port, t, t.panel, "vpsize");
      ASSERT_TRUE(looked);
    }
    const std::vector<std::string> cleared = allHeaders(*looked, "Set-Cookie");
    ASSERT_EQ(cleared.size(), 1u) << looked->body;
    EXPECT_TRUE(pellumtest::ExpiresSecret(cleared[0], t.id)) << cleared[0];
  }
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

// Longer than the program's grace for a shadow session still loading its page (15 s).
constexpr uint64_t kPastGraceMs = 16000;
constexpr auto kGuard = std::chrono::seconds(20);

// The session a page from Address gets, or "" when it is refused; Body gets the answer.
std::string pageFrom(uint16_t Port, const std::string& Address, std::string* Body = nullptr) {
  auto page = GetFrom(Port, Address, "/m");
  if (Body)
    *Body = page ? page->body : std::string();
  return page && page->status == 200 ? page->header("session_id") : std::string();
}

// How many of the users who got a page have their first event answered.
int establishedOf(uint16_t Port, std::vector<Tab>& Users) {
  int established = 0;
  for (Tab& t : Users)
    if (!t.id.empty() && Answered(event(Port, t, t.panel, "vpsize")))
      ++established;
  return established;
}

bool refusedAtOnce(const std::string& Body) {
  return Body.find("Can not create more sessions") != std::string::npos ||
         Body.find("Session flood detected") != std::string::npos;
}

// Node mode lets the limit be set from the command line: 30 sessions, of which the last six are
// kept for addresses with no page loading, and an address holds at most three pages loading once
// the list's free places come down to those and three more (from 21 sessions on). The program's
// clock is the test's, so that its shadow sessions can be made older than a page load.
TEST(PellumSessionGuard, AFloodOfBarePagesLeavesRoomForANewAddressAndKeepsSessionsInUse) {
  testsupport::ProgramClock clock;
  Pellum node({"/mode=node", "/node_id=3", "/max_sessions=30"}, {clock.variable()});
  ASSERT_TRUE(node.ready());
  const uint16_t port = node.port();

  std::vector<Tab> used;
  for (int i = 0; i < 3; ++i) {
    used.push_back(OpenTab(port, kOwner));
    ASSERT_TRUE(Answered(event(port, used.back(), used.back().panel, "vpsize")));
  }

  // While the list has room, one address opens as many pages as it asks for, as a class behind
  // one address does; from 21 sessions on, a page it asks for while all of its pages may still be
  // loading is refused at once.
  std::vector<std::string> made;
  for (int i = 0; i < 18; ++i) {
    made.push_back(pageFrom(port, "127.0.0.10"));
    EXPECT_FALSE(made.back().empty()) << i;
  }
  std::string body;
  EXPECT_TRUE(pageFrom(port, "127.0.0.10", &body).empty());
  EXPECT_NE(body.find("Session flood detected, IP: 127.0.0.10"), std::string::npos) << body;
  EXPECT_EQ(pellumtest::SessionList(node, "all_sessions").size(), 21u);

  // New addresses take the remaining places, the kept ones too. Past them, a new address gets the
  // limit answer at once while every shadow session may still be loading its page.
  for (int a = 90; a < 99; ++a)
    EXPECT_FALSE(pageFrom(port, "127.0.0." + std::to_string(a)).empty()) << a;
  EXPECT_TRUE(pageFrom(port, "127.0.0.99", &body).empty());
  EXPECT_NE(body.find("Can not create more sessions: [Max= 30, Current= 30]"), std::string::npos) << body;
  EXPECT_TRUE(pageFrom(port, "127.0.0.10", &body).empty());
  EXPECT_NE(body.find("Session flood detected, IP: 127.0.0.10"), std::string::npos) << body;

  // Once they are older than a page load, the flooding address's oldest gives way to its newest,
  // and a new address takes the place of the oldest of all.
  clock.Advance(kPastGraceMs);
  std::string replacing, fresh;
  ASSERT_TRUE(
      testsupport::Eventually([&] { return !(replacing = pageFrom(port, "127.0.0.10")).empty(); }, kGuard));
  ASSERT_TRUE(testsupport::Eventually([&] { return !(fresh = pageFrom(port, "127.0.0.99")).empty(); }, kGuard));
  const std::set<std::string> listed = pellumtest::SessionList(node, "all_sessions");
  // On a failure, which of the pages made before are still listed, in the order they were made.
  std::string kept;
  for (size_t i = 0; i < made.size(); ++i)
    kept += listed.count(made[i]) ? " " + std::to_string(i) : std::string();
  EXPECT_EQ(listed.size(), 30u);
  EXPECT_EQ(listed.count(made[0]) + listed.count(made[1]), 0u) << "pages of 127.0.0.10 still listed:" << kept;
  EXPECT_EQ(listed.count(made[2]), 1u);
  EXPECT_EQ(listed.count(replacing), 1u);
  EXPECT_EQ(listed.count(fresh), 1u);
  for (Tab& t : used) {
    EXPECT_EQ(listed.count(t.id), 1u) << t.id;
    EXPECT_TRUE(Answered(event(port, t, t.panel, "vpsize"))) << t.id;
  }
}

// A class behind one address, at the moment the teacher says "open it now": forty phones open the
// page together on a fresh server with the shipped limits, then each loads the page's files and
// sends its first event, as a browser does. The list has room, so every page starts.
TEST(PellumSessionGuard, FortyUsersBehindOneAddressOpeningThePageTogetherAllStart) {
  Pellum server({});
  ASSERT_TRUE(server.ready());
  const uint16_t port = server.port();
  constexpr int kUsers = 40;
  std::vector<std::string> failures(kUsers);
  std::latch together(kUsers);
  std::vector<std::thread> phones;
  for (int u = 0; u < kUsers; ++u)
    phones.emplace_back([&, u] {
      std::string& failed = failures[size_t(u)];
      together.arrive_and_wait();
      Tab t = OpenTab(port, kOwner);
      if (t.id.empty()) {
        failed = "no session: " + t.page.substr(0, 400);
        return;
      }
      const std::vector<std::string> files = PageFiles(t.page);
      if (files.size() < 5)
        failed = "the page names " + std::to_string(files.size()) + " files";
      for (const std::string& file : files) {
        const std::optional<Reply> r = GetFrom(port, kOwner, file);
        if (!r || r->status != 200)
          failed += file + ": " + (r ? std::to_string(r->status) : std::string("no answer")) + "; ";
      }
      if (!Answered(event(port, t, t.panel, "vpsize")))
        failed += "the first event of " + t.id + " was not answered";
    });
  for (std::thread& p : phones)
    p.join();
  for (int u = 0; u < kUsers; ++u)
    EXPECT_EQ(failures[size_t(u)], "") << "user " << u;
}

// Users open the page while addresses flood the server with bare pages, and send their first
// event only after the flood has run on for a while, as a browser on a slow line does once the
// scripts are in: more addresses join the flood meanwhile, more than the list has room for. No
// user's session may have been given to the flood: the newcomers that find no room get the limit
// answer at once. Sessions in use answer throughout. (bench/sessions/flood.py: the full size.)
TEST(PellumSessionGuard, UsersLoadingTheirPagesKeepTheirSessionsThroughAFlood) {
  // Sixty places: the first flood may fill 42 of them before each address is held to six pages
  // loading, and twelve are kept for addresses with none.
  Pellum node({"/mode=node", "/node_id=4", "/max_sessions=60"});
  ASSERT_TRUE(node.ready());
  const uint16_t port = node.port();
  constexpr int kUsers = 10, kFirstFlood = 4, kLateFlood = 4, kBound = 6;

  std::vector<Tab> used{UsedTab(port), UsedTab(port)};
  std::atomic<bool> stop{false};
  std::atomic<int> lateAnswers{0}, pagesGiven{0}, wrongRefusals{0};
  auto flood = [&](const std::string& Address, bool Late) {
    while (!stop.load()) {
      std::string body;
      if (!pageFrom(port, Address, &body).empty())
        ++pagesGiven;
      else if (!refusedAtOnce(body))
        ++wrongRefusals;
      if (Late)
        ++lateAnswers;
    }
  };
  std::vector<std::thread> flooders;
  for (int a = 0; a < kFirstFlood; ++a)
    flooders.emplace_back(flood, "127.0.0." + std::to_string(30 + a), false);
  // The first addresses hold their shadow sessions before the users come.
  EXPECT_TRUE(testsupport::Eventually([&] { return pagesGiven.load() >= kFirstFlood * kBound; }, kGuard));

  std::vector<Tab> users(kUsers);
  std::vector<std::thread> browsers;
  for (int u = 0; u < kUsers; ++u)
    browsers.emplace_back([&, u] { users[size_t(u)] = OpenTab(port, "127.0.0." + std::to_string(100 + u)); });
  for (std::thread& b : browsers)
    b.join();
  for (int a = 0; a < kLateFlood; ++a)
    flooders.emplace_back(flood, "127.0.0." + std::to_string(40 + a), true);
  // The users' scripts load while every late address has asked for more pages than it may hold.
  EXPECT_TRUE(
      testsupport::Eventually([&] { return lateAnswers.load() >= kLateFlood * (kBound + 2); }, kGuard));

  const int established = establishedOf(port, users);
  stop = true;
  for (std::thread& f : flooders)
    f.join();
  EXPECT_EQ(established, kUsers);
  EXPECT_EQ(wrongRefusals.load(), 0);
  const std::set<std::string> listed = pellumtest::SessionList(node, "all_sessions");
  EXPECT_LE(listed.size(), 60u);
  for (Tab& t : used) {
    EXPECT_EQ(listed.count(t.id), 1u) << t.id;
    EXPECT_TRUE(Answered(event(port, t, t.panel, "vpsize"))) << t.id;
  }
}

// More addresses flood the server than the list holds at their bound (twelve addresses of three
// shadow sessions each, for thirty places), each holding a page before the flood. The program's
// clock stands still, so every shadow session stays younger than a page load and none can make
// room. The flood fills the list up to its kept places; users who come meanwhile, each from an
// address of its own, still get their pages there, and their first events find their sessions. (bench/sessions/flood.sh: sixteen
// addresses and fifty users on the shipped limits.)
TEST(PellumSessionGuard, NewUsersFindTheKeptPlacesWhileMoreAddressesFloodThanTheListHolds) {
  testsupport::ProgramClock clock;
  Pellum node({"/mode=node", "/node_id=5", "/max_sessions=30"}, {clock.variable()});
  ASSERT_TRUE(node.ready());
  const uint16_t port = node.port();
  constexpr int kFlooders = 12, kUsers = 5, kBound = 3;

  Tab used = UsedTab(port);
  std::atomic<bool> stop{false};
  std::atomic<int> wrongRefusals{0};
  std::vector<std::atomic<int>> given(kFlooders), asked(kFlooders);
  auto flood = [&](int A) {
    while (!stop.load()) {
      std::string body;
      if (!pageFrom(port, "127.0.1." + std::to_string(A), &body).empty())
        ++given[size_t(A)];
      else if (!refusedAtOnce(body))
        ++wrongRefusals;
      ++asked[size_t(A)];
    }
  };
  auto everyFlooder = [&](auto Holds) {
    for (int a = 0; a < kFlooders; ++a)
      if (!Holds(a))
        return false;
    return true;
  };
  for (int a = 0; a < kFlooders; ++a) {
    ASSERT_FALSE(pageFrom(port, "127.0.1." + std::to_string(a)).empty()) << a;
    ++given[size_t(a)];
  }
  std::vector<std::thread> flooders;
  for (int a = 0; a < kFlooders; ++a)
    flooders.emplace_back(flood, a);
  // The list is full but for its kept places.
  EXPECT_TRUE(testsupport::Eventually(
      [&] {
        return everyFlooder([&](int a) { return given[size_t(a)].load() > 0; }) &&
               pellumtest::SessionList(node, "all_sessions").size() == 24u;
      },
      kGuard));

  std::vector<Tab> users;
  for (int u = 0; u < kUsers; ++u) {
    users.push_back(OpenTab(port, "127.0.0." + std::to_string(100 + u)));
    EXPECT_FALSE(users.back().id.empty()) << u;
  }
  // The users' scripts load while every flooding address asks for more pages than it may hold.
  std::vector<int> seen;
  for (const std::atomic<int>& a : asked)
    seen.push_back(a.load());
  EXPECT_TRUE(testsupport::Eventually(
      [&] {
        return everyFlooder([&](int a) { return asked[size_t(a)].load() >= seen[size_t(a)] + kBound + 2; });
      },
      kGuard));

  const int established = establishedOf(port, users);
  stop = true;
  for (std::thread& f : flooders)
    f.join();
  EXPECT_EQ(established, kUsers);
  EXPECT_EQ(wrongRefusals.load(), 0);
  const std::set<std::string> listed = pellumtest::SessionList(node, "all_sessions");
  EXPECT_EQ(listed.size(), 24u + kUsers);
  EXPECT_EQ(listed.count(used.id), 1u);
  EXPECT_TRUE(Answered(event(port, used, used.panel, "vpsize")));
}

} // namespace
