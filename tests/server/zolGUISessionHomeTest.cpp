/*
 * Tests how a zolGUI session handles its first request and later reloads, on a server with no
 * listener. Each test sends requests through routetest straight into the server. It then inspects
 * the session the manager holds, the application and main module built for it, and the forms the
 * test application recorded as shown. SetUp registers the framework's application classes and
 * installs the default test application. Use swaps in another application per case and hooks
 * module creation, so ModulesMade counts every module and a test's Setup callback can adjust each
 * module before its page is built. The helpers find sessions by id, by the last shown form, as the
 * newest or as the only one, taking the session list lock while they read.
 */
#include "server/zolGUIApplication.h"
#include "server/zolGUImApplication.h"

#include "server/RoutingTestSupport.h"
#include "server/SessionAppTestSupport.h"
#include "server/SessionTestSupport.h"

#include "components/session_classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/ClassRegistry.h"
#include "server/zolGUIServerStats.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zol;
using sessionapp::ShownForms;
using sessionapp::TestApplication;
using sessionapp::TTestHomeMainModule;
using sessiontest::ServerWithManager;

// The form class the web monitor asks for by name.
class TServerControlPanelForm : public sessionapp::TTestHomeForm {
  // Gives the class the StaticClass entry that the monitor test registers for one request and
  // unregisters after it.
  PLAT_CLASS(TServerControlPanelForm, sessionapp::TTestHomeForm)
};
PLAT_IMPLEMENT_CLASS(TServerControlPanelForm, sessionapp::TTestHomeForm)

// A login handler for the web monitor.
struct PanelLogin : plat::TObject {
  // Does nothing: the monitor test only needs a handler to be set, because its presence and not
  // its answer decides which form class the monitor asks for.
  void Check(TZolGUISession*, const std::string&, const std::string&, bool&, int32_t) {}
};

// Reads the whole file in binary mode, so the recorded line endings arrive unchanged. A file that
// cannot be opened yields an empty string, because the stream inserts no characters.
String readFile(const String& Name) {
  std::ifstream in(Name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Splits on newlines with getline, which drops the separators, and a final newline adds no empty
// entry. For example, "@@@E\n\n" gives "@@@E" then "", which is the tail the recording test
// expects.
std::vector<String> lines(const String& Text) {
  std::vector<String> result;
  std::stringstream in(Text);
  for (String line; std::getline(in, line);)
    result.push_back(line);
  return result;
}

// A server without listener, the framework's session classes and the test application.
class SessionHomeTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Drops the "m" session class type before the two initializers run, so the registrations in
    // force for this test are the ones they make now.
    RemoveSessionClassType("m");
    initializeZolGUIApplication();
    initializeZolGUImApplication();
    Use();
  }
  void TearDown() override {
    // The static hook captures this, which dies with the fixture, so it must be cleared before
    // another test could make a module.
    TTestHomeMainModule::Setup = nullptr;
    ClearThreadVars();
  }

  // Installs App on the server and replaces the static module hook. The hook reads the fixture's
  // Setup only when a module is made, so a test may assign Setup after calling Use and still reach
  // the next module.
  void Use(const TestApplication& App = TestApplication()) {
    sessionapp::UseTestApplication(Env.Server, App);
    TTestHomeMainModule::Setup = [this](TTestHomeMainModule* M) {
      ++ModulesMade;
      if (Setup)
        Setup(M);
    };
  }

  // Sends one request straight to the server with no socket and returns the status and body.
  // Headers default to none.
  routetest::Answer Get(const std::string& Target,
                        std::vector<std::pair<std::string, std::string>> Headers = {}) {
    routetest::Request r;
    r.target = Target;
    r.headers = std::move(Headers);
    return routetest::Send(Env.Server, r);
  }

  // The session of this id; the tests run their requests on this thread, so nothing purges it
  // meanwhile.
  TZolGUISession* Session(const String& Id) {
    // Holds the list lock only while searching and returns the match after unlocking. The result
    // is null when no session has the id or when the match is not a TZolGUISession.
    Env.Sessions->Lock();
    TZolGUISession* found = nullptr;
    for (ManagedSession* s : Env.Sessions->SessionList())
      if (s->SessionId() == Id)
        found = dynamic_cast<TZolGUISession*>(s);
    Env.Sessions->Unlock();
    return found;
  }

  // The session whose form the last request showed.
  TZolGUISession* LastShown() {
    // No form was shown, for example after a failed first request, so there is no session to name.
    if (ShownForms().empty())
      return nullptr;
    const String& shown = ShownForms().back();
    // Entries read "Class:SessionId", so the id is everything after the first colon;
    // "TTestHomeMainForm:abc" gives "abc".
    return Session(shown.substr(shown.find(':') + 1));
  }

  // The session made since the last call.
  TZolGUISession* Newcomer() {
    // Every id in the list is added to Known, and insert reports true only for ids not seen
    // before. The result is therefore the last unseen session in list order, and a second call
    // with no new session returns null.
    TZolGUISession* found = nullptr;
    Env.Sessions->Lock();
    for (ManagedSession* s : Env.Sessions->SessionList())
      if (Known.insert(s->SessionId()).second)
        found = dynamic_cast<TZolGUISession*>(s);
    Env.Sessions->Unlock();
    return found;
  }
  // Ids Newcomer has already reported; it keeps growing across the cases of one test.
  std::set<String> Known;

  // The only session of the server.
  TZolGUISession* OnlySession() {
    Env.Sessions->Lock();
    // Copies the list under the lock and checks its size after unlocking; zero or several sessions
    // give null.
    std::vector<ManagedSession*> list = Env.Sessions->SessionList();
    Env.Sessions->Unlock();
    return list.size() == 1 ? dynamic_cast<TZolGUISession*>(list[0]) : nullptr;
  }

  // The module's threads wait on this clock, which only the tests move.
  testsupport::ScopedManualClock Clock;
  // The server and its session manager, fresh for each test, so sessions from one test never reach
  // another.
  ServerWithManager Env;
  // Per-test callback run on each new main module before its page is built; empty unless a test
  // sets it.
  std::function<void(TTestHomeMainModule*)> Setup;
  int ModulesMade = 0;
};

