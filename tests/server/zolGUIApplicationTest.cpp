/*
 * Checks the lifetime of the desktop and mobile GUI sessions. A first request routed through the
 * server module makes a session of the class registered for its path, together with an application
 * object, a sequence cache folder and a short first time-out. Other tests check the URL paths and
 * path info derived from the script, auxiliary and platform paths, and the editing of the pending
 * JavaScript response. They also cover the clean-up list, action dispatch to the application
 * object's forms, thread-scope save and restore, idle timers and ending by purge. The
 * SessionLifeTest fixture registers the framework's session classes before each test and frees
 * every session made through Make after clearing the thread variables.
 */
#include "server/zolGUIApplication.h"
#include "server/zolGUImApplication.h"

#include "server/RoutingTestSupport.h"
#include "server/SessionAppTestSupport.h"
#include "server/SessionTestSupport.h"
#include "support/FormSessionSide.h"

#include "bridge/ExtWendUtils.h"
#include "bridge/zolGUIJSUtils.h"
#include "components/session_classes.h"
#include "platform/http/RequestInfo.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ActnList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zol;
using sessiontest::ServerWithManager;

// Sessions whose current request a test sets, to read the paths they derive from it.
class TProbeSession : public TZolGUISession {
  PLAT_CLASS(TProbeSession, TZolGUISession)
public:
  // Writes the protected current request directly, so path info can be read without routing a
  // request. The test must set it back to null before it frees the request.
  void SetRequest(plat::TIdHTTPRequestInfo* Request) { FCurrentRequest = Request; }
};
// The mobile counterpart, so the mobile path-info rule can be compared with the desktop one for
// the same document.
class TProbemSession : public TZolGUImSession {
  PLAT_CLASS(TProbemSession, TZolGUImSession)
public:
  void SetRequest(plat::TIdHTTPRequestInfo* Request) { FCurrentRequest = Request; }
};
PLAT_IMPLEMENT_CLASS(TProbeSession, TZolGUISession)
PLAT_IMPLEMENT_CLASS(TProbemSession, TZolGUImSession)

// A form as the session's clean-up list and application object see it.
class TLevelForm : public plat::TComponent, public testsupport::TTestFormSessionSide {
  PLAT_CLASS(TLevelForm, plat::TComponent)
public:
  TZolContainer* GetWebForm() override { return nullptr; }
  TZolFont* GetFormFont() override { return nullptr; }
  bool IsMobileForm() override { return false; }
  // Only the action stored in Handles counts as handled, so a test chooses which form answers.
  bool FormUpdateAction(plat::TBasicAction* Action) override { return Action == Handles; }
  // Counts every call, including declined ones, so a test can see which forms were asked and where
  // the search stopped.
  bool FormExecuteAction(plat::TBasicAction* Action) override {
    ++Executed;
    return Action == Handles;
  }
  // The clean-up list reads this level. A form on -1 is kept, one on 0 is freed.
  int GetCurrentLevel() override { return Level; }

  int Level = 0;
  plat::TBasicAction* Handles = nullptr;
  int Executed = 0;
  // Shared with the test, so it can still be read after the form's memory is gone.
  std::shared_ptr<bool> Alive = std::make_shared<bool>(true);

protected:
  // Clears the flag before the inherited destruction runs, so any free through an owner or a
  // clean-up is seen.
  void Destroy() override {
    *Alive = false;
    inherited::Destroy();
  }
};
PLAT_IMPLEMENT_CLASS(TLevelForm, plat::TComponent)

