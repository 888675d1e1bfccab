// The web monitor in a real session opened through the router: the panel of a monitor session
// from the loopback address, its caption, start time, labels and figures, its chained refresh
// and how closing ends it; the login form in front of it when the module has a login handler,
// with refused and accepted logins, a password that reaches no log line and no recording.
#include "forms/WebFormTestSupport.h"

#include "bridge/ExtWendUtils.h"
#include "bridge/zolGUIJSUtils.h"
#include "forms/zolGUIControlLogin.h"
#include "forms/zolGUIServerCP.h"
#include "forms/zolMainMenu.h"
#include "forms/zolScreenMask.h"
#include "platform/http/WireText.h"
#include "server/RoutingTestSupport.h"
#include "server/SessionAppTestSupport.h"
#include "server/zolGUIMainModule.h"
#include "server/zolGUIServer.h"
#include "server/zolGUIServerStats.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace monitortest {
namespace {

using zol::String;
using zol::TServerControlPanelForm;
using zol::TZolControlLogin;
using zol::TZolGUISession;

const char* const kLoopback = "127.0.0.1";

// A cell of a grid of the panel, and the text it shows.
struct Cell {
  int grid;
  int col;
  int row;
  const char* text;
};

// The login handler of the tests: "admin" with "s3cret!" is valid; every call is noted.
struct TLoginCheck : plat::TObject {
  std::vector<std::string> Calls;
  void Check(TZolGUISession* Session, const std::string& User, const std::string& Password, bool& Valid,
             int32_t Attempt) {
    Calls.push_back(User + "/" + Password + "/" + std::to_string(Attempt) + (Session ? "" : " no session"));
    Valid = User == "admin" && Password == "s3cret!";
  }
};

// Counts the monitor's calls of the module's events.
struct TMonitorEvents : plat::TObject {
  int Created = 0;
  int Updated = 0;
  plat::TObject* Sender = nullptr;
  void Create(plat::TObject* S) {
    ++Created;
    Sender = S;
  }
  void Update(plat::TObject* S) {
    ++Updated;
    Sender = S;
  }
};

class ServerMonitorTest : public webformtest::WebFormTest {
protected:
  void SetUp() override {
    WebFormTest::SetUp();
    Env.Server->SetTitle("Monitored");
  }
  void TearDown() override {
    if (Env.Server) {
      Env.Server->OnControlPanelLogin = nullptr;
      Env.Server->OnServerMonitorCreate = nullptr;
      Env.Server->OnServerMonitorUpdate = nullptr;
    }
    WebFormTest::TearDown();
  }

  // Opens "/server" (with Query) from Address; the new session, or null when none was made.
  TZolGUISession* OpenMonitor(const std::string& Address = kLoopback, const std::string& Query = "") {
    std::vector<std::string> before;
    for (zol::ManagedSession* s : Env.Listed())
      before.push_back(s->SessionId());
    routetest::Request r;
    r.target = "/server" + Query;
    r.address = Address;
    FirstPage = routetest::Send(Env.Server, r).body;
    for (zol::ManagedSession* s : Env.Listed())
      if (std::find(before.begin(), before.end(), s->SessionId()) == before.end())
        return static_cast<TZolGUISession*>(s);
    return nullptr;
  }

  // The form of class F among the session's forms.
  template <class F> static F* FormOf(TZolGUISession* Session) {
    for (plat::TComponent* form : Session->Forms())
      if (auto* f = plat::ObjectAs<F>(form))
        return f;
    return nullptr;
  }

  static zol::TZolStringGrid* Grid(TServerControlPanelForm* Panel, int Index) {
    zol::TZolStringGrid* grids[] = {Panel->ZolStringGrid1, Panel->ZolStringGrid2, Panel->ZolStringGrid3,
                                    Panel->ZolStringGrid4};
    return grids[Index - 1];
  }

