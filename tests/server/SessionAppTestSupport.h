#pragma once
// A test application for sessions that run their first page: a main module read from form text,
// whose settings a test gives in code, and small form classes that the session makes through
// their class operations, owned by the application object and registered with the main module.
// The shown forms are recorded in order.
#include "server/zolGUIApplication.h"
#include "server/zolGUIMainModule.h"
#include "server/zolGUIServer.h"

#include "support/FormSessionSide.h"

#include <functional>
#include <string>
#include <vector>

namespace sessionapp {

// The main module of the test application. Its resource binds OnCreate to ModuleCreated, which
// hands the module to Setup when a test set one.
class TTestHomeMainModule : public zol::TZolGUIMainModule {
  PLAT_CLASS(TTestHomeMainModule, zol::TZolGUIMainModule)
public:
  static inline std::function<void(TTestHomeMainModule*)> Setup;
  // Set by the module's OnBeforeLogin when a test installs it through Setup.
  bool HandleLogin = false;
  void BeforeLogin(plat::TObject* Sender, bool& Handled);
  plat::TObject* BeforeLoginSender = nullptr;
  int BeforeLoginCalls = 0;

  void ModuleCreated(plat::TObject* Sender);
  int CreatedEvents = 0;
};

// A form of the test application: made through the class operations of this class, registered
// with the main module of the application object that owns it and unregistered when it goes.
class TTestHomeForm : public plat::TComponent, public testsupport::TTestFormSessionSide {
  PLAT_CLASS(TTestHomeForm, plat::TComponent)
public:
  zol::TZolContainer* GetWebForm() override { return nullptr; }
  zol::TZolFont* GetFormFont() override { return nullptr; }
  bool IsMobileForm() override { return false; }
  bool FormUpdateAction(plat::TBasicAction*) override { return false; }
  bool FormExecuteAction(plat::TBasicAction*) override { return false; }
  int GetCurrentLevel() override { return 0; }
  plat::TComponent* GetZolApplication() override { return Owner(); }
  void ShowForm() override;

  zol::TZolGUIMainModule* Module = nullptr; // not owned: the module it is registered with

protected:
  void Destroy() override;
};

class TTestHomeMainForm : public TTestHomeForm {
  PLAT_CLASS(TTestHomeMainForm, TTestHomeForm)
};

class TTestHomeLoginForm : public TTestHomeForm {
  PLAT_CLASS(TTestHomeLoginForm, TTestHomeForm)
};

// A form class without class operations.
class TTestBareForm : public plat::TComponent {
  PLAT_CLASS(TTestBareForm, plat::TComponent)
};

// Makes a form of FormClass (a TTestHomeForm) owned by AOwner and registers it with the main
// module of AOwner when that is an application object; the class operation of the test forms.
plat::TComponent* CreateTestForm(plat::TClass FormClass, plat::TComponent* AOwner);

// "Class:session id" of every form shown so far, in order; cleared by UseTestApplication.
std::vector<std::string>& ShownForms();
// How many test forms live now.
int LiveForms();

struct TestApplication {
  bool LoginForm = false;
  bool MainModule = true;
  plat::TClass MainForm = TTestHomeMainForm::StaticClass();
};

// Registers the test application's resource and class operations (once) and makes the module's
// main module, main and login form classes (desktop and mobile alike) those of App. Setup and
// the shown forms start empty.
void UseTestApplication(zol::TZolGUIServerModule* Server, const TestApplication& App = TestApplication());

} // namespace sessionapp
