// The server's counters: which kinds move by one, which add, and their peaks.
#include "server/zolGUIServerStats.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct Stats {
  Stats() : s(plat::NewObject<zol::TZolGUIServerStats>()) {}
  ~Stats() { s->Free(); }
  zol::TZolGUIServerStats* operator->() const { return s; }
  zol::TZolGUIServerStats* s;
};

TEST(ServerStatsTest, RequestsConnectionsAndMonitorsMoveByOne) {
  Stats stats;
  stats->AddStat(zol::stActiveRequests, 5);
  stats->AddStat(zol::stActiveRequests, 1);
  stats->AddStat(zol::stActiveRequests, -7);
  EXPECT_EQ(stats->ActiveRequests(), 1);
  EXPECT_EQ(stats->PeakRequests(), 2);
  stats->AddStat(zol::stHTTPConnections, 3);
  stats->AddStat(zol::stHTTPConnections, 0);
  EXPECT_EQ(stats->Connections(), 0);
  EXPECT_EQ(stats->PeakConnections(), 1);
  stats->AddStat(zol::stServerMonitors, 9);
  EXPECT_EQ(stats->ServerMonitorCnt(), 1);
}

TEST(ServerStatsTest, OtherKindsAddTheirValue) {
  Stats stats;
  stats->AddStat(zol::stActiveSessions, 3);
  stats->AddStat(zol::stActiveSessions, -2);
  EXPECT_EQ(stats->ActiveSessions(), 1);
  EXPECT_EQ(stats->PeakSessions(), 3);
  stats->AddStat(zol::stBytesSent, int64_t(1) << 40);
  stats->AddStat(zol::stBytesReceived, 7);
  EXPECT_EQ(stats->BytesSent(), int64_t(1) << 40);
  EXPECT_EQ(stats->BytesReceived(), 7);
  stats->AddStat(zol::stISAPIActiveRequests, 4);
  EXPECT_EQ(stats->ActiveRequests(), 0);
}

TEST(ServerStatsTest, ThreadCountersCanBeSet) {
  Stats stats;
  stats->AssignThreadStat(zol::stSessionsTotalThreads, 8);
  stats->AssignThreadStat(zol::stSessionsTotalThreads, 2);
  EXPECT_EQ(stats->SessionsTotalThreads(), 2);
  EXPECT_EQ(stats->PeakSessionsTotalThreads(), 8);
  stats->AssignThreadStat(zol::stActiveRequests, 8);
  EXPECT_EQ(stats->ActiveRequests(), 0);
}

TEST(ServerStatsTest, ConcurrentChangesKeepCountAndPeak) {
  Stats stats;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i)
        stats->AddStat(zol::stActiveRequests, 1);
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(stats->ActiveRequests(), 40000);
  EXPECT_EQ(stats->PeakRequests(), 40000);
}

TEST(ServerStatsTest, ConcurrentByteCountsLoseNothing) {
  Stats stats;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        stats->AddStat(zol::stBytesSent, 3);
        stats->AddStat(zol::stBytesReceived, int64_t(1) << 32);
      }
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(stats->BytesSent(), 120000);
  EXPECT_EQ(stats->BytesReceived(), int64_t(40000) << 32);
}

} // namespace
