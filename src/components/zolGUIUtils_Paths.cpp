// Paths of the served folders: URL paths mapped to files below a folder, the session-type
// prefixes of document paths, and file time stamps.
#include "bridge/zolStrUtils.h"
#include "components/zolGUIUtils.h"
#include "platform/rtl/SysUtils.h"

#include <mutex>

namespace zol {

namespace {

std::mutex gHooksLock;
TZolSessionHooks gHooks; // guarded by gHooksLock

} // namespace

void SetZolSessionHooks(const TZolSessionHooks& Hooks) {
  std::lock_guard g(gHooksLock);
  gHooks = Hooks;
}

TZolSessionHooks ZolSessionHooks() {
  std::lock_guard g(gHooksLock);
  return gHooks;
}

std::string zolAdjustSpecialPath(const std::string& ARoot, const std::string& SRoot,
                                 const std::string& AValue, const std::string& ASig,
                                 const std::string& SFolder) {
  if (SRoot.empty())
    return "";
  std::string sig = ASig;
  if (!sig.empty() && !AValue.empty() && AValue[0] == '/' && sig[0] != '/')
    sig.insert(sig.begin(), '/');
  if (!plat::StartsStr(sig, plat::AnsiLowerCase(AValue)))
    return "";
  return plat::ExpandFileName(TranslateFullPath(ARoot, SRoot + SFolder + AValue.substr(sig.size()), false));
}

std::string zolRemoveSessionSig(const std::string& ADoc, bool& AMobile) {
  AMobile = false;
  TZolSessionHooks hooks = ZolSessionHooks();
  if (!hooks.SessionType)
    return ADoc;
  std::string doc = ADoc;
  bool found = false;
  bool mobile = false;
  while (!doc.empty() && hooks.SessionType(RemoveEnclosed(doc.substr(0, 3), '/', '/'), mobile)) {
    if (!found)
      AMobile = mobile;
    found = true;
    doc.erase(0, 2);
  }
  return doc;
}

plat::TDateTime zolFileAge(const std::string& AFileName) {
  plat::TDateTime age = 0;
  return plat::FileAge(AFileName, age) ? age : 0;
}

} // namespace zol
