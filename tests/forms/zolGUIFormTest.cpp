/*
 * Tests how base forms in a GUI session get their modes, owners, names, bounds and lifetime, and
 * how closing the login or main form steers the session. Each test opens its own session with
 * Open, optionally with a login form, and then either takes the module's master or main form or
 * makes a new one with Make. Calls that change a form run inside InSession, and browser events
 * arrive through Event. The checks read session and module state afterwards: the forms list, the
 * clean-up count, WaitLogin, Restarted, Frozen and IsStale.
 */
#include "forms/WebFormTestSupport.h"

#include "bridge/BridgeTestSupport.h"
#include "server/zolGUIMainModule.h"

#include <algorithm>

namespace {

using namespace zol;
using namespace webformtest;
using zoltest::ErrorOf;

// Each case opens a fresh session, so forms from one case never count in another. Without login,
// the master form is both fmMain and fmMaster. With login, the first form is fmLogin and fmMaster,
// and a main-class form made later gets only fmMain. A second main-class instance gets no modes,
// and neither does any other class.
TEST_F(WebFormTest, FormModesFollowTheSessionsMainAndLoginClasses) {
  enum Which { kFirst, kSecondMain, kOther, kMainAfterLogin };
  struct Case {
    const char* Label;
    bool Login;
    Which Form;
    TZolFormModes Modes;
  };
  const Case cases[] = {
      {"main form of a session without login", false, kFirst, {fmMain, fmMaster}},
      {"second instance of the main class", false, kSecondMain, {}},
      {"any other class", false, kOther, {}},
      {"login form", true, kFirst, {fmLogin, fmMaster}},
      {"main form after the login form", true, kMainAfterLogin, {fmMain}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    TZolGUISession* session = Open(c.Login);
    ASSERT_NE(session, nullptr);
    TZolGUIMainModule* module = session->ZolMainModule();
    ASSERT_NE(module, nullptr);
    TZolBaseForm* form = nullptr;
    switch (c.Form) {
    case kFirst:
      // kFirst takes the form that Open already made: the main form when c.Login is false, and the
      // login form when it is true.
      form = plat::ObjectAs<TZolBaseForm>(module->MasterForm());
      break;
    case kSecondMain: {
      const String first = module->MasterForm()->Name();
      form = Make<TTestMainForm>(session);
      // The second instance is named apart from the first within the session.
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->Name(), first + "_1");
      break;
    }
    case kOther:
      form = Make<TTestOtherForm>(session);
      break;
    case kMainAfterLogin:
      // In a login session the login form is the master, so this main-class form is the first one
      // of its class.
      form = Make<TTestMainForm>(session);
      break;
    }
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FormMode(), c.Modes);
    EXPECT_TRUE(form->WebMode());
    EXPECT_TRUE(Listed(session, form));
    EXPECT_EQ(form->WebForm()->Owner(), form);
    EXPECT_EQ(form->WebForm()->GetZolApplication(), session->ZolGUIApplication());
    // Its session: the application object's outside a request, the calling thread's inside one.
    EXPECT_EQ(form->GetZolSession(), session);
    TZolGUISession* other = Open();
    InSession(other, [&] { EXPECT_EQ(form->GetZolSession(), other); });
  }
}

// Both constructions go through NewInstanceOf and then Construct, so the owner check runs at
// construction. A null owner fails exactly like a wrong one.
TEST_F(WebFormTest, OwnerChainIsChecked) {
  plat::TAutoFree<plat::TComponent> other(plat::NewObject<plat::TComponent>(nullptr));
  EXPECT_EQ(ErrorOf([&] {
              plat::Construct(plat::NewInstanceOf<TZolBaseForm>(TTestOtherForm::StaticClass()), other.get());
            }),
            "Form Owner must be ZolApplication");
  EXPECT_EQ(ErrorOf([&] {
              plat::Construct(plat::NewInstanceOf<TZolBaseForm>(TTestOtherForm::StaticClass()), nullptr);
            }),
            "Form Owner must be ZolApplication");

  TZolGUISession* session = Open();
  // A web form owned by something other than a form proxy.
  InSession(session, [&] {
    EXPECT_EQ(ErrorOf([&] {
                // Create is called here with a plain component as owner, so the check that fails
                // is the JS form's own owner check, not the base form's.
                plat::ConstructBy(new TTestJSForm(), [&](TTestJSForm* W) { W->Create(other.get(), {}); });
              }),
              "TZolJSForm Owner must be TZolBaseForm");
  });
}

