// The node commands on their own: given a node id, a session list and a way to end the node,
// without a server module.
#include "server/zolGUIServerNode.h"

#include "server/RoutingTestSupport.h"
#include "server/zolGUIConst.h"
#include "server/zolGUIServer.h"
#include "server/zolWinUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zol;

namespace {

// Each setup callback reads a field of this fixture, so a test can change NodeMode or WithList
// between calls and the commands see the change. Terminate and Log only record what the commands
// ask for.
class NodeCommandsTest : public ::testing::Test {
protected:
  // Commands is declared last, so it is built after the fields its callbacks capture through this.
  NodeCommandsTest() : Commands(setup()) {}

  TZolNodeCommands::TSetup setup() {
    TZolNodeCommands::TSetup s;
    s.NodeMode = [this] { return NodeMode; };
    s.NodeId = [] { return 4; };
    // Without a list the commands get nullptr, and the status and session commands then answer
    // with an empty string.
    s.SessionList = [this] { return WithList ? &List : nullptr; };
    s.ZolVersion = [] { return std::string("9.8"); };
    s.ExtVersion = [] { return std::string("7.6"); };
    s.Terminate = [this] { ++Terminated; };
    s.Log = [this](const std::string& Line) { Log.push_back(Line); };
    return s;
  }

  bool NodeMode = true;
  bool WithList = true;
  int Terminated = 0;
  std::vector<std::string> Log;
  routetest::TestSessionList List;
  TZolNodeCommands Commands;
};

} // namespace

// Outside node mode only ping is known, and read_status returns false with no answer. In node mode
// read_status counts the one session added here. freed_sessions returns the test list's text, and
// freed_sessions_rst resets it once, which the Resets count checks. node_info joins the library's
// file version with the two versions from setup. An unknown command returns false with an empty
// answer.
TEST_F(NodeCommandsTest, EachCommandAnswersAsAFrontServerExpects) {
  List.Add("A1", "10.0.0.1");
  struct Case {
    bool NodeMode;
    bool WithList;
    std::string Command;
    std::string Param;
    bool Known;
    std::string Answer;
  };
  const Case cases[] = {
      {false, true, "ping", "", true, "OK"},
      {false, true, "read_status", "", false, ""},
      {true, true, "read_status", "", true, "count=1;purged=false"},
      {true, false, "read_status", "", true, ""},
      {true, true, "all_sessions", "", true, "A1;"},
      {true, false, "all_sessions", "", true, ""},
      {true, true, "freed_sessions", "", true, "f1;f2"},
      {true, true, "freed_sessions_rst", "", true, "OK"},
      {true, true, "node_info", "", true,
       "file_version=" + GetFileVersion(GetLibraryName()) + ";zol_version=9.8;ext_version=7.6"},
      {true, true, "node_params", "recycleaftersecs=99", true, "OK"},
      {true, true, "unknown", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Command);
    NodeMode = c.NodeMode;
    WithList = c.WithList;
    std::string answer;
    EXPECT_EQ(Commands.ProcessCommand(c.Command, c.Param, answer), c.Known);
    EXPECT_EQ(answer, c.Answer);
  }
  EXPECT_EQ(List.Resets.load(), 1);
  EXPECT_EQ(Terminated, 0);
}

TEST_F(NodeCommandsTest, SettingsFromTheFrontServerAndTheEndOfTheNode) {
  std::string answer;
  ASSERT_TRUE(
      Commands.ProcessCommand("node_params", "RecycleAfterSecs=99;RecycleWhenEmpty=false;NoSuch=1", answer));
  // Setting names match regardless of case; the unknown NoSuch does not stop the known ones from
  // being applied.
  TZolNodeRecycling* recycling = Commands.BrindleNode()->NodeRecycling();
  EXPECT_EQ(recycling->RecycleAfterSecs(), 99);
  EXPECT_FALSE(recycling->RecycleWhenEmpty());

  ASSERT_TRUE(Commands.ProcessCommand("terminate_node", "", answer));
  EXPECT_EQ(answer, "OK");
  EXPECT_EQ(Terminated, 1);
  // terminate_node calls Terminate once and logs a line carrying node id 4.
  EXPECT_EQ(Log, std::vector<std::string>{"Node-4, Terminate Started."});
}

