// What glibc's allocator does with the settings the server gives it at start. A sanitizer's
// allocator has no arenas of glibc's, so this program is built without the sanitizers in every
// build tree.
#include "platform/sys/Process.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <memory>
#include <thread>
#include <vector>

using namespace plat;

TEST(Process, ThreadArenaGivesBackItsPeakWhileTheThreadLives) {
  // A pooled thread (a session worker, a connection thread between connections) that made and
  // freed many small blocks: once they are freed and the heap is given back, its arena holds a
  // small share of its peak (the few blocks the thread's cache keeps pin what lies below them).
  MapOnlyLargeBlocks();
  ReleaseFreeHeap();
  constexpr size_t kBlocks = 60000, kSize = 40;
  const size_t before = mallinfo2().arena;
  size_t during = 0, after = 0;
  // Only small blocks are freed in the thread's arena: a large one freed there would gather the
  // small ones and trim the arena by chance.
  std::vector<std::unique_ptr<char[]>> blocks(kBlocks);
  std::thread([&] {
    for (auto& b : blocks)
      b.reset(new char[kSize]);
    during = mallinfo2().arena;
    for (auto& b : blocks)
      b.reset();
    ReleaseFreeHeap();
    after = mallinfo2().arena;
  }).join();
  ASSERT_GE(during, before + kBlocks * kSize);
  EXPECT_LT(after, before + (during - before) / 4) << "before " << before << ", at the peak " << during;
}