// A server module with its session manager and the framework's session classes registered.
class SessionLifeTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Drops any earlier mapping for "m", so the registrations made by the two initializers below
    // are the ones in force for every test.
    RemoveSessionClassType("m");
    initializeZolGUIApplication();
    initializeZolGUImApplication();
    // Routes the server module's requests to the test application, so a sent request can create a
    // real session.
    sessionapp::UseTestApplication(Env.Server);
  }
  void TearDown() override {
    // Runs first, so no thread variable still points at a session freed in the loop.
    ClearThreadVars();
    for (TIdExtSession* s : Made)
      s->Free();
  }

  // Names each session "s" plus the number already made (s0, s1, …), so the ids stay unique within
  // a test. The fixture owns and frees them.
  template <class S> S* Make(const std::string& Address = "127.0.0.1") {
    auto* session =
        plat::NewObjectBy<S>(&ManagedSession::CreateInitialized, nullptr, String("s") + std::to_string(Made.size()),
                             Address);
    Made.push_back(session);
    return session;
  }

  std::vector<ManagedSession*> ListedSessions() {
    // The manager's own purge can change the list at any moment, so the copy is taken under its
    // lock.
    Env.Sessions->Lock();
    std::vector<ManagedSession*> list = Env.Sessions->SessionList();
    Env.Sessions->Unlock();
    return list;
  }

  ServerWithManager Env;
  std::vector<TIdExtSession*> Made;
};

TEST_F(SessionLifeTest, FirstRequestForMobileMakesMobileSessionWithItsApplicationObject) {
  EXPECT_EQ(GetSessionClassType("m"), TZolGUImSession::StaticClass());
  // The lookup ignores letter case and the slashes around the name, giving the same mobile class
  // as "m".
  EXPECT_EQ(GetSessionClassType("/M/"), TZolGUImSession::StaticClass());
  EXPECT_EQ(DesktopSessionClass(), TZolGUISession::StaticClass());

  routetest::Request r;
  // The query holds two parameters, one percent-encoded. The application object's parameters must
  // come out decoded and joined with "&".
  r.target = "/m?a=1&b=x%20y";
  r.address = "10.0.0.5";
  // The forwarded header lists two addresses with surrounding spaces. Only the first, trimmed,
  // becomes the forwarded IP, while the socket address stays the remote address.
  r.headers = {{"User-Agent", "Mozilla/5.0 (Windows NT 10.0; Trident/7.0; rv:11.0)"},
               {"X-Forwarded-For", " 1.2.3.4 , 5.6.7.8"}};
  routetest::Answer a = routetest::Send(Env.Server, r);
  EXPECT_EQ(a.status, 200);

  std::vector<ManagedSession*> list = ListedSessions();
  ASSERT_EQ(list.size(), 1u);
  auto* session = dynamic_cast<TZolGUImSession*>(list[0]);
  ASSERT_NE(session, nullptr);
  // Zero busy count shows the request released the session when it finished.
  EXPECT_EQ(session->BusyCount(), 0);
  EXPECT_TRUE(session->IsMobileSession());
  EXPECT_TRUE(session->IsIE());
  EXPECT_EQ(session->ForwardedIP(), "1.2.3.4");
  // The mobile session's URL path ends with its platform folder "m/". Method URIs are that path
  // plus the method name.
  EXPECT_EQ(session->GetURLPath(), "/m/");
  EXPECT_EQ(session->MethodURI("HandleEvent"), "/m/HandleEvent");
  TZolGUIApplication* app = session->ZolGUIApplication();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->ZolSession(), session);
  // The remote address is the connection's, not the forwarded one.
  EXPECT_EQ(app->RemoteAddress(), "10.0.0.5");
  EXPECT_EQ(app->Parameters()->DelimitedText(), "a=1&b=x y");
  // The sequence cache folder is created on disk and ends with the session id followed by "_SEQ/".
  EXPECT_TRUE(plat::DirectoryExists(session->SeqCacheFolder())) << session->SeqCacheFolder();
  EXPECT_TRUE(plat::EndsStr("/" + session->SessionId() + "/_SEQ/", session->SeqCacheFolder()))
      << session->SeqCacheFolder();
  // A session that never sent its first Ajax request goes after 30 seconds.
  EXPECT_EQ(session->SessionTimeout(), 30000);
  // The request left no session behind on the thread.
  EXPECT_EQ(ZolSession(), nullptr);
  EXPECT_EQ(ZolApplication(), nullptr);
  EXPECT_EQ(CurrentFCGIThread(), nullptr);

  // The cache URLs of the session begin with its URL path.
  session->RunInThreadScope([&] {
    EXPECT_EQ(ZolSession(), session);
    EXPECT_EQ(ZolApplication(), app);
    EXPECT_EQ(ZolWebSession(), static_cast<IZolWebSession*>(session));
    // Inside the session's scope the server's local cache URL starts with the session's URL path.
    EXPECT_TRUE(plat::StartsStr("/m/cache/", Env.Server->GetLocalCacheURL())) << Env.Server->GetLocalCacheURL();
  });

  // The desktop entry makes a desktop session; its start parameters are only those of "/".
  r.target = "/?q=2";
  r.headers = {{"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) Firefox/120.0"}};
  routetest::Send(Env.Server, r);
  list = ListedSessions();
  ASSERT_EQ(list.size(), 2u);
  // The manager lists sessions in creation order here, so the desktop one is second.
  auto* desktop = dynamic_cast<TZolGUISession*>(list[1]);
  ASSERT_NE(desktop, nullptr);
  EXPECT_FALSE(desktop->IsMobileSession());
  EXPECT_FALSE(desktop->IsIE());
  EXPECT_EQ(desktop->GetURLPath(), "/");
  EXPECT_EQ(desktop->MethodURI("HandleEvent"), "/HandleEvent");
  ASSERT_NE(desktop->ZolGUIApplication(), nullptr);
  EXPECT_EQ(desktop->ZolGUIApplication()->Parameters()->DelimitedText(), "q=2");
}

