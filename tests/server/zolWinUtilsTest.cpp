/*
 * Checks the module helpers against the running test program and temporary files. These cover its
 * name and folder, file versions, memory figures, modification dates, CPU load and folder
 * creation. A file with no version, a missing path and a folder each give an empty version, and a
 * missing or empty name gives a zero date.
 */
#include "server/zolWinUtils.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Files.h"

#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <vector>

using namespace zol;

TEST(WinUtils, ExecutableNameFolderAndVersion) {
  std::string exe = GetLibraryName();
  // The test program's binary is named test_server.
  EXPECT_EQ(plat::ExtractFileName(exe), "test_server");
  // The module path is the program's folder, with a trailing "/".
  EXPECT_EQ(GetModulePath(), plat::ExtractFilePath(exe));
  EXPECT_EQ(GetModulePath().back(), '/');
  // A function of this program resolves to the program itself.
  EXPECT_EQ(GetLibraryName(reinterpret_cast<uintptr_t>(&GetModulePath)), exe);

  // Four numbers joined by dots.
  EXPECT_TRUE(std::regex_match(GetFileVersion(exe), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+")))
      << GetFileVersion(exe);
  testsupport::TempDir dir;
  ASSERT_EQ(plat::AppendToFile(dir.Path + "plain.txt", "no version here"), 0);
  EXPECT_EQ(GetFileVersion(dir.Path + "plain.txt"), "");
  EXPECT_EQ(GetFileVersion(dir.Path + "missing"), "");
  EXPECT_EQ(GetFileVersion(dir.Path), "");
}

TEST(WinUtils, MemoryFigures) {
  uint64_t peak = 0;
  uint64_t used = GetProcessMemoryUsed(peak);
  // A zero peak would fail the next check, since peak must reach used.
  EXPECT_NE(used, ~uint64_t(0));
  EXPECT_GT(used, 0u);
  EXPECT_GE(peak, used);

  uint64_t before = GetMemoryUsed(), during;
  {
    // Filling the 32 MiB block with 'x' writes every page, so the memory is really in use while it
    // lives.
    std::vector<char> block(32 << 20, 'x');
    during = GetMemoryUsed();
  }
  // 16 << 20 is 16,777,216 bytes, half of the block, leaving room for other allocations.
  EXPECT_GE(during, before + (16 << 20));
}

TEST(WinUtils, FileModDateOfFilesAndFolders) {
  testsupport::TempDir dir;
  EXPECT_EQ(GetFileModDate(dir.Path + "missing"), 0.0);
  EXPECT_EQ(GetFileModDate(""), 0.0);
  plat::TDateTime now = plat::Now();
  // Within a day either way: the stamp is local time, like Now.
  EXPECT_LT(std::fabs(GetFileModDate(dir.Path) - now), 1.0);
  // 3650 days is about ten years.
  EXPECT_LT(std::fabs(GetFileModDate(GetLibraryName()) - now), 3650.0);
}

// The name is matched exactly: wildcards are plain characters, not patterns.
TEST(WinUtils, FileModDateMatchesTheExactNameOnly) {
  testsupport::TempDir dir;
  std::ofstream(dir.Path + "a.txt") << "x";
  EXPECT_NE(GetFileModDate(dir.Path + "a.txt"), 0.0);
  // "A.TXT" gives zero as well: the case of the name matters.
  for (const char* pattern : {"*.txt", "a.tx?", "*", "a.*", "A.TXT"})
    EXPECT_EQ(GetFileModDate(dir.Path + pattern), 0.0) << pattern;
}

TEST(WinUtils, CpuUsageStaysInRange) {
  // Called three times, since one call may depend on an earlier one; every result is a fraction
  // between 0 and 1.
  for (int i = 0; i < 3; ++i) {
    double load = GetCPUUsage();
    EXPECT_GE(load, 0.0);
    EXPECT_LE(load, 1.0);
  }
}

TEST(WinUtils, CreatePathMakesEveryMissingLevel) {
  testsupport::TempDir dir;
  // Forward and backward slashes both split levels, and all three levels are created by one call.
  CreatePath(dir.Path + "a/b\\c");
  EXPECT_TRUE(plat::DirectoryExists(dir.Path + "a/b/c"));
  // A second call on a path that already exists keeps it.
  CreatePath(dir.Path + "a/b/c"); // already there
  EXPECT_TRUE(plat::DirectoryExists(dir.Path + "a/b/c"));
}
