// End to end: the numbered Ajax requests of a pellum session over HTTP, each on a connection of its
// own, played as the page script plays them: their order, resends answered from the cache, the
// limit on waiting requests, the rejection of a number sent too early, Base64 answers, the alert
// for an unknown object and the end of a session by its request.
//
// The program's clock cannot be moved from outside: one test waits for its real 10 seconds once
// (a number sent too early is rejected after that long).
#include "BrowserPlayer.h"
#include "PellumTestSupport.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using pellumtest::BrowserPlayer;
using pellumtest::PlayedAnswer;

// Bounds that only keep a broken program from hanging the suite.
constexpr auto kGuard = 60s;

// The alert the session answers for an event of an object it does not know.
std::string alertStart(const std::string& Obj, const std::string& Evt) {
  return "try{}finally{alert(\"Event:" + Evt + ", Object: " + Obj + " not found in session list. ";
}

void expectAlert(const PlayedAnswer& A, const std::string& Obj, const std::string& Evt) {
  EXPECT_EQ(A.status, 200);
  EXPECT_EQ(A.kind, PlayedAnswer::Script);
  EXPECT_EQ(A.text.rfind(alertStart(Obj, Evt), 0), 0u) << A.text;
  EXPECT_GE(A.text.size(), 4u);
  EXPECT_EQ(A.text.substr(A.text.size() - 4), "\");}") << A.text;
}

// Whether the program has read everything the client on ClientPort sent it: the program's end of
// that connection, as /proc/net/tcp lists it, has nothing left in its receive queue.
bool takenIn(uint16_t ServerPort, uint16_t ClientPort) {
  char local[8], remote[8];
  std::snprintf(local, sizeof local, ":%04X", unsigned(ServerPort));
  std::snprintf(remote, sizeof remote, ":%04X", unsigned(ClientPort));
  const auto endsWith = [](const std::string& Text, const char* End) {
    return Text.size() >= 5 && Text.compare(Text.size() - 5, 5, End) == 0;
  };
  for (const pellumtest::TcpEntry& e : pellumtest::TcpTable())
    if (endsWith(e.local, local) && endsWith(e.remote, remote))
      return e.queues.substr(e.queues.find(':') + 1) == "00000000";
  return false;
}

template <class T> bool ready(std::future<T>& F) {
  return F.wait_for(0s) == std::future_status::ready;
}

// The local ports of played requests whose bytes are written, and a gate their resends wait at.
class Watch {
public:
  void sent(uint16_t Port) {
    std::lock_guard g(FLock);
    FPorts.push_back(Port);
    FChanged.notify_all();
  }
  std::vector<uint16_t> waitSent(size_t Count) {
    std::unique_lock l(FLock);
    FChanged.wait_for(l, kGuard, [&] { return FPorts.size() >= Count; });
    return FPorts;
  }
  void holdResend() {
    std::unique_lock l(FLock);
    ++FHeld;
    FChanged.notify_all();
    FChanged.wait_for(l, kGuard, [&] { return FOpen; });
  }
  bool waitHeld(int Count) {
    std::unique_lock l(FLock);
    return FChanged.wait_for(l, kGuard, [&] { return FHeld >= Count; });
  }
  void open() {
    std::lock_guard g(FLock);
    FOpen = true;
    FChanged.notify_all();
  }
  BrowserPlayer::Hooks hooks() {
    return {[this](uint16_t Port) { sent(Port); }, [this](int) { holdResend(); }};
  }

private:
  std::mutex FLock;
  std::condition_variable FChanged;
  std::vector<uint16_t> FPorts;
  int FHeld = 0;
  bool FOpen = false;
};