TEST_F(SessionLifeTest, UrlPathIsScriptPathAndServerPathWithPlatformFolder) {
  struct Case {
    const char* Script;
    const char* Aux;
    const char* Desktop;
    const char* Mobile;
  };
  // Script and auxiliary paths are joined with single slashes and always end in one. The mobile
  // session then adds "m/". For example, "/app" and "/x" give "/app/x/" and "/app/x/m/".
  const Case cases[] = {
      {"", "", "/", "/m/"},
      {"/app", "", "/app/", "/app/m/"},
      {"/app/", "", "/app/", "/app/m/"},
      {"/app", "/x", "/app/x/", "/app/x/m/"},
      {"", "/x/", "/x/", "/x/m/"},
  };
  TZolGUISession* d = Make<TZolGUISession>();
  TZolGUImSession* m = Make<TZolGUImSession>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Script) + "|" + c.Aux);
    // Both sessions get the same paths, so only the platform folder separates their results.
    for (TZolGUISession* s : std::vector<TZolGUISession*>{d, m}) {
      s->SetScriptPath(c.Script);
      s->SetAuxPath(c.Aux);
    }
    EXPECT_EQ(d->GetURLPath(), c.Desktop);
    EXPECT_EQ(m->GetURLPath(), c.Mobile);
    EXPECT_EQ(m->MethodURI("HandleEvent"), std::string(c.Mobile) + "HandleEvent");
  }
  EXPECT_EQ(d->GetPlatformPath(), "");
  EXPECT_EQ(m->GetPlatformPath(), "m");
}

