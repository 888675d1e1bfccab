// The process-resource sampler and its figures: the processor load on the interval clock, memory
// and handles against what /proc says, and peaks that never fall whatever threads read at once.
#include "server/zolGUIServer.h"
#include "server/zolGUIServerStats.h"
#include "server/zolGUISessionManager.h"
#include "server/zolThreadTimer.h"

#include "ServerModuleTestSupport.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace zol;

namespace {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
int64_t procStatusBytes(const std::string& Field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(Field + ":", 0) == 0)
      return std::stoll(line.substr(Field.size() + 1)) * 1024;
  return -1;
}

// Its sampler stays quiet unless the test moves the clock: it reads /proc too.
struct Resources {
  Resources() : Object(plat::NewObject<TZolGUIServerResources>(nullptr)) {}
  ~Resources() { Object->Free(); }
  TZolGUIServerResources* Object;
};

struct QuietResources {
  testsupport::ScopedManualClock Clock;
  Resources R;
};

// A module of its own for each test.
class ResourcesOfAModule : public servertest::ModuleTest {};

} // namespace

TEST(ServerResources, LoadIsSampledFirstAfterFiveSecondsThenEverySecond) {
  testsupport::ScopedManualClock clock;
  Resources r;
  // The sampler waits for its first round.
  ASSERT_TRUE(clock.Clock.WaitForWaitsBegun(1));
  EXPECT_EQ(r.Object->CPUUsage(), 0.0);
  EXPECT_EQ(r.Object->PeakCPUUsage(), 0.0);
  clock.Clock.Advance(TZolGUIServerResources::kFirstSampleMs - 1);
  ASSERT_TRUE(clock.Clock.WaitForSleepers(1));
  EXPECT_EQ(r.Object->Samples(), 0u);
  EXPECT_EQ(r.Object->CPUUsage(), 0.0);

  double highest = 0;
  uint64_t waits = 1;
  for (uint64_t round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    clock.Clock.Advance(1);
    ASSERT_TRUE(clock.Clock.WaitForWaitsBegun(++waits));
    EXPECT_EQ(r.Object->Samples(), round);
    EXPECT_EQ(r.Object->ThreadTimer()->GetInterval(), TZolGUIServerResources::kSampleMs);
    const double load = r.Object->CPUUsage();
    EXPECT_GE(load, 0.0);
    EXPECT_LE(load, 1.0);
    highest = std::max(highest, load);
    EXPECT_EQ(r.Object->PeakCPUUsage(), highest);
    // Nothing more until the next second has passed.
    clock.Clock.Advance(TZolGUIServerResources::kSampleMs - 1);
    ASSERT_TRUE(clock.Clock.WaitForSleepers(1));
    EXPECT_EQ(r.Object->Samples(), round);
  }
}

TEST(ServerResources, HandlesAreTheOpenDescriptors) {
  QuietResources q;
  Resources& r = q.R;
  const int32_t before = r.Object->Handles();
  ASSERT_GT(before, 2); // at least the standard streams
  EXPECT_EQ(ZolResHandles(), before);
  int fds[4][2];
  for (auto& pair : fds)
    ASSERT_EQ(pipe(pair), 0);
  EXPECT_EQ(r.Object->Handles(), before + 8);
  for (auto& pair : fds) {
    close(pair[0]);
    close(pair[1]);
  }
  EXPECT_EQ(r.Object->Handles(), before);
  EXPECT_EQ(r.Object->PeakHandles(), before + 8);
  // A desktop system's object counts are none here; no limit on them trips.
  EXPECT_EQ(ZolResGDI(), 0);
  EXPECT_EQ(ZolResUserObj(), 0);
  EXPECT_EQ(r.Object->GDIObjects(), 0);
  EXPECT_EQ(r.Object->USERObjects(), 0);
  EXPECT_EQ(r.Object->PeakGDIObjects(), 0);
  EXPECT_EQ(r.Object->PeakUSERObjects(), 0);
}

TEST(ServerResources, MemoryFiguresAgreeWithTheProcess) {
  QuietResources q;
  Resources& r = q.R;
  const int64_t heapBefore = r.Object->MemoryUsed();
  const int64_t rssBefore = procStatusBytes("VmRSS");
  ASSERT_GT(rssBefore, 0);
  const size_t block = 48 << 20;
  int64_t heapDuring = 0, processDuring = 0;
  {
    std::vector<char> memory(block);
    std::memset(memory.data(), 'x', block); // resident, not merely reserved
    heapDuring = r.Object->MemoryUsed();
    processDuring = r.Object->ProcessMemoryUsed();
    const int64_t rssAfter = procStatusBytes("VmRSS");
    EXPECT_GE(heapDuring, heapBefore + int64_t(block));
    EXPECT_GE(processDuring, rssBefore + int64_t(block) - (4 << 20));
    EXPECT_LE(processDuring, rssAfter);
    EXPECT_GE(r.Object->PeakProcessMemoryUsed(), processDuring);
    EXPECT_LE(r.Object->PeakProcessMemoryUsed(), procStatusBytes("VmHWM"));
  }
  // The block went back: the figure falls, its peak stays.
  EXPECT_LT(r.Object->MemoryUsed(), heapDuring);
  EXPECT_GE(r.Object->PeakMemoryUsed(), heapDuring);
  EXPECT_GE(r.Object->PeakProcessMemoryUsed(), processDuring);
}

