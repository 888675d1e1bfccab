// Socket-level tests of the HTTP server on 127.0.0.1. Every client step has a time limit
// (TestClient); waits for the server are bounded by generous guards.
#include "ServerFixture.h"
#include "TcpSegments.h"
#include "TestClient.h"

#include "platform/http/Compression.h"
#include "platform/http/FileBody.h"
#include "platform/rtl/Stream.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

using namespace plat;
using namespace httptest;
using testsupport::Eventually;

namespace {

// Whether the server's answer, or the end of the connection, arrives within Ms: the pace of a
// slow client, which stops sending once the server has cut it.
bool answerArrives(const TestClient& Client, int Ms) {
  // poll returns the number of ready descriptors, 0 on timeout and -1 on error, so only a positive
  // result counts. A closed connection also reads as ready, and Ms of 0 returns at once.
  pollfd p{Client.socket(), POLLIN, 0};
  return ::poll(&p, 1, Ms) > 0;
}

// Holds a handler inside its request until the test lets it go.
class Gate {
public:
  // Runs on the handler's thread: it tells the test it is inside, then blocks until open. A
  // promise can be set once only, so a Gate serves a single hold.
  void hold() {
    FEntered.set_value();
    FReleased.wait();
  }
  // get_future may be taken once only, so only one thread can wait for the hold.
  void waitUntilHeld() { FEntered.get_future().wait(); }
  void open() { FRelease.set_value(); }

private:
  // FRelease is declared before FReleased, so it exists when FReleased is initialised from it.
  std::promise<void> FEntered, FRelease;
  // A shared future, so the wait in hold does not use up the future that open completes.
  std::shared_future<void> FReleased = FRelease.get_future().share();
};

// Sets a text/plain type and the text as the body.
void answerText(TIdHTTPResponseInfo* rs, const std::string& text) {
  rs->SetContentType("text/plain");
  rs->SetContentText(text);
}

} // namespace

TEST(HTTPServer, KeepAliveReusesTheConnectionAndItsContext) {
  ServerFixture f;
  std::vector<TIdContext*> contexts;
  // Each request's context is recorded, so the test can compare the first and last.
  f.sink().onGet = [&](TIdContext* c, TIdHTTPRequestInfo* rq, TIdHTTPResponseInfo* rs) {
    contexts.push_back(c);
    answerText(rs, rq->Document());
  };
  TestClient client(f.start());
  ASSERT_TRUE(client.connected());
  for (const char* path : {"/one", "/two", "/three"}) {
    auto r = client.request("GET", path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, path);
    // An HTTP/1.1 answer that keeps the connection carries no Connection header.
    EXPECT_FALSE(r->hasHeader("Connection"));
  }
  ASSERT_EQ(contexts.size(), 3u);
  // One context served all three requests, and the sink saw a single connection.
  EXPECT_EQ(contexts[0], contexts[2]);
  EXPECT_EQ(f.sink().connects, 1);
}

TEST(HTTPServer, ConnectionCloses) {
  // A manual clock lets the age case move time forward inside the handler instead of sleeping.
  testsupport::ScopedManualClock clock;
  struct Case {
    const char* name;
    std::function<void(ServerFixture&)> setUp;
    int requestsBeforeClose; // the answer that carries "Connection: close"
  };
  // Each case names the request whose answer must carry Connection: close; earlier answers must
  // carry none.
  const Case cases[] = {
      {"keep-alive off", [](ServerFixture& f) { f.server()->SetKeepAlive(false); }, 1},
      {"handler asks",
       [](ServerFixture& f) {
         f.sink().onGet = [](TIdContext*, TIdHTTPRequestInfo* rq, TIdHTTPResponseInfo* rs) {
           // Only the answer to /2 asks for the close.
           rs->SetCloseConnection(rq->Document() == "/2");
         };
       },
       2},
      {"connection age",
       [&clock](ServerFixture& f) {
         // A limit of 2000 ms. Advancing the clock by exactly that while /2 is handled makes the
         // connection as old as its limit, so that answer closes.
         f.server()->setMaxConnectionAge(2000);
         f.sink().onGet = [&clock](TIdContext*, TIdHTTPRequestInfo* rq, TIdHTTPResponseInfo*) {
           if (rq->Document() == "/2") // the connection is as old as its limit when this is answered
             clock.Clock.Advance(2000);
         };
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerFixture f;
    c.setUp(f);
    TestClient client(f.start());
    for (int i = 1; i <= c.requestsBeforeClose; ++i) {
      auto r = client.request("GET", "/" + std::to_string(i));
      ASSERT_TRUE(r);
      EXPECT_EQ(r->header("Connection"), i == c.requestsBeforeClose ? "close" : "");
    }
    // After the closing answer the server ends the connection itself.
    EXPECT_TRUE(client.closedByServer());
  }
}

// HTTP/1.0 stays open only when keep-alive is asked for, which the answer echoes. The next request
// without it gets close and the connection ends.
TEST(HTTPServer, Http10KeepsAliveOnlyWhenAsked) {
  ServerFixture f;
  TestClient client(f.start());
  ASSERT_TRUE(client.send("GET /a HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"));
  auto r = client.readResponse();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->header("Connection"), "keep-alive");
  ASSERT_TRUE(client.send("GET /b HTTP/1.0\r\n\r\n"));
  r = client.readResponse();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->header("Connection"), "close");
  EXPECT_TRUE(client.closedByServer());
}

TEST(HTTPServer, PipelinedRequestsAreAnsweredInOrder) {
  ServerFixture f;
  f.sink().onGet = [](TIdContext*, TIdHTTPRequestInfo* rq, TIdHTTPResponseInfo* rs) {
    answerText(rs, rq->Document());
  };
  TestClient client(f.start());
  // Both requests go out in a single send, and the answers must come back in request order.
  ASSERT_TRUE(client.send("GET /x HTTP/1.1\r\nHost: a\r\n\r\nGET /y HTTP/1.1\r\nHost: a\r\n\r\n"));
  auto first = client.readResponse(), second = client.readResponse();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->body, "/x");
  EXPECT_EQ(second->body, "/y");
}

