// The road of a request through the server module, with in-memory requests: pause, hooks,
// address lists, session lookup and creation, limits and flood rules, the mobile redirect, the
// answers to errors, and what outside input cannot do on the way.
#include "server/RoutingTestSupport.h"

#include "components/zolGUIUtils.h"
#include "platform/http/Context.h"
#include "platform/http/RequestInfo.h"
#include "platform/http/ResponseInfo.h"
#include "platform/rtl/StringList.h"
#include "platform/sys/Clock.h"
#include "server/zolGUIServerStats.h"
#include "support/SysTestSupport.h"

#include <thread>

namespace routetest {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// An Ajax request as sent from a page on localhost:8077. Tests append the Referer they need.
const Headers kAjax{{"X-Requested-With", "XMLHttpRequest"}, {"Host", "localhost:8077"}};
// A touch-device user agent. The tests expect it sent to /m only while platform switching is on.
const char* const kIPhone = "Mozilla/5.0 (iPhone; CPU iPhone OS 16_0 like Mac OS X) Mobile/15E148";

// The redirect page the module answers with. Target is put into the quoted string as given, so
// callers pass it already escaped, as RedirectTargetCannotLeaveItsScriptString does.
std::string redirectPage(const std::string& Target) {
  return "<script "
         "type=\"text/javascript\">window.onunload=null;window.onbeforeunload=null;window.location=\"" +
         Target + "\";</script>";
}

// ---- Pause ----

TEST_F(RoutingTest, PausedServerAnswersBare503ForEveryDocument) {
  Module->SetActive(false);
  // Covers the entry page, the mobile entry, a file and an event of a session.
  for (const char* target : {"/", "/m", "/ext/x.js", "/HandleEvent?_S_ID=S1"}) {
    Answer a = Get(target);
    EXPECT_EQ(a.status, 503) << target;
    EXPECT_EQ(a.body, "") << target;
  }
  Module->SetActive(true);
  EXPECT_EQ(Get("/").status, 200);
  // The first request after resuming makes a session, so the paused requests made none.
  EXPECT_EQ(List->Count(), 1);
}

// ---- Address lists ----

TEST_F(RoutingTest, AddressListsDecideBeforeAnythingIsServed) {
  struct Case {
    const char* label;
    std::vector<std::string> white, blocked;
    std::string address, target;
    bool refused;
  };
  // Addresses match in any letter case, and the white list wins over the blocked list. A non-empty
  // white list refuses every other address, and file requests are checked too.
  const Case cases[] = {
      {"listed", {"10.0.0.1"}, {}, "10.0.0.1", "/", false},
      {"listed in other letter case", {"FE80::1"}, {}, "fe80::1", "/", false},
      {"not listed", {"10.0.0.1"}, {}, "10.0.0.9", "/", true},
      {"white list wins over blocked", {"10.0.0.9"}, {"10.0.0.9"}, "10.0.0.9", "/", false},
      {"blocked", {}, {"10.0.0.9"}, "10.0.0.9", "/", true},
      {"blocked file request", {}, {"10.0.0.9"}, "10.0.0.9", "/ext/x.js", true},
      {"not blocked", {}, {"10.0.0.8"}, "10.0.0.9", "/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Module->WhiteIPList()->Clear();
    Module->BlockedIPList()->Clear();
    for (const std::string& a : c.white)
      Module->WhiteIPList()->Add(a);
    for (const std::string& a : c.blocked)
      Module->BlockedIPList()->Add(a);
    List->Clear();
    Answer a = Get(c.target, c.address);
    EXPECT_EQ(a.status, 200);
    if (c.refused) {
      // A refusal is answered with status 200 and the terminate page as UTF-8 HTML, and no session
      // is made.
      EXPECT_EQ(a.body, zol::zolTerminateMsg("Access denied " + c.address + ".", "", "", nullptr, false));
      EXPECT_EQ(a.contentType, "text/html");
      EXPECT_EQ(a.charSet, "utf-8");
      EXPECT_EQ(List->Count(), 0);
    } else {
      // For "/" an admitted request must reach a session. For the file it need only not be
      // refused.
      EXPECT_EQ(a.body.rfind("session ", 0) == 0 || c.target != "/", true) << a.body;
    }
  }
}

struct HookTarget : plat::TObject {
  // Counts every call, can throw, and handles only /api.
  void command(plat::TIdHTTPRequestInfo* Req, plat::TIdHTTPResponseInfo* Resp, bool& Handled) {
    ++calls;
    if (raise)
      throw plat::Exception("hook <failed>");
    if (Req->Document() == "/api") {
      Resp->SetContentText("api");
      Handled = true;
    }
  }
  void document(const std::string& Doc, plat::TStrings* Params, plat::TIdHTTPRequestInfo*,
                plat::TIdHTTPResponseInfo* Resp, bool& Handled) {
    document_ = Doc;
    params = Params->Text();
    Resp->SetContentText("doc");
    // A body is written for every document but handled only for report/day. The last request of
    // DocumentHooksAnswerBeforeSessions shows an unhandled body replaced by the session's answer.
    Handled = Doc == "report/day";
  }
  int calls = 0;
  bool raise = false;
  std::string document_, params;
};

TEST_F(RoutingTest, RefusedAddressNeverReachesTheApplicationsHooks) {
  HookTarget hooks;
  Module->OnHTTPCommand = zol::TZolHTTPCommandEvent(&hooks, &HookTarget::command);
  Module->BlockedIPList()->Add("10.0.0.9");
  Answer a = Get("/api", "10.0.0.9");
  // The blocked address is refused before the command hook is called at all.
  EXPECT_EQ(hooks.calls, 0);
  EXPECT_NE(a.body, "api");
}

// ---- The application's hooks ----

TEST_F(RoutingTest, DocumentHooksAnswerBeforeSessions) {
  HookTarget hooks;
  Module->OnHTTPCommand = zol::TZolHTTPCommandEvent(&hooks, &HookTarget::command);
  Module->OnHTTPDocument = zol::TZolHTTPDocumentEvent(&hooks, &HookTarget::document);

  Answer a = Get("/api");
  EXPECT_EQ(a.body, "api");
  // The hook set no content type, so the module's default of UTF-8 HTML is sent.
  EXPECT_EQ(a.contentType, "text/html");
  EXPECT_EQ(a.charSet, "utf-8");

  a = Get("/report/day/?from=1%202&to=x");
  EXPECT_EQ(a.body, "doc");
  EXPECT_EQ(hooks.document_, "report/day");
  // The document reaches the hook without its leading and trailing slashes. Its query is decoded
  // ("%20" to a space) into CRLF-ended name=value lines.
  EXPECT_EQ(hooks.params, "from=1 2\r\nto=x\r\n");
  // Requests the hooks handled make no session.
  EXPECT_EQ(List->Count(), 0);

  // Not handled: on into a session.
  a = Get("/");
  EXPECT_EQ(a.body, "session S1");
}

TEST_F(RoutingTest, HookThatRaisesGives500WithEscapedMessage) {
  HookTarget hooks;
  hooks.raise = true;
  Module->OnHTTPCommand = zol::TZolHTTPCommandEvent(&hooks, &HookTarget::command);
  Answer a = Get("/api");
  EXPECT_EQ(a.status, 500);
  // The exception's message is HTML-escaped inside a bare html wrapper, with status 500.
  EXPECT_EQ(a.body, "<html> hook &lt;failed&gt; </html>");
}

TEST_F(RoutingTest, OtherMethodsGoOnlyToTheCommandHook) {
  HookTarget hooks;
  Module->OnHTTPCommand = zol::TZolHTTPCommandEvent(&hooks, &HookTarget::command);
  Request r;
  r.method = "DELETE";
  r.target = "/";
  // A DELETE reaches the command hook once and never a session.
  Send(Module, r);
  EXPECT_EQ(hooks.calls, 1);
  EXPECT_EQ(List->Count(), 0);
}

// ---- Sessions ----

TEST_F(RoutingTest, NewSessionIsMadeAndFoundAgainById) {
  Answer a = Get("/", "10.0.0.1", {{"Host", "example.org:8077"}});
  EXPECT_EQ(a.status, 200);
  // The test list numbers the sessions it makes, so the first is S1.
  EXPECT_EQ(a.body, "session S1");
  ASSERT_EQ(List->Count(), 1);
  TRouteSession* s = List->Sessions[0];
  EXPECT_EQ(s->Route.Host, "example.org:8077");
  EXPECT_FALSE(s->Route.IsSSL);
  EXPECT_EQ(s->Route.ScriptPath, "");
  EXPECT_FALSE(s->Route.ServerMonitor);

  // Under the fixture's setting the session is found from another address as well.
  // WithoutMultiIPASessionIsFoundOnlyFromItsAddress turns that off.
  a = Get("/HandleEvent?_S_ID=S1&Evt=click", "10.0.0.2");
  EXPECT_EQ(a.body, "session S1");
  // The creating request and the event are both counted by the session.
  EXPECT_EQ(s->Requests.load(), 2);
  EXPECT_EQ(List->Count(), 1);
}

// Sessions are found and made for a request on its road only: a call without the request's scope
// says so, and finds, makes and holds nothing.
TEST_F(RoutingTest, SessionLookupWithoutARequestScopeIsAPlainError) {
  List->Add("S9", "10.0.0.1");
  bool handled = true;
  try {
    // Called directly, off any request's road. The message must name the missing request scope.
    Module->GetZolGUISession(nullptr, handled);
    ADD_FAILURE() << "the call went through without a scope";
  } catch (const zol::EZolGUIException& e) {
    EXPECT_NE(e.Message.find("no request scope"), std::string::npos) << e.Message;
  }
  EXPECT_EQ(List->Count(), 1);
  // Nothing was counted or left marked busy on the existing session.
  EXPECT_EQ(List->Sessions[0]->Requests.load(), 0);
  EXPECT_EQ(List->Sessions[0]->Busy.load(), 0);
}

TEST_F(RoutingTest, WithoutMultiIPASessionIsFoundOnlyFromItsAddress) {
  Module->SetAllowMultiIP(false);
  List->Add("S9", "10.0.0.1");
  EXPECT_EQ(Get("/?_S_ID=S9", "10.0.0.1").body, "session S9");
  // Another address gets a session of its own.
  EXPECT_EQ(Get("/?_S_ID=S9", "10.0.0.2").body, "session S1");
}

TEST_F(RoutingTest, DocumentPrefixChoosesTheSessionClass) {
  struct Case {
    const char* target;
    bool mobile;
  };
  // "/m" in either letter case, with or without a trailing slash, picks the mobile session class.
  for (const Case& c : {Case{"/m", true}, Case{"/M/", true}, Case{"/", false}}) {
    SCOPED_TRACE(c.target);
    List->Clear();
    Get(c.target);
    ASSERT_EQ(List->Count(), 1);
    EXPECT_EQ(List->Sessions[0]->ClassType() == TRoutemSession::StaticClass(), c.mobile);
  }
}

TEST_F(RoutingTest, UnknownPrefixGetsTheInvalidSessionAnswer) {
  // With the monitor off, /server is as unknown as the node commands are outside node mode. All
  // get the invalid-session page linking to the Host.
  Module->SetAllowWebMonitor(false);
  for (const char* target :
       {"/mx", "/xyz", "/server", "/ping", "/terminate_node", "/HandleEvent?_S_ID=gone"}) {
    SCOPED_TRACE(target);
    Answer a = Get(target, "10.0.0.1", {{"Host", "localhost:8077"}});
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, InvalidSessionPage("http://localhost:8077/"));
    EXPECT_EQ(a.contentType, "text/html");
  }
  EXPECT_EQ(List->Count(), 0);
  // /terminate_node is unknown here, so the module keeps running.
  EXPECT_FALSE(Module->Terminated());
}

TEST_F(RoutingTest, WebMonitorGetsADesktopSessionMarkedAsMonitor) {
  Get("/server", "127.0.0.1");
  ASSERT_EQ(List->Count(), 1);
  EXPECT_TRUE(List->Sessions[0]->Route.ServerMonitor);
}

// Counts non-overlapping occurrences by stepping past each match.
size_t Occurrences(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + Part.size()))
    ++n;
  return n;
}

