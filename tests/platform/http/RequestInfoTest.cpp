/*
 * Checks how TIdHTTPRequestInfo turns a request line, headers and body into its accessors. The
 * target gives document, query and host, and the query plus a url-encoded form body give Params.
 * Cookie headers give a capped cookie list, while the Connection header and version decide
 * keep-alive. The If-Modified-Since date and the command type are covered as well. Requests are
 * built in memory through Build, which throws EIdHTTPBadRequest for a target that is no path and
 * takes over any body stream it is given. The last test covers the free helpers headerParameter
 * and mediaType.
 */
#include "platform/http/RequestInfo.h"
#include "platform/http/HttpDate.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// A request built in memory, freed with the scope.
struct Request {
  // Made with NewObject and released with Free in the destructor, so each case gets a fresh
  // object, which is freed even when an expectation fails partway.
  TIdHTTPRequestInfo* info = NewObject<TIdHTTPRequestInfo>();
  ~Request() { info->Free(); }
  TIdHTTPRequestInfo* operator->() { return info; }
  // The defaults give a request with no headers, an empty body and HTTP/1.1. This uses the
  // string-body overload of Build; BodyStreamIsTakenOver calls the stream overload directly.
  void build(const String& command, const String& uri, const THeaderFields& headers = {},
             const String& body = "", const String& version = "HTTP/1.1") {
    info->Build(command, uri, version, headers, body);
  }
};

} // namespace