TEST(HTTPServer, RequestReachesTheHandlerDecoded) {
  ServerFixture f;
  std::string seen;
  f.sink().onGet = [&](TIdContext*, TIdHTTPRequestInfo* rq, TIdHTTPResponseInfo*) {
    // Every decoded field is joined with '|' so that one comparison covers them all.
    seen = rq->Command() + "|" + rq->Document() + "|" + rq->QueryParams() + "|" + rq->Params()->Text() + "|" +
           rq->RawHeaders()->Values("x-my_header") + "|" + rq->Cookies()->Cookie("sid")->Value + "|" +
           rq->RemoteIP() + "|" + rq->Host() + "|" + (rq->IsTLS() ? "tls" : "plain") + "|" +
           std::to_string(rq->RawHeaderLength());
  };
  TestClient client(f.start());
  // The path is percent-decoded and the query string stays raw. Params holds query and form fields
  // decoded, one per line, with '+' as a space and a bare 'g'. A header name with an underscore is
  // found by a lowercase lookup. RawHeaderLength counts the head up to and including the blank
  // line.
  const std::string head = "POST /a%20b/c?q=1&r=%C3%A9 HTTP/1.1\r\nHost: example\r\nX-My_Header: kept\r\n"
                           "Cookie: sid=42; theme=dark\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                           "Content-Length: 7\r\n\r\n";
  ASSERT_TRUE(client.send(head + "f=a+b&g"));
  ASSERT_TRUE(client.readResponse());
  EXPECT_EQ(seen,
            "POST|/a b/c|q=1&r=%C3%A9|q=1\r\nr=\xC3\xA9\r\nf=a b\r\ng\r\n|kept|42|127.0.0.1|example|plain|" +
                std::to_string(head.size()));
}

TEST(HTTPServer, ChunkedAndExpectContinueBodiesArrive) {
  ServerFixture f;
  f.sink().onGet = [](TIdContext*, TIdHTTPRequestInfo* rq, TIdHTTPResponseInfo* rs) {
    answerText(rs, String(reinterpret_cast<const char*>(rq->PostStream()->Memory()),
                          size_t(rq->PostStream()->Size())));
  };
  TestClient client(f.start());
  // Chunk sizes are hex: 5 and 6 bytes, then the zero chunk, make "hello world".
  ASSERT_TRUE(client.send("POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: "
                          "chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"));
  auto r = client.readResponse();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "hello world");

  // The interim 100 must arrive before the 4-byte body is sent, on the same connection, and the
  // final answer follows it.
  ASSERT_TRUE(client.send("POST / HTTP/1.1\r\nHost: a\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n"));
  auto interim = client.readResponse();
  ASSERT_TRUE(interim);
  EXPECT_EQ(interim->status, 100);
  ASSERT_TRUE(client.send("body"));
  r = client.readResponse();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "body");
}

TEST(HTTPServer, AnswersCarryOnlyWhatTheHandlerSet) {
  struct Case {
    const char* name;
    const char* method;
    std::function<void(TIdHTTPResponseInfo*)> fill;
    std::string statusLine;
    std::string contentLength; // "" = no header
    std::string body;
  };
  // A bare status gets a length of 0. Status 700 gets an empty reason phrase. A 304 drops its body
  // and sends no length. HEAD keeps the length of the body it does not send. A stream's length
  // counts from its start, not its position.
  const Case cases[] = {
      {"bare 503", "GET", [](TIdHTTPResponseInfo* rs) { rs->SetResponseNo(503); },
       "HTTP/1.1 503 Service Unavailable", "0", ""},
      {"status 700", "GET", [](TIdHTTPResponseInfo* rs) { rs->SetResponseNo(700); }, "HTTP/1.1 700 ", "0",
       ""},
      {"304 drops its body", "GET",
       [](TIdHTTPResponseInfo* rs) {
         rs->SetResponseNo(304);
         rs->SetContentText("not sent");
       },
       "HTTP/1.1 304 Not Modified", "", ""},
      {"HEAD keeps its length", "HEAD", [](TIdHTTPResponseInfo* rs) { answerText(rs, "hello"); },
       "HTTP/1.1 200 OK", "5", ""},
      {"HEAD with a stream", "HEAD",
       [](TIdHTTPResponseInfo* rs) { rs->SetContentStream(NewObject<TStringStream>(String("12345678"))); },
       "HTTP/1.1 200 OK", "8", ""},
      {"stream body", "GET",
       [](TIdHTTPResponseInfo* rs) {
         TStringStream* s = NewObject<TStringStream>(String("streamed"));
         s->SetPosition(3); // sent whole all the same
         rs->SetContentStream(s);
       },
       "HTTP/1.1 200 OK", "8", "streamed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerFixture f;
    f.sink().onGet = [&](TIdContext*, TIdHTTPRequestInfo*, TIdHTTPResponseInfo* rs) { c.fill(rs); };
    TestClient client(f.start());
    auto r = client.request(c.method, "/");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->statusLine, c.statusLine);
    EXPECT_EQ(r->header("Content-Length"), c.contentLength);
    EXPECT_EQ(r->body, c.body);
    // Where no body arrives, Content-Type may appear only in the HEAD case whose handler set one
    // through answerText. The other empty answers set no type and must get none.
    EXPECT_FALSE(r->hasHeader("Content-Type") && c.body.empty() && c.contentLength != "5");
    // Nothing of a dropped body is left on the connection: the next answer parses.
    f.sink().onGet = [](TIdContext*, TIdHTTPRequestInfo*, TIdHTTPResponseInfo* rs) {
      answerText(rs, "next");
    };
    auto next = client.request("GET", "/next");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->body, "next");
  }
}

