// Mobile forms: the web form's sizes, its browser objects, the viewport reports, the message
// boxes, dialogs and toasts it writes, its removal from the browser, the mobile container panel
// and the class operations of the mobile form class.
#include "forms/zolGUImForm.h"
#include "bridge/BridgeTestSupport.h"
#include "bridge/ExtWendUtils.h"
#include "components/ControlTestSupport.h"
#include "forms/WebFormTestSupport.h"
#include "forms/zolGUIStream.h"
#include "forms/zolGUImJSForm.h"
#include "platform/rtti/ClassRegistry.h"
#include "server/RoutingTestSupport.h"
#include "server/zolGUIMainModule.h"
#include "support/ResourceTextSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace controltest;
using zol::String;

// An object name as the browser sees it, without the marks the answer's clean-up takes out.
String Plain(String Name) {
  // Removes every occurrence of the two delimiters, so names compare directly with the
  // browser-side text.
  std::erase(Name, zol::CommandDelim);
  std::erase(Name, zol::IdentDelim);
  return Name;
}

// Mobile forms made by a mobile session: its main form (full screen) and floating forms.
class MobileFormTest : public webformtest::WebFormTest {
protected:
  // Opens a mobile session whose main form is the test's full-screen main form. kBand and kBorder
  // are read inside the session because the theme belongs to that session.
  void SetUp() override {
    WebFormTest::SetUp();
    Session = Open(false, true);
    ASSERT_NE(Session, nullptr);
    Main = plat::ObjectAs<webformtest::TTestMobileMainForm>(Session->ZolMainModule()->MainForm());
    ASSERT_NE(Main, nullptr);
    InSession(Session, [&] {
      kBand = zol::ZolThemeSizesOf(Session->ModuleSessionTheme()).MobileBandHeight;
      kBorder = zol::ZolThemeSizesOf(Session->ModuleSessionTheme()).MobileBorderWidth;
    });
  }
  // The session theme's mobile title band and border.
  int kBand = 0;
  int kBorder = 0;
  // Made outside any request, so it is not rendered into an answer.
  webformtest::TTestFloatingForm* Floating() { return Make<webformtest::TTestFloatingForm>(Session); }
  // An event request of the page through the router, with its "name=value" parameters joined
  // by "&"; its answer as the browser gets it.
  String Request(const String& Query) { return PostEvent(Session, Query); }
  // A "vpsize" report on Form, sent by its form panel as the page does; the answer.
  String Report(zol::TZolmForm* Form, int W, int H) { return ScreenReport(Session, Form, W, H); }
  // Runs Work in a real request of the page: while the main form handles a viewport report of
  // a new size. The answer of that request.
  String InRequest(const std::function<void()>& Work) { return WebFormTest::InRequest(Session, Main, Work); }
  // A new floating form made in a request, as an event handler makes it.
  webformtest::TTestFloatingForm* NewFloating() {
    // Must run inside InRequest: the form is made for the session's application as an event
    // handler would make it.
    return static_cast<webformtest::TTestFloatingForm*>(zol::TZolBaseForm::CreateWebInstance(
        webformtest::TTestFloatingForm::StaticClass(), Session->ZolGUIApplication()));
  }
  // A floating form made in a request; the answer of that request, which renders it first.
  String MadeFloating(webformtest::TTestFloatingForm*& Form) {
    // Form is only set inside the request, and the answer returned includes its first render.
    return InRequest([&] { Form = NewFloating(); });
  }
  zol::TZolGUISession* Session = nullptr;
  webformtest::TTestMobileMainForm* Main = nullptr;
};

// Whether Text holds Part, with the text shown when it does not.
::testing::AssertionResult Has(const String& Text, const String& Part) {
  // On failure the message shows the whole text, which is easier to read than a bare boolean.
  if (Text.find(Part) != String::npos)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no " << Part << " in " << Text;
}

// ---- a failed read

