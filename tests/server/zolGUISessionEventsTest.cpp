/*
 * Tests how a zolGUI session dispatches page events, counts idle time, runs its forms' render
 * phases, and turns errors into alerts or session endings, all through requests routed to a server
 * module. TEventForm notes each phase it runs in a process-wide journal and can write its label
 * into the answer, so each test compares the joined journal and the answer body with an expected
 * sequence. SetUp registers the main module class and its resource, the form creation ops and the
 * exception probe. Open then makes a session with a first page request and adds a main form if
 * there is none, plus a proxy "Known" whose events are journaled. The journal is cleared by SetUp,
 * by Open and before each checked step, so a check sees only what happened since then; the manual
 * clock drives idle time and shutdown waits.
 */
#include "server/zolGUIApplication.h"
#include "server/zolGUImApplication.h"

#include "bridge/BridgeTestSupport.h"
#include "server/RoutingTestSupport.h"
#include "server/ServerModuleTestSupport.h"
#include "server/SessionTestSupport.h"

#include "bridge/ExtWendUtils.h"
#include "components/session_classes.h"
#include "components/zolGUIUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Resources.h"
#include "server/zolGUIConst.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace zol;
using sessiontest::ServerWithManager;
using testsupport::ScopedManualClock;

// What the forms and the proxy of a test did, in order ("A:handle", "event:click").
std::vector<std::string>& Journal() {
  // One vector shared by every test in the process; nothing clears it except the explicit clear
  // calls in the fixture and tests.
  static std::vector<std::string> journal;
  return journal;
}

// Joins the entries with commas and no trailing separator, so {"A:handle","B:handle"} gives
// "A:handle,B:handle" and an empty journal gives "".
std::string JournalText() {
  std::string text;
  for (const std::string& entry : Journal())
    text += (text.empty() ? "" : ",") + entry;
  return text;
}

// A form that notes every render phase it runs; a writing form also puts its label into the
// answer whenever it renders, so a test sees which forms an answer holds.
class TEventForm : public plat::TComponent, public IZolForm {
  // Declares the class to the platform's class system, which StaticClass, CreateComponent and
  // ObjectAs in this file use.
  PLAT_CLASS(TEventForm, plat::TComponent)
public:
  // The IZolForm members that the tests do not probe return null, false, zero or empty values.
  TZolContainer* GetWebForm() override { return nullptr; }
  TZolFont* GetFormFont() override { return nullptr; }
  bool IsMobileForm() override { return false; }
  bool FormUpdateAction(plat::TBasicAction*) override { return false; }
  bool FormExecuteAction(plat::TBasicAction*) override { return false; }
  int GetCurrentLevel() override { return 0; }
  void DoBeforeHandle() override { note("before"); }
  // Notes the phase, writes the label only when a session is current, then runs OnHandle at most
  // once; std::exchange empties it before the call, so a render pass that repeats does not run the
  // callback again.
  void DoHandle() override {
    note("handle");
    // The expected bodies show each write as the label followed by a semicolon, so a form "A" adds
    // "A;".
    if (Writes && ZolSession())
      ZolSession()->AddJS(Label);
    if (auto once = std::exchange(OnHandle, nullptr))
      once();
  }
  void DoAfterHandle() override { note("after"); }
  void DoFinalHandle() override { note("final"); }
  void ClearSealed() override { note("clear"); }
  // Forms are created with the application object as owner, so the owner is the application.
  plat::TComponent* GetZolApplication() override { return Owner(); }
  void ShowForm() override {}
  TZolFormModes GetFormModes() override { return {}; }
  int GetModalResult() override { return 0; }
  void SetModalResult(int) override {}

  // Open renames the main form to "main" and turns Writes off, so answers hold only the added
  // forms' labels.
  std::string Label = "form";
  bool Writes = true;
  std::function<void()> OnHandle; // runs once, in the form's next DoHandle

protected:
  // Undoes the registration done by createWebInstance, but only while the owner is still a
  // TZolGUIApplication with a main module; a form handed to another owner is not unregistered
  // here.
  void Destroy() override {
    if (auto* app = plat::ObjectAs<TZolGUIApplication>(Owner()); app && app->ZolMainModule())
      app->ZolMainModule()->UnRegisterFormInstance(this);
    inherited::Destroy();
  }

private:
  // Entries read "Label:Phase", for example "A:before".
  void note(const char* Phase) { Journal().push_back(Label + ":" + Phase); }
};
PLAT_IMPLEMENT_CLASS(TEventForm, plat::TComponent)