TEST(HTTPServer, CompressedBodiesDecode) {
  // 20000 equal bytes compress far below their size, which the size check relies on.
  const std::string text(20000, 'z');
  for (CompressionFormat format : {CompressionFormat::Gzip, CompressionFormat::Deflate}) {
    SCOPED_TRACE(contentCodingName(format));
    ServerFixture f;
    f.sink().onGet = [&](TIdContext*, TIdHTTPRequestInfo*, TIdHTTPResponseInfo* rs) {
      TStringStream* source = NewObject<TStringStream>(text);
      TMemoryStream* packed = NewObject<TMemoryStream>();
      // Level 9. The handler compresses the body itself and only names the coding, so the client
      // must inflate exactly what the server sent.
      compressStream(*source, *packed, format, 9);
      source->Free();
      rs->SetContentStream(packed);
      rs->SetContentEncoding(contentCodingName(format));
      rs->SetContentType("text/plain; charset=utf-8");
    };
    TestClient client(f.start());
    auto r = client.request("GET", "/", "Accept-Encoding: gzip, deflate\r\n");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->header("Content-Encoding"), contentCodingName(format));
    EXPECT_EQ(r->header("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_LT(r->body.size(), text.size());
    // The second argument is true for gzip and false for deflate.
    EXPECT_EQ(inflateBody(r->body, format == CompressionFormat::Gzip), text);
  }
}

TEST(HTTPServer, CommandsGoToTheirEvents) {
  ServerFixture f;
  f.sink().onGet = [](TIdContext*, TIdHTTPRequestInfo* rq, TIdHTTPResponseInfo* rs) {
    answerText(rs, "get:" + rq->Command());
  };
  f.sink().onOther = [](TIdContext*, TIdHTTPRequestInfo* rq, TIdHTTPResponseInfo* rs) {
    answerText(rs, "other:" + rq->Command());
  };
  TestClient client(f.start());
  // GET and POST both reach the GET event; DELETE and PATCH reach the event for other commands.
  for (const auto& [method, expected] : std::vector<std::pair<std::string, std::string>>{
           {"GET", "get:GET"}, {"POST", "get:POST"}, {"DELETE", "other:DELETE"}, {"PATCH", "other:PATCH"}}) {
    auto r = client.request(method, "/");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, expected);
  }
  // The server is stopped before the handler is removed and started again for a new client. With
  // no handler for other commands, a PUT gets 501.
  f.server()->SetActive(false);
  f.server()->SetOnCommandOther(nullptr);
  TestClient second(f.start());
  auto r = second.request("PUT", "/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 501);
}

TEST(HTTPServer, HandlerExceptionGivesBare500AndIsReported) {
  ServerFixture f;
  f.sink().onGet = [](TIdContext*, TIdHTTPRequestInfo*, TIdHTTPResponseInfo* rs) {
    // The text set before the throw is discarded.
    rs->SetContentText("half-built");
    throw EConvertError("broken handler");
  };
  TestClient client(f.start());
  auto r = client.request("GET", "/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(r->body, "");
  EXPECT_TRUE(client.closedByServer());
  // The disconnect is reported asynchronously, so the test waits for it before reading the
  // exceptions.
  ASSERT_TRUE(Eventually([&] { return f.sink().disconnects == 1; }));
  EXPECT_EQ(f.sink().takeExceptions(), std::vector<std::string>{"EConvertError: broken handler"});
}

TEST(HTTPServer, BadClientsAreCutWithoutHarmToOthers) {
  struct Case {
    const char* name;
    std::string bytes;
    int status; // 0: cut without an answer
  };
  const Case cases[] = {
      {"garbage", "\x01\x02 this is not http\r\n\r\n", 400},
      {"bad version", "GET / HTTP/9.9\r\n\r\n", 400},
      {"header line over the limit", "GET / HTTP/1.1\r\nX-Long: " + std::string(3000, 'a') + "\r\n\r\n", 431},
      {"header over the limit",
       "GET / HTTP/1.1\r\n" +
           [] {
             std::string h;
             for (int i = 0; i < 400; ++i)
               h += "X-H" + std::to_string(i) + ": " + std::string(40, 'b') + "\r\n";
             return h;
           }() +
           "\r\n",
       431},
      {"request line over the limit", "GET /" + std::string(3000, 'p') + " HTTP/1.1\r\n\r\n", 414},
      {"body over the limit", "POST / HTTP/1.1\r\nContent-Length: 100000\r\n\r\n" + std::string(1000, 'c'),
       413},
      {"NUL in the path", "GET /a%00b HTTP/1.1\r\n\r\n", 400},
      {"target that is no path", "GET nopath HTTP/1.1\r\n\r\n", 400},
      // A body framed two ways would hide a second request from one reader or the other.
      {"coding other than chunked",
       "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\nGET /x HTTP/1.1\r\n\r\n", 400},
      {"chunked not last", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked, gzip\r\n\r\n0\r\n\r\n", 400},
      {"coding with a length", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\nContent-Length: 5\r\n\r\nhello",
       400},
      {"length with a coding",
       "POST / HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\nhello", 400},
      {"chunked then length",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n", 400},
      {"chunked in HTTP/1.0", "POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
  };
  ServerFixture f;
  f.server()->setMaxHeaderSize(8192);
  f.server()->setMaxContentLength(4096);
  // The line length is set on each context as it is made.
  f.sink().onContextCreated = [](TIdContext* c) { c->SetMaxLineLength(2048); };
  f.sink().onGet = [](TIdContext*, TIdHTTPRequestInfo*, TIdHTTPResponseInfo* rs) { answerText(rs, "fine"); };
  const uint16_t port = f.start();
  // One good client stays connected through every case and must be served after each bad one.
  TestClient good(port);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestClient bad(port);
    ASSERT_TRUE(bad.send(c.bytes));
    auto r = bad.readResponse();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    // Every refusal, with or without a status, also closes the connection.
    EXPECT_EQ(r->header("Connection"), "close");
    EXPECT_TRUE(bad.closedByServer());
    auto ok = good.request("GET", "/");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->body, "fine");
  }
  // None of the refusals is reported as an exception.
  EXPECT_TRUE(f.sink().takeExceptions().empty());
}

// Header fields are read into memory before anything else can refuse them (tens of thousands
// of cookies fit into a megabyte): by default the header stops at 64 KiB.
TEST(HTTPServer, DefaultHeaderLimitIs64KiB) {
  ServerFixture f;
  f.sink().onGet = [](TIdContext*, TIdHTTPRequestInfo*, TIdHTTPResponseInfo* rs) { answerText(rs, "fine"); };
  const uint16_t port = f.start();
  // Each field is a little over 1000 bytes. 60 come to about 61 KB, under 65536, and 70 to about
  // 71 KB, over it.
  auto fields = [](int count) {
    std::string h;
    for (int i = 0; i < count; ++i)
      h += "X-H" + std::to_string(i) + ": " + std::string(1000, 'h') + "\r\n";
    return h;
  };
  TestClient within(port);
  auto r = within.request("GET", "/", fields(60));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  TestClient over(port);
  r = over.request("GET", "/", fields(70));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 431);
}

TEST(HTTPServer, SlowAndIdleClientsGiveTheirThreadsBack) {
  ServerFixture f;
  // Both limits are 300 ms. The idle client sends nothing, and the slow one keeps sending so that
  // no single wait runs out.
  f.server()->setRequestTimeout(300);
  f.server()->SetReadTimeout(300);
  f.sink().onGet = [](TIdContext*, TIdHTTPRequestInfo*, TIdHTTPResponseInfo* rs) { answerText(rs, "fine"); };
  const uint16_t port = f.start();

  TestClient idle(port);
  TestClient slow(port);
  ASSERT_TRUE(slow.send("GET / HTTP/1.1\r\n"));
  std::atomic<bool> stop{false};
  std::thread dribble([&] { // a byte now and then, never the end of the header
    // At most 200 bytes, 50 ms apart, or about 10 s. The loop stops once a send fails or the
    // server answers or closes.
    for (int i = 0; i < 200 && !stop; ++i)
      if (!slow.send("X") || answerArrives(slow, 50))
        return;
  });
  TestClient good(port);
  auto ok = good.request("GET", "/");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->body, "fine");

  EXPECT_TRUE(idle.closedByServer());
  ASSERT_TRUE(Eventually([&] { return f.server()->connectionCount() <= 1; })); // only the good one may stay
  stop = true;
  dribble.join();
  auto answer = slow.readResponse();
  if (answer) { // the 408 may be lost to a reset when the dribbling went on after the close
    EXPECT_EQ(answer->status, 408);
  }
  EXPECT_TRUE(f.sink().takeExceptions().empty());
}

TEST(HTTPServer, ConnectionsOverTheLimitGet503) {
  ServerFixture f;
  // With one connection allowed, a second gets a bare 503 and is closed while the first is still
  // served.
  f.server()->SetMaxConnections(1);
  const uint16_t port = f.start();
  TestClient first(port);
  ASSERT_TRUE(first.request("GET", "/"));
  TestClient second(port);
  auto r = second.request("GET", "/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 503);
  EXPECT_EQ(r->body, "");
  EXPECT_TRUE(second.closedByServer());
  EXPECT_TRUE(first.request("GET", "/")); // the admitted one goes on
}

// A head written apart from its body is a small segment; with Nagle's algorithm the body then
// waits for the client's delayed acknowledgement. The client here keeps the kernel's defaults.
TEST(HTTPServer, HeadAndBodyLeaveInOneSegment) {
  testsupport::TempDir dir;
  const std::string disk = dir.Path + "disk.bin";
  {
    TAutoFree<TFileStream> out(NewObject<TFileStream>(disk, fmCreate));
    // 100 bytes, like the other two bodies, so each answer is small enough for one segment.
    out->WriteBuffer(std::string(100, 'd').data(), 100);
  }
  ServerFixture f;
  std::atomic<int> noDelay{-1};
  f.sink().onGet = [&](TIdContext* c, TIdHTTPRequestInfo* rq, TIdHTTPResponseInfo* rs) {
    int value = 0;
    socklen_t size = sizeof value;
    // Records whether the accepted socket has TCP_NODELAY; the last check wants it set.
    if (getsockopt(c->Binding()->Handle(), IPPROTO_TCP, TCP_NODELAY, &value, &size) == 0)
      noDelay = value != 0;
    if (rq->Document() == "/text") {
      answerText(rs, std::string(100, 't'));
      return;
    }
    rs->SetContentType("application/octet-stream");
    if (rq->Document() == "/disk") { // sent by the kernel from the file
      rs->SetContentStream(NewObject<TFileStream>(disk, fmOpenRead));
      return;
    }
    TMemoryStream* file = NewObject<TMemoryStream>();
    file->WriteBuffer(std::string(100, 'f').data(), 100);
    rs->SetContentStream(file);
  };
  // Port, no TLS, no version cap, and Nagle left on at the client.
  TestClient client(f.start(), false, 0, /*noDelay=*/false);
  // The count of data segments the client socket received; each answer must add exactly one.
  const long before = dataSegmentsIn(client.socket());
  ASSERT_GE(before, 0) << "the kernel counts no segments";
  long expected = before;
  // A memory stream, a text body and a file stream, with the file case twice so a repeat shows no
  // state carried over.
  for (const char* target : {"/file", "/text", "/file", "/disk", "/disk"}) {
    SCOPED_TRACE(target);
    auto r = client.request("GET", target);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body.size(), 100u);
    EXPECT_EQ(dataSegmentsIn(client.socket()), ++expected) << "head and body in one segment";
  }
  EXPECT_EQ(noDelay, 1) << "accepted sockets send at once";
}

namespace {

// A part of a file from an offset, sent by the kernel.
class TFilePart : public TFileStream, public TIdFileBody {
  PLAT_CLASS(TFilePart, TFileStream)
public:
  using TFileStream::Create;
  // The announced size replaces the file's length, so that many bytes are sent from FileOffset on.
  int64_t Size() override { return FAnnounced; }
  int FileHandle() const override { return Handle(); }
  // Every body of this stream starts at byte 7 of the file.
  int64_t FileOffset() const override { return 7; }
  // Set by the handler before the stream is handed to the response.
  int64_t FAnnounced = 0;
};
PLAT_IMPLEMENT_CLASS(TFilePart, TFileStream)

} // namespace

// Bodies that lie in files go from the file to the socket in the kernel: whole, also far beyond
// what the socket buffers, from the offset a stream names, and a file that turns out shorter than
// its announced length ends the connection instead of leaving the client waiting.
TEST(HTTPServer, FileBodiesArriveWholeOrEndTheConnection) {
  testsupport::TempDir dir;
  const std::string path = dir.Path + "body.bin";
  // 3 MiB plus 17 bytes, far beyond the socket buffers. The letter pattern, a step of 7 over 26
  // letters, makes any offset error show up in the comparison.
  std::string content(3 * 1024 * 1024 + 17, '\0');
  for (size_t i = 0; i < content.size(); ++i)
    content[i] = char('a' + i * 7 % 26);
  {
    TAutoFree<TFileStream> out(NewObject<TFileStream>(path, fmCreate));
    out->WriteBuffer(content.data(), int64_t(content.size()));
  }
  ServerFixture f;
  f.sink().onGet = [&](TIdContext*, TIdHTTPRequestInfo* rq, TIdHTTPResponseInfo* rs) {
    rs->SetContentType("application/octet-stream");
    if (rq->Document() == "/whole") {
      rs->SetContentStream(NewObject<TFileStream>(path, fmOpenRead));
      return;
    }
    auto* part = NewObject<TFilePart>(path, fmOpenRead);
    // /part announces 1000 bytes from offset 7. /beyond announces the full size, although only
    // size - 7 bytes remain after the offset.
    part->FAnnounced = rq->Document() == "/part" ? 1000 : int64_t(content.size());
    rs->SetContentStream(part);
  };
  const uint16_t port = f.start();
  TestClient client(port);
  for (int round = 0; round < 2; ++round) { // the connection stays usable after each
    auto whole = client.request("GET", "/whole");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->header("Content-Length"), std::to_string(content.size()));
    EXPECT_TRUE(whole->body == content);
    auto part = client.request("GET", "/part");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->body, content.substr(7, 1000));
  }
  TestClient cut(port);
  ASSERT_TRUE(cut.send("GET /beyond HTTP/1.1\r\nHost: a\r\n\r\n"));
  EXPECT_FALSE(cut.readResponse()) << "the connection ends before the announced length";
  // The received count includes the head, so it exceeds the size - 7 file bytes that remain after
  // the offset.
  EXPECT_GT(cut.bytesReceived(), content.size() - 7) << "the file's bytes up to its end went out";

  // A client that closed its end before the body went out: sending the file fails with EPIPE,
  // which must not end the program by SIGPIPE.
  Gate gate;
  f.sink().onGet = [&](TIdContext*, TIdHTTPRequestInfo*, TIdHTTPResponseInfo* rs) {
    gate.hold();
    rs->SetContentType("application/octet-stream");
    rs->SetContentStream(NewObject<TFileStream>(path, fmOpenRead));
  };
  {
    TestClient gone(port);
    ASSERT_TRUE(gone.send("GET /whole HTTP/1.1\r\nHost: a\r\n\r\n"));
    // Once the handler holds the request, leaving the block destroys the client, so it is gone
    // before any body goes out.
    gate.waitUntilHeld();
  }
  gate.open();
  // The server lives on, and only the first client's connection remains.
  ASSERT_TRUE(Eventually([&] { return f.server()->connectionCount() == 1; }));
}

