// Admission: the session limit is checked and its slot taken in one step, so that requests racing
// for the last slot make exactly one session; the others get the limit answer.
#include "server/zolGUIServerAdmission.h"

#include "platform/rtl/StringList.h"
#include "server/RoutingTestSupport.h"
#include "server/session_routes.h"
#include "server/zolGUIServer.h"
#include "server/zolGUIServerStats.h"

#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace zol;

namespace {

// A session list that only counts: a made session is one more.
class CountingList final : public IZolSessionList {
public:
  TIdExtSession* GetSession(const std::string&, const std::string&) override { return nullptr; }
  TIdExtSession* zolCreateUniqueSession(const std::string&, plat::TClass) override {
    ++Made;
    return nullptr;
  }
  void PurgeSessionByIP(const std::string&) override {}
  void PurgeSessionById(const std::string&) override {}
  std::string AllSessionsList() override { return std::string(); }
  std::string FreedSessionsList() override { return std::string(); }
  void ResetFreedSessionsList() override {}
  int Count() override { return Made.load(); }
  void Lock() override {}
  void Unlock() override {}
  bool IsPurged() const override { return false; }
  void SetIsPurged(bool) override {}
  std::string StatusStr() override { return std::string(); }

  std::atomic<int> Made{0};
};

template <class T> struct FreeObject {
  void operator()(T* Object) const { Object->Free(); }
};

class AdmissionTest : public ::testing::Test {
protected:
  AdmissionTest() : Admission(Limits.get(), Stats.get()) {}

  std::unique_ptr<TZolGUIServerLimits, FreeObject<TZolGUIServerLimits>> Limits{
      plat::NewObject<TZolGUIServerLimits>(nullptr)};
  std::unique_ptr<TZolGUIServerStats, FreeObject<TZolGUIServerStats>> Stats{
      plat::NewObject<TZolGUIServerStats>()};
  TZolAdmission Admission;
  CountingList List;
};

// The limit answer a request gets, or "" when it took a slot and made its session.
std::string takeAndMake(TZolAdmission& Admission, CountingList& List, bool IsMonitor = false) {
  try {
    TZolAdmission::TSessionSlot slot = Admission.TakeSessionSlot(IsMonitor, &List);
    List.zolCreateUniqueSession("10.0.0.1", nullptr);
    slot.Release();
    return std::string();
  } catch (const EZolGUIException& E) {
    return E.Message;
  }
}

// Runs Work(0) .. Work(Threads - 1) on threads of their own, none before all are ready.
void atOnce(int Threads, const std::function<void(int)>& Work) {
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < Threads; ++i)
    threads.emplace_back([&, i] {
      ++ready;
      while (!go.load())
        std::this_thread::yield();
      Work(i);
    });
  EXPECT_TRUE(testsupport::Eventually([&] { return ready.load() == Threads; }));
  go = true;
  for (std::thread& t : threads)
    t.join();
}

} // namespace

// One thread holds the last slot while the other queues for it: when the holder's session is
// made the other is refused; when the holder's making fails the slot goes back and the other
// makes its session.
TEST_F(AdmissionTest, TheLastSlotGoesToOneRequestOnly) {
  struct Case {
    bool HolderMakesItsSession;
    std::string ContenderAnswer;
  };
  const Case cases[] = {
      {true, "Can not create more sessions: [Max= 1, Current= 1]"},
      {false, ""},
  };
  Limits->SetMaxSessions(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.HolderMakesItsSession);
    List.Made = 0;
    std::string contender = "not run";
    {
      TZolAdmission::TSessionSlot slot = Admission.TakeSessionSlot(false, &List);
      std::thread other([&] { contender = takeAndMake(Admission, List); });
      // The holder's lock and the contender queued behind it.
      ASSERT_TRUE(testsupport::Eventually([&] { return Admission.LockCount() == 2; }));
      EXPECT_EQ(List.Made.load(), 0);
      if (c.HolderMakesItsSession)
        List.zolCreateUniqueSession("10.0.0.2", nullptr);
      slot.Release();
      other.join();
    }
    EXPECT_EQ(contender, c.ContenderAnswer);
    EXPECT_EQ(List.Made.load(), 1);
    EXPECT_EQ(Admission.LockCount(), 0);
  }
}

