/*
 * Checks how TIdHTTPResponseInfo writes the head of an answer through headerText. The head draws
 * on the status, content type, caching, range and entity fields, custom headers and cookies,
 * together with a body length, a Connection value and the current time. The Response helper pins
 * the time to kNow so that the Date line is predictable. Other tests cover which statuses allow a
 * body, charset encoding of the content text, and who frees a content stream.
 */
#include "platform/http/ResponseInfo.h"
#include "platform/http/HttpDate.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

constexpr int64_t kNow = 784111777; // Sun, 06 Nov 1994 08:49:37 GMT

struct Response {
  TIdHTTPResponseInfo* info = NewObject<TIdHTTPResponseInfo>();
  ~Response() { info->Free(); }
  TIdHTTPResponseInfo* operator->() { return info; }
  // A length of -1 leaves the Content-Length line out, as the last check of
  // CachingRangeAndEntityHeaders shows.
  String head(int64_t length = 0, const String& connection = "") {
    return info->headerText(length, connection, kNow);
  }
};

// A stream that counts how many of its kind have been ended.
class CountedStream : public TMemoryStream {
public:
  // Shared by every CountedStream and reset at the start of the test that reads it.
  static inline int freed = 0;

protected:
  // Each stream ended through Free passes through here once, and the count goes up before the base
  // class does its own release.
  void Destroy() override {
    ++freed;
    TMemoryStream::Destroy();
  }
};

} // namespace

TEST(ResponseInfo, ABareAnswerHasOnlyTheWireHeaders) {
  Response r;
  r->SetResponseNo(503);
  // With nothing set, the head holds only the status line, Date, Connection and Content-Length, in
  // that order, and then a blank line.
  EXPECT_EQ(r.head(0, "close"), "HTTP/1.1 503 Service Unavailable\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
                                "Connection: close\r\nContent-Length: 0\r\n\r\n");
}

TEST(ResponseInfo, StatusLines) {
  struct Case {
    int status;
    const char* text;
    const char* line;
  };
  // A known status with no text gets its standard reason. 700 keeps an empty or given reason. A
  // reason holding CR or LF is replaced by the standard one, and 42 and 1000 are sent as 500.
  const Case cases[] = {
      {200, "", "HTTP/1.1 200 OK"},
      {700, "", "HTTP/1.1 700 "},
      {700, "Node Purged", "HTTP/1.1 700 Node Purged"},
      {404, "Gone Away", "HTTP/1.1 404 Gone Away"},
      {404, "bad\r\nX: y", "HTTP/1.1 404 Not Found"},
      {42, "", "HTTP/1.1 500 Internal Server Error"},
      {1000, "", "HTTP/1.1 500 Internal Server Error"},
  };
  for (const Case& c : cases) {
    Response r;
    r->SetResponseNo(c.status);
    r->SetResponseText(c.text);
    // Only the status line, up to the first CRLF, is compared.
    EXPECT_EQ(r.head().substr(0, r.head().find("\r\n")), c.line) << c.status;
  }
}

TEST(ResponseInfo, ContentTypeKeepsItsCharsetApart) {
  Response r;
  // A charset parameter, in any case, is split off into CharSet while other parameters stay in the
  // type. The head joins the two again.
  r->SetContentType("text/html; charset=utf-8");
  EXPECT_EQ(r->ContentType(), "text/html");
  EXPECT_EQ(r->CharSet(), "utf-8");
  EXPECT_NE(r.head().find("Content-Type: text/html; charset=utf-8\r\n"), String::npos);
  r->SetContentType("multipart/mixed; boundary=b; Charset=latin1");
  EXPECT_EQ(r->ContentType(), "multipart/mixed; boundary=b");
  EXPECT_EQ(r->CharSet(), "latin1");
  r->SetContentType("image/png");
  // Clearing the charset leaves a bare type in the head.
  r->SetCharSet("");
  EXPECT_NE(r.head().find("Content-Type: image/png\r\n"), String::npos);
  r->SetContentType("");
  r->SetCharSet("utf-8");
  EXPECT_EQ(r.head().find("Content-Type"), String::npos); // a charset alone is no type
}

