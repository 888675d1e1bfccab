// Paths of the served folders: URL paths mapped to files below a folder, the session-type
// prefixes of document paths, and file time stamps.
#include "bridge/zolStrUtils.h"
#include "components/session_classes.h"
#include "components/zolGUIUtils.h"
#include "platform/rtl/SysUtils.h"

namespace zol {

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

std::string zolRemoveSessionSig(const std::string& ADoc, plat::TClass& AApp) {
  AApp = nullptr;
  std::string doc = ADoc;
  while (!doc.empty() && IsSessionClassType(RemoveEnclosed(doc.substr(0, 3), '/', '/'))) {
    if (!AApp)
      AApp = GetSessionClassType(doc);
    doc.erase(0, 2);
  }
  return doc;
}

plat::TDateTime zolFileAge(const std::string& AFileName) {
  plat::TDateTime age = 0;
  return plat::FileAge(AFileName, age) ? age : 0;
}

} // namespace zol