TEST(RequestInfo, TargetsGiveDocumentQueryAndHost) {
  struct Case {
    const char* uri;
    const char* document;
    const char* query;
    const char* host;
  };
  // Document is the percent-decoded path, and the query is the raw text between ? and #. Host
  // comes from an absolute target when there is one and from the Host header otherwise. An
  // authority with no path gives /. The %01 and %05 bytes vanish from the document, and the
  // invalid byte %FF becomes the UTF-8 replacement character.
  const Case cases[] = {
      {"/", "/", "", "header-host"},
      {"/m?a=1&b", "/m", "a=1&b", "header-host"},
      {"/a%20b/%C3%A9+x", "/a b/\xC3\xA9+x", "", "header-host"},
      {"/%2e%2e/x", "/../x", "", "header-host"}, // decoded as is: the file server normalises
      {"/p?q=%20#frag", "/p", "q=%20", "header-host"},
      {"/mark%01s%05", "/marks", "", "header-host"},
      {"/bad%FFutf8", "/bad\xEF\xBF\xBDutf8", "", "header-host"},
      {"http://other:8080/x?y=1", "/x", "y=1", "other:8080"},
      {"http://other?y=1", "/", "y=1", "other"},
      {"*", "*", "", "header-host"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    Request r;
    r.build("GET", c.uri, {{"Host", "header-host"}});
    EXPECT_EQ(r->Document(), c.document);
    EXPECT_EQ(r->QueryParams(), c.query);
    EXPECT_EQ(r->Host(), c.host);
    // URI keeps the target exactly as it was sent.
    EXPECT_EQ(r->URI(), c.uri);
  }
}

TEST(RequestInfo, TargetsThatAreNoPathAreRefused) {
  // These are, in order: an empty target, a relative path, an authority form, a scheme-less ://,
  // and a path that decodes to a NUL byte.
  for (const char* uri : {"", "relative", "host:443", "://x", "/nul%00byte"}) {
    SCOPED_TRACE(uri);
    Request r;
    EXPECT_THROW(r.build("GET", uri), EIdHTTPBadRequest);
  }
}

TEST(RequestInfo, ParamsComeFromQueryThenFormBody) {
  Request r;
  // Query and body both add to Params. The empty pair between && is dropped and + becomes a space.
  // %3D and %26 are decoded after splitting, so c== keeps its own = and &. %E9 is read as
  // ISO-8859-1, as the charset says, and stored as UTF-8.
  r.build("POST", "/x?a=1&b=x+y&&c%3D=%26",
          {{"Content-Type", "application/x-www-form-urlencoded; charset=ISO-8859-1"}}, "f=%E9&g&a=2");
  EXPECT_EQ(r->CharSet(), "ISO-8859-1");
  EXPECT_EQ(r->FormParams(), "f=%E9&g&a=2");
  EXPECT_EQ(r->UnparsedParams(), "a=1&b=x+y&&c%3D=%26&f=%E9&g&a=2");
  EXPECT_EQ(r->Params()->Text(), "a=1\r\nb=x y\r\nc==&\r\nf=\xC3\xA9\r\ng\r\na=2\r\n");
  // With a repeated name, Values gives the first one: the query's a=1 comes before the body's a=2.
  EXPECT_EQ(r->Params()->Values("a"), "1");
  ASSERT_NE(r->PostStream(), nullptr);
  // ContentLength is the byte count of f=%E9&g&a=2, which is 11.
  EXPECT_EQ(r->ContentLength(), 11);
}

TEST(RequestInfo, OnlyUrlEncodedBodiesAreFormParams) {
  Request r;
  // The multipart body is kept in the post stream, 15 bytes, but adds no params, so only the
  // query's q=1 remains.
  r.build("POST", "/u?q=1", {{"Content-Type", "multipart/form-data; boundary=x"}}, "--x\r\nraw\r\n--x--");
  EXPECT_EQ(r->FormParams(), "");
  EXPECT_EQ(r->UnparsedParams(), "q=1");
  EXPECT_EQ(r->Params()->Count(), 1);
  EXPECT_EQ(r->ContentLength(), 15);
  EXPECT_EQ(r->ContentType(), "multipart/form-data; boundary=x");
  Request none;
  none.build("GET", "/");
  EXPECT_EQ(none->PostStream(), nullptr);
  // -1 tells a request with no body from one with an empty body, which reports 0.
  EXPECT_EQ(none->ContentLength(), -1);
}

TEST(RequestInfo, DecodedParamsLoseReservedMarks) {
  Request r;
  r.build("GET", "/?a%01b=c%05d");
  // Strings(0) is the whole decoded pair, and decoding drops the %01 and %05 bytes.
  EXPECT_EQ(r->Params()->Strings(0), "ab=cd");
  EXPECT_EQ(r->QueryParams(), "a%01b=c%05d"); // the raw text stays raw
}

TEST(RequestInfo, HeadersAndCookies) {
  Request r;
  r.build("GET", "/",
          {{"HTTP_X_FORWARDED", "u"},
           {"Accept-Encoding", "gzip"},
           {"cookie", "a=1; b=2"},
           {"Cookie", "b=3"},
           {"Range", "bytes=100-"},
           {"User-Agent", "UA"},
           {"Referer", "R"}});
  // Lookup by header name ignores case, while Names keeps the spelling that was sent.
  EXPECT_EQ(r->RawHeaders()->Values("http_x_forwarded"), "u");
  EXPECT_EQ(r->RawHeaders()->Names(0), "HTTP_X_FORWARDED");
  EXPECT_EQ(r->AcceptEncoding(), "gzip");
  EXPECT_EQ(r->Range(), "bytes=100-");
  EXPECT_EQ(r->UserAgent(), "UA");
  EXPECT_EQ(r->Referer(), "R");
  // Both Cookie headers are read, and b=3 from the later header replaces b=2, which leaves two
  // cookies.
  EXPECT_EQ(r->Cookies()->Count(), 2);
  EXPECT_EQ(r->Cookies()->Cookie("b")->Value, "3");
  // Ordinary request headers stay in RawHeaders, and none of them reach CustomHeaders.
  EXPECT_EQ(r->CustomHeaders()->Count(), 0);
}

// A header may carry tens of thousands of cookies: they are read in one pass and only the first
// kMaxCookies names are kept.
TEST(RequestInfo, CookiesAreCapped) {
  std::string many;
  for (int i = 0; i < 50000; ++i)
    many += "c" + std::to_string(i) + "=v" + std::to_string(i) + "; ";
  Request r;
  r.build("GET", "/",
          {{"Cookie", many + "c0=last; \x01"
                             "c1=x\x05"},
           {"Cookie", "c2=again; other=1"}});
  TIdCookies* cookies = r->Cookies();
  // c99 is kept and c100 is not, so the cap holds the first names seen, c0 to c99. Later values
  // still replace kept names, while new names past the cap, such as other, are dropped.
  ASSERT_EQ(cookies->Count(), TIdHTTPRequestInfo::kMaxCookies);
  EXPECT_EQ(cookies->Cookie("c0")->Value, "last") << "a later cookie of a name replaces an earlier one";
  EXPECT_EQ(cookies->Cookie("c1")->Value, "x") << "reserved marks are removed";
  EXPECT_EQ(cookies->Cookie("c2")->Value, "again");
  ASSERT_NE(cookies->Cookie("c99"), nullptr);
  EXPECT_EQ(cookies->Cookie("c99")->Value, "v99");
  EXPECT_EQ(cookies->Cookie("c100"), nullptr);
  EXPECT_EQ(cookies->Cookie("other"), nullptr);
}

TEST(RequestInfo, BodyStreamIsTakenOver) {
  TMemoryStream* body = NewObject<TMemoryStream>();
  body->WriteBuffer("a=1&b=%20", 9);
  Request r;
  r->Build("POST", "/?q=2", "HTTP/1.1", {{"Content-Type", "application/x-www-form-urlencoded"}}, body);
  EXPECT_EQ(r->PostStream(), body);
  // Writing left the stream at position 9, yet it reports 0 here, so Build rewinds the stream
  // before reading the form from it.
  EXPECT_EQ(r->PostStream()->Position(), 0);
  EXPECT_EQ(r->FormParams(), "a=1&b=%20");
  EXPECT_EQ(r->Params()->Text(), "q=2\r\na=1\r\nb= \r\n");

  Request bad; // the stream is freed with the request info also when the target is refused
  EXPECT_THROW(bad->Build("POST", "nopath", "HTTP/1.1", {}, NewObject<TMemoryStream>()), EIdHTTPBadRequest);
  Request none;
  // With a null stream and Content-Length 0 an empty stream is still made, so ContentLength is 0
  // rather than the -1 of a request with no body.
  none->Build("POST", "/", "HTTP/1.1", {{"Content-Length", "0"}}, nullptr);
  ASSERT_NE(none->PostStream(), nullptr);
  EXPECT_EQ(none->ContentLength(), 0);
}

TEST(RequestInfo, IfModifiedSinceTellsDatesFromOtherText) {
  Request absent, bad, good;
  absent.build("GET", "/");
  bad.build("GET", "/", {{"If-Modified-Since", "garbage"}});
  good.build("GET", "/", {{"If-Modified-Since", "Sun, 06 Nov 1994 08:49:37 GMT"}});
  EXPECT_FALSE(absent->IfModifiedSince());
  // A header that does not parse as a date gives no value, just like a missing one, yet the raw
  // text stays readable.
  EXPECT_FALSE(bad->IfModifiedSince());
  EXPECT_EQ(bad->RawHeaders()->Values("If-Modified-Since"), "garbage");
  ASSERT_TRUE(good->IfModifiedSince());
  // The value is a local time, so it goes back through localDateTimeToUnix to compare with the
  // Unix seconds of the example date.
  EXPECT_EQ(localDateTimeToUnix(*good->IfModifiedSince()), 784111777);
}

TEST(RequestInfo, KeepAliveFollowsVersionAndConnectionHeader) {
  struct Case {
    const char* version;
    const char* connection; // nullptr: no header
    bool keep;
  };
  // HTTP/1.1 keeps the connection unless Connection lists close, matched in any case and among
  // other tokens. HTTP/1.0 closes unless keep-alive is asked for.
  const Case cases[] = {
      {"HTTP/1.1", nullptr, true},           {"HTTP/1.1", "close", false}, {"HTTP/1.1", "Keep-Alive", true},
      {"HTTP/1.1", "upgrade, Close", false}, {"HTTP/1.0", nullptr, false}, {"HTTP/1.0", "keep-alive", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + (c.connection ? c.connection : "-"));
    Request r;
    THeaderFields h;
    if (c.connection)
      h.emplace_back("Connection", c.connection);
    r.build("GET", "/", h, "", c.version);
    EXPECT_EQ(r->KeepAliveRequested(), c.keep);
  }
}

TEST(RequestInfo, CommandsAreTyped) {
  // Matching is case-sensitive, and methods without a type of their own, such as PATCH, give
  // hcUnknown.
  const std::pair<const char*, THTTPCommandType> cases[] = {{"GET", hcGET},       {"POST", hcPOST},
                                                            {"HEAD", hcHEAD},     {"OPTIONS", hcOPTION},
                                                            {"PATCH", hcUnknown}, {"get", hcUnknown}};
  for (const auto& [command, type] : cases) {
    Request r;
    r.build(command, "/");
    EXPECT_EQ(r->CommandType(), type) << command;
  }
}

TEST(RequestInfo, HeaderParameters) {
  // Parameter names match in any case, quotes are stripped and spaces around = and the value are
  // trimmed. An absent parameter gives an empty string. mediaType keeps only the trimmed text
  // before the first semicolon.
  EXPECT_EQ(headerParameter("text/html; charset=\"UTF-8\"", "CHARSET"), "UTF-8");
  EXPECT_EQ(headerParameter("text/html;q=1; charset = x ", "charset"), "x");
  EXPECT_EQ(headerParameter("text/html", "charset"), "");
  EXPECT_EQ(mediaType(" text/html ; charset=x"), "text/html");
}
