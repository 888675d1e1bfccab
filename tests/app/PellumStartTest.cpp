// End to end: the real pellum's start when something stands in its way. A second copy started
// from the folder of a running one, on the running one's port, ends at once with status 1 and
// says why on standard error, and leaves the running copy's files as they were: its cache (the
// session's folder and the button's image, which still answers) and its log; a node the same.
#include "PellumTestSupport.h"
#include "support/ProgramRunner.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pellumtest::Pellum;
using testsupport::ProgramRunner;

// Every file below Folder with its content, by its path from there.
std::map<std::string, std::string> fileTree(const std::string& Folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(Folder, ec); it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file())
      files[fs::relative(it->path(), Folder).string()] = testsupport::ReadFile(it->path().string());
  return files;
}

bool has(const std::string& Text, const std::string& Part) {
  return Text.find(Part) != std::string::npos;
}

TEST(PellumStart, ASecondCopyOnTheFolderAndPortOfARunningOneEndsAndChangesNothing) {
  const struct {
    std::vector<std::string> arguments;
    std::string cache; // the running copy's cache folder, below the program's folder
  } cases[] = {
      {{}, "cache/pellum/"},
      {{"/mode=node", "/node_id=5"}, "cache/pellum/n5/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    Pellum running(c.arguments);
    ASSERT_TRUE(running.ready());
    auto page = running.get("/m");
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    const std::string id = page->header("session_id");
    const std::string icon = pellumtest::FirstGroup(page->body, R"re(icon:"(/m/cache/pellum/[^"]+\.png)")re");
    ASSERT_FALSE(id.empty());
    ASSERT_FALSE(icon.empty()) << page->body;
    ASSERT_EQ(running.get(icon)->status, 200);
    ASSERT_TRUE(fs::is_directory(running.folder() + c.cache + id));
    const auto before = fileTree(running.folder());

    ProgramRunner second(ProgramRunner::InPlace{running.folder() + "pellum"});
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("/port=" + std::to_string(running.port()));
    ASSERT_TRUE(second.start(arguments));
    EXPECT_EQ(second.waitExit(), 1);
    EXPECT_EQ(second.errors(), "pellum: Another copy of pellum is running on the folder \"" +
                                   running.folder() + c.cache +
                                   "\"; this copy ends and leaves that copy's files alone.\n");
    EXPECT_EQ(second.output(), "");

    EXPECT_EQ(fileTree(running.folder()), before) << "the running copy's cache and log are as they were";
    EXPECT_TRUE(running.alive());
    EXPECT_EQ(running.get(icon)->status, 200);
    EXPECT_EQ(running.get("/m")->status, 200) << "the running copy serves on";
    EXPECT_EQ(running.stop(), 0);
  }
}

} // namespace
