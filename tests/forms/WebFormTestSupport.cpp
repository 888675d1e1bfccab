#include "forms/WebFormTestSupport.h"

#include "server/RoutingTestSupport.h"
#include "server/SessionAppTestSupport.h"

#include "bridge/ExtWendUtils.h"
#include "bridge/request_params.h"
#include "components/session_classes.h"
#include "support/ResourceTextSupport.h"

#include <algorithm>
#include <set>

namespace webformtest {

using namespace zol;

PLAT_IMPLEMENT_CLASS(TTestJSForm, TZolBaseJSForm)
PLAT_IMPLEMENT_CLASS(TTestWebForm, TZolForm)
PLAT_IMPLEMENT_CLASS(TTestMainForm, TTestWebForm)
PLAT_IMPLEMENT_CLASS(TTestLoginForm, TTestWebForm)
PLAT_IMPLEMENT_CLASS(TTestOtherForm, TTestWebForm)
PLAT_IMPLEMENT_CLASS(TTestNoResForm, TZolIntermForm)

void TTestJSForm::ConfigJSClasses() {
  GetJSObjects()->SetDefaultJSClassName("Ext.window.Window");
}

void TTestJSForm::DoShow(bool Modal) {
  inherited::DoShow(Modal);
  FFormShown = true;
  FShowing = true;
  ++Shows;
}

void TTestJSForm::WebMsgShow(const String& Title, const String& Msg, const String& ButtonText,
                             const String& CallBack, bool Progress) {
  WriteJS("Ext.Msg.show({title:" + StrToJS(Title) + ",msg:" + StrToJS(Msg) +
          (ButtonText.empty() ? String() : ",buttonText:{ok:" + ButtonText + "}") + CallBack +
          (Progress ? ",progress:true" : "") + "});");
}

void TTestJSForm::WebMsgDlg(const String& Msg, const String& CallBack, const String& Value, plat::TMsgDlgType,
                            plat::TMsgDlgButtons, bool IsPrompt, bool) {
  WriteJS("Ext.Msg.show({msg:" + StrToJS(Msg) + (IsPrompt ? ",prompt:true,value:" + StrToJS(Value) : String()) +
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
const TZolFormClassOps kTestOps{&testJSFormClass, &answerFalse, &answerFalse, &TZolBaseForm::CreateWebInstance,
                                nullptr};
const TZolFormClassOps kLoginOps{&testJSFormClass, &answerFalse, &answerTrue, &TZolBaseForm::CreateWebInstance,
                                 nullptr};

void registerOnce() {
  static bool done = false;
  if (done)
    return;
  done = true;
  SetZolFormClassOps(TTestWebForm::StaticClass(), &kTestOps);
  SetZolFormClassOps(TTestLoginForm::StaticClass(), &kLoginOps);
  SetZolFormClassOps(TTestNoResForm::StaticClass(), &kTestOps);
  testsupport::RegisterResourceText("TTESTMAINFORM", "object TestMainForm: TTestMainForm\nend\n");
  testsupport::RegisterResourceText("TTESTLOGINFORM", "object TestLoginForm: TTestLoginForm\nend\n");
  testsupport::RegisterResourceText("TTESTOTHERFORM", "object TestOtherForm: TTestOtherForm\nend\n");
}

} // namespace

void TTestWebForm::Create(plat::TComponent* AOwner) {
  FOnCreate = std::exchange(NextOnCreate, nullptr);
  FOnClose = std::exchange(NextOnClose, nullptr);
  if (FOnCreate)
    OnCreate = plat::TNotifyEvent(this, &TTestWebForm::FormCreate);
  inherited::Create(AOwner);
  if (FOnClose && WebForm())
    WebForm()->SetOnClose(plat::TCloseEvent(this, &TTestWebForm::FormClose));
}

void TTestWebForm::FormCreate(plat::TObject*) {
  FOnCreate(this);
}

void TTestWebForm::FormClose(plat::TObject*, plat::TCloseAction& Action) {
  FOnClose(this, Action);
}

bool Listed(TZolGUISession* Session, plat::TComponent* Form) {
  auto& forms = Session->Forms();
  return std::find(forms.begin(), forms.end(), Form) != forms.end();
}

void WebFormTest::SetUp() {
  RemoveSessionClassType("m");
  initializeZolGUIApplication();
  registerOnce();
  sessionapp::UseTestApplication(Env.Server);
  Env.Server->SetMainFormClass(false, TTestMainForm::StaticClass());
}

void WebFormTest::TearDown() {
  TTestWebForm::NextOnCreate = nullptr;
  TTestWebForm::NextOnClose = nullptr;
  ClearThreadVars();
}

TZolGUISession* WebFormTest::Open(bool Login) {
  Env.Server->SetLoginFormClass(false, Login ? TTestLoginForm::StaticClass() : nullptr);
  std::set<std::string> before;
  for (ManagedSession* s : Env.Listed())
    before.insert(s->SessionId());
  routetest::Request r;
  r.target = "/";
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
  return std::exchange(Session->Response, String());
}

void WebFormTest::Event(TZolGUISession* Session, TZolBaseForm* Form, const String& Name,
                        const std::vector<String>& Params) {
  InSession(Session, [&] {
    plat::TAutoFree<TZolStrings> list(plat::NewObject<TZolStrings>());
    for (const String& p : Params)
      list->Add(p);
    static_cast<TTestJSForm*>(Form->WebForm())->JSEventHandler(Name, list.get());
  });
}

} // namespace webformtest
