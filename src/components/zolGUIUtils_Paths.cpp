// Paths of the served folders: URL paths mapped to files below a folder, the session-type
// prefixes of document paths, and file time stamps.
#include "bridge/zolStrUtils.h"
#include "components/session_classes.h"
#include "components/zolGUIUtils.h"
#include "platform/rtl/SysUtils.h"

#include <string_view>

namespace zol {

namespace {

// Whether Value begins with Sig, the ASCII letters of Value taken in lower case. Every request for
// a file is tried against each virtual folder, so this makes no copies.
bool startsLowered(std::string_view Sig, std::string_view Value) {
  if (Value.size() < Sig.size())
    return false;
  for (size_t i = 0; i < Sig.size(); ++i) {
    const char c = Value[i];
    if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != Sig[i])
      return false;
  }
  return true;
}

} // namespace

std::string zolAdjustSpecialPath(const std::string& ARoot, const std::string& SRoot,
                                 const std::string& AValue, const std::string& ASig,
                                 const std::string& SFolder) {
  if (SRoot.empty())
    return "";
  // A signature written without its leading "/" still matches a value that has one.
  const size_t slash = !ASig.empty() && !AValue.empty() && AValue[0] == '/' && ASig[0] != '/' ? 1 : 0;
  if (!startsLowered(ASig, std::string_view(AValue).substr(slash)))
    return "";
  return plat::ExpandFileName(
      TranslateFullPath(ARoot, SRoot + SFolder + AValue.substr(slash + ASig.size()), false));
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