// The start URL's parameters are split first, then each name and value decoded: an encoded "&"
// or "=" stays inside its value, and nothing is decoded twice.
TEST_F(SessionHomeTest, StartParametersAreSplitBeforeTheyAreDecoded) {
  // Each Wire text goes on the URL unchanged, and Text is what the parameter must hold after one
  // decoding. "a+b" shows a plus is not read as a space, "%252B" decodes once to "%2B", bad
  // escapes such as "%zz" and a lone "%" stay as they are, and "%01" and "%05" are dropped.
  const struct {
    const char* Wire;
    std::string Text;
  } cases[] = {
      {"a%26b%3Dc", "a&b=c"},
      {"a+b", "a+b"},
      {"%2B", "+"},
      {"%252B", "%2B"},
      {"100%25%20%zz%", "100% %zz%"},
      {"%E6%BC%A2%E5%AD%97", "\xE6\xBC\xA2\xE5\xAD\x97"},
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"a%01b%05c", "abc"},
  };
  std::string query;
  for (size_t i = 0; i < std::size(cases); ++i)
    query += (i ? "&v" : "v") + std::to_string(i) + "=" + cases[i].Wire;
  // Appends one more parameter whose encoded name holds an "="; it must stay a single parameter,
  // hence the count of cases plus one below.
  ASSERT_EQ(Get("/m?" + query + "&%6E%3D=x").status, 200);
  TZolGUISession* s = OnlySession();
  ASSERT_NE(s, nullptr);
  plat::TStringList* parameters = s->ZolGUIApplication()->Parameters();
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(parameters->Values("v" + std::to_string(i)), cases[i].Text) << cases[i].Wire;
  EXPECT_EQ(parameters->Count(), int(std::size(cases)) + 1);
}

