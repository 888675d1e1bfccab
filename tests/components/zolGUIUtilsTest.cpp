/*
 * Tests the general helpers: ResolveCommandLines turning program arguments into a list, and
 * EmptyFolder deleting a folder's contents under its rules for hidden entries, short names, links
 * and failures. It also tests TZolResourceLockGuard pairing each granted lock with one unlock, and
 * the resource-cache hook. Program arguments and the hook are process-wide, so each test that sets
 * them resets them before it ends. EmptyFolderTest gives every test its own temporary folder, with
 * helpers to create files and check entries.
 */
#include "components/zolGUIUtils.h"
#include "ComponentTestSupport.h"
#include "support/ServerTestSupport.h"
#include "support/SysTestSupport.h"

#include "platform/rtl/StringList.h"
#include "platform/rtl/System.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

using namespace zol;
namespace fs = std::filesystem;

// Only "/name=value" arguments count, and each is lower-cased whole. "/d" has no "=", "port=1" has
// no slash, and "-y=2" uses the wrong sign. "/x=" keeps its empty value, and "/a=b=c" splits at
// the first "=". The stale entry shows the list is cleared first, and a null list is accepted.
TEST(ResolveCommandLines, KeepsOnlySlashNameEqualsValueLowerCased) {
  const char* argv[] = {"prog", "/Port=8080", "/d", "port=1", "/Mode=NODE", "/x=", "-y=2", "/a=b=c"};
  // Eight is the count of argv, including the program name.
  plat::SetProgramArguments(8, argv);
  plat::TAutoFree<plat::TStringList> list(plat::NewObject<plat::TStringList>());
  list->Add("stale");
  ResolveCommandLines(list.get());
  EXPECT_EQ(list->CommaText(), "port=8080,mode=node,x=,a=b=c");
  ResolveCommandLines(nullptr);
  plat::SetProgramArguments(0, nullptr);
}

class EmptyFolderTest : public ::testing::Test {
protected:
  void file(const std::string& Name) {
    fs::create_directories(fs::path(Dir.Path + Name).parent_path());
    std::ofstream(Dir.Path + Name) << "x";
  }
  // symlink_status does not follow links, so a link counts as present whatever it points to.
  bool exists(const std::string& Name) { return fs::exists(fs::symlink_status(Dir.Path + Name)); }
  testsupport::TempDir Dir;
};

// The count is of files removed, here a.txt, b.txt and c.txt; with the second argument false the
// folder itself stays.
TEST_F(EmptyFolderTest, DeletesFilesAndFoldersButNotHiddenOnes) {
  for (const char* f : {"a.txt", "sub/b.txt", "sub/deeper/c.txt", ".keep", "sub/.hidden"})
    file(f);
  EXPECT_EQ(EmptyFolder(Dir.Path, false, nullptr, 0), 3);
  EXPECT_TRUE(exists(".keep"));
  EXPECT_TRUE(exists("sub/.hidden")) << "a folder with hidden entries stays";
  EXPECT_FALSE(exists("a.txt"));
  EXPECT_FALSE(exists("sub/deeper"));
  EXPECT_TRUE(fs::is_directory(Dir.Path));
}

// With a minimum of 10, folders with shorter names, "res" and "$z$z$z", are left alone, while
// "Abcdefghijk", eleven characters long, is emptied and removed.
TEST_F(EmptyFolderTest, ShortFolderNamesStayWithAMinimumLength) {
  file("res/r.png");
  file("$z$z$z/n.js");
  file("Abcdefghijk/session.js");
  EXPECT_EQ(EmptyFolder(Dir.Path, false, nullptr, 10), 1);
  EXPECT_TRUE(exists("res/r.png"));
  EXPECT_TRUE(exists("$z$z$z/n.js"));
  EXPECT_FALSE(exists("Abcdefghijk"));
}

