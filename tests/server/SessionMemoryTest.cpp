// Sessions give back what they took: two hundred sessions of the test application start with
// their first page and end through the purge, and the heap in use returns to where it was before
// them once their cache folders are erased and their ids released. The heap figure is the
// allocator's count of bytes handed out, not resident memory.
#include "server/zolGUIApplication.h"
#include "server/zolGUImApplication.h"

#include "server/RoutingTestSupport.h"
#include "server/SessionAppTestSupport.h"
#include "server/SessionTestSupport.h"

#include "components/session_classes.h"
#include "platform/sys/Process.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace zol;
using sessiontest::ServerWithManager;

class SessionMemoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    RemoveSessionClassType("m");
    initializeZolGUIApplication();
    initializeZolGUImApplication();
    sessionapp::UseTestApplication(Env.Server);
  }
  void TearDown() override { ClearThreadVars(); }

  // Starts Count sessions, each from an address of its own so that no per-address bound refuses
  // one, and answers their ids.
  std::vector<String> startSessions(int Count) {
    std::vector<String> ids;
    for (int i = 0; i < Count; ++i) {
      routetest::Request r;
      r.target = i % 2 ? "/m" : "/";
      r.address = "10.7." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1);
      EXPECT_EQ(routetest::Send(Env.Server, r).status, 200);
    }
    Env.Sessions->Lock();
    for (ManagedSession* s : Env.Sessions->SessionList())
      if (Known.insert(s->SessionId()).second)
        ids.push_back(s->SessionId());
    Env.Sessions->Unlock();
    return ids;
  }

  // Ends the sessions at a purge round and waits until their ids are released, which the
  // cache eraser does once their folders are gone.
  void endSessions(const std::vector<String>& Ids) {
    for (const String& id : Ids)
      Env.Sessions->PurgeSessionById(id);
    Clock.Clock.Advance(1);
    EXPECT_TRUE(testsupport::Eventually([&] {
      Env.Sessions->PurgeStaleSessions();
      for (const String& id : Ids)
        if (Env.Sessions->SessionIdReserved(id))
          return false;
      return true;
    }));
    EXPECT_EQ(Env.Sessions->Count(), 0);
  }

  testsupport::ScopedManualClock Clock;
  ServerWithManager Env;
  std::set<String> Known;
};

TEST_F(SessionMemoryTest, EndedSessionsGiveBackTheirHeap) {
  // The first sessions fill what the process keeps for good (class tables, resources read
  // once, the list's first room): the figure starts after them.
  endSessions(startSessions(40));
  const uint64_t before = plat::HeapBytesInUse();

  constexpr int kSessions = 200; // within the default bound on sessions
  const std::vector<String> ids = startSessions(kSessions);
  ASSERT_EQ(ids.size(), size_t(kSessions));
  const uint64_t held = plat::HeapBytesInUse();
  ASSERT_GT(held, before);
  const uint64_t perSession = (held - before) / kSessions;

  endSessions(ids);
  const uint64_t after = plat::HeapBytesInUse();
  // What stays is bounded by a small share of what the sessions held, and by less than two
  // sessions' worth in all: a block kept per session would show as a multiple of the sessions.
  EXPECT_LT(after, before + (held - before) / 50 + 2 * perSession)
      << "before " << before << ", with the sessions " << held << " (" << perSession
      << " per session), after " << after;
}

} // namespace
