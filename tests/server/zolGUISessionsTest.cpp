// The session list on its own: ids, look-up, counting, the purge rules and the node-mode report
// of freed sessions. The purge runs on the test's thread against a manual interval clock.
#include "server/SessionTestSupport.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <thread>
#include <vector>

using namespace zol;
using namespace sessiontest;
using testsupport::ScopedManualClock;

namespace {

const char kAlphabet[] = "qwertzuiopasdfghjklyxcvbnmQWERTZUIOPASDFGHJKLYXCVBNM1234567890";

// Frees the list when the test ends, whatever happened.
using ListHolder = plat::TAutoFree<TZolGUISessions>;

TestSession* newSession(TZolGUISessions* List, const String& Address = "127.0.0.1") {
  auto* session =
      static_cast<TestSession*>(List->zolCreateUniqueSession(Address, TestSession::StaticClass()));
  session->ReleaseBusy();
  return session;
}

TestSession* newSessionWithId(TZolGUISessions* List, const String& Id, const String& Address) {
  auto* session = static_cast<TestSession*>(List->zolCreateSession(Address, Id, TestSession::StaticClass()));
  session->ReleaseBusy();
  return session;
}

std::vector<String> split(const String& Text) {
  std::vector<String> parts;
  for (const String& part : plat::SplitString(Text, ";"))
    if (!part.empty())
      parts.push_back(part);
  return parts;
}

// Lets Ms pass and runs a purge round; answers whether the session has gone.
bool goneAfter(TZolGUISessions* List, ScopedManualClock& Clock, uint64_t Ms, const String& Id) {
  Clock.Clock.Advance(Ms);
  List->PurgeStaleSessions();
  return !List->QuerySession(Id);
}

int64_t timeSuffixNow() {
  return int64_t(std::nearbyint(plat::Now() * 100000.0));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Ids

TEST(SessionIds, HaveTenAlphabetCharactersThenTheTimeInHexadecimal) {
  ListHolder list(NewSessionList());
  const int64_t before = timeSuffixNow();
  const String id = list->GetSessionString(10);
  const int64_t after = timeSuffixNow();

  std::smatch m;
  ASSERT_TRUE(std::regex_match(id, m, std::regex("([A-Za-z0-9]{10})([1-9A-F][0-9A-F]*)"))) << id;
  EXPECT_EQ(m[1].str().find_first_not_of(kAlphabet), String::npos);
  const int64_t stamp = std::stoll(m[2].str(), nullptr, 16);
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, after);
}

TEST(SessionIds, EndWithTheNodeIdInNodeMode) {
  const struct {
    int32_t NodeId;
    const char* Pattern;
  } cases[] = {
      {-1, "[A-Za-z0-9]{10}[0-9A-F]+"},
      {0, "[A-Za-z0-9]{10}[0-9A-F]+_0"},
      {7, "[A-Za-z0-9]{10}[0-9A-F]+_7"},
  };
  for (const auto& c : cases) {
    ListHolder list(NewSessionList(c.NodeId));
    const String id = list->GetSessionString(10);
    EXPECT_TRUE(std::regex_match(id, std::regex(c.Pattern))) << c.NodeId << ": " << id;
  }
}

TEST(SessionIds, DrawEveryCharacterEquallyOften) {
  ListHolder list(NewSessionList());
  std::map<char, int> counts;
  const int kIds = 20000;
  for (int i = 0; i < kIds; ++i) {
    const String id = list->GetSessionString(10);
    for (int k = 0; k < 10; ++k)
      ++counts[id[k]];
  }
  const double expected = kIds * 10.0 / 62;
  double chiSquare = 0;
  for (const char c : String(kAlphabet)) {
    EXPECT_GT(counts[c], 0) << c;
    chiSquare += (counts[c] - expected) * (counts[c] - expected) / expected;
  }
  EXPECT_EQ(counts.size(), 62u);
  // 61 degrees of freedom: about 160 is exceeded by chance once in some 10^10 runs, while a
  // draw that favours some characters (a plain modulo of a byte does by a quarter) lands in the
  // thousands.
  EXPECT_LT(chiSquare, 160.0);
}

TEST(SessionIds, AreUniqueWhenManyThreadsCreateSessionsAtOnce) {
  ListHolder list(NewSessionList());
  const int kThreads = 8, kEach = 200;
  std::vector<std::vector<String>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        ids[t].push_back(newSession(list.get())->SessionId());
    });
  for (auto& t : threads)
    t.join();
  std::set<String> distinct;
  for (const auto& perThread : ids)
    for (const String& id : perThread) {
      EXPECT_TRUE(list->SessionIdReserved(id));
      distinct.insert(plat::LowerCase(id));
    }
  EXPECT_EQ(distinct.size(), size_t(kThreads * kEach));
  EXPECT_EQ(list->Count(), kThreads * kEach);
}

