// The session side of the bridge as a fuzzing thread sees it: no session is ever current, so the
// decoders fall back to their defaults (UTF-8, no objects), as they do outside a request.
#include "bridge/ExtHTTPServer.h"

namespace zol {

TIdExtSession* CurrentFCGIThread() {
  return nullptr;
}

plat::TObject* TIdExtSession::FindObject(const String&) const {
  return nullptr;
}

} // namespace zol