class TEventMainForm : public TEventForm {
  // A distinct class, so the server can be given it as the main form class apart from the plain
  // forms.
  PLAT_CLASS(TEventMainForm, TEventForm)
};
PLAT_IMPLEMENT_CLASS(TEventMainForm, TEventForm)

class TEventsMainModule : public TZolGUIMainModule {
  // A subclass that SetUp makes the server's main module class; its streamed properties come from
  // the resource registered below.
  PLAT_CLASS(TEventsMainModule, TZolGUIMainModule)
};
PLAT_IMPLEMENT_CLASS(TEventsMainModule, TZolGUIMainModule)

void registerMainModuleResource() {
  // The bytes live in a static buffer, so the pointer handed to RegisterResource stays valid for
  // the process; a non-empty buffer means registration already ran, and later SetUp calls return
  // at once.
  static std::vector<uint8_t> binary;
  if (!binary.empty())
    return;
  plat::TAutoFree<plat::TStringStream> in(plat::NewObject<plat::TStringStream>(
      std::string("object EventsMainModule: TEventsMainModule\n  OldCreateOrder = False\nend\n")));
  plat::TAutoFree<plat::TMemoryStream> out(plat::NewObject<plat::TMemoryStream>());
  // Converts the textual object description into the binary stream form that is then registered.
  plat::ObjectTextToBinary(in.get(), out.get());
  binary.assign(out->Memory(), out->Memory() + out->Size());
  // Registered under the module class name written in upper case.
  plat::RegisterResource("TEVENTSMAINMODULE", binary.data(), binary.size());
}

// A form of the application object, registered with its main module as the form layer does.
plat::TComponent* createWebInstance(plat::TClass FormClass, plat::TComponent* AOwner) {
  // When the owner is not a TZolGUIApplication or has no main module yet, the form is returned
  // without being registered.
  plat::TComponent* form = plat::CreateComponent(FormClass, AOwner);
  if (auto* app = plat::ObjectAs<TZolGUIApplication>(AOwner); app && app->ZolMainModule())
    app->ZolMainModule()->RegisterFormInstance(form);
  return form;
}

// Only CreateWebInstance is set; SetUp attaches this table to TEventForm.
const TZolFormClassOps kEventFormOps{.CreateWebInstance = &createWebInstance};

// Records what the server's exception handler was given and answers Handle.
class ExceptionProbe : public plat::TObject {
  PLAT_CLASS(ExceptionProbe, plat::TObject)
public:
  // Empty constructor body used by NewObject.
  void Create() {}
  void Reset() {
    HandleIt = false;
    Calls = 0;
    LastSender = nullptr;
    LastClass.clear();
    LastMessage.clear();
  }
  // Rethrows the exception to read its platform class name and message; anything that is not a
  // plat::Exception is recorded as class "?" with an empty message, and Handled takes the value of
  // HandleIt.
  void Handle(TZolGUIMainModule* Sender, std::exception_ptr E, bool& Handled) {
    ++Calls;
    LastSender = Sender;
    try {
      std::rethrow_exception(E);
    } catch (const plat::Exception& e) {
      LastClass = e.ClassName();
      LastMessage = e.Message;
    } catch (...) {
      LastClass = "?";
    }
    Handled = HandleIt;
  }
  // When true, the probe reports the exception as handled; the "handled by the server" case shows
  // that no alert is added then.
  bool HandleIt = false;
  int Calls = 0;
  TZolGUIMainModule* LastSender = nullptr;
  std::string LastClass;
  std::string LastMessage;
};
PLAT_IMPLEMENT_CLASS(ExceptionProbe, plat::TObject)