// Without a login handler only the machine itself reaches the monitor; any other address is
// answered as if the monitor were off, and the refusal is logged. A handler lets every address
// reach the monitor's login.
TEST_F(RoutingTest, WebMonitorWithoutLoginHandlerAdmitsOnlyLoopback) {
  struct Handler : plat::TObject {
    void Check(zol::TZolGUISession*, const std::string&, const std::string&, bool&, int32_t) {}
  } handler;
  struct Case {
    const char* address;
    bool withHandler;
    bool admitted;
  };
  const Case cases[] = {
      {"127.0.0.1", false, true},        {"127.8.9.10", false, true}, {"::1", false, true},
      {"::ffff:127.0.0.1", false, true}, {"10.0.0.1", false, false},  {"192.0.2.7", false, false},
      {"::ffff:10.0.0.1", false, false}, {"10.0.0.1", true, true},    {"192.0.2.7", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.address) + (c.withHandler ? " with a handler" : ""));
    List->Clear();
    Module->OnControlPanelLogin =
        c.withHandler ? zol::TZolControlPanelLoginEvent(&handler, &Handler::Check) : nullptr;
    const std::string line = "[" + std::string(c.address) +
                             "]:Web monitor refused: without a login handler only the loopback address may "
                             "open it.";
    // The log grows across cases, so only lines added by this request are counted.
    const size_t before = Occurrences(LogText(), line);
    Answer a = Get("/server", c.address, {{"Host", "localhost:8077"}});
    // Cleared at once, so the module keeps no event bound to this test's local handler.
    Module->OnControlPanelLogin = nullptr;
    const size_t logged = Occurrences(LogText(), line) - before;
    if (c.admitted) {
      ASSERT_EQ(List->Count(), 1);
      EXPECT_TRUE(List->Sessions[0]->Route.ServerMonitor);
      EXPECT_EQ(logged, 0u);
    } else {
      EXPECT_EQ(a.body, InvalidSessionPage("http://localhost:8077/"));
      EXPECT_EQ(List->Count(), 0);
      EXPECT_EQ(logged, 1u);
    }
  }
}

