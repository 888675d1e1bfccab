// The request tests, URLs, page scripts and platform detection of the general helpers.
#include "components/zolGUIUtils.h"

#include "platform/http/RequestInfo.h"
#include "platform/http/ResponseInfo.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Objects from plat::NewObject are released with Free, so the smart pointers below take this
// deleter instead of delete.
template <class T> struct Freed {
  void operator()(T* p) const { p->Free(); }
};
using RequestPtr = std::unique_ptr<plat::TIdHTTPRequestInfo, Freed<plat::TIdHTTPRequestInfo>>;

// Builds a GET request with the given headers and no body; the caller owns it through the returned
// pointer.
RequestPtr request(const std::string& Target, plat::THeaderFields Headers = {}) {
  RequestPtr r(plat::NewObject<plat::TIdHTTPRequestInfo>());
  r->Build("GET", Target, "HTTP/1.1", Headers, "");
  return r;
}

// A request counts as a file request when its path, leaving out the query, has a dot anywhere: in
// a folder ("/a/b.c/d") or alone ("/."). "/HandleEvent?x=a.b" has its dot only in the query. The
// Ajax header is found under its sent name or its CGI-style name, but its value must match case
// for case.
TEST(RequestHelpersTest, FileAndAjaxRequests) {
  struct Case {
    const char* target;
    bool file;
  };
  for (const Case& c : {Case{"/", false}, Case{"/m", false}, Case{"/x.js", true}, Case{"/a/b.c/d", true},
                        Case{"/HandleEvent?x=a.b", false}, Case{"/.", true}}) {
    EXPECT_EQ(zol::ZolIsFileRequest(request(c.target).get()), c.file) << c.target;
  }
  EXPECT_FALSE(zol::ZolIsAjaxRequest(nullptr));
  EXPECT_TRUE(zol::ZolIsAjaxRequest(request("/", {{"X-Requested-With", "XMLHttpRequest"}}).get()));
  EXPECT_TRUE(zol::ZolIsAjaxRequest(request("/", {{"HTTP-X-REQUESTED-WITH", "XMLHttpRequest"}}).get()));
  EXPECT_FALSE(zol::ZolIsAjaxRequest(request("/", {{"X-Requested-With", "xmlhttprequest"}}).get()));
  // A leading double slash collapses to one.
  EXPECT_EQ(zol::zolHTTPDocument("//a"), "/a");
}

// A response with no content type gets "text/html" and "utf-8"; one that already has a type keeps
// it, even when its charset is empty.
TEST(RequestHelpersTest, EmptyContentTypeBecomesHtml) {
  std::unique_ptr<plat::TIdHTTPResponseInfo, Freed<plat::TIdHTTPResponseInfo>> r(
      plat::NewObject<plat::TIdHTTPResponseInfo>());
  zol::AdjustContentType(r.get());
  EXPECT_EQ(r->ContentType(), "text/html");
  EXPECT_EQ(r->CharSet(), "utf-8");
  r->SetContentType("text/plain");
  r->SetCharSet("");
  zol::AdjustContentType(r.get());
  EXPECT_EQ(r->ContentType(), "text/plain");
}