class PellumPipeline : public pellumtest::PellumSuite {
protected:
  // A new mobile session and a browser that plays it.
  static BrowserPlayer openSession() {
    auto page = Server->get("/m");
    EXPECT_TRUE(page && page->status == 200);
    const std::string id = page ? page->header("session_id") : "";
    EXPECT_FALSE(id.empty());
    // The mobile start page, with the session key and the event URL its scripts need.
    const std::string body = page ? page->body : "";
    EXPECT_TRUE(body.starts_with("<!DOCTYPE HTML>\r\n")) << body.substr(0, 40);
    EXPECT_NE(body.find("<script src=\"/m/ext-" ZOL_EXTJS_VERSION "/build/ext-modern-all.js\"></script>"),
              std::string::npos);
    EXPECT_NE(body.find("/jQuery/jquery-1.11.2.min.js\"></script>"), std::string::npos);
    EXPECT_NE(body.find("_S_ID=\"_S_ID=" + id + "\";"), std::string::npos);
    EXPECT_NE(body.find("Ext.appUri=\"/m/HandleEvent\";"), std::string::npos);
    const std::string cookie = page ? pellumtest::SecretCookie(*page) : "";
    EXPECT_FALSE(cookie.empty());
    return BrowserPlayer(Server->port(), id, "/m", cookie);
  }
};

TEST_F(PellumPipeline, NumberSentBeforeItsPredecessorWaitsForItThenBothRun) {
  BrowserPlayer browser = openSession();
  const PlayedAnswer zero = pellumtest::ReadAnswer(browser.send(browser.eventTarget(0, "xyz", "click")));
  expectAlert(zero, "xyz", "click");

  // 2 is sent first; 1 only once the program has read 2.
  std::atomic<bool> oneSent{false};
  std::promise<uint16_t> twoPort;
  auto two = std::async(std::launch::async, [&] {
    auto answer =
        browser.send(browser.eventTarget(2, "xyz", "click"), [&](uint16_t P) { twoPort.set_value(P); });
    return std::make_pair(pellumtest::ReadAnswer(answer), oneSent.load());
  });
  const uint16_t port = twoPort.get_future().get();
  ASSERT_TRUE(testsupport::Eventually([&] { return takenIn(Server->port(), port); }, kGuard));
  EXPECT_FALSE(ready(two)) << "2 was answered before 1 was sent";
  oneSent = true;
  auto one = std::async(std::launch::async, [&] {
    return pellumtest::ReadAnswer(browser.send(browser.eventTarget(1, "abc", "change")));
  });

  ASSERT_EQ(one.wait_for(kGuard), std::future_status::ready);
  ASSERT_EQ(two.wait_for(kGuard), std::future_status::ready);
  expectAlert(one.get(), "abc", "change");
  const auto [answer2, afterOne] = two.get();
  expectAlert(answer2, "xyz", "click");
  EXPECT_TRUE(afterOne);
}

TEST_F(PellumPipeline, ResendOfAnAnsweredNumberGetsTheCachedAnswer) {
  BrowserPlayer browser = openSession();
  // Two numbers answered, then each sent again, the older one last.
  std::vector<std::string> first;
  for (int32_t seq = 0; seq < 2; ++seq) {
    auto r = browser.send(browser.eventTarget(seq, "obj" + std::to_string(seq), "click"));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    first.push_back(r->body);
  }
  for (int32_t seq : {1, 0}) {
    SCOPED_TRACE(seq);
    auto again = browser.send(browser.eventTarget(seq, "obj" + std::to_string(seq), "click", "", true));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(again->body, first[size_t(seq)]);
  }
  // The session goes on with the next number.
  expectAlert(pellumtest::ReadAnswer(browser.send(browser.eventTarget(2, "xyz", "click"))), "xyz", "click");
}

TEST_F(PellumPipeline, AnswersPlainInBase64AndTheEndOfTheSession) {
  BrowserPlayer browser = openSession();
  struct Case {
    std::string obj, evt;
  };
  const std::vector<Case> cases{{"xyz", "click"}, {"Btn_9", "change"}, {"Edit_1", "dblclick"}};
  int32_t seq = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.obj + " " + c.evt);
    const PlayedAnswer plain = pellumtest::ReadAnswer(browser.send(browser.eventTarget(seq++, c.obj, c.evt)));
    expectAlert(plain, c.obj, c.evt);
    const PlayedAnswer coded =
        pellumtest::ReadAnswer(browser.send(browser.eventTarget(seq++, c.obj, c.evt, "&base64=1")));
    EXPECT_EQ(coded.raw.rfind("___BASE64___", 0), 0u) << coded.raw;
    EXPECT_EQ(coded.kind, PlayedAnswer::Script);
    EXPECT_EQ(coded.text, plain.text);
  }

  const PlayedAnswer last =
      pellumtest::ReadAnswer(browser.send(browser.eventTarget(seq++, "xyz", "click", "&X_PLAYBACK_TERM=1")));
  EXPECT_EQ(last.status, 200);
  EXPECT_FALSE(last.raw.empty());
  auto after = browser.send(browser.eventTarget(seq++, "xyz", "click"));
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
  EXPECT_EQ(after->body, "");
}