TEST_F(RoutingTest, DummyTestMakesNoSessionAndNoLogLine) {
  // The marker is recognised as the document in any letter case and as a query parameter.
  for (const char* target : {"/DUMMYTEST", "/dummytest", "/?DUMMYTEST=1"}) {
    SCOPED_TRACE(target);
    Answer a = Get(target, "10.0.0.1", {{"Host", "localhost:8077"}});
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, ExceptionPage("Operation aborted", "http://localhost:8077/"));
  }
  EXPECT_EQ(List->Count(), 0);
  EXPECT_EQ(LogText().find("Operation aborted"), std::string::npos);
}

TEST_F(RoutingTest, UrlPathIsCutFromTheDocument) {
  // The URL path is cut before the prefix is read: "/app/m" is mobile, "/app" desktop. The desktop
  // session keeps "/app" as its AuxPath.
  Module->SetUrlPath("app");
  Get("/app/m");
  Get("/app");
  ASSERT_EQ(List->Count(), 2);
  EXPECT_EQ(List->Sessions[0]->ClassType(), TRoutemSession::StaticClass());
  EXPECT_EQ(List->Sessions[1]->ClassType(), TRouteSession::StaticClass());
  EXPECT_EQ(List->Sessions[1]->Route.AuxPath, "/app");
}

