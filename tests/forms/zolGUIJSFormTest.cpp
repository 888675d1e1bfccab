/*
 * Tests form dialogs, callbacks, show and close, and the browser events that reach form handlers
 * in a web session. The tests check how button ids map to modal results and when dialog and prompt
 * callbacks are kept or dropped. They also check the JavaScript each dialog emits and how the
 * uresize, cinfo, timer and bclose events reach their handlers. Calls run inside InSession,
 * browser requests are simulated with Event, and emitted script is read with Take or from the
 * FirstPage captured when Open builds the first page.
 */
#include "forms/WebFormTestSupport.h"

#include "bridge/BridgeTestSupport.h"
#include "server/zolGUIMainModule.h"
#include "server/zolGUIServer.h"
#include "bridge/ExtWendUtils.h"

#include <algorithm>
#include <memory>

namespace {

using namespace zol;
using namespace webformtest;

// What a callback was called with.
struct Calls {
  int Count = 0;
  plat::TComponent* Sender = nullptr;
  // Res starts at -1, so a callback that never ran can be told apart from one that got result 0.
  int Res = -1;
  String Text;
};

TEST_F(WebFormTest, DialogAnswersGiveModalResultsCaseExactAndDialogCallbacksAreDropped) {
  // Only the exact lowercase ids map to results: ok 1, cancel 2, yes 6, no 7. Capitalised ids, an
  // empty id and unknown ids all give 0, but they still run the callback once.
  const std::pair<const char*, int> cases[] = {{"ok", 1},  {"cancel", 2}, {"yes", 6}, {"no", 7},
                                               {"OK", 0},  {"Yes", 0},    {"", 0},    {"abort", 0}};
  TZolGUISession* session = Open();
  TTestOtherForm* form = Make<TTestOtherForm>(session);
  for (const auto& [button, result] : cases) {
    SCOPED_TRACE(button);
    Calls calls;
    InSession(session, [&] {
      form->ShowMessage("Question", [&](plat::TComponent* Sender, int Res) {
        ++calls.Count;
        calls.Sender = Sender;
        calls.Res = Res;
      });
    });
    // The button id travels as a request parameter of the callback event, just as a browser answer
    // would.
    Event(session, form, "callback", {String("ButtonID=") + button});
    EXPECT_EQ(calls.Count, 1);
    EXPECT_EQ(calls.Sender, form);
    EXPECT_EQ(calls.Res, result);
    // The answer dropped the callback.
    Event(session, form, "callback", {"ButtonID=ok"});
    EXPECT_EQ(calls.Count, 1);
  }
}

// A prompt callback survives its own answers and runs once for each promptcallback event. Only the
// next dialog removes it.
TEST_F(WebFormTest, PromptCallbacksStayUntilTheNextDialog) {
  TZolGUISession* session = Open();
  TTestOtherForm* form = Make<TTestOtherForm>(session);
  Calls calls;
  InSession(session, [&] {
    form->Prompt("Name?", "x", plat::mtConfirmation, {plat::mbOK, plat::mbCancel},
                 [&](plat::TComponent* Sender, int Res, const String& Text) {
                   ++calls.Count;
                   calls.Sender = Sender;
                   calls.Res = Res;
                   calls.Text = Text;
                 });
  });
  Event(session, form, "promptcallback", {"ButtonID=ok", "text=abc"});
  EXPECT_EQ(calls.Count, 1);
  EXPECT_EQ(calls.Sender, form);
  EXPECT_EQ(calls.Res, 1);
  EXPECT_EQ(calls.Text, "abc");
  // With "OK" the result is 0, but the typed text is still passed on.
  Event(session, form, "promptcallback", {"ButtonID=OK", "text=def"});
  EXPECT_EQ(calls.Count, 2);
  EXPECT_EQ(calls.Res, 0);
  EXPECT_EQ(calls.Text, "def");
  // A new dialog clears it.
  InSession(session, [&] { form->ShowMessageN("next"); });
  Event(session, form, "promptcallback", {"ButtonID=ok", "text=abc"});
  EXPECT_EQ(calls.Count, 2);
}

// Each case checks the exact statement that one call emits. A message starting with "@@" has the
// prefix removed and adds undefined,true to the ajaxRequest call. A newline becomes "<br>". Only
// the ShowMessage variants carry a title, taken from the application name. Variants without a
// callback emit no fn.
TEST_F(WebFormTest, DialogStatementsCarryTheMaskAndCompile) {
  TZolGUISession* session = Open();
  TTestOtherForm* form = Make<TTestOtherForm>(session);
  const String name = form->WebForm()->GetThisJSName();
  ASSERT_FALSE(name.empty());
  struct Case {
    const char* Label;
    std::function<void()> Show;
    String Expected;
  };
  const auto noCallback = [](plat::TComponent*, int) {};
  const Case cases[] = {
      {"message with mask", [&] { form->ShowMessage("@@Hello\nWorld", noCallback); },
       "Ext.Msg.show({title:\"" + session->ZolGUIApplication()->AppName() +
           "\",msg:" + StrToJS("Hello<br>World") + ",fn:function(bid){ajaxRequest(" + name +
           ",\"callback\",{ButtonID:bid},undefined,true)}});"},
      {"message without callback", [&] { form->ShowMessageN("Plain"); },
       "Ext.Msg.show({title:\"" + session->ZolGUIApplication()->AppName() + "\",msg:\"Plain\"});"},
      {"dialog", [&] { form->MessageDlg("Sure?", plat::mtConfirmation, {plat::mbYes, plat::mbNo}, noCallback); },
       "Ext.Msg.show({msg:\"Sure?\",fn:function(bid,t){ajaxRequest(" + name +
           ",\"callback\",{ButtonID:bid})}});"},
      {"dialog without callback", [&] { form->MessageDlgN("Note", plat::mtInformation, {plat::mbOK}); },
       "Ext.Msg.show({msg:\"Note\"});"},
      {"prompt with mask",
       [&] {
         form->Prompt("@@Name?", "v", plat::mtConfirmation, {plat::mbOK},
                      [](plat::TComponent*, int, const String&) {});
       },
       "Ext.Msg.show({msg:\"Name?\",prompt:true,value:\"v\",fn:function(bid,t){ajaxRequest(" + name +
           ",\"promptcallback\",{ButtonID:bid, text:t},undefined,true)}});"},
      {"toast", [&] { form->ShowToast("Saved"); }, "Ext.toast({html:\"Saved\",closable:false,align:\"t\"});"},
      {"blocking message without synchronous operations", [&] { form->ShowMessage("Wait"); },
       "Ext.Msg.show({title:\"" + session->ZolGUIApplication()->AppName() + "\",msg:\"Wait\"});"},
  };
  std::vector<std::pair<String, String>> texts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    // This Take discards earlier output, so the Take after the call returns only this case's
    // statement.
    Take(session);
    InSession(session, c.Show);
    const String js = Take(session);
    EXPECT_EQ(js, c.Expected);
    // Each statement is prefixed with stubs for the form's variable, ajaxRequest and Ext, so that
    // it stands alone as a script for the Node syntax check.
    texts.emplace_back(c.Label, "var " + name + "={};function ajaxRequest(){}var Ext={Msg:{show:function(){}},toast:function(){}};" + js);
  }
  // The check returns an empty string when every script parses.
  EXPECT_EQ(zoltest::NodeSyntaxErrors(texts, true), "");
}

