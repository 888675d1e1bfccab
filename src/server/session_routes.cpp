#include "server/session_routes.h"

#include "bridge/zolStrUtils.h"

#include <algorithm>

namespace zol {

bool ZolIsSessionIdName(const std::string& Id) {
  return !Id.empty() && std::all_of(Id.begin(), Id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

std::string ZolSessionURLPath(const std::string& ScriptPath, const std::string& AuxPath,
                              const std::string& PlatformPath) {
  return AddTrailingChar(AddTrailingChar(RemoveTrailingChar(ScriptPath + AuxPath, '/'), '/') + PlatformPath,
                         '/');
}

plat::TIdCookie ZolSecretCookie(const std::string& SessionId, const std::string& URLPath,
                                const std::string& Secret, bool Secure) {
  plat::TIdCookie cookie;
  cookie.CookieName = ZolSecretCookieName(SessionId);
  cookie.Value = Secret;
  cookie.Path = URLPath.size() > 1 ? RemoveTrailingChar(URLPath, '/') : URLPath;
  // The second day of 1970 is past in every browser's clock; without a date the cookie lasts as
  // long as the browser runs.
  cookie.Expires = Secret.empty() ? plat::TDateTime(25570) : plat::TDateTime(0);
  cookie.Secure = Secure;
  cookie.HttpOnly = true;
  cookie.SameSite = "Strict";
  return cookie;
}

} // namespace zol