TEST_F(RoutingTest, SessionThatRaisesIsReleasedAndAnsweredWithEscapedMessage) {
  TRouteSession* s = List->Add("S5", "10.0.0.1");
  // FailRequests makes the test session throw with a message holding markup.
  s->FailRequests = true;
  Answer a = Get("/?_S_ID=S5", "10.0.0.1", {{"Host", "localhost:8077"}});
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, ExceptionPage("&lt;b&gt;failed&lt;/b&gt; in the session", "http://localhost:8077/"));
  // The raw tag must not appear, so the message was escaped and not only wrapped.
  EXPECT_EQ(a.body.find("<b>failed"), std::string::npos);
}

TEST_F(RoutingTest, PurgedNodeAnswers700) {
  // Status 700 answers every request while the list reports the node purged.
  List->NodePurged = true;
  EXPECT_EQ(Get("/").status, 700);
}

TEST_F(RoutingTest, XFrameOptionsFollowTheSetting) {
  struct Case {
    zol::TZolXFrameOptions option;
    const char* header;
  };
  for (const Case& c :
       {Case{zol::zxoDefault, ""}, Case{zol::zxoDeny, "DENY"}, Case{zol::zxoSameOrigin, "SAMEORIGIN"}}) {
    Module->ExOptions()->SetXFrameOptions(c.option);
    EXPECT_EQ(Get("/").frameOptions, c.header);
  }
}

TEST_F(RoutingTest, CountersFollowTheRequests) {
  zol::TZolGUIServerStats* stats = Module->ServerStats();
  const int64_t received = stats->BytesReceived();
  Get("/");
  Get("/");
  // The two in-memory requests add 200 bytes in all. They run one after another, so the peak is 1
  // and nothing stays active.
  EXPECT_EQ(stats->BytesReceived() - received, 200);
  EXPECT_EQ(stats->ActiveRequests(), 0);
  EXPECT_EQ(stats->PeakRequests(), 1);
}

