/*
 * Keeps a session's lifetime state: the per-thread current-session binding, a registry of named
 * objects, and the list of names the page should forget. The registry is a sorted string list
 * keyed by name without IdentDelim characters; garbage() creates it on first use and
 * CreateInitialized creates it eagerly. Objects still registered are freed in Destroy. ForgetName
 * collects names until TakeForgetStatement turns them into one script call and clears the list.
 */
#include "bridge/ExtHTTPServer.h"

#include "bridge/ExtWendUtils.h"
#include "bridge/zolStrUtils.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "platform/rtti/Published.h"

#include <algorithm>

namespace zol {

namespace {

// Each thread has its own binding; it stays null until SetCurrentFCGIThread or a
// CurrentSessionGuard sets it.
thread_local TIdExtSession* tCurrentSession = nullptr;

// Names that differ only by IdentDelim characters map to the same key and so to the same entry.
String garbageKey(const String& Name) {
  String key = Name;
  std::erase(key, IdentDelim);
  return key;
}

} // namespace

PLAT_IMPLEMENT_CLASS(TIdExtSession, plat::TObject)

TIdExtSession* CurrentFCGIThread() {
  return tCurrentSession;
}

void SetCurrentFCGIThread(TIdExtSession* Value) {
  tCurrentSession = Value;
}

void TIdExtSession::CreateInitialized(plat::TObject* AOwner, const String& SessionID,
                                      const String& RemoteIP) {
  // The layer's own step runs first, before the base fields are filled in.
  Create(0);
  FLastTimeStamp = plat::Now();
  FOwner = AOwner;
  FSessionId = SessionID;
  FRemoteHost = RemoteIP;
  SetPaths();
  FNewThread = false;
  garbage();
  // Parameters split on '&' alone, with strict delimiting, so spaces do not split values.
  FParams = plat::NewObject<TZolStrings>();
  FParams->SetDelimiter('&');
  FParams->SetStrictDelimiter(true);
}

plat::TStringList& TIdExtSession::garbage() const {
  if (!FGarbageCollector) {
    FGarbageCollector = plat::NewObject<plat::TStringList>();
    FGarbageCollector->SetSorted(true);
  }
  return *FGarbageCollector;
}

// Every proxy still registered goes with the session, last entry first. The session is bound to
// the thread meanwhile, so that a proxy which frees others lets them unregister themselves
// instead of leaving entries behind that would be freed twice.
void TIdExtSession::Destroy() {
  if (FGarbageCollector) {
    CurrentSessionGuard bound(this);
    // Count is read again on each pass because freeing one object may unregister others and shrink
    // the list.
    while (FGarbageCollector->Count() > 0) {
      const int last = FGarbageCollector->Count() - 1;
      plat::TObject* obj = FGarbageCollector->Objects(last);
      // The entry goes before Free, so the object's own unregistration no longer finds it.
      FGarbageCollector->Delete(last);
      if (obj)
        obj->Free();
    }
    plat::FreeAndNil(FGarbageCollector);
  }
  plat::FreeAndNil(FParams);
  inherited::Destroy();
}

void TIdExtSession::AddToGarbage(const String& Name, plat::TObject* Obj) {
  const String key = garbageKey(Name);
  int index = 0;
  // An existing key gets its object replaced; the previous object is not freed here.
  if (garbage().Find(key, index))
    garbage().PutObject(index, Obj);
  else
    garbage().AddObject(key, Obj);
}

void TIdExtSession::DeleteFromGarbage(plat::TObject* Obj, bool KeepReference) {
  if (!Obj || !FGarbageCollector)
    return;
  const int index = FGarbageCollector->IndexOfObject(Obj);
  if (index < 0)
    return;
  // With KeepReference the name stays registered with no object, so ExistsReference still answers
  // true.
  if (KeepReference)
    FGarbageCollector->PutObject(index, nullptr);
  else
    FGarbageCollector->Delete(index);
}

void TIdExtSession::DeleteFromGarbage(const String& Name) {
  int index = 0;
  // Only the object is cleared; the name stays registered.
  if (FGarbageCollector && FGarbageCollector->Find(garbageKey(Name), index))
    FGarbageCollector->PutObject(index, nullptr);
}

plat::TObject* TIdExtSession::FindObject(const String& Name) const {
  int index = 0;
  return (FGarbageCollector && FGarbageCollector->Find(garbageKey(Name), index))
             ? FGarbageCollector->Objects(index)
             : nullptr;
}

bool TIdExtSession::ExistsReference(const String& Name) const {
  int index = 0;
  return FGarbageCollector && FGarbageCollector->Find(garbageKey(Name), index);
}

int TIdExtSession::GarbageCount() const {
  return FGarbageCollector ? FGarbageCollector->Count() : 0;
}

void TIdExtSession::ForgetName(const String& Name) {
  FForgotten.push_back(garbageKey(Name));
}

String TIdExtSession::TakeForgetStatement() {
  if (FForgotten.empty())
    return String();
  // For names a and b this builds kForget("a","b"); with no escaping of the names.
  String text = String(js::kForget) + "(";
  for (size_t i = 0; i < FForgotten.size(); ++i)
    text += (i ? ",\"" : "\"") + FForgotten[i] + "\"";
  FForgotten.clear();
  return text + ");";
}

String TIdExtSession::MethodName(const TExtProcedure& Method) const {
  return plat::MethodName(ClassType(), Method.ToMethod().code);
}

String TIdExtSession::MethodURI(const String& AMethodName) {
  return AddLeadingChar(AMethodName, '/');
}

String TIdExtSession::MethodURIProc(const TExtProcedure& AMethodName) {
  const String name = MethodName(AMethodName);
  // An unpublished method gives empty rather than a bare "/".
  return name.empty() ? String() : MethodURI(name);
}

} // namespace zol
