// A server module in node mode behind its front server: node commands, the front server's
// headers, and the loopback-only binding; and a module's own listener over a real socket.
#include "server/RoutingTestSupport.h"

#include "components/zolGUIUtils.h"
#include "platform/http/HTTPServer.h"
#include "platform/http/SocketHandle.h"
#include "platform/http/TestClient.h"
#include "server/zolGUIConst.h"
#include "server/zolWinUtils.h"

namespace routetest {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Fixture that shares one node-mode module (node id 7) and one session list across the whole
// suite. Each test resets the session class, the desktop main form and the list, so no test sees
// another's sessions.
class NodeRoutingTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The module is made once per suite from command-line style switches. The list is attached
    // before any request is sent.
    Module = NewModule({"/mode=node", "/node_id=7"});
    Module->SetSessionList(&List);
  }
  static void TearDownTestSuite() {
    // The pointer is nulled after freeing, so a repeated suite run builds a fresh module instead
    // of reaching a freed one.
    Module->Free();
    Module = nullptr;
    List.Clear();
  }
  void SetUp() override {
    // A request that needs a session can make one with the routing test session as desktop class
    // and a plain component as desktop main form.
    zol::SetDesktopSessionClass(TRouteSession::StaticClass());
    Module->SetMainFormClass(false, plat::TComponent::StaticClass());
    List.Clear();
  }
  void TearDown() override {
    zol::SetDesktopSessionClass(nullptr);
    // Clearing the white list keeps an address that one test lists from refusing or admitting
    // requests in the next.
    Module->WhiteIPList()->Clear();
  }
  // From the front server, which reaches the node on the loopback address only.
  Answer Get(const std::string& Target, Headers H = {}) {
    Request r;
    r.target = Target;
    // The peer is always the loopback address, so any client identity reaches the module only
    // through the forwarded headers in H.
    r.address = "127.0.0.1";
    r.headers = std::move(H);
    return Send(Module, r);
  }

  // Static so the suite-level setup and teardown can reach them; List lives in the fixture and the
  // module holds it by pointer only.
  static TRouteTestModule* Module;
  static TestSessionList List;
};

TRouteTestModule* NodeRoutingTest::Module = nullptr;
TestSessionList NodeRoutingTest::List;

TEST_F(NodeRoutingTest, NodeCommandsAnswerWithoutSession) {
  List.Add("A1", "10.0.0.1");
  List.Add("A2", "10.0.0.1");
  struct Case {
    const char* target;
    std::string answer;
  };
  // The list answers /freed_sessions with "f1;f2" itself. /read_status@3 over two sessions still
  // reports unpurged, which differs from the empty list in ReadStatusThreeMarksAnEmptyNodePurged.
  const Case cases[] = {
      {"/ping", "OK"},
      {"/PING", "OK"},
      {"/all_sessions", "A1;A2;"},
      {"/freed_sessions", "f1;f2"},
      {"/freed_sessions_rst", "OK"},
      {"/read_status", "count=2;purged=false"},
      {"/read_status@3", "count=2;purged=false"},
      {"/node_info", "file_version=" + zol::GetFileVersion(zol::GetLibraryName()) + ";zol_version=" +
                         Module->ZolGUIVersion() + ";ext_version=" + Module->ExtJSVersion()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Answer a = Get(c.target);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, c.answer);
  }
  // Only /freed_sessions_rst resets the list, once. No command made or removed a session, so both
  // added sessions remain.
  EXPECT_EQ(List.Resets.load(), 1);
  EXPECT_EQ(List.Count(), 2);
}

TEST_F(NodeRoutingTest, TheMonitorsRequestsAreNoNodeCommands) {
  List.Add("A1", "10.0.0.1");
  struct Case {
    const char* target;
    const char* referer;
    bool command;
  };
  // The cases show what counts as a monitor request: a Referer whose last path segment is "server"
  // in any letter case, or a bare "Server". "servers", a deeper "server/x" or the root still let
  // the node command run.
  const Case cases[] = {
      {"/ping", "http://front/server", false}, {"/read_status", "http://front/SERVER", false},
      {"/all_sessions", "Server", false},      {"/ping", "http://front/app/server", false},
      {"/ping", "http://front/servers", true}, {"/read_status", "http://front/server/x", true},
      {"/ping", "http://front/", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " from " + c.referer);
    Answer a = Get(c.target, {{"Referer", c.referer}});
    // Any of the three command answers for a one-session list counts as answered. Any other body
    // means the request went on as an ordinary document.
    const bool answered = a.body == "OK" || a.body == "count=1;purged=false" || a.body == "A1;";
    EXPECT_EQ(answered, c.command) << a.body;
  }
}

