#pragma once
// Who gets in: the allowed and blocked address lists, the request slots, the session limit and
// the flood records. A new session's slot is taken in one step that checks the limit and holds
// the slot until the session is in the list or its creation failed, so that two requests never
// both take the last one.
#include "server/zolGUIServerUtils.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace plat {
class TStringList;
}

namespace zol {

class IZolSessionList;
class TZolGUIServerLimits;
class TZolGUIServerStats;

class TZolAdmission {
public:
  // Neither is owned: both are the module's and outlive the admission.
  TZolAdmission(const TZolGUIServerLimits* Limits, TZolGUIServerStats* Stats);
  ~TZolAdmission();
  TZolAdmission(const TZolAdmission&) = delete;
  TZolAdmission& operator=(const TZolAdmission&) = delete;

  // ---- Address lists: settings, read by every request ----
  plat::TStringList* BlockedIPList() const { return FBlockedIPList; }
  plat::TStringList* WhiteIPList() const { return FWhiteIPList; }
  // With allowed addresses, every other one is refused; else the blocked ones are.
  bool IsRefused(const std::string& Address) const;

  // ---- Request slots ----
  // Waits while MaxRequests requests are inside sessions.
  void WaitRequestSlot();
  // A request left its session: counted out, and a waiting one wakes.
  void RequestLeft();

  // ---- Session slots ----
  // A taken session slot, held until released: once the session it was taken for is in the
  // session list, which counts it from then on, or once making it failed. Dropping releases it.
  // It is released on the thread that took it: that thread holds the admission's lock meanwhile.
  class TSessionSlot {
  public:
    TSessionSlot() = default;
    TSessionSlot(TSessionSlot&& Other) noexcept : FOwner(Other.FOwner) { Other.FOwner = nullptr; }
    TSessionSlot& operator=(TSessionSlot&& Other) noexcept;
    ~TSessionSlot() { Release(); }
    TSessionSlot(const TSessionSlot&) = delete;
    TSessionSlot& operator=(const TSessionSlot&) = delete;

    void Release();

  private:
    friend class TZolAdmission;
    explicit TSessionSlot(TZolAdmission* Owner) : FOwner(Owner) {}
    TZolAdmission* FOwner = nullptr;
  };
  // Raises the limit answer when List holds MaxSessions sessions and no shadow session among them
  // could make room (a monitor is let in while the limit is below 25); else the slot is the
  // caller's until it releases it, and every other taker waits for that. Without a limit or a
  // shadow bound (ShadowBound 0) that applies, the slot is empty.
  TSessionSlot TakeSessionSlot(bool IsMonitor, IZolSessionList* List, int32_t ShadowBound = 0);
  // Called with the slot held, right before a session from Address is made. Once the list's free
  // places come down to the kept ones (below) and ShadowBound more, or always without a session
  // limit: while Address holds ShadowBound shadow sessions, its oldest goes (the flood answer
  // when none can); until then any address may open pages, so that a group behind one address
  // that opens the page together gets in. Then, while the list is full, the oldest shadow session
  // of any address goes (the limit answer when none can). The last fifth of the list's places is
  // kept for addresses that hold less than a fifth of ShadowBound in shadow sessions (at least
  // one): past that point, one that holds that many takes the place of a shadow session (its own
  // oldest, else any address's) or gets the flood answer. Only a shadow session idle for Grace
  // milliseconds goes: a younger one may be a browser that is still loading the page's scripts,
  // whose first event would find no session. A session whose first event was answered is never
  // ended here.
  void MakeRoom(bool IsMonitor, IZolSessionList* List, const std::string& Address, int32_t ShadowBound,
                int64_t Grace);
  // The same check without taking a slot.
  void CheckLimits(bool IsMonitor, IZolSessionList* List);
  // How many hold the admission's lock or wait for it: lets a test see a contender queue.
  int32_t LockCount() const { return FLock.LockCount(); }

  // ---- Flood records ----
  // Whether Key was seen within its interval (which then starts anew); Interval 0 forgets Key.
  bool CheckFloodRecord(const std::string& Key, int32_t Interval);
  void FreeFloodList();

private:
  struct TFloodRecord {
    std::string Key;   // at most 80 characters
    uint64_t Time = 0; // interval clock, ms
    int32_t Interval = 0;
  };
  // Whether a session limit applies to the request; the caller holds FLock.
  bool limitApplies(bool IsMonitor) const;
  // Whether the limit applies; raises the limit answer when the list is full and, with
  // ShadowsMakeRoom, holds no shadow session either. The caller holds FLock.
  bool checkLimits(bool IsMonitor, IZolSessionList* List, bool ShadowsMakeRoom = false);

  const TZolGUIServerLimits* FLimits; // not owned
  TZolGUIServerStats* FStats;         // not owned
  plat::TStringList* FBlockedIPList;  // owned
  plat::TStringList* FWhiteIPList;    // owned
  // One lock for the flood records, the limit check and the session slot; recursive, so that the
  // flood rules may be asked while a slot is held.
  mutable TZolCriticalSection FLock;
  std::vector<TFloodRecord> FFloodList; // guarded by FLock
  std::mutex FRequestSlotLock;          // with FRequestSlotFreed: wakes WaitRequestSlot
  std::condition_variable FRequestSlotFreed;
};

} // namespace zol
