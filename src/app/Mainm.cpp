#include "app/Mainm.h"

#include "server/ZolGUIVars.h"

namespace pellum {

PLAT_IMPLEMENT_CLASS(TMainmForm, plat::TComponent)

namespace {
int gUnitCounter = 0;
} // namespace

void initializeMainm() {
  if (gUnitCounter-- == 0)
    zol::RegisterAppFormClass<TMainmForm>();
}

void finalizeMainm() {
  ++gUnitCounter;
}

} // namespace pellum
