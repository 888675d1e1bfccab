#include "app/Mainm.h"

#include "server/ZolGUIVars.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIMainModule.h"

namespace pellum {

PLAT_IMPLEMENT_CLASS(TMainmForm, plat::TComponent)

namespace {

int gUnitCounter = 0;

// A web instance is owned by the session's application object and registered with its main
// module, which so knows its main form.
plat::TComponent* createWebInstance(plat::TClass FormClass, plat::TComponent* AOwner) {
  auto* form = plat::Construct(plat::NewInstanceOf<TMainmForm>(FormClass), AOwner);
  if (auto* app = plat::ObjectAs<zol::TZolGUIApplication>(AOwner); app && app->ZolMainModule()) {
    form->Module = app->ZolMainModule();
    form->Module->RegisterFormInstance(form);
  }
  return form;
}

const zol::TZolFormClassOps kFormOps{nullptr, nullptr, nullptr, &createWebInstance};

} // namespace

void TMainmForm::Destroy() {
  if (Module)
    Module->UnRegisterFormInstance(this);
  Module = nullptr;
  inherited::Destroy();
}

void initializeMainm() {
  if (gUnitCounter-- == 0) {
    zol::SetZolFormClassOps(TMainmForm::StaticClass(), &kFormOps);
    // The main form of mobile sessions.
    zol::RegisterAppFormClass(TMainmForm::StaticClass(), false, true);
  }
}

void finalizeMainm() {
  ++gUnitCounter;
}

} // namespace pellum
