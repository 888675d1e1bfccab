// End to end: a session of the real pellum, from its first request to the purge of a session that
// never sent its first Ajax request. The test runs the program's interval clock past the
// session's time-out rather than waiting for it.
#include "PellumTestSupport.h"
#include "support/ProgramRunner.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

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

} // namespace