// A floating form whose resource fails once its controls are read.
class TBrokenFloatingForm : public webformtest::TTestMobileForm {
  // Has no behaviour of its own; it fails because of the resource text the test registers under
  // its name.
  PLAT_CLASS(TBrokenFloatingForm, webformtest::TTestMobileForm)
};
PLAT_IMPLEMENT_CLASS(TBrokenFloatingForm, webformtest::TTestMobileForm)

TEST_F(MobileFormTest, AFailedReadInALaterRequestLeavesNoControlsInTheBrowser) {
  // Form count before the request, to show that the failed form is not left listed.
  const size_t before = Session->Forms().size();
  // A non-full-screen form whose control lines make the read throw part-way through.
  testsupport::RegisterResourceText("TBROKENFLOATINGFORM", "object BrokenFloatingForm: TBrokenFloatingForm\n"
                                                           "  FullScreen = False\n" +
                                                               webformtest::kReadThenFail + "end\n");
  // The throw happens inside a real request, so the answer built around it can be checked.
  const String answer = InRequest([&] {
    EXPECT_THROW(zol::TZolBaseForm::CreateWebInstance(TBrokenFloatingForm::StaticClass(),
                                                      Session->ZolGUIApplication()),
                 std::exception);
  });
  EXPECT_EQ(Session->Forms().size(), before);
  // The answer must hold no unclosed statement and must parse, even though the read was cut short.
  EXPECT_EQ(webformtest::NotEnded(answer), "") << answer;
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"failed read", answer}}, false), "");
}

// ---- sizes

TEST_F(MobileFormTest, LoadedFormsGetTheirOuterSizeFromTheClientSize) {
  zol::TZolmJSForm* main = Main->Web();
  // The loader adds the band a second time for a form with title; the getter takes it off once.
  EXPECT_EQ(320, main->Width());
  // Worked example: the client height 480 plus two bands.
  EXPECT_EQ(480 + 2 * kBand, main->Height());
  zol::TZolmJSForm* floating = Floating()->Web();
  // The floating form adds a border on each side of both the client width and the client height.
  EXPECT_EQ(300 + 2 * kBorder, floating->Width());
  EXPECT_EQ(200 + 2 * kBand + 2 * kBorder, floating->Height());
}

struct SizeCase {
  const char* Label;
  bool FullScreen, Scrollable, TitleDocked, ShowTitle;
  int ExpectWidth, ExpectHeight;
};

TEST_F(MobileFormTest, ClientSizeBecomesOuterSizeByWindowKind) {
  // Copied to locals so the aggregate initialiser below can use them.
  const int kBand = this->kBand, kBorder = this->kBorder;
  // Worked rows: a floating form with a title is 300 + 2×border wide and 200 + band + 2×border
  // high. A docked title or a scrollable form loses the borders, and a full-screen form gains only
  // the band.
  const SizeCase cases[] = {
      {"full screen with title", true, false, false, true, 320, 480 + kBand},
      {"floating", false, false, false, true, 300 + 2 * kBorder, 200 + kBand + 2 * kBorder},
      {"floating without title", false, false, false, false, 300 + 2 * kBorder, 200 + 2 * kBorder},
      {"floating with docked title", false, false, true, true, 300, 200 + kBand},
      {"floating, scrollable", false, true, false, true, 300, 200 + kBand},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.Label);
    // A fresh floating form for each case, so no setting carries over from the case before.
    zol::TZolmJSForm* web = Floating()->Web();
    const bool full = c.FullScreen;
    InSession(Session, [&] {
      web->SetFullScreen(c.FullScreen);
      web->SetScrollable(c.Scrollable);
      web->SetTitleDocked(c.TitleDocked);
      web->SetShowTitle(c.ShowTitle);
      // Client sizes are set after the kind flags, so the allowances for that kind are applied.
      web->SetClientWidth(full ? 320 : 300);
      web->SetClientHeight(full ? 480 : 200);
    });
    EXPECT_EQ(c.ExpectWidth, web->Width());
    EXPECT_EQ(c.ExpectHeight, web->Height());
    // The getters take the same allowances off again.
    InSession(Session, [&] {
      EXPECT_EQ(full ? 320 : 300, web->GetClientWidth());
      EXPECT_EQ(full ? 480 : 200, web->GetClientHeight());
    });
  }
}

