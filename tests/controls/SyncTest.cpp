// Event handlers on a session's worker thread that wait for the browser: the blocking dialogs
// and modal forms of a session whose main module enables synchronous operations, driven through
// the router by in-memory requests as the browser would send them, on a manual clock.
#include "controls/ButtonTestSupport.h"
#include "controls/zolEdit.h"
#include "forms/zolGUIFrame.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "server/RoutingTestSupport.h"
#include "server/SessionAppTestSupport.h"
#include "server/zolGUIMainModule.h"
#include "server/zolGUIServerStats.h"
#include "server/zolGUISessionManager.h"
#include "support/ResourceTextSupport.h"

#include "bridge/zolGUIJSUtils.h"

#include <future>
#include <limits>
#include <thread>
#include <vector>

namespace {

using namespace buttontest;
using zol::TZolBaseJSForm;
using zol::TZolGUISession;

constexpr plat::TMsgDlgButtons kYesNo = plat::TMsgDlgButtons{plat::mbYes, plat::mbNo};

// A frame that only forwards dialogs to its form.
class TSyncFrame : public zol::TZolFrame {
  PLAT_CLASS(TSyncFrame, zol::TZolFrame)
};
PLAT_IMPLEMENT_CLASS(TSyncFrame, zol::TZolFrame)

// A button that reads its click's parameters once its click handler is done, also when that
// handler waited while later requests of the session came in.
class TParamsButton : public zol::TZolButton {
  PLAT_CLASS(TParamsButton, zol::TZolButton)
public:
  String SeenAfterWait;

protected:
  void DOHandleEvent(const String& EventName, zol::TZolStrings* Params) override {
    inherited::DOHandleEvent(EventName, Params);
    if (plat::SameText(EventName, "click") && Params)
      SeenAfterWait = Params->Values("x");
  }
};
PLAT_IMPLEMENT_CLASS(TParamsButton, zol::TZolButton)

// An edit whose application of a posted value runs a test's code.
class TPostedEdit : public zol::TZolEdit {
  PLAT_CLASS(TPostedEdit, zol::TZolEdit)
public:
  std::function<void()> OnPosted;

protected:
  void DoSetRemoteValue(int Index, const String& Value) override {
    inherited::DoSetRemoteValue(Index, Value);
    if (OnPosted)
      OnPosted();
  }
};
PLAT_IMPLEMENT_CLASS(TPostedEdit, zol::TZolEdit)

void registerSyncClasses() {
  static bool done = [] {
    plat::RegisterClasses({TSyncFrame::StaticClass()});
    testsupport::RegisterResourceText("TSYNCFRAME", "object SyncFrame: TSyncFrame\n"
                                                    "  Width = 120\n  Height = 60\nend\n");
    return true;
  }();
  (void)done;
}

class SyncTest : public ButtonTest {
protected:
  SyncTest() = default;
  explicit SyncTest(const sessiontest::ServerSettings& Settings) : ButtonTest(Settings) {}

  void SetUp() override {
    ButtonTest::SetUp();
    registerSyncClasses();
    sessionapp::TTestHomeMainModule::Setup = [this](sessionapp::TTestHomeMainModule* M) {
      M->SetEnableSynchronousOperations(SyncOn);
      if (OnModule)
        OnModule(M);
    };
  }
  void TearDown() override {
    sessionapp::TTestHomeMainModule::Setup = nullptr;
    ButtonTest::TearDown();
  }