TEST_F(WebFormTest, AMissingResourceFailsTheFormAndLeavesNoListEntry) {
  TZolGUISession* session = Open();
  // The count is taken after Open, so the comparison ignores the master form that Open made.
  const size_t before = session->Forms().size();
  InSession(session, [&] {
    EXPECT_EQ(ErrorOf([&] { Make<TTestNoResForm>(session); }), "Resource TTestNoResForm not found");
  });
  EXPECT_EQ(session->Forms().size(), before);
  // Not the master form: the session goes on.
  EXPECT_FALSE(session->GetTerminated());
}

TEST_F(WebFormTest, AFailedMasterFormEndsTheSession) {
  // The failing class becomes the main form class for sessions without login, so the failure
  // happens inside Open itself.
  Env.Server->SetMainFormClass(false, TTestNoResForm::StaticClass());
  TZolGUISession* session = Open();
  ASSERT_NE(session, nullptr);
  // Open still returns the session, but it is already terminated and holds no forms.
  EXPECT_TRUE(session->GetTerminated());
  EXPECT_TRUE(session->Forms().empty());
}

TEST_F(WebFormTest, NameAndBoundsAreMirroredOnTheWebForm) {
  TZolGUISession* session = Open();
  TTestOtherForm* form = Make<TTestOtherForm>(session);
  InSession(session, [&] {
    form->SetName("Renamed");
    form->SetBounds(10, 20, 300, 200);
  });
  EXPECT_EQ(form->WebForm()->Name(), "Renamed");
  EXPECT_EQ(form->WebForm()->Left(), 10);
  EXPECT_EQ(form->WebForm()->Top(), 20);
  EXPECT_EQ(form->WebForm()->Width(), 300);
  EXPECT_EQ(form->WebForm()->Height(), 200);
  // Setting the bounds explicitly leaves OwnerSizing off on the web form.
  EXPECT_FALSE(form->WebForm()->OwnerSizing());
}

TEST_F(WebFormTest, ParentMustBeAContainerFrameOrForm) {
  TZolGUISession* session = Open();
  TTestOtherForm* form = Make<TTestOtherForm>(session);
  // The control has no owner, and TAutoFree frees it when the test ends.
  plat::TAutoFree<plat::TWinControl> plain(plat::NewObject<plat::TWinControl>(nullptr));
  InSession(session, [&] {
    EXPECT_EQ(ErrorOf([&] { form->SetParent(plain.get()); }),
              "Form parent must be TZolContainer, TZolFrame or TZolBaseForm");
  });
}

TEST_F(WebFormTest, AnExceptionInOnCreateBecomesAnAlert) {
  TZolGUISession* session = Open();
  // The exception thrown from the OnCreate hook does not escape Make: the form is still returned,
  // and the message becomes its only alert.
  TTestWebForm::NextOnCreate = [](TTestWebForm*) { throw plat::Exception("boom in create"); };
  TTestOtherForm* form = Make<TTestOtherForm>(session);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->WebForm()->Alerts()->Count(), 1);
  EXPECT_EQ(form->WebForm()->Alerts()->Strings(0), "boom in create");
}

TEST_F(WebFormTest, ClosingTheLoginFormWithOkMakesAndShowsTheMainForm) {
  TZolGUISession* session = Open(true);
  TZolGUIMainModule* module = session->ZolMainModule();
  auto* login = plat::ObjectAs<TZolBaseForm>(module->MasterForm());
  ASSERT_NE(login, nullptr);
  ASSERT_EQ(module->MainForm(), nullptr);
  // WaitLogin stays true while the login form is up and turns false once it closes with mrOk.
  EXPECT_TRUE(session->WaitLogin());
  InSession(session, [&] { login->SetModalResult(plat::mrOk); });
  EXPECT_FALSE(session->WaitLogin());
  auto* main = plat::ObjectAs<TTestMainForm>(module->MainForm());
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->FormMode(), TZolFormModes{fmMain});
  EXPECT_TRUE(main->WebForm()->Showing());
  // The login form goes at the end of the request.
  EXPECT_EQ(session->CleanupCount(), 1);
}

