/*
 * Publishes the main form's button field for resource reading and registers the form class once,
 * passing whether its class operations report it as a login or a mobile form.
 */
#include "app/Mainm.h"

#include "components/zolGUICoreInterfaces.h"
#include "platform/rtti/Published.h"
#include "server/ZolGUIVars.h"

namespace pellum {

PLAT_IMPLEMENT_PUBLISHED(TMainmForm, zol::TZolmForm) {
  P.Field("ZolmBitBtn1", &TMainmForm::ZolmBitBtn1);
}

namespace {

int gUnitCounter = 0;

// What the form class answers through its class operations.
bool classAnswers(bool (*Question)()) {
  // A missing question counts as false.
  return Question && Question();
}

} // namespace

void initializeMainm() {
  if (gUnitCounter-- == 0) {
    const zol::TZolFormClassOps* ops = zol::ZolFormClassOps(TMainmForm::StaticClass());
    zol::RegisterAppFormClass(TMainmForm::StaticClass(), ops && classAnswers(ops->IsLoginForm),
                              ops && classAnswers(ops->IsMobileForm));
  }
}

void finalizeMainm() {
  ++gUnitCounter;
}

} // namespace pellum
