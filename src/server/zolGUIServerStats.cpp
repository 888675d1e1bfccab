#include "server/zolGUIServerStats.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolGUIServerStats, plat::TObject)

// A compare-and-swap loop, so that two concurrent updates never leave the peak below the
// highest value reached.
void TZolGUIServerStats::raisePeak(Counter& Peak, int32_t Value) {
  int32_t peak = Peak.load();
  while (peak < Value && !Peak.compare_exchange_weak(peak, Value)) {
  }
}

void TZolGUIServerStats::add(Counter& Value, Counter& Peak, int32_t Delta) {
  raisePeak(Peak, Value.fetch_add(Delta) + Delta);
}

void TZolGUIServerStats::assign(Counter& Value, Counter& Peak, int32_t NewValue) {
  Value = NewValue;
  raisePeak(Peak, NewValue);
}

void TZolGUIServerStats::AddStat(TZolStatsType Kind, int64_t Value) {
  const int32_t delta = int32_t(Value);
  const int32_t step = Value >= 1 ? 1 : -1;
  switch (Kind) {
  case stActiveSessions:
    add(FActiveSessions, FPeakSessions, delta);
    break;
  case stSessionsInGarbage:
    add(FSessionsInGarbage, FPeakSessionsInGarbage, delta);
    break;
  case stFoldersInGarbage:
    add(FFoldersInGarbage, FPeakFoldersInGarbage, delta);
    break;
  case stActiveRequests:
    add(FActiveRequests, FPeakRequests, step);
    break;
  case stBytesSent: {
    ZolLockGuard g(FCS);
    FBytesSent += Value;
    break;
  }
  case stBytesReceived: {
    ZolLockGuard g(FCS);
    FBytesReceived += Value;
    break;
  }
  case stHTTPConnections:
    add(FConnections, FPeakConnections, step);
    break;
  case stSessionsTotalThreads:
    add(FSessionsTotalThreads, FPeakSessionsTotalThreads, delta);
    break;
  case stSessionsActiveThreads:
    add(FSessionsActiveThreads, FPeakSessionsActiveThreads, delta);
    break;
  case stSessionsPooledThreads:
    add(FSessionsPooledThreads, FPeakSessionsPooledThreads, delta);
    break;
  case stServerMonitors:
    FServerMonitorCnt += step;
    break;
  default:
    break;
  }
}

void TZolGUIServerStats::AssignThreadStat(TZolStatsType Kind, int32_t Value) {
  switch (Kind) {
  case stSessionsTotalThreads:
    assign(FSessionsTotalThreads, FPeakSessionsTotalThreads, Value);
    break;
  case stSessionsActiveThreads:
    assign(FSessionsActiveThreads, FPeakSessionsActiveThreads, Value);
    break;
  case stSessionsPooledThreads:
    assign(FSessionsPooledThreads, FPeakSessionsPooledThreads, Value);
    break;
  default:
    break;
  }
}

int64_t TZolGUIServerStats::BytesSent() const {
  ZolLockGuard g(FCS);
  return FBytesSent;
}

int64_t TZolGUIServerStats::BytesReceived() const {
  ZolLockGuard g(FCS);
  return FBytesReceived;
}

} // namespace zol