TEST_F(MobileFormTest, ScrollHeightCountsOnlyWhenScrollableAndDockedTitleIsTakenOff) {
  zol::TZolmJSForm* web = Floating()->Web();
  InSession(Session, [&] {
    web->SetBounds(0, 0, 320, 500);
    web->SetScrollHeight(900);
  });
  // Not scrollable yet, so the scroll height is just the form height.
  EXPECT_EQ(500, web->FormScrollHeight());
  web->SetScrollable(true);
  // Once scrollable, the set scroll height of 900 counts.
  EXPECT_EQ(900, web->FormScrollHeight());
  EXPECT_EQ(900, web->GetClientScrollHeight());
  web->SetTitleDocked(true);
  // A docked title takes one band off the client's scroll height.
  InSession(Session, [&] { EXPECT_EQ(900 - kBand, web->GetClientScrollHeight()); });
}

// ---- browser objects and the first render

TEST_F(MobileFormTest, WebCreateDeclaresWindowFormPanelTitleBarAndCloseButton) {
  webformtest::TTestFloatingForm* form = nullptr;
  const String js = MadeFloating(form);
  zol::TZolmJSForm* web = form->Web();
  // Creation declares the window, the title bar and the close button; the form panel is the
  // container.
  ASSERT_NE(nullptr, web->JSWindow());
  ASSERT_NE(nullptr, web->JSTitlebar());
  ASSERT_NE(nullptr, web->JSCloseButton());
  EXPECT_EQ("Ext.Container", web->JSWindow()->GetExtClassName());
  EXPECT_EQ("Ext.form.Panel", web->GetContainer()->GetExtClassName());
  EXPECT_EQ("Ext.Toolbar", web->JSTitlebar()->GetExtClassName());
  EXPECT_EQ("Ext.Button", web->JSCloseButton()->GetExtClassName());
  // The window, not the form panel, is what the form exposes as its browser control.
  EXPECT_EQ(web->JSWindow(), web->GetJSControl());
  EXPECT_TRUE(Has(js, "layout:\"vbox\""));
  EXPECT_TRUE(Has(js, "titleAlign:\"center\""));
  // Only the master or main form registers itself and starts the viewport reports.
  EXPECT_EQ(String::npos, js.find("_mFrm_")) << js;
  EXPECT_EQ(String::npos, js.find("vpsize")) << js;
}

TEST_F(MobileFormTest, TheMasterFormRegistersItselfAndStartsTheViewportReports) {
  zol::TZolmJSForm* web = Main->Web();
  // Names are taken without delimiters to match the page text.
  const String name = Plain(web->GetThisJSName());
  const String panel = Plain(web->GetContainer()->JSName());
  const String statements[] = {
      "zolVars._mFrm_=" + name + ";",
      "Ext.Viewport.on(\"resize\",function(){zolResizeFrm()});",
      "ajaxRequest(" + panel + ",\"vpsize\",Ext.Viewport.getSize());",
  };
  // The main form's own registration and report start are in the first page.
  for (const String& s : statements)
    EXPECT_TRUE(Has(FirstPage, s));
  // Stub declarations for every name the statements use, so Node can check the three statements
  // alone.
  String all = "var zolVars={};var " + name + "={};var " + panel +
               "={};function zolResizeFrm(){}function ajaxRequest(){}var Ext={Viewport:{on:function(){},"
               "getSize:function(){return {}}}};";
  for (const String& s : statements)
    all += s;
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"master", all}}, true), "");
}

