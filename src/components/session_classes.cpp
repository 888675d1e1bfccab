/*
 * Keeps a process-wide list of session classes keyed by URL prefix, plus a separately stored
 * desktop class, and lets a class record carry framework form operations. Every read and write of
 * the registry takes one mutex, so start-up registration and request-time lookups may run on
 * different threads. Lookups ignore letter case and return the first matching entry. A prefix
 * added twice therefore resolves to the earlier registration, until a removal drops every match.
 */
#include "components/session_classes.h"

#include "components/zolGUICoreInterfaces.h"

#include "bridge/zolStrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <mutex>
#include <vector>

namespace zol {

namespace {

struct SessionClassType {
  std::string Prefix;
  plat::TClass SessionClass;
  bool IsMobile;
};

// Filled at start-up and read by every request that makes a session; tests change it between
// their cases.
std::mutex gRegistryLock;
std::vector<SessionClassType> gSessionClassTypes;
plat::TClass gDesktopSessionClass = nullptr;

} // namespace

void AddSessionClassType(const std::string& Prefix, plat::TClass SessionClass, bool IsMobile) {
  std::lock_guard<std::mutex> g(gRegistryLock);
  // Duplicates are appended, not rejected.
  gSessionClassTypes.push_back({Prefix, SessionClass, IsMobile});
}

void RemoveSessionClassType(const std::string& Prefix) {
  std::lock_guard<std::mutex> g(gRegistryLock);
  std::erase_if(gSessionClassTypes,
                [&](const SessionClassType& t) { return plat::SameText(t.Prefix, Prefix); });
}

bool IsSessionClassType(const std::string& Prefix) {
  std::lock_guard<std::mutex> g(gRegistryLock);
  for (const SessionClassType& t : gSessionClassTypes)
    if (plat::SameText(t.Prefix, Prefix))
      return true;
  return false;
}

plat::TClass GetSessionClassType(const std::string& Path) {
  // Worked examples: "/m/app" gives "/m/", then "m". "/m" gives "m". "/mobile" gives "/mo", then
  // "mo". A single "m" stays as it is, because stripping needs two or more characters.
  std::string prefix = Path.substr(0, 3);
  if (prefix.size() >= 2)
    prefix = RemoveTrailingChar(RemoveLeadingChar(prefix, '/'), '/');
  // An empty path, or "//" (which strips to nothing), ends here without taking the lock.
  if (prefix.empty())
    return nullptr;
  std::lock_guard<std::mutex> g(gRegistryLock);
  for (const SessionClassType& t : gSessionClassTypes)
    if (plat::SameText(t.Prefix, prefix))
      return t.SessionClass;
  return nullptr;
}

bool IsMobileSessionClass(plat::TClass SessionClass) {
  std::lock_guard<std::mutex> g(gRegistryLock);
  for (const SessionClassType& t : gSessionClassTypes)
    if (t.SessionClass == SessionClass)
      return t.IsMobile;
  return false;
}

plat::TClass DesktopSessionClass() {
  std::lock_guard<std::mutex> g(gRegistryLock);
  return gDesktopSessionClass;
}

void SetDesktopSessionClass(plat::TClass SessionClass) {
  std::lock_guard<std::mutex> g(gRegistryLock);
  gDesktopSessionClass = SessionClass;
}

} // namespace zol

namespace zol {

const TZolFormClassOps* ZolFormClassOps(plat::TClass AClass) {
  // Walks the parent chain, so a class without its own operations uses those of its nearest
  // ancestor. The cast requires that ClassOps only ever holds TZolFormClassOps.
  for (plat::TClass c = AClass; c; c = c->Parent)
    if (c->ClassOps)
      return static_cast<const TZolFormClassOps*>(c->ClassOps);
  return nullptr;
}

void SetZolFormClassOps(plat::TClass AClass, const TZolFormClassOps* Ops) {
  // A null class is ignored. Passing null Ops clears the class's own entry, so lookups fall back
  // to its ancestors.
  if (AClass)
    AClass->ClassOps = Ops;
}

} // namespace zol