TEST(HTTPServer, TrickledBodyIsCutAtItsRateDeadline) {
  ServerFixture f;
  f.server()->SetReadTimeout(60000); // every byte comes well within the wait for the next
  // One byte per 20 ms, about 50 a second, stays far below the minimum of 1000 even after the 200
  // ms grace.
  f.server()->setMinDataRate(1000);
  f.server()->setDataRateGrace(200);
  std::atomic<int> handled{0};
  f.sink().onGet = [&](TIdContext*, TIdHTTPRequestInfo*, TIdHTTPResponseInfo* rs) {
    ++handled;
    answerText(rs, "fine");
  };
  const uint16_t port = f.start();
  TestClient slow(port);
  ASSERT_TRUE(slow.send("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 100000\r\n\r\n"));
  std::atomic<bool> stop{false};
  std::thread trickle([&] { // far below the minimum rate, never the whole body
    // Sends until a send fails, the server answers or closes, or the test says stop.
    while (!stop && slow.send("b") && !answerArrives(slow, 20)) {
    }
  });
  // Waits up to the client's time limit for the close, then stops the trickle thread before
  // checking.
  const bool closed = slow.closedByServer(TestClient::kTimeoutMs);
  stop = true;
  trickle.join();
  EXPECT_TRUE(closed);
  // The handler never ran, because the body was never complete.
  EXPECT_EQ(handled, 0);
  ASSERT_TRUE(Eventually([&] { return f.server()->connectionCount() == 0; }));

  TestClient fast(port); // a body at a sound rate still arrives
  // 50000 bytes sent at once pass the same rate check.
  auto r = fast.request("POST", "/", "", std::string(50000, 'b'));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "fine");
  EXPECT_TRUE(f.sink().takeExceptions().empty());
}