// Every request of a node comes from the front server on the loopback address: the client's
// address that the front server forwards decides whether the monitor opens.
TEST_F(NodeRoutingTest, WebMonitorGoesByTheForwardedAddress) {
  struct Case {
    Headers headers;
    bool admitted;
  };
  // With no Zol-remoteip the loopback peer itself is the client. A forwarded non-loopback address
  // is refused, also when a Zol-Host names the public host.
  const Case cases[] = {
      {{}, true},
      {{{"Zol-remoteip", "127.0.0.1"}}, true},
      {{{"Zol-remoteip", "192.0.2.4"}}, false},
      {{{"Zol-remoteip", "10.1.2.3"}, {"Zol-Host", "public.example"}}, false},
  };
  for (const Case& c : cases) {
    // In every case that has headers, the forwarded address is the first header.
    SCOPED_TRACE(c.headers.empty() ? std::string("no forwarded address") : c.headers[0].second);
    // Cleared each round so the count shows whether this request made the monitor session.
    List.Clear();
    Request r;
    r.target = "/server";
    r.address = "127.0.0.1";
    r.headers = c.headers;
    Answer a = Send(Module, r);
    // When a request is refused, the log line names the forwarded address, not the loopback peer.
    EXPECT_EQ(List.Count(), c.admitted ? 1 : 0) << a.body;
    if (c.admitted)
      EXPECT_TRUE(List.Sessions[0]->Route.ServerMonitor);
    else
      EXPECT_NE(LogText().find("[" + c.headers[0].second + "]:Web monitor refused"), std::string::npos);
  }
}

// A node command runs only for the machine itself: a direct request, or one the front server
// forwards for a client on this machine. Any other is an ordinary document, logged once per
// client address.
TEST_F(NodeRoutingTest, NodeCommandsRunOnlyForThisMachine) {
  // The log outlives the module when the suite runs again (--gtest_repeat): only this run's lines count.
  const size_t logFrom = LogText().size();
  struct Case {
    const char* peer;
    Headers headers;
    bool runs;
  };
  const Case cases[] = {
      {"127.0.0.1", {}, true},
      {"127.0.0.1", {{"Zol-remoteip", "127.0.0.1"}}, true},
      {"127.0.0.1", {{"Zol-remoteip", "::1"}, {"Zol-Host", "public.example"}}, true},
      {"127.0.0.1", {{"Zol-remoteip", "192.0.2.31"}}, false},
      {"127.0.0.1", {{"Zol-remoteip", "192.0.2.31"}, {"Zol-Host", "public.example"}}, false},
      {"127.0.0.1", {{"Zol-remoteip", ""}}, false},
      {"127.0.0.1", {{"Zol-remoteip", "1270.0.0.1"}}, false},
      {"192.0.2.32", {}, false},
      {"192.0.2.33", {{"Zol-remoteip", "127.0.0.1"}}, false},
  };
  for (const Case& c : cases) {
    // All four commands are tried for each case, so a refused /terminate_node is also shown to
    // leave the module running.
    for (const char* target : {"/all_sessions", "/PING", "/read_status@3", "/terminate_node"}) {
      SCOPED_TRACE(std::string(c.peer) + (c.headers.empty() ? "" : " for " + c.headers[0].second) + " " +
                   target);
      List.Clear();
      List.Add("A1", "10.0.0.1");
      // A permitted /terminate_node would end the shared module for the rest of the suite.
      if (c.runs && std::string(target) == "/terminate_node")
        continue; // TerminateNodeEndsTheServer
      Request r;
      r.target = target;
      r.address = c.peer;
      r.headers = c.headers;
      Answer a = Send(Module, r);
      EXPECT_EQ(a.status, 200);
      if (c.runs) {
        EXPECT_TRUE(a.body == "A1;" || a.body == "OK" || a.body == "count=1;purged=false") << a.body;
      } else {
        // Only the cases with a second header carry Zol-Host, so the invalid-session page links to
        // the public host there and to "/" otherwise.
        const bool named = c.headers.size() > 1; // the front server named the public host
        EXPECT_EQ(a.body, InvalidSessionPage(named ? "http://public.example/" : "/"));
        EXPECT_EQ(List.Count(), 1) << "no session is made for it";
      }
      // A refused command has no side effect: the module is not terminated and the list is not
      // purged.
      EXPECT_FALSE(Module->Terminated());
      EXPECT_FALSE(List.IsPurged());
    }
  }

  // Each client address is named once, however often it tries.
  const std::string log = LogText().substr(logFrom);
  for (const char* address : {"192.0.2.31", "192.0.2.32", "192.0.2.33"}) {
    // The prefix of the refusal line for one address. The command's name follows after the quote.
    const std::string line = std::string("[") + address + "]:Node command \"";
    size_t count = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
      ++count;
    EXPECT_EQ(count, 1u) << address << "\n" << log;
  }
  // The first refusal for that address, of /all_sessions, is the one that is logged.
  EXPECT_NE(log.find("[192.0.2.31]:Node command \"all_sessions\" refused: node commands are taken only "
                           "from this machine"),
            std::string::npos);
}

