#pragma once
// The holder of every live browser session of the server and of the threads that serve them.
// The server module makes it once its settings are read and frees it at shutdown, which ends
// every session. The session list, its purge and the worker pool come with the session layer.
#include "platform/rtl/Object.h"

namespace zol {

class TZolGUIServerModule;

class TZolGUISessionManager : public plat::TObject {
  PLAT_CLASS(TZolGUISessionManager, plat::TObject)
public:
  virtual void Create(TZolGUIServerModule* Server);

  TZolGUIServerModule* Server() const { return FOwner; }

private:
  TZolGUIServerModule* FOwner = nullptr; // not owned: the module owns the manager
};

} // namespace zol
