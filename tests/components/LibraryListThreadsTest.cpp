// The global library list is added to at start-up and by code running outside a session while
// sessions copy it on their request threads.
#include "components/zolGUIClasses.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(LibraryListThreads, CopiesTakenWhileOthersAddAreWholeAndEveryEntryLandsOnce) {
  zol::TZolLibraryList shared;
  constexpr int kWriters = 4;
  constexpr int kEntries = 300;
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w)
    threads.emplace_back([&shared, w] {
      for (int i = 0; i < kEntries; ++i) {
        // Every writer adds the same names too: each lands once.
        shared.Add("lib/common" + std::to_string(i), 1, false);
        shared.Add("lib/w" + std::to_string(w) + "_" + std::to_string(i), uint32_t(w), i % 7 == 0);
      }
    });
  std::vector<size_t> copied;
  for (int r = 0; r < 2; ++r)
    threads.emplace_back([&shared] {
      zol::TZolLibraryList session;
      for (int i = 0; i < 200; ++i) {
        session.Assign(shared);
        const auto entries = session.Entries();
        std::set<zol::String> names;
        for (const auto& e : entries)
          ASSERT_TRUE(names.insert(e.Name).second) << "a copy holds " << e.Name << " twice";
      }
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(shared.Count(), kEntries + kWriters * kEntries);
  EXPECT_GE(shared.IndexOf("lib/common0"), 0);
}

} // namespace