TEST_F(NodeRoutingTest, ReadStatusThreeMarksAnEmptyNodePurged) {
  // With no session, the @3 suffix both reports count 0 and marks the list purged.
  EXPECT_EQ(Get("/read_status@3").body, "count=0;purged=true");
  EXPECT_TRUE(List.IsPurged());
  EXPECT_EQ(Get("/").status, 200);
}

TEST_F(NodeRoutingTest, NodeParamsSetTheRecyclingSettings) {
  zol::TZolNodeRecycling* r = Module->BrindleNode()->NodeRecycling();
  // Parameters follow the "@" as semicolon-separated name=value pairs. An unknown name is skipped
  // and the answer is still OK.
  EXPECT_EQ(Get("/node_params@RecycleAfterSecs=99;RecycleWhenEmpty=false;NoSuchSetting=1").body, "OK");
  EXPECT_EQ(r->RecycleAfterSecs(), 99);
  EXPECT_FALSE(r->RecycleWhenEmpty());
  // Put back because the module and its recycling settings outlive this test within the suite.
  r->SetRecycleAfterSecs(3600);
  r->SetRecycleWhenEmpty(true);
}

TEST_F(NodeRoutingTest, EmptiedNodeReportsItselfPurgedWhenItsManagerRecyclesItWhenEmpty) {
  EXPECT_EQ(Get("/node_params@RecycleWhenEmpty=true").body, "OK");
  List.Add("A1", "10.0.0.1");
  // With RecycleWhenEmpty on, ProcessStatus marks the list purged only once no session is left.
  Module->ProcessStatus();
  EXPECT_FALSE(List.IsPurged());
  List.Clear();
  Module->ProcessStatus();
  EXPECT_TRUE(List.IsPurged());
}

TEST_F(NodeRoutingTest, FrontServerHeadersAndScriptNameAreTaken) {
  // In node mode the front server's headers set the session's remote address, host and SSL flag,
  // and SCRIPT_NAME from the query becomes its script path.
  // ClientScriptNameIsIgnoredOutsideNodeMode in RoutingTest.cpp shows the contrast.
  Get("/?SCRIPT_NAME=/app",
      {{"Zol-Host", "public.example"}, {"Zol-remoteip", "192.0.2.4"}, {"Zol-SSL", "TRUE"}});
  ASSERT_EQ(List.Count(), 1);
  TRouteSession* s = List.Sessions[0];
  EXPECT_EQ(s->RemoteHost(), "192.0.2.4");
  EXPECT_EQ(s->Route.Host, "public.example");
  EXPECT_TRUE(s->Route.IsSSL);
  EXPECT_EQ(s->Route.ScriptPath, "/app");

  // A script name that is no plain path is not taken.
  for (const char* name : {"javascript:alert(1)", "/a\"b", "app"}) {
    List.Clear();
    Get(std::string("/?SCRIPT_NAME=") + name);
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List.Sessions[0]->Route.ScriptPath, "") << name;
  }
}

// The front server routes by the session key in the URL; the node finds the session by it there
// as well as in a posted form body.
TEST_F(NodeRoutingTest, SessionKeyIsReadFromTheQueryAndFromThePostedForm) {
  struct Case {
    const char* name;
    const char* method;
    const char* target;
    const char* body;
  };
  // _S_ID is found in the query, in a form-encoded body, in a body that holds every field, and in
  // a GET's query.
  const Case cases[] = {
      {"query", "POST", "/HandleEvent?IsEvent=1&Obj=O5&Evt=tap&_S_ID=Abc_7&_seq_=0", ""},
      {"form body", "POST", "/HandleEvent?IsEvent=1&Obj=O5&Evt=tap", "_S_ID=Abc_7&_seq_=0"},
      {"form body only", "POST", "/HandleEvent", "IsEvent=1&Obj=O5&Evt=tap&_S_ID=Abc_7"},
      {"query of a GET", "GET", "/HandleEvent?_S_ID=Abc_7", ""},
  };
  for (const Case& c : cases) {
    List.Clear();
    TRouteSession* session = List.Add("Abc_7", "192.0.2.4");
    Request r;
    r.method = c.method;
    r.target = c.target;
    r.body = c.body;
    // The forwarded address equals the one the session was added with.
    r.headers = {{"Zol-remoteip", "192.0.2.4"}};
    // The form content type is sent only with a body, so the body is parsed as form fields.
    if (*c.body)
      r.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    const Answer a = Send(Module, r);
    EXPECT_EQ(a.body, "session Abc_7") << c.name;
    // The test session counts the requests it serves. Exactly one shows this request reached the
    // existing session.
    EXPECT_EQ(session->Requests, 1) << c.name;
    EXPECT_EQ(List.Count(), 1) << c.name << ": no session is made";
  }
}