TEST_F(MobileFormTest, TheCloseButtonShowsThePowerIconOnlyOnTheMainForm) {
  // Icons sit under the session's URL path and the mobile folder.
  const String folder = Session->GetURLPath() + zol::TZolGUISession::ZolmPath();
  struct Case {
    const char* Label;
    bool Main;
    String Icon;
  };
  const Case cases[] = {{"main form", true, folder + "images/power_on.png"},
                        {"other form", false, folder + "images/close-form.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    String js = FirstPage;
    webformtest::TTestFloatingForm* form = nullptr;
    // The main form's case reads the first page; the other case makes a floating form and reads
    // that answer.
    if (!c.Main)
      js = MadeFloating(form);
    EXPECT_TRUE(Has(js, "icon:\"" + c.Icon + "\""));
    EXPECT_TRUE(Has(js, "iconAlign:\"left\""));
    EXPECT_TRUE(Has(js, "cls:\"x-zol-window-header\""));
  }
}

TEST_F(MobileFormTest, FirstRenderPlacesFullScreenAndFloatingWindows) {
  // The main form's first render: a full-screen window.
  const String window = Plain(Main->Web()->JSWindow()->JSName());
  // The main form's first render is a full-screen window with scroll handling.
  EXPECT_TRUE(Has(FirstPage, "fullscreen:true"));
  EXPECT_TRUE(Has(FirstPage, "handleWinScroll(" + window + ")"));
  // Its first render is done.
  EXPECT_TRUE(Main->Web()->Inited());
  // A floating form: centred and added to the viewport, shown at once.
  webformtest::TTestFloatingForm* form = nullptr;
  const String js = MadeFloating(form);
  const String floating = Plain(form->Web()->JSWindow()->JSName());
  // A floating form is centred, added to the viewport and shown in the same answer.
  EXPECT_TRUE(Has(js, "centered:true"));
  EXPECT_TRUE(Has(js, "cls:\"x-zol-window\""));
  EXPECT_TRUE(Has(js, "Ext.Viewport.add(" + floating + ")"));
  EXPECT_TRUE(form->Web()->Inited());
  EXPECT_TRUE(form->Web()->Shown());
  // The floating form's answer carries no full-screen option.
  EXPECT_EQ(String::npos, js.find("fullscreen")) << js;
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"floating first render", js}}, false), "");
}

// ---- viewport reports

TEST_F(MobileFormTest, ScreenResizeGoesToTheMainFormWithTheFormProxyAsSender) {
  // Records each call, so both the count and the last arguments can be checked.
  struct Probe : plat::TObject {
    int Count = 0;
    plat::TObject* Sender = nullptr;
    int W = 0, H = 0;
    void Resize(plat::TObject* S, int Width, int Height) {
      ++Count;
      Sender = S;
      W = Width;
      H = Height;
    }
  } probe;
  Main->SetOnScreenResize(zol::TResizeEvent(&probe, &Probe::Resize));
  webformtest::TTestFloatingForm* other = Floating();
  other->SetOnScreenResize(zol::TResizeEvent(&probe, &Probe::Resize));
  // The report comes from the floating form, yet only the main form's handler fires, with the main
  // form as sender.
  Report(other, 360, 640);
  EXPECT_EQ(probe.Count, 1);
  EXPECT_EQ(probe.Sender, Main);
  EXPECT_EQ(probe.W, 360);
  EXPECT_EQ(probe.H, 640);
  // Both 0: no screen size, no call.
  Report(Main, 0, 0);
  EXPECT_EQ(probe.Count, 1);
  // The zero report left the application's screen width at 360.
  EXPECT_EQ(Session->ZolGUIApplication()->ScreenWidth(), 360);
  // Cleared because the probe is local and goes at the end of the test.
  Main->SetOnScreenResize(zol::TResizeEvent());
  other->SetOnScreenResize(zol::TResizeEvent());
}

TEST_F(MobileFormTest, EveryMobileFormIsToldOfAReport) {
  webformtest::TTestFloatingForm* a = Floating();
  webformtest::TTestFloatingForm* b = Floating();
  // Sent by one floating form, the report updates the main form and both floating forms.
  Report(b, 400, 700);
  for (zol::TZolmJSForm* web : {Main->Web(), a->Web(), b->Web()}) {
    EXPECT_EQ(web->PWidth(), 400);
    EXPECT_EQ(web->PHeight(), 700);
  }
  // The full-screen main form follows the viewport.
  EXPECT_EQ(Main->Web()->Width(), 400);
  EXPECT_EQ(Main->Web()->Height(), 700);
}

