#pragma once
// The server's running counters, each with its peak, changed by AddStat from any thread: the
// routing counts requests, connections and bytes; the session layer counts sessions, their
// threads and what waits to be erased. Reads are lock-free.
#include "platform/rtl/Object.h"
#include "server/zolGUIServerUtils.h"

#include <atomic>
#include <cstdint>

namespace zol {

enum class TZolStatsType {
  stActiveSessions,
  stSessionsInGarbage,
  stFoldersInGarbage,
  stActiveRequests,
  stBytesSent,
  stBytesReceived,
  stHTTPConnections,
  stISAPITotalThreads,
  stISAPIPooledThreads,
  stISAPIActiveThreads,
  stISAPIActiveRequests,
  stSessionsTotalThreads,
  stSessionsActiveThreads,
  stSessionsPooledThreads,
  stServerMonitors
};
using enum TZolStatsType;

class TZolGUIServerStats : public plat::TObject {
  PLAT_CLASS(TZolGUIServerStats, plat::TObject)
public:
  virtual void Create() {}

  // Counts a change: requests, connections and monitors move by one (up for a value of 1 or
  // more, else down); the others add the value. Peaks follow.
  void AddStat(TZolStatsType Kind, int64_t Value);
  // Sets one of the three session-thread counters.
  void AssignThreadStat(TZolStatsType Kind, int32_t Value);

  int32_t ActiveSessions() const { return FActiveSessions.load(); }
  int32_t PeakSessions() const { return FPeakSessions.load(); }
  int32_t SessionsInGarbage() const { return FSessionsInGarbage.load(); }
  int32_t PeakSessionsInGarbage() const { return FPeakSessionsInGarbage.load(); }
  int32_t FoldersInGarbage() const { return FFoldersInGarbage.load(); }
  int32_t PeakFoldersInGarbage() const { return FPeakFoldersInGarbage.load(); }
  int32_t ActiveRequests() const { return FActiveRequests.load(); }
  int32_t PeakRequests() const { return FPeakRequests.load(); }
  int32_t Connections() const { return FConnections.load(); }
  int32_t PeakConnections() const { return FPeakConnections.load(); }
  int32_t ServerMonitorCnt() const { return FServerMonitorCnt.load(); }
  int32_t SessionsTotalThreads() const { return FSessionsTotalThreads.load(); }
  int32_t PeakSessionsTotalThreads() const { return FPeakSessionsTotalThreads.load(); }
  int32_t SessionsActiveThreads() const { return FSessionsActiveThreads.load(); }
  int32_t PeakSessionsActiveThreads() const { return FPeakSessionsActiveThreads.load(); }
  int32_t SessionsPooledThreads() const { return FSessionsPooledThreads.load(); }
  int32_t PeakSessionsPooledThreads() const { return FPeakSessionsPooledThreads.load(); }
  int64_t BytesSent() const { return FBytesSent.load(std::memory_order_relaxed); }
  int64_t BytesReceived() const { return FBytesReceived.load(std::memory_order_relaxed); }
  double CompressRate() const { return FCompressRate.load(); }
  void SetCompressRate(double Value) { FCompressRate = Value; }

private:
  using Counter = std::atomic<int32_t>;
  // A kind's counter and peak (none for the monitors); Stepwise kinds move by one.
  struct Slot {
    Counter* Value = nullptr;
    Counter* Peak = nullptr;
    bool Stepwise = false;
  };
  Slot slot(TZolStatsType Kind);

  Counter FActiveSessions{0}, FPeakSessions{0};
  Counter FSessionsInGarbage{0}, FPeakSessionsInGarbage{0};
  Counter FFoldersInGarbage{0}, FPeakFoldersInGarbage{0};
  Counter FActiveRequests{0}, FPeakRequests{0};
  Counter FConnections{0}, FPeakConnections{0};
  Counter FServerMonitorCnt{0};
  Counter FSessionsTotalThreads{0}, FPeakSessionsTotalThreads{0};
  Counter FSessionsActiveThreads{0}, FPeakSessionsActiveThreads{0};
  Counter FSessionsPooledThreads{0}, FPeakSessionsPooledThreads{0};
  std::atomic<double> FCompressRate{0};
  // Every answer adds to these, so they are plain atomics: a lock here would be taken by every
  // request thread at once.
  std::atomic<int64_t> FBytesSent{0};
  std::atomic<int64_t> FBytesReceived{0};
};

} // namespace zol