// Requests for "/hold" stay in the handler until let go; how many were inside at once is kept.
class Holder {
public:
  // Only /hold blocks. FMost keeps the peak number inside at once, and open releases every waiter
  // together for good.
  void handle(TIdHTTPRequestInfo* rq, TIdHTTPResponseInfo* rs) {
    if (rq->Document() == "/hold") {
      std::unique_lock lock(FMutex);
      FMost = std::max(FMost, ++FInside);
      FChanged.notify_all();
      // wait rechecks FOpen after each wakeup, so a notify meant for waitInside does not release
      // anyone.
      FChanged.wait(lock, [&] { return FOpen; });
      --FInside;
    }
    answerText(rs, rq->Document());
  }
  // False if n requests are not inside within the hang guard.
  bool waitInside(int n) {
    std::unique_lock lock(FMutex);
    return FChanged.wait_for(lock, testsupport::kHangGuard, [&] { return FInside == n; });
  }
  void open() {
    std::lock_guard lock(FMutex);
    FOpen = true;
    FChanged.notify_all();
  }
  int most() {
    std::lock_guard lock(FMutex);
    return FMost;
  }

private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  int FInside = 0, FMost = 0;
  bool FOpen = false;
};

TEST(HTTPServer, ConnectionsPastTheirAddressShareWaitForAPlaceInTurn) {
  ServerFixture f;
  f.server()->SetMaxConnections(10);
  // Ten in all and two per address; every client here comes from 127.0.0.1.
  f.server()->setMaxConnectionsPerAddress(2);
  Holder holder;
  f.sink().onGet = [&](TIdContext*, TIdHTTPRequestInfo* rq, TIdHTTPResponseInfo* rs) {
    holder.handle(rq, rs);
  };
  const uint16_t port = f.start();
  TestClient first(port), second(port);
  ASSERT_TRUE(first.send("GET /hold HTTP/1.1\r\nHost: a\r\n\r\n"));
  ASSERT_TRUE(second.send("GET /hold HTTP/1.1\r\nHost: a\r\n\r\n"));
  ASSERT_TRUE(holder.waitInside(2));
  // Two wait, as many as the address's share; the next is refused at once.
  std::vector<std::unique_ptr<TestClient>> waiting;
  for (int i = 0; i < 2; ++i) {
    waiting.push_back(std::make_unique<TestClient>(port));
    ASSERT_TRUE(waiting.back()->send("GET /w" + std::to_string(i) + " HTTP/1.1\r\nHost: a\r\n\r\n"));
  }
  TestClient over(port);
  auto refused = over.request("GET", "/over");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  // The waiting connections are not counted, only the two inside the handler.
  EXPECT_EQ(f.server()->connectionCount(), 2);
  for (auto& w : waiting)
    EXPECT_FALSE(answerArrives(*w, 0)) << "a waiting connection is neither answered nor closed";

  holder.open();
  // The first of them to answer finds both waiting and gives its place up; the other may answer
  // after the waiting ones had their turn.
  int closing = 0;
  for (TestClient* held : {&first, &second}) {
    auto r = held->readResponse();
    ASSERT_TRUE(r);
    // Counts the answers that gave their connection up to one that waits.
    closing += r->header("Connection") == "close";
  }
  EXPECT_GE(closing, 1) << "the place goes to one that waits";
  for (int i = 0; i < 2; ++i) {
    auto r = waiting[i]->readResponse();
    ASSERT_TRUE(r) << i;
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "/w" + std::to_string(i));
  }
  // FInside counts only /hold, so this shows both held requests were inside together and never
  // more.
  EXPECT_EQ(holder.most(), 2);
  EXPECT_TRUE(f.sink().takeExceptions().empty());
}