TEST_F(MobileFormTest, FirstViewportReportUnhidesAndSizesFullScreenForm) {
  zol::TZolmJSForm* web = Main->Web();
  const String window = Plain(web->JSWindow()->JSName());
  // The first report shows the form and sizes it to the viewport.
  const String js = Report(Main, 360, 640);
  EXPECT_TRUE(web->Shown());
  EXPECT_EQ(360, web->Width());
  EXPECT_EQ(640, web->Height());
  // The form panel is unhidden and the mask is lifted.
  EXPECT_TRUE(Has(js, Plain(web->GetContainer()->JSName()) + ".setHidden(false);"));
  EXPECT_TRUE(Has(js, "_hdmask_(" + window + ",true);"));
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"first report", js}}, false), "");

  // Later reports: only a grown height or a change of both sizes the form again; the form
  // panel is not unhidden twice.
  struct Step {
    int W, H, ExpectW, ExpectH;
  } steps[] = {{360, 500, 360, 640}, {360, 700, 360, 700}, {700, 360, 700, 360}};
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.W) + " x " + std::to_string(s.H));
    EXPECT_EQ(String::npos, Report(Main, s.W, s.H).find("setHidden"));
    EXPECT_EQ(s.ExpectW, web->Width());
    EXPECT_EQ(s.ExpectH, web->Height());
  }
}

TEST_F(MobileFormTest, TouchPlatformKeepsTheScreenHeightWhenOnlyTheHeightShrinks) {
  struct Case {
    const char* Agent;
    int ExpectHeight;
  };
  // The iPhone agent keeps the reported 640 when the height shrinks to 400; the desktop agent
  // takes 400.
  const Case cases[] = {{"Mozilla/5.0 (iPhone; CPU iPhone OS 16_0 like Mac OS X) Mobile/15E148", 640},
                        {"Mozilla/5.0 (X11; Linux x86_64) Chrome/120.0", 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Agent);
    // Set before Open, so the new session is made with this agent.
    UserAgent = c.Agent;
    zol::TZolGUISession* session = Open(false, true);
    ASSERT_NE(session, nullptr);
    auto* main = plat::ObjectAs<zol::TZolBaseForm>(session->ZolMainModule()->MainForm());
    // The first report sets the height to 640; the second only shrinks it.
    Event(session, main, "vpsize", {"width=360", "height=640"});
    Event(session, main, "vpsize", {"width=360", "height=400"});
    EXPECT_EQ(session->ZolGUIApplication()->ScreenHeight(), c.ExpectHeight);
  }
}

TEST_F(MobileFormTest, FloatingFormIsCentredAgainWhenBothSizesChange) {
  webformtest::TTestFloatingForm* form = nullptr;
  MadeFloating(form);
  const String centre = Plain(form->Web()->JSWindow()->JSName()) + ".setCentered(true);";
  // The floating form's size before any report, which reports must not change.
  const int w = form->Web()->Width(), h = form->Web()->Height();
  Report(Main, 360, 640);
  struct Step {
    int W, H;
    bool Centred;
  } steps[] = {{640, 360, true}, {640, 500, false}, {360, 500, false}, {500, 700, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.W) + " x " + std::to_string(s.H));
    const String js = Report(Main, s.W, s.H);
    EXPECT_EQ(s.Centred, js.find(centre) != String::npos) << js;
    EXPECT_EQ(w, form->Web()->Width());
    EXPECT_EQ(h, form->Web()->Height());
  }
}

// ---- closing

TEST_F(MobileFormTest, TappingCloseClosesAndDestructionRemovesTheWindow) {
  webformtest::TTestFloatingForm* form = nullptr;
  // Shown inside a request, as an event handler would show it.
  InRequest([&] {
    form = NewFloating();
    form->Show();
  });
  zol::TZolmJSForm* web = form->Web();
  const String window = Plain(web->JSWindow()->JSName());
  const String button = Plain(web->JSCloseButton()->JSName());
  EXPECT_TRUE(web->Showing());
  // The tap closes the free-on-close form; the request's clean-up frees it.
  const String js = Request("Obj=" + button + "&Evt=tap&this=" + button);
  // The form is freed and off the session's list by the end of the tap request.
  EXPECT_FALSE(webformtest::Listed(Session, form));
  // Its window is removed in the browser.
  EXPECT_TRUE(Has(js, "_dform_(" + window + ");"));
  // A stub for the window and for _dform_ lets Node check the answer alone.
  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"dform", "var " + window + "={};function _dform_(){}" + js}}, false),
            "");
}

