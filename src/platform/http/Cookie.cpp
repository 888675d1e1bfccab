/*
 * Keeps cookies as name and value records in a collection keyed by name, compared exactly, and by
 * domain, compared without case. ServerCookie builds a Set-Cookie value with its attributes, while
 * ClientCookie and ParseClientCookie handle one name=value pair of a Cookie header. AddCookie
 * overwrites an entry with the same name and domain. AddClientCookies reads a whole header into
 * entries without a domain. The collection owns every cookie, so a returned pointer lives until
 * Delete, Clear or Assign drops it.
 */
#include "platform/http/Cookie.h"

#include "platform/http/HttpDate.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <unordered_map>

namespace plat {

PLAT_IMPLEMENT_CLASS(TIdCookies, TPersistent)

String TIdCookie::ServerCookie() const {
  String s = CookieName + "=" + Value;
  if (!Path.empty())
    s += "; Path=" + Path;
  if (!Domain.empty())
    s += "; Domain=" + Domain;
  // An Expires of zero or less leaves out the attribute, which gives a session cookie.
  if (Expires > 0)
    s += "; Expires=" + localDateTimeToHttpStr(Expires);
  if (Secure)
    s += "; Secure";
  if (HttpOnly)
    s += "; HttpOnly";
  if (!SameSite.empty())
    s += "; SameSite=" + SameSite;
  return s;
}

String TIdCookie::ClientCookie() const {
  return CookieName + "=" + Value;
}

bool TIdCookie::ParseClientCookie(const String& AText) {
  const size_t eq = AText.find('=');
  // Text without '=' becomes the name with an empty value. Text such as " =x" trims to an empty
  // name and fails, leaving the cookie unchanged.
  String name = Trim(eq == String::npos ? AText : AText.substr(0, eq));
  if (name.empty())
    return false;
  CookieName = name;
  Value = eq == String::npos ? String() : Trim(AText.substr(eq + 1));
  return true;
}

TIdCookie* TIdCookies::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return FItems[size_t(Index)].get();
}

int TIdCookies::IndexOf(const String& AName, const String& ADomain) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[size_t(i)]->CookieName == AName && SameText(FItems[size_t(i)]->Domain, ADomain))
      return i;
  return -1;
}

TIdCookie* TIdCookies::Cookie(const String& AName, const String& ADomain) const {
  const int i = IndexOf(AName, ADomain);
  return i < 0 ? nullptr : FItems[size_t(i)].get();
}

TIdCookie* TIdCookies::AddCookie(const TIdCookie& ACookie) {
  if (TIdCookie* existing = Cookie(ACookie.CookieName, ACookie.Domain)) {
    *existing = ACookie;
    return existing;
  }
  FItems.push_back(std::make_unique<TIdCookie>(ACookie));
  return FItems.back().get();
}

TIdCookie* TIdCookies::AddClientCookie(const String& AText) {
  TIdCookie c;
  return c.ParseClientCookie(AText) ? AddCookie(c) : nullptr;
}

void TIdCookies::AddClientCookies(const String& AHeaderValue, int AMaxCount) {
  // A header may hold thousands of cookies: found by name through an index, not by a search of
  // the collection for every one of them.
  std::unordered_map<String, TIdCookie*> byName;
  // Only entries without a domain are indexed, because cookies parsed from the header have none.
  // When two entries share a name, emplace keeps the first.
  for (const auto& c : FItems)
    if (c->Domain.empty())
      byName.emplace(c->CookieName, c.get());
  size_t start = 0;
  // Uses <= so the part after a trailing ';' is also parsed; "a=1;" ends with an empty part, which
  // is rejected, and start then passes the size.
  while (start <= AHeaderValue.size()) {
    size_t semi = AHeaderValue.find(';', start);
    if (semi == String::npos)
      semi = AHeaderValue.size();
    TIdCookie c;
    if (c.ParseClientCookie(AHeaderValue.substr(start, semi - start))) {
      // A repeated name overwrites the held entry, so "a=1; a=2" leaves one cookie a=2, and
      // AMaxCount does not block it.
      if (auto held = byName.find(c.CookieName); held != byName.end()) {
        *held->second = std::move(c);
      } else if (AMaxCount <= 0 || Count() < AMaxCount) {
        FItems.push_back(std::make_unique<TIdCookie>(std::move(c)));
        byName.emplace(FItems.back()->CookieName, FItems.back().get());
      }
    }
    start = semi + 1;
  }
}

void TIdCookies::Delete(int Index) {
  // Items throws EListError here, before erase could touch an invalid position.
  Items(Index); // raises for an index out of range
  FItems.erase(FItems.begin() + Index);
}

void TIdCookies::Clear() {
  FItems.clear();
}

void TIdCookies::Assign(TPersistent* Source) {
  auto* other = ObjectAs<TIdCookies>(Source);
  if (!other) {
    inherited::Assign(Source);
    return;
  }
  // Without this guard, Clear would empty the source before its cookies were copied.
  if (other == this)
    return;
  Clear();
  for (const auto& c : other->FItems)
    FItems.push_back(std::make_unique<TIdCookie>(*c));
}

void TIdCookies::Destroy() {
  Clear();
  inherited::Destroy();
}

} // namespace plat
