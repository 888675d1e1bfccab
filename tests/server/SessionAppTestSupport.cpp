/*
 * Supplies a test application for sessions. registerOnce turns the main module's form text into a
 * binary resource and attaches the class operations to TTestHomeForm. UseTestApplication then
 * points a server module at these classes. Forms are made through CreateTestForm, which counts
 * them in gLiveForms and registers each one with the main module of the application that owns it.
 * Destroy undoes both steps, so LiveForms falls back as forms are freed. ShowForm appends
 * "Class:session id" to ShownForms, and TTestHomeMainModule passes itself to Setup from its
 * OnCreate handler.
 */
#include "server/SessionAppTestSupport.h"

#include "platform/rtl/Stream.h"
#include "platform/rtti/Published.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Resources.h"

#include <atomic>
#include <mutex>

namespace sessionapp {

namespace {

// Goes up in CreateTestForm and down in TTestHomeForm::Destroy; LiveForms reads it.
std::atomic<int> gLiveForms{0};

// Only the fourth operation is set, to CreateTestForm; the others stay null.
const zol::TZolFormClassOps kFormOps{nullptr, nullptr, nullptr, &CreateTestForm};

const char* const kMainModuleText = "object HomeMainModule: TTestHomeMainModule\n"
                                    "  OldCreateOrder = False\n"
                                    "  OnCreate = ModuleCreated\n"
                                    "  Height = 150\n"
                                    "  Width = 215\n"
                                    "end\n";

void registerOnce() {
  static std::once_flag once;
  // call_once registers the resource and the class operations a single time per process, even
  // though every UseTestApplication calls this.
  std::call_once(once, [] {
    // The bytes are kept in a function-static vector, so the memory handed to RegisterResource
    // outlives the lambda.
    static std::vector<uint8_t> resource;
    plat::TAutoFree<plat::TStringStream> in(plat::NewObject<plat::TStringStream>(kMainModuleText));
    plat::TAutoFree<plat::TMemoryStream> out(plat::NewObject<plat::TMemoryStream>());
    // The resource is registered in binary form, converted from the text above. Its OnCreate =
    // ModuleCreated must match the name published for TTestHomeMainModule.
    plat::ObjectTextToBinary(in.get(), out.get());
    resource.assign(out->Memory(), out->Memory() + out->Size());
    plat::RegisterResource("TTESTHOMEMAINMODULE", resource.data(), resource.size());
    zol::SetZolFormClassOps(TTestHomeForm::StaticClass(), &kFormOps);
  });
}

} // namespace

plat::TComponent* CreateTestForm(plat::TClass FormClass, plat::TComponent* AOwner) {
  // FormClass is taken as TTestHomeForm or a class derived from it, since only that class is given
  // these operations.
  auto* form = plat::Construct(plat::NewInstanceOf<TTestHomeForm>(FormClass), AOwner);
  ++gLiveForms;
  // The form is registered only when its owner is an application that already has a main module;
  // otherwise Module stays null and Destroy has nothing to unregister.
  if (auto* app = plat::ObjectAs<zol::TZolGUIApplication>(AOwner); app && app->ZolMainModule()) {
    form->Module = app->ZolMainModule();
    form->Module->RegisterFormInstance(form);
  }
  return form;
}

PLAT_IMPLEMENT_PUBLISHED(TTestHomeMainModule, zol::TZolGUIMainModule) {
  P.Method("ModuleCreated", &TTestHomeMainModule::ModuleCreated);
}

void TTestHomeMainModule::ModuleCreated(plat::TObject*) {
  // Counts every OnCreate, then lets the current test set up the new module, for example by
  // installing BeforeLogin.
  ++CreatedEvents;
  if (Setup)
    Setup(this);
}

void TTestHomeMainModule::BeforeLogin(plat::TObject* Sender, bool& Handled) {
  ++BeforeLoginCalls;
  BeforeLoginSender = Sender;
  // The answer is the test's HandleLogin, after the call and its sender have been recorded.
  Handled = HandleLogin;
}

PLAT_IMPLEMENT_CLASS(TTestHomeForm, plat::TComponent)
PLAT_IMPLEMENT_CLASS(TTestHomeMainForm, TTestHomeForm)
PLAT_IMPLEMENT_CLASS(TTestHomeLoginForm, TTestHomeForm)
PLAT_IMPLEMENT_CLASS(TTestBareForm, plat::TComponent)

void TTestHomeForm::ShowForm() {
  auto* app = plat::ObjectAs<zol::TZolGUIApplication>(Owner());
  // With no owning application, or no session, the entry ends in an empty id, for example
  // "TTestHomeMainForm:".
  ShownForms().push_back(ClassName() + ":" +
                         (app && app->ZolSession() ? app->ZolSession()->SessionId() : ""));
}

void TTestHomeForm::Destroy() {
  // Undoes what CreateTestForm did (the count and the registration) before the inherited Destroy
  // runs.
  --gLiveForms;
  if (Module)
    Module->UnRegisterFormInstance(this);
  inherited::Destroy();
}

std::vector<std::string>& ShownForms() {
  static std::vector<std::string> shown;
  return shown;
}

int LiveForms() {
  return gLiveForms.load();
}

void UseTestApplication(zol::TZolGUIServerModule* Server, const TestApplication& App) {
  registerOnce();
  // Setup is static, so it is cleared here to keep one test's setup from running in the modules of
  // the next.
  TTestHomeMainModule::Setup = nullptr;
  ShownForms().clear();
  Server->SetMainModuleClass(App.MainModule ? TTestHomeMainModule::StaticClass() : nullptr);
  // The same classes are set for desktop and mobile alike. The login form class is null unless App
  // asks for one.
  for (const bool mobile : {false, true}) {
    Server->SetMainFormClass(mobile, App.MainForm);
    Server->SetLoginFormClass(mobile, App.LoginForm ? TTestHomeLoginForm::StaticClass() : nullptr);
  }
}

} // namespace sessionapp
