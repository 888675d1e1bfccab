// Socket-level tests of the HTTP server on 127.0.0.1. Every client step has a time limit
// (TestClient); waits for the server are bounded by generous guards.
#include "ServerFixture.h"
#include "TestClient.h"

#include "platform/http/Compression.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <thread>

using namespace plat;
using namespace httptest;

namespace {

constexpr auto kGuard = std::chrono::seconds(20);

// Waits until pred holds or the guard runs out.
template <class Pred> bool eventually(Pred pred) {
  const auto deadline = std::chrono::steady_clock::now() + kGuard;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void answerText(TIdHTTPResponseInfo* rs, const std::string& text) {
  rs->SetContentType("text/plain");
  rs->SetContentText(text);
}

} // namespace

TEST(HTTPServer, KeepAliveReusesTheConnectionAndItsContext) {
  ServerFixture f;
  std::vector<TIdContext*> contexts;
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
    EXPECT_FALSE(r->hasHeader("Connection"));
  }
  ASSERT_EQ(contexts.size(), 3u);
  EXPECT_EQ(contexts[0], contexts[2]);
  EXPECT_EQ(f.sink().connects, 1);
}