TEST_F(SessionHomeTest, FirstRequestForMobileShowsTheMainFormOverTheModulesDefaults) {
  // "/m" is the mobile entry. The query and cookie carry encoded spaces to show both are decoded.
  routetest::Answer a = Get("/m?a=1&b=x%20y", {{"Cookie", "k=v%20w"}, {"Accept-Language", "de"}});
  EXPECT_EQ(a.status, 200);
  TZolGUISession* s = OnlySession();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->IsMobileSession());
  // No login form class is set up, so the single form shown is the main form.
  ASSERT_EQ(ShownForms(), std::vector<std::string>{"TTestHomeMainForm:" + s->SessionId()});

  TZolGUIApplication* app = s->ZolGUIApplication();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->ZolSession(), s);
  EXPECT_EQ(app->RemoteAddress(), "10.0.0.1");
  // The parameters come back decoded and joined with "&".
  EXPECT_EQ(app->Parameters()->DelimitedText(), "a=1&b=x y");
  EXPECT_EQ(app->Cookies()->GetCookie("k"), "v w");

  // The module was read from its form text (its OnCreate ran) over the defaults.
  auto* module = plat::ObjectAs<TTestHomeMainModule>(s->ZolMainModule());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->CreatedEvents, 1);
  EXPECT_EQ(module->ZolApplication(), app);
  EXPECT_EQ(app->ZolMainModule(), module);
  // "[Auto]" is the locale the module keeps when nothing sets one.
  EXPECT_EQ(module->ExtLocale(), "[Auto]");
  EXPECT_EQ(module->MainFormClass(), sessionapp::TTestHomeMainForm::StaticClass());
  ASSERT_NE(module->MainForm(), nullptr);
  EXPECT_EQ(module->MainForm()->Owner(), app);
  EXPECT_EQ(module->LoginForm(), nullptr);

  // The locale the browser asked for stays while the module's is automatic; the mobile session
  // takes the touch theme.
  EXPECT_EQ(s->Language(), "de");
  EXPECT_EQ(s->Theme(), "triton");
  EXPECT_FALSE(s->RTL());
  EXPECT_TRUE(s->SessionInited());
  EXPECT_FALSE(s->WaitLogin());
  EXPECT_FALSE(s->LoginFormCreated());
  EXPECT_FALSE(s->IsRecording());
  EXPECT_FALSE(app->Cookies()->IsAjax());
  // No session id cookie is set unless the one-per-PC restriction is on, as the cookie test below
  // checks.
  EXPECT_EQ(app->Cookies()->GetCookie("ZOL_GUI_SESSION_ID"), "");

  // The desktop entry takes the desktop theme.
  Get("/");
  TZolGUISession* desktop = LastShown();
  ASSERT_NE(desktop, nullptr);
  EXPECT_FALSE(desktop->IsMobileSession());
  EXPECT_EQ(desktop->Theme(), "classic");
  EXPECT_EQ(ModulesMade, 2);
}

TEST_F(SessionHomeTest, LoginFormUnlessBeforeLoginHandlesIt) {
  struct Case {
    const char* Name;
    bool LoginClass;
    bool Handler;
    bool Handled;
    const char* Shown;
  };
  const Case cases[] = {
      {"no login form", false, false, false, "TTestHomeMainForm"},
      {"login form", true, false, false, "TTestHomeLoginForm"},
      {"login form, handler declines", true, true, false, "TTestHomeLoginForm"},
      {"login form, handler handles", true, true, true, "TTestHomeMainForm"},
      {"no login form, handler handles", false, true, true, "TTestHomeMainForm"},
  };
  // All cases share one fixture, so sessions pile up; the checks find each case's session through
  // LastShown rather than OnlySession.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TestApplication app;
    app.LoginForm = c.LoginClass;
    Use(app);
    TTestHomeMainModule* module = nullptr;
    // The hook reports the module made for this case and configures it before the login decision.
    // HandleLogin only matters in cases that attach the BeforeLogin handler.
    Setup = [&](TTestHomeMainModule* M) {
      module = M;
      M->HandleLogin = c.Handled;
      if (c.Handler)
        M->OnBeforeLogin = TZolBeforeLoginEvent(M, &TTestHomeMainModule::BeforeLogin);
    };
    Get("/m");
    TZolGUISession* s = LastShown();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(ShownForms().size(), 1u);
    EXPECT_EQ(ShownForms()[0], std::string(c.Shown) + ":" + s->SessionId());
    ASSERT_EQ(s->ZolMainModule(), module);
    // BeforeLogin runs once when attached, and only with a login form or not, as the last case
    // shows.
    EXPECT_EQ(module->BeforeLoginCalls, c.Handler ? 1 : 0);
    if (c.Handler) {
      EXPECT_EQ(module->BeforeLoginSender, s);
    }
    // A login wait, a created login form and a missing main form all go together; a handled login
    // or no login class gives the main form and no wait.
    const bool login = std::string(c.Shown) == "TTestHomeLoginForm";
    EXPECT_EQ(s->WaitLogin(), login);
    EXPECT_EQ(s->LoginFormCreated(), login);
    EXPECT_EQ(module->LoginForm() != nullptr, login);
    EXPECT_EQ(module->MainForm() != nullptr, !login);
    EXPECT_TRUE(s->SessionInited());
  }
}