// A server module with the framework's session classes, a main module class and a main form
// class; sessions opened by a first request with their main form and a registered proxy
// "Known" whose events go to the journal. The interval clock is a manual one.
class SessionEventsTest : public ::testing::Test {
protected:
  // Registration of the application classes, the resource and the form ops comes before the server
  // is given its module and form classes; the journal is cleared last.
  void SetUp() override {
    RemoveSessionClassType("m");
    initializeZolGUIApplication();
    initializeZolGUImApplication();
    registerMainModuleResource();
    SetZolFormClassOps(TEventForm::StaticClass(), &kEventFormOps);
    Env.Server->SetMainModuleClass(TEventsMainModule::StaticClass());
    Env.Server->SetMainFormClass(false, TEventMainForm::StaticClass());
    Env.Server->OnException = TZolExceptionEvent(FProbe.get(), &ExceptionProbe::Handle);
    Journal().clear();
  }
  void TearDown() override {
    // Detached first because FProbe is declared after Env and is freed before the server is.
    Env.Server->OnException.Clear();
    // Leaves no thread-bound state from this test for the next one.
    ClearThreadVars();
  }

  struct Opened {
    // Null when the first request produced no new session; callers then stop at their ASSERT.
    TZolGUISession* Session = nullptr;
    TEventForm* Main = nullptr;
    std::string Address;
  };

  // A new desktop session after its first page, with its main form and the proxy "Known".
  Opened Open() {
    // A snapshot of the ids before the request; the new session is the one listed afterwards whose
    // id is not in the snapshot.
    std::set<std::string> before;
    for (ManagedSession* s : Env.Listed())
      before.insert(s->SessionId());
    Opened o;
    o.Address = "10.0.1." + std::to_string(++FOpened);
    routetest::Request r;
    r.target = "/";
    r.address = o.Address;
    routetest::Send(Env.Server, r);
    for (ManagedSession* s : Env.Listed())
      if (!before.count(s->SessionId()))
        o.Session = static_cast<TZolGUISession*>(s);
    if (!o.Session)
      return o;
    TZolGUISession* session = o.Session;
    // The module, form and proxy are made inside the session's thread scope, so their creation
    // sees this session as the current one.
    session->RunInThreadScope([&] {
      TZolGUIApplication* app = session->ZolGUIApplication();
      // A first page that has not made them yet leaves it to the test.
      if (!session->ZolMainModule())
        session->SetZolMainModule(plat::NewObjectBy<TEventsMainModule>(
            static_cast<void (TZolGUIMainModule::*)(plat::TComponent*, plat::TComponent*)>(
                &TZolGUIMainModule::Create),
            nullptr, app));
      // A main form is made only when the module has none yet; createWebInstance registers it with
      // the module.
      if (!session->ZolMainModule()->MainForm())
        createWebInstance(TEventMainForm::StaticClass(), app);
      // The proxy is stored under the name "Known", and each event it gets is journaled as
      // "event:<name>".
      auto* proxy = sessiontest::TestProxy::New();
      proxy->OnEvent = [](const String& Event) { Journal().push_back("event:" + Event); };
      session->AddToGarbage("Known", proxy);
    });
    o.Main = static_cast<TEventForm*>(session->ZolMainModule()->MainForm());
    o.Main->Label = "main";
    o.Main->Writes = false;
    // Drops the phases run by the first page, so tests start with an empty journal.
    Journal().clear();
    return o;
  }

  // A form of the session's application object.
  static TEventForm* AddForm(TZolGUISession* Session, const std::string& Label) {
    // The form is created inside the thread scope, but its label is set only afterwards, so
    // anything it notes while being created carries "form".
    TEventForm* form = nullptr;
    Session->RunInThreadScope([&] {
      form = static_cast<TEventForm*>(
          createWebInstance(TEventForm::StaticClass(), Session->ZolGUIApplication()));
    });
    form->Label = Label;
    return form;
  }

  routetest::Answer Event(const Opened& O, const std::string& Query) {
    // Events come from the page's scripts; a request without their mark is a page request.
    routetest::Request r = routetest::EventRequest(O.Session->SessionId(), Query);
    // Sent from the same address that opened the session.
    r.address = O.Address;
    return routetest::Send(Env.Server, r);
  }

  // Declared before Env, so the manual clock exists before the server is built and is destroyed
  // after it.
  ScopedManualClock Clock;
  ServerWithManager Env;

private:
  plat::TAutoFree<ExceptionProbe> FProbe{plat::NewObject<ExceptionProbe>()};

protected:
  ExceptionProbe& Probe = *FProbe;

private:
  // Counter behind the distinct addresses of Open.
  int FOpened = 0;
};

// The journal of the main form rendering an answer, without its "before" phase.
const char* const kRendered = "main:handle,main:after,main:final,main:clear";

