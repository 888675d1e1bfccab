// The syntax check by node that the other tests lean on: what it reports, what reaches node, and
// the one node that serves the whole test program.
#include "BridgeTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace zoltest {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Without the run flag only parsing is checked, so the throwing text passes and one line reports
// "bad" as "label: message in: text". With true, texts are also run, and the thrower is reported
// with its message.
TEST(NodeCheck, OnlyTheFailingTextsAreReportedUnderTheirLabels) {
  const std::vector<std::pair<String, String>> texts = {
      {"good", "var a = 1;"}, {"bad", "var = ;"}, {"thrower", "throw new Error('boom');"}};
  const String compiled = NodeSyntaxErrors(texts);
  EXPECT_THAT(compiled, StartsWith("bad: "));
  EXPECT_THAT(compiled, HasSubstr(" in: var = ;\n"));
  EXPECT_EQ(std::count(compiled.begin(), compiled.end(), '\n'), 1) << compiled;

  const String run = NodeSyntaxErrors(texts, true);
  EXPECT_THAT(run, StartsWith("bad: "));
  EXPECT_THAT(run, HasSubstr("\nthrower: boom in: throw new Error('boom');\n"));
  EXPECT_EQ(std::count(run.begin(), run.end(), '\n'), 2) << run;
}

TEST(NodeCheck, TextsReachNodeByteForByte) {
  // The template literal holds multi-byte text, a NUL and a newline. It throws unless node counts
  // exactly three characters, so any byte changed or dropped on the way shows up as a report.
  const String text = String("if (`\xC3\xA9") + '\0' + "\n`.length !== 3) throw new Error('changed');";
  // Labels pass through unchanged too, even one made of a single NUL.
  EXPECT_EQ(NodeSyntaxErrors({{"\xC3\xA9t\xC3\xA9", text}, {String(1, '\0'), "var b = 2;"}}, true), "");
  EXPECT_THAT(NodeSyntaxErrors({{"\xC3\xA9t\xC3\xA9", "throw new Error('\xE2\x82\xAC');"}}, true),
              StartsWith("\xC3\xA9t\xC3\xA9: \xE2\x82\xAC in: "));
}

// Each batch runs in a fresh global scope: the global and the prototype change set by one batch
// are not visible to the next.
TEST(NodeCheck, GlobalsThatOneBatchSetsDoNotReachTheNext) {
  EXPECT_EQ(NodeSyntaxErrors({{"sets", "leaked = 1; Array.prototype.extra = 1;"}}, true), "");
  EXPECT_EQ(NodeSyntaxErrors(
                {{"reads", "if (typeof leaked !== 'undefined' || [].extra) throw new Error('seen');"}}, true),
            "");
}

// NodeCheckProcess gives the pid of the shared node process. A second batch reuses that process,
// and after it is killed the next batch starts a new one.
TEST(NodeCheck, OneNodeServesEveryBatchAndIsStartedAgainWhenItEnded) {
  ASSERT_EQ(NodeSyntaxErrors({{"first", "var a;"}}), "");
  const pid_t first = NodeCheckProcess();
  ASSERT_GT(first, 0);
  ASSERT_EQ(NodeSyntaxErrors({{"second", "var b;"}}), "");
  EXPECT_EQ(NodeCheckProcess(), first);

  ASSERT_EQ(kill(first, SIGKILL), 0);
  EXPECT_EQ(NodeSyntaxErrors({{"after the end", "var c;"}}), "");
  EXPECT_GT(NodeCheckProcess(), 0);
  EXPECT_NE(NodeCheckProcess(), first);
}

// Restores the search path when the test ends, also when it fails.
class SearchPath {
public:
  // PATH is saved only if it was set, so the destructor either restores it or unsets it.
  explicit SearchPath(const String& Path) {
    if (const char* old = std::getenv("PATH"))
      FOld = old;
    setenv("PATH", Path.c_str(), 1);
  }
  ~SearchPath() {
    if (FOld)
      setenv("PATH", FOld->c_str(), 1);
    else
      unsetenv("PATH");
  }
  SearchPath(const SearchPath&) = delete;
  SearchPath& operator=(const SearchPath&) = delete;

private:
  // Empty when PATH was unset at construction.
  std::optional<String> FOld;
};

// Kills node while PATH points to an empty temporary directory, so the next batch cannot start
// one. The result names the missing program and NodeCheckProcess gives -1. Once PATH is restored,
// a batch works again.
TEST(NodeCheck, AMissingNodeIsNamed) {
  // Makes sure a node process is running, so there is one to kill.
  ASSERT_EQ(NodeSyntaxErrors({{"before", "var a;"}}), "");
  char empty[] = "/tmp/zol-no-node-XXXXXX";
  ASSERT_NE(mkdtemp(empty), nullptr);
  {
    SearchPath path(empty);
    ASSERT_EQ(kill(NodeCheckProcess(), SIGKILL), 0);
    EXPECT_EQ(NodeSyntaxErrors({{"without node", "var a;"}}),
              "node is not installed (scripts/install-deps.sh installs it)");
    EXPECT_EQ(NodeCheckProcess(), -1);
  }
  rmdir(empty);
  EXPECT_EQ(NodeSyntaxErrors({{"with node again", "var a;"}}), "");
}

} // namespace
} // namespace zoltest