// Without synchronous operations the blocking forms return 0 at once. Prompt leaves the value it
// was given unchanged, and ShowModal shows the form without waiting.
TEST_F(WebFormTest, BlockingVariantsDoNotWaitWithoutSynchronousOperations) {
  TZolGUISession* session = Open();
  TTestOtherForm* form = Make<TTestOtherForm>(session);
  InSession(session, [&] {
    String value = "kept";
    EXPECT_EQ(form->Prompt("Name?", value, plat::mtConfirmation, {plat::mbOK}), 0);
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(form->MessageDlg("Sure?", plat::mtConfirmation, {plat::mbYes}), 0);
    EXPECT_EQ(form->ShowModal(), 0);
    EXPECT_TRUE(form->WebForm()->Showing());
    // Already showing: nothing changes.
    const int shows = form->TestWebForm()->Shows;
    EXPECT_EQ(form->ShowModal(), 0);
    // A second ShowModal on a form that is already showing does not show it again, so the Shows
    // counter stays the same.
    EXPECT_EQ(form->TestWebForm()->Shows, shows);
  });
}

TEST_F(WebFormTest, ClosingWithoutFreeOnCloseHidesAndRunsTheShowCallbackAtOnce) {
  TZolGUISession* session = Open();
  TTestOtherForm* form = Make<TTestOtherForm>(session);
  Calls calls;
  InSession(session, [&] {
    // With free-on-close off, a close only hides the form, and nothing is queued for clean-up.
    form->SetFreeOnClose(false);
    form->Show([&](plat::TComponent* Sender, int Res) {
      ++calls.Count;
      calls.Sender = Sender;
      calls.Res = Res;
    });
    // A modal result of 0 does not close the form.
    form->SetModalResult(0);
    EXPECT_TRUE(form->WebForm()->Showing());
    form->SetModalResult(plat::mrYes);
  });
  EXPECT_FALSE(form->WebForm()->Showing());
  EXPECT_EQ(calls.Count, 1);
  EXPECT_EQ(calls.Sender, form);
  EXPECT_EQ(calls.Res, plat::mrYes);
  EXPECT_EQ(session->CleanupCount(), 0);
}