TEST_F(SessionLifeTest, MobilePathInfoDropsTheSessionPrefix) {
  struct Case {
    const char* Document;
    const char* Mobile;
    const char* Desktop;
  };
  // The mobile session drops leading slashes and one whole leading "m" segment. "/mx" keeps its
  // text because "mx" is not that segment, and "/m/m/x" loses only the first "m". The desktop
  // session only drops a single leading slash: "//m//HandleEvent" becomes "/m//HandleEvent".
  const Case cases[] = {
      {"/m", "", "m"},
      {"m/", "", "m/"},
      {"/m/", "", "m/"},
      {"/m/HandleEvent", "HandleEvent", "m/HandleEvent"},
      {"//m//HandleEvent", "HandleEvent", "/m//HandleEvent"},
      {"/m/m/x", "x", "m/m/x"},
      {"/mx", "mx", "mx"},
      {"/", "", ""},
      {"/HandleEvent", "HandleEvent", "HandleEvent"},
  };
  auto* m = Make<TProbemSession>();
  auto* d = Make<TProbeSession>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Document);
    // The request is freed at the end of each pass, which is why both sessions drop it first.
    plat::TAutoFree<plat::TIdHTTPRequestInfo> request(plat::NewObject<plat::TIdHTTPRequestInfo>());
    request->SetDocument(c.Document);
    m->SetRequest(request.get());
    d->SetRequest(request.get());
    EXPECT_EQ(m->GetPathInfo(), c.Mobile);
    EXPECT_EQ(d->GetPathInfo(), c.Desktop);
    m->SetRequest(nullptr);
    d->SetRequest(nullptr);
  }
}

TEST_F(SessionLifeTest, SessionAnswersWhatComponentsAsk) {
  TZolGUISession* s = Make<TZolGUISession>();
  EXPECT_FALSE(s->NameAsId());
  // Ids are counted per session from 1 upward.
  EXPECT_EQ(s->NewId(), 1);
  EXPECT_EQ(s->NewId(), 2);
  EXPECT_FALSE(s->SyncMode());
  EXPECT_FALSE(s->AllowSynchronousOps());
  EXPECT_FALSE(s->ThemeBorderless());
  EXPECT_EQ(s->ThemeMenuBandHeight(), 26);
  EXPECT_EQ(s->ThemeDefaultEditHeight(), 22);
  EXPECT_FALSE(s->LastEventRec().Valid);

  EXPECT_FALSE(s->GetComponentAdded());
  s->SetComponentAdded(true);
  EXPECT_TRUE(s->GetComponentAdded());

  // Blocking disables nest as a counter. Two disables and one enable leave it at 1.
  s->DisableBlocking();
  s->DisableBlocking();
  s->EnableBlocking();
  EXPECT_EQ(s->BlockingDisabled(), 1);

  // The main module's synchronous option, the default without a module.
  EXPECT_EQ(s->SynchronousOptions(), syncDefault);
  auto* module = plat::CreateNewDataModule<TZolGUIMainModule>(nullptr);
  module->SetSynchronousOptions(syncLessSafe);
  // Ownership passes to the session, so the test frees neither the module nor its settings.
  s->SetZolMainModule(module); // the session frees it
  EXPECT_EQ(s->SynchronousOptions(), syncLessSafe);

  // Without an argument the target is "FRM_" followed by the session id. With one, the given name
  // replaces the id.
  EXPECT_EQ(s->CallbackTarget(), "FRM_" + s->SessionId());
  EXPECT_EQ(s->CallbackTarget("x"), "FRM_x");

  EXPECT_FALSE(s->GetTerminated());
  // The closing of the main form ends the session through the main module.
  module->SetTerminated(true);
  EXPECT_TRUE(s->GetTerminated());
  module->SetTerminated(false);
  EXPECT_FALSE(s->GetTerminated());
  // Terminate sets the session's own flag, independent of the module.
  s->Terminate();
  EXPECT_TRUE(s->GetTerminated());
  EXPECT_TRUE(s->Terminated());
  EXPECT_EQ(s->UserTerminateMessage(), "");
  s->Terminate("bye");
  EXPECT_EQ(s->UserTerminateMessage(), "bye");
}