// ---- Limits and flood rules ----

TEST_F(RoutingTest, MaxSessionsRefusesNewSessionsButAdmitsTheMonitor) {
  Module->ServerLimits()->SetMaxSessions(10);
  // Ten sessions fill the limit, so a new ordinary session is refused with the limit and count in
  // the message.
  for (int i = 0; i < 10; ++i)
    List->Add("X" + std::to_string(i), "10.0.0.5");
  Answer a = Get("/", "10.0.0.1", {{"Host", "localhost:8077"}});
  EXPECT_EQ(a.body,
            ExceptionPage("Can not create more sessions: [Max= 10, Current= 10]", "http://localhost:8077/"));
  EXPECT_EQ(List->Count(), 10);

  // The monitor is still admitted beyond the limit, making eleven sessions.
  Get("/server", "127.0.0.1");
  EXPECT_EQ(List->Count(), 11);

  // From 25 on, the monitor counts like any other session.
  Module->ServerLimits()->SetMaxSessions(11);
  // 11 + 14 makes 25 sessions, so with the limit raised to 25 the monitor is refused too.
  for (int i = 0; i < 14; ++i)
    List->Add("Y" + std::to_string(i), "10.0.0.5");
  Module->ServerLimits()->SetMaxSessions(25);
  EXPECT_NE(Get("/server", "127.0.0.1").body.find("Can not create more sessions: [Max= 25, Current= 25]"),
            std::string::npos);
}

TEST_F(RoutingTest, OneSessionPerAddressPurgesTheOthersAndHoldsAFailedAttempt) {
  plat::ManualClock& clock = Clock();
  Module->ServerLimits()->SetSessionRestrict(zol::srOnePerIP);

  // Making the session purges the address's other sessions, which the list records.
  Get("/");
  EXPECT_EQ(List->PurgedAddresses, std::vector<std::string>{"10.0.0.1"});
  // A made session clears the address's record: the next one is made (and purges the first).
  EXPECT_EQ(Get("/").body, "session S2");

  // An attempt that fails leaves the record: another within 5 seconds is refused.
  List->FailCreations = 1;
  Get("/");
  // 4000 ms after the failure is within the 5-second hold, so the request is refused.
  clock.Advance(4000);
  Answer a = Get("/", "10.0.0.1", {{"Host", "h"}});
  EXPECT_EQ(a.body, ExceptionPage("Server Limit Exceeded: One Session Per IP Address.", "http://h/"));
  // Another address is not held.
  EXPECT_EQ(Get("/", "10.0.0.2").body, "session S3");
  // 4000 + 5001 ms after the failure, past the hold, a session is made again.
  clock.Advance(5001);
  EXPECT_EQ(Get("/").body, "session S4");
}

TEST_F(RoutingTest, OneSessionPerPCEndsTheSessionOfTheCookie) {
  Module->ServerLimits()->SetSessionRestrict(zol::srOnePerPC);
  // The id of this request's ZOL_GUI_SESSION_ID cookie is purged. The second request has no cookie
  // and purges nothing.
  Get("/", "10.0.0.1", {{"Cookie", "other=1; ZOL_GUI_SESSION_ID=abc"}});
  Get("/");
  EXPECT_EQ(List->PurgedIds, std::vector<std::string>{"abc"});
}

TEST_F(RoutingTest, AntiFloodRefusesNewSessionsWithinTheWindowEachRefusalRestartingIt) {
  plat::ManualClock& clock = Clock();
  // A 2000 ms window per address. Each refusal 1000 ms apart restarts it, so five seconds later
  // requests are still refused.
  Module->ServerLimits()->SetAntiFloodPerIP(2000);
  EXPECT_EQ(Get("/").body, "session S1");
  for (int i = 0; i < 5; ++i) {
    clock.Advance(1000);
    Answer a = Get("/", "10.0.0.1", {{"Host", "h"}});
    EXPECT_EQ(a.body, ExceptionPage("Session flood detected, IP: 10.0.0.1", "http://h/")) << i;
  }
  EXPECT_EQ(Get("/", "10.0.0.2").body, "session S2");
  // Requests of an existing session are no new sessions.
  EXPECT_EQ(Get("/?_S_ID=S1").body, "session S1");
  // 2001 ms without a new-session request lets the next one in.
  clock.Advance(2001);
  EXPECT_EQ(Get("/").body, "session S3");
}

