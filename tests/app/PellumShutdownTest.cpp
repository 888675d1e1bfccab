// End to end against the real pellum: the end of the program while two hundred connections send
// events, each of a session made as a browser makes it (start page, secret cookie, its own id and
// numbering). Every request the server read gets its whole answer; every other finds its
// connection closed with nothing of an answer on it; nothing hangs. The program ends with
// status 0 and its log with the exit-code line.
#include "PellumTestSupport.h"
#include "support/ServerTestSupport.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using httptest::Response;
using httptest::TestClient;
using pellumtest::Pellum;
using pellumtest::Tab;

constexpr int kConnections = 200;
// Sessions made side by side, each maker from an address of its own, so that no address holds
// more than one session that has not had its first event yet.
constexpr int kMakers = 8;
// The connections' addresses: below the number of connections the server takes from one address.
constexpr int kSenders = 4;

// What one connection saw.
struct Seen {
  int answers = 0;   // whole answers
  std::string fault; // empty when everything it saw was allowed
};

TEST(PellumShutdown, UnderLoadEveryRequestReadIsAnsweredInFullAndTheRestFindTheirConnectionClosed) {
  Pellum pellum({});
  ASSERT_TRUE(pellum.ready());
  const uint16_t port = pellum.port();

  std::vector<Tab> tabs(kConnections);
  {
    std::vector<std::thread> makers;
    for (int m = 0; m < kMakers; ++m)
      makers.emplace_back([&, m] {
        const std::string address = "127.0.1." + std::to_string(m + 1);
        for (int i = m; i < kConnections; i += kMakers) {
          tabs[i] = pellumtest::OpenTab(port, address);
          pellumtest::Event(port, tabs[i], tabs[i].panel, "vpsize");
        }
      });
    for (std::thread& t : makers)
      t.join();
  }
  for (const Tab& t : tabs)
    ASSERT_FALSE(t.id.empty() || t.panel.empty());

  std::atomic<int> answered{0};
  std::atomic<bool> ending{false};
  std::vector<Seen> seen(kConnections);
  std::vector<std::thread> senders;
  for (int i = 0; i < kConnections; ++i)
    senders.emplace_back([&, i] {
      Tab& tab = tabs[i];
      Seen& s = seen[i];
      TestClient client(pellumtest::ConnectFrom(port, "127.0.2." + std::to_string(i % kSenders + 1)));
      if (!client.connected()) {
        if (!ending.load()) // once the end has begun, a connection refused is one closed unread
          s.fault = "no connection";
        return;
      }
      for (;;) {
        const std::string request = "GET " + pellumtest::EventTarget(tab.id, tab.seq++, tab.panel, "vpsize") +
                                    " HTTP/1.1\r\nHost: test\r\n" + pellumtest::kAjax +
                                    pellumtest::CookieHeader(tab.cookie) + "\r\n";
        if (!client.send(request))
          return; // closed before the request went out
        const size_t before = client.bytesReceived();
        errno = 0;
        const std::optional<Response> r = client.readResponse();
        if (!r) {
          if (errno == EAGAIN || errno == EWOULDBLOCK)
            s.fault = "no answer and no close";
          else if (client.bytesReceived() != before)
            s.fault = "part of an answer: " + std::to_string(client.bytesReceived() - before) + " bytes";
          return;
        }
        ++s.answers;
        answered.fetch_add(1);
        // A paused or ending server answers 503 in full; anything else is the event's script.
        if (r->status != 503 && !pellumtest::Answered(r)) {
          s.fault = "answer " + std::to_string(r->status) + ": " + r->body.substr(0, 200);
          return;
        }
        if (r->header("Connection") == "close") {
          if (!client.closedByServer())
            s.fault = "not closed after its last answer";
          return;
        }
      }
    });

  // The end comes in the middle of the load: once as many answers as connections have come.
  const bool loaded = testsupport::Eventually([&] { return answered.load() >= kConnections; });
  ending.store(true);
  pellum.signal(SIGTERM);
  for (std::thread& t : senders)
    t.join();
  ASSERT_TRUE(loaded);

  for (int i = 0; i < kConnections; ++i)
    EXPECT_EQ(seen[i].fault, "") << "connection " << i;

  EXPECT_EQ(pellum.waitExit(testsupport::kProgramGuard), 0);
  const std::vector<std::string> lines = testsupport::LogLines(pellum.folder());
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("Exit Code: 0"), std::string::npos) << lines.back();
}

} // namespace