  // An event of the browser object named Name in the session, as its browser at EventAddress
  // sends it, with the values of the Posted fields. The answer.
  String Event(TZolGUISession* Session, const String& Name, const String& Evt,
               const std::vector<std::pair<zol::TZolControl*, String>>& Posted = {}) {
    String fields;
    for (const auto& [field, text] : Posted) {
      const String compound = String("\x02") + std::to_string(++FSubmit) + "\x02\x02" + text;
      fields += (fields.empty() ? "" : "&") + jsName(field) + "=" +
                plat::percentEncode(compound, plat::unreservedBytes());
    }
    routetest::Request r = routetest::EventRequest(
        Session->SessionId(),
        testsupport::EventQuery(Name, Evt,
                                "this=" + Name +
                                    (fields.empty()
                                         ? String()
                                         : "&_fp_=" + plat::percentEncode(fields, plat::unreservedBytes()))));
    r.address = EventAddress;
    return routetest::Send(Env.Server, r).body;
  }
  static String jsName(zol::TZolControl* Control) {
    return zol::RemoveJSDelimeter(Control->GetJSControl()->JSName());
  }
  static String menuItemName(TServerControlPanelForm* Panel, zol::TZolMenuItem* Item) {
    return zol::RemoveJSDelimeter(Panel->ZolMainMenu->GetMenuControl()->FindMenuPtr(Item, false)->JSName());
  }
  static String runner(zol::TZolTimer* Timer) {
    return zol::RemoveJSDelimeter(Timer->JSTimerHandle()->JSName());
  }

  void ExpectCells(TServerControlPanelForm* Panel, const std::vector<Cell>& Cells) {
    for (const Cell& c : Cells) {
      SCOPED_TRACE("grid " + std::to_string(c.grid) + " (" + std::to_string(c.col) + "," +
                   std::to_string(c.row) + ")");
      EXPECT_EQ(Grid(Panel, c.grid)->GetCells(c.col, c.row), c.text);
    }
  }

  // The panel's refresh as its timer runs it, in the session.
  void Refresh(TZolGUISession* Session, TServerControlPanelForm* Panel) {
    InSession(Session, [&] { Panel->UpdateStats(); });
  }

