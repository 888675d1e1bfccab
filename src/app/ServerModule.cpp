/*
 * Registers pellum's server module class once, guarded by a counter, and has the module run the
 * framework's server setup on its first initialization.
 */
#include "app/ServerModule.h"

#include "server/ZolGUIVars.h"

namespace pellum {

PLAT_IMPLEMENT_CLASS(TZolServerModule, zol::TZolGUIServerModule)

namespace {
int gUnitCounter = 0;
} // namespace

void TZolServerModule::FirstInit() {
  zol::InitServerModule(this);
}

void initializeServerModule() {
  if (gUnitCounter-- == 0)
    zol::RegisterServerModuleClass(TZolServerModule::StaticClass());
}

void finalizeServerModule() {
  ++gUnitCounter;
}

} // namespace pellum