TEST(SessionIds, ReservationIgnoresLetterCase) {
  ListHolder list(NewSessionList());
  const String id = newSession(list.get())->SessionId();
  EXPECT_TRUE(list->SessionIdReserved(plat::UpperCase(id)));
  list->RemoveIdFromList(plat::LowerCase(id));
  EXPECT_FALSE(list->SessionIdReserved(id));
}

// ---------------------------------------------------------------------------------------------
// Creation and look-up

TEST(SessionList, CreatesSessionsBusyForTheirFirstRequest) {
  ListHolder list(NewSessionList());
  ManagedSession* session = list->zolCreateUniqueSession("10.0.0.1", TestSession::StaticClass());
  EXPECT_EQ(session->BusyCount(), 1);
  EXPECT_EQ(session->RemoteHost(), "10.0.0.1");
  EXPECT_TRUE(list->SessionIdReserved(session->SessionId()));
  EXPECT_EQ(list->Count(), 1);
}

TEST(SessionList, RefusesClassesThatAreNoSessions) {
  ListHolder list(NewSessionList());
  EXPECT_THROW(list->zolCreateUniqueSession("10.0.0.1", TZolGUISessions::StaticClass()), plat::EInvalidCast);
  EXPECT_THROW(list->zolCreateUniqueSession("10.0.0.1", nullptr), plat::EInvalidCast);
  EXPECT_EQ(list->Count(), 0);
}

namespace {

// A session whose construction fails once the list has given it its id.
class FailingSession : public TestSession {
  PLAT_CLASS(FailingSession, TestSession)
public:
  void CreateInitialized(plat::TObject* AOwner, const String& SessionID, const String& RemoteIP) override {
    inherited::CreateInitialized(AOwner, SessionID, RemoteIP);
    LastId = SessionID;
    throw plat::Exception("construction failed");
  }
  static inline String LastId;
};
PLAT_IMPLEMENT_CLASS(FailingSession, TestSession)

} // namespace

TEST(SessionList, ReleasesTheIdOfASessionThatFailedToConstruct) {
  ListHolder list(NewSessionList());
  EXPECT_THROW(list->zolCreateUniqueSession("10.0.0.1", FailingSession::StaticClass()), plat::Exception);
  ASSERT_FALSE(FailingSession::LastId.empty());
  EXPECT_FALSE(list->SessionIdReserved(FailingSession::LastId));
  EXPECT_TRUE(WasDestroyed(FailingSession::LastId));
  EXPECT_EQ(list->Count(), 0);
}

TEST(SessionList, FindsSessionsByExactIdAndAddress) {
  ListHolder list(NewSessionList());
  TestSession* first = newSessionWithId(list.get(), "AbcDEF1234X", "Host-A");
  TestSession* second = newSessionWithId(list.get(), "AbcDEF1234X", "10.0.0.2");
  TestSession* other = newSessionWithId(list.get(), "zzzzzz0000Y", "Host-A");
  const struct {
    const char* Id;
    const char* Address;
    TestSession* Found;
  } cases[] = {
      {"AbcDEF1234X", "", first},          {"AbcDEF1234X", "host-a", first},
      {"AbcDEF1234X", "10.0.0.2", second}, {"AbcDEF1234X", "10.0.0.3", nullptr},
      {"abcdef1234x", "", nullptr},        {"ABCDEF1234X", "Host-A", nullptr},
      {"zzzzzz0000Y", "HOST-A", other},    {"", "", nullptr},
  };
  for (const auto& c : cases) {
    ManagedSession* found = list->GetSession(c.Id, c.Address);
    EXPECT_EQ(found, c.Found) << c.Id << " from " << c.Address;
    if (found)
      found->ReleaseBusy();
  }
  EXPECT_TRUE(list->QuerySession("AbcDEF1234X"));
  EXPECT_FALSE(list->QuerySession("abcDEF1234X"));
  EXPECT_FALSE(list->QuerySession(""));
}

