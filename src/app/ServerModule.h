#pragma once
// Pellum's server module: the framework's module with the settings of its form resource; it
// hands the application's classes to the framework when the server starts.
#include "server/zolGUIServer.h"

namespace pellum {

class TZolServerModule : public zol::TZolGUIServerModule {
  PLAT_CLASS(TZolServerModule, zol::TZolGUIServerModule)
public:
  void FirstInit() override;
};

void initializeServerModule();
void finalizeServerModule();

} // namespace pellum
