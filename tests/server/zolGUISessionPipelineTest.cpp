// The session's request pipeline, driven through the router with in-memory requests on several
// threads and a manual interval clock: the order of sequenced requests, the waits and the
// recovery of lost numbers, the answer cache and the limit on pending requests.
#include "server/zolGUIApplication.h"
#include "server/zolGUImApplication.h"

#include "server/RoutingTestSupport.h"
#include "server/SessionAppTestSupport.h"
#include "server/SessionTestSupport.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "server/zolGUIRequestScope.h"
#include "server/zolGUIServerStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zol;
using sessiontest::ServerSettings;
using sessiontest::ServerWithManager;
using testsupport::Eventually;

// What the test sessions' events do: each records its sequence number, may be held until the
// test lets it go, and answers with a text the test chooses.
struct PipeProbe {
  testsupport::Watched<std::vector<int32_t>> Entered;
  testsupport::Watched<std::vector<int32_t>> Ran;
  std::mutex GateLock;
  std::condition_variable Gate;
  std::set<int32_t> Held; // guarded by GateLock
  std::function<String(int32_t Seq)> Answer = [](int32_t Seq) { return "ran(" + std::to_string(Seq) + ");"; };

  void Hold(int32_t Seq) {
    std::lock_guard g(GateLock);
    Held.insert(Seq);
  }
  void Release(int32_t Seq) {
    std::lock_guard g(GateLock);
    Held.erase(Seq);
    Gate.notify_all();
  }
};
PipeProbe* gProbe = nullptr;

void add(testsupport::Watched<std::vector<int32_t>>& List, int32_t Seq) {
  List.Update([&](std::vector<int32_t>& v) { v.push_back(Seq); });
}

// Its events run the probe; every Ajax answer goes to the cache as the session's answer step
// does it.
class TPipeSession : public TZolGUISession {
  PLAT_CLASS(TPipeSession, TZolGUISession)
public:
  void HandleEvent() override {
    const int32_t seq = CurrSeq();
    add(gProbe->Entered, seq);
    {
      std::unique_lock lock(gProbe->GateLock);
      gProbe->Gate.wait(lock, [&] { return !gProbe->Held.count(seq); });
    }
    Response = gProbe->Answer(seq);
    add(gProbe->Ran, seq);
  }
  void AfterHandleRequest() override {
    inherited::AfterHandleRequest();
    if (AdvRecovery() && IsAjax())
      PushRequest(CurrSeq(), Response);
  }
};
PLAT_IMPLEMENT_CLASS(TPipeSession, TZolGUISession)

struct Recovery {
  bool Enabled = true;
  bool Detailed = true;
  bool FullSequence = false;
};

class SessionPipelineTest : public ::testing::Test {
protected:
  void SetUp() override { gProbe = &Probe; }
  void TearDown() override {
    // Nothing may still wait when the server goes.
    for (auto& f : InFlight)
      if (f.valid()) {
        Session->Terminate();
        Clock().Advance(1000);
        f.wait();
      }
    Env.reset();
    gProbe = nullptr;
  }

  plat::ManualClock& Clock() { return ClockScope.Clock; }

  void Start(int32_t AjaxTimeout = 30000, Recovery R = Recovery()) {
    ServerSettings settings;
    settings.AjaxTimeout = AjaxTimeout;
    Env = std::make_unique<ServerWithManager>(settings);
    sessionapp::UseTestApplication(Env->Server);
    TZolConnectionFailureRecovery* recovery = Env->Server->ConnectionFailureRecovery();
    recovery->SetEnabled(R.Enabled);
    recovery->SetLogEnabled(true);
    recovery->SetDetailedLog(R.Detailed);
    recovery->SetFullSequenceLog(R.FullSequence);
    Session = static_cast<TPipeSession*>(
        Env->Sessions->zolCreateUniqueSession(kAddress, TPipeSession::StaticClass()));
    // Long waits of the manual clock must not make the session stale.
    Session->SetSessionTimeout(1 << 30);
    Session->ReleaseBusy();
  }

  routetest::Request Ajax(int32_t Seq, const std::string& Extra = "", const std::string& Event = "click") {
    routetest::Request r = routetest::EventRequest(
        Session->SessionId(),
        testsupport::EventQuery("O1", Event, Seq >= 0 ? "_seq_=" + plat::IntToHex(Seq, 1) : "") + Extra);
    r.address = kAddress;
    return r;
  }