// The look-up goes through an index beside the list; whatever leaves the list leaves the index,
// also when other sessions share its id.
TEST(SessionList, LookUpFollowsEveryRemovalFromTheList) {
  ScopedManualClock clock;
  ListHolder list(NewSessionList());
  auto found = [&](const char* Id, const char* Address) -> ManagedSession* {
    ManagedSession* session = list->GetSession(Id, Address);
    if (session)
      session->ReleaseBusy();
    return session;
  };
  TestSession* first = newSessionWithId(list.get(), "Shared1", "10.0.0.1");
  TestSession* second = newSessionWithId(list.get(), "Shared1", "10.0.0.2");
  TestSession* otherCase = newSessionWithId(list.get(), "shared1", "10.0.0.1");
  EXPECT_EQ(found("Shared1", ""), first);

  first->TerminateAfterSecs(0);
  clock.Clock.Advance(1);
  list->PurgeStaleSessions();
  EXPECT_EQ(found("Shared1", ""), second);
  EXPECT_EQ(found("Shared1", "10.0.0.1"), nullptr);
  EXPECT_EQ(found("shared1", "10.0.0.1"), otherCase);

  second->TerminateAfterSecs(0);
  otherCase->TerminateAfterSecs(0);
  clock.Clock.Advance(1);
  list->PurgeStaleSessions();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(found("Shared1", ""), nullptr);
  EXPECT_FALSE(list->QuerySession("shared1"));

  TestSession* again = newSessionWithId(list.get(), "Shared1", "10.0.0.3");
  newSessionWithId(list.get(), "Other", "10.0.0.3");
  EXPECT_EQ(found("Shared1", ""), again);
  list->Clear();
  EXPECT_EQ(found("Shared1", ""), nullptr);
  EXPECT_FALSE(list->QuerySession("Other"));
  TestSession* afterClear = newSessionWithId(list.get(), "Other", "10.0.0.4");
  EXPECT_EQ(found("Other", "10.0.0.4"), afterClear);
  EXPECT_EQ(list->AllSessionsList(), "Other;");
}

// The router refreshes the last access once it lets the request in, not the look-up: a request
// it refuses must not keep the session alive.
TEST(SessionList, LookUpCountsTheRequestAndLeavesTheLastAccessToTheRouter) {
  ScopedManualClock clock;
  ListHolder list(NewSessionList());
  TestSession* session = newSession(list.get());
  clock.Clock.Advance(1000);
  EXPECT_EQ(session->IdleTime(), 1000);
  ASSERT_EQ(list->GetSession(session->SessionId(), ""), session);
  EXPECT_EQ(session->BusyCount(), 1);
  EXPECT_EQ(session->IdleTime(), 1000);
  session->RefreshAccess();
  EXPECT_EQ(session->IdleTime(), 0);
}

TEST(SessionList, ListsAndCountsSessionsInOrderOfCreation) {
  ListHolder list(NewSessionList());
  EXPECT_EQ(list->AllSessionsList(), "");
  EXPECT_EQ(list->Count(), 0);
  newSessionWithId(list.get(), "one", "10.0.0.1");
  newSessionWithId(list.get(), "two", "10.0.0.1");
  EXPECT_EQ(list->AllSessionsList(), "one;two;");
  EXPECT_EQ(list->Count(), 2);
}

TEST(SessionList, ClearFreesEverySessionAndReleasesEveryId) {
  ListHolder list(NewSessionList());
  const String a = newSession(list.get())->SessionId();
  const String b = newSession(list.get())->SessionId();
  list->Clear();
  EXPECT_TRUE(WasDestroyed(a));
  EXPECT_TRUE(WasDestroyed(b));
  EXPECT_EQ(list->Count(), 0);
  EXPECT_FALSE(list->SessionIdReserved(a));
}

// ---------------------------------------------------------------------------------------------
// Purge

TEST(SessionPurge, RemovesASessionOneMillisecondAfterItsTimeout) {
  ScopedManualClock clock;
  ListHolder list(NewSessionList());
  TestSession* session = newSession(list.get());
  session->SetSessionTimeout(1000);
  const String id = session->SessionId();

  EXPECT_FALSE(goneAfter(list.get(), clock, 1000, id));
  EXPECT_TRUE(goneAfter(list.get(), clock, 1, id));
  EXPECT_TRUE(WasDestroyed(id));
}