  std::string EventAddress = kLoopback;

private:
  int FSubmit = 0;
};

// The labels of the four grids that do not depend on the settings.
const std::vector<Cell> kLabels = {
    {1, 1, 0, "Current"},
    {1, 2, 0, "Peak"},
    {1, 3, 0, "Max"},
    {1, 0, 1, "Sessions"},
    {1, 0, 2, "Requests"},
    {1, 0, 3, "Purged Files/Folders"},
    {1, 1, 4, "Sent"},
    {1, 2, 4, "Received"},
    {1, 3, 4, "Compression"},
    {1, 0, 5, "Bytes"},
    {1, 1, 6, "Day(s)"},
    {1, 2, 6, "H : M : S"},
    {1, 0, 7, "Uptime"},
    {2, 1, 0, "Current"},
    {2, 2, 0, "Peak"},
    {2, 0, 1, "Memory (Internal)"},
    {2, 0, 2, "Memory (Process)"},
    {2, 0, 3, "CPU Load (System)"},
    {2, 1, 4, "Current"},
    {2, 2, 4, "Peak"},
    {2, 3, 4, "Max"},
    {2, 0, 5, "GDI Objects"},
    {2, 0, 6, "USER Objects"},
    {2, 0, 7, "Handles"},
    {3, 0, 1, "Total Threads"},
    {3, 0, 2, "Active Threads"},
    {3, 0, 3, "Active Requests"},
    {3, 0, 4, "Pooled Threads"},
    {3, 1, 0, "Current"},
    {3, 2, 0, "Peak"},
    {3, 3, 0, "Max"},
    {4, 0, 1, "Total Threads"},
    {4, 0, 2, "Active Threads"},
    {4, 0, 3, "Pooled Threads"},
    {4, 1, 0, "Current"},
    {4, 2, 0, "Peak"},
    {4, 3, 0, "Max"},
};

const std::vector<String> kClientTimerText = {
    "function(sender)",
    "{",
    "  var diff=Ext.Date.getElapsed(startTime)/86400000.0;",
    "  var s=ServerControlPanelForm.ZolStringGrid1.store;",
    "  _srd_(s, '7', '1', diff|0, '');",
    "  var hh=(diff*24)%24,",
    "      mm=(diff*24)%1 * 60,",
    "      ss=(diff*1440)%1 * 60;",
    "  var f=Ext.String.leftPad;",
    "  _srd_(s, '7', '2', f(hh|0,2,'0')+':'+f(mm|0,2,'0')+':'+f(ss|0,2,'0'), '');",
    "}",
};

TEST_F(ServerMonitorTest, LoopbackOpensThePanelInACountedMonitorSession) {
  TMonitorEvents events;
  Env.Server->OnServerMonitorCreate = plat::TNotifyEvent(&events, &TMonitorEvents::Create);
  TZolGUISession* s = OpenMonitor();
  ASSERT_NE(s, nullptr) << FirstPage;
  EXPECT_TRUE(s->ServerMonitor());
  EXPECT_EQ(s->SessionTimeout(), 60000);
  EXPECT_EQ(Env.Server->ServerStats()->ServerMonitorCnt(), 1);
  EXPECT_TRUE(FirstPage.starts_with("<!DOCTYPE")) << FirstPage;

  auto* panel = FormOf<TServerControlPanelForm>(s);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(s->ZolMainModule()->MainForm(), panel);
  EXPECT_TRUE(panel->FormMode().Contains(zol::fmMain));
  EXPECT_NE(FirstPage.find("title:\"Monitored - ZolGUI Server\""), std::string::npos) << FirstPage;
  // The start as an instant (milliseconds since 1970 UTC), as long ago as the server has run: no
  // clock text that a browser would read in its own time zone.
  const auto epochMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  std::smatch start;
  const std::string page = FirstPage;
  ASSERT_TRUE(std::regex_search(page, start, std::regex(R"(var startTime=new Date\((\d+)\))"))) << FirstPage;
  const int64_t ran = epochMs() - std::stoll(start[1].str());
  const int64_t uptime = plat::MilliSecondsBetween(plat::Now(), Env.Server->StartTime());
  EXPECT_GE(ran, uptime - 1000);
  EXPECT_LE(ran, uptime + 1000);
  EXPECT_EQ(page.find("_pd_("), std::string::npos);
  EXPECT_EQ(events.Created, 1);
  EXPECT_EQ(events.Sender, panel);

  // The extension library's sheet stays hidden; the figures open on the first sheet.
  EXPECT_TRUE(panel->ZolTabSheetA->GetTabVisible());
  EXPECT_TRUE(panel->ZolTabSheetB->GetTabVisible());
  EXPECT_FALSE(panel->ZolTabSheetC->GetTabVisible());
  EXPECT_TRUE(panel->ZolTabSheetD->GetTabVisible());
  EXPECT_EQ(panel->ZolPageControl->GetActivePageSheet(), panel->ZolTabSheetA);

  EXPECT_TRUE(panel->StatTimer->GetEnabled());
  EXPECT_EQ(panel->StatTimer->GetInterval(), 5000u);
  EXPECT_TRUE(panel->StatTimer->GetChainMode());
  EXPECT_FALSE(panel->StatTimer->GetSequenced());
  EXPECT_TRUE(panel->ClientTimer->GetEnabled());
  EXPECT_EQ(panel->ClientTimer->GetInterval(), 1000u);
  std::vector<String> client;
  for (int i = 0; i < panel->ClientTimer->GetClientEvent()->Count(); ++i)
    client.push_back(panel->ClientTimer->GetClientEvent()->Strings(i));
  EXPECT_EQ(client, kClientTimerText);
  for (int g = 1; g <= 4; ++g) {
    EXPECT_EQ(Grid(panel, g)->GetColWidths(0), 140) << g;
    EXPECT_EQ(Grid(panel, g)->GetColWidths(1), 100) << g;
  }
  EXPECT_EQ(Grid(panel, 1)->GetRowCount(), 8);
  EXPECT_EQ(Grid(panel, 2)->GetRowCount(), 9);
}

TEST_F(ServerMonitorTest, LabelsAndFiguresFollowTheSettings) {
  struct Case {
    const char* name;
    bool keepAlive;
    int32_t maxPoolSize;
    const char* connections;
    const char* poolCell;
  };
  const Case cases[] = {
      {"keep-alive", true, 200, "Connections (Pooled)", "200"},
      {"keep-alive, large pool", true, 1234, "Connections (Pooled)", "1,234"},
      {"no keep-alive", false, 200, "Connections", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Env.Server->HTTPServerOptions()->SetKeepAlive(c.keepAlive);
    Env.Server->HTTPServerOptions()->SetMaxPoolSize(c.maxPoolSize);
    TZolGUISession* s = OpenMonitor();
    ASSERT_NE(s, nullptr) << FirstPage;
    auto* panel = FormOf<TServerControlPanelForm>(s);
    ASSERT_NE(panel, nullptr);
    ExpectCells(panel, kLabels);
    ExpectCells(panel, {{2, 0, 8, c.connections}, {2, 3, 8, c.poolCell}});
  }
  Env.Server->HTTPServerOptions()->SetKeepAlive(true);
  Env.Server->HTTPServerOptions()->SetMaxPoolSize(200);
}

TEST_F(ServerMonitorTest, FiguresAreFormattedAsTheirCellsSay) {
  TZolGUISession* s = OpenMonitor();
  ASSERT_NE(s, nullptr) << FirstPage;
  auto* panel = FormOf<TServerControlPanelForm>(s);
  ASSERT_NE(panel, nullptr);

  zol::TZolGUIServerStats* stats = Env.Server->ServerStats();
  zol::TZolGUIServerLimits* limits = Env.Server->ServerLimits();
  const int32_t sessions = stats->ActiveSessions();
  limits->SetMaxSessions(12345);
  limits->SetMaxRequests(50);
  limits->SetMaxGDIObjects(1000000);
  limits->SetThreadPoolSize(2500);
  stats->AddStat(zol::stBytesSent, 1234567890 - stats->BytesSent());
  stats->AddStat(zol::stBytesReceived, 999 - stats->BytesReceived());
  stats->SetCompressRate(0.4567);
  stats->AddStat(zol::stFoldersInGarbage, 3);
  stats->AddStat(zol::stFoldersInGarbage, -1);
  stats->AssignThreadStat(zol::stSessionsTotalThreads, 7);
  stats->AssignThreadStat(zol::stSessionsActiveThreads, 2);
  stats->AssignThreadStat(zol::stSessionsPooledThreads, 5);
  Refresh(s, panel);

  ExpectCells(panel, {
                         {1, 1, 1, std::to_string(sessions).c_str()},
                         {1, 3, 1, "12,345"},
                         {1, 3, 2, "50"},
                         {1, 1, 3, "2"},
                         {1, 2, 3, "3"},
                         {1, 1, 5, "1,234,568 K"},
                         {1, 2, 5, "1 K"},
                         {1, 3, 5, "45.7%"},
                         {2, 3, 5, "1,000,000"},
                         {4, 1, 1, "7"},
                         {4, 1, 2, "2"},
                         {4, 1, 3, "5"},
                         {4, 3, 1, "2,500"},
                         {4, 3, 3, "2,500"},
                     });
  // The extension library's grid is never written while its sheet is hidden.
  EXPECT_EQ(Grid(panel, 3)->GetCells(1, 1), "");

  // Memory in K, the processor's load in per cent, counts with separators.
  const std::regex kilo("^[0-9]{1,3}(,[0-9]{3})* K$");
  const std::regex count("^-?[0-9]{1,3}(,[0-9]{3})*$");
  const std::regex percent("^[0-9]+\\.[0-9] %$");
  for (auto [col, row] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}})
    EXPECT_TRUE(std::regex_match(Grid(panel, 2)->GetCells(col, row), kilo))
        << Grid(panel, 2)->GetCells(col, row);
  for (int col : {1, 2})
    EXPECT_TRUE(std::regex_match(Grid(panel, 2)->GetCells(col, 3), percent))
        << Grid(panel, 2)->GetCells(col, 3);
  for (auto [col, row] : {std::pair{1, 5}, {2, 5}, {1, 6}, {2, 6}, {1, 7}, {2, 7}})
    EXPECT_TRUE(std::regex_match(Grid(panel, 2)->GetCells(col, row), count))
        << Grid(panel, 2)->GetCells(col, row);

