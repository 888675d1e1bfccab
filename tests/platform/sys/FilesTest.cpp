#include "platform/sys/Files.h"
#include "platform/http/WireText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

using namespace plat;

TEST(Files, PathBelowFolderTakesTraversalFormsApart) {
  const struct {
    std::string path, folder;
    bool below;
  } cases[] = {
      {"/root/a", "/root", true},
      {"/root/a", "/root/", true},
      {"/root/a/b/", "/root", true},
      {"/root/./a", "/root", true},
      {"/root//a", "/root", true},
      {"/root/a/../b", "/root", true},
      {"\\root\\a", "/root", true},
      {"root/a", "root", true},
      // The folder itself.
      {"/root", "/root", false},
      {"/root/", "/root", false},
      {"/root/.", "/root", false},
      {"/root/a/..", "/root", false},
      {"/root/a/../", "/root/", false},
      // Out of it.
      {"/root/..", "/root", false},
      {"/root/../x", "/root", false},
      {"/root/a/../../b", "/root", false},
      {"/root/../root2/a", "/root", false},
      {"/root2/a", "/root", false},
      {"/root2", "/root", false},
      {"/rootx/../root/a", "/root", true},
      {"/etc/passwd", "/root", false},
      {"/", "/root", false},
      {"//etc/passwd", "/root", false},
      {"/root/a", "/root/a/b", false},
      // Elements are compared as they are written: case counts.
      {"/Root/a", "/root", false},
      {"/root/A", "/root", true},
      {"/ROOT/a", "/Root", false},
      {"/root/a", "/root/A", false},
      // Names that only look like steps, and steps in the folder or with the other delimiter.
      {"/root/...", "/root", true},
      {"/root/.a", "/root", true},
      {"/root/a..", "/root", true},
      {"/root/a/.", "/root", true},
      {"/root/a", "/root/.", true},
      {"/root/a", "/root//", true},
      {"/root/a", "/x/../root", true},
      {"/root/a", "/x/../y", false},
      {"/root/a\\..\\..\\x", "/root", false},
      {"/root\\a", "/root", true},
      {"/root/a", "\\root", true},
      // The root folder.
      {"/x", "/", true},
      {"/", "/", false},
      {"//", "/", false},
      // Climbing relative paths, and relative against absolute.
      {"..", "root", false},
      {"../x", "root", false},
      {"../root/a", "../root", false},
      {"a/../../b", "a", false},
      {"root/a", "/root", false},
      {"/root/a", "root", false},
      // Empty sides.
      {"", "/root", false},
      {"/root/a", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsPathBelow(c.path, c.folder), c.below) << c.path << " in " << c.folder;
  // A request's "%2e%2e" is ".." once decoded.
  EXPECT_FALSE(IsPathBelow("/root/" + percentDecode("%2e%2e/%2E%2e/etc/passwd"), "/root"));
  EXPECT_FALSE(IsPathBelow("/root/a/" + percentDecode("%2e%2e%2f%2e%2e%2fx"), "/root"));
}

// A link leads out of the folder only once resolved: the lexical test lets it pass, the test of
// both real paths catches it.
TEST(Files, LinkOutOfTheFolderIsCaughtWithRealPaths) {
  testsupport::TempDir dir;
  namespace fs = std::filesystem;
  fs::create_directory(dir.Path + "root");
  fs::create_directory(dir.Path + "root2");
  std::ofstream(dir.Path + "root2/secret") << "x";
  std::ofstream(dir.Path + "root/file") << "x";
  fs::create_directory_symlink(dir.Path + "root2", dir.Path + "root/out");
  const std::string root = dir.Path + "root";

  EXPECT_TRUE(IsPathBelow(root + "/out/secret", root));
  EXPECT_FALSE(IsPathBelow(RealPath(root + "/out/secret"), RealPath(root)));
  EXPECT_TRUE(IsPathBelow(RealPath(root + "/file"), RealPath(root)));
  EXPECT_EQ(RealPath(root + "/missing"), "");
  EXPECT_EQ(RealPath(root + "\\file"), RealPath(root + "/file"));
}

// A folder that takes files answers 0 and keeps no probe; one that cannot be made answers the
// system's reason, which says whether files cannot be stored for want of space or permission.
TEST(Files, AWritableFolderIsMadeAndProbedWithoutATrace) {
  testsupport::TempDir dir;
  namespace fs = std::filesystem;
  const std::string folder = dir.Path + "a/b/";
  EXPECT_EQ(CheckFolderWritable(folder), 0);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder));

  std::ofstream(dir.Path + "plain") << "x";
  EXPECT_EQ(CheckFolderWritable(dir.Path + "plain/sub"), ENOTDIR);
  EXPECT_NE(ForceDirectoriesError(dir.Path + "plain/sub"), 0);
  EXPECT_FALSE(ForceDirectories(dir.Path + "plain/sub"));
  EXPECT_EQ(ForceDirectoriesError(folder), 0);
  EXPECT_EQ(SysErrorMessage(ENOSPC), "No space left on device");

  MakeFolder(dir.Path + "c/d");
  EXPECT_TRUE(fs::is_directory(dir.Path + "c/d"));
  try {
    MakeFolder(dir.Path + "plain/sub");
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message, "Cannot create folder \"" + dir.Path + "plain/sub\". " + SysErrorMessage(e.OSError));
    EXPECT_NE(e.OSError, 0);
  }
}