// Readers on many threads while descriptors come and go: every peak read is at least every
// figure read before it, and a peak never goes down.
TEST(ServerResources, PeaksNeverFallUnderThreads) {
  QuietResources q;
  Resources& r = q.R;
  std::atomic<int32_t> highestSeen{0};
  std::atomic<int64_t> highestHeap{0};
  std::atomic<bool> fell{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      int32_t lastPeak = 0;
      int64_t lastHeapPeak = 0;
      for (int i = 0; i < 200; ++i) {
        int fds[2] = {-1, -1};
        const bool opened = (i + t) % 3 != 0 && pipe(fds) == 0;
        zolRaisePeak(highestSeen, r.Object->Handles());
        zolRaisePeak(highestHeap, r.Object->MemoryUsed());
        if (opened) {
          close(fds[0]);
          close(fds[1]);
        }
        const int32_t peak = r.Object->PeakHandles();
        const int64_t heapPeak = r.Object->PeakMemoryUsed();
        if (peak < lastPeak || heapPeak < lastHeapPeak)
          fell = true;
        lastPeak = peak;
        lastHeapPeak = heapPeak;
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_FALSE(fell);
  EXPECT_EQ(r.Object->PeakHandles(), highestSeen.load());
  EXPECT_EQ(r.Object->PeakMemoryUsed(), highestHeap.load());
}

TEST_F(ResourcesOfAModule, TheModuleOwnsAResourceSampler) {
  TZolGUIServerResources* resources = Module->ServerResources();
  ASSERT_NE(resources, nullptr);
  ASSERT_NE(resources->ThreadTimer(), nullptr);
  EXPECT_TRUE(resources->ThreadTimer()->GetEnabled());
  EXPECT_GT(resources->Handles(), 0);
}

// The session limits refresh the figures the monitor and the node status show, and the GDI rule
// never refuses here: the process has no GDI objects.
TEST_F(ResourcesOfAModule, TheSessionLimitsRefreshTheFigures) {
  TZolGUIServerResources* resources = Module->ServerResources();
  ASSERT_EQ(resources->PeakHandles(), 0) << "nothing read the figures yet";
  ASSERT_EQ(resources->PeakMemoryUsed(), 0);
  Module->ServerLimits()->SetMaxGDIObjects(1);
  Module->CheckLimits(false);
  EXPECT_GT(resources->PeakHandles(), 2);
  EXPECT_GT(resources->PeakMemoryUsed(), 0);
  EXPECT_GT(resources->PeakProcessMemoryUsed(), 0);
  EXPECT_EQ(resources->PeakGDIObjects(), 0);

  // A peak reached between two checks is caught by the next one.
  const size_t block = 40 << 20;
  int64_t during = 0;
  {
    std::vector<char> memory(block, 'x');
    Module->CheckLimits(false);
    during = resources->PeakMemoryUsed();
  }
  Module->CheckLimits(true);
  EXPECT_GE(resources->PeakMemoryUsed(), during);
  EXPECT_LT(resources->MemoryUsed(), during);
}

// The node status reports the resources' figures and their peaks.
TEST_F(ResourcesOfAModule, TheStatusTextCarriesTheResourcePeaks) {
  TZolGUIServerResources* resources = Module->ServerResources();
  const size_t block = 40 << 20;
  {
    std::vector<char> memory(block, 'x');
    resources->MemoryUsed();
  }
  const int64_t peak = resources->PeakMemoryUsed();
  const std::string status = Module->SessionManager()->StatusStr();
  std::smatch m;
  ASSERT_TRUE(std::regex_match(status, m,
                               std::regex("count=0;purged=false;mem_process=(\\d+);mem_internal=(\\d+);"
                                          "mem_process_peak=(\\d+);mem_internal_peak=(\\d+)")))
      << status;
  const int64_t process = std::stoll(m[1]), internal = std::stoll(m[2]);
  const int64_t processPeak = std::stoll(m[3]), internalPeak = std::stoll(m[4]);
  EXPECT_EQ(internalPeak, peak) << "the peak the resources hold, above what is in use now";
  EXPECT_LT(internal, peak);
  EXPECT_GT(process, 0);
  EXPECT_GE(processPeak, process);
  EXPECT_EQ(processPeak, resources->PeakProcessMemoryUsed());
}

// Every answer's bytes bring the compression rate of the traffic so far into the statistics.
TEST_F(ResourcesOfAModule, SentBytesCarryTheCompressionRate) {
  TZolGUIServerStats* stats = Module->ServerStats();
  EXPECT_EQ(stats->CompressRate(), 0.0);
  struct Step {
    int64_t In, Out;
    double Rate; // of the totals after the step
  };
  for (const Step& s : {Step{1000, 250, 0.75}, Step{1000, 1000, 0.375}, Step{2000, 750, 0.5}}) {
    Module->Compression()->AddTraffic(s.In, s.Out);
    Module->Compression()->CalcAvg();
    Module->AddSentBytes(s.Out);
    EXPECT_DOUBLE_EQ(stats->CompressRate(), s.Rate) << s.In << "/" << s.Out;
  }
  EXPECT_EQ(stats->BytesSent(), 2000);
}