  // Before the sampler's first round the load reads 0; figures of the process are there, peaks
  // at least as high.
  ASSERT_EQ(Env.Server->ServerResources()->Samples(), 0u);
  ExpectCells(panel, {{2, 1, 3, "0.0 %"}, {2, 2, 3, "0.0 %"}, {2, 1, 5, "0"}, {2, 1, 6, "0"}});
  const auto number = [&](int col, int row) {
    String text = Grid(panel, 2)->GetCells(col, row);
    std::erase(text, ',');
    return std::stoll(text);
  };
  for (int row : {1, 2, 7}) {
    SCOPED_TRACE(row);
    EXPECT_GT(number(1, row), 0);
    EXPECT_GE(number(2, row), number(1, row));
  }

  limits->SetMaxSessions(zol::TZolGUIServerLimits::kDefaultMaxSessions);
  limits->SetMaxGDIObjects(10000);
  limits->SetThreadPoolSize(250);
  stats->SetCompressRate(0);
}

TEST_F(ServerMonitorTest, NodeModeShowsTheNodesPool) {
  Env.FreeServer();
  sessiontest::ServerSettings settings;
  settings.NodeId = 4;
  sessiontest::ServerWithManager node(settings);
  // The new module took this thread as its desktop thread again.
  zol::TZolWebModeScope webMode{false, 0};
  sessionapp::UseTestApplication(node.Server);
  node.Server->SetMainFormClass(false, webformtest::TTestMainForm::StaticClass());
  routetest::Request r;
  r.target = "/server";
  r.address = kLoopback;
  r.headers = {{"Zol-remoteip", kLoopback}};
  const std::string page = routetest::Send(node.Server, r).body;
  ASSERT_EQ(node.Listed().size(), 1u) << page;
  auto* s = static_cast<TZolGUISession*>(node.Listed()[0]);
  auto* panel = FormOf<TServerControlPanelForm>(s);
  ASSERT_NE(panel, nullptr) << page;
  ExpectCells(panel, kLabels);
  ExpectCells(panel, {{2, 0, 8, "Connections (Pooled)"}, {2, 3, 8, "240"}});
}