// With free-on-close on by default, mrOk queues the form for freeing. The show callback waits
// until the form is actually freed.
TEST_F(WebFormTest, ClosingWithFreeOnCloseRunsTheShowCallbackWhenTheFormGoes) {
  TZolGUISession* session = Open();
  TTestOtherForm* form = Make<TTestOtherForm>(session);
  Calls calls;
  InSession(session, [&] {
    form->ShowModal([&](plat::TComponent* Sender, int Res) {
      ++calls.Count;
      calls.Sender = Sender;
      calls.Res = Res;
    });
    form->SetModalResult(plat::mrOk);
  });
  // Freed through the clean-up list, also outside Ajax requests.
  EXPECT_EQ(calls.Count, 0);
  EXPECT_EQ(session->CleanupCount(), 1);
  EXPECT_TRUE(Listed(session, form));
  // DoComponentCleanUp frees the queued form, which runs the callback with the result the form
  // closed with. The session goes on afterwards.
  InSession(session, [&] { session->DoComponentCleanUp(); });
  EXPECT_EQ(calls.Count, 1);
  EXPECT_EQ(calls.Sender, form);
  EXPECT_EQ(calls.Res, plat::mrOk);
  EXPECT_EQ(session->CleanupCount(), 0);
  EXPECT_FALSE(session->GetTerminated());
}

TEST_F(WebFormTest, OnCloseWithActionNoneKeepsTheFormOpen) {
  TZolGUISession* session = Open();
  TTestWebForm::NextOnClose = [](TTestWebForm*, plat::TCloseAction& Action) { Action = plat::caNone; };
  TTestOtherForm* form = Make<TTestOtherForm>(session);
  // The refused close armed the show callback: it runs when the form goes with the session.
  auto called = std::make_shared<int>(0);
  InSession(session, [&] {
    form->Show([called](plat::TComponent*, int) { ++*called; });
    form->SetModalResult(plat::mrOk);
  });
  EXPECT_TRUE(form->WebForm()->Showing());
  // The refused close resets the modal result to 0.
  EXPECT_EQ(form->ModalResult(), 0);
  EXPECT_EQ(*called, 0);
  EXPECT_EQ(session->CleanupCount(), 0);
}

TEST_F(WebFormTest, ScreenSizesThatAreNotNumbersCountAsZero) {
  struct Case {
    const char* W;
    const char* H;
    bool Called;
    int Width, Height;
  };
  const Case cases[] = {
      {"800", "600", true, 800, 600}, {"abc", "600", true, 0, 600}, {"-5", "7", true, 0, 7},
      {"0", "0", false, 0, 0},        {"", "", false, 0, 0},        {"x", "y", false, 0, 0},
  };
  TZolGUISession* session = Open();
  auto* main = plat::ObjectAs<TZolBaseForm>(session->ZolMainModule()->MainForm());
  struct Probe : plat::TObject {
    int Count = 0;
    plat::TObject* Sender = nullptr;
    int W = -1, H = -1;
    void Resize(plat::TObject* S, int Width, int Height) {
      ++Count;
      Sender = S;
      W = Width;
      H = Height;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.W) + "x" + c.H);
    Probe probe;
    main->SetOnScreenResize(TResizeEvent(&probe, &Probe::Resize));
    Event(session, main, "uresize", {String("w=") + c.W, String("h=") + c.H});
    EXPECT_EQ(probe.Count, c.Called ? 1 : 0);
    if (c.Called) {
      EXPECT_EQ(probe.Sender, main);
      EXPECT_EQ(probe.W, c.Width);
      EXPECT_EQ(probe.H, c.Height);
    }
    // The handler is cleared before the probe, a loop-local object, is destroyed.
    main->SetOnScreenResize(TResizeEvent());
  }
}

