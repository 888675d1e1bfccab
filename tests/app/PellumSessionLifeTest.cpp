// End to end: a session of the real pellum, from its first request to the purge of a session that
// never sent its first Ajax request. The program has no clock of its own to move, so the test
// waits for the real 30 seconds once, watching the node's session lists.
#include "PellumTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using pellumtest::Pellum;

using pellumtest::SessionList;

// Polls Done until it holds or Limit has passed.
template <class F> bool waitFor(F&& Done, std::chrono::seconds Limit) {
  return pellumtest::WaitFor(Done, Limit, std::chrono::milliseconds(200));
}

TEST(PellumSessionLife, MobileSessionAndItsCacheFolderGoWithTheShadowPurge) {
  Pellum node({"/mode=node", "/node_id=6"});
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

  // No Ajax request follows: the session goes about 30 seconds after its last access, and the
  // node reports it freed; its folder is erased after it.
  EXPECT_TRUE(
      waitFor([&] { return !SessionList(node, "all_sessions").count(id); }, std::chrono::seconds(90)));
  EXPECT_TRUE(SessionList(node, "freed_sessions").count(id));
  EXPECT_TRUE(waitFor([&] { return !fs::exists(folder); }, std::chrono::seconds(90))) << folder;
}

} // namespace