  // Opens a session whose main form holds the trigger (and a button of class B, given to Setup).
  template <class B = zol::TZolButton>
  B* OpenSync(const std::function<void(B*)>& Setup = nullptr, bool Mobile = false) {
    B* made = OpenWith<B>(Mobile, Setup);
    EXPECT_NE(Session, nullptr);
    FSeq = 0;
    FMobilePage = Mobile;
    return made;
  }
  TZolBaseJSForm* MainWeb() const {
    return plat::ObjectAs<zol::TZolBaseForm>(Session->ZolMainModule()->MainForm())->WebForm();
  }
  // The next numbered event of the page, as the browser sends it; the answer.
  String Ev(const String& Obj, const String& Evt, const String& More = String()) {
    return Raw("Obj=" + Obj + "&Evt=" + Evt + (More.empty() ? "" : "&" + More) + "&_seq_=" + NextSeq());
  }
  String NextSeq() { return plat::IntToHex(FSeq++, 1); }
  String Raw(const String& Query, TZolGUISession* S = nullptr) {
    return routetest::PostEvent(Env.Server, (S ? S : Session)->SessionId(), Query, FMobilePage ? "/m" : "")
        .body;
  }
  String ClickTrigger(const String& More = String()) {
    const String name = JSName(Trigger);
    return Ev(name, FMobilePage ? "tap" : "click", "this=" + name + (More.empty() ? "" : "&" + More));
  }
  String ClickOn(zol::TZolControl* Button) {
    const String name = JSName(Button);
    return Ev(name, "click", "this=" + name);
  }
  // The browser's answer to the dialog of Form (the main form by default).
  String AnswerBox(const String& ButtonId, TZolBaseJSForm* Form = nullptr) {
    return Ev(JSName(Form ? Form : MainWeb()), "callback", "ButtonID=" + ButtonId);
  }
  // Runs Work at the next clicks of the trigger, on the session's worker.
  void OnClick(std::function<void()> Work) {
    TriggerHook.Work = [Work = std::move(Work)](plat::TObject*) { Work(); };
  }
  // A statement the handler writes, to see in which answer it arrives.
  void Mark(const String& Text) { Session->AddJS("mark(" + zol::StrToJS(Text) + ")"); }
  zol::TZolGUISessionManager* Manager() const { return Env.Manager; }
  // Whether the worker went back to the pool and nothing of the session runs on it.
  bool WorkerBack() const { return Manager()->RunningThreads() == 0 && Manager()->PooledThreads() >= 1; }