  routetest::Request Upload(int32_t Seq) {
    const std::string boundary = "----b0undary";
    routetest::Request r;
    r.address = kAddress;
    r.method = "POST";
    r.target = testsupport::EventTarget(Session->SessionId(), testsupport::EventQuery("O1", "upload"));
    r.headers = {{"Content-Type", "multipart/form-data; boundary=" + boundary}};
    r.body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"_seq_\"\r\n\r\n" +
             plat::IntToHex(Seq, 1) + "\r\n--" + boundary +
             "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.bin\"\r\n\r\nDATA\r\n--" +
             boundary + "--\r\n";
    return r;
  }

  routetest::Answer Send(const routetest::Request& R) { return routetest::Send(Env->Server, R); }

  std::shared_future<routetest::Answer> SendAsync(const routetest::Request& R) {
    std::shared_future<routetest::Answer> f =
        std::async(std::launch::async, [this, R] { return routetest::Send(Env->Server, R); }).share();
    InFlight.push_back(f);
    return f;
  }

  static bool Answered(const std::shared_future<routetest::Answer>& F) {
    return F.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }

  // Returns once Count more waits for a turn have begun since Before.
  void WaitForWaits(uint64_t Before, uint64_t Count = 1) {
    ASSERT_TRUE(Eventually([&] { return Session->SeqEvent().WaitsBegun() >= Before + Count; }));
  }
  uint64_t Waits() { return Session->SeqEvent().WaitsBegun(); }

  std::vector<int32_t> Ran() { return Probe.Ran.Get(); }

  std::vector<std::string> Log() { return Env->Log(); }
  bool Logged(const std::string& Message) {
    return Env->Logged("[" + std::string(kAddress) + "]:" + Message);
  }

  static constexpr const char* kAddress = "10.0.0.1";
  testsupport::ScopedManualClock ClockScope; // before the server: its threads wait on it
  PipeProbe Probe;
  std::unique_ptr<ServerWithManager> Env;
  TPipeSession* Session = nullptr; // owned by the session list
  std::vector<std::shared_future<routetest::Answer>> InFlight;
};