TEST_F(RoutingTest, FloodRecordWithIntervalZeroOnlyForgets) {
  // True only when the key was recorded within the interval. Interval 0 forgets the key. With 1000
  // the first call records and returns false, and a second returns true. After a 0 the next 1000
  // call starts afresh. A blank key is never flagged.
  EXPECT_FALSE(Module->CheckFloodRecord("k", 0));
  EXPECT_FALSE(Module->CheckFloodRecord("k", 0));
  EXPECT_FALSE(Module->CheckFloodRecord("k", 1000));
  EXPECT_TRUE(Module->CheckFloodRecord("k", 1000));
  EXPECT_FALSE(Module->CheckFloodRecord("k", 0));
  EXPECT_FALSE(Module->CheckFloodRecord("k", 1000));
  EXPECT_FALSE(Module->CheckFloodRecord("  ", 1000));
  EXPECT_FALSE(Module->CheckFloodRecord("  ", 1000));
  // Keys count by their first 80 characters.
  EXPECT_FALSE(Module->CheckFloodRecord(std::string(80, 'a') + "1", 1000));
  // The two keys differ only in character 81, so they share one record.
  EXPECT_TRUE(Module->CheckFloodRecord(std::string(80, 'a') + "2", 1000));
}

TEST_F(RoutingTest, RequestsBeyondMaxRequestsWaitForAFreeSlot) {
  plat::ManualClock& clock = Clock();
  // Only one request may run at a time.
  Module->ServerLimits()->SetMaxRequests(1);
  TRouteSession* s = List->Add("S7", "10.0.0.1");
  testsupport::Watched<int> stage;
  bool release = false;
  std::mutex m;
  std::condition_variable cv;
  // The session blocks its request until release, so the first request holds the only slot.
  s->OnRequest = [&] {
    stage.Update([](int& v) { ++v; });
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [&] { return release; });
  };
  std::thread first([&] { Get("/?_S_ID=S7"); });
  ASSERT_TRUE(stage.WaitFor([](int v) { return v == 1; }));
  // The manual clock counts waits begun. One more shows the second request is waiting for a slot,
  // not at the session.
  const uint64_t waits = clock.WaitsBegun();
  std::thread second([&] { Get("/?_S_ID=S7"); });
  // The second request waits for its slot before it reaches the session.
  ASSERT_TRUE(clock.WaitForWaitsBegun(waits + 1));
  EXPECT_EQ(stage.Get(), 1);
  {
    std::lock_guard<std::mutex> l(m);
    release = true;
  }
  cv.notify_all();
  first.join();
  second.join();
  EXPECT_EQ(stage.Get(), 2);
}

// ---- The mobile redirect ----

TEST_F(RoutingTest, DesktopEntryOfAMobileOnlyApplicationRedirectsWithoutSession) {
  // Only a mobile main form is left, so the desktop entry has nothing to open.
  Module->SetMainFormClass(false, nullptr);
  Module->SetMainFormClass(true, plat::TComponent::StaticClass());
  struct Case {
    const char* target;
    const char* redirect;
  };
  // The query is carried to "/m". A SCRIPT_NAME after another parameter cuts it there, while one
  // that comes first is kept whole.
  for (const Case& c :
       {Case{"/", "/m"}, Case{"/?a=1&b=2", "/m?a=1&b=2"}, Case{"/?a=1&SCRIPT_NAME=/x&b=2", "/m?a=1"},
        Case{"/?SCRIPT_NAME=/evil", "/m?SCRIPT_NAME=/evil"}}) {
    SCOPED_TRACE(c.target);
    Answer a = Get(c.target);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, redirectPage(c.redirect));
  }
  // Redirects make no session. The mobile entry makes a mobile one.
  EXPECT_EQ(List->Count(), 0);
  Get("/m");
  ASSERT_EQ(List->Count(), 1);
  EXPECT_EQ(List->Sessions[0]->ClassType(), TRoutemSession::StaticClass());
}

