// A small program for the browser suites: a server module and a main module like pellum's, and a
// main form for desktop sessions ("/") and one for mobile sessions ("/m"). Each main form makes
// one browser object, window.__echoObj, whose event "echo" answers script that appends the
// request's "n" to window.__echo, sets window.__echoText to its "t" (both as the session decoded
// them) and window.__echoRuns to how often the event ran in the session. So a suite can tell the
// order the events ran in, whether an event ran twice, and whether a text came back unchanged.
// The mobile main form is a real full-screen mobile form ("Echo main"); the echo object's event
// "float" opens a floating mobile form ("Echo floating") from it.
//
// The desktop main form is a real desktop form from its resource ("Echo desktop", a window, or
// the whole page when the program is started with /pagemode=1). Its buttons open a Yes/No
// dialog (Yes renames the form) and a prompt (its text renames the form); its resize, close and
// key and click handlers, and every answer, append a line to window.__formLog. The echo object's event
// "open" with "form" = a class name opens a further test form of that class.
#include "bridge/ExtHTTPServer.h"
#include "bridge/ExtWend.h"
#include "bridge/ExtWendUtils.h"
#include "forms/framework_program.h"
#include "forms/zolGUIForm.h"
#include "forms/zolGUImForm.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "server/ZolGUIVars.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIMainModule.h"
#include "server/zolGUIServer.h"

#include <string>

namespace browserapp {

using plat::String;

// The form resources of this program (pellum's server and main module), converted at build time.
void RegisterFormResources();

class TZolServerModule : public zol::TZolGUIServerModule {
  PLAT_CLASS(TZolServerModule, zol::TZolGUIServerModule)
public:
  void FirstInit() override {
    zol::InitServerModule(this);
    // The suites of the page display mode start the program with /pagemode=1.
    for (int i = 1; i <= plat::ParamCount(); ++i)
      if (plat::SameText(plat::ParamStr(i), "/pagemode=1"))
        SetMainFormDisplayMode(zol::mfPage);
  }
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
    if (plat::SameText(Event, "open")) {
      openForm();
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
  void openForm();
  int FRuns = 0;
};
PLAT_IMPLEMENT_CLASS(TEchoObject, zol::TExtObject)

// Makes the session's echo object and names it to the page.
void makeEchoObject() {
  auto* echo = plat::NewObjectBy<TEchoObject>(&zol::TExtObject::JSCreate, String("Object"));
  zol::CurrentFCGIThread()->Response += "window.__echo=[];window.__echoObj=" + echo->JSName() + ";";
}

// Appends Line to window.__formLog in the current answer.
void formLog(const String& Line) {
  if (zol::TZolGUISession* session = zol::ZolSession())
    session->AddJS("(window.__formLog=window.__formLog||[]).push(" + zol::StrToJS(Line) + ");");
}

// The desktop main form, from its resource.
class TEchoForm : public zol::TZolForm {
  PLAT_CLASS(TEchoForm, zol::TZolForm)
public:
  void ShowForm() override {
    inherited::ShowForm();
    makeEchoObject();
  }
  void AskButtonClick(plat::TObject*) {
    MessageDlg("Proceed?", plat::mtConfirmation, plat::TMsgDlgButtons{plat::mbYes, plat::mbNo},
               zol::TZolDialogCallBackProc(this, &TEchoForm::Answered));
  }
  void PromptButtonClick(plat::TObject*) {
    Prompt("Your name?", "", plat::mtConfirmation, plat::TMsgDlgButtons{plat::mbOK, plat::mbCancel},
           zol::TZolPromptCallBackProc(this, &TEchoForm::Named));
  }
  void FormClick(plat::TObject*) { formLog("click"); }
  void FormResize(plat::TObject*) {
    formLog("resize " + std::to_string(Width()) + "x" + std::to_string(Height()));
  }
  void FormKeyPress(plat::TObject*, char32_t& Key) {
    String text;
    plat::AppendUtf8(text, Key);
    formLog("keypress " + text);
  }
  // The main form stays: closing it would leave the page empty.
  void FormClose(plat::TObject*, plat::TCloseAction& Action) {
    formLog("close");
    Action = plat::caNone;
  }

private:
  void Answered(plat::TComponent*, int Res) {
    formLog("answer " + std::to_string(Res));
    if (Res == plat::mrYes)
      SetCaption("Answered yes");
  }
  void Named(plat::TComponent*, int Res, const String& Text) {
    formLog("prompt " + std::to_string(Res) + " " + Text);
    if (Res == plat::mrOk)
      SetCaption("Hello " + Text);
  }
};
PLAT_IMPLEMENT_PUBLISHED(TEchoForm, zol::TZolForm) {
  P.Method("AskButtonClick", &TEchoForm::AskButtonClick);
  P.Method("PromptButtonClick", &TEchoForm::PromptButtonClick);
  P.Method("FormResize", &TEchoForm::FormResize);
  P.Method("FormClick", &TEchoForm::FormClick);
  P.Method("FormClose", &TEchoForm::FormClose);
  P.Method("FormKeyPress", &TEchoForm::FormKeyPress);
}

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

void TEchoObject::openForm() {
  auto* session = plat::ObjectAs<zol::TZolGUISession>(CheckSession());
  plat::TClass formClass = plat::GetClass(session->QueryParams()->Values("form"));
  if (formClass && formClass->InheritsFrom(zol::TZolBaseForm::StaticClass()))
    if (auto* form = plat::Supports<zol::IZolForm>(
            zol::TZolBaseForm::CreateWebInstance(formClass, session->ZolGUIApplication())))
      form->ShowForm();
}

} // namespace browserapp

int main(int argc, char** argv) {
  using namespace browserapp;
  zol::RunServerProgram<TZolServerModule, TZolMainModule>(
      argc, argv, "zolbrowserapp", &RegisterFormResources, [] {
        // The desktop form takes the class operations of the framework's desktop forms.
        zol::RegisterAppFormClass(TEchoForm::StaticClass(), false, false);
        // The mobile forms take the class operations of the framework's mobile forms.
        zol::RegisterAppFormClass(TEchoMobileForm::StaticClass(), false, true);
      });
}