TEST_F(SessionPipelineTest, NumbersRunInOrderOnceEachAndAWaiterHoldsNoLock) {
  Start();
  EXPECT_EQ(Send(Ajax(0)).body, "ran(0);");

  const uint64_t before = Waits();
  auto two = SendAsync(Ajax(2));
  WaitForWaits(before);
  EXPECT_FALSE(Answered(two));
  EXPECT_EQ(Session->PendingRequests(), 1);

  // 1 gets the session while 2 waits for its turn.
  Probe.Hold(1);
  auto one = SendAsync(Ajax(1));
  ASSERT_TRUE(Probe.Entered.WaitFor([](const std::vector<int32_t>& v) { return v.size() == 2; }));
  EXPECT_EQ(Probe.Entered.Get(), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(Session->PendingRequests(), 2);
  EXPECT_FALSE(Answered(two));
  Probe.Release(1);

  const routetest::Answer a1 = one.get();
  const routetest::Answer a2 = two.get();
  EXPECT_EQ(a1.status, 200);
  EXPECT_EQ(a1.body, "ran(1);");
  EXPECT_EQ(a2.status, 200);
  EXPECT_EQ(a2.body, "ran(2);");
  EXPECT_EQ(Ran(), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(Session->LastSequence(), 2);
  EXPECT_EQ(Session->LastReceivedSequence(), 2);
  EXPECT_EQ(Session->PendingRequests(), 0);
  // A request without a number runs at once and changes no number.
  EXPECT_EQ(Send(Ajax(-1)).body, "ran(-1);");
  EXPECT_EQ(Session->LastSequence(), 2);
}

TEST_F(SessionPipelineTest, EndedSessionOrPausedServerAnswers503) {
  struct Case {
    const char* Name;
    bool WhileWaiting;
    bool Pause; // else the session is terminated
  };
  const Case cases[] = {
      {"terminated while waiting", true, false},
      {"paused while waiting", true, true},
      {"terminated before", false, false},
      {"paused before", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Probe.Ran.Set({});
    Start();
    ASSERT_EQ(Send(Ajax(0)).status, 200);
    auto act = [&] {
      if (c.Pause)
        return std::async(std::launch::async, [&] { Env->Server->SetActive(false); });
      Session->Terminate();
      return std::future<void>();
    };
    routetest::Answer answer;
    if (c.WhileWaiting) {
      const uint64_t before = Waits();
      auto two = SendAsync(Ajax(2));
      WaitForWaits(before);
      std::future<void> pausing = act();
      ASSERT_TRUE(Eventually([&] { return Env->Server->NotActive() || Session->Terminated(); }));
      Clock().Advance(20); // the waiter looks again
      answer = two.get();
      if (pausing.valid())
        pausing.get(); // the pause waited for the request
      EXPECT_EQ(answer.status, 503);
    } else {
      if (std::future<void> pausing = act(); pausing.valid())
        pausing.get();
      answer = Send(Ajax(1));
      if (c.Pause) {
        EXPECT_EQ(answer.status, 503);
      } else {
        // A request to an ended session is not handled, and the session goes 2 s later.
        EXPECT_EQ(answer.status, 200);
        EXPECT_TRUE(Session->Frozen());
      }
    }
    EXPECT_EQ(answer.body, "");
    EXPECT_EQ(Ran(), (std::vector<int32_t>{0}));
    EXPECT_EQ(Session->PendingRequests(), 0);
    InFlight.clear();
    Env.reset();
  }
}

// A number that never arrives: how long the next one waits and what it then gets.
TEST_F(SessionPipelineTest, LostNumberTable) {
  struct Case {
    const char* Name;
    bool Recovery;
    bool Resend;
    bool MissingArrived; // the missing number reached the session without being handled
    bool Alone;          // no other request of the session pending
    int32_t AjaxTimeout;
    uint32_t Limit;
    int Status;
    bool Runs;
    std::string LogLine; // "%" stands for the session id
  };
  const Case cases[] = {
      {"first try", true, false, false, true, 30000, 10000, 401, false,
       "Sequence Error Timeout : TDiff:10020, Event: click, Expected: 1, Received: 2, [%]"},
      {"resend", true, true, false, true, 30000, 2000, 401, false,
       "Failed Sequence Recovery : TDiff:2020, Event: click, Expected: 1, Received: 2, [%]"},
      {"missing one arrived", true, false, true, true, 4000, 4000, 401, false,
       "Sequence Error Timeout : TDiff:4020, Event: click, Expected: 1, Received: 2, [%]"},
      {"no recovery, alone", false, false, false, true, 30000, 10000, 200, true, ""},
      {"no recovery, not alone", false, false, false, false, 20000, 20000, 200, true,
       "Internal Error: SEQ WAIT TIMEOUT: 20020 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Probe.Ran.Set({});
    Start(c.AjaxTimeout, Recovery{c.Recovery, true, false});
    ASSERT_EQ(Send(Ajax(0)).status, 200);
    if (c.MissingArrived) {
      // An answer cached for 1 lets 1 arrive without running.
      Session->LockSession();
      Session->PushRequest(1, "cached(1);");
      Session->ReleaseSession();
      const routetest::Answer a = Send(Ajax(1));
      EXPECT_EQ(a.body, "cached(1);");
      EXPECT_EQ(Session->LastSequence(), 0);
      EXPECT_EQ(Session->LastReceivedSequence(), 1);
    }
    uint64_t before = Waits();
    auto two = SendAsync(Ajax(2, c.Resend ? "&_f_=1" : ""));
    WaitForWaits(before);
    std::shared_future<routetest::Answer> other;
    if (!c.Alone) {
      // Another request, a second later, that waits too.
      Clock().Advance(1000);
      WaitForWaits(before, 2);
      before = Waits();
      other = SendAsync(Ajax(5));
      WaitForWaits(before);
    }
    // A waiter looks again every 20 ms: at the limit it still waits, 20 ms later it is done.
    const uint32_t passed = c.Alone ? 0 : 1000;
    const int waiters = c.Alone ? 1 : 2;
    before = Waits();
    Clock().Advance(c.Limit - passed - 20);
    WaitForWaits(before, waiters);
    before = Waits();
    Clock().Advance(20);
    WaitForWaits(before, waiters);
    EXPECT_FALSE(Answered(two));
    Clock().Advance(20);
    const routetest::Answer a = two.get();
    EXPECT_EQ(a.status, c.Status);
    EXPECT_EQ(a.body, c.Status == 200 ? "ran(2);" : "");
    const std::vector<int32_t> ran = Ran();
    EXPECT_EQ(std::count(ran.begin(), ran.end(), 2), c.Runs ? 1 : 0);
    if (!c.LogLine.empty()) {
      std::string line = c.LogLine;
      if (size_t p = line.find('%'); p != std::string::npos)
        line.replace(p, 1, Session->SessionId());
      EXPECT_TRUE(Logged(line)) << line;
    }
    if (c.Recovery) {
      EXPECT_TRUE(Logged("Failed Sequence Reset to: 1"));
      EXPECT_TRUE(Logged("Rejected Sequence : 2, Expected: 1, RecoverFailureTimeout: " +
                         std::to_string(c.AjaxTimeout * 3 / 2) + ", FTime: 0"));
      EXPECT_EQ(Session->LastSequence(), 0);
    } else if (other.valid()) {
      // 5 still misses 3 and 4, but it has waited more than 10 s and is now alone: it runs.
      EXPECT_EQ(other.get().body, "ran(5);");
      EXPECT_EQ(Ran(), (std::vector<int32_t>{0, 2, 5}));
      EXPECT_EQ(Session->LastSequence(), 5);
    } else {
      EXPECT_EQ(Session->LastSequence(), 2);
    }
    InFlight.clear();
    Env.reset();
  }
}

// The missing number is given up after 32 failures or once 1.5 x AjaxTimeout have passed since
// the first; the given-up request then runs when sent again, and the next number at once.
TEST_F(SessionPipelineTest, MissingNumberIsGivenUpByCountOrTime) {
  struct Case {
    int32_t AjaxTimeout;
    int Rejections;
    std::string MissingLine;
  };
  const Case cases[] = {
      {1000000, 32, "Missing Sequence: Exp:1, TDiff:64032/1500000, FCnt:32"},
      {4000, 3, "Missing Sequence: Exp:1, TDiff:6003/6000, FCnt:3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.AjaxTimeout);
    Probe.Ran.Set({});
    Start(c.AjaxTimeout);
    ASSERT_EQ(Send(Ajax(0)).status, 200);
    routetest::Answer a;
    for (int attempt = 0; attempt <= c.Rejections; ++attempt) {
      const uint64_t before = Waits();
      auto two = SendAsync(Ajax(2, attempt == 0 ? "" : "&_f_=1"));
      WaitForWaits(before);
      Clock().Advance(attempt == 0 ? 10001 : 2001);
      a = two.get();
      ASSERT_EQ(a.status, 401) << attempt;
      if (attempt < c.Rejections) {
        ASSERT_EQ(a.body, "") << attempt;
      }
    }
    EXPECT_EQ(a.body, "F");
    EXPECT_TRUE(Logged(c.MissingLine)) << c.MissingLine;
    EXPECT_EQ(Session->LastSequence(), 2);
    EXPECT_TRUE(Ran() == std::vector<int32_t>{0});

    // The next number runs at once; the given-up one, sent again, runs below the expected one.
    EXPECT_EQ(Send(Ajax(3)).body, "ran(3);");
    EXPECT_EQ(Send(Ajax(2, "&_f_=1")).body, "ran(2);");
    EXPECT_EQ(Ran(), (std::vector<int32_t>{0, 3, 2}));
    EXPECT_EQ(Session->LastSequence(), 3);
    InFlight.clear();
    Env.reset();
  }
}

TEST_F(SessionPipelineTest, ResendIsAnsweredFromTheCacheOnlyWithRecovery) {
  for (bool recovery : {true, false}) {
    SCOPED_TRACE(recovery);
    Probe.Ran.Set({});
    Start(30000, Recovery{recovery, false, false});
    EXPECT_EQ(Send(Ajax(0)).body, "ran(0);");
    Probe.Answer = [](int32_t Seq) { return "second(" + std::to_string(Seq) + ");"; };
    const int64_t sent = Env->Server->ServerStats()->BytesSent();
    const routetest::Answer a = Send(Ajax(0, "&_f_=1"));
    EXPECT_EQ(a.status, 200);
    if (recovery) {
      EXPECT_EQ(a.body, "ran(0);");
      EXPECT_EQ(Ran(), (std::vector<int32_t>{0}));
      EXPECT_TRUE(Logged("Sequence sent from cache:  SeqId: 0"));
    } else {
      // Without the cache a number below the expected one runs again.
      EXPECT_EQ(a.body, "second(0);");
      EXPECT_EQ(Ran(), (std::vector<int32_t>{0, 0}));
    }
    EXPECT_EQ(Env->Server->ServerStats()->BytesSent() - sent, int64_t(a.body.size()));
    Probe.Answer = PipeProbe().Answer;
    Env.reset();
  }
}

TEST_F(SessionPipelineTest, SequenceLogLinesGoToTheConnectionLog) {
  Start(30000, Recovery{true, true, true});
  routetest::Request first = Ajax(0);
  first.headers.push_back({"X-Forwarded-For", "1.2.3.4, 5.6.7.8"});
  ASSERT_EQ(Send(first).status, 200);
  ASSERT_EQ(Send(Ajax(0, "&_f_=1&_fs_=0&_fst_=net%20error&_ft_=true&_qf_=a&_qs_=b&_qa_=c&_qr_=d")).status,
            200);

  const std::string id = Session->SessionId();
  std::vector<std::string> expected = {
      "[10.0.0.1]:iSeq: Id: 0, Evt: click, [" + id + "]",
      "[10.0.0.1]:Processing: Id: 0, Evt: click",
      "[10.0.0.1,1.2.3.4]:Processed: Id: 0, Evt: click, [" + id + "]",
      "[10.0.0.1,1.2.3.4]:FLastSequence set:0",
      "[10.0.0.1,1.2.3.4]:iSeq: Id: 0, Evt: click, [" + id + "]",
      "[10.0.0.1,1.2.3.4]:Failed Sequence Recovery: SeqId: 0, Event: click, Status: 0, StatusText: \"net "
      "error\", "
      "TimedOut: true, cQs: f:a, s:b, a:c, r:d",
      "[10.0.0.1,1.2.3.4]:Sequence sent from cache:  SeqId: 0",
      "[10.0.0.1,1.2.3.4]:Processed: Id: 0, Evt: click, [" + id + "]",
  };
  EXPECT_TRUE(testsupport::InOrder(Log(), expected));

  namespace fs = std::filesystem;
  bool inSubFolder = false;
  for (const auto& entry : fs::recursive_directory_iterator(Env->Dir.Path + "log"))
    inSubFolder =
        inSubFolder || (entry.is_regular_file() && entry.path().parent_path().filename() == "ConnectionLog");
  EXPECT_TRUE(inSubFolder);
}

TEST_F(SessionPipelineTest, AbortedRequestIsLogged) {
  Start(30000, Recovery{true, false, true});
  ASSERT_EQ(Send(Ajax(0)).status, 200);
  const uint64_t before = Waits();
  auto two = SendAsync(Ajax(2));
  WaitForWaits(before);
  Session->Terminate();
  Clock().Advance(20);
  EXPECT_EQ(two.get().status, 503);
  EXPECT_TRUE(Logged("Aborted"));
  EXPECT_FALSE(Logged("Processed: Id: 2, Evt: click, [" + Session->SessionId() + "]"));
}

TEST_F(SessionPipelineTest, AnswersUpTo256CharactersStayInMemoryLongerOnesGoToFiles) {
  Start();
  struct Case {
    const char* Name;
    std::string Text;
    bool InFile;
  };
  std::string e256, e257;
  for (int i = 0; i < 256; ++i)
    e256 += "\xC3\xA9"; // two bytes, one character
  e257 = e256 + "\xC3\xA9";
  const Case cases[] = {
      {"empty", "", false},
      {"256 ASCII", std::string(256, 'a'), false},
      {"257 ASCII", std::string(257, 'a'), true},
      {"256 two-byte", e256, false},
      {"257 two-byte", e257, true},
      {"beyond the BMP", std::string(300, 'x') + "\xF0\x9F\x98\x80", true},
  };
  int32_t seq = 100;
  Session->LockSession();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Session->PushRequest(seq, c.Text);
    EXPECT_EQ(plat::FileExists(Session->SeqFileName(seq)), c.InFile);
    EXPECT_EQ(Session->GetRequest(seq), c.Text);
    if (c.InFile) {
      // UTF-16LE code units, nothing before or after them.
      const std::u16string units = plat::Utf8ToUtf16(c.Text);
      std::string bytes;
      for (char16_t u : units) {
        bytes.push_back(char(u & 0xFF));
        bytes.push_back(char(u >> 8));
      }
      EXPECT_EQ(testsupport::ReadFile(Session->SeqFileName(seq)), bytes);
    }
    // A number already cached keeps its answer.
    Session->PushRequest(seq, "other");
    EXPECT_EQ(Session->GetRequest(seq), c.Text);
    ++seq;
  }
  EXPECT_EQ(Session->GetRequest(99), std::string(1, '\0'));
  // A file gone or emptied behind the cache's back.
  plat::DeleteFile(Session->SeqFileName(102));
  EXPECT_EQ(Session->GetRequest(102), std::string(1, '\0'));
  std::ofstream(Session->SeqFileName(104), std::ios::trunc).close();
  EXPECT_EQ(Session->GetRequest(104), "");
  Session->ReleaseSession();
}

TEST_F(SessionPipelineTest, CacheKeeps64AnswersAndDeletesTheOldestFile) {
  Start();
  const std::string long1 = std::string(300, 'L');
  Session->LockSession();
  for (int32_t seq = 0; seq < 64; ++seq)
    Session->PushRequest(seq, seq % 2 ? "short" : long1 + std::to_string(seq));
  EXPECT_EQ(Session->CachedAnswerCount(), 64);
  EXPECT_TRUE(plat::FileExists(Session->SeqFileName(0)));
  Session->PushRequest(64, "short");
  EXPECT_EQ(Session->CachedAnswerCount(), 64);
  EXPECT_FALSE(plat::FileExists(Session->SeqFileName(0)));
  EXPECT_EQ(Session->GetRequest(0), std::string(1, '\0'));
  EXPECT_EQ(Session->GetRequest(2), long1 + "2");
  Session->PushRequest(65, long1);
  EXPECT_EQ(Session->GetRequest(1), std::string(1, '\0')); // an answer in memory goes the same way
  EXPECT_TRUE(plat::FileExists(Session->SeqFileName(2)));
  Session->PushRequest(66, "x");
  EXPECT_FALSE(plat::FileExists(Session->SeqFileName(2)));
  Session->ReleaseSession();
}

TEST_F(SessionPipelineTest, AnswerFileThatCannotBeCreatedIsLoggedAndNothingElseBreaks) {
  Start();
  std::filesystem::remove_all(Session->SeqCacheFolder());
  Probe.Answer = [](int32_t Seq) { return std::string(400, 'z') + std::to_string(Seq); };
  routetest::Answer a = Send(Ajax(0));
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, std::string(400, 'z') + "0");
  EXPECT_TRUE(Logged("Error creating SEQ file:" + Session->SeqFileName(0) + ", Error:2"));
  EXPECT_EQ(Session->CachedAnswerCount(), 0);
  // Nothing cached: the resend runs again; short answers are still cached.
  Probe.Answer = [](int32_t Seq) { return "short(" + std::to_string(Seq) + ");"; };
  EXPECT_EQ(Send(Ajax(0, "&_f_=1")).body, "short(0);");
  EXPECT_EQ(Send(Ajax(1)).body, "short(1);");
  EXPECT_EQ(Send(Ajax(1, "&_f_=1")).body, "short(1);");
  EXPECT_EQ(Ran(), (std::vector<int32_t>{0, 0, 1}));
}

TEST_F(SessionPipelineTest, SixthPendingRequestIsRefusedButAnUploadQueues) {
  Start();
  ASSERT_EQ(Send(Ajax(0)).status, 200);
  std::vector<std::shared_future<routetest::Answer>> waiting;
  for (int32_t seq = 2; seq <= 6; ++seq) {
    const uint64_t before = Waits();
    waiting.push_back(SendAsync(Ajax(seq)));
    WaitForWaits(before);
  }
  EXPECT_EQ(Session->PendingRequests(), 5);
  const routetest::Answer refused = Send(Ajax(7));
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(Session->PendingRequests(), 5);
  EXPECT_EQ(Session->LastReceivedSequence(), 0); // a refused request never arrived

  const uint64_t before = Waits();
  waiting.push_back(SendAsync(Upload(8)));
  WaitForWaits(before);
  EXPECT_EQ(Session->PendingRequests(), 6);

  // All of them, the upload too, time out waiting for 1.
  Clock().Advance(10001);
  for (auto& f : waiting)
    EXPECT_EQ(f.get().status, 401);
  EXPECT_EQ(Session->PendingRequests(), 0);
  EXPECT_EQ(Ran(), (std::vector<int32_t>{0}));
  InFlight.clear();
}

TEST_F(SessionPipelineTest, BurstNeverLetsMoreThanFiveWait) {
  Start();
  ASSERT_EQ(Send(Ajax(0)).status, 200);
  const int n = 16;
  std::atomic<bool> go{false};
  std::atomic<int> answered{0};
  std::vector<std::shared_future<routetest::Answer>> all;
  for (int i = 0; i < n; ++i) {
    const routetest::Request r = Ajax(2 + i);
    all.push_back(std::async(std::launch::async, [&, r] {
                    while (!go.load())
                      std::this_thread::yield();
                    routetest::Answer a = routetest::Send(Env->Server, r);
                    ++answered;
                    return a;
                  }).share());
  }
  InFlight = all;
  go = true;
  ASSERT_TRUE(Eventually([&] {
    const int pending = Session->PendingRequests();
    return answered.load() + pending == n && pending <= 5;
  }));
  EXPECT_EQ(Session->PendingRequests(), 5);
  EXPECT_EQ(answered.load(), n - 5);
  Clock().Advance(10001);
  int refused = 0, rejected = 0;
  for (auto& f : all) {
    const int status = f.get().status;
    refused += status == 503;
    rejected += status == 401;
  }
  EXPECT_EQ(refused, n - 5);
  EXPECT_EQ(rejected, 5);
  InFlight.clear();
}

// One request's steps, read in order from its scope: the router's, a new session's when the
// request names none, then the session's pipeline, then the router's last; a file request leaves
// the road at the file step, an unknown entry at the session class.
TEST_F(SessionPipelineTest, RequestScopeRunsItsStepsInOrder) {
  Start();
  // The framework's mobile session serves "/m"; whatever served it before comes back after.
  const plat::TClass before = GetSessionClassType("m");
  const bool beforeMobile = before && IsMobileSessionClass(before);
  RemoveSessionClassType("m");
  initializeZolGUImApplication();
  struct Restore {
    plat::TClass Class;
    bool Mobile;
    ~Restore() {
      RemoveSessionClassType("m");
      if (Class)
        AddSessionClassType("m", Class, Mobile);
    }
  } restore{before, beforeMobile};
  std::vector<std::string> steps;
  const TZolRequestScope::TStepRecorder record = [&](std::string_view Step) { steps.emplace_back(Step); };
  TZolRequestScope::SetStepRecorder(&record);
  struct Unset {
    ~Unset() { TZolRequestScope::SetStepRecorder(nullptr); }
  } unset;

  const std::vector<std::string> opening = {"receive", "admit", "document", "request slot", "session"};
  const std::vector<std::string> newSession = {"monitor gate", "session class", "session slot",
                                               "redirect",     "flood rules",   "creation"};
  const std::vector<std::string> pipeline = {
      "pipeline", "params", "sequence", "run", "dispatch page or event", "answer", "finish", "headers"};
  const auto road = [](std::initializer_list<std::vector<std::string>> Parts) {
    std::vector<std::string> all;
    for (const auto& part : Parts)
      all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  routetest::Request mobile;
  mobile.address = kAddress;
  mobile.target = "/m";
  routetest::Request file;
  file.address = kAddress;
  file.target = "/ext/x.js";
  routetest::Request unknown;
  unknown.address = kAddress;
  unknown.target = "/nosuch";
  struct Case {
    const char* name;
    routetest::Request request;
    std::vector<std::string> steps;
  };
  for (const Case& c :
       {Case{"GET /m", mobile, road({opening, newSession, pipeline})},
        Case{"event", Ajax(0), road({opening, pipeline})},
        Case{"file", file, {"receive", "admit", "document", "file"}},
        Case{"unknown entry", unknown, road({opening, {"monitor gate", "session class", "error"}})}}) {
    SCOPED_TRACE(c.name);
    steps.clear();
    Send(c.request);
    EXPECT_EQ(steps, c.steps);
    // However the request ended, the thread keeps nothing of it and the session is not busy.
    EXPECT_EQ(TZolRequestScope::Current(), nullptr);
    EXPECT_EQ(ZolSession(), nullptr);
    EXPECT_EQ(Session->BusyCount(), 0);
  }
}

} // namespace