TEST(HTTPServer, KeptConnectionsBetweenRequestsMakeRoomForOnesThatWait) {
  ServerFixture f;
  f.server()->SetMaxConnections(10);
  f.server()->setMaxConnectionsPerAddress(2);
  const uint16_t port = f.start();
  TestClient first(port), second(port);
  // Both places are then taken by kept connections idle between requests. The late client is still
  // served, and the one that made room shows as readable because the server closed it.
  ASSERT_TRUE(first.request("GET", "/"));
  ASSERT_TRUE(second.request("GET", "/"));
  TestClient late(port);
  auto r = late.request("GET", "/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_TRUE(Eventually([&] { return answerArrives(first, 0) || answerArrives(second, 0); }))
      << "a kept connection gave its place";
  EXPECT_TRUE(f.sink().takeExceptions().empty());
}

TEST(HTTPServer, ConnectionsThatWaitedTheirTimeGet503ReportedOncePerBurst) {
  ServerFixture f;
  f.server()->SetMaxConnections(10);
  f.server()->setMaxConnectionsPerAddress(2);
  f.server()->SetReadTimeout(300);
  auto holder = std::make_unique<Holder>();
  f.sink().onGet = [&](TIdContext*, TIdHTTPRequestInfo* rq, TIdHTTPResponseInfo* rs) {
    holder->handle(rq, rs);
  };
  const uint16_t port = f.start();
  // Two bursts. In each, the two late clients wait the 300 ms read timeout, get 503 and close, and
  // the pair yields one message. The second burst shows that reporting starts again once none
  // waits.
  for (int burst = 0; burst < 2; ++burst) {
    SCOPED_TRACE(burst);
    std::vector<std::unique_ptr<TestClient>> held, late;
    for (int i = 0; i < 2; ++i) {
      held.push_back(std::make_unique<TestClient>(port));
      ASSERT_TRUE(held.back()->send("GET /hold HTTP/1.1\r\nHost: a\r\n\r\n"));
    }
    ASSERT_TRUE(holder->waitInside(2));
    for (int i = 0; i < 2; ++i) {
      late.push_back(std::make_unique<TestClient>(port));
      ASSERT_TRUE(late.back()->send("GET /late HTTP/1.1\r\nHost: a\r\n\r\n"));
    }
    for (auto& c : late) {
      auto r = c->readResponse();
      ASSERT_TRUE(r);
      EXPECT_EQ(r->status, 503);
      EXPECT_TRUE(c->closedByServer());
    }
    // Said on the listener's thread, which may come after the answers.
    ASSERT_TRUE(Eventually([&] {
      std::lock_guard lock(f.sink().mutex);
      return !f.sink().exceptions.empty();
    }));
    EXPECT_EQ(
        f.sink().takeExceptions(),
        std::vector<std::string>{"EIdTooManyConnections: Connections from 127.0.0.1 waited 300 ms for one "
                                 "of the 2 connections an address may hold at once and were answered 503; "
                                 "the next are not reported until none of that address waits."});
    holder->open();
    for (auto& c : held)
      ASSERT_TRUE(c->readResponse());
    ASSERT_TRUE(Eventually([&] { return f.server()->connectionCount() == 0; }));
    // The handler reaches the Holder through the unique_ptr, so a fresh, closed one serves the
    // next burst.
    holder = std::make_unique<Holder>();
  }
}

TEST(HTTPServer, BodyLimitsDependOnTheContentType) {
  struct Case {
    const char* name;
    std::string headers;
    int status;
  };
  // 4096 for uploads and 1024 for other bodies. The first Content-Type decides, and it compares
  // without regard to case. A chunked body with no type counts as plain.
  const Case cases[] = {
      {"form", "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 3000\r\n", 413},
      {"untyped", "Content-Length: 3000\r\n", 413},
      {"upload", "Content-Type: multipart/form-data; boundary=x\r\nContent-Length: 3000\r\n", 200},
      {"upload typed twice",
       "Content-Type: multipart/form-data; boundary=x\r\nContent-Type: text/plain\r\nContent-Length: "
       "3000\r\n",
       200},
      {"text named upload later",
       "Content-Type: text/plain\r\nContent-Type: multipart/form-data\r\nContent-Length: 3000\r\n", 413},
      {"upload over its limit", "Content-Type: Multipart/Form-Data\r\nContent-Length: 5000\r\n", 413},
      {"chunked form", "Transfer-Encoding: chunked\r\n", 413},
  };
  ServerFixture f;
  f.server()->setMaxContentLength(4096);
  f.server()->setMaxPlainContentLength(1024);
  f.sink().onGet = [](TIdContext*, TIdHTTPRequestInfo* rq, TIdHTTPResponseInfo* rs) {
    answerText(rs, std::to_string(rq->ContentLength()));
  };
  const uint16_t port = f.start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestClient client(port);
    const bool chunked = c.headers.find("chunked") != std::string::npos;
    // The number after the last ": ", which is the Content-Length value because that header comes
    // last.
    const size_t length = chunked ? 3000 : std::stoul(c.headers.substr(c.headers.rfind(": ") + 2));
    std::string body(length, 'b');
    if (chunked)
      body = "bb8\r\n" + body + "\r\n0\r\n\r\n";
    ASSERT_TRUE(client.send("POST / HTTP/1.1\r\nHost: a\r\n" + c.headers + "\r\n" + body));
    auto r = client.readResponse();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(r->body, std::to_string(length));
    }
  }
}