  bool SyncOn = true;
  std::function<void(sessionapp::TTestHomeMainModule*)> OnModule;
  std::vector<String> Steps;
  // Events of further buttons.
  THook InnerHook;
  int FSeq = 0;
  bool FMobilePage = false;
};

bool Has(const String& Text, const String& Part) {
  return Text.find(Part) != String::npos;
}

// ---- the click whose handler waits for the dialog's answer

TEST_F(SyncTest, BlockingMessageDlgAnswersWithTheButtonInTheNextAnswerInSequence) {
  OpenSync();
  OnClick([&] {
    Steps.push_back("asked");
    const int result = MainWeb()->MessageDlg("Sure?", plat::mtConfirmation, kYesNo);
    Steps.push_back("answer " + std::to_string(result));
    Mark("after " + std::to_string(result));
  });
  const String box = ClickTrigger();
  EXPECT_TRUE(Has(box, "Ext.Msg.show({msg:\"Sure?\",fn:function(bid,t){ajaxRequest(" + JSName(MainWeb()) +
                           ",\"callback\",{ButtonID:bid})}});"))
      << box;
  EXPECT_FALSE(Has(box, "mark(")) << box;
  EXPECT_EQ(Steps, std::vector<String>{"asked"});
  EXPECT_EQ(Manager()->RunningThreads(), 1) << "the handler keeps its worker while it waits";

  // A second click numbered after the answer arrives first: it waits for its turn.
  std::future<String> second = std::async(std::launch::async, [&] {
    const String name = JSName(Trigger);
    return routetest::PostEvent(Env.Server, Session->SessionId(),
                                testsupport::EventQuery(name, "click", "this=" + name + "&_seq_=2"))
        .body;
  });
  ASSERT_TRUE(testsupport::Eventually([&] { return Session->PendingRequests() == 1; }));
  const String answered = AnswerBox("yes");
  EXPECT_TRUE(Has(answered, "mark(\"after 6\")")) << answered;
  EXPECT_FALSE(Has(answered, "Sure?")) << answered;
  const String again = second.get();
  EXPECT_TRUE(Has(again, "Sure?")) << again;
  EXPECT_EQ(Steps, (std::vector<String>{"asked", "answer 6", "asked"}));
  EXPECT_EQ(Session->LastSequence(), 2);
  // Each answer went into the cache under its own number, as its request had it.
  EXPECT_EQ(Session->GetRequest(0), box);
  EXPECT_EQ(Session->GetRequest(1), answered);
  EXPECT_EQ(Session->GetRequest(2), again);
  FSeq = 3;
  EXPECT_TRUE(Has(AnswerBox("no"), "mark(\"after 7\")"));
  EXPECT_TRUE(WorkerBack());
  EXPECT_EQ(Manager()->TotalThreads(), 1) << "one worker served every event";
}

// ---- blocking forms and dialogs

TEST_F(SyncTest, BlockingShowModalAnswersTheModalResultOfTheClosingButton) {
  OpenSync();
  plat::TComponentRef<zol::TZolBaseForm> other;
  zol::TZolButton* ok = nullptr;
  OnClick([&] {
    auto* form = zol::TZolBaseForm::CreateWebInstance(webformtest::TTestOtherForm::StaticClass(),
                                                      Session->ZolGUIApplication());
    other = plat::ObjectAs<zol::TZolBaseForm>(form);
    ok = plat::NewComponent<zol::TZolButton>(form);
    ok->SetName("Ok");
    ok->SetParent(plat::ObjectAs<plat::TWinControl>(form));
    ok->SetModalResult(plat::mrOk);
    Mark("modal " + std::to_string(other->ShowModal()));
  });
  const String shown = ClickTrigger();
  EXPECT_FALSE(Has(shown, "mark(")) << shown;
  ASSERT_TRUE(other);
  const String closed = ClickOn(ok);
  EXPECT_TRUE(Has(closed, "mark(\"modal 1\")")) << closed;
  EXPECT_FALSE(other) << "closed, and no wait left for it at the end of the request";
  EXPECT_TRUE(WorkerBack());
}

TEST_F(SyncTest, NestedWaitsUnwindInOrderAndKeepTheirFormsUntilNoWaitIsLeft) {
  OpenSync();
  plat::TComponentRef<zol::TZolBaseForm> other;
  zol::TZolButton* ok = nullptr;
  zol::TZolButton* inner = nullptr;
  OnClick([&] {
    auto* form = zol::TZolBaseForm::CreateWebInstance(webformtest::TTestOtherForm::StaticClass(),
                                                      Session->ZolGUIApplication());
    other = plat::ObjectAs<zol::TZolBaseForm>(form);
    ok = plat::NewComponent<zol::TZolButton>(form);
    ok->SetParent(plat::ObjectAs<plat::TWinControl>(form));
    ok->SetModalResult(plat::mrOk);
    inner = plat::NewComponent<zol::TZolButton>(form);
    inner->SetParent(plat::ObjectAs<plat::TWinControl>(form));
    inner->SetOnClick(plat::TNotifyEvent(&InnerHook, &THook::Run));
    Steps.push_back("outer " + std::to_string(other->ShowModal()));
    Mark(Steps.back());
  });
  InnerHook.Work = [&](plat::TObject*) {
    Steps.push_back("inner " + std::to_string(MainWeb()->MessageDlg("Inner?", plat::mtConfirmation, kYesNo)));
    Mark(Steps.back());
  };
  ClickTrigger();
  EXPECT_TRUE(Has(ClickOn(inner), "Inner?"));
  // The modal form closes while the inner dialog still waits above its wait: it stays.
  const String closing = ClickOn(ok);
  EXPECT_FALSE(Has(closing, "mark(")) << closing;
  EXPECT_TRUE(other) << "freed while a wait for it was still on";
  EXPECT_TRUE(Steps.empty());
  const String last = AnswerBox("yes");
  EXPECT_EQ(Steps, (std::vector<String>{"inner 6", "outer 1"}));
  EXPECT_LT(last.find("mark(\"inner 6\")"), last.find("mark(\"outer 1\")")) << last;
  EXPECT_FALSE(other) << "no wait left: freed at the end of the request";
  EXPECT_TRUE(WorkerBack());
}

TEST_F(SyncTest, AFormClosedDuringItsOwnDialogStaysUntilTheDialogHasItsAnswer) {
  OpenSync();
  plat::TComponentRef<zol::TZolBaseForm> other;
  zol::TZolButton* closer = nullptr;
  OnClick([&] {
    auto* form = zol::TZolBaseForm::CreateWebInstance(webformtest::TTestOtherForm::StaticClass(),
                                                      Session->ZolGUIApplication());
    other = plat::ObjectAs<zol::TZolBaseForm>(form);
    closer = plat::NewComponent<zol::TZolButton>(form);
    closer->SetParent(plat::ObjectAs<plat::TWinControl>(form));
    closer->SetOnClick(plat::TNotifyEvent(&InnerHook, &THook::Run));
    other->Show();
    Mark("dialog " + std::to_string(other->WebForm()->MessageDlg("Keep?", plat::mtConfirmation, kYesNo)));
  });
  InnerHook.Work = [&](plat::TObject*) { other->WebForm()->Close(); };
  ClickTrigger();
  TZolBaseJSForm* web = other->WebForm();
  ClickOn(closer);
  ASSERT_TRUE(other) << "freed while its own dialog still waited";
  EXPECT_TRUE(Has(AnswerBox("no", web), "mark(\"dialog 7\")"));
  EXPECT_FALSE(other);
  EXPECT_TRUE(WorkerBack());
}

TEST_F(SyncTest, PromptShowMessageAndAFramesDialogWaitForTheirAnswers) {
  TSyncFrame* frame = nullptr;
  OpenSync<zol::TZolButton>([&](zol::TZolButton* B) {
    auto* form = plat::ObjectAs<plat::TWinControl>(B->Owner());
    frame = plat::Construct(new TSyncFrame(), static_cast<plat::TComponent*>(form));
    frame->SetName("Frame1");
    frame->SetParent(form);
  });
  ASSERT_NE(frame, nullptr);
  struct Case {
    const char* Name;
    std::function<String()> Call; // on the worker; what the handler marks
    const char* Box;              // in the first answer
    const char* Event;
    const char* Params;
    const char* Marked;
  };
  const std::vector<Case> cases{
      {"prompt",
       [&] {
         String value = "old";
         const int result =
             MainWeb()->Prompt("Name?", value, plat::mtInformation, plat::TMsgDlgButtons{plat::mbOK});
         return std::to_string(result) + " " + value;
       },
       "prompt:true,value:\"old\"", "promptcallback", "ButtonID=ok&text=Zo%C3%AB", "1 Zo\xC3\xAB"},
      {"message",
       [&] {
         MainWeb()->ShowMessage("Hello");
         return String("read");
       },
       "msg:\"Hello\",fn:function(bid){ajaxRequest(", "callback", "ButtonID=ok", "read"},
      {"frame", [&] { return std::to_string(frame->MessageDlg("Frame?", plat::mtConfirmation, kYesNo)); },
       "Frame?", "callback", "ButtonID=no", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    OnClick([&] { Mark(c.Call()); });
    const String box = ClickTrigger();
    EXPECT_TRUE(Has(box, c.Box)) << box;
    EXPECT_FALSE(Has(box, "mark(")) << box;
    const String answered = Ev(JSName(MainWeb()), c.Event, c.Params);
    EXPECT_TRUE(Has(answered, String("mark(") + zol::StrToJS(c.Marked) + ")")) << answered;
    EXPECT_TRUE(WorkerBack());
  }
}

TEST_F(SyncTest, AWaitingHandlersParametersStayAsPosted) {
  TParamsButton* button = OpenSync<TParamsButton>(
      [&](TParamsButton* B) { B->SetOnClick(plat::TNotifyEvent(&InnerHook, &THook::Run)); });
  InnerHook.Work = [&](plat::TObject*) { MainWeb()->MessageDlg("Wait", plat::mtConfirmation, kYesNo); };
  const String name = JSName(button);
  Ev(name, "click", "this=" + name + "&x=first");
  AnswerBox("yes" + String("&x=second"));
  EXPECT_EQ(button->SeenAfterWait, "first");
}

// ---- ProcessEvents

TEST_F(SyncTest, ProcessEventsKeepsItsIntervalAndAsksTheBrowserToComeBack) {
  // The mobile main form's browser window has the form panel that the dummy request names.
  OpenSync<zol::TZolmBitBtn>(nullptr, true);
  std::vector<bool> results;
  OnClick([&] {
    // Nothing has passed since the event began.
    results.push_back(Session->ProcessEvents(500));
    Clock.Clock.Advance(501);
    results.push_back(Session->ProcessEvents(500));
    Mark("after dummy");
    results.push_back(Session->ProcessEvents(500));
    results.push_back(Session->ProcessEvents(0, true));
    Mark("after next");
  });
  const String first = ClickTrigger();
  const String panel =
      zol::RemoveJSDelimeter(plat::Supports<zol::IZolWebForm>(MainWeb())->GetFormPanel()->JSName());
  EXPECT_TRUE(Has(first, "ajaxRequestNoParams(" + panel + ",\"_dummy_\")")) << first;
  EXPECT_EQ(results, std::vector<bool>{false});
  // The browser's dummy request runs nothing but lets the handler go on, to the call without
  // the dummy, which waits for whatever the browser sends next.
  const String dummy = Ev(panel, "_dummy_");
  EXPECT_TRUE(Has(dummy, "mark(\"after dummy\")")) << dummy;
  EXPECT_FALSE(Has(dummy, "ajaxRequestNoParams(")) << dummy;
  EXPECT_EQ(results, (std::vector<bool>{false, true, false}));
  const String next = AnswerBox("ok");
  EXPECT_TRUE(Has(next, "mark(\"after next\")")) << next;
  EXPECT_EQ(results, (std::vector<bool>{false, true, false, true}));
  EXPECT_TRUE(WorkerBack());
}

TEST_F(SyncTest, ProcessEventsWithoutAWorkerRaises) {
  String raised;
  webformtest::TTestWebForm::NextOnCreate = [&](webformtest::TTestWebForm*) {
    try {
      zol::ZolSession()->ProcessEvents(0, true);
    } catch (const plat::Exception& e) {
      raised = e.Message;
    }
  };
  Session = Open();
  ASSERT_NE(Session, nullptr);
  EXPECT_EQ(raised, "ProcessEventQueue(): Worker is not assigned.");
}

// ---- without the setting

TEST_F(SyncTest, WithoutTheSettingOrInAMonitorSessionBlockingCallsAnswerAtOnce) {
  for (const bool monitor : {false, true}) {
    SCOPED_TRACE(monitor ? "monitor session" : "setting off");
    SyncOn = monitor;
    OpenSync();
    Session->SetServerMonitor(monitor);
    OnClick([&] {
      String value = "kept";
      const int dlg = MainWeb()->MessageDlg("Now?", plat::mtConfirmation, kYesNo);
      const int prompt =
          MainWeb()->Prompt("Name?", value, plat::mtInformation, plat::TMsgDlgButtons{plat::mbOK});
      MainWeb()->ShowMessage("Hi");
      auto* form = zol::TZolBaseForm::CreateWebInstance(webformtest::TTestOtherForm::StaticClass(),
                                                        Session->ZolGUIApplication());
      const int modal = plat::ObjectAs<zol::TZolBaseForm>(form)->ShowModal();
      Mark(std::to_string(dlg) + std::to_string(prompt) + value + std::to_string(modal));
    });
    const String answer = ClickTrigger();
    EXPECT_TRUE(Has(answer, "mark(\"00kept0\")")) << answer;
    EXPECT_TRUE(Has(answer, "Now?")) << answer;
    EXPECT_FALSE(Has(answer, "ajaxRequest(" + JSName(MainWeb()) + ",\"callback\"")) << answer;
    EXPECT_EQ(Manager()->TotalThreads(), 0);
  }
}

// ---- where a handler may not wait

TEST_F(SyncTest, BlockingIsRefusedWhereTheSessionCannotWait) {
  String refusal;
  auto refused = [&](const std::function<void()>& Call) {
    try {
      Call();
    } catch (const plat::Exception& e) {
      refusal = e.Message;
    }
  };
  // On the network thread: the first page runs there.
  InnerHook.Work = [&](plat::TObject* Sender) {
    refused([&] {
      plat::ObjectAs<zol::TZolBaseForm>(Sender)->WebForm()->MessageDlg("Page?", plat::mtConfirmation, kYesNo);
    });
  };
  TPostedEdit* edit = OpenSync<TPostedEdit>([&](TPostedEdit* E) {
    plat::ObjectAs<zol::TZolBaseForm>(E->Owner())
        ->WebForm()
        ->SetOnReady(plat::TNotifyEvent(&InnerHook, &THook::Run));
  });
  EXPECT_EQ(refusal, "Blocking method MessageDlg() can not be called here.");
  InnerHook.Work = nullptr;
  MainWeb()->SetOnReady(plat::TNotifyEvent());

  OnModule = nullptr;
  Session->ZolMainModule()->OnBrowserClose = plat::TNotifyEvent(&InnerHook, &THook::Run);
  struct Case {
    const char* Name;
    std::function<void()> Trigger;
    const char* Refusal;
  };
  const std::vector<Case> cases{
      {"OnCreate",
       [&] {
         webformtest::TTestWebForm::NextOnCreate = [&](webformtest::TTestWebForm* F) {
           refused([&] { F->WebForm()->ShowModal(); });
         };
         OnClick([&] {
           zol::TZolBaseForm::CreateWebInstance(webformtest::TTestOtherForm::StaticClass(),
                                                Session->ZolGUIApplication());
         });
         ClickTrigger();
       },
       "Blocking method ShowModal() can not be called here."},
      {"catch block",
       [&] {
         OnClick([&] {
           try {
             throw plat::Exception("first");
           } catch (const plat::Exception&) {
             refused([&] {
               String value;
               MainWeb()->Prompt("In catch?", value, plat::mtInformation, plat::TMsgDlgButtons{plat::mbOK});
             });
           }
         });
         ClickTrigger();
       },
       "Blocking method Prompt() can not be called here."},
      {"posted values",
       [&] {
         edit->OnPosted = [&] {
           refused([&] { MainWeb()->MessageDlg("Posted?", plat::mtConfirmation, kYesNo); });
         };
         OnClick([] {});
         const String posted = JSName(edit) + "=" + zol::URIEncode(String("\x02") + "1\x02\x02typed");
         ClickTrigger("_fp_=" + zol::URIEncode(posted));
         edit->OnPosted = nullptr;
       },
       "Blocking method MessageDlg() can not be called here."},
      {"OnBrowserClose",
       [&] {
         InnerHook.Work = [&](plat::TObject*) { refused([&] { MainWeb()->ShowMessage("Bye?"); }); };
         Ev(JSName(MainWeb()), "bclose");
       },
       "Blocking method ShowMessage() can not be called here."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    refusal.clear();
    c.Trigger();
    EXPECT_EQ(refusal, c.Refusal);
    EXPECT_TRUE(WorkerBack());
  }
}

// A client that clicks again and again behind a dialog it never answers: each click's handler
// waits nested in the ones before, until the server's bound refuses the next.
class SyncBoundTest : public SyncTest {
protected:
  SyncBoundTest() : SyncTest(sessiontest::ServerSettings{250, 30000, -1, 3}) {}
};

TEST_F(SyncBoundTest, WaitsPastTheBoundAreRefusedAsWaitsThatCannotBlock) {
  OpenSync();
  OnClick([&] {
    try {
      Steps.push_back(std::to_string(MainWeb()->MessageDlg("Again?", plat::mtConfirmation, kYesNo)));
    } catch (const plat::Exception& e) {
      Steps.push_back(e.Message);
    }
    Mark("done");
  });
  for (int click = 1; click <= 3; ++click) {
    const String answer = ClickTrigger();
    EXPECT_TRUE(Has(answer, "Again?")) << click << ": " << answer;
    EXPECT_FALSE(Has(answer, "mark(")) << click << ": " << answer;
  }
  EXPECT_EQ(Manager()->RunningThreads(), 1);
  for (int click = 4; click <= 6; ++click) {
    EXPECT_TRUE(Has(ClickTrigger(), "mark(\"done\")")) << click;
    ASSERT_EQ(Steps.size(), size_t(click - 3));
    EXPECT_EQ(Steps.back(), "Blocking method MessageDlg() can not be called here.");
  }
  // The browser goes with the three waits still open: they end silently on the worker, which goes
  // back to the pool before the server goes.
  Ev(JSName(MainWeb()), "bclose");
  Clock.Clock.Advance(10000);
  ASSERT_TRUE(testsupport::Eventually([&] { return Env.Server->ServerStats()->ActiveSessions() == 0; }));
  EXPECT_TRUE(testsupport::Eventually([&] { return WorkerBack(); }));
  Session = nullptr;
}

// ---- the session ends while a handler waits

class SyncEndingTest : public SyncTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SyncEndingTest, TheWaitEndsSilentlyAndTheWorkerGoesBack) {
  const String how = GetParam();
  const std::vector<int> before = testsupport::ThreadIds();
  OpenSync();
  bool unwound = false;
  plat::TComponentRef<zol::TZolBaseForm> other;
  OnClick([&] {
    struct Unwound {
      bool& Flag;
      ~Unwound() { Flag = true; }
    } guard{unwound};
    auto* form = zol::TZolBaseForm::CreateWebInstance(webformtest::TTestOtherForm::StaticClass(),
                                                      Session->ZolGUIApplication());
    other = plat::ObjectAs<zol::TZolBaseForm>(form);
    other->WebForm()->MessageDlg("Waiting", plat::mtConfirmation, kYesNo);
    Mark("not reached");
  });
  const String trigger = JSName(Trigger);
  ClickTrigger();
  ASSERT_FALSE(unwound);
  // The session's destructor counts it out last.
  auto gone = [&] { return !Env.Manager || Env.Server->ServerStats()->ActiveSessions() == 0; };

  if (how == "time-out") {
    Clock.Clock.Advance(uint64_t(Env.Server->SessionTimeout()) + 10000);
  } else if (how == "terminate") {
    // A nested handler ends the session and frees its main form on the worker.
    OnClick([&] {
      Session->Terminate();
      Session->ZolMainModule()->MainForm()->Free();
    });
    const String ended = ClickTrigger();
    EXPECT_TRUE(unwound) << "the wait under the freeing handler ended with the round";
    EXPECT_TRUE(WorkerBack());
    EXPECT_FALSE(Has(ended, "not reached")) << ended;
    // The next request finds the session ended and schedules its removal.
    Raw("Obj=" + trigger + "&Evt=click&this=" + trigger);
    Clock.Clock.Advance(2000 + 10000);
  } else if (how == "browser close") {
    Ev(JSName(MainWeb()), "bclose");
    Clock.Clock.Advance(10000);
  } else {
    Env.FreeServer();
  }
  ASSERT_TRUE(testsupport::Eventually(gone));
  EXPECT_TRUE(unwound);
  EXPECT_FALSE(other);
  if (Env.Manager)
    EXPECT_TRUE(testsupport::Eventually([&] { return WorkerBack(); }));
  else
    EXPECT_TRUE(testsupport::Eventually([&] { return testsupport::ThreadsStartedSince(before).empty(); }))
        << "a thread of the server was left running";
  Session = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Endings, SyncEndingTest,
                         ::testing::Values("time-out", "terminate", "browser close", "shutdown"));

// ---- a pool of one worker

class SyncPoolTest : public SyncTest {
protected:
  SyncPoolTest() : SyncTest(sessiontest::ServerSettings{1, 30000, -1}) {}
};

TEST_F(SyncPoolTest, AnotherSessionsEventFailsWhileTheOnlyWorkerWaits) {
  OpenSync();
  TZolGUISession* waiting = Session;
  OnClick([&] { Mark(std::to_string(MainWeb()->MessageDlg("Hold", plat::mtConfirmation, kYesNo))); });
  ClickTrigger();
  OpenSync();
  TZolGUISession* second = Session;
  // Both sessions outlive the clock's moves below: the second, which has not had an event yet,
  // would go long before its request reaches it.
  waiting->SetSessionTimeout(std::numeric_limits<int32_t>::max());
  second->SetSessionTimeout(std::numeric_limits<int32_t>::max());
  std::future<String> refused = std::async(std::launch::async, [&] {
    const String name = JSName(Trigger);
    return routetest::PostEvent(Env.Server, second->SessionId(),
                                testsupport::EventQuery(name, "click", "this=" + name))
        .body;
  });
  // The event waits for a worker at most the clamped time on the clock: the clock moves until that
  // wait has run out, however late after the request's start the wait began.
  ASSERT_TRUE(testsupport::Eventually([&] {
    Clock.Clock.Advance(20001);
    return refused.wait_for(std::chrono::milliseconds(5)) == std::future_status::ready;
  })) << "the event never gave up waiting for a worker";
  const String answer = refused.get();
  EXPECT_TRUE(Has(answer, "Unable to create more worker threads.")) << answer;
  EXPECT_TRUE(Has(answer, "alert(") || Has(answer, "Ext.Msg")) << answer;
  Session = waiting;
  FSeq = 1;
  EXPECT_TRUE(Has(AnswerBox("yes"), "mark(\"6\")"));
  EXPECT_EQ(Manager()->TotalThreads(), 1);
}

} // namespace