TEST(SessionPurge, LeavesASessionAloneWhileARequestIsInside) {
  ScopedManualClock clock;
  ListHolder list(NewSessionList());
  TestSession* session = newSession(list.get());
  const String id = session->SessionId();
  ASSERT_EQ(list->GetSession(id, ""), session);
  session->TerminateAfterSecs(0);
  EXPECT_FALSE(goneAfter(list.get(), clock, 1, id));
  session->ReleaseBusy();
  EXPECT_TRUE(goneAfter(list.get(), clock, 0, id));
}

TEST(SessionPurge, ScheduledRemovalFreezesTheLastAccess) {
  ScopedManualClock clock;
  ListHolder list(NewSessionList());
  TestSession* session = newSession(list.get());
  const String id = session->SessionId();
  session->TerminateAfterSecs(2);
  EXPECT_TRUE(session->Frozen());

  clock.Clock.Advance(1500);
  // A request does not keep a frozen session alive.
  ASSERT_EQ(list->GetSession(id, ""), session);
  session->RefreshAccess();
  session->ReleaseBusy();
  EXPECT_FALSE(goneAfter(list.get(), clock, 500, id));
  EXPECT_TRUE(goneAfter(list.get(), clock, 1, id));
}

TEST(SessionPurge, ByIdAndByAddressEndTheMatchingSessionsAtTheNextRound) {
  ScopedManualClock clock;
  ListHolder list(NewSessionList());
  TestSession* byId = newSessionWithId(list.get(), "SessionOne", "10.0.0.1");
  TestSession* byIp = newSessionWithId(list.get(), "SessionTwo", "Host-B");
  TestSession* monitor = newSessionWithId(list.get(), "SessionThree", "Host-B");
  monitor->SetServerMonitor(true);
  TestSession* untouched = newSessionWithId(list.get(), "SessionFour", "10.0.0.1");

  list->PurgeSessionById("  sessionONE ");
  list->PurgeSessionByIP(" host-b");
  list->PurgeSessionById("   ");
  list->PurgeSessionByIP("");
  EXPECT_TRUE(byId->Frozen());
  EXPECT_TRUE(byIp->Frozen());
  EXPECT_FALSE(monitor->Frozen());
  EXPECT_FALSE(untouched->Frozen());

  clock.Clock.Advance(1);
  list->PurgeStaleSessions();
  EXPECT_EQ(list->AllSessionsList(), "SessionThree;SessionFour;");
}

TEST(SessionPurge, TimeoutEventKeepsOnlyAnAjaxSessionThatIsNeitherFrozenNorTerminated) {
  const struct {
    const char* Name;
    bool AjaxInited;
    bool Frozen;
    bool Terminated;
    int32_t Extend;
    bool Raises;
    bool Kept;
    bool HandlerRuns;
  } cases[] = {
      {"extended", true, false, false, 60000, false, true, true},
      {"no Ajax event yet", false, false, false, 60000, false, false, true},
      {"scheduled for removal", true, true, false, 60000, false, false, true},
      {"not extended", true, false, false, 0, false, false, true},
      {"terminated", true, false, true, 60000, false, false, false},
      {"handler raises", true, false, false, 60000, true, false, true},
  };
  for (const auto& c : cases) {
    ScopedManualClock clock;
    ListHolder list(NewSessionList());
    TestSession* session = newSession(list.get());
    const String id = session->SessionId();
    session->SetSessionAjaxInited(c.AjaxInited);
    session->SetTestTerminated(c.Terminated);
    bool ran = false;
    int32_t offered = -1;
    session->OnTimeout = [&](TestSession*, int32_t& ExtendTimeOut) {
      ran = true;
      offered = ExtendTimeOut;
      ExtendTimeOut = c.Extend;
      if (c.Raises)
        throw plat::Exception("timeout handler failed");
    };
    if (c.Frozen)
      session->TerminateAfterSecs(0);
    clock.Clock.Advance(600001);
    list->PurgeStaleSessions();

    EXPECT_EQ(ran, c.HandlerRuns) << c.Name;
    if (ran) {
      EXPECT_EQ(offered, 0) << c.Name;
    }
    EXPECT_EQ(list->QuerySession(id), c.Kept) << c.Name;
    EXPECT_EQ(WasDestroyed(id), !c.Kept) << c.Name;
  }
}