// Settings that cannot all be applied change none of them, in whatever order they come, and put no
// node manager in charge; the answer names the pair and why.
TEST_F(NodeCommandsTest, SettingsThatCannotAllBeAppliedChangeNothing) {
  struct Case {
    std::string Param;
    std::string Why; // the pair and the reason
  };
  // Booleans accept neither 0, 1, 'maybe' nor an empty value. The message starts with
  // 'node_params: ' and the failing pair, and the valid pair sent with it, before or after, is not
  // applied either.
  const Case cases[] = {
      {"recyclewhenempty=0", "\"recyclewhenempty=0\" cannot be applied (Invalid property element: 0)"},
      {"enabled=1", "\"enabled=1\" cannot be applied (Invalid property element: 1)"},
      {"enabled=maybe", "\"enabled=maybe\" cannot be applied (Invalid property element: maybe)"},
      {"recyclewhenempty=", "\"recyclewhenempty=\" cannot be applied (Invalid property element: )"},
      {"enabled=false;recyclewhenempty=0", "\"recyclewhenempty=0\" cannot be applied"},
      {"recyclewhenempty=0;enabled=false", "\"recyclewhenempty=0\" cannot be applied"},
      {"recycleaftersecs=99;recycleafteridlesecs=soon", "\"recycleafteridlesecs=soon\" cannot be applied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Param);
    // A fresh object per case starts unmanaged, with recycling enabled, recycle-when-empty on, and
    // 3600 and 300 seconds.
    TZolNodeCommands commands(setup());
    std::string answer;
    try {
      commands.ProcessCommand("node_params", c.Param, answer);
      ADD_FAILURE() << "applied: " << answer;
    } catch (const EZolGUIException& e) {
      EXPECT_EQ(e.Message.rfind("node_params: " + c.Why, 0), 0u) << e.Message;
      EXPECT_NE(e.Message.find("; no setting was changed."), std::string::npos) << e.Message;
    }
    EXPECT_EQ(answer, "");
    EXPECT_FALSE(commands.Managed());
    TZolNodeRecycling* recycling = commands.BrindleNode()->NodeRecycling();
    EXPECT_TRUE(recycling->Enabled());
    EXPECT_TRUE(recycling->RecycleWhenEmpty());
    EXPECT_EQ(recycling->RecycleAfterSecs(), 3600);
    EXPECT_EQ(recycling->RecycleAfterIdleSecs(), 300);

    // A valid call afterwards still succeeds, and it is a successful node_params that makes
    // Managed true.
    ASSERT_TRUE(commands.ProcessCommand("node_params", "enabled=false;recyclewhenempty=false", answer));
    EXPECT_EQ(answer, "OK");
    EXPECT_TRUE(commands.Managed());
    EXPECT_FALSE(recycling->Enabled());
    EXPECT_FALSE(recycling->RecycleWhenEmpty());
  }
}

// A node that recycles when empty reports itself purged once its last session is gone, but only
// after a node manager took charge of it ("node_params", or "read_status" with 3): a node behind a
// plain front server keeps taking users. The purge is logged once.
TEST_F(NodeCommandsTest, AnEmptyNodeIsPurgedOnlyUnderANodeManager) {
  const std::string purged =
      "Node-4, Purged: no session is left; new sessions are refused (status 700) until the node is ended.";
  struct Case {
    std::string Command; // sent while the node holds one session; "" for none
    std::string Param;
    bool NodeMode;    // when the session ends
    int SessionsLeft; // after it ended
    bool Purged;
  };
  // In each case one command is sent while a session exists, then the list shrinks to SessionsLeft
  // and ProcessStatus runs twice. Only node_params, with or without settings, and read_status with
  // 3 lead to a purge. It also needs an empty list, node mode at that time, and both Enabled and
  // RecycleWhenEmpty left true.
  const Case cases[] = {
      {"", "", true, 0, false},
      {"read_status", "", true, 0, false},
      {"read_status", "2", true, 0, false},
      {"all_sessions", "", true, 0, false},
      {"node_params", "", true, 0, true},
      {"node_params", "RecycleAfterSecs=99", true, 0, true},
      {"read_status", "3", true, 0, true},
      {"node_params", "", true, 1, false},
      {"node_params", "RecycleWhenEmpty=false", true, 0, false},
      {"node_params", "Enabled=false", true, 0, false},
      {"node_params", "", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Command + "@" + c.Param + (c.NodeMode ? "" : " not in node mode"));
    TZolNodeCommands commands(setup());
    Log.clear();
    List.Clear();
    List.Add("S", "10.0.0.1");
    // Node mode is on while the command is sent, since read_status is not known outside it; the
    // case's NodeMode applies only when the session ends.
    NodeMode = true;
    std::string answer;
    if (!c.Command.empty()) {
      ASSERT_TRUE(commands.ProcessCommand(c.Command, c.Param, answer));
    }
    EXPECT_FALSE(List.IsPurged()) << "a node with a session is not purged";

    List.Clear();
    for (int i = 0; i < c.SessionsLeft; ++i)
      List.Add("S" + std::to_string(i), "10.0.0.1");
    NodeMode = c.NodeMode;
    commands.ProcessStatus();
    // The second call shows that the purge is logged once, not on every status pass.
    commands.ProcessStatus();
    EXPECT_EQ(List.IsPurged(), c.Purged);
    EXPECT_EQ(Log, c.Purged ? std::vector<std::string>{purged} : std::vector<std::string>{});
  }

  // "read_status" with 3 purges an empty node at once, and takes charge of it.
  List.Clear();
  Log.clear();
  NodeMode = true;
  // With 2 the empty node is only reported. With 3 it is purged at once and Managed turns true,
  // and across the repeated 3 and ProcessStatus the purge line is logged a single time.
  EXPECT_EQ(Commands.ProcessNodeStatus("2"), "count=0;purged=false");
  EXPECT_FALSE(Commands.Managed());
  EXPECT_EQ(Commands.ProcessNodeStatus("3"), "count=0;purged=true");
  EXPECT_TRUE(Commands.Managed());
  EXPECT_EQ(Commands.ProcessNodeStatus("3"), "count=0;purged=true");
  Commands.ProcessStatus();
  EXPECT_EQ(Log, std::vector<std::string>{purged});
}

// GetNodePath appends 'n', the id and a backslash, and a negative id clears the path.
// ExtractCommand lower-cases the text, drops the leading '/', and splits at the first '@', keeping
// later '@' signs in the parameter. ExtractReferer lower-cases the URL and returns its last path
// segment.
TEST(NodeCommands, PathsAndCommandsAreReadFromTheirText) {
  std::string path = "cache\\";
  TZolNodeCommands::GetNodePath(3, path);
  EXPECT_EQ(path, "cache\\n3\\");
  TZolNodeCommands::GetNodePath(-1, path);
  EXPECT_EQ(path, "");
  std::string command, param;
  TZolNodeCommands::ExtractCommand("/Node_Params@A=1@b", command, param);
  EXPECT_EQ(command, "node_params");
  EXPECT_EQ(param, "a=1@b");
  EXPECT_EQ(TZolNodeCommands::ExtractReferer("http://Front/App/SERVER"), "server");
}
