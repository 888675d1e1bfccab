#include "server/zolGUImApplication.h"

#include "bridge/zolStrUtils.h"
#include "components/session_classes.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolGUImSession, TZolGUISession)

String TZolGUImSession::GetPlatformPath() {
  return "m";
}

String TZolGUImSession::GetPathInfo() {
  String path = inherited::GetPathInfo();
  const size_t first = path.find_first_not_of('/');
  path.erase(0, first == String::npos ? path.size() : first);
  if (path == "m")
    return String();
  while (path.starts_with("m/")) {
    path.erase(0, 2);
    const size_t rest = path.find_first_not_of('/');
    path.erase(0, rest == String::npos ? path.size() : rest);
  }
  return path;
}

void initializeZolGUImApplication() {
  if (!IsSessionClassType("m"))
    AddSessionClassType<TZolGUImSession>("m");
}

void finalizeZolGUImApplication() {
  if (GetSessionClassType("m") == TZolGUImSession::StaticClass())
    RemoveSessionClassType("m");
}

} // namespace zol