TEST(SessionPurge, ExtendedTimeoutReplacesTheOldOneForGood) {
  ScopedManualClock clock;
  ListHolder list(NewSessionList());
  TestSession* session = newSession(list.get());
  const String id = session->SessionId();
  session->SetSessionAjaxInited(true);
  int calls = 0;
  session->OnTimeout = [&](TestSession*, int32_t& ExtendTimeOut) {
    if (++calls == 1)
      ExtendTimeOut = 60000;
  };
  clock.Clock.Advance(600001);
  list->PurgeStaleSessions();
  EXPECT_EQ(session->SessionTimeout(), 60000);

  EXPECT_FALSE(goneAfter(list.get(), clock, 60000, id));
  EXPECT_TRUE(goneAfter(list.get(), clock, 1, id));
  EXPECT_EQ(calls, 2);
}

TEST(SessionPurge, KeepsTheOrderOfCreationWhenASessionIsKept) {
  ScopedManualClock clock;
  ListHolder list(NewSessionList());
  TestSession* first = newSessionWithId(list.get(), "first", "10.0.0.1");
  newSessionWithId(list.get(), "second", "10.0.0.1")->TerminateAfterSecs(0);
  newSessionWithId(list.get(), "third", "10.0.0.1");
  first->SetSessionAjaxInited(true);
  first->SetSessionTimeout(0);
  first->OnTimeout = [](TestSession*, int32_t& ExtendTimeOut) { ExtendTimeOut = 60000; };
  clock.Clock.Advance(1);
  list->PurgeStaleSessions();
  EXPECT_EQ(list->AllSessionsList(), "first;third;");
}

// The manager gives the heap back only after a round that freed sessions: the round says how
// many it freed, not counting the one its time-out event kept.
TEST(SessionPurge, ARoundAnswersHowManySessionsItFreed) {
  ScopedManualClock clock;
  ListHolder list(NewSessionList());
  EXPECT_EQ(list->PurgeStaleSessions(), 0u) << "an empty list";
  TestSession* kept = newSessionWithId(list.get(), "kept", "10.0.0.1");
  newSessionWithId(list.get(), "ended", "10.0.0.1")->TerminateAfterSecs(0);
  newSessionWithId(list.get(), "also ended", "10.0.0.1")->TerminateAfterSecs(0);
  newSessionWithId(list.get(), "idle", "10.0.0.1");
  kept->SetSessionAjaxInited(true);
  kept->SetSessionTimeout(0);
  kept->OnTimeout = [](TestSession*, int32_t& ExtendTimeOut) { ExtendTimeOut = 60000; };
  clock.Clock.Advance(1);
  EXPECT_EQ(list->PurgeStaleSessions(), 2u);
  EXPECT_EQ(list->AllSessionsList(), "kept;idle;");
  EXPECT_EQ(list->PurgeStaleSessions(), 0u) << "nothing stale left";
}

// The time-out event and the destructor are application code: they may look at the list
// themselves, from any thread, without deadlocking the purge.
TEST(SessionPurge, RunsTimeoutEventsAndDestructorsOutsideTheListLock) {
  ScopedManualClock clock;
  ListHolder list(NewSessionList());
  TestSession* session = newSession(list.get());
  newSession(list.get());
  // Detached, so that a purge that holds the lock fails this test instead of hanging it.
  auto countElsewhere = [&] {
    auto count = std::make_shared<std::promise<int>>();
    std::future<int> counted = count->get_future();
    std::thread([count, sessions = list.get()] { count->set_value(sessions->Count()); }).detach();
    return counted.wait_for(testsupport::kHangGuard) == std::future_status::ready ? counted.get() : -1;
  };
  int duringEvent = -2, duringDestroy = -2;
  session->OnTimeout = [&](TestSession*, int32_t&) { duringEvent = countElsewhere(); };
  session->OnDestroy = [&](TestSession*) { duringDestroy = countElsewhere(); };
  session->TerminateAfterSecs(0);
  clock.Clock.Advance(1);
  list->PurgeStaleSessions();
  EXPECT_EQ(duringEvent, 2);
  EXPECT_EQ(duringDestroy, 1);
}