TEST_F(SessionHomeTest, FirstRequestFailsWithoutWhatTheApplicationNeeds) {
  struct Case {
    const char* Name;
    TestApplication App;
    const char* Target;
    const char* Message;
    // Whether the failing first request still got as far as creating the application object.
    bool ApplicationMade;
    // Whether the page loaded again, with the server put right, builds the application: the
    // form classes are the session's from its start.
    bool Recovers;
  };
  TestApplication noMainForm;
  noMainForm.MainForm = nullptr;
  TestApplication noModule;
  noModule.MainModule = false;
  TestApplication bareForm;
  bareForm.MainForm = sessionapp::TTestBareForm::StaticClass();
  const Case cases[] = {
      {"no main form class", noMainForm, "/m", "Application MainForm not found.", false, false},
      {"no main module class", noModule, "/m", "ZolServerInstance.MainModuleClass = nil", true, true},
      {"recording not allowed", TestApplication(), "/m?_SREC=1", "Session record option is not enabled.",
       true, true},
      {"form class without class operations", bareForm, "/m",
       "Form class TTestBareForm cannot be shown: it has no web instance.", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Use(c.App);
    // The failure message comes back in the body, no form is shown, and a session was still
    // created and left uninited.
    routetest::Answer a = Get(c.Target);
    EXPECT_NE(a.body.find(c.Message), std::string::npos) << a.body;
    EXPECT_TRUE(ShownForms().empty());
    TZolGUISession* s = Newcomer();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ZolGUIApplication() != nullptr, c.ApplicationMade);
    EXPECT_FALSE(s->SessionInited());

    // Puts the default application back before reloading the failed session by its id.
    Use();
    a = Get("/m?_S_ID=" + s->SessionId());
    // The reload reuses the existing session instead of making another.
    EXPECT_EQ(Newcomer(), nullptr);
    // For these cases the session keeps the form classes it started with, so the reload fails with
    // the same message.
    if (!c.Recovers) {
      EXPECT_NE(a.body.find(c.Message), std::string::npos) << a.body;
      continue;
    }
    ASSERT_EQ(ShownForms().size(), 1u);
    EXPECT_EQ(ShownForms()[0], "TTestHomeMainForm:" + s->SessionId());
    ASSERT_NE(s->ZolMainModule(), nullptr);
    EXPECT_EQ(s->ZolGUIApplication()->ZolMainModule(), s->ZolMainModule());
    EXPECT_TRUE(s->SessionInited());
  }
}

TEST_F(SessionHomeTest, ReloadWithMainFormRebuildsInTheSameSessionAndFolder) {
  Get("/m");
  TZolGUISession* s = OnlySession();
  ASSERT_NE(s, nullptr);
  const String id = s->SessionId();
  // The sequence folder ends in "_SEQ/" inside the session's folder; stripping it gives the
  // session folder, for example ".../<id>/_SEQ/" gives ".../<id>/".
  const String seq = s->SeqCacheFolder();
  const String folder = seq.substr(0, seq.size() - String("_SEQ/").size());
  ASSERT_TRUE(plat::EndsStr("/" + id + "/", folder)) << folder;
  {
    // Leaves one answer file in the session folder and one in the sequence folder, so the reload
    // can be seen to empty both.
    std::ofstream(folder + "answer.js") << "x";
    std::ofstream(seq + "1.js") << "y";
  }
  ASSERT_EQ(sessionapp::LiveForms(), 1);

  Get("/m?_S_ID=" + id);
  ASSERT_EQ(OnlySession(), s);
  EXPECT_EQ(s->SessionId(), id);
  // The reload of a main form built a second module in the same session.
  EXPECT_EQ(ModulesMade, 2);
  EXPECT_EQ(ShownForms(), (std::vector<std::string>{"TTestHomeMainForm:" + id, "TTestHomeMainForm:" + id}));
  // The old page's form went with its application object.
  EXPECT_EQ(sessionapp::LiveForms(), 1);
  ASSERT_NE(s->ZolMainModule(), nullptr);
  EXPECT_NE(s->ZolMainModule()->MainForm(), nullptr);
  EXPECT_EQ(s->ZolGUIApplication()->ZolMainModule(), s->ZolMainModule());

  // The folder stays the session's, emptied of the old page's answers, and is not queued for
  // erasing.
  EXPECT_FALSE(plat::FileExists(folder + "answer.js"));
  EXPECT_FALSE(plat::FileExists(seq + "1.js"));
  EXPECT_TRUE(plat::DirectoryExists(seq));
  // A count of zero means the reload never put the session folder on the server's list of folders
  // to erase.
  EXPECT_EQ(Env.Server->ServerStats()->PeakFoldersInGarbage(), 0);
  // NewCacheFolder runs in the session's thread scope, as during a request, and must give a folder
  // under the session's own folder.
  s->RunInThreadScope([&] {
    String url;
    const String made = Env.Server->NewCacheFolder("", url);
    EXPECT_TRUE(plat::StartsStr(folder, made)) << made;
    EXPECT_TRUE(plat::DirectoryExists(made));
  });
}