TEST_F(NodeRoutingTest, StressTestIsHonouredFromTheFrontServer) {
  Get("/", {{"ZOL_STRESS_TEST", "1"}, {"Zol-remoteip", "192.0.2.4"}});
  ASSERT_EQ(List.Count(), 1);
  EXPECT_TRUE(List.Sessions[0]->Route.StressTest);
}

TEST_F(NodeRoutingTest, RefusedAddressFromTheFrontServerIsEscapedInThePage) {
  Module->WhiteIPList()->Add("192.0.2.4");
  Answer a = Get("/", {{"Zol-remoteip", "<img src=x onerror=alert(1)>"}});
  EXPECT_EQ(a.body, zol::zolTerminateMsg("Access denied &lt;img src=x onerror=alert(1)&gt;.", "", "", nullptr,
                                         false));
}

TEST_F(NodeRoutingTest, TerminateNodeEndsTheServer) {
  EXPECT_FALSE(Module->Terminated());
  EXPECT_EQ(Get("/terminate_node").body, "OK");
  EXPECT_TRUE(Module->Terminated());
  // The log line carries the node id given in the suite's switches.
  EXPECT_NE(LogText().find("Node-7, Terminate Started."), std::string::npos);
}

TEST(NodeBindingTest, NodeListensOnLoopbackOnly) {
  // Made outside the fixture with its own id and port. It must bind exactly one address, IPv4
  // loopback, on that port.
  TRouteTestModule* module = NewModule({"/mode=node", "/node_id=3", "/port=8099"}, true);
  ASSERT_EQ(module->Bindings()->Count(), 1);
  EXPECT_EQ(module->Bindings()->Items(0)->IP(), "127.0.0.1");
  EXPECT_EQ(module->Bindings()->Items(0)->Port(), 8099);
  EXPECT_EQ(module->Bindings()->Items(0)->IPVersion(), plat::Id_IPv4);
  // The front server is the node's only peer: it may use every connection.
  EXPECT_EQ(module->WebServer()->Server()->maxConnectionsPerAddress(),
            module->ServerLimits()->MaxConnections());
  // Freed here because this test, not a fixture, owns the module.
  module->Free();
}

// The module's own listener: pause keeps it open and every request meanwhile gets a bare 503.
TEST(ListenerTest, PauseAnswers503OnTheOpenListener) {
  TRouteTestModule* module = NewModule({});
  TestSessionList list;
  module->SetSessionList(&list);
  zol::SetDesktopSessionClass(TRouteSession::StaticClass());
  module->SetMainFormClass(false, plat::TComponent::StaticClass());
  // Activating opens the listener. Its first binding tells the port the real socket client
  // connects to.
  module->SetActive(true);
  ASSERT_TRUE(module->Active());
  const uint16_t port = module->WebServer()->Server()->Bindings()->Items(0)->Port();

  httptest::TestClient client(port);
  ASSERT_TRUE(client.connected());
  auto a = client.request("GET", "/");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->status, 200);
  EXPECT_EQ(a->body, "session S1");

  // Deactivating pauses but keeps the listener open: new connections are accepted and both a
  // document and a file get 503 with an empty body.
  module->SetActive(false);
  EXPECT_FALSE(module->Active());
  for (const char* target : {"/", "/x.js"}) {
    httptest::TestClient paused(port);
    ASSERT_TRUE(paused.connected()) << target;
    auto p = paused.request("GET", target);
    ASSERT_TRUE(p) << target;
    EXPECT_EQ(p->status, 503) << target;
    EXPECT_EQ(p->body, "") << target;
  }
  module->SetActive(true);
  // The connection opened before the pause serves again once the module is active.
  auto b = client.request("GET", "/");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->status, 200);
  module->Free();
  // Reset by hand since no fixture tears this test down.
  zol::SetDesktopSessionClass(nullptr);
}

} // namespace
} // namespace routetest