// A request that arrives while the time-out event runs gets the session only when the event
// kept it, and then never a session that is being freed.
TEST(SessionPurge, LookUpDuringTheTimeoutEventWaitsForTheDecision) {
  for (const bool keep : {true, false}) {
    ScopedManualClock clock;
    ListHolder list(NewSessionList());
    TestSession* session = newSession(list.get());
    const String id = session->SessionId();
    session->SetSessionAjaxInited(true);
    std::future<ManagedSession*> lookUp;
    session->OnTimeout = [&](TestSession*, int32_t& ExtendTimeOut) {
      lookUp = std::async(std::launch::async, [&] { return list->GetSession(id, ""); });
      ExtendTimeOut = keep ? 60000 : 0;
    };
    clock.Clock.Advance(600001);
    list->PurgeStaleSessions();
    ASSERT_EQ(lookUp.wait_for(testsupport::kHangGuard), std::future_status::ready);
    ManagedSession* found = lookUp.get();
    if (keep) {
      EXPECT_EQ(found, session);
      EXPECT_EQ(session->BusyCount(), 1);
    } else {
      EXPECT_EQ(found, nullptr);
      EXPECT_TRUE(WasDestroyed(id));
    }
  }
}

// Look-ups read the id index without the list lock: a thread that holds the list (to walk it)
// does not hold up requests.
TEST(SessionList, LookUpDoesNotWaitForTheListLock) {
  ListHolder list(NewSessionList());
  TestSession* session = newSession(list.get());
  const String id = session->SessionId();
  list->Lock();
  auto found = std::make_shared<std::promise<ManagedSession*>>();
  std::future<ManagedSession*> lookUp = found->get_future();
  // Detached, so that a look-up that waits for the lock fails this test instead of hanging it.
  std::thread([found, sessions = list.get(), id] {
    found->set_value(sessions->GetSession(id, ""));
  }).detach();
  const bool answered = lookUp.wait_for(testsupport::kHangGuard) == std::future_status::ready;
  list->Unlock();
  ASSERT_TRUE(answered);
  EXPECT_EQ(lookUp.get(), session);
  session->ReleaseBusy();
}

// Threads look sessions up and count requests in and out while purge rounds end them: a
// look-up answers a session only while it is alive and listed, and every session ends.
TEST(SessionPurge, LookUpsRacingThePurgeNeverMeetAFreedSession) {
  ScopedManualClock clock;
  ListHolder list(NewSessionList());
  std::vector<String> ids;
  for (int i = 0; i < 40; ++i) {
    TestSession* session = newSession(list.get());
    session->TerminateAfterSecs(0);
    ids.push_back(session->SessionId());
  }
  std::atomic<bool> done{false};
  std::atomic<int> mismatches{0};
  std::vector<std::thread> requests;
  for (int t = 0; t < 4; ++t)
    requests.emplace_back([&, t] {
      while (!done)
        for (size_t i = size_t(t); i < ids.size(); i += 2)
          if (ManagedSession* found = list->GetSession(ids[i], "")) {
            if (found->SessionId() != ids[i] || found->BusyCount() < 1)
              ++mismatches;
            found->ReleaseBusy();
          }
    });
  while (list->Count() > 0) {
    clock.Clock.Advance(1);
    list->PurgeStaleSessions();
  }
  done = true;
  for (std::thread& thread : requests)
    thread.join();
  EXPECT_EQ(mismatches, 0);
  for (const String& id : ids)
    EXPECT_TRUE(WasDestroyed(id)) << id;
}

// ---------------------------------------------------------------------------------------------
// Ending the oldest shadow session

