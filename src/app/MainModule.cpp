/*
 * Registers pellum's main module class with the framework once; a counter lets only the first
 * initialize call register it.
 */
#include "app/MainModule.h"

#include "server/ZolGUIVars.h"

namespace pellum {

PLAT_IMPLEMENT_CLASS(TZolMainModule, zol::TZolGUIMainModule)

namespace {
int gUnitCounter = 0;
} // namespace

void initializeMainModule() {
  if (gUnitCounter-- == 0)
    zol::RegisterMainModuleClass(TZolMainModule::StaticClass());
}

void finalizeMainModule() {
  ++gUnitCounter;
}

} // namespace pellum