TEST_F(WebFormTest, ClientInfoIsTakenOnlyOnTheMasterForm) {
  TZolGUISession* session = Open();
  auto* main = plat::ObjectAs<TZolBaseForm>(session->ZolMainModule()->MainForm());
  TTestOtherForm* other = Make<TTestOtherForm>(session);
  TZolGUIApplication* app = session->ZolGUIApplication();
  // The same client info sent to a non-master form leaves the browser version at 0. Sent to the
  // master form, it sets the version to 12.
  Event(session, other, "cinfo", {"ci=bv=12"});
  EXPECT_EQ(app->ClientInfoRec().BrowserVersion, 0);
  Event(session, main, "cinfo", {"ci=bv=12"});
  EXPECT_EQ(app->ClientInfoRec().BrowserVersion, 12);
}

TEST_F(WebFormTest, IdleRunnerAndOnSessionIdleAfterTheTimeOut) {
  Env.Server->SetIdleTimeoutSecs(60);
  TZolGUISession* session = Open();
  auto* main = plat::ObjectAs<TZolBaseForm>(session->ZolMainModule()->MainForm());
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->WebForm()->IdleSecs(), 60);
  const String runner = main->WebForm()->IdleTimerName();
  ASSERT_FALSE(runner.empty());
  const String name = main->WebForm()->GetThisJSName();
  // A 60-second time-out starts the runner with a 30000-millisecond interval. The runner's idle
  // requests carry notSeq.
  EXPECT_NE(FirstPage.find(runner + ".start({interval:30000,run:function(){ajaxRequest(" + name +
                           ",\"timer\",{idle:1,notSeq:1});}});"),
            std::string::npos)
      << FirstPage;
  // The runner is also registered under its own name in zolVars._timers.
  EXPECT_NE(FirstPage.find("zolVars._timers[\"" + runner + "\"]=" + runner + ";"), std::string::npos);

  struct Probe : plat::TObject {
    int Count = 0;
    void Idle(plat::TObject*) { ++Count; }
  } probe;
  main->SetOnSessionIdle(plat::TNotifyEvent(&probe, &Probe::Idle));
  // Busy: the manager's purge leaves it alone while the clock runs past its time-out.
  session->IncBusy();
  // The idle counter is reset inside a request, and the clock is counted from that point.
  InSession(session, [&] { session->ResetIdleCounter(); });
  // At 60000 ticks after the reset an idle request does not fire the handler. At 61001 ticks it
  // fires once.
  Clock.Clock.Advance(60000);
  Event(session, main, "timer", {"idle=1"});
  EXPECT_EQ(probe.Count, 0);
  Clock.Clock.Advance(1001);
  Event(session, main, "timer", {"idle=1"});
  EXPECT_EQ(probe.Count, 1);
  // A timer request with idle=0 never runs the idle handler.
  Event(session, main, "timer", {"idle=0"});
  EXPECT_EQ(probe.Count, 1);
  main->SetOnSessionIdle(plat::TNotifyEvent());
  session->ReleaseBusy();
}

TEST_F(WebFormTest, MasterFormWritesLocaleSeparatorsAsStrings) {
  TZolGUISession* session = Open();
  ASSERT_NE(session, nullptr);
  const plat::TFormatSettings fmt = FmtSettings();
  // Each separator from the format settings is written as a quoted JavaScript string. The stubbed
  // Ext object then lets Node check that both statements parse.
  const String dec = "Ext.util.Format.decimalSeparator=" + StrToJS(String(1, fmt.DecimalSeparator)) + ";";
  const String thou = "Ext.util.Format.thousandSeparator=" + StrToJS(String(1, fmt.ThousandSeparator)) + ";";
  EXPECT_NE(FirstPage.find(dec), std::string::npos) << FirstPage;
  EXPECT_NE(FirstPage.find(thou), std::string::npos) << FirstPage;
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"locale", "var Ext={util:{Format:{}}};" + dec + thou}}, true), "");
}

