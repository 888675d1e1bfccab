#pragma once
// The server's object for one client connection, made when the connection is accepted and
// ended when it closes. Every request of the connection sees the same context, so the framework
// keeps its per-connection fields in a subclass, which the server makes through ContextClass.
#include "platform/http/SocketHandle.h"

namespace plat {

class TIdContext : public TObject {
  PLAT_CLASS(TIdContext, TObject)
public:
  // The construction step; overrides call the inherited one first. The context takes
  // ABinding (the connection's two ends); null gives it an unconnected one, for contexts made
  // in memory. AIsTLS tells whether the connection speaks TLS.
  virtual void Create(TIdSocketHandle* ABinding, bool AIsTLS);

  TIdSocketHandle* Binding() const { return FBinding; }
  bool IsTLS() const { return FIsTLS; }

  // The longest header line the server accepts on this connection (431 beyond it).
  int MaxLineLength() const { return FMaxLineLength; }
  void SetMaxLineLength(int Value) { FMaxLineLength = Value; }

  // A free slot for the application; not owned.
  TObject* Data() const { return FData; }
  void SetData(TObject* Value) { FData = Value; }

  static constexpr int kDefaultMaxLineLength = 16384;

protected:
  void Destroy() override;

private:
  TIdSocketHandle* FBinding = nullptr; // owned
  bool FIsTLS = false;
  int FMaxLineLength = kDefaultMaxLineLength;
  TObject* FData = nullptr;
};

// Builds a context of AClass (TIdContext or a subclass; EInvalidCast otherwise) the way
// NewObject does: allocation, Create, AfterConstruction, and the destroy path when Create raises.
TIdContext* CreateContext(TClass AClass, TIdSocketHandle* ABinding, bool AIsTLS);

} // namespace plat