// The body expected when a click names an object that is not in the session's list; the event name
// is fixed to click.
String notFoundAlert(const String& Object) {
  return "try{}finally{alert(" +
         StrToJS("Event:click, Object: " + Object +
                 " not found in session list. It could be timed out, refresh page and try again.") +
         ");}";
}

TEST_F(SessionEventsTest, EventsForObjectsThatWentAreDroppedOrGoOnToTheDispatch) {
  struct Case {
    const char* Name;
    const char* Query;
    std::string Journal;
    String Body;
  };
  // Forms prepared and rendered, but no proxy dispatch.
  const std::string prepared = std::string("main:before,") + kRendered;
  // A registered object gets "before", its event, then the render. Ignored events, silent requests
  // and clicks whose origin is gone skip the before phase and the dispatch and only render. A
  // click on an unknown object whose origin is still registered, or with no origin, prepares and
  // renders and answers the not-found alert. A data event skips rendering: on "Known" it only
  // journals the event, while on an unknown object it answers "{[]}" with an empty journal.
  const Case cases[] = {
      {"click on a registered object", "Obj=Known&Evt=click",
       "main:before,event:click," + std::string(kRendered), ""},
      {"ignored event", "Obj=Nope&Evt=close", kRendered, ""},
      {"last ignored event of the list", "Obj=Nope&Evt=activeitemchange", kRendered, ""},
      {"ignored event on a registered object", "Obj=Known&Evt=close",
       "main:before,event:close," + std::string(kRendered), ""},
      {"silent request", "Obj=Nope&Evt=click&_a_=1", kRendered, ""},
      {"origin gone as well", "Obj=Nope&Evt=click&_uo_=Gone", kRendered, ""},
      {"origin still registered", "Obj=Nope&Evt=click&_uo_=Known", prepared, notFoundAlert("Nope")},
      {"click on an unknown object", "Obj=Nope&Evt=click", prepared, notFoundAlert("Nope")},
      {"data for an unknown object", "Obj=Nope&Evt=data", "", "{[]}"},
      {"data for a registered object", "Obj=Known&Evt=data", "event:data", ""},
      {"upload to a registered object", "Obj=Known&Evt=upload", "event:upload", ""},
  };
  Opened o = Open();
  ASSERT_NE(o.Session, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Journal().clear();
    routetest::Answer a = Event(o, c.Query);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(JournalText(), c.Journal);
    EXPECT_EQ(a.body, c.Body);
    // No case ends the session, not even those that answer the not-found alert.
    EXPECT_FALSE(o.Session->GetTerminated());
  }
}

TEST_F(SessionEventsTest, TimerAndIdleEventsAddToTheIdleTimeAndOthersResetIt) {
  struct Step {
    uint64_t Advance;
    const char* Query;
    uint32_t IdleTimer;
  };
  // Idle time is the clock time since the last resetting event. Timer events, events with idle=1
  // and requests with no event name let it grow, even when their object is unknown: 300, then
  // 300+200=500, 600, 700. A click or idle=0 sets it back to 0, and 25 ms with no request then
  // reads 25.
  const Step steps[] = {
      {0, "Obj=Known&Evt=click", 0},
      {300, "Obj=Known&Evt=timer", 300},
      {200, "Obj=Known&Evt=mousemove&idle=1", 500},
      {100, "Obj=Nope&Evt=timer", 600}, // dropped, but still idle time
      {100, "Obj=Known", 700},          // no event name: neither adds nor resets
      {50, "Obj=Known&Evt=click", 0},
      {40, "Obj=Known&Evt=keydown&idle=0", 0},
      {25, nullptr, 25},
  };
  Opened o = Open();
  ASSERT_NE(o.Session, nullptr);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Query ? s.Query : "(no request)");
    // Time passes first, so each request sees the whole step's advance.
    Clock.Clock.Advance(s.Advance);
    if (s.Query)
      Event(o, s.Query);
    EXPECT_EQ(o.Session->IdleTimer(), s.IdleTimer);
  }
}