TEST_F(SessionLifeTest, InternetExplorerIsToldByItsUserAgent) {
  struct Case {
    const char* Agent;
    bool IE;
  };
  // Either "MSIE" with that exact case or "Trident" marks Internet Explorer. Lower-case "msie" and
  // an empty agent do not.
  const Case cases[] = {
      {"Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1)", true},
      {"Mozilla/5.0 (compatible; MSIE 10.0; Windows Phone 8.0; IEMobile/10.0)", true},
      {"Mozilla/5.0 (Windows NT 10.0; Trident/7.0; rv:11.0) like Gecko", true},
      {"Mozilla/5.0 (Windows NT 10.0) Chrome/120.0 Safari/537.36", false},
      {"msie lower case", false},
      {"", false},
  };
  TZolGUISession* s = Make<TZolGUISession>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Agent);
    // Each call evaluates the agent again, so one session serves every case.
    s->InitPlatform(c.Agent);
    EXPECT_EQ(s->IsIE(), c.IE);
  }
}

TEST_F(SessionLifeTest, LibraryListIsTheSessionsOwnCopyOfTheGlobalOne) {
  // Names of this run only: the global list outlives the test.
  static int run = 0;
  const String suffix = std::to_string(++run);
  GlobalJSLibraryList()->Add("zz-global-before" + suffix, 3, false);
  TZolGUISession* s = Make<TZolGUISession>();
  GlobalJSLibraryList()->Add("zz-global-after" + suffix, 3, false);
  // The session copies the global list when it is made. An entry added to the global list after
  // that is not in the copy, and the session's own additions never reach the global list.
  EXPECT_GE(s->JSLibraryList()->IndexOf("zz-global-before" + suffix), 0);
  EXPECT_LT(s->JSLibraryList()->IndexOf("zz-global-after" + suffix), 0);
  s->JSLibraryList()->Add("zz-session-only" + suffix, 1, false);
  EXPECT_LT(GlobalJSLibraryList()->IndexOf("zz-session-only" + suffix), 0);
  EXPECT_NE(s->JSLibraryList(), GlobalJSLibraryList());
}

TEST_F(SessionLifeTest, AddJSEndsEveryStatement) {
  struct Case {
    const char* Before;
    const char* JS;
    const char* After;
  };
  // The statement is trimmed and a ";" is added unless it already ends in one. A bare comment is
  // appended as it is, and blank input adds nothing.
  const Case cases[] = {
      {"", "a()", "a();"},
      {"x;", "  a()  ", "x;a();"},
      {"", "a();", "a();"},
      {"", "/*c*/", "/*c*/"},
      {"x;", "   ", "x;"},
      {"", "", ""},
  };
  TZolGUISession* s = Make<TZolGUISession>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.JS);
    s->Response = c.Before;
    s->AddJS(c.JS);
    EXPECT_EQ(s->Response, c.After);
  }
}

TEST_F(SessionLifeTest, AfterCreateJSGoesToTheEndOfTheObjectsCreation) {
  const String eoc = GetEocMark("O1");
  struct Case {
    const char* Name;
    String Response;
    String Expected;
  };
  const Case cases[] = {
      {"created", "a=new X({/*O1*/});" + eoc + "b;", "a=new X({/*O1*/});JS;" + eoc + "b;"},
      {"no creation marker", "a=new X({});" + eoc, "a=new X({});" + eoc},
      {"no end mark", "a=new X({/*O1*/});b;", "a=new X({/*O1*/});b;"},
      {"end mark only before the marker", eoc + "a=new X({/*O1*/});", eoc + "a=new X({/*O1*/});"},
      {"empty response", "", ""},
  };
  TZolGUISession* s = Make<TZolGUISession>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    s->Response = c.Response;
    s->AfterCreateJS("O1", "JS;");
    EXPECT_EQ(s->Response, c.Expected);
  }
}