TEST(HTTPServer, ClientResetsAreNotErrors) {
  ServerFixture f;
  Gate gate;
  f.sink().onGet = [&](TIdContext*, TIdHTTPRequestInfo* rq, TIdHTTPResponseInfo* rs) {
    if (rq->Document() == "/wait")
      gate.hold();
    answerText(rs, std::string(1 << 20, 'r')); // more than the socket buffers hold
  };
  const uint16_t port = f.start();
  {
    TestClient partial(port);
    ASSERT_TRUE(partial.send("GET / HTTP/1.1\r\nHo"));
    // A request cut off inside its header, then reset.
    partial.reset();
  }
  {
    TestClient gone(port);
    ASSERT_TRUE(gone.send("GET /wait HTTP/1.1\r\nHost: a\r\n\r\n"));
    gate.waitUntilHeld();
    // The reset comes while the handler waits, so sending the 1 MiB answer fails.
    gone.reset();
    gate.open();
  }
  ASSERT_TRUE(Eventually([&] { return f.server()->connectionCount() == 0; }));
  // Every connection seen was also seen to end, and no failure is reported.
  EXPECT_EQ(f.sink().connects, f.sink().disconnects);
  EXPECT_TRUE(f.sink().takeExceptions().empty());
}

TEST(HTTPServer, GracefulStopWaitsForTheRequestInProgress) {
  ServerFixture f;
  Gate gate;
  f.sink().onGet = [&](TIdContext*, TIdHTTPRequestInfo* rq, TIdHTTPResponseInfo* rs) {
    if (rq->Document() == "/slow")
      gate.hold();
    answerText(rs, "done");
  };
  const uint16_t port = f.start();
  TestClient idle(port);
  ASSERT_TRUE(idle.request("GET", "/"));
  TestClient busy(port);
  ASSERT_TRUE(busy.send("GET /slow HTTP/1.1\r\nHost: a\r\n\r\n"));
  gate.waitUntilHeld();

  std::atomic<bool> stopped{false};
  // SetActive(false) does not return while the request is in progress, so it runs on a thread of
  // its own.
  std::thread stopper([&] {
    f.server()->SetActive(false);
    stopped = true;
  });
  EXPECT_TRUE(idle.closedByServer()); // idle connections go at once
  EXPECT_FALSE(stopped);              // the handler still holds its request
  gate.open();
  auto r = busy.readResponse();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "done");
  // The answer given while stopping carries close.
  EXPECT_EQ(r->header("Connection"), "close");
  stopper.join();
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(f.server()->Active());
  EXPECT_EQ(f.server()->connectionCount(), 0);
  EXPECT_FALSE(TestClient(port).connected()); // nothing listens any more
}

TEST(HTTPServer, ActivationFailsCleanlyOnAPortInUse) {
  ServerFixture first;
  const uint16_t port = first.start();
  ServerFixture second;
  // The second server is bound to the first one's port. The bind failure throws, leaves it
  // inactive and does not disturb the first.
  second.server()->Bindings()->Items(0)->SetPort(port);
  EXPECT_THROW(second.server()->SetActive(true), EIdCouldNotBindSocket);
  EXPECT_FALSE(second.server()->Active());
  EXPECT_TRUE(TestClient(port).request("GET", "/")); // the first one is untouched
}

// --- TLS ---