// ---- messages, dialogs and toasts

TEST_F(MobileFormTest, ToastAndMessageBoxTexts) {
  zol::TZolmJSForm* web = Main->Web();
  struct Case {
    const char* Label;
    std::function<void()> Work;
    String Expect;
  };
  // A toast is padded with three non-breaking spaces on each side. Quotes in a message are
  // escaped, and buttons and a callback are written only when they are given.
  const Case cases[] = {
      {"toast", [&] { web->ShowToast("Saved"); }, "Ext.toast(\"&nbsp;&nbsp;&nbsp;Saved&nbsp;&nbsp;&nbsp;\")"},
      {"message", [&] { web->WebMsgShow("App", "Hi \"you\"", String(), String(), false); },
       "Ext.Msg.show({showAnimation:false,hideAnimation:false,title:\"App\",message:\"Hi \\\"you\\\"\"});"},
      {"message with button and callback",
       [&] {
         web->WebMsgShow("App", "Hi", "\"Okay\"",
                         ",fn:function(bid){ajaxRequest(O1,\"callback\",{ButtonID:bid})}", true);
       },
       "Ext.Msg.show({showAnimation:false,hideAnimation:false,title:\"App\",message:\"Hi\",buttons:[{text:"
       "\"Okay\",itemId:\"ok\"}],fn:function(bid){ajaxRequest(O1,\"callback\",{ButtonID:bid})}});"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    // Each case runs in its own request and is checked in that answer.
    const String js = InRequest(c.Work);
    EXPECT_TRUE(Has(js, c.Expect));
    EXPECT_EQ(zoltest::NodeSyntaxErrors({{c.Label, js}}, false), "");
  }
}

// Dialogs written in a request: the exact statement, and the whole answer compiles.
TEST_F(MobileFormTest, DialogStatementsByTypeButtonsAndPrompt) {
  struct Case {
    const char* Label;
    String Msg, CallBack, Value;
    plat::TMsgDlgType Type;
    plat::TMsgDlgButtons Buttons;
    bool Prompt, Multiline;
    String Expect;
  };
  const String head = "Ext.Msg.show({showAnimation:false,hideAnimation:false,title:";
  // Rows: buttons are written Yes, No, OK, Cancel whatever order the set lists them in. The title
  // and icon follow the type. A message starting with "@*" gives a password prompt and loses that
  // prefix. A multiline prompt adds a value. A callback is wrapped as a function of the button id.
  const Case cases[] = {
      {"warning, buttons in fixed order", "Sure?", "", "", plat::mtWarning,
       plat::TMsgDlgButtons{plat::mbCancel, plat::mbOK, plat::mbNo, plat::mbYes}, false, false,
       head + "\"Warning\",message:\"Sure?\",buttons:[{text:\"Yes\",itemId:\"yes\"},{text:\"No\",itemId:"
              "\"no\"},{text:\"OK\",itemId:\"ok\"},{text:\"Cancel\",itemId:\"cancel\"}],"
              "iconCls:Ext.MessageBox.WARNING});"},
      {"error without buttons", "Bad", "", "", plat::mtError, plat::TMsgDlgButtons{}, false, false,
       head + "\"Error\",message:\"Bad\",iconCls:Ext.MessageBox.ERROR});"},
      {"information with callback", "Done", "ajaxRequest(O1,\"cb\",{B:bid})", "", plat::mtInformation,
       plat::TMsgDlgButtons{plat::mbOK}, false, false,
       head + "\"Information\",message:\"Done\",buttons:[{text:\"OK\",itemId:\"ok\"}],"
              "fn:function(bid,t){ajaxRequest(O1,\"cb\",{B:bid})},iconCls:Ext.MessageBox.INFO});"},
      {"multiline prompt with value", "Name", "", "Ann", plat::mtConfirmation,
       plat::TMsgDlgButtons{plat::mbOK}, true, true,
       head + "\"Confirm\",message:\"Name\",buttons:[{text:\"OK\",itemId:\"ok\"}],prompt:{xtype:"
              "\"textfield\"},multiline:true,value:\"Ann\",iconCls:Ext.MessageBox.QUESTION});"},
      {"password prompt", "@*Password", "", "", plat::mtConfirmation, plat::TMsgDlgButtons{plat::mbOK}, true,
       false,
       head + "\"Confirm\",message:\"Password\",buttons:[{text:\"OK\",itemId:\"ok\"}],prompt:{xtype:"
              "\"textfield\",inputType:\"password\"},iconCls:Ext.MessageBox.QUESTION});"},
      // A custom type has no title or icon, but its answer comes back like any other.
      {"custom with callback", "Pick", "ajaxRequest(O1,\"cb\",{B:bid})", "", plat::mtCustom,
       plat::TMsgDlgButtons{plat::mbOK}, false, false,
       "Ext.Msg.show({showAnimation:false,hideAnimation:false,message:\"Pick\",buttons:[{text:\"OK\",itemId:"
       "\"ok\"}],fn:function(bid,t){ajaxRequest(O1,\"cb\",{B:bid})}});"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    const String js = InRequest([&] {
      // Runs inside the main form's request, so the statement lands in that answer.
      Main->Web()->WebMsgDlg(c.Msg, c.CallBack, c.Value, c.Type, c.Buttons, c.Prompt, c.Multiline);
    });
    EXPECT_TRUE(Has(js, c.Expect));
    EXPECT_EQ(zoltest::NodeSyntaxErrors({{c.Label, js}}, false), "");
  }
}

// ---- mobile container panel

class MobilePanelTest : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    // Set before any control is made, so the panels are created as mobile ones.
    Form->Mobile = true;
  }
};