TEST_F(WebFormTest, ClosingTheLoginFormWithCancelDoesNothingFurther) {
  TZolGUISession* session = Open(true);
  TZolGUIMainModule* module = session->ZolMainModule();
  auto* login = plat::ObjectAs<TZolBaseForm>(module->MasterForm());
  InSession(session, [&] { login->SetModalResult(plat::mrCancel); });
  EXPECT_EQ(module->MainForm(), nullptr);
  // A cancelled login makes no main form, and the session keeps waiting for a login.
  EXPECT_TRUE(session->WaitLogin());
}

} // namespace

namespace {

using namespace zol;
using namespace webformtest;

TEST_F(WebFormTest, ClosingTheMainFormRestartsOnlyASessionWithALoginForm) {
  // With login, the login form is first closed with mrOk so that a main form exists. Closing the
  // main form then restarts the session only in the login case.
  for (const bool login : {false, true}) {
    SCOPED_TRACE(login ? "with login form" : "without login form");
    TZolGUISession* session = Open(login);
    TZolGUIMainModule* module = session->ZolMainModule();
    if (login) {
      auto* loginForm = plat::ObjectAs<TZolBaseForm>(module->MasterForm());
      InSession(session, [&] { loginForm->SetModalResult(plat::mrOk); });
    }
    auto* main = plat::ObjectAs<TZolBaseForm>(module->MainForm());
    ASSERT_NE(main, nullptr);
    InSession(session, [&] { main->SetModalResult(plat::mrOk); });
    EXPECT_EQ(session->Restarted(), login);
  }
}

TEST_F(WebFormTest, AMainFormClosedWhileTheFirstPageIsMadeGoesAfterThePage) {
  // The hook closes the main form during its own OnCreate, which runs while Open builds the first
  // page.
  TTestWebForm::NextOnCreate = [](TTestWebForm* Form) { Form->Close(); };
  TZolGUISession* session = Open();
  ASSERT_NE(session, nullptr);
  // The first page showed it after the close; it went at the end of the request, not at once.
  EXPECT_EQ(session->CleanupCount(), 0);
  EXPECT_EQ(session->ZolMainModule()->MainForm(), nullptr);
  EXPECT_TRUE(session->Forms().empty());
}

TEST_F(WebFormTest, BrowserCloseRunsTheHandlerWithBlockingOffAndEndsTheSession) {
  TZolGUISession* session = Open();
  TZolGUIMainModule* module = session->ZolMainModule();
  struct Probe : plat::TObject {
    TZolGUISession* Session = nullptr;
    int Calls = 0;
    int Disabled = -1;
    // Disabled starts at -1, so a handler that never ran cannot pass as a 0 reading. Closed
    // records whether blocking was disabled while the handler ran.
    void Closed(plat::TObject*) {
      ++Calls;
      Disabled = Session->BlockingDisabled();
    }
  } probe;
  probe.Session = session;
  module->OnBrowserClose = plat::TNotifyEvent(&probe, &Probe::Closed);
  auto* main = plat::ObjectAs<TZolBaseForm>(module->MainForm());
  // Busy: the manager's purge leaves the ended session alone while the test reads it.
  session->IncBusy();
  Event(session, main, "bclose", {});
  // The handler points at a stack object, so it is cleared before the probe goes out of scope.
  module->OnBrowserClose.Clear();
  EXPECT_EQ(probe.Calls, 1);
  EXPECT_EQ(probe.Disabled, 1);
  EXPECT_EQ(session->BlockingDisabled(), 0);
  EXPECT_TRUE(session->Frozen());
  // Once the session is frozen, a single tick of the clock is enough to make it stale.
  Clock.Clock.Advance(1);
  EXPECT_TRUE(session->IsStale());
  session->ReleaseBusy();
}

} // namespace
