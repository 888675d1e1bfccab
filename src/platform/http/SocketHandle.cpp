#include "platform/http/SocketHandle.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace plat {

PLAT_IMPLEMENT_CLASS(TIdSocketHandle, TObject)
PLAT_IMPLEMENT_CLASS(TIdSocketHandles, TPersistent)

void TIdSocketHandle::SetKeepAliveValues(bool AEnabled, int ATimeMS, int AIntervalMS) {
  if (FHandle < 0)
    return;
  int on = AEnabled ? 1 : 0;
  setsockopt(FHandle, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  if (!AEnabled)
    return;
  // The kernel counts in whole seconds.
  int idle = ATimeMS > 1000 ? ATimeMS / 1000 : 1;
  int interval = AIntervalMS > 1000 ? AIntervalMS / 1000 : 1;
  setsockopt(FHandle, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  setsockopt(FHandle, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
}

void TIdSocketHandle::AssignBinding(const TIdSocketHandle& Source) {
  FIP = Source.FIP;
  FPort = Source.FPort;
  FIPVersion = Source.FIPVersion;
}

TIdSocketHandle* TIdSocketHandles::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return FItems[size_t(Index)];
}

TIdSocketHandle* TIdSocketHandles::Add() {
  FItems.reserve(FItems.size() + 1);
  FItems.push_back(NewObject<TIdSocketHandle>());
  return FItems.back();
}

void TIdSocketHandles::Clear() {
  std::vector<TIdSocketHandle*> items;
  items.swap(FItems);
  for (TIdSocketHandle* h : items)
    h->Free();
}

void TIdSocketHandles::Assign(TPersistent* Source) {
  auto* other = ObjectAs<TIdSocketHandles>(Source);
  if (!other) {
    inherited::Assign(Source);
    return;
  }
  if (other == this)
    return;
  Clear();
  for (const TIdSocketHandle* h : other->FItems)
    Add()->AssignBinding(*h);
}

void TIdSocketHandles::Destroy() {
  Clear();
  inherited::Destroy();
}

} // namespace plat
