/*
 * Keeps the session's cookies in a TIdCookies collection with plain values and percent-encodes a
 * value only as it goes out: in ChangedCookies, in UpdateAjax's document.cookie script and in
 * AssignTo. SetCookie records each changed name once in FChangedList and sets FChanged, which
 * Changed reports and resets. Assign takes in cookies from elsewhere, decoding the values of a
 * plain collection, but keeps the cookies set in this request over the source's.
 */
#include "bridge/zolGUICookie.h"

#include "bridge/ExtWendUtils.h"
#include "platform/http/UrlCoding.h"
#include "platform/http/WireText.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolGUICookies, plat::TPersistent)

namespace {

bool isControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// A token of the cookie grammar: visible ASCII without separators.
bool isCookieName(const String& Name) {
  static const String kSeparators = "()<>@,;:\\\"/[]?={} \t";
  return !Name.empty() && std::all_of(Name.begin(), Name.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return !isControl(c) && c < 0x80 && kSeparators.find(ch) == String::npos;
  });
}

// Bytes that may not stand in a cookie value (the cookie-octets of RFC 6265 may), and "%" so that
// the encoding can be undone, as %XX.
String encodeCookieValue(const String& Value) {
  // Every byte outside this set is percent-encoded, so a literal % becomes %25 and percentDecode
  // in Assign gives the value back.
  static const plat::TByteSet kCookieOctets = plat::TByteSet()
                                                  .add("!")
                                                  .addRange(0x23, 0x24)
                                                  .addRange(0x26, 0x2B)
                                                  .addRange(0x2D, 0x3A)
                                                  .addRange(0x3C, 0x5B)
                                                  .addRange(0x5D, 0x7E);
  return plat::percentEncode(Value, kCookieOctets);
}

// The cookie is taken by value, so the stored cookie keeps its plain value and only the copy that
// goes out is encoded.
plat::TIdCookie onTheWire(plat::TIdCookie Cookie) {
  Cookie.Value = encodeCookieValue(Cookie.Value);
  return Cookie;
}

bool isCookiePath(const String& Path) {
  return std::none_of(Path.begin(), Path.end(),
                      [](char c) { return c == ';' || isControl(static_cast<unsigned char>(c)); });
}

} // namespace

void TZolGUICookies::Create() {
  FIndyCookies = plat::NewObject<plat::TIdCookies>();
}

void TZolGUICookies::Destroy() {
  plat::FreeAndNil(FIndyChangedCookies);
  plat::FreeAndNil(FIndyCookies);
  inherited::Destroy();
}

void TZolGUICookies::SetCookie(const String& ACookieName, const String& AValue, plat::TDateTime AExpires,
                               bool ASecure, bool AHTTPOnly, const String& APath) {
  // An invalid name or path is dropped silently: nothing is stored, FChanged is left as it was and
  // no script is added.
  if (plat::Trim(ACookieName).empty() || !isCookieName(ACookieName) || !isCookiePath(APath))
    return;
  FChanged = true;
  plat::TIdCookie cookie;
  cookie.CookieName = ACookieName;
  cookie.Value = AValue;
  cookie.Path = APath;
  cookie.Expires = AExpires;
  cookie.Secure = ASecure;
  cookie.HttpOnly = AHTTPOnly;
  const plat::TIdCookie* stored = FIndyCookies->AddCookie(cookie);
  // A name is listed once however often it is set, and ChangedCookies later reads its current
  // value.
  if (std::find(FChangedList.begin(), FChangedList.end(), ACookieName) == FChangedList.end())
    FChangedList.push_back(ACookieName);
  UpdateAjax(stored);
}

String TZolGUICookies::GetCookie(const String& ACookieName) const {
  const plat::TIdCookie* cookie = FIndyCookies->Cookie(ACookieName);
  return cookie ? cookie->Value : String();
}

bool TZolGUICookies::Changed() {
  const bool changed = FChanged;
  FChanged = false;
  return changed;
}

String TZolGUICookies::AjaxText(bool AClear) {
  const String text = FAjaxText;
  if (AClear)
    FAjaxText.clear();
  return text;
}

plat::TIdCookies* TZolGUICookies::ChangedCookies(bool AClear) {
  if (!FIndyChangedCookies)
    FIndyChangedCookies = plat::NewObject<plat::TIdCookies>();
  // The returned collection stays owned here and is rebuilt on each call, so its contents change
  // with the next call.
  FIndyChangedCookies->Clear();
  for (const String& name : FChangedList)
    if (const plat::TIdCookie* cookie = FIndyCookies->Cookie(name))
      FIndyChangedCookies->AddCookie(onTheWire(*cookie));
  if (AClear)
    FChangedList.clear();
  return FIndyChangedCookies;
}

void TZolGUICookies::UpdateAjax(const plat::TIdCookie* C) {
  if (FIsAjax && C)
    FAjaxText += "document.cookie=" + StrToJS(onTheWire(*C).ServerCookie()) + ";";
}

void TZolGUICookies::Assign(plat::TPersistent* Source) {
  auto* collection = plat::ObjectAs<plat::TIdCookies>(Source);
  auto* jar = plat::ObjectAs<TZolGUICookies>(Source);
  if (!collection && !jar) {
    inherited::Assign(Source);
    return;
  }
  if (jar == this || collection == FIndyCookies)
    return;
  // Cookies set in this request are saved before the collection is replaced and added back
  // afterwards, so a value the server set wins over the source's.
  std::vector<plat::TIdCookie> pending;
  for (const String& name : FChangedList)
    if (const plat::TIdCookie* cookie = FIndyCookies->Cookie(name))
      pending.push_back(*cookie);
  if (jar) {
    FIndyCookies->Assign(jar->FIndyCookies);
  } else {
    FIndyCookies->Assign(collection);
    // A plain collection's values arrive encoded, so they are decoded and their reserved marks
    // stripped; a jar's values are already plain.
    for (int i = 0; i < FIndyCookies->Count(); ++i)
      FIndyCookies->Items(i)->Value =
          plat::stripReservedMarks(plat::percentDecode(FIndyCookies->Items(i)->Value));
  }
  for (const plat::TIdCookie& cookie : pending)
    FIndyCookies->AddCookie(cookie);
}

void TZolGUICookies::AssignTo(plat::TPersistent* Dest) {
  if (auto* collection = plat::ObjectAs<plat::TIdCookies>(Dest)) {
    // The destination is cleared and receives every stored cookie in encoded form, not only the
    // changed ones.
    collection->Clear();
    for (int i = 0; i < FIndyCookies->Count(); ++i)
      collection->AddCookie(onTheWire(*FIndyCookies->Items(i)));
  } else
    inherited::AssignTo(Dest);
}

} // namespace zol