TEST_F(SessionHomeTest, ReloadWithOnlyTheLoginFormKeepsApplicationAndModule) {
  TestApplication app;
  app.LoginForm = true;
  Use(app);
  Get("/m");
  TZolGUISession* s = OnlySession();
  ASSERT_NE(s, nullptr);
  TZolGUIApplication* application = s->ZolGUIApplication();
  TZolGUIMainModule* module = s->ZolMainModule();

  Get("/m?_S_ID=" + s->SessionId());
  // With only the login form shown, the reload builds no new module and keeps both the application
  // and the module.
  EXPECT_EQ(ModulesMade, 1);
  EXPECT_EQ(s->ZolGUIApplication(), application);
  EXPECT_EQ(s->ZolMainModule(), module);
  // The first login form lives on beside the new one.
  EXPECT_EQ(sessionapp::LiveForms(), 2);
  EXPECT_EQ(ShownForms(), (std::vector<std::string>{"TTestHomeLoginForm:" + s->SessionId(),
                                                    "TTestHomeLoginForm:" + s->SessionId()}));
}

TEST_F(SessionHomeTest, RecordingHoldsEveryRequestWithoutCredentials) {
  // Recording requests fail without this option, as the failing-first-request test shows.
  Env.Server->SetOptions(Env.Server->Options() + TZolServerOptions{soAllowSessionRecording});
  // Credentials in both authorization headers and the session cookie must not reach the recording
  // file; X-Test is a plain header that must be kept as it is.
  const std::vector<std::pair<std::string, std::string>> headers = {
      {"Authorization", "Basic dXNlcjpwYXNz"},
      {"Proxy-Authorization", "Basic cHJveHk6cHc="},
      {"Cookie", "a=1; ZOL_GUI_SESSION_ID=secret-id; b=2"},
      {"X-Test", "v"}};
  // "_SREC=1" starts the recording, and "_FNAME" names its file in the records folder with ".urc"
  // added.
  Get("/m?_SREC=1&_FNAME=rec1", headers);
  TZolGUISession* s = OnlySession();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->IsRecording());
  const String records = plat::IncludeTrailingPathDelimiter(Env.Server->StartPath()) + "records/";
  EXPECT_EQ(s->RecordFileName(), records + "rec1.urc");

  // A reload posting a body is recorded as well.
  routetest::Request post;
  post.method = "POST";
  post.target = "/m?_S_ID=" + s->SessionId() + "&x=1";
  post.headers = headers;
  post.headers.push_back({"Content-Type", "text/plain"});
  post.body = "p=1";
  // A POST with a body to the same session; the two shown forms below confirm it was served as a
  // reload.
  routetest::Send(Env.Server, post);
  ASSERT_EQ(ShownForms().size(), 2u);

  const String text = readFile(records + "rec1.urc");
  for (const char* secret : {"dXNlcjpwYXNz", "cHJveHk6cHc=", "secret-id"})
    EXPECT_EQ(text.find(secret), String::npos) << secret;
  // The real session id and secret must appear nowhere in the file; the records use placeholders
  // instead.
  EXPECT_EQ(text.find(s->SessionId()), String::npos);
  EXPECT_EQ(text.find(s->Secret()), String::npos);

  const std::vector<String> got = lines(text);
  // Two records, each from "@@@R" to "@@@E" and an empty line.
  std::vector<std::vector<String>> snaps;
  // Each record starts at "@@@R", and a line before the first marker fails the check below.
  for (const String& line : got) {
    if (line == "@@@R")
      snaps.emplace_back();
    ASSERT_FALSE(snaps.empty()) << line;
    snaps.back().push_back(line);
  }
  ASSERT_EQ(snaps.size(), 2u) << text;
  // The second line of each record is a time of day with milliseconds.
  const std::regex time(R"(\d\d:\d\d:\d\d\.\d\d\d)");
  struct Expected {
    const char* Method;
    const char* Query;
    const char* Body; // null: none
    const char* Cookie;
  };
  // The cookie lines keep the other cookies but replace the session id, and the POST's cookie line
  // also carries a ZOL_SK_ cookie built from the id and secret placeholders. "cD0x" is how the
  // posted body "p=1" appears in the file.
  const Expected expected[] = {
      {"GET", "_SREC=1&_FNAME=rec1", nullptr, "Cookie: a=1; ZOL_GUI_SESSION_ID=@@@SESSION_ID@@@; b=2"},
      {"POST", "_S_ID=@@@SESSION_ID@@@&x=1", "cD0x",
       "Cookie: a=1; ZOL_GUI_SESSION_ID=@@@SESSION_ID@@@; b=2; "
       "ZOL_SK_@@@SESSION_ID@@@=@@@SESSION_SECRET@@@"}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const std::vector<String>& r = snaps[i];
    // Layout: "@@@R", time, method, document, "@@@P", query, "@@@H", headers up to the next "@@@"
    // line, then an optional "@@@D" with the body, "@@@E" and an empty line.
    ASSERT_GE(r.size(), 8u);
    EXPECT_TRUE(std::regex_match(r[1], time)) << r[1];
    EXPECT_EQ(r[2], expected[i].Method);
    EXPECT_EQ(r[3], "/m");
    EXPECT_EQ(r[4], "@@@P");
    EXPECT_EQ(r[5], expected[i].Query);
    EXPECT_EQ(r[6], "@@@H");
    const auto headersEnd =
        std::find_if(r.begin() + 7, r.end(), [](const String& l) { return l.starts_with("@@@"); });
    const std::vector<String> headerLines(r.begin() + 7, headersEnd);
    // Each expected header line must be among the headers; other lines may sit beside them.
    for (const char* line :
         {"Authorization: @@@AUTHORIZATION@@@", "Proxy-Authorization: @@@PROXY_AUTHORIZATION@@@",
          expected[i].Cookie, "X-Test: v"})
      EXPECT_NE(std::find(headerLines.begin(), headerLines.end(), line), headerLines.end()) << line;
    std::vector<String> tail(headersEnd, r.end());
    if (expected[i].Body)
      EXPECT_EQ(tail, (std::vector<String>{"@@@D", expected[i].Body, "@@@E", ""}));
    else
      EXPECT_EQ(tail, (std::vector<String>{"@@@E", ""}));
  }
}