// Many requests race for the last free slot, with no order forced on them: one makes a session.
TEST_F(AdmissionTest, RacingRequestsMakeOneSessionForTheLastSlot) {
  Limits->SetMaxSessions(3);
  List.Made = 2;
  std::vector<std::string> answers(8);
  atOnce(int(answers.size()), [&](int i) { answers[size_t(i)] = takeAndMake(Admission, List); });
  EXPECT_EQ(List.Made.load(), 3);
  int made = 0;
  for (const std::string& a : answers)
    if (a.empty())
      ++made;
    else
      EXPECT_EQ(a, "Can not create more sessions: [Max= 3, Current= 3]");
  EXPECT_EQ(made, 1);
}

// Without a limit, and for the monitor below 25 sessions, no slot is held and nobody waits.
TEST_F(AdmissionTest, NoLimitHoldsNoSlot) {
  struct Case {
    int32_t MaxSessions;
    bool IsMonitor;
  };
  const Case cases[] = {{0, false}, {24, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.MaxSessions);
    Limits->SetMaxSessions(c.MaxSessions);
    List.Made = 30;
    TZolAdmission::TSessionSlot slot = Admission.TakeSessionSlot(c.IsMonitor, &List);
    EXPECT_EQ(Admission.LockCount(), 0);
    EXPECT_EQ(takeAndMake(Admission, List),
              c.IsMonitor ? "Can not create more sessions: [Max= 24, Current= 30]" : "");
  }
}

TEST_F(AdmissionTest, AddressListsRefuseWhatTheyShouldRefuse) {
  struct Case {
    std::vector<std::string> Allowed, Blocked;
    std::string Address;
    bool Refused;
  };
  const Case cases[] = {
      {{}, {}, "10.0.0.1", false},
      {{}, {"10.0.0.1"}, "10.0.0.1", true},
      {{}, {"10.0.0.1"}, "10.0.0.2", false},
      {{"10.0.0.1"}, {}, "10.0.0.2", true},
      {{"10.0.0.1"}, {"10.0.0.1"}, "10.0.0.1", false}, // allowed addresses decide alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Address);
    Admission.WhiteIPList()->Clear();
    Admission.BlockedIPList()->Clear();
    for (const std::string& a : c.Allowed)
      Admission.WhiteIPList()->Add(a);
    for (const std::string& a : c.Blocked)
      Admission.BlockedIPList()->Add(a);
    EXPECT_EQ(Admission.IsRefused(c.Address), c.Refused);
  }
}

// Through the module's request entry: many first requests race for the one slot.
class AdmissionRoutingTest : public routetest::RoutingTest {};

TEST_F(AdmissionRoutingTest, RacingFirstRequestsMakeOneSession) {
  Module->ServerLimits()->SetMaxSessions(1);
  std::vector<routetest::Answer> answers(8);
  atOnce(int(answers.size()), [&](int i) {
    answers[size_t(i)] = Get("/", "10.0.1." + std::to_string(i), {{"Host", "localhost:8077"}});
  });
  ASSERT_EQ(List->Count(), 1);
  const std::string refused = routetest::ExceptionPage("Can not create more sessions: [Max= 1, Current= 1]",
                                                       "http://localhost:8077/");
  int made = 0;
  for (const routetest::Answer& a : answers)
    if (a.body == "session " + List->Sessions[0]->SessionId())
      ++made;
    else
      EXPECT_EQ(a.body, refused);
  EXPECT_EQ(made, 1);
}

// A request that comes while another makes the last session waits for it, and then gets the
// limit answer: the first creation goes on only once the second request waits (were the limit
// checked apart from the creation, the second would be making a session of its own instead).
TEST_F(AdmissionRoutingTest, ARequestWaitsWhileTheLastSlotIsTaken) {
  Module->ServerLimits()->SetMaxSessions(1);
  std::atomic<int> creating{0};
  List->OnCreate = [&] {
    if (++creating == 1) {
      EXPECT_TRUE(testsupport::Eventually(
          [&] { return Module->Admission()->LockCount() >= 2 || creating.load() > 1; }));
    }
  };
  routetest::Answer first, second;
  std::thread a([&] { first = Get("/", "10.0.1.1", {{"Host", "localhost:8077"}}); });
  EXPECT_TRUE(testsupport::Eventually([&] { return creating.load() == 1; }));
  std::thread b([&] { second = Get("/", "10.0.1.2", {{"Host", "localhost:8077"}}); });
  a.join();
  b.join();
  List->OnCreate = nullptr;
  EXPECT_EQ(creating.load(), 1);
  ASSERT_EQ(List->Count(), 1);
  EXPECT_EQ(first.body, "session " + List->Sessions[0]->SessionId());
  EXPECT_EQ(second.body, routetest::ExceptionPage("Can not create more sessions: [Max= 1, Current= 1]",
                                                  "http://localhost:8077/"));
}
