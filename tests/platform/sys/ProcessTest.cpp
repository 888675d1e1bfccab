#include "platform/sys/Process.h"
#include "platform/sys/Files.h"

#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <gnu/libc-version.h>
#include <memory>
#include <thread>
#include <vector>

using namespace plat;

TEST(Process, StatusTextGivesWorkingSetAndPeak) {
  struct Case {
    const char* text;
    bool ok;
    uint64_t ws, peak;
  };
  const Case cases[] = {
      {"Name:\tx\nVmHWM:\t    2048 kB\nVmRSS:\t    1024 kB\nThreads:\t1\n", true, 1024 * 1024, 2048 * 1024},
      {"VmRSS:\t1 kB\n", false, 0, 0},                // no peak
      {"VmRSS:\t1 MB\nVmHWM:\t2 kB\n", false, 0, 0},  // not in kB
      {"VmRSSX:\t1 kB\nVmHWM:\t2 kB\n", false, 0, 0}, // another key that starts alike
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    auto f = ParseProcessStatus(c.text);
    ASSERT_EQ(f.has_value(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(f->WorkingSet, c.ws);
      EXPECT_EQ(f->PeakWorkingSet, c.peak);
    }
  }
}

TEST(Process, CpuLineGivesIdleAndTotal) {
  struct Case {
    const char* text;
    bool ok;
    uint64_t idle, total;
  };
  const Case cases[] = {
      // user nice system idle iowait irq softirq steal guest guest_nice
      {"cpu  10 2 3 100 5 1 1 0 7 7\ncpu0 1 1 1 1\n", true, 105, 122},
      {"cpu 1 2 3 4\n", true, 4, 10},
      {"cpu 1 2 3\n", false, 0, 0},
      {"cpu0 1 2 3 4 5\n", false, 0, 0},
      {"intr 1 2\n", false, 0, 0},
  };
  for (const Case& c : cases) {
    auto t = ParseCpuTimes(c.text);
    ASSERT_EQ(t.has_value(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(t->Idle, c.idle);
      EXPECT_EQ(t->Total, c.total);
    }
  }
}

TEST(Process, LiveFiguresOfThisProcessAndMachine) {
  auto mem = ReadProcessMemory();
  ASSERT_TRUE(mem.has_value());
  EXPECT_GT(mem->WorkingSet, 0u);
  EXPECT_GE(mem->PeakWorkingSet, mem->WorkingSet);
  auto cpu = ReadCpuTimes();
  ASSERT_TRUE(cpu.has_value());
  EXPECT_GT(cpu->Total, cpu->Idle);
  std::string exe = GetModuleFileName();
  EXPECT_EQ(exe.substr(exe.rfind('/') + 1), "test_platform");
  // An address in this program gives the program, one in a library that library.
  EXPECT_EQ(GetModuleFileName(reinterpret_cast<uintptr_t>(&HeapBytesInUse)), exe);
  std::string lib = GetModuleFileName(reinterpret_cast<uintptr_t>(&gnu_get_libc_version));
  EXPECT_NE(lib.find("libc.so"), std::string::npos) << lib;
}

TEST(Process, HeapFigureFollowsAllocations) {
  uint64_t before = HeapBytesInUse();
  uint64_t during;
  {
    std::vector<char> block(64 << 20, 'x');
    during = HeapBytesInUse();
  }
  EXPECT_GE(during, before + (32 << 20));
  EXPECT_LT(HeapBytesInUse(), during);
}

TEST(Process, HeapFigureCountsEveryThreadsArena) {
  // Small blocks of another thread come from an arena of its own, not from the main heap, and
  // are counted all the same, while they live and until they are freed.
  constexpr size_t kBlocks = 20000, kSize = 200;
  std::vector<std::unique_ptr<char[]>> blocks(kBlocks);
  const uint64_t before = HeapBytesInUse();
  std::thread([&] {
    for (auto& b : blocks)
      b.reset(new char[kSize]);
  }).join();
  const uint64_t during = HeapBytesInUse();
  EXPECT_GE(during, before + kBlocks * kSize);
  blocks.clear();
  EXPECT_LE(HeapBytesInUse(), during - kBlocks * kSize);
}

TEST(Files, AppendCreatesThenAppendsAndReportsErrors) {
  testsupport::TempDir dir;
  std::string name = dir.Path + "a.log";
  EXPECT_EQ(AppendToFile(name, "one\n"), 0);
  EXPECT_EQ(AppendToFile(name, "two\n"), 0);
  EXPECT_EQ(testsupport::ReadFile(name), "one\ntwo\n");
  EXPECT_EQ(AppendToFile(dir.Path + "missing/b.log", "x"), ENOENT);
  EXPECT_EQ(AppendToFile(dir.Path + "sub\\..\\a.log", "x"), ENOENT); // backslashes become "/"
}