TEST_F(SessionEventsTest, AnEventAfterTheMasterFormWentEndsTheSessionWithTheInvalidSessionMessage) {
  Opened o = Open();
  ASSERT_NE(o.Session, nullptr);
  TZolServerMessages* messages = o.Session->ZolMainModule()->ServerMessages();
  // Sets the message and template that the ending page is expected to use.
  messages->SetInvalidSessionMessage("The session lost its window.");
  messages->InvalidSessionTemplate()->SetText("<p>[###message###]</p>");

  Event(o, "Obj=Known&Evt=click");
  EXPECT_FALSE(o.Session->GetTerminated());
  // While the main form exists, an event leaves the session running and this message unused.
  EXPECT_NE(o.Session->TerminateMessage(), "The session lost its window.");

  // Freed inside the session's scope, so the module loses its master form before the next event.
  o.Session->RunInThreadScope([&] { o.Main->Free(); });
  ASSERT_EQ(o.Session->ZolMainModule()->MasterForm(), nullptr);
  Journal().clear();
  routetest::Answer a = Event(o, "Obj=Known&Evt=click");
  EXPECT_TRUE(o.Session->GetTerminated());
  EXPECT_EQ(o.Session->TerminateMessage(), "The session lost its window.");
  // The template's text comes back with a trailing "\r\n" added.
  EXPECT_EQ(o.Session->TerminateTemplate()->Text(), "<p>[###message###]</p>\r\n");
  // Nothing was dispatched and nothing rendered; the answer is the ending page of that message.
  EXPECT_EQ(JournalText(), "");
  // The body is the terminate page built from this message, the root path and this template.
  EXPECT_EQ(a.body,
            zolTerminateMsg("The session lost its window.", "/", "", o.Session->TerminateTemplate(), true));
}

