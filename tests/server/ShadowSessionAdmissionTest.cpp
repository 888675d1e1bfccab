// Shadow sessions (made, their first event not yet answered) at admission: once the list nears
// its kept places, an address holds at most its bound of them, its oldest giving way to its
// newest; a full list makes room by ending the oldest shadow session of any address; a session in
// use, one a request is inside, or one younger than a page load (its browser may still be loading
// the scripts) is never ended for a new one.
#include "server/zolGUIServerAdmission.h"

#include "server/RoutingTestSupport.h"
#include "server/session_routes.h"
#include "server/zolGUIServer.h"
#include "server/zolGUIServerStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace zol;

namespace {

// The grace the admission is given, and an idle time well past it.
constexpr int64_t kGrace = 15000;
constexpr int64_t kOld = 60000;

// A list of sessions that are only an address and two marks, in order of creation.
class ShadowList final : public IZolSessionList {
public:
  struct Entry {
    std::string Name, Address;
    bool Used = false;   // its first event was answered
    bool Busy = false;   // a request is inside it
    int64_t Idle = kOld; // milliseconds since its last request
  };

  TIdExtSession* GetSession(const std::string&, const std::string&) override { return nullptr; }
  TIdExtSession* zolCreateUniqueSession(const std::string& Address, plat::TClass) override {
    Entries.push_back({"new", Address, false, false, 0});
    return nullptr;
  }
  void PurgeSessionByIP(const std::string&) override {}
  void PurgeSessionById(const std::string&) override {}
  std::string AllSessionsList() override { return std::string(); }
  std::string FreedSessionsList() override { return std::string(); }
  void ResetFreedSessionsList() override {}
  int Count() override { return int(Entries.size()); }
  int ShadowSessionCount(const std::string& Address) override {
    return int(std::count_if(Entries.begin(), Entries.end(), [&](const Entry& e) {
      return !e.Used && (Address.empty() || e.Address == Address);
    }));
  }
  bool EndOldestShadowSession(const std::string& Address, int64_t MinIdle) override {
    auto it = std::find_if(Entries.begin(), Entries.end(), [&](const Entry& e) {
      return !e.Used && !e.Busy && e.Idle >= MinIdle && (Address.empty() || e.Address == Address);
    });
    if (it == Entries.end())
      return false;
    Ended.push_back(it->Name);
    Entries.erase(it);
    return true;
  }
  void Lock() override {}
  void Unlock() override {}
  bool IsPurged() const override { return false; }
  void SetIsPurged(bool) override {}
  std::string StatusStr() override { return std::string(); }

  std::vector<Entry> Entries;
  std::vector<std::string> Ended;
};

// A list a new session from 10.0.0.9 meets, the answer it gets and the sessions that make room.
struct AdmissionCase {
  const char* Label;
  std::vector<ShadowList::Entry> Entries;
  std::string Answer;
  std::vector<std::string> Ended;
};

template <class T> struct FreeObject {
  void operator()(T* Object) const { Object->Free(); }
};

class ShadowAdmissionTest : public ::testing::Test {
protected:
  ShadowAdmissionTest() : Admission(Limits.get(), Stats.get()) {}

  // The answer a new session from Address gets, or "" when it was made.
  std::string admit(const std::string& Address, int32_t Bound, bool IsMonitor = false) {
    try {
      TZolAdmission::TSessionSlot slot = Admission.TakeSessionSlot(IsMonitor, &List, Bound);
      Admission.MakeRoom(IsMonitor, &List, Address, Bound, kGrace);
      List.zolCreateUniqueSession(Address, nullptr);
      return std::string();
    } catch (const EZolGUIException& E) {
      return E.Message;
    }
  }

  // A new session from 10.0.0.9 into a list of Entries: its answer, the sessions that made room,
  // and the newcomer in the list exactly when it was let in.
  void expectAdmission(const std::vector<ShadowList::Entry>& Entries, int32_t Bound,
                       const std::string& Answer, const std::vector<std::string>& Ended) {
    List.Entries = Entries;
    List.Ended.clear();
    EXPECT_EQ(admit("10.0.0.9", Bound), Answer);
    EXPECT_EQ(List.Ended, Ended);
    EXPECT_EQ(List.Entries.size(), Entries.size() - Ended.size() + (Answer.empty() ? 1 : 0));
    EXPECT_EQ(Admission.LockCount(), 0);
  }

