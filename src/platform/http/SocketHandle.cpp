/*
 * Registers the published properties of a binding, sets TCP keep-alive on an accepted connection's
 * socket and copies a binding's local end.
 */
#include "platform/http/SocketHandle.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/Published.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace plat {

PLAT_IMPLEMENT_PUBLISHED(TIdSocketHandle, TCollectionItem) {
  P.Property("IP", &TIdSocketHandle::IP, &TIdSocketHandle::SetIP);
  P.Property("IPVersion", &TIdSocketHandle::IPVersion, &TIdSocketHandle::SetIPVersion).Default(Id_IPv4);
  P.Property("Port", &TIdSocketHandle::Port, &TIdSocketHandle::SetPort).Default(0);
}
PLAT_IMPLEMENT_CLASS(TIdSocketHandles, TCollection)

void TIdSocketHandle::SetKeepAliveValues(bool AEnabled, int ATimeMS, int AIntervalMS) {
  if (FHandle < 0)
    return;
  int on = AEnabled ? 1 : 0;
  setsockopt(FHandle, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  // Turning keep-alive off only clears SO_KEEPALIVE and leaves the timings unchanged.
  if (!AEnabled)
    return;
  // The kernel counts in whole seconds.
  int idle = ATimeMS > 1000 ? ATimeMS / 1000 : 1;
  // Any value up to 1000 ms, zero and negative included, becomes 1 second; larger values are
  // truncated, so 2500 ms gives 2.
  int interval = AIntervalMS > 1000 ? AIntervalMS / 1000 : 1;
  setsockopt(FHandle, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  setsockopt(FHandle, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
}

// Only the local end is copied; the peer address, peer port and handle stay as they were.
void TIdSocketHandle::AssignBinding(const TIdSocketHandle& Source) {
  FIP = Source.FIP;
  FPort = Source.FPort;
  FIPVersion = Source.FIPVersion;
}

void TIdSocketHandle::Assign(TPersistent* Source) {
  // Any other source goes to the inherited Assign.
  if (auto* other = ObjectAs<TIdSocketHandle>(Source))
    AssignBinding(*other);
  else
    inherited::Assign(Source);
}

} // namespace plat
