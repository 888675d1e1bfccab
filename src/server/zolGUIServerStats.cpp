/*
 * Updates the server's counters by kind. AddStat sends the two byte counts straight to their
 * 64-bit atomics, and every other kind through slot() to a counter and peak pair that zolSafeAdd32
 * changes. AssignThreadStat does the same for the three session-thread counters.
 */
#include "server/zolGUIServerStats.h"

#include "components/zolGUIUtils.h"

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolGUIServerStats, plat::TObject)

TZolGUIServerStats::Slot TZolGUIServerStats::slot(TZolStatsType Kind) {
  switch (Kind) {
  case stActiveSessions:
    return {&FActiveSessions, &FPeakSessions, false};
  case stSessionsInGarbage:
    return {&FSessionsInGarbage, &FPeakSessionsInGarbage, false};
  case stFoldersInGarbage:
    return {&FFoldersInGarbage, &FPeakFoldersInGarbage, false};
  case stActiveRequests:
    return {&FActiveRequests, &FPeakRequests, true};
  case stHTTPConnections:
    return {&FConnections, &FPeakConnections, true};
  case stSessionsTotalThreads:
    return {&FSessionsTotalThreads, &FPeakSessionsTotalThreads, false};
  case stSessionsActiveThreads:
    return {&FSessionsActiveThreads, &FPeakSessionsActiveThreads, false};
  case stSessionsPooledThreads:
    return {&FSessionsPooledThreads, &FPeakSessionsPooledThreads, false};
  case stServerMonitors:
    return {&FServerMonitorCnt, nullptr, true};
  default:
    // The ISAPI kinds have no counters here, so they get an empty slot, and AddStat and
    // AssignThreadStat pass them over.
    return {};
  }
}

void TZolGUIServerStats::AddStat(TZolStatsType Kind, int64_t Value) {
  if (Kind == stBytesSent || Kind == stBytesReceived) {
    (Kind == stBytesSent ? FBytesSent : FBytesReceived).fetch_add(Value, std::memory_order_relaxed);
    return;
  }
  const Slot s = slot(Kind);
  if (!s.Value)
    return;
  // For example, stActiveRequests with a Value of 5 moves by +1 and with 0 by −1, while
  // stActiveSessions with −3 moves by −3.
  const int32_t delta = s.Stepwise ? (Value >= 1 ? 1 : -1) : int32_t(Value);
  if (s.Peak)
    zolSafeAdd32(*s.Value, *s.Peak, delta, false);
  else
    s.Value->fetch_add(delta);
}

void TZolGUIServerStats::AssignThreadStat(TZolStatsType Kind, int32_t Value) {
  if (Kind != stSessionsTotalThreads && Kind != stSessionsActiveThreads && Kind != stSessionsPooledThreads)
    return;
  // Only the three thread kinds get this far, and each has a peak, so neither pointer is null.
  const Slot s = slot(Kind);
  zolSafeAdd32(*s.Value, *s.Peak, Value, true);
}

} // namespace zol