TEST_F(ServerMonitorTest, StatTimerRefreshesInAChainUntilTheMenuClosesThePanel) {
  TMonitorEvents events;
  Env.Server->OnServerMonitorUpdate = plat::TNotifyEvent(&events, &TMonitorEvents::Update);
  TZolGUISession* s = OpenMonitor();
  ASSERT_NE(s, nullptr) << FirstPage;
  auto* panel = FormOf<TServerControlPanelForm>(s);
  ASSERT_NE(panel, nullptr);
  const String timer = runner(panel->StatTimer);
  // The first page starts the five-second runner.
  EXPECT_NE(FirstPage.find("interval:5000"), std::string::npos) << FirstPage;

  zol::TZolGUIServerStats* stats = Env.Server->ServerStats();
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    stats->SetCompressRate(0.1 * round);
    const String answer = Event(s, timer, "timer");
    EXPECT_EQ(events.Updated, round) << answer;
    EXPECT_EQ(events.Sender, panel);
    EXPECT_EQ(Grid(panel, 1)->GetCells(3, 5), round == 1 ? "10.0%" : "20.0%");
    // The answer carries the new figure and arms the next tick of the chain.
    EXPECT_NE(answer.find(round == 1 ? "10.0%" : "20.0%"), std::string::npos) << answer;
    EXPECT_NE(answer.find(timer), std::string::npos) << answer;
    // The first answer to an event raises other sessions to the full time-out; the monitor keeps
    // its minute.
    EXPECT_EQ(s->SessionTimeout(), 60000);
    EXPECT_TRUE(s->SessionAjaxInited());
  }

  // "Close" of the panel's menu ends the monitor's session and nothing else; a tick that was
  // on its way refreshes nothing.
  Event(s, menuItemName(panel, panel->Shutdown1), "click");
  EXPECT_FALSE(webformtest::Listed(s, panel));
  EXPECT_TRUE(s->Terminated());
  EXPECT_FALSE(Env.Server->Terminated());
  Event(s, timer, "timer");
  EXPECT_EQ(events.Updated, 2);

  // The close handler stops the refresh: a panel closed by its handler alone refreshes no more.
  TZolGUISession* other = OpenMonitor();
  ASSERT_NE(other, nullptr);
  auto* second = FormOf<TServerControlPanelForm>(other);
  ASSERT_NE(second, nullptr);
  const String secondTimer = runner(second->StatTimer);
  InSession(other, [&] {
    plat::TCloseAction action = plat::caHide;
    second->ZolFormClose(second, action);
    EXPECT_TRUE(second->Stopped());
    EXPECT_EQ(second->ModalResult(), plat::mrCancel);
  });
  // The session frees the closed form when this request ends.
  Event(other, secondTimer, "timer");
  EXPECT_EQ(events.Updated, 2);
  stats->SetCompressRate(0);
}