namespace {

// An interval clock that stands still for a given number of readings and then jumps forward
// once: what a thread that stalls in the middle of a scan of the list sees of the real clock.
class JumpingClock final : public plat::IntervalClock {
public:
  explicit JumpingClock(uint64_t Start) : FNow(Start) {}
  ~JumpingClock() override { retire(); }
  uint64_t Now() const override {
    std::lock_guard g(FLock);
    if (FArmed && FReadsLeft-- == 0) {
      FArmed = false;
      FNow += FJump;
    }
    return FNow;
  }
  // The reading after the next Reads ones is Ms later.
  void JumpAfter(int Reads, uint64_t Ms) {
    std::lock_guard g(FLock);
    FArmed = true;
    FReadsLeft = Reads;
    FJump = Ms;
  }

protected:
  void block(std::unique_lock<std::mutex>& Lock, std::condition_variable& Cv, uint64_t, uint64_t) override {
    Cv.wait_for(Lock, std::chrono::milliseconds(1));
  }

private:
  mutable std::mutex FLock;
  mutable uint64_t FNow;
  mutable bool FArmed = false;
  mutable int FReadsLeft = 0;
  uint64_t FJump = 0;
};

class ScopedClock {
public:
  explicit ScopedClock(plat::IntervalClock& Clock) { plat::SetIntervalClock(&Clock); }
  ~ScopedClock() { plat::SetIntervalClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace

// Three pages of one address, made together, pass the grace only when the clock jumps. However
// many readings of the clock come before the jump, the session ended is the oldest: until the
// jump none is past the grace and none ends; from it on all are, and the first goes.
TEST(ShadowSessions, TheOneEndedIsTheOldestWhenTheClockJumpsDuringTheScan) {
  constexpr int64_t kGrace = 15000;
  for (int reads = 0; reads <= 3; ++reads) {
    SCOPED_TRACE("the clock jumps after " + std::to_string(reads) + " readings");
    JumpingClock clock(1000000);
    ScopedClock installed(clock);
    ListHolder list(NewSessionList());
    newSessionWithId(list.get(), "other", "10.0.0.2");
    newSessionWithId(list.get(), "first", "10.0.0.1");
    newSessionWithId(list.get(), "second", "10.0.0.1");
    newSessionWithId(list.get(), "third", "10.0.0.1");
    clock.JumpAfter(reads, kGrace + 1000);
    bool ended = false;
    for (int call = 0; call <= reads && !ended; ++call)
      ended = list->EndOldestShadowSession("10.0.0.1", kGrace);
    EXPECT_TRUE(ended);
    EXPECT_EQ(list->AllSessionsList(), "other;second;third;");
  }
}

// ---------------------------------------------------------------------------------------------
// Freed sessions in node mode

TEST(FreedSessions, AreReportedUntilTheFrontServerResetsTheReport) {
  ScopedManualClock clock;
  ListHolder list(NewSessionList(3));
  newSessionWithId(list.get(), "a_3", "10.0.0.1")->TerminateAfterSecs(0);
  newSessionWithId(list.get(), "b_3", "10.0.0.1")->TerminateAfterSecs(0);
  TestSession* later = newSessionWithId(list.get(), "c_3", "10.0.0.1");
  clock.Clock.Advance(1);
  list->PurgeStaleSessions();

  // The purge goes from the last session to the first.
  EXPECT_EQ(list->FreedSessionsList(), "b_3;a_3");
  EXPECT_EQ(list->FreedSessionsList(), "b_3;a_3");
  later->TerminateAfterSecs(0);
  clock.Clock.Advance(1);
  list->PurgeStaleSessions();
  list->ResetFreedSessionsList();
  EXPECT_EQ(list->FreedSessionsList(), "c_3");
  list->ResetFreedSessionsList();
  EXPECT_EQ(list->FreedSessionsList(), "");
}

TEST(FreedSessions, AreNotKeptOutsideNodeMode) {
  ScopedManualClock clock;
  ListHolder list(NewSessionList());
  newSession(list.get())->TerminateAfterSecs(0);
  clock.Clock.Advance(1);
  list->PurgeStaleSessions();
  EXPECT_EQ(list->FreedSessionsList(), "");
  list->ResetFreedSessionsList();
}

TEST(FreedSessions, KeepOnlyTheNewestWhenNobodyFetchesThem) {
  ListHolder list(NewSessionList(1));
  const size_t total = TZolGUISessions::kMaxFreedSessions + 5;
  for (size_t i = 0; i < total; ++i)
    newSessionWithId(list.get(), "s" + std::to_string(i), "10.0.0.1");
  list->Clear();
  const std::vector<String> freed = split(list->FreedSessionsList());
  ASSERT_EQ(freed.size(), TZolGUISessions::kMaxFreedSessions);
  // Clear goes from the last session to the first: the five freed first are gone.
  EXPECT_EQ(freed.front(), "s" + std::to_string(total - 6));
  EXPECT_EQ(freed.back(), "s0");
}
