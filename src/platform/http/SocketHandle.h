#pragma once
// Socket bindings: the addresses and ports a server listens on (its Bindings collection), and
// the two ends of one accepted connection, through which a connection's TCP options are set.
#include "platform/rtl/Collection.h"
#include "platform/rtti/TypInfo.h"

#include <cstdint>

namespace plat {

PLAT_ENUM(TIdIPVersion, Id_IPv4, Id_IPv6)

// One binding of a server's Bindings collection, or, made on its own, the two ends of one
// accepted connection.
class TIdSocketHandle : public TCollectionItem {
  PLAT_CLASS(TIdSocketHandle, TCollectionItem)
public:
  void Create(TCollection* Collection = nullptr) override { inherited::Create(Collection); }

  // The local end. An empty IP listens on every address of its IP version.
  const String& IP() const { return FIP; }
  void SetIP(const String& Value) { FIP = Value; }
  uint16_t Port() const { return FPort; }
  void SetPort(uint16_t Value) { FPort = Value; }
  TIdIPVersion IPVersion() const { return FIPVersion; }
  void SetIPVersion(TIdIPVersion Value) { FIPVersion = Value; }

  // The remote end of a connection; empty and 0 for a listening binding.
  const String& PeerIP() const { return FPeerIP; }
  void SetPeerIP(const String& Value) { FPeerIP = Value; }
  uint16_t PeerPort() const { return FPeerPort; }
  void SetPeerPort(uint16_t Value) { FPeerPort = Value; }

  // The socket of a connection, -1 when there is none (a binding, or a connection made up in
  // memory). The handle stays the server's: it is never closed through this object.
  int Handle() const { return FHandle; }
  void SetHandle(int Value) { FHandle = Value; }

  // TCP keep-alive probes on the connection's socket: the first after ATimeMS of silence, then
  // every AIntervalMS. Does nothing without a socket.
  void SetKeepAliveValues(bool AEnabled, int ATimeMS, int AIntervalMS);

  // Copies the local end (IP, port, IP version).
  void AssignBinding(const TIdSocketHandle& Source);
  void Assign(TPersistent* Source) override;

private:
  String FIP;
  uint16_t FPort = 0;
  TIdIPVersion FIPVersion = Id_IPv4;
  String FPeerIP;
  uint16_t FPeerPort = 0;
  int FHandle = -1;
};

// The addresses and ports a server listens on; form resources store it as an item list.
class TIdSocketHandles : public TCollection {
  PLAT_CLASS(TIdSocketHandles, TCollection)
public:
  using TCollection::Create;
  virtual void Create() { inherited::Create(TIdSocketHandle::StaticClass()); }

  // EListError for an index out of range.
  TIdSocketHandle* Items(int Index) const { return static_cast<TIdSocketHandle*>(inherited::Items(Index)); }
  TIdSocketHandle* Add() { return static_cast<TIdSocketHandle*>(inherited::Add()); }
};

} // namespace plat