TEST(Files, StorageErrorsAreTheFullTheReadOnlyAndTheRefused) {
  for (int error : {ENOSPC, EDQUOT, EROFS, EACCES, EPERM, EIO, EFBIG})
    EXPECT_TRUE(IsStorageErrorCode(error)) << SysErrorMessage(error);
  for (int error : {0, ENOENT, ENOTDIR, EISDIR, EBADF, EINVAL})
    EXPECT_FALSE(IsStorageErrorCode(error)) << SysErrorMessage(error);
}

// Two holders of one folder: the whole of a name keeps every other holder of that name out, a
// part keeps out the whole and the same part, other parts and other names share the folder; a
// hold that goes leaves the folder free.
TEST(Files, AHeldNameKeepsOutTheWholeAndTheSamePartOnly) {
  constexpr int W = FolderHold::Whole;
  const struct {
    std::string firstName;
    int firstPart;
    std::string secondName;
    int secondPart;
    int second, heldBy;
  } cases[] = {
      {"prog", W, "prog", W, EWOULDBLOCK, W}, {"prog", W, "prog", 3, EWOULDBLOCK, W},
      {"prog", 3, "prog", W, EWOULDBLOCK, W}, {"prog", 3, "prog", 3, EWOULDBLOCK, 3},
      {"prog", 3, "prog", 4, 0, 0},           {"prog", 0, "prog", 1, 0, 0},
      {"prog", W, "other", W, 0, 0},          {"prog", 3, "other", 3, 0, 0},
  };
  testsupport::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstName + std::to_string(c.firstPart) + " " + c.secondName +
                 std::to_string(c.secondPart));
    FolderHold first, second;
    ASSERT_EQ(first.Take(dir.Path, c.firstName, c.firstPart), 0);
    int heldBy = 0;
    EXPECT_EQ(second.Take(dir.Path, c.secondName, c.secondPart, &heldBy), c.second);
    EXPECT_EQ(heldBy, c.heldBy);
    EXPECT_EQ(second.Held(), c.second == 0);
    first.Release();
    second.Release();
    EXPECT_EQ(second.Take(dir.Path, c.secondName, W), 0) << "a released hold leaves the name free";
  }
  FolderHold missing;
  EXPECT_EQ(missing.Take(dir.Path + "none", "prog", W), ENOENT);
  EXPECT_FALSE(missing.Held());
}