TEST_F(SessionLifeTest, RelocateObjectMovesACreationInFrontOfAnother) {
  // The mark that closes a declaration, as RelocateObject looks for it.
  const String end = "/*" + String(1, '\4') + "*/";
  const String declA = String(DeclareJS) + "A=new X({/*A*/})" + end;
  const String declB = String(DeclareJS) + "B=new Y({/*B*/})" + end;
  struct Case {
    const char* Name;
    String Response;
    String Expected;
  };
  // A's declaration, from its declare prefix through its end mark, is cut out and inserted just
  // before B's declaration. "p;"+declB+"q;"+declA+"r;" becomes "p;"+declA+declB+"q;r;". If A is
  // already first, or any part is missing, nothing changes.
  const Case cases[] = {
      {"B before A", "p;" + declB + "q;" + declA + "r;", "p;" + declA + declB + "q;r;"},
      {"A already first", declA + declB, declA + declB},
      {"no B", "p;" + declA, "p;" + declA},
      {"no A", declB + "/*A*/", declB + "/*A*/"},
      {"no marker of A after B", declB + String(DeclareJS) + "A=new X({})" + end,
       declB + String(DeclareJS) + "A=new X({})" + end},
      {"no end mark", declB + String(DeclareJS) + "A=new X({/*A*/})",
       declB + String(DeclareJS) + "A=new X({/*A*/})"},
  };
  TZolGUISession* s = Make<TZolGUISession>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    s->Response = c.Response;
    s->RelocateObject("A", "B");
    EXPECT_EQ(s->Response, c.Expected);
  }
}

TEST_F(SessionLifeTest, CleanupListFreesWhatIsNoLongerInUse) {
  TZolGUISession* s = Make<TZolGUISession>();
  auto* plain = plat::NewObject<TLevelForm>(nullptr); // counts as a form
  auto* component = plat::NewObject<plat::TComponent>(nullptr);
  auto* waiting = plat::NewObject<TLevelForm>(nullptr);
  waiting->Level = -1; // made on a level the session has not left
  auto plainAlive = plain->Alive;
  auto waitingAlive = waiting->Alive;
  // Adding the same form twice and adding null are ignored, so five calls list three components.
  s->AddToComponentCleanup(plain);
  s->AddToComponentCleanup(component);
  s->AddToComponentCleanup(plain);
  s->AddToComponentCleanup(waiting);
  s->AddToComponentCleanup(nullptr);
  EXPECT_EQ(s->CleanupCount(), 3);

  // Frees the plain form and the component that is no form. The form on level -1 stays listed.
  s->DoComponentCleanUp();
  EXPECT_FALSE(*plainAlive);
  EXPECT_TRUE(*waitingAlive);
  // The remaining form is freed with the session in TearDown.
  EXPECT_EQ(s->CleanupCount(), 1);
  // What still waits goes with the session.
}

TEST_F(SessionLifeTest, ActionsGoToTheFormsOfTheApplicationObject) {
  TZolGUISession* s = Make<TZolGUISession>();
  auto* action = plat::NewObject<plat::TBasicAction>(nullptr);
  // Without an application object no form can answer, so both calls report false.
  EXPECT_FALSE(s->ExecuteAction(action));
  EXPECT_FALSE(s->UpdateAction(action));

  routetest::Request r;
  r.target = "/";
  // A first request makes the application object of a session of the list.
  routetest::Send(Env.Server, r);
  std::vector<ManagedSession*> list = ListedSessions();
  ASSERT_EQ(list.size(), 1u);
  auto* session = static_cast<TZolGUISession*>(list[0]);
  TZolGUIApplication* app = session->ZolGUIApplication();
  ASSERT_NE(app, nullptr);
  // Forms owned by the application object are the ones asked, in creation order.
  auto* first = plat::NewObject<TLevelForm>(app);
  auto* second = plat::NewObject<TLevelForm>(app);
  auto* third = plat::NewObject<TLevelForm>(app);
  second->Handles = action;
  third->Handles = action;
  // The search stops at the first form that handles the action. The first form is asked and
  // declines, the second handles it, and the third is never asked.
  EXPECT_TRUE(session->ExecuteAction(action));
  EXPECT_EQ(first->Executed, 1);
  EXPECT_EQ(second->Executed, 1);
  EXPECT_EQ(third->Executed, 0);
  EXPECT_TRUE(session->UpdateAction(action));
  second->Handles = third->Handles = nullptr;
  // With no form handling the action, every form is asked and the session reports false.
  EXPECT_FALSE(session->ExecuteAction(action));
  // The action has no owner, so the test frees it.
  action->Free();
}