// A recording is played back request by request, so the events after the start page are in it,
// each once, in the order the session ran them.
TEST_F(SessionHomeTest, RecordingHoldsEveryEventOfTheSessionInItsOrder) {
  Env.Server->SetOptions(Env.Server->Options() + TZolServerOptions{soAllowSessionRecording});
  Get("/m?_SREC=1&_FNAME=events");
  TZolGUISession* s = OnlySession();
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->IsRecording());
  // The header marks the event requests as Ajax.
  const std::vector<std::pair<std::string, std::string>> ajax = {{"X-Requested-With", "XMLHttpRequest"}};
  const std::vector<std::string> events = {"Obj=O1&Evt=vpsize&width=375&height=667", "Obj=O1&Evt=resize",
                                           "Obj=O2&Evt=click&x=1"};
  for (size_t i = 0; i < events.size(); ++i)
    Get(testsupport::EventTarget(s->SessionId(), events[i] + "&_seq_=" + std::to_string(i), "/m"), ajax);

  // Read back: one record per request, each with its method, document and query.
  const String text = readFile(s->RecordFileName());
  // The session's id must not appear anywhere in the recording.
  EXPECT_EQ(text.find(s->SessionId()), String::npos);
  struct Record {
    String Method, Document, Query;
  };
  std::vector<Record> records;
  const std::vector<String> got = lines(text);
  // Fields are read by their offset from "@@@R": method at +2, document at +3 and query at +5. The
  // assert keeps +5 within the lines.
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] == "@@@R") {
      ASSERT_LT(i + 5, got.size());
      EXPECT_EQ(got[i + 4], "@@@P");
      records.push_back({got[i + 2], got[i + 3], got[i + 5]});
    }
  // The start page plus one record per event, with none missing or repeated.
  ASSERT_EQ(records.size(), 1 + events.size()) << text;
  EXPECT_EQ(records[0].Document, "/m");
  EXPECT_EQ(records[0].Query, "_SREC=1&_FNAME=events");
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(events[i]);
    EXPECT_EQ(records[i + 1].Method, "GET");
    EXPECT_EQ(records[i + 1].Document, "/m/HandleEvent");
    // The session id is replaced by its placeholder and "IsEvent=1" is added before the event's
    // own fields.
    EXPECT_EQ(records[i + 1].Query,
              "_S_ID=@@@SESSION_ID@@@&IsEvent=1&" + events[i] + "&_seq_=" + std::to_string(i));
  }
}