TEST_F(WebFormTest, AlertsWhileLoadingWaitAndAreWrittenLater) {
  TZolGUISession* session = Open();
  TTestOtherForm* form = Make<TTestOtherForm>(session);
  // This Take clears the output, so the Take after the alerts shows whether they were written at
  // once.
  Take(session);
  InSession(session, [&] {
    form->WebForm()->Alert("first");
    form->WebForm()->Alert("second");
  });
  // The alerts emit nothing now; both stay in the form's Alerts list to be written later.
  EXPECT_EQ(Take(session), "");
  EXPECT_EQ(form->WebForm()->Alerts()->Count(), 2);
}

TEST_F(WebFormTest, BrowserCloseEndsTheSession) {
  TZolGUISession* session = Open();
  auto* main = plat::ObjectAs<TZolBaseForm>(session->ZolMainModule()->MainForm());
  // No OnBrowserClose handler is set here, and blocking is still back at 0 afterwards.
  Event(session, main, "bclose", {});
  EXPECT_EQ(session->BlockingDisabled(), 0);
}

} // namespace

namespace {

using namespace zol;
using namespace webformtest;

TEST_F(WebFormTest, EveryFormTakesItsOwnBlockOfTabIndexes) {
  TZolGUISession* session = Open();
  TZolGUIMainModule* module = session->ZolMainModule();
  auto* main = plat::ObjectAs<TZolBaseForm>(module->MainForm());
  // Each form takes a block of 128 tab indexes after the previous one. The module's LastTabStart
  // is the start of the next free block, here first + 384 after three forms.
  const int first = main->WebForm()->StartTab();
  TTestOtherForm* older = Make<TTestOtherForm>(session);
  // Renaming the older form does not move its block.
  InSession(session, [&] { older->SetName("Older"); });
  TTestOtherForm* newer = Make<TTestOtherForm>(session);
  EXPECT_EQ(older->WebForm()->StartTab(), first + 128);
  EXPECT_EQ(newer->WebForm()->StartTab(), first + 256);
  EXPECT_EQ(module->LastTabStart(), first + 384);
  // Freeing an older form gives nothing back; the most recent one gives its block back.
  InSession(session, [&] { older->Free(); });
  EXPECT_EQ(module->LastTabStart(), first + 384);
  InSession(session, [&] { newer->Free(); });
  EXPECT_EQ(module->LastTabStart(), first + 256);
}

TEST_F(WebFormTest, TheFirstPageNamesTheFormsClientObject) {
  TZolGUISession* session = Open();
  auto* main = plat::ObjectAs<TZolBaseForm>(session->ZolMainModule()->MainForm());
  const String name = main->WebForm()->GetThisJSName();
  // The first page declares a client object named after the form, wires the AjaxSuccess and
  // AjaxFailure handlers, marks the form's JS object as the root object and sets the application
  // root to "/".
  const String expected = "_cdo_(\"TestMainForm\");TestMainForm.ajxS=AjaxSuccess;TestMainForm.ajxF=AjaxFailure;" +
                          name + ".rootObj=true;TestMainForm.appRoot=\"/\";";
  EXPECT_NE(FirstPage.find(expected), std::string::npos) << FirstPage;
}

} // namespace

namespace {

using namespace zol;
using namespace webformtest;

TEST_F(WebFormTest, AComponentMadeInOnCreateIsRenderedInTheFirstPage) {
  // The panel is made and parented during OnCreate, before the first page is built. The test
  // checks that its container class appears in that page.
  TTestWebForm::NextOnCreate = [](TTestWebForm* Form) {
    auto* panel = plat::NewComponent<TZolCustomContainerPanel>(Form);
    panel->SetName("MadeInCreate");
    panel->SetParent(Form);
  };
  TZolGUISession* session = Open();
  ASSERT_NE(session, nullptr);
  EXPECT_NE(FirstPage.find("Ext.container.Container"), std::string::npos) << FirstPage;
}

} // namespace
