/*
 * Exercises TZolLogger through a subclass whose clock the test sets, so each expected file name
 * and time stamp is fixed. Each test gets a fresh temporary folder as the logger's root. A line
 * reads module name, thread id as eight hex digits, time, "[source]:" and the message. It lands in
 * a file named by the file prefix and the day, under a folder chain built from the path, the
 * module name, the module id and an optional subfolder. The last test checks that concurrent
 * writers through two loggers never tear or lose a line.
 */
#include "server/zolLogger.h"
#include "server/zolWinUtils.h"

#include "platform/rtl/SysUtils.h"
#include "platform/sys/Threads.h"

#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

using namespace zol;
using plat::TDateTime;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

// A logger whose clock the test sets.
class TFixedTimeLogger : public TZolLogger {
  PLAT_CLASS(TFixedTimeLogger, TZolLogger)
public:
  // Atomic because the concurrent test's worker threads read it through CurrentTime while the main
  // thread may store to it; the fixed moment gives the day of every file name and the 14:03:07
  // stamp expected below.
  std::atomic<TDateTime> Time{plat::EncodeDateTime(2019, 10, 18, 14, 3, 7, 0)};

protected:
  TDateTime CurrentTime() const override { return Time.load(); }
};
PLAT_IMPLEMENT_CLASS(TFixedTimeLogger, TZolLogger)

std::string tid() {
  // The logger stamps the writing thread's id; every AddLog here runs on the calling thread, so
  // this yields the same eight uppercase hex digits.
  return plat::IntToHex(plat::GetCurrentThreadId(), 8);
}

class Logger : public ::testing::Test {
protected:
  void SetUp() override {
    // Created without an owner, so TearDown must Free it.
    Log = plat::NewComponent<TFixedTimeLogger>(nullptr);
    // Without this the root would be the program's own folder (see Defaults), and the files would
    // land there.
    Log->SetRootPath(Dir.Path);
  }
  void TearDown() override { Log->Free(); }
  std::string read(const std::string& relative) { return ReadFile(Dir.Path + relative); }

  TempDir Dir;
  TFixedTimeLogger* Log = nullptr;
};

} // namespace

// Uses a plain TZolLogger rather than the fixture's, so the root is left at its default.
TEST_F(Logger, Defaults) {
  auto* fresh = plat::NewComponent<TZolLogger>(nullptr);
  EXPECT_EQ(fresh->GetRootPath(), GetModulePath());
  EXPECT_EQ(fresh->GetPath(), "log/");
  EXPECT_EQ(fresh->GetFullPath(), GetModulePath() + "log/");
  EXPECT_TRUE(fresh->GetEnabled());
  EXPECT_FALSE(fresh->GetModuleNameInPath());
  EXPECT_EQ(fresh->GetModuleId(), -1);
  EXPECT_EQ(fresh->GetModuleIdPrefix(), "n");
  EXPECT_EQ(fresh->GetFileNamePrefix(), "");
  EXPECT_EQ(fresh->GetModuleName(), "");
  fresh->Free();
}

// The one-argument AddLog and an empty source both write "[]" as the source.
TEST_F(Logger, WritesTheWholeLineInTheFileOfTheDay) {
  Log->SetModuleName("Pellum.exe");
  Log->AddLog("HandleException", "EAccessViolation : Access violation : Addr: $0041A2B3");
  Log->AddLog("no source");
  Log->AddLog("", "empty source");
  EXPECT_EQ(read("log/A2019-10-18.log"),
            "Pellum.exe: " + tid() +
                ": 14:03:07 [HandleException]:EAccessViolation : Access violation : Addr: $0041A2B3\n" +
                "Pellum.exe: " + tid() + ": 14:03:07 []:no source\n" + "Pellum.exe: " + tid() +
                ": 14:03:07 []:empty source\n");
}