TEST_F(MobilePanelTest, MobileContainerPanelScrollsByConfigurationThenByCall) {
  auto* panel = New<zol::TZolmContainerPanel>("Panel1", WebForm);
  // With no size given the panel is 240×240, with a vbox layout.
  EXPECT_EQ(240, panel->Width());
  EXPECT_EQ(240, panel->Height());
  EXPECT_EQ("vbox", panel->GetLayout());
  EXPECT_EQ("Ext.Container", panel->GetJSControl()->GetExtClassName());
  EXPECT_TRUE(plat::ObjectAs<zol::TZolmLayoutAttribs>(panel->GetLayoutAttribs()) != nullptr);
  // Set during creation, this goes into the panel's configuration.
  panel->SetWebScrollable(false);
  // Ends the creating request, so the next change happens after creation.
  NextRequest(true);
  panel->SetWebScrollable(true);
  // Changed after creation, it is written as a setScrollable call.
  EXPECT_NE(String::npos, Take("after creation").find(".setScrollable(true)"));
}

// ---- class operations

TEST(MobileFormClassTest, MobileFormClassAnswersMobileWebFormAndList) {
  // The mobile form class's operations name its browser form class and property list, and mark the
  // class as mobile but not a login form.
  const zol::TZolFormClassOps* ops = zol::ZolFormClassOps(zol::TZolmForm::StaticClass());
  ASSERT_NE(nullptr, ops);
  EXPECT_TRUE(ops->IsMobileForm());
  EXPECT_FALSE(ops->IsLoginForm());
  EXPECT_EQ(zol::TZolmJSForm::StaticClass(), ops->JSFormClass());
  EXPECT_EQ(zol::ZolmJSForm_FormPropList(), ops->GetJSFormPropList());
  // The panel class is registered under its name and can be found by it.
  EXPECT_EQ(zol::TZolmContainerPanel::StaticClass(), plat::GetClass("TZolmContainerPanel"));
}

} // namespace