TEST_F(RoutingTest, TouchDevicesAreRedirectedWhenPlatformSwitchingIsOn) {
  Module->SetMainFormClass(true, plat::TComponent::StaticClass());
  EXPECT_EQ(Get("/", "10.0.0.1", {{"User-Agent", kIPhone}}).body, redirectPage("/m"));
  EXPECT_EQ(Get("/", "10.0.0.1", {{"User-Agent", "Mozilla/5.0 (X11; Linux x86_64)"}}).body, "session S1");
  // Clearing the options turns switching off, so the touch device then gets a desktop session.
  Module->SetOptions({});
  EXPECT_EQ(Get("/", "10.0.0.1", {{"User-Agent", kIPhone}}).body, "session S2");
}

// The redirect makes no session, so it is no new session for the flood rules: a browser that
// follows it at once gets its session.
TEST_F(RoutingTest, RedirectIsNotHeldAgainstTheSessionItLeadsTo) {
  plat::ManualClock& clock = Clock();
  Module->SetMainFormClass(false, nullptr);
  Module->SetMainFormClass(true, plat::TComponent::StaticClass());
  // One session per address and a 2 s flood window are both on. Following the redirect 100 ms
  // later must still get a session.
  Module->ServerLimits()->SetSessionRestrict(zol::srOnePerIP);
  Module->ServerLimits()->SetAntiFloodPerIP(2000);
  EXPECT_EQ(Get("/").body, redirectPage("/m"));
  clock.Advance(100);
  EXPECT_EQ(Get("/m").body, "session S1");
}

TEST_F(RoutingTest, RedirectTargetCannotLeaveItsScriptString) {
  Module->SetMainFormClass(false, nullptr);
  Module->SetMainFormClass(true, plat::TComponent::StaticClass());
  // A quote and a closing script tag in the query must stay inside the script string. The expected
  // target shows the quote backslash-escaped and the angle brackets as \x3C and \x3E.
  Answer a = Get("/?x=\";alert(1);//&y=</script><script>alert(2)</script>");
  EXPECT_EQ(
      a.body,
      redirectPage("/m?x=\\\";alert(1);//&y=\\x3C/script\\x3E\\x3Cscript\\x3Ealert(2)\\x3C/script\\x3E"));
}

// ---- Restart after a lost session, and what outside headers can do ----

TEST_F(RoutingTest, AjaxRequestOfALostSessionIsSentBackToItsPageOncePerWindow) {
  plat::ManualClock& clock = Clock();
  // With the restart option, an Ajax request of an unknown session gets a redirect to its Referer.
  // A second within the window gets an empty JSON string. 300001 ms later it gets the redirect
  // again.
  Module->SetOptions({zol::soRestartSessionOnTimeout});
  Headers h = kAjax;
  h.push_back({"Referer", "http://localhost:8077/app/page"});
  Answer a = Get("/HandleEvent?_S_ID=gone", "10.0.0.1", h);
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, zol::zolRedirect("", "http://localhost:8077/app/page", true));
  EXPECT_EQ(Get("/HandleEvent?_S_ID=gone", "10.0.0.1", h).body, "\"\"");
  clock.Advance(300001);
  EXPECT_EQ(Get("/HandleEvent?_S_ID=gone", "10.0.0.1", h).body,
            zol::zolRedirect("", "http://localhost:8077/app/page", true));

  // Without the option: the invalid-session answer in its Ajax form.
  Module->SetOptions({});
  // Without the option, the request gets the Ajax form of the invalid-session answer.
  EXPECT_EQ(Get("/HandleEvent?_S_ID=gone", "10.0.0.1", h).body,
            InvalidSessionPage("http://localhost:8077/", true));
}

TEST_F(RoutingTest, RefererOfAnotherOriginIsNotWhereARestartGoes) {
  Module->SetOptions({zol::soRestartSessionOnTimeout});
  // A script scheme, another host, a host that only begins like this one, and another port: each
  // restart goes to the Host's root instead.
  const char* referers[] = {"javascript:alert(1)", "http://evil.example/",
                            "http://localhost:8077.evil.example/", "https://localhost:80770/"};
  int n = 0;
  for (const char* referer : referers) {
    SCOPED_TRACE(referer);
    Headers h = kAjax;
    h.push_back({"Referer", referer});
    // A fresh session id each time, so the one-restart window does not answer instead.
    Answer a = Get("/HandleEvent?_S_ID=gone" + std::to_string(++n), "10.0.0.1", h);
    EXPECT_EQ(a.body, zol::zolRedirect("", "http://localhost:8077/", true));
  }
  Headers h = kAjax;
  // A same-origin Referer holding quotes is used, with each quote backslash-escaped in the script.
  h.push_back({"Referer", "http://localhost:8077/a\"+alert(1)+\""});
  EXPECT_EQ(
      Get("/HandleEvent?_S_ID=gone9", "10.0.0.1", h).body,
      "_clat_();window.onunload=null;window.onbeforeunload=null;window.location=\"http://localhost:8077/"
      "a\\\"+alert(1)+\\\"\";");
}