TEST_F(SessionEventsTest, FormsRunTheirPhasesInOrderAndFormsMadeWhileRenderingAreInTheSameAnswer) {
  enum class Action { None, MakeC, FreeB, FreeBAndMakeC, FreeAInBefore };
  struct Case {
    const char* Name;
    Action A;
    const char* Journal;
    const char* Body;
  };
  // When A makes C during its handle phase, the handle phase runs again from the start with C
  // included, and every later phase covers C; the body therefore has the first pass "A;B;"
  // followed by "A;B;C;". Freeing B also repeats the handle phase, now without B.
  const Case cases[] = {
      {"nothing changes", Action::None,
       "main:before,A:before,B:before,event:click,main:handle,A:handle,B:handle,"
       "main:after,A:after,B:after,main:final,A:final,B:final,main:clear,A:clear,B:clear",
       "A;B;"},
      {"a form made while another renders", Action::MakeC,
       "main:before,A:before,B:before,event:click,main:handle,A:handle,B:handle,"
       "main:handle,A:handle,B:handle,C:handle,"
       "main:after,A:after,B:after,C:after,main:final,A:final,B:final,C:final,"
       "main:clear,A:clear,B:clear,C:clear",
       "A;B;A;B;C;"},
      {"a form freed while another renders", Action::FreeB,
       "main:before,A:before,B:before,event:click,main:handle,A:handle,main:handle,A:handle,"
       "main:after,A:after,main:final,A:final,main:clear,A:clear",
       "A;A;"},
      {"a form made while another went", Action::FreeBAndMakeC,
       "main:before,A:before,B:before,event:click,main:handle,A:handle,"
       "main:handle,A:handle,C:handle,"
       "main:after,A:after,C:after,main:final,A:final,C:final,main:clear,A:clear,C:clear",
       "A;A;C;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case opens its own session, so forms and callbacks of one case cannot reach the next.
    Opened o = Open();
    ASSERT_NE(o.Session, nullptr);
    TEventForm* a = AddForm(o.Session, "A");
    TEventForm* b = AddForm(o.Session, "B");
    TZolGUISession* session = o.Session;
    // Captures the session pointer by value, so the callback still works after this loop
    // iteration's locals change.
    auto makeC = [session] { AddForm(session, "C"); };
    switch (c.A) {
    case Action::MakeC:
      a->OnHandle = makeC;
      break;
    case Action::FreeB:
      a->OnHandle = [b] { b->Free(); };
      break;
    case Action::FreeBAndMakeC:
      a->OnHandle = [b, makeC] {
        b->Free();
        makeC();
      };
      break;
    default:
      break;
    }
    Journal().clear();
    routetest::Answer answer = Event(o, "Obj=Known&Evt=click");
    EXPECT_EQ(JournalText(), c.Journal);
    EXPECT_EQ(answer.body, c.Body);
  }
}

TEST_F(SessionEventsTest, FormsFreedOrHandedAwayDuringAPhaseAreSkipped) {
  Opened o = Open();
  ASSERT_NE(o.Session, nullptr);
  TEventForm* a = AddForm(o.Session, "A");
  TEventForm* b = AddForm(o.Session, "B");
  TZolGUIApplication* app = o.Session->ZolGUIApplication();
  // Calls the phase signals directly, without a request, to see one phase at a time.
  o.Session->RunInThreadScope([&] { app->SignalBeforeHandled(); });
  EXPECT_EQ(JournalText(), "main:before,A:before,B:before");

  // Freeing B during A's handle makes the handle phase repeat without B, and B is absent from all
  // later phases.
  a->OnHandle = [b] { b->Free(); };
  Journal().clear();
  o.Session->RunInThreadScope([&] { app->SignalHandled(); });
  EXPECT_EQ(JournalText(), "main:handle,A:handle,main:handle,A:handle,main:after,A:after,main:final,A:final,"
                           "main:clear,A:clear");

  // A form handed to another owner is no longer one of the application object's.
  TEventForm* c = AddForm(o.Session, "C");
  // Has no owner, so the test frees it itself at the end.
  auto* other = plat::NewObject<plat::TComponent>(nullptr);
  // Moving C to another owner during A's handle has the same effect as freeing it: the pass
  // repeats and C is never handled.
  a->OnHandle = [app, c, other] {
    app->RemoveComponent(c);
    other->InsertComponent(c);
  };
  Journal().clear();
  o.Session->RunInThreadScope([&] { app->SignalHandled(); });
  EXPECT_EQ(JournalText(), "main:handle,A:handle,main:handle,A:handle,main:after,A:after,main:final,A:final,"
                           "main:clear,A:clear");
  // Once C's owner is no longer the application object, its Destroy does not unregister it, so the
  // test unregisters it before freeing its new owner.
  o.Session->ZolMainModule()->UnRegisterFormInstance(c);
  other->Free();
}

TEST_F(SessionEventsTest, ErrorsOfAnEventBecomeAnAlertAfterTheAnswersStatements) {
  struct Case {
    const char* Name;
    std::function<void(TZolGUISession*)> Raise;
    bool HandledByServer;
    bool AlertsDisabled;
    String Response;
    String AlertString;
    bool Occurred;         // the request showed an exception
    const char* ServerSaw; // class:message, or "" when the server's handler was not asked
  };
  // A message gets a trailing dot when shown, and a message given with an exception replaces the
  // exception's text for the user, while the server's handler still sees the exception's own
  // message. An abort adds no alert and is not reported. A write error is shown as a general
  // storage message. A server that handles the error leaves the response unchanged, and disabled
  // alerts keep the text in AlertString instead.
  const plat::EConvertError convert("Bad value.");
  const plat::EAbort abort;
  const plat::EWriteError full("Stream write error on file \"/srv/cache/x\". No space left on device",
                               ENOSPC);
  const Case cases[] = {
      {"message only", [](TZolGUISession* s) { s->OnError(nullptr, "Object missing"); }, false, false,
       "try{a();}finally{alert(" + StrToJS("Object missing.") + ");}", "", true,
       "ZolErrorException:Object missing"},
      {"exception only", [&](TZolGUISession* s) { s->OnError(&convert, ""); }, false, false,
       "try{a();}finally{alert(" + StrToJS("Bad value.") + ");}", "", true, "EConvertError:Bad value."},
      {"exception with a message of its own",
       [&](TZolGUISession* s) { s->OnError(&convert, "Saving failed"); }, false, false,
       "try{a();}finally{alert(" + StrToJS("Saving failed.") + ");}", "", true, "EConvertError:Bad value."},
      {"abort", [&](TZolGUISession* s) { s->OnError(&abort, ""); }, false, false, "a();", "", false, ""},
      // The user is not shown the server's folders; the server's handler (and its log) is.
      {"a file that could not be stored", [&](TZolGUISession* s) { s->OnError(&full, ""); }, false, false,
       "try{a();}finally{alert(" +
           StrToJS("The server cannot store files right now. Please try again later.") + ");}",
       "", true, "EWriteError:Stream write error on file \"/srv/cache/x\". No space left on device"},
      {"handled by the server", [](TZolGUISession* s) { s->OnError(nullptr, "Object missing"); }, true, false,
       "a();", "", false, "ZolErrorException:Object missing"},
      {"alerts disabled", [](TZolGUISession* s) { s->OnError(nullptr, "Object missing"); }, false, true,
       "a();", "Object missing.", true, "ZolErrorException:Object missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Opened o = Open();
    ASSERT_NE(o.Session, nullptr);
    TZolGUISession* s = o.Session;
    Probe.Reset();
    Probe.HandleIt = c.HandledByServer;
    s->SetAlertDisabled(c.AlertsDisabled);
    s->RunInThreadScope([&] {
      // Seeds the response with a statement, so the test can see whether the alert wraps it in
      // try/finally or leaves it as it was.
      s->Response = "a();";
      c.Raise(s);
    });
    EXPECT_EQ(s->Response, c.Response);
    EXPECT_EQ(s->AlertString(), c.AlertString);
    EXPECT_EQ(s->ExceptionOccured(), c.Occurred);
    // The probe's class and message are compared only when the handler was called; otherwise the
    // expected value is "".
    EXPECT_EQ(Probe.Calls > 0 ? Probe.LastClass + ":" + Probe.LastMessage : "", c.ServerSaw);
    if (Probe.Calls > 0) {
      EXPECT_EQ(Probe.LastSender, s->ZolMainModule());
    }
    // Cleared before the session and its response are left behind by this case.
    s->Response.clear();
  }
}

TEST_F(SessionEventsTest, ExceptionLinesOfARequestAreShownAtItsEnd) {
  Opened o = Open();
  ASSERT_NE(o.Session, nullptr);
  TZolGUISession* s = o.Session;
  auto* named = plat::NewObject<plat::TComponent>(nullptr);
  named->SetName("Saver");
  auto* unnamed = plat::NewObject<plat::TComponent>(nullptr);
  struct Case {
    const char* Name;
    plat::TObject* Sender;
    const char* HeldAlert;
    const char* Line;
  };
  // A line reads "Name:Class:Message : context"; an unnamed sender drops the name, no sender drops
  // name and class, and an alert held back is appended directly after the message, so "Disk full"
  // with "Held." gives "Disk fullHeld.".
  const Case cases[] = {
      {"named sender", named, "", "Saver:TComponent:Disk full : while saving"},
      {"unnamed sender", unnamed, "", "TComponent:Disk full : while saving"},
      {"no sender", nullptr, "", "Disk full : while saving"},
      {"with an alert held back", nullptr, "Held.", "Disk fullHeld. : while saving"},
  };
  const std::exception_ptr error = std::make_exception_ptr(plat::EFCreateError("Disk full"));
  std::string lines;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Probe.Reset();
    // Showing the alert while alerts are disabled only keeps its text, and that text then goes
    // into the next exception line.
    if (*c.HeldAlert) {
      s->SetAlertDisabled(true);
      s->ShowAlert(c.HeldAlert);
      s->SetAlertDisabled(false);
    }
    s->AddException(c.Sender, error, "while saving");
    EXPECT_EQ(s->ExceptionChain()->Strings(s->ExceptionChain()->Count() - 1), c.Line);
    // AddException takes up the held alert, so AlertString is empty afterwards.
    EXPECT_EQ(s->AlertString(), "");
    // Each AddException calls the server's handler exactly once.
    EXPECT_EQ(Probe.Calls, 1);
    EXPECT_EQ(Probe.LastClass, "EFCreateError");
    // Builds the expected alert text: the lines joined with "\r\n".
    lines += (lines.empty() ? "" : "\r\n") + std::string(c.Line);
  }
  // Recording exception lines does not mark the request as having shown an exception.
  EXPECT_FALSE(s->ExceptionOccured());
  named->Free();
  unnamed->Free();

  // The next answer ends with them, after the forms rendered; then they are gone.
  routetest::Answer a = Event(o, "Obj=Known&Evt=click");
  // The lines come as one alert with a dot added, wrapped around an empty try because the main
  // form writes nothing.
  EXPECT_EQ(a.body, "try{}finally{alert(" + StrToJS(lines + ".") + ");}");
  // The chain is emptied once the answer has used it, so the following answer is empty.
  EXPECT_EQ(s->ExceptionChain()->Count(), 0);
  a = Event(o, "Obj=Known&Evt=click");
  EXPECT_EQ(a.body, "");
}

TEST_F(SessionEventsTest, AlertStatementsAreValidJavaScript) {
  struct Case {
    const char* Name;
    const char* Text;
    const char* Kept;
  };
  // A dot is added unless the text already ends with one, so an empty text becomes "."; quotes,
  // line breaks, tags, backslashes and non-ASCII characters are kept as they are, and StrToJS
  // escapes them in the statement.
  const Case cases[] = {
      {"plain", "Saved", "Saved."},
      {"ends with a dot", "Saved.", "Saved."},
      {"empty", "", "."},
      {"quotes and breaks", "He said \"no\"\r\nand 'left'", "He said \"no\"\r\nand 'left'."},
      {"closing script tag", "</script><b>x</b>", "</script><b>x</b>."},
      {"backslash and unicode", "C:\\temp \xE2\x80\xA8 \xC3\xA9", "C:\\temp \xE2\x80\xA8 \xC3\xA9."},
  };
  Opened o = Open();
  ASSERT_NE(o.Session, nullptr);
  TZolGUISession* s = o.Session;
  std::vector<std::pair<String, String>> scripts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // With alerts disabled the text is only kept; with them enabled the same call wraps the
    // current response in try/finally.
    s->SetAlertDisabled(true);
    s->ShowAlert(c.Text);
    EXPECT_EQ(s->AlertString(), c.Kept);
    s->SetAlertDisabled(false);
    s->Response = "var a=1;";
    s->ShowAlert(c.Text);
    EXPECT_EQ(s->Response, "try{var a=1;}finally{alert(" + StrToJS(c.Kept) + ");}");
    scripts.emplace_back(c.Name, s->Response);
    s->Response.clear();
  }
  // All collected statements are checked together, and an empty error report is expected.
  EXPECT_EQ(zoltest::NodeSyntaxErrors(scripts), "");
}

