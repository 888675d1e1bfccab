#include "server/zolGUISessionManager.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolGUISessionManager, plat::TObject)

void TZolGUISessionManager::Create(TZolGUIServerModule* Server) {
  FOwner = Server;
}

} // namespace zol
