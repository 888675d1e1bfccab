#include "server/zolGUIServerAdmission.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Clock.h"
#include "server/session_routes.h"
#include "server/zolGUIServerOptions.h"
#include "server/zolGUIServerStats.h"

#include <algorithm>

namespace zol {

namespace {
constexpr size_t kFloodKeyLength = 80;
// The share of the session limit kept for addresses with few pages loading (a fifth), and the
// share of its own bound past which an address is not let into it.
constexpr int32_t kReservedShare = 5;
} // namespace

TZolAdmission::TZolAdmission(const TZolGUIServerLimits* Limits, TZolGUIServerStats* Stats)
    : FLimits(Limits), FStats(Stats), FBlockedIPList(plat::NewObject<plat::TStringList>()),
      FWhiteIPList(plat::NewObject<plat::TStringList>()) {}

TZolAdmission::~TZolAdmission() {
  FreeFloodList();
  plat::FreeAndNil(FBlockedIPList);
  plat::FreeAndNil(FWhiteIPList);
}

bool TZolAdmission::IsRefused(const std::string& Address) const {
  return FWhiteIPList->Count() > 0 ? FWhiteIPList->IndexOf(Address) < 0
                                   : FBlockedIPList->IndexOf(Address) >= 0;
}

void TZolAdmission::WaitRequestSlot() {
  const int32_t limit = FLimits->MaxRequests();
  if (limit <= 0)
    return;
  while (FStats->ActiveRequests() >= limit)
    plat::TimedWait(FRequestSlotLock, FRequestSlotFreed, 50,
                    [&] { return FStats->ActiveRequests() < limit; });
}

void TZolAdmission::RequestLeft() {
  FStats->AddStat(stActiveRequests, -1);
  { std::lock_guard<std::mutex> g(FRequestSlotLock); }
  FRequestSlotFreed.notify_all();
}

bool TZolAdmission::limitApplies(bool IsMonitor) const {
  const int32_t maxSessions = FLimits->MaxSessions();
  return maxSessions > 0 && !(IsMonitor && maxSessions < 25);
}

bool TZolAdmission::checkLimits(bool IsMonitor, IZolSessionList* List, bool ShadowsMakeRoom) {
  if (!limitApplies(IsMonitor))
    return false;
  const int32_t maxSessions = FLimits->MaxSessions();
  const int32_t current = List ? List->Count() : 0;
  if (current >= maxSessions && !(ShadowsMakeRoom && List && List->ShadowSessionCount(std::string()) > 0))
    throw EZolGUIException(
        plat::Format("Can not create more sessions: [Max= %d, Current= %d]", {maxSessions, current}));
  return true;
}

void TZolAdmission::CheckLimits(bool IsMonitor, IZolSessionList* List) {
  ZolLockGuard g(FLock);
  checkLimits(IsMonitor, List);
}

TZolAdmission::TSessionSlot TZolAdmission::TakeSessionSlot(bool IsMonitor, IZolSessionList* List,
                                                           int32_t ShadowBound) {
  FLock.Lock();
  try {
    // Without a rule to keep while the session is made there is nothing to count, and nobody
    // need wait.
    const bool limited = checkLimits(IsMonitor, List, true);
    if (!limited && (IsMonitor || ShadowBound <= 0)) {
      FLock.Unlock();
      return TSessionSlot();
    }
  } catch (...) {
    FLock.Unlock();
    throw;
  }
  return TSessionSlot(this);
}

void TZolAdmission::MakeRoom(bool IsMonitor, IZolSessionList* List, const std::string& Address,
                             int32_t ShadowBound, int64_t Grace) {
  if (!List)
    return;
  ZolLockGuard g(FLock);
  const bool limited = limitApplies(IsMonitor);
  const int32_t maxSessions = FLimits->MaxSessions();
  // The last places are kept for browsers whose address has few pages loading. However many
  // addresses flood the server with bare pages, each of them holds many, so a newcomer's first
  // page still finds a place; an address that holds a share of its bound takes the place of an
  // old shadow session there (its own first) or is refused.
  const int32_t reserved = limited ? maxSessions / kReservedShare : 0;
  const bool bounded = !IsMonitor && ShadowBound > 0 && !Address.empty();
  // While the list has more free places than those kept and one address's bound, a group behind
  // one address (a class, an office behind NAT) that opens the page at the same moment all gets
  // in; from there on an address at its bound of pages loading has its oldest give way to its
  // newest. Without a session limit there is no room to measure, and the bound always holds.
  // Either rule has the newcomer take the place of one old shadow session, not more: the others
  // may still be browsers on a slow line.
  bool tookAPlace = false;
  if (bounded && (!limited || List->Count() >= maxSessions - reserved - ShadowBound) &&
      List->ShadowSessionCount(Address) >= ShadowBound) {
    if (!List->EndOldestShadowSession(Address, Grace))
      throw EZolGUIException("Session flood detected, IP: " + Address);
    tookAPlace = true;
  }
  if (!limited)
    return;
  const int32_t flooding = std::max(ShadowBound / kReservedShare, 1);
  if (bounded && !tookAPlace && reserved > 0 && List->Count() >= maxSessions - reserved &&
      List->ShadowSessionCount(Address) >= flooding) {
    if (!List->EndOldestShadowSession(Address, Grace) && !List->EndOldestShadowSession(std::string(), Grace))
      throw EZolGUIException("Session flood detected, IP: " + Address);
  }
  while (List->Count() >= maxSessions)
    if (!List->EndOldestShadowSession(std::string(), Grace))
      checkLimits(IsMonitor, List);
}

TZolAdmission::TSessionSlot& TZolAdmission::TSessionSlot::operator=(TSessionSlot&& Other) noexcept {
  if (this != &Other) {
    Release();
    FOwner = Other.FOwner;
    Other.FOwner = nullptr;
  }
  return *this;
}

void TZolAdmission::TSessionSlot::Release() {
  if (TZolAdmission* owner = FOwner) {
    FOwner = nullptr;
    owner->FLock.Unlock();
  }
}

bool TZolAdmission::CheckFloodRecord(const std::string& Key, int32_t Interval) {
  if (plat::Trim(Key).empty())
    return false;
  const std::string key = Key.substr(0, kFloodKeyLength);
  ZolLockGuard g(FLock);
  const uint64_t now = plat::CurrentIntervalClock().Now();
  for (size_t i = FFloodList.size(); i-- > 0;) {
    TFloodRecord& record = FFloodList[i];
    if (now - record.Time > uint64_t(std::max(record.Interval, 0)) || (record.Key == key && Interval == 0)) {
      FFloodList.erase(FFloodList.begin() + std::ptrdiff_t(i));
    } else if (record.Key == key) {
      record.Time = now;
      return true;
    }
  }
  if (Interval > 0)
    FFloodList.push_back({key, now, Interval});
  return false;
}

void TZolAdmission::FreeFloodList() {
  ZolLockGuard g(FLock);
  FFloodList.clear();
}

} // namespace zol
