#pragma once
// The session base of the bridge: the statement buffer of the request being handled, the
// registry of the session's browser-side object names, and the binding of the session to the
// thread that serves it.
#include "platform/rtl/Event.h"
#include "platform/rtl/Object.h"

#include <string>
#include <utility>

namespace plat {
class TStringList;
}

namespace zol {

using String = std::string;

// A parameterless method of an object that the browser may call back by its published name.
using TExtProcedure = plat::TEvent<void()>;

class TIdExtSession : public plat::TObject {
  PLAT_CLASS(TIdExtSession, plat::TObject)
public:
  // The construction steps: Create is the per-layer step, which CreateInitialized runs first
  // before it records who made the session and for whom.
  virtual void Create(int NewSocket) = 0;
  virtual void CreateInitialized(plat::TObject* AOwner, const String& SessionID, const String& RemoteIP);

  // Registry of object names. The key is the name without its IdentDelim characters; keys are
  // compared without regard to letter case. An entry may hold no object (a declared name).
  void AddToGarbage(const String& Name, plat::TObject* Obj);
  void DeleteFromGarbage(plat::TObject* Obj, bool KeepReference);
  void DeleteFromGarbage(const String& Name);
  plat::TObject* FindObject(const String& Name) const;
  bool ExistsReference(const String& Name) const;
  int GarbageCount() const;

  // The published name of a method of this session's class, empty when it is not published.
  // The run-time type layer answers it from the class's method table.
  virtual String MethodName(const TExtProcedure& Method) const;
  virtual String MethodURI(const String& AMethodName);
  String MethodURIProc(const TExtProcedure& AMethodName);

  const String& SessionId() const { return FSessionId; }
  const String& RemoteHost() const { return FRemoteHost; }

  // The statement buffer of the request being handled.
  String Response;

protected:
  void Destroy() override;

  plat::TObject* FOwner = nullptr; // not owned: the session list that made the session
  String FSessionId;
  String FRemoteHost;
  bool FNewThread = false;

private:
  plat::TStringList& garbage() const;

  // Owned, made on first use; sorted. The entries' objects are freed with the session.
  mutable plat::TStringList* FGarbageCollector = nullptr;
};

// Runs a named construction step on a new object of class T, as a named constructor does:
// AfterConstruction follows, and a step that raises leaves nothing behind. Sessions are made
// with CreateInitialized, proxies with their several construction steps.
template <class T, class B, class... P, class... A> T* NewExt(void (B::*Step)(P...), A&&... args) {
  T* obj = new T();
  try {
    (obj->*Step)(std::forward<A>(args)...);
    obj->AfterConstruction();
  } catch (...) {
    obj->DestroyFailedConstruction();
    throw;
  }
  return obj;
}

// The session that the calling thread serves, or null.
TIdExtSession* CurrentFCGIThread();
void SetCurrentFCGIThread(TIdExtSession* Value);

// Binds a session to the calling thread for a scope and restores the previous binding when the
// scope ends, also by an exception, so a pooled thread never keeps a stale session.
class CurrentSessionGuard {
public:
  explicit CurrentSessionGuard(TIdExtSession* Session) : FPrevious(CurrentFCGIThread()) {
    SetCurrentFCGIThread(Session);
  }
  ~CurrentSessionGuard() { SetCurrentFCGIThread(FPrevious); }
  CurrentSessionGuard(const CurrentSessionGuard&) = delete;
  CurrentSessionGuard& operator=(const CurrentSessionGuard&) = delete;

private:
  TIdExtSession* FPrevious;
};

} // namespace zol