TEST_F(SessionHomeTest, RecordingNamesOnlyAPlainFileInsideTheRecordsFolder) {
  Env.Server->SetOptions(Env.Server->Options() + TZolServerOptions{soAllowSessionRecording});
  const String records = plat::IncludeTrailingPathDelimiter(Env.Server->StartPath()) + "records/";
  struct Case {
    const char* Param; // the raw text after "_FNAME="; null: no parameter
    const char* Name;  // null: the default name
  };
  // Any name that could leave the folder, has a path separator, a leading dot, ".." or a NUL, or
  // is missing falls back to the default name. "x" gains ".urc", while "x.urc" and "my_rec-1.v2"
  // stay as given.
  const Case cases[] = {
      {"../x", nullptr},  {"%2E%2E%2Fx", nullptr}, {"/etc/passwd", nullptr},
      {"a/b", nullptr},   {"a\\b", nullptr},       {"..", nullptr},
      {".", nullptr},     {".hidden", nullptr},    {"", nullptr},
      {nullptr, nullptr}, {"x..urc", nullptr},     {"a%00b", nullptr},
      {"x.urc", "x.urc"}, {"x", "x.urc"},          {"my_rec-1.v2", "my_rec-1.v2"},
  };
  const std::regex defaultName(R"(servertest-\d\d-\d\d-\d{4}-\d\d-\d\d-\d\d\.urc)");
  // Each case starts a new session, and its file must lie directly in the records folder and
  // exist.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Param ? c.Param : "(none)");
    Get(c.Param ? String("/m?_SREC=1&_FNAME=") + c.Param : String("/m?_SREC=1"));
    TZolGUISession* s = LastShown();
    ASSERT_NE(s, nullptr);
    const String file = s->RecordFileName();
    ASSERT_TRUE(plat::StartsStr(records, file)) << file;
    const String name = file.substr(records.size());
    if (c.Name)
      EXPECT_EQ(name, c.Name);
    else
      EXPECT_TRUE(std::regex_match(name, defaultName)) << name;
    EXPECT_TRUE(plat::FileExists(file));
  }
  // No case wrote a file next to the records folder.
  EXPECT_FALSE(plat::FileExists(plat::IncludeTrailingPathDelimiter(Env.Server->StartPath()) + "x"));
  EXPECT_FALSE(plat::FileExists(plat::IncludeTrailingPathDelimiter(Env.Server->StartPath()) + "x.urc"));

  // A recording of a name that is there already starts the file anew.
  std::ofstream(records + "again.urc") << "old\n";
  Get("/m?_SREC=1&_FNAME=again");
  EXPECT_TRUE(plat::StartsStr("@@@R\n", readFile(records + "again.urc")));
}

TEST_F(SessionHomeTest, OnePerPCSessionsCarryTheirIdInACookie) {
  struct Case {
    TZolSessionRestrict Restrict;
    bool Cookie;
  };
  // Only the one-per-PC restriction sets the session id cookie, with path "/".
  const Case cases[] = {{srNone, false}, {srOnePerIP, false}, {srOnePerPC, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Restrict));
    Env.Server->ServerLimits()->SetSessionRestrict(c.Restrict);
    Get("/m");
    TZolGUISession* s = LastShown();
    ASSERT_NE(s, nullptr);
    TZolGUICookies* jar = s->ZolGUIApplication()->Cookies();
    EXPECT_EQ(jar->GetCookie("ZOL_GUI_SESSION_ID"), c.Cookie ? s->SessionId() : "");
    if (c.Cookie) {
      ASSERT_NE(jar->Cookies("ZOL_GUI_SESSION_ID"), nullptr);
      EXPECT_EQ(jar->Cookies("ZOL_GUI_SESSION_ID")->Path, "/");
    }
  }
  // Puts the restriction back to its default after the loop.
  Env.Server->ServerLimits()->SetSessionRestrict(srNone);
}

TEST_F(SessionHomeTest, ModuleGivesLocaleDirectionAndMessages) {
  struct Case {
    const char* Locale;
    const char* Language;
  };
  const Case cases[] = {
      // An empty locale, like "[Auto]", leaves the browser's language.
      {"[Auto]", "de"}, {"[AUTO]", "de"}, {"  fr  ", "fr"}, {"pt_BR", "pt_BR"}, {"", "de"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Locale);
    // The module's locale, direction and loading message are set before the session takes them
    // over.
    Setup = [&](TTestHomeMainModule* M) {
      M->SetExtLocale(c.Locale);
      M->SetRTL(true);
      M->ServerMessages()->SetLoadingMessage("Einen Moment");
    };
    Get("/m", {{"Accept-Language", "de"}});
    TZolGUISession* s = LastShown();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Language(), c.Language);
    EXPECT_TRUE(s->RTL());
    EXPECT_EQ(s->LoadingMsg(), "Einen Moment");
  }
}

TEST_F(SessionHomeTest, LogoutEndsOrRestartsTheSession) {
  struct Case {
    bool LoginForm;
    bool Restarted;
  };
  // Logout ends the session in both cases, but restarts it only when the application has a login
  // form.
  for (const Case& c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.LoginForm);
    TestApplication app;
    app.LoginForm = c.LoginForm;
    Use(app);
    Get("/m");
    TZolGUISession* s = LastShown();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->Terminated());
    // Logout runs inside the session's thread scope, as it would during a request.
    s->RunInThreadScope([&] { s->Logout(); });
    EXPECT_TRUE(s->Terminated());
    EXPECT_EQ(s->Restarted(), c.Restarted);
  }
}

