// A small program for the browser suites: a server module and a main module like pellum's, and a
// main form for desktop sessions ("/") and one for mobile sessions ("/m"). Each main form makes
// one browser object, window.__echoObj, whose event "echo" answers script that appends the
// request's "n" to window.__echo, sets window.__echoText to its "t" (both as the session decoded
// them) and window.__echoRuns to how often the event ran in the session. So a suite can tell the
// order the events ran in, whether an event ran twice, and whether a text came back unchanged.
// The mobile main form is a real full-screen mobile form ("Echo main"); the echo object's event
// "float" opens a floating mobile form ("Echo floating") from it.
#include "bridge/ExtHTTPServer.h"
#include "bridge/ExtWend.h"
#include "bridge/ExtWendUtils.h"
#include "forms/framework_units.h"
#include "forms/zolGUImForm.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/vcl/Application.h"
#include "server/ZolGUIVars.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIMainModule.h"
#include "server/zolGUIServer.h"
#include "server/SessionAppTestSupport.h"

#include <cstdio>
#include <exception>
#include <string>

namespace browserapp {

using plat::String;

// The form resources of this program (pellum's server and main module), converted at build time.
void RegisterFormResources();

class TZolServerModule : public zol::TZolGUIServerModule {
  PLAT_CLASS(TZolServerModule, zol::TZolGUIServerModule)
public:
  void FirstInit() override { zol::InitServerModule(this); }
};
PLAT_IMPLEMENT_CLASS(TZolServerModule, zol::TZolGUIServerModule)

class TZolMainModule : public zol::TZolGUIMainModule {
  PLAT_CLASS(TZolMainModule, zol::TZolGUIMainModule)
};
PLAT_IMPLEMENT_CLASS(TZolMainModule, zol::TZolGUIMainModule)

// The browser object whose events echo. The session owns it through its list of objects.
class TEchoObject : public zol::TExtObject {
  PLAT_CLASS(TEchoObject, zol::TExtObject)
public:
  void HandleEvent(const String& Event) override {
    if (plat::SameText(Event, "float")) {
      openFloatingForm();
      return;
    }
    if (!plat::SameText(Event, "echo"))
      return;
    ++FRuns;
    // The session's decoded parameters, as components read them.
    auto* session = plat::ObjectAs<zol::TZolGUISession>(CheckSession());
    zol::TZolStrings* params = session->QueryParams();
    session->Response += "window.__echo.push(" + zol::StrToJS(params->Values("n")) +
                         ");window.__echoText=" + zol::StrToJS(params->Values("t")) +
                         ";window.__echoRuns=" + std::to_string(FRuns) + ";";
  }

private:
  void openFloatingForm();
  int FRuns = 0;
};
PLAT_IMPLEMENT_CLASS(TEchoObject, zol::TExtObject)

// Makes the session's echo object and names it to the page.
void makeEchoObject() {
  auto* echo = plat::NewObjectBy<TEchoObject>(&zol::TExtObject::JSCreate, String("Object"));
  zol::CurrentFCGIThread()->Response += "window.__echo=[];window.__echoObj=" + echo->JSName() + ";";
}

// The desktop main form: nothing to render but the echo object, which it makes when shown.
class TEchoForm : public sessionapp::TTestHomeForm {
  PLAT_CLASS(TEchoForm, sessionapp::TTestHomeForm)
public:
  void ShowForm() override { makeEchoObject(); }
};
PLAT_IMPLEMENT_CLASS(TEchoForm, sessionapp::TTestHomeForm)

// The mobile main form: a full-screen mobile form from its resource, with the echo object.
class TEchoMobileForm : public zol::TZolmForm {
  PLAT_CLASS(TEchoMobileForm, zol::TZolmForm)
public:
  void ShowForm() override {
    inherited::ShowForm();
    makeEchoObject();
  }
};
PLAT_IMPLEMENT_CLASS(TEchoMobileForm, zol::TZolmForm)

// A floating mobile form from its resource; it goes when closed.
class TEchoFloatingForm : public zol::TZolmForm {
  PLAT_CLASS(TEchoFloatingForm, zol::TZolmForm)
};
PLAT_IMPLEMENT_CLASS(TEchoFloatingForm, zol::TZolmForm)

void TEchoObject::openFloatingForm() {
  auto* session = plat::ObjectAs<zol::TZolGUISession>(CheckSession());
  zol::TZolBaseForm::CreateWebInstance<TEchoFloatingForm>(session->ZolGUIApplication())->Show();
}

const zol::TZolFormClassOps kFormOps{nullptr, nullptr, nullptr, &sessionapp::CreateTestForm};

void finalizeUnits() {
  zol::finalizeFrameworkUnits();
  plat::DoneApplication();
}

} // namespace browserapp

int main(int argc, char** argv) {
  using namespace browserapp;
  plat::SetProgramArguments(argc, argv);
  RegisterFormResources();
  zol::RegisterBuildVersion();
  zol::initializeFrameworkUnits();
  zol::RegisterServerModuleClass(TZolServerModule::StaticClass());
  zol::RegisterMainModuleClass(TZolMainModule::StaticClass());
  zol::SetZolFormClassOps(TEchoForm::StaticClass(), &kFormOps);
  zol::RegisterAppFormClass(TEchoForm::StaticClass(), false, false);
  // The mobile forms take the class operations of the framework's mobile forms.
  zol::RegisterAppFormClass(TEchoMobileForm::StaticClass(), false, true);
  plat::AddExitProc(&finalizeUnits);
  plat::ReportMemoryLeaksOnShutdown = true;

  plat::TApplication* app = plat::CreateApplication();
  app->Initialize();
  try {
    plat::NewComponent<TZolServerModule>(app);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zolbrowserapp: %s\n", e.what());
    plat::Halt(1);
  }
  app->Run();
  plat::Halt(plat::ExitCode);
}
