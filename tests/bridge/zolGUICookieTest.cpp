// The cookie jar: what a request sets, what goes to an Ajax answer and to the Set-Cookie headers,
// what is refused or encoded, and how the jar is refilled.
#include "bridge/zolGUICookie.h"

#include "bridge/ExtWendUtils.h"
#include "platform/http/HttpDate.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

namespace zoltest {
namespace {

using zol::String;

class CookieJar : public ::testing::Test {
protected:
  void SetUp() override { jar = plat::NewObject<zol::TZolGUICookies>(); }
  void TearDown() override { jar->Free(); }

  void Set(const String& Name, const String& Value, bool HttpOnly = false, const String& Path = "/") {
    jar->SetCookie(Name, Value, 0, false, HttpOnly, Path);
  }
  std::vector<String> ChangedTexts(bool Clear) {
    std::vector<String> texts;
    plat::TIdCookies* changed = jar->ChangedCookies(Clear);
    for (int i = 0; i < changed->Count(); ++i)
      texts.push_back(changed->Items(i)->ServerCookie());
    return texts;
  }

  zol::TZolGUICookies* jar = nullptr;
};

TEST_F(CookieJar, SetTwiceInOneAjaxRequest) {
  jar->SetIsAjax(true);
  Set("theme", "dark");
  Set("theme", "light");
  EXPECT_EQ(jar->GetCookie("theme"), "light");
  EXPECT_EQ(jar->AjaxText(false),
            "document.cookie=\"theme=dark; Path=/\";document.cookie=\"theme=light; Path=/\";");
  EXPECT_EQ(ChangedTexts(false), std::vector<String>{"theme=light; Path=/"});
  EXPECT_TRUE(jar->Changed());
  EXPECT_FALSE(jar->Changed());
}

TEST_F(CookieJar, ChangedCookiesInOrderOfTheirFirstChange) {
  Set("a", "1");
  Set("b", "2");
  Set("a", "3");
  EXPECT_EQ(jar->AjaxText(true), "") << "not an Ajax answer";
  EXPECT_EQ(ChangedTexts(false), (std::vector<String>{"a=3; Path=/", "b=2; Path=/"}));
  EXPECT_EQ(ChangedTexts(true), (std::vector<String>{"a=3; Path=/", "b=2; Path=/"}));
  EXPECT_TRUE(ChangedTexts(false).empty());
  EXPECT_EQ(jar->GetCookie("a"), "3") << "the jar keeps what was handed out";
}

// An HTTP-only cookie cannot be set by script; the session sends the changed cookies as headers
// with the Ajax answer too, so it still arrives.
TEST_F(CookieJar, HttpOnlyCookieOfAnAjaxAnswerGoesOutAsAHeader) {
  jar->SetIsAjax(true);
  jar->SetCookie("sid", "abc", plat::EncodeDateTime(2030, 1, 2, 3, 4, 5, 0), true, true, "/app");
  EXPECT_EQ(ChangedTexts(true),
            std::vector<String>{"sid=abc; Path=/app; Expires=" +
                                plat::localDateTimeToHttpStr(plat::EncodeDateTime(2030, 1, 2, 3, 4, 5, 0)) +
                                "; Secure; HttpOnly"});
  EXPECT_NE(jar->AjaxText(true), "");
  EXPECT_EQ(jar->AjaxText(true), "");
}

TEST_F(CookieJar, RefusedNamesChangeNothing) {
  jar->SetIsAjax(true);
  for (const String& name :
       {String(""), String("   "), String("a b"), String("a;b"), String("a=b"), String("a\r\nSet-Cookie: x"),
        String("caf\xC3\xA9"), String(" a"), String("a,b")}) {
    Set(name, "v");
    EXPECT_FALSE(jar->Changed()) << name;
  }
  Set("ok", "v", false, "/a;b");
  Set("ok", "v", false, "/a\nb");
  EXPECT_FALSE(jar->Changed()) << "a path that would end the header";
  EXPECT_EQ(jar->Count(), 0);
  EXPECT_EQ(jar->AjaxText(true), "");
  EXPECT_TRUE(ChangedTexts(true).empty());
}

// A value is kept as set; only where it is written (the Set-Cookie header, the script of an Ajax
// answer) do bytes that a cookie cannot carry, and "%", go as %XX, and what the browser sends
// back is decoded again.
TEST_F(CookieJar, ValuesRoundTripThroughTheirWireForm) {
  const struct {
    String value;
    const char* wire;
  } cases[] = {
      {"plain-value_1.2", "plain-value_1.2"},
      {"a b", "a%20b"},
      {"a;b,c", "a%3Bb%2Cc"},
      {"say \"hi\"\\", "say%20%22hi%22%5C"},
      {"50%", "50%25"},
      {"%41", "%2541"},
      {"x\r\nSet-Cookie: y=1", "x%0D%0ASet-Cookie:%20y=1"},
      {"caf\xC3\xA9", "caf%C3%A9"},
      {"</script>", "</script>"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    jar->SetIsAjax(true);
    Set("v", c.value);
    EXPECT_EQ(jar->GetCookie("v"), c.value);
    EXPECT_EQ(jar->Values("v"), c.value);
    const std::vector<String> headers = ChangedTexts(true);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0], "v=" + String(c.wire) + "; Path=/");
    EXPECT_EQ(jar->AjaxText(true),
              "document.cookie=" + zol::StrToJS("v=" + String(c.wire) + "; Path=/") + ";");

    // The browser sends the header's value back, to this jar and to a fresh one.
    plat::TIdCookies* browser = plat::NewObject<plat::TIdCookies>();
    browser->AddClientCookies("v=" + headers[0].substr(2, headers[0].find("; Path") - 2));
    zol::TZolGUICookies* next = plat::NewObject<zol::TZolGUICookies>();
    next->Assign(browser);
    EXPECT_EQ(next->GetCookie("v"), c.value);
    jar->Assign(browser);
    EXPECT_EQ(jar->GetCookie("v"), c.value);

    plat::TIdCookies* out = plat::NewObject<plat::TIdCookies>();
    out->Assign(next); // a collection holds the wire form
    EXPECT_EQ(out->Cookie("v")->Value, c.wire);
    out->Free();
    next->Free();
    browser->Free();
  }
}

TEST_F(CookieJar, DecodedBrowserValuesLoseTheBridgesMarks) {
  plat::TIdCookies* browser = plat::NewObject<plat::TIdCookies>();
  browser->AddClientCookies("v=a%01b%05c%2; w=%ZZ");
  jar->Assign(browser);
  browser->Free();
  EXPECT_EQ(jar->GetCookie("v"), "abc%2");
  EXPECT_EQ(jar->GetCookie("w"), "%ZZ") << "what is no encoding stays as sent";
}

TEST_F(CookieJar, ListViews) {
  Set("a", "1");
  Set("b", "2");
  EXPECT_EQ(jar->Count(), 2);
  EXPECT_EQ(jar->Names(1), "b");
  EXPECT_EQ(jar->ValueFromIndex(0), "1");
  EXPECT_EQ(jar->CookieFromIndex(1), jar->Items(1));
  ASSERT_NE(jar->Cookies("b"), nullptr);
  EXPECT_EQ(jar->Cookies("b")->Value, "2");
  EXPECT_EQ(jar->Cookies("c"), nullptr);
  EXPECT_EQ(jar->GetCookie("c"), "");
  EXPECT_EQ(jar->GetCookie("A"), "") << "names keep their letter case";
  EXPECT_THROW(jar->Items(2), plat::EListError);
}

TEST_F(CookieJar, AssignFromAndToCookieCollections) {
  plat::TIdCookies* browser = plat::NewObject<plat::TIdCookies>();
  browser->AddClientCookies("a=1; b=2");
  jar->Assign(browser);
  EXPECT_EQ(jar->GetCookie("a"), "1");
  EXPECT_EQ(jar->Count(), 2);
  EXPECT_FALSE(jar->Changed()) << "what the browser sent is no change";

  zol::TZolGUICookies* other = plat::NewObject<zol::TZolGUICookies>();
  other->Assign(jar);
  EXPECT_EQ(other->GetCookie("b"), "2");

  plat::TIdCookies* out = plat::NewObject<plat::TIdCookies>();
  out->Assign(other);
  EXPECT_EQ(out->Count(), 2);
  EXPECT_EQ(out->Cookie("a")->Value, "1");

  plat::TStringList* unrelated = plat::NewObject<plat::TStringList>();
  EXPECT_THROW(jar->Assign(unrelated), plat::EConvertError);
  unrelated->Free();
  out->Free();
  other->Free();
  browser->Free();
}

// The session refills the jar from every request; a cookie set and not yet handed out must
// survive that, as the server's value.
TEST_F(CookieJar, RefillKeepsPendingChanges) {
  Set("theme", "dark");
  plat::TIdCookies* browser = plat::NewObject<plat::TIdCookies>();
  browser->AddClientCookies("theme=light; lang=de");
  jar->Assign(browser);
  browser->Free();
  EXPECT_EQ(jar->GetCookie("theme"), "dark");
  EXPECT_EQ(jar->GetCookie("lang"), "de");
  EXPECT_EQ(ChangedTexts(true), std::vector<String>{"theme=dark; Path=/"});
}

} // namespace
} // namespace zoltest