TEST_F(SessionLifeTest, TheBlankImageIsTheWidgetLibrarysOwnForTheCurrentSession) {
  ClearThreadVars();
  EXPECT_EQ(Env.Server->GetBlankImage(), "") << "outside a session";
  TZolGUISession* s = Make<TZolGUISession>();
  s->SetScriptPath("/app");
  SetThreadScope(s);
  // The JS path is the widget library's folder, starting with "ext-".
  ASSERT_EQ(s->GetJSPath().rfind("ext-", 0), 0u) << s->GetJSPath();
  // The image path joins the session's URL path, its JS path and the classic theme's tree image.
  EXPECT_EQ(Env.Server->GetBlankImage(),
            "/app/" + s->GetJSPath() + "build/classic/theme-classic/resources/images/tree/s.gif");
  // Leaves the thread without a session before the fixture frees it.
  ClearThreadVars();
}

TEST_F(SessionLifeTest, ThreadScopeIsSavedAndRestored) {
  TZolGUISession* a = Make<TZolGUISession>();
  TZolGUISession* b = Make<TZolGUISession>();
  ClearThreadVars();
  // With no application object current, format settings are the process-wide ones.
  EXPECT_EQ(&FormatSettings(), &plat::FormatSettings());

  SetThreadScope(a);
  EXPECT_EQ(ZolSession(), a);
  EXPECT_EQ(CurrentFCGIThread(), a);
  EXPECT_EQ(ZolApplication(), nullptr);

  // Receives the scope that was current before b became current, for a later restore.
  TZolThreadVarRecord saved;
  SetThreadScope(b, saved);
  EXPECT_EQ(ZolSession(), b);
  EXPECT_EQ(CurrentFCGIThread(), b);
  EXPECT_EQ(saved.ThrdVarGUISession, a);
  EXPECT_EQ(saved.CurrentThread, a);
  SetThreadScope(saved);
  EXPECT_EQ(ZolSession(), a);
  EXPECT_EQ(CurrentFCGIThread(), a);

  // Work in another session's scope gives the thread back as it was, also when it raises.
  EXPECT_THROW(b->RunInThreadScope([&] {
    EXPECT_EQ(ZolSession(), b);
    throw plat::Exception("x");
  }),
               plat::Exception);
  EXPECT_EQ(ZolSession(), a);
  EXPECT_EQ(CurrentFCGIThread(), a);

  SetThreadScope(nullptr);
  EXPECT_EQ(ZolSession(), nullptr);
  EXPECT_EQ(CurrentFCGIThread(), nullptr);

  // An application object is current from its creation until it goes.
  auto* app = plat::NewObject<TZolGUIApplication>(nullptr);
  EXPECT_EQ(ZolApplication(), app);
  // Its number formats are its own copy of the process-wide ones.
  EXPECT_EQ(&FormatSettings(), &app->FormatSettings());
  EXPECT_EQ(FmtSettings().DecimalSeparator, plat::FormatSettings().DecimalSeparator);
  app->Free();
  // Freeing it returns both the current application and the format settings to the process-wide
  // state.
  EXPECT_EQ(&FormatSettings(), &plat::FormatSettings());
  EXPECT_EQ(ZolApplication(), nullptr);
}