TEST_F(EmptyFolderTest, SymbolicLinksAreRemovedNotFollowed) {
  file("outside/precious.txt");
  file("cache/x.txt");
  fs::create_directory_symlink(Dir.Path + "outside", Dir.Path + "cache/link");
  // The count covers x.txt and the link; with the flag true the emptied cache folder goes as well.
  EXPECT_EQ(EmptyFolder(Dir.Path + "cache/", true, nullptr, 0), 2);
  EXPECT_FALSE(exists("cache"));
  EXPECT_TRUE(exists("outside/precious.txt"));
}

// The root in its many spellings is refused in zolGUIUtilsHelpersTest, where deleting is
// forbidden first.
TEST_F(EmptyFolderTest, RefusesEmptyPaths) {
  for (const char* path : {"", " "})
    EXPECT_EQ(EmptyFolder(path, true, nullptr, 0), 0) << path;
}

TEST_F(EmptyFolderTest, FailuresAreLoggedAndSkipped) {
  if (geteuid() == 0)
    GTEST_SKIP() << "permissions do not hold for root";
  file("locked/f.txt");
  file("free.txt");
  // With read and execute only, the file inside cannot be unlinked (errno 13), so the folder is
  // not empty (errno 39, as on Linux). Permissions are restored before the checks so the temporary
  // folder can be deleted.
  fs::permissions(Dir.Path + "locked", fs::perms::owner_read | fs::perms::owner_exec);
  componenttest::RecordingLogSink sink;
  EXPECT_EQ(EmptyFolder(Dir.Path, false, &sink, 4), 1) << "the locked file stays";
  fs::permissions(Dir.Path + "locked", fs::perms::owner_all);
  EXPECT_TRUE(exists("locked/f.txt"));
  const std::string log = testsupport::Joined(sink.Lines);
  EXPECT_NE(log.find("Error deleting file: \"" + Dir.Path + "locked/f.txt\" [OS Error:13]"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Error deleting folder: \"" + Dir.Path + "locked/\" [OS Error:39]"), std::string::npos)
      << log;
}

// The server's logger is one sink; any other takes the lines as well, with no server about.
TEST_F(EmptyFolderTest, AFolderThatCannotGoIsReportedToTheSink) {
  file("cache/.keep");
  file("cache/x.txt");
  componenttest::RecordingLogSink sink;
  EXPECT_EQ(EmptyFolder(Dir.Path + "cache/", true, &sink, 0), 1);
  EXPECT_TRUE(exists("cache/.keep"));
  ASSERT_EQ(sink.Lines.size(), 1u);
  EXPECT_EQ(sink.Lines[0], "Error deleting folder: \"" + Dir.Path + "cache/\" [OS Error:39]");
}

// The guard unlocks exactly when its lock made this caller the file's creator, also when
// creating raised.
TEST(ResourceLockGuard, UnlocksOnlyWhatItLockedAlsoWhenCreatingRaises) {
  struct Case {
    const char* name;
    bool grant;
    bool raise;
    std::vector<std::string> calls;
  } const cases[] = {
      {"created", true, false, {"lock f.png age force", "unlock f.png age"}},
      {"creating raised", true, true, {"lock f.png age force", "unlock f.png age"}},
      {"someone else's file", false, false, {"lock f.png age force"}},
  };
  for (const Case& c : cases) {
    componenttest::FakeResourceCache cache;
    cache.Grant = c.grant;
    try {
      // The guard locks in its constructor and, when the cache granted the lock, unlocks in its
      // destructor, which also runs during unwinding.
      TZolResourceLockGuard lock(cache, "f.png", true, true);
      EXPECT_EQ(lock.MustCreate(), c.grant) << c.name;
      if (c.raise)
        throw std::runtime_error("disk full");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(cache.Calls, c.calls) << c.name;
  }
}

TEST(ResourceCacheHook, AnswersTheHooksCacheAndNullWithoutOne) {
  // Static, so the lambda can return its address without capturing anything.
  static componenttest::FakeResourceCache cache;
  EXPECT_EQ(ZolResourceCache(), nullptr);
  SetZolResourceCacheHook([]() -> IZolResourceCache* { return &cache; });
  EXPECT_EQ(ZolResourceCache(), &cache);
  SetZolResourceCacheHook(nullptr);
  EXPECT_EQ(ZolResourceCache(), nullptr);
}