// The session goes only once no request of it is pending, or once the shutdown bound is spent.
TEST_F(SessionEventsTest, DestructionWaitsForPendingRequestsWithinTheShutdownBound) {
  struct Case {
    const char* Name;
    bool RequestLeaves;
  };
  const Case cases[] = {{"request leaves", true}, {"bound spent", false}};
  // The log text expected once the bound runs out, for example "still pending after N ms" where N
  // is kShutdownWaitMs.
  const std::string spent =
      "still pending after " + std::to_string(TZolGUIServerModule::kShutdownWaitMs) + " ms";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Created directly rather than through a request, with the id "pending1" or "pending0" and its
    // own address.
    auto* s = plat::NewObjectBy<TZolGUISession>(&ManagedSession::CreateInitialized, nullptr,
                                                String("pending") + std::to_string(int(c.RequestLeaves)),
                                                String("10.0.2.1"));
    const std::string id = s->SessionId();
    // One request is marked pending, so Free has to wait.
    s->EnterPendingRequest();
    // A baseline count, so the wait begun by Free can be told apart from earlier ones.
    const uint64_t waits = Clock.Clock.WaitsBegun();
    std::atomic<bool> gone{false};
    // Free runs on another thread because it blocks until the request leaves or the bound is
    // spent.
    std::thread destroyer([&] {
      s->Free();
      gone = true;
    });
    // The destructor waits on the clock.
    ASSERT_TRUE(Clock.Clock.WaitForWaitsBegun(waits + 1));
    uint64_t advanced = 0;
    // In the "bound spent" case the request never leaves, so only advancing the clock can end the
    // wait.
    if (c.RequestLeaves)
      s->LeavePendingRequest();
    // Advances the clock in 5 ms steps until Free returns; advanced then records how much time the
    // wait took.
    while (!gone) {
      Clock.Clock.Advance(5);
      advanced += 5;
      std::this_thread::yield();
    }
    destroyer.join();
    // Searches the server log for the line naming this session's id and the spent bound.
    const bool logged = [&] {
      for (const std::string& line : Env.Log())
        if (line.find("Requests of session " + id + " " + spent) != std::string::npos)
          return true;
      return false;
    }();
    // A request that leaves lets destruction finish with no such line; otherwise at least
    // kShutdownWaitMs must have passed and the line must be there.
    if (c.RequestLeaves) {
      EXPECT_FALSE(logged);
    } else {
      EXPECT_GE(advanced, TZolGUIServerModule::kShutdownWaitMs);
      EXPECT_TRUE(logged);
    }
  }
}

} // namespace
