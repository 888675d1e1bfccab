#pragma once
// The cookie jar of a session's application: the cookies the browser sent, the cookies the
// server set during the current request, and the script that sets them in the browser when the
// answer is an Ajax answer. The session sends the changed cookies as Set-Cookie headers with
// every answer, so that HTTP-only cookies, which no script may set, are not lost.
// The jar holds every value as the application set it (or as it was set, for what the browser
// sends back); cookie collections hold the form on the wire, where value bytes that a cookie
// cannot carry, and "%", stand as %XX.
#include "platform/http/Cookie.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/DateTime.h"

#include <string>
#include <vector>

namespace zol {

using String = std::string;

class TZolGUICookies : public plat::TPersistent {
  PLAT_CLASS(TZolGUICookies, plat::TPersistent)
public:
  virtual void Create();

  // A name that is blank or not a cookie token is refused (nothing changes); so is a path
  // holding ";" or a control character. Any value is taken.
  void SetCookie(const String& ACookieName, const String& AValue, plat::TDateTime AExpires, bool ASecure,
                 bool AHTTPOnly, const String& APath);
  String GetCookie(const String& ACookieName) const;
  String Values(const String& Name) const { return GetCookie(Name); }

  // Whether a cookie was set since the last call.
  bool Changed();
  String AjaxText(bool AClear);
  // Copies of the cookies set since the changes were last cleared, in the order of their first
  // change, values in their wire form. Owned by the jar.
  plat::TIdCookies* ChangedCookies(bool AClear);
  void UpdateAjax(const plat::TIdCookie* C);

  bool IsAjax() const { return FIsAjax; }
  void SetIsAjax(bool Value) { FIsAjax = Value; }

  int Count() const { return FIndyCookies->Count(); }
  plat::TIdCookie* Items(int Index) const { return FIndyCookies->Items(Index); }
  plat::TIdCookie* CookieFromIndex(int Index) const { return Items(Index); }
  String Names(int Index) const { return Items(Index)->CookieName; }
  String ValueFromIndex(int Index) const { return Items(Index)->Value; }
  // Null when there is none.
  plat::TIdCookie* Cookies(const String& Name) const { return FIndyCookies->Cookie(Name); }

  // From a cookie collection (values decoded, the bridge's marks removed) or another jar; cookies set and not
  // yet handed out stay as set. Assigned to a cookie collection the values go in their wire form.
  void Assign(plat::TPersistent* Source) override;

protected:
  void Destroy() override;
  void AssignTo(plat::TPersistent* Dest) override;

private:
  plat::TIdCookies* FIndyCookies = nullptr;        // owned
  plat::TIdCookies* FIndyChangedCookies = nullptr; // owned, made on first use
  // Names of the jar's cookies set since the changes were last cleared. Names rather than
  // pointers, so that a jar refilled by Assign leaves nothing dangling.
  std::vector<String> FChangedList;
  bool FChanged = false;
  bool FIsAjax = false;
  String FAjaxText;
};

} // namespace zol
