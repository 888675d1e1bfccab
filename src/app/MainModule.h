#pragma once
// Pellum's main module: the framework's per-session module with the settings of its form
// resource.
#include "server/zolGUIMainModule.h"

namespace pellum {

class TZolMainModule : public zol::TZolGUIMainModule {
  PLAT_CLASS(TZolMainModule, zol::TZolGUIMainModule)
};

void initializeMainModule();
void finalizeMainModule();

} // namespace pellum
