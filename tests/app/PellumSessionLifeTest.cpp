// End to end: a session of the real pellum, from its first request to the purge of a session that
// never sent its first Ajax request, and what a node does for new users once it is empty. The
// tests run the program's interval clock past the session's time-out rather than waiting for it.
#include "PellumTestSupport.h"
#include "support/ProgramRunner.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pellumtest::Pellum;
using pellumtest::SessionList;

// A session that never sent its first Ajax request goes this long after its last access, at the
// session manager's next round (one every 5 seconds).
constexpr uint64_t kShadowTimeoutMs = 30000;
constexpr uint64_t kPurgeRoundMs = 5000;
// Below the real time-out: only the moved clock gets the session purged within it.
constexpr auto kGuard = std::chrono::seconds(20);

TEST(PellumSessionLife, MobileSessionAndItsCacheFolderGoWithTheShadowPurge) {
  testsupport::ProgramClock clock;
  Pellum node({"/mode=node", "/node_id=6"}, {clock.variable()});
  ASSERT_TRUE(node.ready());
  const std::set<std::string> before = SessionList(node, "all_sessions");

  auto first = node.get("/m");
  ASSERT_TRUE(first);
  std::set<std::string> now = SessionList(node, "all_sessions");
  ASSERT_EQ(now.size(), before.size() + 1);
  std::string id;
  for (const std::string& s : now)
    if (!before.count(s))
      id = s;
  ASSERT_FALSE(id.empty());
  const fs::path folder = fs::path(node.folder()) / "cache" / "pellum" / "n6" / id;
  EXPECT_TRUE(fs::is_directory(folder / "_SEQ")) << folder;

  // No Ajax request follows: once the clock is past the time-out and the next round, the session
  // goes and the node reports it freed; its folder is erased after it.
  clock.Advance(kShadowTimeoutMs + kPurgeRoundMs + 1000);
  EXPECT_TRUE(testsupport::Eventually([&] { return !SessionList(node, "all_sessions").count(id); }, kGuard));
  EXPECT_TRUE(SessionList(node, "freed_sessions").count(id));
  EXPECT_TRUE(testsupport::Eventually([&] { return !fs::exists(folder); }, kGuard)) << folder;
}

size_t countOf(const std::string& Text, const std::string& Part) {
  size_t count = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1))
    ++count;
  return count;
}

// A node visited once and left keeps giving new users the page: it has marked itself purged only
// when a node manager has taken charge of it, by "node_params" that applied before the session
// ended or by "read_status" with 3 once it is empty; then a new user gets 700 and nothing, and the
// log says so once.
TEST(PellumSessionLife, AnEmptiedNodeRefusesNewUsersOnlyUnderANodeManager) {
  const std::string purgedLine =
      "]:Node-6, Purged: no session is left; new sessions are refused (status 700) until the node is "
      "ended.";
  struct Case {
    std::string during; // a node command while the node holds its session; "" for none
    std::string after;  // one once the node is empty
    bool purged;
    std::string said; // "OK": the answer to the first command; else what it holds; "": any
  };
  const std::string notApplied = "cannot be applied (Invalid property element: 0); no setting was changed.";
  const Case cases[] = {
      {"", "", false, ""},
      {"", "/read_status", false, ""},
      {"/all_sessions", "/read_status@2", false, ""},
      {"/node_params@RecycleWhenEmpty=false", "", false, "OK"},
      {"", "/read_status@3", true, ""},
      {"/node_params@RecycleAfterSecs=3600", "", true, "OK"},
      // Settings that cannot all be applied change nothing, and no manager took charge.
      {"/node_params@RecycleWhenEmpty=0", "", false, notApplied},
      {"/node_params@RecycleWhenEmpty=0;Enabled=false", "", false, notApplied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.during + " " + c.after);
    testsupport::ProgramClock clock;
    Pellum node({"/mode=node", "/node_id=6"}, {clock.variable()});
    ASSERT_TRUE(node.ready());
    auto first = node.get("/m");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200);
    const std::string id = first->header("session_id");
    ASSERT_FALSE(id.empty());
    // The answer to a node command; "" when none came.
    auto command = [&](const std::string& Target) {
      auto r = node.get(Target);
      return r && r->status == 200 ? r->body : std::string();
    };
    if (!c.during.empty()) {
      const std::string said = command(c.during);
      ASSERT_NE(said, "");
      if (c.said == "OK") {
        EXPECT_EQ(said, "OK");
      } else if (!c.said.empty()) {
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
      }
    }

    clock.Advance(kShadowTimeoutMs + kPurgeRoundMs + 1000);
    ASSERT_TRUE(testsupport::Eventually([&] { return SessionList(node, "all_sessions").empty(); }, kGuard));
    if (!c.after.empty()) {
      ASSERT_NE(command(c.after), "");
    }
    const std::string status = c.purged ? "count=0;purged=true;" : "count=0;purged=false;";
    EXPECT_TRUE(
        testsupport::Eventually([&] { return command("/read_status").rfind(status, 0) == 0; }, kGuard))
        << command("/read_status");

    for (int user = 0; user < 2; ++user) {
      auto next = node.get("/m");
      ASSERT_TRUE(next);
      if (c.purged) {
        EXPECT_EQ(next->status, 700);
        EXPECT_EQ(next->body, "");
        EXPECT_EQ(command("/read_status@3").rfind("count=0;purged=true;", 0), 0u);
      } else {
        EXPECT_EQ(next->status, 200);
        EXPECT_NE(next->header("session_id"), "") << next->body;
        EXPECT_NE(next->header("session_id"), id);
      }
    }
    EXPECT_EQ(countOf(pellumtest::LogText(node.folder()), purgedLine), c.purged ? 1u : 0u)
        << pellumtest::LogText(node.folder());
    EXPECT_EQ(node.stop(), 0);
  }
}

} // namespace