TEST_F(ServerMonitorTest, LoginHandlerPutsTheLoginFormInFrontFromAnyAddress) {
  TLoginCheck check;
  Env.Server->OnControlPanelLogin = zol::TZolControlPanelLoginEvent(&check, &TLoginCheck::Check);
  Env.Server->SetOptions(Env.Server->Options() + zol::TZolServerOptions{zol::soAllowSessionRecording});
  EventAddress = "192.0.2.9";
  TZolGUISession* s = OpenMonitor(EventAddress, "?_SREC=1");
  ASSERT_NE(s, nullptr) << FirstPage;
  EXPECT_TRUE(s->ServerMonitor());
  auto* login = FormOf<TZolControlLogin>(s);
  ASSERT_NE(login, nullptr) << FirstPage;
  EXPECT_EQ(FormOf<TServerControlPanelForm>(s), nullptr);
  EXPECT_NE(FirstPage.find("title:\"Login\""), std::string::npos) << FirstPage;
  EXPECT_EQ(login->ZolEdit1->GetText(), "");
  EXPECT_EQ(login->ZolEdit2->GetText(), "");
  EXPECT_EQ(login->ZolEdit2->GetPasswordChar(), U'*');
  EXPECT_EQ(login->ZolScreenMask1->GetTargetControl(), login->WebForm())
      << login->ZolScreenMask1->GetTargetControl()->ClassName();
  EXPECT_EQ(login->ZolScreenMask1->GetAttachedControl(), login->ZolButton1);

  struct Attempt {
    const char* user;
    const char* password;
    bool accepted;
  };
  const Attempt attempts[] = {
      {"admin", "wrong", false}, {"guest", "s3cret!", false}, {"admin", "s3cret!", true}};
  for (const Attempt& a : attempts) {
    SCOPED_TRACE(std::string(a.user) + "/" + a.password);
    const String answer = Event(s, jsName(login->ZolButton1), "click",
                                {{login->ZolEdit1, a.user}, {login->ZolEdit2, a.password}});
    EXPECT_EQ(FormOf<TServerControlPanelForm>(s) != nullptr, a.accepted) << answer;
  }
  EXPECT_EQ(check.Calls, (std::vector<std::string>{"admin/wrong/1", "guest/s3cret!/2", "admin/s3cret!/3"}));
  EXPECT_EQ(login->LoginCnt, 3);
  auto* panel = FormOf<TServerControlPanelForm>(s);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->FormMode().Contains(zol::fmMain));
  EXPECT_FALSE(login->GetVisible());
  ExpectCells(panel, kLabels);

  // The password went to the handler only: no log line, and the monitor's session records nothing.
  for (const String& line : Env.Log())
    EXPECT_EQ(line.find("s3cret"), String::npos) << line;
  EXPECT_FALSE(std::filesystem::exists(Env.Server->StartPath() + "records"));
  Env.Server->SetOptions(Env.Server->Options() - zol::TZolServerOptions{zol::soAllowSessionRecording});
}

TEST_F(ServerMonitorTest, WithoutHandlerOtherAddressesGetNoMonitor) {
  for (const char* address : {"10.0.0.1", "192.0.2.9", "::ffff:10.1.1.1"}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(OpenMonitor(address), nullptr) << FirstPage;
    EXPECT_NE(FirstPage.find("Invalid session"), std::string::npos) << FirstPage;
  }
  EXPECT_EQ(Env.Server->ServerStats()->ServerMonitorCnt(), 0);
}

} // namespace
} // namespace monitortest