TEST(ResponseInfo, CachingRangeAndEntityHeaders) {
  Response r;
  // Dates are set as local times and sent as GMT, so kNow less one day is written as Sat, 05 Nov.
  r->SetLastModified(unixToLocalDateTime(kNow - 86400));
  r->SetExpires(unixToLocalDateTime(kNow + 86400));
  r->SetCacheControl("max-age=0, no-cache");
  r->SetPragma("no-cache");
  r->SetETag("\"061194084937000\"");
  r->SetContentDisposition("attachment");
  r->SetContentEncoding("gzip");
  r->SetAcceptRanges("bytes");
  r->SetContentRangeStart(100);
  r->SetContentRangeEnd(199);
  r->SetContentRangeInstanceLength(1000);
  const String h = r.head(100);
  for (const char* line :
       {"Last-Modified: Sat, 05 Nov 1994 08:49:37 GMT\r\n", "Expires: Mon, 07 Nov 1994 08:49:37 GMT\r\n",
        "Cache-Control: max-age=0, no-cache\r\n", "Pragma: no-cache\r\n", "ETag: \"061194084937000\"\r\n",
        "Content-Disposition: attachment\r\n", "Content-Encoding: gzip\r\n", "Accept-Ranges: bytes\r\n",
        "Content-Range: bytes 100-199/1000\r\n", "Content-Length: 100\r\n"})
    EXPECT_NE(h.find(line), String::npos) << line;
  // An instance length of -1 is sent as *, for an unknown total size.
  r->SetContentRangeInstanceLength(-1);
  EXPECT_NE(r.head().find("Content-Range: bytes 100-199/*\r\n"), String::npos);
  // A zero date drops Expires and Last-Modified from the head.
  r->SetExpires(0);
  r->SetLastModified(0);
  EXPECT_EQ(r.head().find("Expires"), String::npos);
  EXPECT_EQ(r.head().find("Last-Modified"), String::npos);
  EXPECT_EQ(r.head(-1).find("Content-Length"), String::npos);
}

TEST(ResponseInfo, CustomHeadersAndCookiesCannotSplitTheAnswer) {
  Response r;
  // Custom headers are name=value entries written as name: value. An entry whose value holds CR
  // LF, whose name has a space, or which names Content-Length or Connection is left out, so the
  // head's own Content-Length 3 and Connection close stand.
  r->CustomHeaders()->Add("X-Frame-Options=DENY");
  r->CustomHeaders()->Add("session_id=abc");
  r->CustomHeaders()->Add("X-Evil=a\r\nSet-Cookie: injected=1");
  r->CustomHeaders()->Add("Bad Name=x");
  r->CustomHeaders()->Add("Content-Length=999");
  r->CustomHeaders()->Add("connection=keep-alive");
  TIdCookie c;
  c.CookieName = "sid";
  c.Value = "1";
  c.Path = "/";
  r->Cookies()->AddCookie(c);
  c.CookieName = "evil";
  // A cookie whose value holds a line feed is dropped whole, so neither its name nor its value
  // appears.
  c.Value = "x\nSet-Cookie: y=2";
  r->Cookies()->AddCookie(c);
  const String h = r.head(3, "close");
  EXPECT_NE(h.find("X-Frame-Options: DENY\r\n"), String::npos);
  EXPECT_NE(h.find("session_id: abc\r\n"), String::npos);
  EXPECT_NE(h.find("Set-Cookie: sid=1; Path=/\r\n"), String::npos);
  for (const char* absent : {"injected", "X-Evil", "Bad Name", "999", "keep-alive", "evil", "y=2"})
    EXPECT_EQ(h.find(absent), String::npos) << absent;
  EXPECT_NE(h.find("Content-Length: 3\r\n"), String::npos);
}

TEST(ResponseInfo, BodiesByStatusAndCharset) {
  // 100, 204 and 304 forbid a body, while the other statuses, the unknown 700 included, allow one.
  for (int status : {100, 204, 304})
    EXPECT_FALSE([&] {
      Response r;
      r->SetResponseNo(status);
      return r->statusAllowsBody();
    }()) << status;
  for (int status : {200, 404, 503, 700})
    EXPECT_TRUE([&] {
      Response r;
      r->SetResponseNo(status);
      return r->statusAllowsBody();
    }()) << status;
  Response r;
  // Content text is held as UTF-8 and sent as is by default. With charset iso-8859-1 the two bytes
  // of é become the single byte E9.
  r->SetContentText("caf\xC3\xA9");
  EXPECT_EQ(r->encodedContentText(), "caf\xC3\xA9");
  r->SetCharSet("iso-8859-1");
  EXPECT_EQ(r->encodedContentText(), "caf\xE9");
}

TEST(ResponseInfo, ContentStreamsAreOwnedUnlessSaidOtherwise) {
  // The first stream is owned, so setting it again frees nothing. Setting second frees it, making
  // 1. After SetFreeContentStream(false), replacing second with kept frees nothing, and ending the
  // response frees neither. The count therefore stays 1 until the test frees both streams itself,
  // making 3.
  CountedStream::freed = 0;
  CountedStream* kept = NewObject<CountedStream>();
  CountedStream* second = NewObject<CountedStream>();
  {
    Response r;
    r->SetContentStream(NewObject<CountedStream>());
    r->SetContentStream(r->ContentStream()); // the same stream again: nothing freed
    EXPECT_EQ(CountedStream::freed, 0);
    r->SetContentStream(second);
    EXPECT_EQ(CountedStream::freed, 1);
    r->SetFreeContentStream(false); // from now on the caller owns what it sets, the current one too
    r->SetContentStream(kept);
  }
  EXPECT_EQ(CountedStream::freed, 1);
  kept->Free();
  second->Free();
  EXPECT_EQ(CountedStream::freed, 3);
}
