// The node commands on their own: given a node id, a session list and a way to end the node,
// without a server module.
#include "server/zolGUIServerNode.h"

#include "server/RoutingTestSupport.h"
#include "server/zolGUIServer.h"
#include "server/zolWinUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zol;

namespace {

class NodeCommandsTest : public ::testing::Test {
protected:
  NodeCommandsTest() : Commands(setup()) {}

  TZolNodeCommands::TSetup setup() {
    TZolNodeCommands::TSetup s;
    s.NodeMode = [this] { return NodeMode; };
    s.NodeId = [] { return 4; };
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
  TZolNodeRecycling* recycling = Commands.BrindleNode()->NodeRecycling();
  EXPECT_EQ(recycling->RecycleAfterSecs(), 99);
  EXPECT_FALSE(recycling->RecycleWhenEmpty());

  ASSERT_TRUE(Commands.ProcessCommand("terminate_node", "", answer));
  EXPECT_EQ(answer, "OK");
  EXPECT_EQ(Terminated, 1);
  EXPECT_EQ(Log, std::vector<std::string>{"Node-4, Terminate Started."});
}

// A node that recycles when empty reports itself purged once its last session is gone, and the
// status command with 3 does the same.
TEST_F(NodeCommandsTest, AnEmptyNodeIsPurged) {
  struct Case {
    bool NodeMode;
    bool RecycleWhenEmpty;
    int Sessions;
    bool Purged;
  };
  const Case cases[] = {
      {true, true, 0, true},
      {true, true, 1, false},
      {true, false, 0, false},
      {false, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.NodeMode << c.RecycleWhenEmpty << c.Sessions);
    List.Clear();
    for (int i = 0; i < c.Sessions; ++i)
      List.Add("S" + std::to_string(i), "10.0.0.1");
    NodeMode = c.NodeMode;
    Commands.BrindleNode()->NodeRecycling()->SetRecycleWhenEmpty(c.RecycleWhenEmpty);
    Commands.ProcessStatus();
    EXPECT_EQ(List.IsPurged(), c.Purged);
  }
  List.Clear();
  EXPECT_EQ(Commands.ProcessNodeStatus("2"), "count=0;purged=false");
  EXPECT_EQ(Commands.ProcessNodeStatus("3"), "count=0;purged=true");
}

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
