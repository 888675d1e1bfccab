/*
 * Checks the cookie type and its collection. It covers parsing one client name=value pair, the
 * header text written for the server and client sides, and how the collection merges cookies by
 * name and domain, copies itself and refuses wrong input. Collections are made with NewObject and
 * freed by hand at the end of the test.
 */
#include "platform/http/Cookie.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(Cookie, ClientCookiesParse) {
  struct Case {
    const char* text;
    bool ok;
    const char* name;
    const char* value;
  };
  // Space around name and value is trimmed and only the first '=' splits. A bare word is a name
  // with an empty value, and an empty name or blank text is refused.
  const Case cases[] = {
      {"a=1", true, "a", "1"},    {"  a = 1 ", true, "a", "1"}, {"a=", true, "a", ""},
      {"flag", true, "flag", ""}, {"a=b=c", true, "a", "b=c"},  {"=x", false, "", ""},
      {"   ", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TIdCookie cookie;
    // Name and value are checked only for accepted texts; what a refused parse leaves behind is
    // not compared.
    EXPECT_EQ(cookie.ParseClientCookie(c.text), c.ok);
    if (c.ok) {
      EXPECT_EQ(cookie.CookieName, c.name);
      EXPECT_EQ(cookie.Value, c.value);
    }
  }
}

TEST(Cookie, ServerCookieWritesTheSetAttributes) {
  TIdCookie c;
  c.CookieName = "ZOL_GUI_SESSION_ID";
  c.Value = "abc";
  // With only a name and value set, the server and client forms are the same text.
  EXPECT_EQ(c.ServerCookie(), "ZOL_GUI_SESSION_ID=abc");
  EXPECT_EQ(c.ClientCookie(), "ZOL_GUI_SESSION_ID=abc");
  c.Path = "/";
  c.Domain = "example.org";
  c.Secure = c.HttpOnly = true;
  // Attributes come in a fixed order, Path, Domain, Secure, HttpOnly, and each appears only when
  // set.
  EXPECT_EQ(c.ServerCookie(), "ZOL_GUI_SESSION_ID=abc; Path=/; Domain=example.org; Secure; HttpOnly");
  // Half a day is added to the date. Only where Expires sits and its GMT suffix before Secure are
  // checked, not the formatted time.
  c.Expires = EncodeDate(2030, 1, 2) + 0.5;
  EXPECT_NE(c.ServerCookie().find("; Expires="), std::string::npos);
  EXPECT_NE(c.ServerCookie().find(" GMT; Secure"), std::string::npos);
  // An Expires of zero counts as unset, so the attribute disappears again, and SameSite is written
  // last.
  c.Expires = 0;
  c.SameSite = "Strict";
  EXPECT_EQ(c.ServerCookie(),
            "ZOL_GUI_SESSION_ID=abc; Path=/; Domain=example.org; Secure; HttpOnly; SameSite=Strict");
}

TEST(Cookie, CollectionKeepsOnePerNameAndDomain) {
  TIdCookies* jar = NewObject<TIdCookies>();
  // The empty item between ';;' adds nothing. The second 'a' replaces the first in its place, so
  // 'c' stays at index 2.
  jar->AddClientCookies("a=1; b=2;c=3 ;; a=4");
  ASSERT_EQ(jar->Count(), 3);
  EXPECT_EQ(jar->Cookie("a")->Value, "4"); // the later one wins
  EXPECT_EQ(jar->Items(2)->CookieName, "c");
  EXPECT_EQ(jar->Cookie("A"), nullptr); // names keep their case

  TIdCookie* b = jar->Cookie("b");
  // Same name and the same empty domain as the stored 'b', so AddCookie finds that entry.
  TIdCookie replacement;
  replacement.CookieName = "b";
  replacement.Value = "new";
  EXPECT_EQ(jar->AddCookie(replacement), b); // overwritten in place: references stay valid
  EXPECT_EQ(b->Value, "new");
  replacement.Domain = "other";
  // A different domain makes a new entry, appended at index 3.
  EXPECT_NE(jar->AddCookie(replacement), b);
  EXPECT_EQ(jar->Count(), 4);
  EXPECT_EQ(jar->IndexOf("b", "OTHER"), 3); // domains ignore case

  TIdCookies* copy = NewObject<TIdCookies>();
  // Assign copies entries, so deleting from the original leaves the copy's four intact and makes
  // index 3 out of range in the original.
  copy->Assign(jar);
  jar->Delete(0);
  EXPECT_EQ(copy->Count(), 4);
  EXPECT_EQ(copy->Cookie("a")->Value, "4");
  EXPECT_THROW(jar->Items(3), EListError);
  TIdCookies* empty = NewObject<TIdCookies>();
  // Assigning an empty collection clears the target.
  copy->Assign(empty);
  EXPECT_EQ(copy->Count(), 0);
  empty->Free();
  TStringList* foreign = NewObject<TStringList>();
  // Assign takes only a cookie collection; another class raises a conversion error.
  EXPECT_THROW(copy->Assign(foreign), EConvertError);
  foreign->Free();
  copy->Free();
  jar->Free();
}