TEST_F(SessionLifeTest, EndingFreesApplicationObjectAndModuleAndCountsTheSession) {
  routetest::Request r;
  r.target = "/m";
  routetest::Send(Env.Server, r);
  std::vector<ManagedSession*> list = ListedSessions();
  ASSERT_EQ(list.size(), 1u);
  auto* session = static_cast<TZolGUISession*>(list[0]);
  TZolGUIApplication* app = session->ZolGUIApplication();
  ASSERT_NE(app, nullptr);
  auto* form = plat::NewObject<TLevelForm>(app);
  auto formAlive = form->Alive;
  ASSERT_NE(session->ZolMainModule(), nullptr);

  // Ending frees the application object and so the forms it owns, drops the main module, and
  // leaves the thread with no session or application.
  session->CleanUp();
  EXPECT_FALSE(*formAlive);
  EXPECT_EQ(session->ZolGUIApplication(), nullptr);
  EXPECT_EQ(session->ZolMainModule(), nullptr);
  EXPECT_EQ(ZolApplication(), nullptr);
  EXPECT_EQ(ZolSession(), nullptr);
}

} // namespace

namespace {

using testsupport::ScopedManualClock;

// The session classes of the framework, registered for one test.
struct FrameworkSessionClasses {
  // Does the same registration as the fixture, for tests that need their own clock and server.
  FrameworkSessionClasses() {
    RemoveSessionClassType("m");
    initializeZolGUIApplication();
    initializeZolGUImApplication();
  }
};

TEST(SessionTimers, IdleTimeAndElapsedTicksFollowTheIntervalClock) {
  // Declared before the server, so the server and its purge thread are destroyed while the manual
  // clock is still in force.
  ScopedManualClock clock;
  FrameworkSessionClasses classes;
  ServerWithManager env;
  auto* s = static_cast<TZolGUISession*>(
      env.Sessions->zolCreateUniqueSession("127.0.0.1", TZolGUISession::StaticClass()));
  // Released, as a finished request would leave it.
  s->ReleaseBusy();

  s->ResetIdleCounter();
  clock.Clock.Advance(300);
  // A timer event does not reset the idle count, so 300 plus 200 gives 500.
  s->AddIdleCounter(); // a timer event
  clock.Clock.Advance(200);
  EXPECT_EQ(s->IdleTimer(), 500u);
  s->ResetIdleCounter(); // a user event
  EXPECT_EQ(s->IdleTimer(), 0u);

  // Across the wrap of the 32-bit tick count the elapsed time stays small.
  clock.Clock.Set(0x100000005ull);
  EXPECT_EQ(TZolGUISession::TimePassed(0xFFFFFFF0u), 21u);
}

TEST(SessionEnding, SessionWithoutAjaxRequestGoesAfterThirtySecondsWithItsFolder) {
  ScopedManualClock clock;
  FrameworkSessionClasses classes;
  ServerWithManager env;
  sessionapp::UseTestApplication(env.Server);
  routetest::Request r;
  r.target = "/m";
  routetest::Send(env.Server, r);
  ASSERT_EQ(env.Sessions->Count(), 1);
  const String id = env.Sessions->AllSessionsList();
  String folder;
  {
    env.Sessions->Lock();
    auto* session = static_cast<TZolGUISession*>(env.Sessions->SessionList()[0]);
    folder = session->SeqCacheFolder();
    EXPECT_EQ(session->SessionTimeout(), 30000);
    env.Sessions->Unlock();
  }
  ASSERT_TRUE(plat::DirectoryExists(folder));

  // 29000 is still under the 30000 time-out, so the session stays.
  clock.Clock.Advance(29000);
  env.Sessions->PurgeStaleSessions();
  EXPECT_EQ(env.Sessions->Count(), 1);
  // 31000 in total passes the time-out.
  clock.Clock.Advance(2000);
  // The manager's own purge wakes with the clock too and may be ending the session while this
  // purge runs; either one ends it.
  EXPECT_TRUE(testsupport::Eventually([&] {
    env.Sessions->PurgeStaleSessions();
    return env.Sessions->Count() == 0;
  }));
  // The sequence cache folder is removed with the ended session, possibly on another thread, hence
  // the wait.
  EXPECT_TRUE(testsupport::Eventually([&] { return !plat::DirectoryExists(folder); })) << folder;
}

} // namespace
