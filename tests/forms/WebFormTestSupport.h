#pragma once
// A test application whose forms are real form proxies: a web form class that writes plain
// statements for its window and its message boxes, form classes with resources written here
// (one without any), and a session opened by its first page through the router.
#include "components/zolGUIRTTI.h"
#include "forms/zolGUIForm.h"
#include "forms/zolGUIJSForm.h"
#include "forms/zolGUImForm.h"
#include "server/zolGUIApplication.h"

#include "server/SessionTestSupport.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace webformtest {

using zol::String;

// A web form with a browser window: showing marks it shown, message boxes write statements.
class TTestJSForm : public zol::TZolBaseJSForm {
  PLAT_CLASS(TTestJSForm, zol::TZolBaseJSForm)
public:
  void DoShow(bool Modal) override;
  void WebMsgShow(const String& Title, const String& Msg, const String& ButtonText, const String& CallBack,
                  bool Progress) override;
  void WebMsgDlg(const String& Msg, const String& CallBack, const String& Value, plat::TMsgDlgType DlgType,
                 plat::TMsgDlgButtons Buttons, bool IsPrompt, bool Multiline) override;
  using TZolBaseJSForm::JSEventHandler;
  int Shows = 0;

protected:
  void ConfigJSClasses() override;
};

// The forms of the test application. Next* are taken by the next form made.
class TTestWebForm : public zol::TZolForm {
  PLAT_CLASS(TTestWebForm, zol::TZolForm)
public:
  static inline std::function<void(TTestWebForm*)> NextOnCreate;
  static inline std::function<void(TTestWebForm*, plat::TCloseAction&)> NextOnClose;
  void Create(plat::TComponent* AOwner) override;
  TTestJSForm* TestWebForm() const { return static_cast<TTestJSForm*>(WebForm()); }

private:
  void FormCreate(plat::TObject* Sender);
  void FormClose(plat::TObject* Sender, plat::TCloseAction& Action);
  std::function<void(TTestWebForm*)> FOnCreate;
  std::function<void(TTestWebForm*, plat::TCloseAction&)> FOnClose;
};
class TTestMainForm : public TTestWebForm {
  PLAT_CLASS(TTestMainForm, TTestWebForm)
};
class TTestLoginForm : public TTestWebForm {
  PLAT_CLASS(TTestLoginForm, TTestWebForm)
};
class TTestOtherForm : public TTestWebForm {
  PLAT_CLASS(TTestOtherForm, TTestWebForm)
};
// No resource at any level below the form proxy.
class TTestNoResForm : public zol::TZolIntermForm {
  PLAT_CLASS(TTestNoResForm, zol::TZolIntermForm)
};

// The mobile forms of the test application: the main form (full screen, 320 x 480 client size)
// and a floating one (300 x 200). NextOnCreate is taken by the next one made.
class TTestMobileForm : public zol::TZolmForm {
  PLAT_CLASS(TTestMobileForm, zol::TZolmForm)
public:
  static inline std::function<void(TTestMobileForm*)> NextOnCreate;
  void Create(plat::TComponent* AOwner) override;
  zol::TZolmJSForm* Web() const { return MobileWebForm(); }

private:
  void FormCreate(plat::TObject* Sender);
  std::function<void(TTestMobileForm*)> FOnCreate;
};
class TTestMobileMainForm : public TTestMobileForm {
  PLAT_CLASS(TTestMobileMainForm, TTestMobileForm)
};
class TTestFloatingForm : public TTestMobileForm {
  PLAT_CLASS(TTestFloatingForm, TTestMobileForm)
};

// A form resource's children: controls, one inside a panel, and after them a class nobody
// registered, so that reading the resource fails once the controls are read.
extern const String kReadThenFail;
// The browser objects an answer makes and leaves: those that no later statement of it ends (by
// "destroy", "close" or "_dform_") and that it adds to no object it ends. Names separated by
// blanks; empty when it ends all.
String NotEnded(const String& Answer);

// Whether Form is in the session's form list.
bool Listed(zol::TZolGUISession* Session, plat::TComponent* Form);

// A server with the test application; sessions opened by a first page.
class WebFormTest : public ::testing::Test {
protected:
  WebFormTest() = default;
  explicit WebFormTest(const sessiontest::ServerSettings& Settings) : Env(Settings) {}
  void SetUp() override;
  void TearDown() override;

  // The main form class is TTestMainForm; with Login the login form class is LoginClass, by
  // default TTestLoginForm. With Mobile the session is a mobile one and its main form a
  // TTestMobileMainForm.
  zol::TZolGUISession* Open(bool Login = false, bool Mobile = false, plat::TClass LoginClass = nullptr);
  // Runs Work as a request of the session would: with it as the thread's session.
  void InSession(zol::TZolGUISession* Session, const std::function<void()>& Work);
  // A new form of class F owned by the session's application object.
  template <class F> F* Make(zol::TZolGUISession* Session) {
    F* form = nullptr;
    InSession(Session, [&] {
      form = static_cast<F*>(
          zol::TZolBaseForm::CreateWebInstance(F::StaticClass(), Session->ZolGUIApplication()));
    });
    return form;
  }
  // The response so far, emptied.
  static String Take(zol::TZolGUISession* Session);
  // A browser event for the web form, with "name=value" parameters.
  void Event(zol::TZolGUISession* Session, zol::TZolBaseForm* Form, const String& Name,
             const std::vector<String>& Params);
  // An event request of Session's page through the router, Query among its parameters
  // ("Obj=...&Evt=...&..."); its answer as the browser gets it.
  String PostEvent(zol::TZolGUISession* Session, const String& Query);
  // Form's page reports a screen of W x H as it does: a desktop form's window with "uresize", a
  // mobile form's panel with "vpsize". The answer.
  String ScreenReport(zol::TZolGUISession* Session, zol::TZolBaseForm* Form, int W, int H);
  // Runs Work inside a real request of Session's page: while its main form Main handles the report
  // of a screen size it has not had before. The answer of that request.
  String InRequest(zol::TZolGUISession* Session, zol::TZolBaseForm* Main, const std::function<void()>& Work);

  // The browser's user agent for the next Open; empty: none.
  std::string UserAgent;
  // The body of the last first page.
  std::string FirstPage;
  testsupport::ScopedManualClock Clock;
  sessiontest::ServerWithManager Env;
  // The test's thread is no desktop thread (the server took it as one): forms are in web mode.
  zol::TZolWebModeScope WebMode{false, 0};

private:
  int FScreenReports = 0;
};

} // namespace webformtest