TEST(HTTPServer, TlsNegotiatesOneTwoOrOneThree) {
  struct Case {
    const char* name;
    TIdSSLVersion method;
    int clientMax;
    const char* expected;
  };
  // In every case 1.3 is chosen when the client allows it, and 1.2 when the client is capped
  // there, whatever the method setting. A cap of 0 means none.
  const Case cases[] = {
      {"any client", sslvTLSv1_2, 0, "TLSv1.3"},
      {"TLS 1.2 client", sslvTLSv1_2, TLS1_2_VERSION, "TLSv1.2"},
      {"TLS 1.1 setting, TLS 1.2 client", sslvTLSv1_1, TLS1_2_VERSION, "TLSv1.2"},
      {"TLS 1.1 setting, any client", sslvTLSv1_1, 0, "TLSv1.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerFixture f;
    f.enableTLS(c.method);
    f.sink().onGet = [](TIdContext*, TIdHTTPRequestInfo* rq, TIdHTTPResponseInfo* rs) {
      answerText(rs, rq->IsTLS() ? "secure" : "plain");
    };
    TestClient client(f.start(), true, c.clientMax);
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.tlsVersion(), c.expected);
    for (int i = 0; i < 2; ++i) { // keep-alive over TLS too
      auto r = client.request("GET", "/");
      ASSERT_TRUE(r);
      EXPECT_EQ(r->body, "secure");
    }
  }
}

TEST(HTTPServer, TlsIsChosenPerPort) {
  ServerFixture f;
  f.enableTLS(sslvTLSv1_2);
  TIdSocketHandle* plainBinding = f.server()->Bindings()->Add();
  plainBinding->SetIP("127.0.0.1");
  uint16_t tlsPort = 0;
  struct Query : TObject {
    void Create() {}
    uint16_t* tlsPort;
    // Called with a binding's port; sets whether that port uses TLS.
    void Ask(uint16_t APort, bool& VUseSSL) { VUseSSL = APort == *tlsPort; }
  };
  Query* q = NewObject<Query>();
  q->tlsPort = &tlsPort;
  f.server()->SetOnQuerySSLPort(TIdHTTPQuerySSLPortEvent(q, &Query::Ask));
  // The first binding's port is known only after binding: take it from a first activation.
  tlsPort = f.start();
  // A restart makes the query answer with the now-known TLS port for the first binding.
  f.server()->SetActive(false);
  f.server()->SetActive(true);
  EXPECT_TRUE(TestClient(tlsPort, true).request("GET", "/"));
  EXPECT_TRUE(TestClient(plainBinding->Port()).request("GET", "/"));
  // A TLS client cannot connect to the plain port.
  EXPECT_FALSE(TestClient(plainBinding->Port(), true).connected());
  f.server()->SetActive(false);
  q->Free();
}

TEST(HTTPServer, PlainTextOnATlsPortIsCut) {
  ServerFixture f;
  f.enableTLS(sslvTLSv1_2);
  const uint16_t port = f.start();
  TestClient plain(port);
  ASSERT_TRUE(plain.send("GET / HTTP/1.1\r\nHost: a\r\n\r\n"));
  EXPECT_TRUE(plain.closedByServer());
  EXPECT_TRUE(TestClient(port, true).request("GET", "/"));
  ASSERT_TRUE(Eventually([&] { return f.server()->connectionCount() == 0; }));
  // The failed handshake is reported once, and rfind from 0 checks the message's start.
  const auto reported = f.sink().takeExceptions();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].rfind("EIdOSSLError: TLS handshake failed", 0), 0u);
}

TEST(HTTPServer, ContextsKnowTheirConnectionAndSetItsOptions) {
  ServerFixture f;
  struct Seen {
    std::string peer, local;
    int keepAlive = -1, idle = -1, interval = -1;
  } seen;
  // Given in milliseconds: 120000 and 30000 appear as 120 and 30 seconds in the socket options.
  f.sink().onContextCreated = [](TIdContext* c) { c->Binding()->SetKeepAliveValues(true, 120000, 30000); };
  f.sink().onGet = [&](TIdContext* c, TIdHTTPRequestInfo*, TIdHTTPResponseInfo*) {
    TIdSocketHandle* b = c->Binding();
    // The peer's port varies, so only whether it is nonzero is kept.
    seen.peer = b->PeerIP() + ":" + std::to_string(b->PeerPort() != 0);
    seen.local = b->IP() + ":" + std::to_string(b->Port());
    socklen_t n = sizeof(int);
    getsockopt(b->Handle(), SOL_SOCKET, SO_KEEPALIVE, &seen.keepAlive, &n);
    getsockopt(b->Handle(), IPPROTO_TCP, TCP_KEEPIDLE, &seen.idle, &n);
    getsockopt(b->Handle(), IPPROTO_TCP, TCP_KEEPINTVL, &seen.interval, &n);
  };
  const uint16_t port = f.start();
  ASSERT_TRUE(TestClient(port).request("GET", "/"));
  EXPECT_EQ(seen.peer, "127.0.0.1:1");
  EXPECT_EQ(seen.local, "127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(seen.keepAlive, 1);
  EXPECT_EQ(seen.idle, 120);
  EXPECT_EQ(seen.interval, 30);
}

namespace {

// A context of the framework's kind: a subclass with a construction step of its own.
class CountingContext : public TIdContext {
  PLAT_CLASS(CountingContext, TIdContext)
public:
  // An inline static needs no separate definition.
  static inline std::atomic<int> made{0};
  // Runs the base construction first, then counts.
  void Create(TIdSocketHandle* ABinding, bool AIsTLS) override {
    inherited::Create(ABinding, AIsTLS);
    ++made;
  }
};
PLAT_IMPLEMENT_CLASS(CountingContext, TIdContext)

} // namespace

TEST(HTTPServer, ContextsAreMadeOfTheContextClass) {
  CountingContext::made = 0; // the test may run more than once in a process
  ServerFixture f;
  // A class that is not a context is refused with EInvalidCast.
  EXPECT_THROW(f.server()->SetContextClass(TIdSocketHandle::StaticClass()), EInvalidCast);
  f.server()->SetContextClass(CountingContext::StaticClass());
  const uint16_t port = f.start();
  ASSERT_TRUE(TestClient(port).request("GET", "/"));
  ASSERT_TRUE(TestClient(port).request("GET", "/"));
  // Two connections made two contexts of the class that was set.
  EXPECT_EQ(CountingContext::made, 2);
}