TEST_F(Logger, FolderChainAndFileName) {
  struct Case {
    const char* path;
    bool nameInPath;
    const char* moduleName;
    int32_t id;
    const char* idPrefix;
    const char* filePrefix;
    const char* subFolder;
    const char* fullPath; // below the root
    const char* file;     // below the root
  };
  // Row three shows the normalising: the backslash of "log\\" becomes "/" and "My.App.exe" becomes
  // "my_app_exe". Id 3 with prefix "n" adds "n3/", and id -1 adds no folder. Row four adds
  // "node0/" from id 0 without the module name, and "B" replaces the default "A" file prefix. The
  // subfolder moves the file but not GetFullPath. An empty path puts the file straight in the
  // root.
  const Case cases[] = {
      {"log", true, "pellum", -1, "n", "", "", "log/pellum/", "log/pellum/A2019-10-18.log"},
      {"log", true, "pellum", 3, "n", "", "", "log/pellum/n3/", "log/pellum/n3/A2019-10-18.log"},
      {"log\\", true, "My.App.exe", -1, "n", "", "", "log/my_app_exe/", "log/my_app_exe/A2019-10-18.log"},
      {"log", false, "pellum", 0, "node", "B", "", "log/node0/", "log/node0/B2019-10-18.log"},
      {"log", false, "pellum", -1, "n", "", "ConnectionLog", "log/", "log/ConnectionLog/A2019-10-18.log"},
      {"", false, "pellum", -1, "n", "", "", "", "A2019-10-18.log"},
  };
  for (const Case& c : cases) {
    // A new folder per case, so a file left by an earlier case cannot satisfy a later one.
    TempDir dir;
    Log->SetRootPath(dir.Path);
    Log->SetPath(c.path);
    Log->SetModuleNameInPath(c.nameInPath);
    Log->SetModuleName(c.moduleName);
    Log->SetModuleId(c.id);
    Log->SetModuleIdPrefix(c.idPrefix);
    Log->SetFileNamePrefix(c.filePrefix);
    EXPECT_EQ(Log->GetFullPath(), dir.Path + c.fullPath) << c.file;
    Log->AddLog("s", "m", c.subFolder);
    EXPECT_EQ(ReadFile(dir.Path + c.file), std::string(c.moduleName) + ": " + tid() + ": 14:03:07 [s]:m\n")
        << c.file;
  }
}

TEST_F(Logger, NextDayGoesToTheNextFile) {
  Log->AddLog("a", "first");
  // A second later the day changes, so the next AddLog opens a new file and leaves the first
  // untouched; no module name is set, so lines start with ": ".
  Log->Time = plat::EncodeDateTime(2019, 10, 19, 0, 0, 1, 0);
  Log->AddLog("a", "second");
  EXPECT_EQ(read("log/A2019-10-18.log"), ": " + tid() + ": 14:03:07 [a]:first\n");
  EXPECT_EQ(read("log/A2019-10-19.log"), ": " + tid() + ": 00:00:01 [a]:second\n");
}

TEST_F(Logger, ControlCharactersCannotStartALine) {
  // The literal is split so that "\x1f" ends there; written as one literal, "\x1fc" would be read
  // as a single hex escape.
  Log->AddLog("src\n", "a\r\nb\x01\x1f"
                       "c\td");
  // CR, LF and the other bytes below 0x20 become visible escapes (uppercase hex), so no text can
  // start a new line; the tab stays as it is.
  EXPECT_EQ(read("log/A2019-10-18.log"), ": " + tid() + ": 14:03:07 [src\\n]:a\\r\\nb\\x01\\x1Fc\td\n");
}

TEST_F(Logger, NothingIsWrittenWhenDisabledOrWhenTheRootIsMissing) {
  Log->SetEnabled(false);
  Log->AddLog("a", "b");
  EXPECT_FALSE(plat::DirectoryExists(Dir.Path + "log"));

  Log->SetEnabled(true);
  Log->SetRootPath(Dir.Path + "missing/");
  // A missing root makes AddLog do nothing rather than raise.
  EXPECT_NO_THROW(Log->AddLog("a", "b"));
  EXPECT_FALSE(plat::DirectoryExists(Dir.Path + "missing")); // the root is never created
}

// Many threads through two loggers on one file: every line arrives whole.
TEST_F(Logger, ConcurrentWritersLeaveEveryLineWhole) {
  auto* second = plat::NewComponent<TFixedTimeLogger>(nullptr);
  second->SetRootPath(Dir.Path);
  Log->SetModuleName("one");
  second->SetModuleName("two");
  // 8 threads of 200 lines give 1600 lines, each over 300 bytes.
  const int kThreads = 8, kLines = 200;
  const std::string payload(300, 'x');
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Odd threads write through the second logger and even ones through the fixture's; both
      // share a root and day, so all lines go to one file.
      TZolLogger* logger = t % 2 ? second : static_cast<TZolLogger*>(Log);
      for (int i = 0; i < kLines; ++i)
        logger->AddLog("t" + std::to_string(t), std::to_string(i) + payload);
    });
  for (auto& th : threads)
    th.join();
  // Freed only after every thread has joined, since the threads use it until then.
  second->Free();

  std::istringstream in(read("log/A2019-10-18.log"));
  // regex_match must match the whole line, so two writes meeting inside one line fail it.
  const std::regex whole("(one|two): [0-9A-F]{8}: 14:03:07 \\[t[0-9]\\]:[0-9]+" + payload);
  int count = 0;
  for (std::string line; std::getline(in, line); ++count)
    ASSERT_TRUE(std::regex_match(line, whole)) << line;
  // Also catches lines that were lost or merged.
  EXPECT_EQ(count, kThreads * kLines);
}