TEST_F(SessionHomeTest, WebMonitorSessionShowsTheControlPanelByName) {
  TestApplication app;
  app.LoginForm = true;
  Use(app);
  // Without a login handler the monitor is opened from the machine itself only.
  const auto Get = [this](const std::string& Target) {
    routetest::Request r;
    r.target = Target;
    r.address = "127.0.0.1";
    return routetest::Send(Env.Server, r);
  };
  // Without the panel's class the monitor has no main form.
  if (plat::GetClass("TServerControlPanelForm"))
    GTEST_SKIP() << "the control panel of the framework is registered";
  routetest::Answer a = Get("/server");
  EXPECT_NE(a.body.find("Application MainForm not found."), std::string::npos) << a.body;
  // Even the failed monitor request counts as a monitor session.
  EXPECT_EQ(Env.Server->ServerStats()->ServerMonitorCnt(), 1);

  // The class is registered for this one request only, so later requests cannot find it by name.
  plat::RegisterClass(TServerControlPanelForm::StaticClass());
  Get("/server");
  plat::UnRegisterClass(TServerControlPanelForm::StaticClass());
  TZolGUISession* s = LastShown();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->ServerMonitor());
  // No login form for the monitor, whose own form asks for the password.
  EXPECT_EQ(ShownForms(), std::vector<std::string>{"TServerControlPanelForm:" + s->SessionId()});
  // The monitor session has this timeout; the clock advance below goes past it.
  EXPECT_EQ(s->SessionTimeout(), 60000);
  EXPECT_EQ(Env.Server->ServerStats()->ServerMonitorCnt(), 2);
  EXPECT_EQ(s->ZolMainModule()->MainForm()->ClassType(), TServerControlPanelForm::StaticClass());

  // With a login handler the monitor asks for the login form's class instead.
  PanelLogin login;
  // Attaching any handler makes the monitor ask for the login form's class, which is not
  // registered, so the request fails like the first one.
  Env.Server->OnControlPanelLogin = TZolControlPanelLoginEvent(&login, &PanelLogin::Check);
  a = Get("/server");
  Env.Server->OnControlPanelLogin = nullptr;
  EXPECT_NE(a.body.find("Application MainForm not found."), std::string::npos) << a.body;

  EXPECT_EQ(Env.Server->ServerStats()->ServerMonitorCnt(), 3);

  // The count goes with the sessions.
  Clock.Clock.Advance(61000);
  Env.Sessions->PurgeStaleSessions();
  // The count falls as the purged sessions are released, which need not happen before the purge
  // call returns, so the check waits for it.
  EXPECT_TRUE(testsupport::Eventually([&] { return Env.Server->ServerStats()->ServerMonitorCnt() == 0; }));
}

TEST_F(SessionHomeTest, LogLinesNameTheClientUnlessASourceIsGiven) {
  // The client also reports a chain of forwarded addresses; only the first entry is used.
  Get("/m", {{"X-Forwarded-For", "1.2.3.4, 5.6.7.8"}});
  TZolGUISession* s = LastShown();
  ASSERT_NE(s, nullptr);
  struct Case {
    const char* A;
    const char* B;
    const char* Line;
  };
  // With an empty second argument, the first argument is the message and the line is prefixed with
  // the remote address and the first forwarded one. With a second argument, the first becomes the
  // source in brackets.
  const Case cases[] = {
      {"first", "", "[10.0.0.1,1.2.3.4]:first"},
      {"Src", "second", "[Src]:second"},
  };
  for (const Case& c : cases)
    s->Log(c.A, c.B);
  for (const Case& c : cases)
    EXPECT_TRUE(Env.Logged(c.Line)) << c.Line;
}

TEST_F(SessionHomeTest, UniqueCountersAreFreedWithTheirList) {
  Get("/m");
  TZolGUISession* s = LastShown();
  ASSERT_NE(s, nullptr);
  // Counters are objects in the list; a null object must be handled as well when they are freed.
  s->UniqueCounterList()->AddObject("a", plat::NewObject<plat::TStringList>());
  s->UniqueCounterList()->AddObject("b", nullptr);
  // Frees every counter object and empties the list.
  s->FreeUniqueCounters();
  EXPECT_EQ(s->UniqueCounterList()->Count(), 0);
  // What is left at the end goes with the session (the leak check watches).
  s->UniqueCounterList()->AddObject("c", plat::NewObject<plat::TStringList>());
}

} // namespace
