#pragma once
// Cookies as the HTTP layer knows them: the cookies a request carries, parsed from its Cookie
// headers, and the cookies a response sets, written as Set-Cookie headers. The framework's
// cookie jar keeps its cookies in the same collection.
#include "platform/rtl/Component.h"
#include "platform/rtl/DateTime.h"

#include <memory>
#include <vector>

namespace plat {

// One cookie. Expires is a local date-time; 0 leaves it out, which makes a session cookie.
class TIdCookie {
public:
  String CookieName;
  String Value;
  String Path;
  String Domain;
  TDateTime Expires = 0;
  bool Secure = false;
  bool HttpOnly = false;
  // "Strict", "Lax" or "None"; empty leaves the attribute out.
  String SameSite;

  // The value of a Set-Cookie header: "name=value; Path=/; Expires=...; Secure; HttpOnly;
  // SameSite=Strict".
  String ServerCookie() const;
  // "name=value", as a browser sends it.
  String ClientCookie() const;
  // Reads one "name=value" of a Cookie header (blanks around both trimmed; no "=" gives an
  // empty value). False when the name is empty.
  bool ParseClientCookie(const String& AText);
};

// An ordered collection of cookies, one per name and domain: adding a cookie whose name (letter
// case counts) and domain (letter case ignored) are taken overwrites that cookie in place, so
// that references to it stay valid. Owns its cookies.
class TIdCookies : public TPersistent {
  PLAT_CLASS(TIdCookies, TPersistent)
public:
  virtual void Create() {}

  int Count() const { return int(FItems.size()); }
  // EListError for an index out of range.
  TIdCookie* Items(int Index) const;
  int IndexOf(const String& AName, const String& ADomain = String()) const;
  // Null when there is none.
  TIdCookie* Cookie(const String& AName, const String& ADomain = String()) const;

  // Adds a copy of ACookie, or overwrites the cookie of its name and domain; answers it.
  TIdCookie* AddCookie(const TIdCookie& ACookie);
  // Parses "name=value" and adds it; null when it holds no name.
  TIdCookie* AddClientCookie(const String& AText);
  // Adds every "name=value" of a Cookie header value, separated by ";", in one pass however
  // many there are. With AMaxCount > 0 a name that would make the collection hold more than
  // AMaxCount cookies is ignored (a name already held still takes its later value).
  void AddClientCookies(const String& AHeaderValue, int AMaxCount = 0);
  void Delete(int Index);
  void Clear();

  // From another cookie collection: a copy of its cookies replaces these.
  void Assign(TPersistent* Source) override;

protected:
  void Destroy() override;

private:
  std::vector<std::unique_ptr<TIdCookie>> FItems;
};

} // namespace plat