TEST(RequestHelpersTest, Urls) {
  struct Case {
    const char *host, *path;
    bool ssl;
    const char *app, *url;
  };
  const Case cases[] = {
      {"h:1", "", false, "", "http://h:1/"},
      {"h", "/app/", true, "", "https://h/app"},
      {"h/", "app", false, "m", "http://h/app/m"},
      {"", "/app", false, "m", "/app/m"},
      {"", "", false, "m", "/m"},
      {"", "", false, "", "/"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zol::zolCreateUrl(c.host, c.path, c.ssl, c.app), c.url) << c.host << c.path << c.app;
}

// Headers are asked for as sent or in the CGI style; the custom headers answer only what the
// received ones do not.
TEST(RequestHelpersTest, HeadersByEitherName) {
  // X-Both is both a received and a custom header, so its answer shows which side wins.
  RequestPtr r = request("/", {{"X-Zol-Token", "abc"}, {"Accept", "text/html"}, {"X-Both", "raw"}});
  r->CustomHeaders()->Add("X-Own=mine");
  r->CustomHeaders()->Add("X-Both=custom");
  struct Case {
    const char *name, *value;
  };
  // A CGI-style name loses its "HTTP_" prefix and has its underscores read as dashes, matched
  // without regard to case, with or without the prefix. "HTTP_" alone and "" name nothing.
  const Case cases[] = {
      {"X-Zol-Token", "abc"},
      {"HTTP_X_ZOL_TOKEN", "abc"},
      {"x_zol_token", "abc"},
      {"HTTP_ACCEPT", "text/html"},
      {"X-Own", "mine"},
      {"HTTP_X_OWN", "mine"},
      {"X-Both", "raw"},
      {"HTTP_", ""},
      {"", ""},
      {"X-Missing", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zol::zolGetHeader(c.name, r.get()), c.value) << c.name;
  EXPECT_EQ(zol::zolGetHeader("Accept", nullptr), "");
}

// The version is the text after "<sig>-" up to the next slash, matched without regard to case. The
// first folder that qualifies wins, so "/ext-1/x/ext-2/y" gives "1".
TEST(RequestHelpersTest, VersionOfAVersionedFolder) {
  struct Case {
    const char *path, *sig, *version;
  };
  const Case cases[] = {
      {"/ext-6.7.0/classic/x.js", "ext", "6.7.0"},
      {"/lib/EXT-6.2.0-1/x.js", "ext", "6.2.0-1"},
      {"/ext-6.2.0", "ext", ""},         // no folder after the version
      {"/ext-6.2.0b/x.js", "ext", ""},   // not only digits, points and dashes
      {"/myext-6.2.0/x.js", "ext", ""},  // the signature begins a folder name
      {"ext-6.2.0/x.js", "ext", ""},     // no "/" before it
      {"/extjs/ext-7/x.js", "ext", "7"}, // the first versioned folder
      {"/ext-/x.js", "ext", ""},         // no version
      {"/a/b-1.0/c", "a/b", "1.0"},      // a signature with a folder in it
      {"/ext-1/x/ext-2/y", "ext", "1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zol::zolExtractXVersion(c.path, c.sig), c.version) << c.path << " " << c.sig;
}

// With its last flag false, zolRedirect wraps its code in a script element; with the flag true the
// code is bare and begins with the given prefix and "_clat_();". zolRestart reloads the page when
// given no URL and equals the bare redirect when given one. zolTerminateMsg without a template
// writes the message inside an html element.
TEST(PageScriptsTest, ExactTexts) {
  EXPECT_EQ(zol::zolRedirect("", "/m", false),
            "<script type=\"text/javascript\">window.onunload=null;window.onbeforeunload=null;"
            "window.location=\"/m\";</script>");
  EXPECT_EQ(zol::zolRedirect("c();", "/m", true),
            "c();_clat_();window.onunload=null;window.onbeforeunload=null;window.location=\"/m\";");
  EXPECT_EQ(zol::zolRestart("", ""), "_clat_();window.onunload=null;window.onbeforeunload=null;"
                                     "window.document.close();window.location.reload(true);");
  EXPECT_EQ(zol::zolRestart("", "/x"), zol::zolRedirect("", "/x", true));
  EXPECT_EQ(zol::zolTerminateMsg("Bye", "", "", nullptr, true),
            "_clat_();var w=window;var dc=w.document;w.onbeforeunload=null;dc.open();"
            "dc.write(\"<html>\"+\"Bye\"+\"</html>\");dc.close();");
}

// Each placeholder is replaced before the template's lines are joined with an escaped newline.
// Inside the script string, "<" and ">" become "\x3C" and "\x3E" and the quotes get backslashes.
TEST(PageScriptsTest, TemplateGetsMessageAndUrl) {
  auto* lines = plat::NewObject<plat::TStringList>();
  lines->Add("<p>[###message###]</p>");
  lines->Add("<a href=\"[###url###]\">[###message###]</a>");
  EXPECT_EQ(zol::zolTerminateMsg("M", "/u", "", lines, false),
            "<script type=\"text/javascript\">var w=window;var dc=w.document;w.onbeforeunload=null;dc.open();"
            "dc.write(\"\\x3Cp\\x3EM\\x3C/p\\x3E\\n\\x3Ca "
            "href=\\\"/u\\\"\\x3EM\\x3C/a\\x3E\");dc.close();</script>");
  lines->Free();
}

// Outside text in a script string stays text: no quote ends it, no tag closes the script element,
// and the bridge's marks do nothing.
TEST(PageScriptsTest, TextCannotLeaveItsScriptString) {
  // Quotes get a backslash, the angle brackets of "</script>" become hex escapes, and the control
  // bytes 1, 3 and 4 are dropped from the URL.
  EXPECT_EQ(zol::zolRedirect("", "/m?a=\"+x+\"</script>\1\3\4", true),
            "_clat_();window.onunload=null;window.onbeforeunload=null;"
            "window.location=\"/m?a=\\\"+x+\\\"\\x3C/script\\x3E\";");
  // The carriage return is dropped and the line feed becomes "\n".
  EXPECT_EQ(zol::zolTerminateMsg("a\"b\r\nc", "", "", nullptr, true),
            "_clat_();var w=window;var dc=w.document;w.onbeforeunload=null;dc.open();"
            "dc.write(\"<html>\"+\"a\\\"b\\nc\"+\"</html>\");dc.close();");
  EXPECT_EQ(zol::htmlEscape("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;");
}

// An iPad or an iPhone is iOS and mobile as well as tablet or phone. Android is a phone when
// "Mobile" appears and a tablet otherwise, except Silk, which stays a tablet even with it. Windows
// Phone with an Android token counts as an Android phone.
TEST(PlatformTest, UserAgents) {
  using zol::TZolPlatforms;
  struct Case {
    const char* label;
    const char* ua;
    TZolPlatforms platforms;
  };
  const Case cases[] = {
      {"desktop", "Mozilla/5.0 (X11; Linux x86_64) Chrome/120.0", {zol::zpDesktop}},
      {"iPad",
       "Mozilla/5.0 (iPad; CPU OS 16_0 like Mac OS X) Mobile/15E148",
       {zol::zpTablet, zol::zpiPad, zol::zpMobile, zol::zpiOS}},
      {"iPhone",
       "Mozilla/5.0 (iPhone; CPU iPhone OS 16_0 like Mac OS X) Mobile/15E148",
       {zol::zpPhone, zol::zpiPhone, zol::zpMobile, zol::zpiOS}},
      {"Android phone",
       "Mozilla/5.0 (Linux; Android 13; Pixel 7) Chrome/120.0 Mobile Safari/537.36",
       {zol::zpPhone, zol::zpMobile, zol::zpAndroid}},
      {"Android tablet",
       "Mozilla/5.0 (Linux; Android 13; SM-X700) Chrome/120.0 Safari/537.36",
       {zol::zpTablet, zol::zpMobile, zol::zpAndroid}},
      {"Silk",
       "Mozilla/5.0 (Linux; Android 9; KFTRWI) Silk/120 Mobile Safari",
       {zol::zpTablet, zol::zpMobile, zol::zpAndroid}},
      {"Windows Phone",
       "Mozilla/5.0 (Windows Phone 10.0; Android 6.0.1)",
       {zol::zpPhone, zol::zpMobile, zol::zpAndroid}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zol::zolGetPlatforms(c.ua), c.platforms) << c.label;
  // "Mobile" must stand as a whole word: with "Mobilex" the same string is a tablet.
  EXPECT_TRUE(zol::isPhone("Android 2.3; Mobile"));
  EXPECT_FALSE(zol::isPhone("Android 4; Mobilex"));
  EXPECT_TRUE(zol::isTablet("Android 4; Mobilex"));
}

} // namespace
