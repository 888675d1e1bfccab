#pragma once
// The exceptions of the HTTP layer. The framework's central handler tells them apart from its
// own by the common base EIdException.
#include "platform/rtl/Exceptions.h"

namespace plat {

PLAT_EXCEPTION(EIdException, Exception)
// A request that cannot be taken as it is; the server answers it with 400.
PLAT_EXCEPTION(EIdHTTPBadRequest, EIdException)
// A listening socket that could not be opened.
PLAT_EXCEPTION(EIdCouldNotBindSocket, EIdException)
// A socket error other than the client going away.
PLAT_EXCEPTION(EIdSocketError, EIdException)
// TLS set-up (certificate, key, password) or a handshake that failed.
PLAT_EXCEPTION(EIdOSSLError, EIdException)
// Connections of one address that waited their time for a place and were answered 503.
PLAT_EXCEPTION(EIdTooManyConnections, EIdException)

} // namespace plat
