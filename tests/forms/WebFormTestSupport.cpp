/*
 * Builds the test application that form tests run on, and the server fixture that drives it.
 * registerOnce installs global class ops and resource texts on the first SetUp of the process:
 * TTestJSForm is the web form, and TTestNoResForm gets no resource. Each SetUp then points the
 * server's desktop and mobile main form classes at the test forms. Open sends a first page through
 * the router and returns the session that appeared during it. PostEvent, ScreenReport and
 * InRequest drive later requests of that session, while InSession and Event run code directly in
 * its thread scope. Test forms take callbacks from static Next* slots during Create, so a test
 * sets them just before making the form.
 */
#include "forms/WebFormTestSupport.h"

#include "server/RoutingTestSupport.h"
#include "server/SessionAppTestSupport.h"

#include "bridge/ExtWendUtils.h"
#include "bridge/request_params.h"
#include "components/session_classes.h"
#include "forms/zolGUImJSForm.h"
#include "server/zolGUImApplication.h"
#include "support/ResourceTextSupport.h"

#include <algorithm>
#include <map>
#include <regex>
#include <set>

namespace webformtest {

using namespace zol;

PLAT_IMPLEMENT_CLASS(TTestJSForm, TZolBaseJSForm)
PLAT_IMPLEMENT_CLASS(TTestWebForm, TZolForm)
PLAT_IMPLEMENT_CLASS(TTestMainForm, TTestWebForm)
PLAT_IMPLEMENT_CLASS(TTestLoginForm, TTestWebForm)
PLAT_IMPLEMENT_CLASS(TTestOtherForm, TTestWebForm)
PLAT_IMPLEMENT_CLASS(TTestNoResForm, TZolIntermForm)
PLAT_IMPLEMENT_CLASS(TTestMobileForm, TZolmForm)
PLAT_IMPLEMENT_CLASS(TTestMobileMainForm, TTestMobileForm)
PLAT_IMPLEMENT_CLASS(TTestFloatingForm, TTestMobileForm)

void TTestJSForm::ConfigJSClasses() {
  // Every browser object of this web form defaults to a plain Ext window class.
  GetJSObjects()->SetDefaultJSClassName("Ext.window.Window");
}

// The base show runs first, so the flags and the count change only after it returns. Two shows of
// one form leave Shows at 2.
void TTestJSForm::DoShow(bool Modal) {
  inherited::DoShow(Modal);
  FFormShown = true;
  FShowing = true;
  ++Shows;
}

void TTestJSForm::WebMsgShow(const String& Title, const String& Msg, const String& ButtonText,
                             const String& CallBack, bool Progress) {
  // Only Title and Msg are quoted. ButtonText must already be a JS expression, and CallBack must
  // bring its own leading comma. For example, ButtonText "\"Go\"" gives ",buttonText:{ok:\"Go\"}".
  WriteJS("Ext.Msg.show({title:" + StrToJS(Title) + ",msg:" + StrToJS(Msg) +
          (ButtonText.empty() ? String() : ",buttonText:{ok:" + ButtonText + "}") + CallBack +
          (Progress ? ",progress:true" : "") + "});");
}

void TTestJSForm::WebMsgDlg(const String& Msg, const String& CallBack, const String& Value, plat::TMsgDlgType,
                            plat::TMsgDlgButtons, bool IsPrompt, bool) {
  // The dialog type, the buttons and the multiline flag are ignored. A non-empty CallBack becomes
  // the body of fn:function(bid,t){...}, so it can read the button id bid and the typed text t.
  WriteJS("Ext.Msg.show({msg:" + StrToJS(Msg) +
          (IsPrompt ? ",prompt:true,value:" + StrToJS(Value) : String()) +
          (CallBack.empty() ? String() : ",fn:function(bid,t){" + CallBack + "}") + "});");
}

namespace {

plat::TClass testJSFormClass() {
  return TTestJSForm::StaticClass();
}
bool answerTrue() {
  return true;
}
bool answerFalse() {
  return false;
}
// Both op sets make TTestJSForm the web form class and create forms through CreateWebInstance,
// with no property list. The only difference is the third answer: true for kLoginOps, used by
// TTestLoginForm, and false for kTestOps.
const TZolFormClassOps kTestOps{&testJSFormClass, &answerFalse, &answerFalse,
                                &TZolBaseForm::CreateWebInstance, nullptr};
const TZolFormClassOps kLoginOps{&testJSFormClass, &answerFalse, &answerTrue,
                                 &TZolBaseForm::CreateWebInstance, nullptr};

// Class ops and resource texts are process-wide registrations. The flag lets only the first SetUp
// install them, and later tests reuse what it installed.
void registerOnce() {
  static bool done = false;
  if (done)
    return;
  done = true;
  SetZolFormClassOps(TTestWebForm::StaticClass(), &kTestOps);
  SetZolFormClassOps(TTestLoginForm::StaticClass(), &kLoginOps);
  SetZolFormClassOps(TTestNoResForm::StaticClass(), &kTestOps);
  // Resources are keyed by the class name in upper case. The desktop test forms carry no size or
  // caption, while the mobile ones set their client size and caption.
  testsupport::RegisterResourceText("TTESTMAINFORM", "object TestMainForm: TTestMainForm\nend\n");
  testsupport::RegisterResourceText("TTESTLOGINFORM", "object TestLoginForm: TTestLoginForm\nend\n");
  testsupport::RegisterResourceText("TTESTOTHERFORM", "object TestOtherForm: TTestOtherForm\nend\n");
  testsupport::RegisterResourceText("TTESTMOBILEMAINFORM", "object TestMobileMainForm: TTestMobileMainForm\n"
                                                           "  ClientHeight = 480\n  ClientWidth = 320\n"
                                                           "  Caption = 'Main'\nend\n");
  // Unlike the mobile main form, the floating form is loaded with FullScreen off.
  testsupport::RegisterResourceText("TTESTFLOATINGFORM",
                                    "object TestFloatingForm: TTestFloatingForm\n"
                                    "  ClientHeight = 200\n  ClientWidth = 300\n"
                                    "  Caption = 'Floating'\n  FullScreen = False\nend\n");
}

} // namespace

// std::exchange empties each Next* slot, so one callback serves exactly one form. A form made
// later gets none unless the test sets the slot again. OnCreate is wired before inherited::Create
// so it is in place while the base creates the form.
void TTestWebForm::Create(plat::TComponent* AOwner) {
  FOnCreate = std::exchange(NextOnCreate, nullptr);
  FOnClose = std::exchange(NextOnClose, nullptr);
  if (FOnCreate)
    OnCreate = plat::TNotifyEvent(this, &TTestWebForm::FormCreate);
  inherited::Create(AOwner);
  // The close hook goes on the web form, which can only be reached once the base Create has run.
  // Without a web form the taken close callback stays unused.
  if (FOnClose && WebForm())
    WebForm()->SetOnClose(plat::TCloseEvent(this, &TTestWebForm::FormClose));
}

// The form passes itself to the callback instead of Sender.
void TTestWebForm::FormCreate(plat::TObject*) {
  FOnCreate(this);
}

// The callback may change Action, which decides what the close does.
void TTestWebForm::FormClose(plat::TObject*, plat::TCloseAction& Action) {
  FOnClose(this, Action);
}

// Follows the same take-then-create order as TTestWebForm::Create, without a close hook.
void TTestMobileForm::Create(plat::TComponent* AOwner) {
  FOnCreate = std::exchange(NextOnCreate, nullptr);
  if (FOnCreate)
    OnCreate = plat::TNotifyEvent(this, &TTestMobileForm::FormCreate);
  inherited::Create(AOwner);
}

void TTestMobileForm::FormCreate(plat::TObject*) {
  FOnCreate(this);
}

// Read, Box and the nested Inner are real control classes, but Gone names a class no one
// registered. Reading therefore fails only after three controls, one of them inside a panel, have
// been made.
const String kReadThenFail = "  object Read: TZolButton\n    Left = 8\n    Top = 8\n  end\n"
                             "  object Box: TZolPanel\n    Left = 8\n    Top = 40\n"
                             "    object Inner: TZolButton\n    end\n  end\n"
                             "  object Gone: TNoSuchControl\n  end\n";

// Collects three kinds of match. The first is each "x=new Ext." with its position. The second is
// the container of each added object, where the last add wins. The third is the first position at
// which each name is destroyed, closed or passed to _dform_. For example, in "a=new Ext.X();b=new
// Ext.Y();a.add(b);a.destroy();", a at 0 and b at 14 both count as ended, b through its container
// a. The result is then empty.
String NotEnded(const String& Answer) {
  const std::regex made(R"((\w+)=new Ext\.)");
  const std::regex added(R"((\w+)\.add\((\w+)\))");
  const std::regex ended(R"((\w+)\.(?:destroy|close)\(\);|_dform_\((\w+)\))");
  // Each made object with the object it was added to, and the objects ended, in the answer's order.
  std::vector<std::pair<String, size_t>> objects;
  std::map<String, String> container;
  std::map<String, size_t> endedAt;
  for (std::sregex_iterator it(Answer.begin(), Answer.end(), made), end; it != end; ++it)
    objects.emplace_back((*it)[1].str(), size_t(it->position()));
  for (std::sregex_iterator it(Answer.begin(), Answer.end(), added), end; it != end; ++it)
    container[(*it)[2].str()] = (*it)[1].str();
  for (std::sregex_iterator it(Answer.begin(), Answer.end(), ended), end; it != end; ++it)
    endedAt.emplace((*it)[1].matched ? (*it)[1].str() : (*it)[2].str(), size_t(it->position()));
  String left;
  for (const auto& [name, at] : objects) {
    bool gone = false;
    // Walks up through the containers. An object counts as ended when it, or an object it sits
    // inside, is ended at a position after the object was made. An end written before the object's
    // creation does not count.
    for (String up = name; !gone && !up.empty();) {
      const auto e = endedAt.find(up);
      gone = e != endedAt.end() && e->second > at;
      const auto c = container.find(up);
      up = c == container.end() ? String() : c->second;
    }
    if (!gone)
      left += (left.empty() ? "" : " ") + name;
  }
  return left;
}

// Compares pointers only, so Form need not still be alive.
bool Listed(TZolGUISession* Session, plat::TComponent* Form) {
  auto& forms = Session->Forms();
  return std::find(forms.begin(), forms.end(), Form) != forms.end();
}

// Both applications are initialized and the test classes registered before the server is switched
// to the test application. In SetMainFormClass, false selects the desktop main form and true the
// mobile one.
void WebFormTest::SetUp() {
  RemoveSessionClassType("m");
  initializeZolGUIApplication();
  initializeZolGUImApplication();
  registerOnce();
  sessionapp::UseTestApplication(Env.Server);
  Env.Server->SetMainFormClass(false, TTestMainForm::StaticClass());
  Env.Server->SetMainFormClass(true, TTestMobileMainForm::StaticClass());
}

// Clears any callback a test set but no form took, so it cannot reach a form of the next test.
void WebFormTest::TearDown() {
  TTestWebForm::NextOnCreate = nullptr;
  TTestWebForm::NextOnClose = nullptr;
  TTestMobileForm::NextOnCreate = nullptr;
  ClearThreadVars();
}

// Without Login the login form class is cleared. The session ids listed before the request are
// remembered, and the first listed session with a new id is the one the first page opened. It
// returns nullptr if the request opened none.
TZolGUISession* WebFormTest::Open(bool Login, bool Mobile, plat::TClass LoginClass) {
  Env.Server->SetLoginFormClass(false,
                                Login ? (LoginClass ? LoginClass : TTestLoginForm::StaticClass()) : nullptr);
  std::set<std::string> before;
  for (ManagedSession* s : Env.Listed())
    before.insert(s->SessionId());
  routetest::Request r;
  r.target = Mobile ? "/m" : "/";
  // The header is added only when UserAgent is set; otherwise the request has no User-Agent at
  // all.
  if (!UserAgent.empty())
    r.headers.emplace_back("User-Agent", UserAgent);
  FirstPage = routetest::Send(Env.Server, r).body;
  for (ManagedSession* s : Env.Listed())
    if (!before.count(s->SessionId()))
      return static_cast<TZolGUISession*>(s);
  return nullptr;
}

void WebFormTest::InSession(TZolGUISession* Session, const std::function<void()>& Work) {
  Session->RunInThreadScope(Work);
}

String WebFormTest::Take(TZolGUISession* Session) {
  // Hands back the session's pending response and leaves it empty, so the next Take sees only what
  // was written after this one.
  return std::exchange(Session->Response, String());
}

String WebFormTest::PostEvent(TZolGUISession* Session, const String& Query) {
  // Mobile sessions post under "/m"; desktop sessions use an empty prefix.
  return routetest::PostEvent(Env.Server, Session->SessionId(), Query, Session->IsMobileSession() ? "/m" : "")
      .body;
}

String WebFormTest::ScreenReport(TZolGUISession* Session, TZolBaseForm* Form, int W, int H) {
  // The name of the browser object as the page sends it, without the answer's marks.
  const auto browserName = [](TExtObject* Obj) {
    String name = Obj->JSName();
    std::erase(name, CommandDelim);
    std::erase(name, IdentDelim);
    return name;
  };
  // Mobile forms report "vpsize" with width and height on their container. Desktop forms report
  // "uresize" with w and h on their window. The desktop branch assumes the form's WebForm is a
  // TZolJSForm.
  if (auto* mobile = dynamic_cast<TZolmBaseForm*>(Form))
    return PostEvent(Session,
                     testsupport::EventQuery(browserName(mobile->MobileWebForm()->GetContainer()), "vpsize",
                                             "width=" + std::to_string(W) + "&height=" + std::to_string(H)));
  return PostEvent(Session,
                   testsupport::EventQuery(browserName(static_cast<TZolJSForm*>(Form->WebForm())->JSWindow()),
                                           "uresize", "w=" + std::to_string(W) + "&h=" + std::to_string(H)));
}

String WebFormTest::InRequest(TZolGUISession* Session, TZolBaseForm* Main,
                              const std::function<void()>& Work) {
  // The hook lives on this stack frame, so the handler is removed again before the function
  // returns. exchange clears Work before running it, so a further resize during Work cannot run it
  // a second time.
  struct Hook : plat::TObject {
    std::function<void()> Work;
    void Resize(plat::TObject*, int, int) {
      if (Work)
        std::exchange(Work, nullptr)();
    }
  } hook;
  hook.Work = Work;
  Main->SetOnScreenResize(TResizeEvent(&hook, &Hook::Resize));
  // The size grows with every report so each one is new to the main form. The first desktop report
  // is 1001 x 701 and the first mobile one is 301 x 501.
  ++FScreenReports;
  const bool mobile = dynamic_cast<TZolmBaseForm*>(Main) != nullptr;
  const String js = mobile ? ScreenReport(Session, Main, 300 + FScreenReports, 500 + FScreenReports)
                           : ScreenReport(Session, Main, 1000 + FScreenReports, 700 + FScreenReports);
  Main->SetOnScreenResize(TResizeEvent());
  // If Work is still set, the request never reached the resize handler, so Work did not run.
  EXPECT_FALSE(hook.Work) << "no screen report reached the main form";
  return js;
}

void WebFormTest::Event(TZolGUISession* Session, TZolBaseForm* Form, const String& Name,
                        const std::vector<String>& Params) {
  InSession(Session, [&] {
    // TAutoFree frees the parameter list once the handler returns.
    plat::TAutoFree<TZolStrings> list(plat::NewObject<TZolStrings>());
    for (const String& p : Params)
      list->Add(p);
    // Any web form's handler, as the session's event dispatch calls it.
    struct Handler : TZolBaseJSForm {
      using TZolBaseJSForm::JSEventHandler;
    };
    (Form->WebForm()->*(&Handler::JSEventHandler))(Name, list.get());
  });
}

} // namespace webformtest
