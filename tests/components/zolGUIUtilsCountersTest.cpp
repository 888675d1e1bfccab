// The statistics counters and unique object names under many threads at once.
#include "components/zolGUIUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace zol;

namespace {

constexpr int kThreads = 8;

// Runs Body(thread index) on kThreads threads that start together.
template <class F> void onManyThreads(F Body) {
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads)
        std::this_thread::yield();
      Body(t);
    });
  for (std::thread& t : threads)
    t.join();
}

TEST(Counters, SingleStepsAnswerTheNewValue) {
  std::atomic<int32_t> counter{0}, peak{0};
  EXPECT_EQ(zolSafeInc32(counter, peak), 1);
  EXPECT_EQ(zolSafeAdd32(counter, peak, 5, false), 6);
  EXPECT_EQ(zolSafeAdd32(counter, peak, -4, false), 2);
  EXPECT_EQ(peak.load(), 6);
  EXPECT_EQ(zolSafeAdd32(counter, peak, 3, true), 3);
  EXPECT_EQ(counter.load(), 3);
  EXPECT_EQ(peak.load(), 6);
  EXPECT_EQ(zolSafeAdd32(counter, peak, 9, true), 9);
  EXPECT_EQ(peak.load(), 9);
  EXPECT_EQ(zolSafeDec32(counter), 8);
  EXPECT_EQ(peak.load(), 9);
  EXPECT_EQ(zolSafeAdd32(counter, peak, -20, true), -20);
  EXPECT_EQ(peak.load(), 9);
}

// At the end of the 32-bit range a counter wraps around; the peak keeps the highest value.
TEST(Counters, WrapAroundAtTheRangesEnds) {
  std::atomic<int32_t> counter{INT_MAX}, peak{INT_MAX};
  EXPECT_EQ(zolSafeInc32(counter, peak), INT_MIN);
  EXPECT_EQ(peak.load(), INT_MAX);
  EXPECT_EQ(zolSafeDec32(counter), INT_MAX);
  EXPECT_EQ(zolSafeAdd32(counter, peak, INT_MAX, false), -2);
}

// Every thread raises the counter, keeps the highest value its own steps reached, and lowers it
// again: the peak must be the highest value any step reached, however the steps interleaved.
TEST(Counters, PeakIsTheHighestValueReachedUnderManyThreads) {
  for (int round = 0; round < 20; ++round) {
    std::atomic<int32_t> counter{0}, peak{0};
    std::vector<int32_t> highest(kThreads, 0);
    onManyThreads([&](int t) {
      for (int i = 0; i < 2000; ++i) {
        const int32_t a = zolSafeInc32(counter, peak);
        const int32_t b = zolSafeAdd32(counter, peak, (i % 3) + 1, false);
        highest[size_t(t)] = std::max({highest[size_t(t)], a, b});
        zolSafeAdd32(counter, peak, -((i % 3) + 1), false);
        zolSafeDec32(counter);
      }
    });
    EXPECT_EQ(counter.load(), 0);
    EXPECT_EQ(peak.load(), *std::max_element(highest.begin(), highest.end())) << "round " << round;
  }
}

TEST(UniqueObjectNames, NoTwoThreadsGetTheSameName) {
  constexpr int kEach = 2000;
  std::vector<std::vector<std::string>> names(kThreads);
  onManyThreads([&](int t) {
    for (int i = 0; i < kEach; ++i)
      names[size_t(t)].push_back(zolUniqueObjectName("TZolGUIForm"));
  });
  std::set<std::string> all;
  for (const auto& list : names)
    for (const std::string& n : list) {
      EXPECT_EQ(n.rfind("TZolGUIFormU", 0), 0u) << n;
      all.insert(n);
    }
  EXPECT_EQ(all.size(), size_t(kThreads) * kEach);
}

} // namespace