TEST_F(RoutingTest, HostHeaderIsUsedOnlyWhenItIsAHostName) {
  struct Case {
    const char* host;
    const char* url;
  };
  // A Host is taken only as a host name or bracketed IPv6 address with an optional numeric port.
  // Anything else, or nothing, gives the relative "/".
  const Case cases[] = {
      {"localhost:8077", "http://localhost:8077/"},
      {"[::1]:8077", "http://[::1]:8077/"},
      {"example.org", "http://example.org/"},
      {"x\" onmouseover=\"alert(1)", "/"},
      {"evil.example/<script>", "/"},
      {"host:80x", "/"},
      {"", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    Answer a = Get("/xyz", "10.0.0.1", {{"Host", c.host}});
    EXPECT_EQ(a.body, InvalidSessionPage(c.url));
  }
  Get("/", "10.0.0.1", {{"Host", "x\"<b>"}});
  ASSERT_EQ(List->Count(), 1);
  // A Host that is refused leaves the session's host empty as well.
  EXPECT_EQ(List->Sessions[0]->Route.Host, "");
}

TEST_F(RoutingTest, ClientScriptNameIsIgnoredOutsideNodeMode) {
  // Outside node mode a client's SCRIPT_NAME never becomes the script path.
  Get("/?SCRIPT_NAME=/evil");
  ASSERT_EQ(List->Count(), 1);
  EXPECT_EQ(List->Sessions[0]->Route.ScriptPath, "");
}

TEST_F(RoutingTest, StressTestHeaderIsHonouredOnlyFromThisMachine) {
  struct Case {
    const char* address;
    bool stress;
  };
  // Outside node mode the peer itself decides: only loopback, IPv4 or IPv6, may ask for stress
  // testing.
  for (const Case& c : {Case{"10.0.0.1", false}, Case{"127.0.0.1", true}, Case{"::1", true}}) {
    SCOPED_TRACE(c.address);
    List->Clear();
    Get("/", c.address, {{"ZOL_STRESS_TEST", "1"}});
    ASSERT_EQ(List->Count(), 1);
    EXPECT_EQ(List->Sessions[0]->Route.StressTest, c.stress);
  }
}

// ---- Connection age ----

TEST_F(RoutingTest, ConnectionIsClosedOnceOlderThanMaxAliveSecs) {
  plat::ManualClock& clock = Clock();
  // One context across the sends, so its age grows with the manual clock.
  plat::TIdContext* ctx = plat::CreateContext(zol::TZolIdContext::StaticClass(), nullptr, false);
  Request r;
  EXPECT_FALSE(Send(Module, r, ctx).close);
  clock.Advance(120000);
  // At exactly 120000 ms the connection stays open. One ms more closes it.
  EXPECT_FALSE(Send(Module, r, ctx).close);
  clock.Advance(1);
  EXPECT_TRUE(Send(Module, r, ctx).close);
  // The age starts anew.
  EXPECT_FALSE(Send(Module, r, ctx).close);
  ctx->Free();
}

TEST_F(RoutingTest, ConnectionIsClosedWhileMoreThanThePoolAreOpen) {
  plat::TIdContext* ctx = plat::CreateContext(zol::TZolIdContext::StaticClass(), nullptr, false);
  auto* zctx = static_cast<zol::TZolIdContext*>(ctx);
  // 201 counted connections make this context one to disconnect. After one disconnect the context
  // may stay.
  for (int i = 0; i < 201; ++i)
    Module->H_OnIndyConnect(nullptr);
  EXPECT_TRUE(zctx->ShouldDisconnect(120));
  Module->H_OnIndyDisconnect(nullptr);
  EXPECT_FALSE(zctx->ShouldDisconnect(120));
  // The remaining 200 disconnects bring the module's count back for the tests after this one.
  for (int i = 0; i < 200; ++i)
    Module->H_OnIndyDisconnect(nullptr);
  ctx->Free();
}

} // namespace
} // namespace routetest