// Takes the real 10 seconds once: five numbers sent too early wait, are rejected and sent again.
TEST_F(PellumPipeline, FiveWaitTheSixthIsRefusedAndRejectedNumbersAreSentAgainUntilTheyRun) {
  BrowserPlayer browser = openSession();
  expectAlert(pellumtest::ReadAnswer(browser.send(browser.eventTarget(0, "xyz", "click"))), "xyz", "click");

  // 1 is missing: 2 to 6 wait for it.
  Watch watch;
  std::vector<std::future<BrowserPlayer::Played>> waiting;
  for (int32_t seq = 2; seq <= 6; ++seq)
    waiting.push_back(std::async(std::launch::async, [&, seq] {
      return browser.play(seq, "obj" + std::to_string(seq), "click", "", watch.hooks());
    }));
  for (uint16_t port : watch.waitSent(5))
    ASSERT_TRUE(testsupport::Eventually([&] { return takenIn(Server->port(), port); }, kGuard));
  const PlayedAnswer sixth = pellumtest::ReadAnswer(browser.send(browser.eventTarget(7, "xyz", "click")));
  EXPECT_EQ(sixth.kind, PlayedAnswer::Refused);
  for (auto& w : waiting)
    EXPECT_FALSE(ready(w)) << "a waiting number was answered while 1 was missing";

  // After their wait the five are rejected; the script holds their resends until 1 is sent.
  ASSERT_TRUE(watch.waitHeld(5));
  expectAlert(pellumtest::ReadAnswer(browser.send(browser.eventTarget(1, "abc", "click"))), "abc", "click");
  watch.open();
  for (int32_t seq = 2; seq <= 6; ++seq) {
    SCOPED_TRACE(seq);
    auto& w = waiting[size_t(seq - 2)];
    ASSERT_EQ(w.wait_for(kGuard), std::future_status::ready);
    const BrowserPlayer::Played played = w.get();
    EXPECT_EQ(played.tooEarly, 1);
    EXPECT_EQ(played.givenUp, 0);
    EXPECT_EQ(played.sends, 2);
    expectAlert(played.answer, "obj" + std::to_string(seq), "click");
  }
  // The refused number was never run: it runs now, in its turn.
  expectAlert(pellumtest::ReadAnswer(browser.send(browser.eventTarget(7, "xyz", "click"))), "xyz", "click");
}

// The decoding the player does, on cases the program never writes.
TEST(BrowserPlayerDecoding, Base64AndPercentEscapes) {
  struct Case {
    std::string in;
    std::optional<std::string> out;
  };
  const std::vector<Case> base64{
      {"", ""},         {"YQ==", "a"},         {"YWI=", "ab"},         {"YWJj", "abc"},
      {"Pz8+", "?\?>"}, {"YQ=", std::nullopt}, {"Y!==", std::nullopt}, {"YQ===", std::nullopt}};
  for (const Case& c : base64)
    EXPECT_EQ(pellumtest::DecodeBase64Text(c.in), c.out) << c.in;
  const std::vector<Case> percent{{"a%20b", "a b"},    {"a+b", "a+b"},       {"%22%3b", "\";"},
                                  {"%", std::nullopt}, {"%2", std::nullopt}, {"%zz", std::nullopt}};
  for (const Case& c : percent)
    EXPECT_EQ(pellumtest::DecodePercent(c.in), c.out) << c.in;
}

} // namespace