  std::unique_ptr<TZolGUIServerLimits, FreeObject<TZolGUIServerLimits>> Limits{
      plat::NewObject<TZolGUIServerLimits>(nullptr)};
  std::unique_ptr<TZolGUIServerStats, FreeObject<TZolGUIServerStats>> Stats{
      plat::NewObject<TZolGUIServerStats>()};
  TZolAdmission Admission;
  ShadowList List;
};

TEST_F(ShadowAdmissionTest, AnAddressAtItsBoundReplacesItsOwnOldestShadowSession) {
  Limits->SetMaxSessions(0);
  List.Entries = {{"a1", "10.0.0.1"}, {"b1", "10.0.0.2"}, {"a2", "10.0.0.1"}, {"u", "10.0.0.1", true}};
  EXPECT_EQ(admit("10.0.0.1", 2), "");
  EXPECT_EQ(List.Ended, std::vector<std::string>{"a1"});
  EXPECT_EQ(List.ShadowSessionCount("10.0.0.1"), 2);
  // Below the bound nothing goes.
  EXPECT_EQ(admit("10.0.0.2", 2), "");
  EXPECT_EQ(List.Ended, std::vector<std::string>{"a1"});
}

TEST_F(ShadowAdmissionTest, ABoundOfZeroOrAMonitorEndsNothing) {
  Limits->SetMaxSessions(0);
  List.Entries = {{"a1", "10.0.0.1"}, {"a2", "10.0.0.1"}};
  EXPECT_EQ(admit("10.0.0.1", 0), "");
  EXPECT_EQ(admit("10.0.0.1", 1, true), "");
  EXPECT_TRUE(List.Ended.empty());
  EXPECT_EQ(List.Count(), 4);
}

TEST_F(ShadowAdmissionTest, AnAddressWhoseShadowSessionsAreAllBusyIsRefused) {
  Limits->SetMaxSessions(0);
  List.Entries = {{"a1", "10.0.0.1", false, true}, {"a2", "10.0.0.1", false, true}};
  EXPECT_EQ(admit("10.0.0.1", 2), "Session flood detected, IP: 10.0.0.1");
  EXPECT_EQ(List.Count(), 2);
  EXPECT_EQ(admit("10.0.0.2", 2), "");
}

TEST_F(ShadowAdmissionTest, AFullListMakesRoomFromItsOldestShadowSessionOnly) {
  const AdmissionCase cases[] = {
      {"the oldest shadow session goes, whoever holds it",
       {{"u1", "10.0.0.1", true}, {"b1", "10.0.0.2"}, {"u2", "10.0.0.3", true}, {"b2", "10.0.0.2"}},
       "",
       {"b1"}},
      {"a busy shadow session stays; the next one goes",
       {{"b1", "10.0.0.2", false, true},
        {"u1", "10.0.0.1", true},
        {"c1", "10.0.0.4"},
        {"u2", "10.0.0.3", true}},
       "",
       {"c1"}},
      {"sessions in use are never ended",
       {{"u1", "10.0.0.1", true},
        {"u2", "10.0.0.2", true},
        {"u3", "10.0.0.3", true},
        {"u4", "10.0.0.4", true}},
       "Can not create more sessions: [Max= 4, Current= 4]",
       {}},
      {"only busy shadow sessions: the limit answer",
       {{"u1", "10.0.0.1", true},
        {"b1", "10.0.0.2", false, true},
        {"u3", "10.0.0.3", true},
        {"u4", "10.0.0.4", true}},
       "Can not create more sessions: [Max= 4, Current= 4]",
       {}},
  };
  Limits->SetMaxSessions(4);
  for (const AdmissionCase& c : cases) {
    SCOPED_TRACE(c.Label);
    List.Entries = c.Entries;
    List.Ended.clear();
    EXPECT_EQ(admit("10.0.0.9", 3), c.Answer);
    EXPECT_EQ(List.Ended, c.Ended);
    EXPECT_EQ(List.Count(), 4);
    EXPECT_EQ(Admission.LockCount(), 0);
  }
}

// Sessions younger than a page load stay, whichever rule would end them; the newcomer is refused
// at once instead (per address: the flood answer; a full list: the limit answer), so that it never
// gets a page whose session is gone before its first event.
TEST_F(ShadowAdmissionTest, AShadowSessionYoungerThanAPageLoadIsNeverEnded) {
  constexpr int64_t kYoung = kGrace - 1;
  const std::string limit = "Can not create more sessions: [Max= 4, Current= 4]";
  struct Case {
    const char* Label;
    int32_t MaxSessions, Bound;
    std::vector<ShadowList::Entry> Entries;
    std::string Answer;
    std::vector<std::string> Ended;
  };
  const Case cases[] = {
      {"at the address's bound: a young shadow session is kept",
       0,
       2,
       {{"a1", "10.0.0.9", false, false, kYoung}, {"a2", "10.0.0.9", false, false, kOld}},
       "",
       {"a2"}},
      {"at the address's bound: an old one goes", 0, 2, {{"a1", "10.0.0.9"}, {"a2", "10.0.0.9"}}, "", {"a1"}},
      {"at the address's bound with only young ones: refused at once",
       0,
       2,
       {{"a1", "10.0.0.9", false, false, kYoung}, {"a2", "10.0.0.9", false, false, 0}},
       "Session flood detected, IP: 10.0.0.9",
       {}},
      {"a full list: the young one is passed over for an old one",
       4,
       3,
       {{"b1", "10.0.0.2", false, false, kYoung},
        {"u1", "10.0.0.1", true},
        {"c1", "10.0.0.3"},
        {"b2", "10.0.0.2"}},
       "",
       {"c1"}},
      {"a full list of young shadow sessions: the limit answer at once",
       4,
       3,
       {{"b1", "10.0.0.2", false, false, kYoung},
        {"b2", "10.0.0.2", false, false, kYoung},
        {"c1", "10.0.0.3", false, false, 0},
        {"c2", "10.0.0.3", false, false, 0}},
       limit,
       {}},
      {"a full list of sessions in use, however long idle: the limit answer",
       4,
       3,
       {{"u1", "10.0.0.1", true},
        {"u2", "10.0.0.2", true},
        {"u3", "10.0.0.3", true},
        {"u4", "10.0.0.9", true}},
       limit,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    Limits->SetMaxSessions(c.MaxSessions);
    expectAdmission(c.Entries, c.Bound, c.Answer, c.Ended);
  }
}

// The last fifth of the list is kept for addresses with few pages loading (under a fifth of their
// bound, at least one): however many addresses flood the server, each holds many shadow sessions
// of its own, so a newcomer's first page still finds a place. Sessions in use count towards it
// like any others.
TEST_F(ShadowAdmissionTest, TheLastPlacesAreKeptForAddressesWithFewPagesLoading) {
  constexpr int64_t kYoung = 0;
  const std::string flood = "Session flood detected, IP: 10.0.0.9";
  // Young shadow sessions of other addresses, then what the case adds.
  auto list = [](int Others, std::vector<ShadowList::Entry> Then) {
    std::vector<ShadowList::Entry> entries;
    for (int i = 0; i < Others; ++i)
      entries.push_back({"b" + std::to_string(i), "10.0.1." + std::to_string(i), false, false, kYoung});
    entries.insert(entries.end(), Then.begin(), Then.end());
    return entries;
  };
  struct Case {
    const char* Label;
    int32_t Bound;
    std::vector<ShadowList::Entry> Entries;
    std::string Answer;
    std::vector<std::string> Ended;
  };
  const Case cases[] = {
      {"before the reserve an address with a page loading gets in",
       3,
       list(6, {{"a1", "10.0.0.9", false, false, kYoung}}),
       "",
       {}},
      {"in the reserve an address with no page loading gets in", 3, list(8, {}), "", {}},
      {"in the reserve an address with a page loading is refused at once",
       3,
       list(7, {{"a1", "10.0.0.9", false, false, kYoung}}),
       flood,
       {}},
      {"sessions in use count: the reserve begins at eight sessions of any kind",
       3,
       {{"a1", "10.0.0.9", false, false, kYoung},
        {"u1", "10.0.0.1", true},
        {"u2", "10.0.0.2", true},
        {"u3", "10.0.0.3", true},
        {"u4", "10.0.0.4", true},
        {"u5", "10.0.0.5", true},
        {"u6", "10.0.0.6", true},
        {"u7", "10.0.0.7", true}},
       flood,
       {}},
      {"its own old shadow session makes room first",
       3,
       list(5, {{"c1", "10.0.0.3"}, {"a1", "10.0.0.9", false, false, kYoung}, {"a2", "10.0.0.9"}}),
       "",
       {"a2"}},
      {"else the oldest old shadow session of any address",
       3,
       list(5, {{"a1", "10.0.0.9", false, false, kYoung}, {"c1", "10.0.0.3"}, {"c2", "10.0.0.3"}}),
       "",
       {"c1"}},
      {"with a bound of ten, an address with one page loading gets in",
       10,
       list(7, {{"a1", "10.0.0.9", false, false, kYoung}}),
       "",
       {}},
      {"with a bound of ten, one with two pages loading is refused at once",
       10,
       list(6, {{"a1", "10.0.0.9", false, false, kYoung}, {"a2", "10.0.0.9", false, false, kYoung}}),
       flood,
       {}},
      {"without the shadow sessions' bound there is no reserve",
       0,
       list(7, {{"a1", "10.0.0.9", false, false, kYoung}}),
       "",
       {}},
  };
  Limits->SetMaxSessions(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    expectAdmission(c.Entries, c.Bound, c.Answer, c.Ended);
  }
}

// A group behind one address (a class, an office behind NAT) opening the page at the same moment
// all gets in while the list has room: the address's bound holds only once the free places come
// down to the kept fifth and the bound (thirty places, six kept, a bound of three: from 21 on).
TEST_F(ShadowAdmissionTest, AnAddressOpensAnyNumberOfPagesWhileTheListHasRoom) {
  constexpr int64_t kYoung = 0;
  const std::string flood = "Session flood detected, IP: 10.0.0.9";
  // Pages of 10.0.0.9 still loading, after Used sessions in use of other addresses; the first of
  // its pages is Oldest milliseconds idle, the others none.
  auto list = [](int Used, int Loading, int64_t Oldest = 0) {
    std::vector<ShadowList::Entry> entries;
    for (int i = 0; i < Used; ++i)
      entries.push_back({"u" + std::to_string(i), "10.0.1." + std::to_string(i), true});
    for (int i = 0; i < Loading; ++i)
      entries.push_back({"a" + std::to_string(i), "10.0.0.9", false, false, i == 0 ? Oldest : kYoung});
    return entries;
  };
  const AdmissionCase cases[] = {
      {"ten pages loading, far past the bound: the eleventh gets in", list(0, 10), "", {}},
      {"twenty pages loading, the list still has room: the next gets in", list(0, 20), "", {}},
      {"beside sessions in use, with room: the next gets in", list(15, 5), "", {}},
      {"the free places come down to the kept ones and the bound: refused at once", list(0, 21), flood, {}},
      {"sessions in use count towards it", list(18, 3), flood, {}},
      {"there an address below its bound gets in", list(19, 2), "", {}},
      {"there its oldest page, past a page load, gives way", list(18, 3, kOld), "", {"a0"}},
  };
  Limits->SetMaxSessions(30);
  for (const AdmissionCase& c : cases) {
    SCOPED_TRACE(c.Label);
    expectAdmission(c.Entries, 3, c.Answer, c.Ended);
  }
}

// The setting, and the share of the session limit it stands for when it is 0.
TEST(ShadowSessionBound, FollowsTheSettingOrAShareOfTheSessionLimit) {
  struct Case {
    int32_t Setting, MaxSessions, Bound;
  };
  const Case cases[] = {
      {0, 250, 25}, {0, 10, 2}, {0, 1000, 100}, {0, 0, 25}, {7, 250, 7}, {-1, 250, 0},
  };
  routetest::TRouteTestModule* module = routetest::NewModule({});
  ASSERT_NE(module, nullptr);
  for (const Case& c : cases) {
    module->SetMaxShadowSessionsPerIP(c.Setting);
    module->ServerLimits()->SetMaxSessions(c.MaxSessions);
    EXPECT_EQ(module->ShadowSessionBound(), c.Bound) << c.Setting << " " << c.MaxSessions;
  }
  EXPECT_EQ(module->MaxShadowSessionsPerIP(), -1);
  module->Free();
}

} // namespace
