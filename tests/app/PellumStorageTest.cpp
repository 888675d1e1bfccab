// End to end: the real pellum on a cache folder that cannot take files, a full disk (a small
// tmpfs, which needs root) and a read-only folder. The start names the folder and the reason in
// the log and goes on; a user gets a plain page that names no server path; once the disk takes
// files again the same server serves the start page.
#include "PellumTestSupport.h"
#include "support/ProgramRunner.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kStorageMessage = "The server cannot store files right now. Please try again later.";

// A tmpfs mounted on Folder for the test's time; unmounted (lazily: the program may still hold
// a file there) when it goes.
class TmpfsMount {
public:
  TmpfsMount(const std::string& Folder, const std::string& Options) : FFolder(Folder) {
    fs::create_directories(Folder);
    if (::mount("tmpfs", Folder.c_str(), "tmpfs", 0, Options.c_str()) == 0)
      FMounted = true;
    else
      FError = std::strerror(errno);
  }
  ~TmpfsMount() {
    if (FMounted)
      ::umount2(FFolder.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool mounted() const { return FMounted; }
  const std::string& error() const { return FError; }
  bool remount(unsigned long Flags) {
    return ::mount("tmpfs", FFolder.c_str(), "tmpfs", MS_REMOUNT | Flags, nullptr) == 0;
  }

private:
  std::string FFolder;
  bool FMounted = false;
  std::string FError;
};

// Fills the file system of Folder with one file until it refuses more; the file's name.
std::string fill(const std::string& Folder) {
  const std::string name = Folder + "/filler";
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f)
    return name;
  const std::vector<char> block(64 * 1024, 'f');
  while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
  }
  // What the buffer still holds cannot go either.
  std::fclose(f);
  return name;
}

// Every log file of the program, one after another.
std::string logText(const std::string& Folder) {
  std::string text;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(Folder + "log", ec))
    if (entry.is_regular_file())
      text += testsupport::ReadFile(entry.path().string());
  return text;
}

size_t count(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1))
    ++n;
  return n;
}

class PellumStorage : public ::testing::Test {
protected:
  // The program started on the folder as it was laid out, on the port the system gives it.
  bool Start() {
    if (!FProgram.start({"/port=0"}))
      return false;
    FPort = FProgram.waitPort();
    return FPort != 0;
  }
  std::optional<httptest::Response> Get(const std::string& Target) {
    httptest::TestClient client(FPort);
    if (!client.connected())
      return std::nullopt;
    return client.request("GET", Target, "");
  }
  std::string Folder() const { return FProgram.folder(); }
  std::string CacheFolder() const { return FProgram.folder() + "cache"; }
  void TearDown() override { FProgram.stop(); }

  // The start page of a new user is the plain page, which names no path of the server.
  void ExpectStoragePage() {
    auto page = Get("/m");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find(kStorageMessage), std::string::npos) << page->body;
    EXPECT_EQ(page->body.find(Folder()), std::string::npos) << page->body;
    EXPECT_EQ(page->body.find("Stream write error"), std::string::npos) << page->body;
    EXPECT_EQ(page->body.find("ZolmBitBtn1"), std::string::npos);
  }

  // A new user gets the start page with the button.
  void ExpectStartPage() {
    auto page = Get("/m");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_FALSE(page->header("session_id").empty()) << page->body;
    EXPECT_NE(page->body.find("ZolmBitBtn1"), std::string::npos) << page->body;
    EXPECT_EQ(page->body.find(kStorageMessage), std::string::npos);
  }

  testsupport::ProgramRunner FProgram{PELLUM_BINARY};
  uint16_t FPort = 0;
};

TEST_F(PellumStorage, AFullCacheDiskIsNamedInTheLogAndUsersGetAPlainPageUntilSpaceReturns) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "mounting a small tmpfs as the full cache disk needs root";
  TmpfsMount disk(CacheFolder(), "size=2m,mode=0755");
  if (!disk.mounted())
    GTEST_SKIP() << "no tmpfs could be mounted here: " << disk.error();
  const std::string filler = fill(CacheFolder());
  ASSERT_TRUE(Start()) << FProgram.errors();

  // The start names the folder and the reason, and goes on.
  const std::string line =
      "The cache folder \"" + CacheFolder() + "/pellum/\" cannot be written: No space left on device";
  EXPECT_TRUE(testsupport::Eventually([&] { return logText(Folder()).find(line) != std::string::npos; }))
      << logText(Folder());

  ExpectStoragePage();
  // The log keeps what the page leaves out: the file and the system's reason.
  const std::string log = logText(Folder());
  EXPECT_GE(count(log, "No space left on device"), 2u) << log;
  EXPECT_GE(count(log, "\"" + CacheFolder() + "/pellum/"), 2u) << log;

  // Space is back: the same server serves the next user.
  ASSERT_TRUE(fs::remove(filler));
  ExpectStartPage();
}

TEST_F(PellumStorage, AReadOnlyCacheFolderIsNamedInTheLogAndServedAgainOnceWritable) {
  // Permission bits do not bind root: root gets a read-only file system instead.
  const bool root = ::geteuid() == 0;
  std::unique_ptr<TmpfsMount> disk;
  std::string reason = "Permission denied";
  if (root) {
    disk = std::make_unique<TmpfsMount>(CacheFolder(), "size=8m,mode=0755");
    if (!disk->mounted())
      GTEST_SKIP() << "no tmpfs could be mounted here: " << disk->error();
    ASSERT_TRUE(disk->remount(MS_RDONLY));
    reason = "Read-only file system";
  } else {
    fs::create_directories(CacheFolder());
    fs::permissions(CacheFolder(), fs::perms::owner_read | fs::perms::owner_exec);
  }
  ASSERT_TRUE(Start()) << FProgram.errors();

  const std::string line = "The cache folder \"" + CacheFolder() + "/pellum/\" cannot be written: " + reason;
  EXPECT_TRUE(testsupport::Eventually([&] { return logText(Folder()).find(line) != std::string::npos; }))
      << logText(Folder());
  ExpectStoragePage();
  const std::string log = logText(Folder());
  EXPECT_GE(count(log, reason), 2u) << log;
  EXPECT_EQ(log.find("No such file or directory"), std::string::npos) << log;

  if (root)
    ASSERT_TRUE(disk->remount(0));
  else
    fs::permissions(CacheFolder(), fs::perms::owner_all);
  ExpectStartPage();
}

} // namespace
