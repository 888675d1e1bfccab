#include "server/zolGUISessionManager.h"

#include "components/zolGUIUtils.h"
#include "platform/http/RequestInfo.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Process.h"
#include "platform/sys/SecureRandom.h"
#include "server/zolGUIServer.h"
#include "server/zolGUIServerStats.h"
#include "server/zolLogger.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <unistd.h>

namespace zol {

PLAT_IMPLEMENT_CLASS(ManagedSession, TExtThread)
PLAT_IMPLEMENT_CLASS(TZolGUISessions, plat::TObject)
PLAT_IMPLEMENT_CLASS(TZolGUICacheEraser, plat::TThread)
PLAT_IMPLEMENT_CLASS(TZolSessionWorkerThread, plat::TThread)
PLAT_IMPLEMENT_CLASS(TZolGUISessionManager, plat::TThread)

namespace {

const char* const kManagerSource = "TZolGUISessionManager";
const char kIdAlphabet[] = "qwertzuiopasdfghjklyxcvbnmQWERTZUIOPASDFGHJKLYXCVBNM1234567890";
constexpr int kSessionIdLength = 10;
constexpr size_t kSessionListCapacity = 128;
constexpr uint32_t kPurgeInterval = 5000;
constexpr uint32_t kEraserIdleWait = 60000;
constexpr uint32_t kEraserErrorPause = 10000;
constexpr uint32_t kEraserThrottlePause = 100;
constexpr int kEraserThrottleCount = 1000;
constexpr int kEraserReleaseCount = 100;
constexpr uint32_t kWorkerErrorPause = 1000;
constexpr uint32_t kPollStep = 5;
// A worker's stack: every blocking wait of its session keeps the frames from the event dispatch
// down to the wait (and whatever the application's handler put there) until it is answered.
// One nested wait of a dialog's handler takes about 1.6 KB in an optimised build and 5 KB under
// the address sanitizer; the budget per allowed wait is far above that, so that the handlers'
// own frames have room too.
// Never less than the usual thread stack, so that handlers with large frames keep the room they had.
constexpr size_t kWorkerStackFloor = size_t(8) << 20;
constexpr size_t kWorkerStackBase = size_t(1) << 20;
constexpr size_t kStackPerNestedWait = size_t(256) << 10;
constexpr size_t kSecretLength = 32; // about 190 bits
// Refused requests are logged for this many addresses per session; beyond them, none.
constexpr size_t kRefusalsLogged = 8;

int64_t clockNow() {
  return int64_t(plat::CurrentIntervalClock().Now());
}

// Ids are ASCII, and the id list compares them without regard to case.
String idKey(String Id) {
  for (char& c : Id)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return Id;
}

// Compares in a time that does not depend on where the texts first differ.
bool sameSecret(const String& Given, const String& Secret) {
  if (Given.size() != Secret.size() || Secret.empty())
    return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < Secret.size(); ++i)
    diff |= static_cast<unsigned char>(Given[i] ^ Secret[i]);
  return diff == 0;
}

// Made, but its first event not yet answered; a web monitor's session is never one.
bool isShadow(const ManagedSession* Session) {
  return Session && !Session->SessionAjaxInited() && !Session->ServerMonitor();
}

bool fromAddress(const ManagedSession* Session, const String& Address) {
  return Address.empty() || plat::SameText(Session->RemoteHost(), Address);
}

// Sets a thread's done flag however its loop ends.
class DoneMark {
public:
  explicit DoneMark(std::atomic<bool>& Done) : FDone(Done) {}
  ~DoneMark() { FDone = true; }
  DoneMark(const DoneMark&) = delete;
  DoneMark& operator=(const DoneMark&) = delete;

private:
  std::atomic<bool>& FDone;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// ManagedSession

void ManagedSession::CreateInitialized(plat::TObject* AOwner, const String& SessionID,
                                       const String& RemoteIP) {
  inherited::CreateInitialized(AOwner, SessionID, RemoteIP);
  FSecret = plat::secureRandomString(kSecretLength, kIdAlphabet);
  std::lock_guard g(FTimeLock);
  FLastAccess = clockNow();
}

bool ManagedSession::HoldsSecret(const plat::TIdHTTPRequestInfo* Request) const {
  const plat::TIdCookie* cookie = Request ? Request->Cookies()->Cookie(SecretCookieName()) : nullptr;
  return cookie && sameSecret(cookie->Value, FSecret);
}

bool ManagedSession::FirstRefusalFrom(const std::string& Address) {
  std::lock_guard g(FRefusalLock);
  if (FRefusedFrom.size() >= kRefusalsLogged ||
      std::any_of(FRefusedFrom.begin(), FRefusedFrom.end(),
                  [&](const String& Known) { return plat::SameText(Known, Address); }))
    return false;
  FRefusedFrom.push_back(Address);
  return true;
}

int32_t ManagedSession::SessionTimeout() const {
  std::lock_guard g(FTimeLock);
  return FSessionTimeout;
}

void ManagedSession::SetSessionTimeout(int32_t Value) {
  std::lock_guard g(FTimeLock);
  FSessionTimeout = Value;
}

void ManagedSession::TerminateAfterSecs(int32_t Seconds) {
  std::lock_guard g(FTimeLock);
  FFrozen = true;
  const int64_t left = int64_t(FSessionTimeout) - int64_t(Seconds) * 1000;
  FLastAccess = clockNow() - left;
  FLastTimeStamp = plat::Now() - double(left) / 86400000.0;
}

bool ManagedSession::IsStale(int64_t Now) const {
  std::lock_guard g(FTimeLock);
  return Now - FLastAccess > FSessionTimeout;
}

bool ManagedSession::IsStale() const {
  return IsStale(clockNow());
}

int64_t ManagedSession::IdleTime(int64_t Now) const {
  std::lock_guard g(FTimeLock);
  return Now - FLastAccess;
}

int64_t ManagedSession::IdleTime() const {
  return IdleTime(clockNow());
}

void ManagedSession::RefreshAccess() {
  std::lock_guard g(FTimeLock);
  if (FFrozen)
    return;
  FLastAccess = clockNow();
  FLastTimeStamp = plat::Now();
}

bool ManagedSession::extendTimeout(int32_t ExtendTimeOut) {
  std::lock_guard g(FTimeLock);
  if (FFrozen)
    return false;
  FSessionTimeout = ExtendTimeOut;
  FLastAccess = clockNow();
  FLastTimeStamp = plat::Now();
  return true;
}

bool ManagedSession::DetachWorker(bool Wait) {
  return FManager ? FManager->DetachSessionWorker(this, Wait) : true;
}

void ManagedSession::RunInThreadScope(const std::function<void()>& Work) {
  CurrentSessionGuard scope(this);
  Work();
}

bool ManagedSession::DoSessionTimeout(int32_t&) {
  return false;
}

// The worker must be off the session before its memory goes.
void ManagedSession::Destroy() {
  DetachWorker(true);
  inherited::Destroy();
}

// ---------------------------------------------------------------------------------------------
// TZolGUISessions

void TZolGUISessions::Init() {
  FSessionsList.reserve(kSessionListCapacity);
  FNodeMode = FOwner ? FOwner->NodeMode() : FNodeId > -1;
}

void TZolGUISessions::Destroy() {
  FDestroying = true;
  Clear();
  inherited::Destroy();
}

String TZolGUISessions::GetSessionString(int Len) const {
  String id = plat::secureRandomString(size_t(std::max(Len, 0)), kIdAlphabet);
  // Rounded half to even, as the time suffix has always been.
  id += plat::IntToHex(int64_t(std::nearbyint(plat::Now() * 100000.0)), 1);
  if (FNodeId > -1)
    id += "_" + std::to_string(FNodeId);
  return id;
}

ManagedSession* TZolGUISessions::zolCreateUniqueSession(const String& RemoteIP, plat::TClass SessionClass) {
  if (FOwner && FOwner->IsPurged())
    throw EZolNodePurgedException("Node is purged!");
  String id;
  {
    ZolLockGuard g(FIdListCS);
    do
      id = GetSessionString(kSessionIdLength);
    while (FSessionIdList.count(idKey(id)) != 0);
    FSessionIdList.insert(idKey(id));
  }
  try {
    return zolCreateSession(RemoteIP, id, SessionClass);
  } catch (...) {
    // Whatever the failed session left on disk goes, and its id with it.
    if (FOwner)
      FOwner->AddPurgedSessionFolder(id);
    else
      RemoveIdFromList(id);
    throw;
  }
}

ManagedSession* TZolGUISessions::zolCreateSession(const String& RemoteIP, const String& SessionId,
                                                  plat::TClass SessionClass) {
  auto* session = plat::NewInstanceOf<ManagedSession>(SessionClass);
  session->FManager = FOwner;
  plat::ConstructBy(session, &ManagedSession::CreateInitialized, this, SessionId, RemoteIP);
  session->IncBusy();
  ZolLockGuard g(FLockCS);
  std::unique_lock index(FIndexLock);
  linkSession(session);
  return session;
}

ManagedSession* TZolGUISessions::GetSession(const String& SessionId, const String& RemoteIP) {
  for (;;) {
    uint64_t settled = 0;
    {
      // The index alone, shared: look-ups of different sessions do not wait for each other,
      // and holding it keeps the purge from deciding on a session between the pending check
      // and the busy count below.
      std::shared_lock index(FIndexLock);
      bool inPurge = false;
      const std::vector<ManagedSession*>* candidates = sessionsWithId(SessionId);
      if (!candidates)
        return nullptr;
      for (ManagedSession* session : *candidates) {
        if (session->SessionId() != SessionId ||
            (!RemoteIP.empty() && !plat::SameText(session->RemoteHost(), RemoteIP)))
          continue;
        if (session->FPurgePending) {
          inPurge = true;
          break;
        }
        session->IncBusy();
        return session;
      }
      if (!inPurge)
        return nullptr;
      std::lock_guard s(FSettleLock);
      settled = FSettleCount;
    }
    // Its time-out event decides whether the session stays; the look-up asks again afterwards.
    std::unique_lock s(FSettleLock);
    FSettled.wait(s, [&] { return FSettleCount != settled; });
  }
}

bool TZolGUISessions::QuerySession(const String& SessionId) {
  if (SessionId.empty())
    return false;
  std::shared_lock index(FIndexLock);
  const std::vector<ManagedSession*>* candidates = sessionsWithId(SessionId);
  return candidates && std::any_of(candidates->begin(), candidates->end(),
                                   [&](ManagedSession* s) { return s->SessionId() == SessionId; });
}

void TZolGUISessions::PurgeSessionById(const String& SessionId) {
  terminateMatching(SessionId, [](ManagedSession* Session, const String& Id) {
    return plat::SameText(Session->SessionId(), Id);
  });
}

void TZolGUISessions::PurgeSessionByIP(const String& Address) {
  terminateMatching(Address, [](ManagedSession* Session, const String& Host) {
    return !Session->ServerMonitor() && plat::SameText(Session->RemoteHost(), Host);
  });
}

void TZolGUISessions::terminateMatching(const String& Key,
                                        const std::function<bool(ManagedSession*, const String&)>& Matches) {
  const String key = plat::Trim(Key);
  if (key.empty())
    return;
  ZolLockGuard g(FLockCS);
  for (ManagedSession* session : FSessionsList)
    if (session && Matches(session, key))
      session->TerminateAfterSecs(0);
}

// The stale sessions are marked under the list lock; their time-out events and destructors run
// outside it, so that look-ups of other sessions go on meanwhile. A look-up of a marked session
// waits until the purge has decided on it.
size_t TZolGUISessions::PurgeStaleSessions() {
  std::vector<ManagedSession*> stale;
  {
    // Exclusive, so that no look-up counts a request into a session between its busy check
    // and its mark.
    ZolLockGuard g(FLockCS);
    std::unique_lock index(FIndexLock);
    const int64_t now = clockNow();
    for (auto it = FSessionsList.rbegin(); it != FSessionsList.rend(); ++it) {
      ManagedSession* session = *it;
      if (!session || session->BusyCount() != 0 || session->FPurgePending || !session->IsStale(now))
        continue;
      session->FPurgePending = true;
      stale.push_back(session);
    }
  }
  if (stale.empty())
    return 0;
  std::vector<ManagedSession*> ending;
  for (ManagedSession* session : stale)
    if (!keptByTimeoutEvent(session))
      ending.push_back(session);
  {
    ZolLockGuard g(FLockCS);
    std::unique_lock index(FIndexLock);
    for (ManagedSession* session : ending)
      unlinkSession(session);
    shrinkIndexes();
    settlePurge(stale);
  }
  FSettled.notify_all();
  for (ManagedSession* session : ending) {
    freeSession(session);
    if (!FDestroying)
      processStatus();
  }
  return ending.size();
}

bool TZolGUISessions::keptByTimeoutEvent(ManagedSession* Session) {
  try {
    if (Session->GetTerminated())
      return false;
    int32_t extendTimeOut = 0;
    if (!Session->DoSessionTimeout(extendTimeOut))
      return false;
    return extendTimeOut > 0 && Session->SessionAjaxInited() && Session->extendTimeout(extendTimeOut);
  } catch (...) {
    // A handler that raises cannot keep the session: it would raise again at every round.
    if (FOwner)
      FOwner->HandleException(std::current_exception(), "Execute");
    return false;
  }
}

void TZolGUISessions::settlePurge(const std::vector<ManagedSession*>& Decided) {
  for (ManagedSession* session : Decided)
    session->FPurgePending = false;
  std::lock_guard s(FSettleLock);
  ++FSettleCount;
}

void TZolGUISessions::linkSession(ManagedSession* Session) {
  FSessionsList.push_back(Session);
  FSessionsById[idKey(Session->SessionId())].push_back(Session);
}

void TZolGUISessions::unlinkSession(ManagedSession* Session) {
  auto it = std::find(FSessionsList.begin(), FSessionsList.end(), Session);
  if (it == FSessionsList.end())
    return;
  FSessionsList.erase(it);
  auto byId = FSessionsById.find(idKey(Session->SessionId()));
  if (byId != FSessionsById.end()) {
    std::erase(byId->second, Session);
    if (byId->second.empty())
      FSessionsById.erase(byId);
  }
  recordFreed(Session);
}

void TZolGUISessions::shrinkIndexes() {
  // Indexes keep the capacity of the most sessions they ever held; after a burst has ended it
  // goes back with the sessions, and a quarter filled index keeps room to grow again.
  const size_t room = std::max(kSessionListCapacity, 4 * FSessionsList.size());
  if (FSessionsList.capacity() > room) {
    std::vector<ManagedSession*> kept;
    kept.reserve(room / 2);
    kept.assign(FSessionsList.begin(), FSessionsList.end());
    FSessionsList.swap(kept);
  }
  if (FSessionsById.bucket_count() > room)
    FSessionsById.rehash(0);
}

const std::vector<ManagedSession*>* TZolGUISessions::sessionsWithId(const String& Id) const {
  auto found = FSessionsById.find(idKey(Id));
  return found == FSessionsById.end() ? nullptr : &found->second;
}

void TZolGUISessions::recordFreed(ManagedSession* Session) {
  if (!FNodeMode || !Session)
    return;
  FFreedText += Session->SessionId();
  FFreedText += ';';
  ++FFreedCount;
  // The oldest ids go first when the front server has not fetched them for too long.
  while (FFreedCount > kMaxFreedSessions)
    dropOldestFreed();
}

void TZolGUISessions::dropOldestFreed() {
  size_t end = FFreedText.find(';', FFreedHead);
  FFreedHead = end == String::npos ? FFreedText.size() : end + 1;
  --FFreedCount;
  ++FFreedFirst;
  if (FFreedCount == 0) {
    String().swap(FFreedText);
    FFreedHead = 0;
  } else if (FFreedHead > FFreedText.size() / 2) {
    // Moves the kept ids to the front once half of the text is dropped ones: each id is moved
    // about once.
    FFreedText.erase(0, FFreedHead);
    FFreedHead = 0;
  }
}

bool TZolGUISessions::freeSession(ManagedSession* Session) {
  try {
    if (FOwner && !FOwner->waitSessionIdle(Session))
      return false;
    Session->FOwner = nullptr;
    Session->Free();
    return true;
  } catch (...) {
    if (FOwner)
      FOwner->HandleException(std::current_exception(), "RemoveSession");
    return false;
  }
}

void TZolGUISessions::processStatus() {
  try {
    if (FOwner && FOwner->Server())
      FOwner->Server()->ProcessStatus();
  } catch (...) {
    if (FOwner)
      FOwner->HandleException(std::current_exception(), "ProcessStatus");
  }
}

void TZolGUISessions::RemoveIdFromList(const String& SessionId) {
  ZolLockGuard g(FIdListCS);
  FSessionIdList.erase(idKey(SessionId));
  if (FSessionIdList.bucket_count() > std::max(kSessionListCapacity, 4 * FSessionIdList.size()))
    FSessionIdList.rehash(0);
}

bool TZolGUISessions::SessionIdReserved(const String& SessionId) {
  ZolLockGuard g(FIdListCS);
  return FSessionIdList.count(idKey(SessionId)) != 0;
}

void TZolGUISessions::Clear() {
  std::vector<ManagedSession*> all;
  {
    ZolLockGuard g(FLockCS);
    std::unique_lock index(FIndexLock);
    all.assign(FSessionsList.rbegin(), FSessionsList.rend());
    for (ManagedSession* session : all)
      recordFreed(session);
    FSessionsList.clear();
    FSessionsList.shrink_to_fit();
    FSessionsList.reserve(kSessionListCapacity);
    FSessionsById.clear();
  }
  for (ManagedSession* session : all)
    if (session)
      freeSession(session);
  ZolLockGuard g(FIdListCS);
  FSessionIdList.clear();
}

bool TZolGUISessions::IsPurged() const {
  return FOwner && FOwner->IsPurged();
}

void TZolGUISessions::SetIsPurged(bool Value) {
  if (FOwner)
    FOwner->SetIsPurged(Value);
}

String TZolGUISessions::StatusStr() {
  return FOwner ? FOwner->StatusStr() : String();
}

int TZolGUISessions::Count() {
  ZolLockGuard g(FLockCS);
  return int(FSessionsList.size());
}

int TZolGUISessions::ShadowSessionCount(const String& Address) {
  ZolLockGuard g(FLockCS);
  return int(std::count_if(FSessionsList.begin(), FSessionsList.end(), [&](const ManagedSession* Session) {
    return isShadow(Session) && fromAddress(Session, Address);
  }));
}

// The session leaves the list under the lock, where no look-up can count a request into it any
// more, and is freed outside it, as the purge frees. The node's recycling is not asked: the
// session is ended to make room for a new one.
bool TZolGUISessions::EndOldestShadowSession(const String& Address, int64_t MinIdle) {
  ManagedSession* oldest = nullptr;
  {
    ZolLockGuard g(FLockCS);
    std::unique_lock index(FIndexLock);
    // Every session is judged at the same time: the first in order of creation that is past
    // MinIdle ends, never a younger one that a later reading of the clock found past it.
    const int64_t now = clockNow();
    for (ManagedSession* session : FSessionsList)
      if (isShadow(session) && fromAddress(session, Address) && session->BusyCount() == 0 &&
          !session->FPurgePending && session->IdleTime(now) >= MinIdle) {
        oldest = session;
        break;
      }
    if (!oldest)
      return false;
    unlinkSession(oldest);
  }
  freeSession(oldest);
  return true;
}

String TZolGUISessions::AllSessionsList() {
  ZolLockGuard g(FLockCS);
  String list;
  for (ManagedSession* session : FSessionsList)
    if (session)
      list += session->SessionId() + ";";
  return list;
}

// The report and its reset are two steps: ids freed in between stay for the next report.
String TZolGUISessions::FreedSessionsList() {
  if (!FNodeMode)
    return String();
  ZolLockGuard g(FLockCS);
  FFreedReportEnd = FFreedFirst + FFreedCount;
  if (FFreedCount == 0)
    return String();
  return FFreedText.substr(FFreedHead, FFreedText.size() - FFreedHead - 1);
}

void TZolGUISessions::ResetFreedSessionsList() {
  if (!FNodeMode)
    return;
  ZolLockGuard g(FLockCS);
  // Ids leave only from the front, so the reported ones still kept are the oldest.
  while (FFreedCount > 0 && FFreedFirst < FFreedReportEnd)
    dropOldestFreed();
  FFreedReportEnd = FFreedFirst;
}

// ---------------------------------------------------------------------------------------------
// TZolGUICacheEraser

void TZolGUICacheEraser::AddFile(const String& FileName) {
  if (!plat::Trim(FileName).empty())
    AddEraseJob("#" + FileName);
}

void TZolGUICacheEraser::AddFolder(const String& Folder) {
  if (!plat::Trim(Folder).empty())
    AddEraseJob("@" + Folder);
}

void TZolGUICacheEraser::AddSession(const String& SessionId) {
  // An empty job would read as none.
  if (!SessionId.empty())
    AddEraseJob(SessionId);
}

void TZolGUICacheEraser::AddEraseJob(const String& Job) {
  bool wasEmpty = false;
  {
    // Counted with the list, before the eraser can take the job: counted after, the eraser's
    // count of it could come first, and the count would pass below zero and miss its peak.
    ZolLockGuard g(FCS);
    wasEmpty = FJobsList.empty();
    FJobsList.push_back(Job);
    countJobs(1);
  }
  if (wasEmpty)
    FEvent.SetEvent();
}

String TZolGUICacheEraser::GetNextJob() {
  String job;
  {
    ZolLockGuard g(FCS);
    if (FJobsList.empty())
      return String();
    job = std::move(FJobsList.front());
    FJobsList.pop_front();
    countJobs(-1);
  }
  return job;
}

void TZolGUICacheEraser::countJobs(int Change) {
  if (FServer && FServer->ServerStats())
    FServer->ServerStats()->AddStat(stFoldersInGarbage, Change);
}

void TZolGUICacheEraser::Stop() {
  Terminate();
  FEvent.SetEvent();
  while (!Suspended() && !FDone)
    plat::Sleep(kPollStep);
}

void TZolGUICacheEraser::Execute() {
  DoneMark done(FDone);
  SetZolServerInstance(FServer);
  int count = 0;
  int erasedSinceRelease = 0;
  while (!Terminated()) {
    try {
      const String job = GetNextJob();
      if (job.empty()) {
        count = 0;
        // A session's id stays reserved, and its job queued, until its folder is gone: small
        // blocks that outlive the session by seconds, scattered over the pages it used, which
        // the purge round could not give back while they lived. After many, the heap is given
        // back once more; a few pin too little to be worth the walk.
        if (erasedSinceRelease >= kEraserReleaseCount) {
          plat::ReleaseFreeHeap();
          erasedSinceRelease = 0;
        }
        FEvent.WaitFor(kEraserIdleWait);
        continue;
      }
      if (job[0] == '#') {
        const String fileName = job.substr(1);
        if (::unlink(plat::ToNativePath(fileName).c_str()) != 0) {
          const int error = errno;
          if (FLogger)
            FLogger->AddLog(ClassName(), "Error deleting file: \"" + fileName +
                                             "\" [OS Error:" + std::to_string(error) + "]");
        }
        continue;
      }
      count += eraseFolderJob(job);
      ++erasedSinceRelease;
      // Large erasures leave the disk to others now and then.
      if (count > kEraserThrottleCount) {
        FEvent.WaitFor(kEraserThrottlePause);
        count = 0;
      }
    } catch (...) {
      if (FLogger)
        FLogger->AddLog(ClassName(), exceptionText(std::current_exception()));
      if (!Terminated())
        FEvent.WaitFor(kEraserErrorPause);
    }
  }
}

int TZolGUICacheEraser::eraseFolderJob(const String& Job) {
  if (Job[0] == '@')
    return EmptyFolder(plat::IncludeTrailingPathDelimiter(Job.substr(1)), true, FLogger, 0);
  int count = 0;
  // An id job names a folder right below the cache root. Without a full cache root an id would
  // name a folder relative to wherever the process runs.
  if (plat::ToNativePath(FGlobalCacheRoot).starts_with('/') && ZolIsSessionIdName(Job))
    count = EmptyFolder(FGlobalCacheRoot + Job + "/", true, FLogger, 0);
  if (FOwner && FOwner->Sessions())
    FOwner->Sessions()->RemoveIdFromList(Job);
  return count;
}

// ---------------------------------------------------------------------------------------------
// TZolSessionWorkerThread

bool TZolSessionWorkerThread::PushEvent(TExtObject* Object, const String& EventName) {
  ManagedSession* session = FAttachedSession.load();
  {
    ZolLockGuard g(FThrdLock);
    FEventQ.push_back(TZolSessionEvent{EventName, Object});
    if (Suspended())
      Start();
    else
      WakeupThread();
  }
  return session ? session->SleepSession() : false;
}

bool TZolSessionWorkerThread::PopEvent(TZolSessionEvent& Event) {
  ZolLockGuard g(FThrdLock);
  if (FEventQ.empty())
    return false;
  Event = FEventQ.front();
  FEventQ.pop_front();
  return true;
}

void TZolSessionWorkerThread::DisposeSessionQueue() {
  ZolLockGuard g(FThrdLock);
  FEventQ.clear();
}

bool TZolSessionWorkerThread::CheckThread(bool Silent) const {
  const bool own = plat::GetCurrentThreadId() == FMyThreadID.load();
  if (!own && !Silent)
    throw plat::Exception("TZolSessionWorkerThread: Can not call this method from a different thread.\r"
                          "Synchronous operations must be performed in ZolGUI event handlers.");
  return own;
}

String TZolSessionWorkerThread::SessionId() const {
  ManagedSession* session = FAttachedSession.load();
  return session ? session->SessionId() : String();
}

bool TZolSessionWorkerThread::ProcessEvent() {
  CheckThread(false);
  if (Terminated() || !FActive)
    plat::Abort();
  TZolSessionEvent event;
  const bool hasEvent = PopEvent(event);
  ManagedSession* session = FAttachedSession.load();
  if (!session)
    throw plat::Exception("Attached Session is nil.");
  if (!hasEvent) {
    session->WakeupSession();
    if (FActive)
      SleepThread();
    return false;
  }
  session->RunInThreadScope([&] {
    struct Nesting {
      std::atomic<int32_t>& Level;
      explicit Nesting(std::atomic<int32_t>& L) : Level(L) { ++Level; }
      ~Nesting() { --Level; }
    } nesting(FProcessBusy);
    try {
      if (event.FObject)
        session->TExtThread::ObjectHandler(event.FObject, event.FEvent);
    } catch (const plat::EAbort&) {
    } catch (const plat::Exception& e) {
      session->OnError(&e, String());
    } catch (...) {
      session->OnError(nullptr, plat::DescribeException(std::current_exception()).Message);
    }
  });
  return true;
}

void TZolSessionWorkerThread::Execute() {
  DoneMark done(FDone);
  FMyThreadID = plat::GetCurrentThreadId();
  SetZolServerInstance(FServer);
  while (!Terminated()) {
    ++FThrdBusy;
    try {
      ProcessEvent();
    } catch (const plat::EAbort&) {
    } catch (...) {
      reportException(std::current_exception());
      FEvent.WaitFor(kWorkerErrorPause);
    }
    if (Terminated()) {
      --FThrdBusy;
      break;
    }
    returnToPool();
    --FThrdBusy;
    SleepThread();
  }
}

void TZolSessionWorkerThread::reportException(std::exception_ptr E) {
  // Reporting must not end the worker.
  try {
    if (ManagedSession* session = FAttachedSession.load())
      session->AddException(this, E, "Unhandled Exception: TZolSessionWorkerThread.Execute()");
    else if (FServer)
      FServer->HandleException(this, E, "Fatal Exception: TZolSessionWorkerThread.Execute()", true);
  } catch (...) {
  }
}

void TZolSessionWorkerThread::returnToPool() {
  if (!FLink)
    return;
  std::lock_guard g(FLink->Lock);
  if (FLink->Manager && !Terminated())
    FLink->Manager->ReleaseWorker(this);
}

void TZolSessionWorkerThread::Destroy() {
  Terminate();
  WakeupThread();
  DisposeSessionQueue();
  inherited::Destroy();
}

// ---------------------------------------------------------------------------------------------
// TZolGUISessionManager

void TZolGUISessionManager::Create(TZolGUIServerModule* Server) {
  inherited::Create(false);
  // Purge rounds, the eraser and the connection threads that end give the free heap back;
  // middle-sized answers and files come from the heap instead of a mapping each.
  plat::MapOnlyLargeBlocks();
  FOwner = Server;
  FNodeMode = Server && Server->NodeMode();
  FLink = std::make_unique<WorkerLink>();
  FLink->Manager = this;

  FSessions = plat::NewObject<TZolGUISessions>();
  FSessions->SetOwner(this);
  FSessions->SetNodeId(Server ? Server->NodeId() : -1);
  FSessions->Init();
  if (Server)
    Server->SetSessionList(FSessions);

  FPoolSize = Server ? Server->ServerLimits()->ThreadPoolSize() : 250;
  FMaxNestedWaits = std::max(0, Server ? Server->ServerLimits()->MaxNestedWaits()
                                       : TZolGUIServerLimits::kDefaultMaxNestedWaits);
  FStackSize = std::max(kWorkerStackFloor, kWorkerStackBase + size_t(FMaxNestedWaits) * kStackPerNestedWait);

  FCacheEraser = plat::NewObject<TZolGUICacheEraser>(true);
  FCacheEraser->FOwner = this;
  FCacheEraser->FServer = Server;
  FCacheEraser->FGlobalCacheRoot =
      Server ? plat::IncludeTrailingPathDelimiter(Server->GetGlobalCachePath()) : "";
  FCacheEraser->FLogger = Server ? Server->Logger() : nullptr;
  FCacheEraser->SetPriority(plat::tpLower);
  FCacheEraser->Start();
}

void TZolGUISessionManager::Execute() {
  DoneMark done(FDone);
  InitializeServerInstance();
  while (!Terminated()) {
    try {
      // The heap keeps what freed sessions held (and each connection thread has an arena of its
      // own), so resident memory would stay at its peak: a round that freed sessions gives the
      // free pages back.
      if (FSessions && !Terminated() && FSessions->PurgeStaleSessions() > 0)
        plat::ReleaseFreeHeap();
    } catch (...) {
      HandleException(std::current_exception(), "Execute");
    }
    FWaitEvent.WaitFor(kPurgeInterval);
  }
}

void TZolGUISessionManager::Destroy() {
  InitializeServerInstance();
  Log("Terminating Session manager.", kManagerSource);
  // From here on, waits for requests and workers, a purge round's included, end when the bound
  // has run out.
  FShutdownDeadline = uint64_t(clockNow()) + TZolGUIServerModule::kShutdownWaitMs;
  if (FCacheEraser) {
    Log("Stopping Cache Eraser...", kManagerSource);
    FCacheEraser->Stop();
    Log("Cache Eraser Stopped.", kManagerSource);
  }
  Terminate();
  FWaitEvent.SetEvent();
  FPoolEvent.SetEvent();
  plat::Sleep(10);
  if (!Suspended() && !FDone) {
    Log("Waiting for session manager thread...", kManagerSource);
    while (!FDone)
      plat::Sleep(kPollStep);
    Log("Session manager thread terminated.", kManagerSource);
  }
  if (FOwner && FSessions && FOwner->SessionList() == FSessions)
    FOwner->SetSessionList(nullptr);
  plat::FreeAndNil(FSessions);
  Log("Destroying Worker Threads.", kManagerSource);
  DestroyWorkerThreads();
  if (FLink) {
    {
      std::lock_guard g(FLink->Lock);
      FLink->Manager = nullptr;
    }
    // Workers still running hold the link; it goes with the process.
    if (FTotalThreads.load() > 0)
      (void)FLink.release();
  }
  plat::FreeAndNil(FCacheEraser);
  Log("Session manager terminated.", kManagerSource);
  inherited::Destroy();
}

bool TZolGUISessionManager::waitUntil(const std::function<bool()>& Done, uint32_t Step) {
  while (!Done()) {
    const uint64_t deadline = FShutdownDeadline.load();
    if (deadline != 0 && uint64_t(clockNow()) >= deadline)
      return Done();
    ++FWaitPolls;
    plat::Sleep(Step);
  }
  return true;
}

bool TZolGUISessionManager::waitSessionIdle(ManagedSession* Session) {
  if (!waitUntil([Session] { return Session->BusyCount() <= 0; }, kPollStep)) {
    Log("A request was still running in a session after " +
            std::to_string(TZolGUIServerModule::kShutdownWaitMs) + " ms; the session is left in place.",
        kManagerSource);
    return false;
  }
  return DetachSessionWorker(Session, true);
}

String TZolGUISessionManager::StatusStr() {
  int64_t process = 0, internal = 0, processPeak = 0, internalPeak = 0;
  if (TZolGUIServerResources* resources = FOwner ? FOwner->ServerResources() : nullptr) {
    process = resources->ProcessMemoryUsed();
    internal = resources->MemoryUsed();
    processPeak = resources->PeakProcessMemoryUsed();
    internalPeak = resources->PeakMemoryUsed();
  }
  return "count=" + std::to_string(FSessions ? FSessions->Count() : 0) +
         ";purged=" + (IsPurged() ? "true" : "false") + ";mem_process=" + std::to_string(process) +
         ";mem_internal=" + std::to_string(internal) + ";mem_process_peak=" + std::to_string(processPeak) +
         ";mem_internal_peak=" + std::to_string(internalPeak);
}

void TZolGUISessionManager::AddPurgedFile(const String& FileName) {
  if (FCacheEraser)
    FCacheEraser->AddFile(FileName);
}

void TZolGUISessionManager::AddPurgedFolder(const String& Folder) {
  if (FCacheEraser)
    FCacheEraser->AddFolder(Folder);
}

void TZolGUISessionManager::AddPurgedSessionFolder(const String& SessionId) {
  if (FCacheEraser)
    FCacheEraser->AddSession(SessionId);
}

uint32_t TZolGUISessionManager::poolWaitMs() const {
  const int64_t ajaxTimeout = FOwner ? FOwner->AjaxTimeout() : 30000;
  return uint32_t(std::clamp<int64_t>(ajaxTimeout - 2000, 1, 20000));
}

TZolSessionWorkerThread* TZolGUISessionManager::GetSessionWorker(ManagedSession* Session) {
  for (;;) {
    TZolSessionWorkerThread* worker = nullptr;
    bool mayCreate = false;
    bool reported = false;
    try {
      {
        ZolLockGuard g(FSMLock);
        if (TZolSessionWorkerThread* attached = Session->FWorker.load())
          return attached;
        for (size_t i = FSessionThreadPool.size(); i-- > 0;)
          if (!FSessionThreadPool[i]->FLocked) {
            worker = FSessionThreadPool[i];
            FSessionThreadPool.erase(FSessionThreadPool.begin() + std::ptrdiff_t(i));
            FPooledThreads = int32_t(FSessionThreadPool.size());
            break;
          }
        if (!worker && (FPoolSize == 0 || FPoolSize > FTotalThreads.load())) {
          ++FTotalThreads;
          mayCreate = true;
        }
      }
      if (mayCreate) {
        try {
          worker = plat::NewObject<TZolSessionWorkerThread>(true, FStackSize);
          worker->FLink = FLink.get();
          worker->FServer = FOwner;
        } catch (...) {
          --FTotalThreads;
          reported = true;
          HandleException(std::current_exception(), "TZolSessionWorkerThread.Create");
          throw;
        }
      }
      if (worker) {
        ZolLockGuard g(FSMLock);
        Session->FWorker = worker;
        Session->ResetEvent();
        worker->FActive = true;
        worker->FAttachedSession = Session;
        worker->FRunning = true;
        ++FRunningThreads;
        AssignThreadStats();
        return worker;
      }
    } catch (...) {
      if (!reported)
        HandleException(std::current_exception(), "Fatal Error: TZolGUISessionManager.GetSessionWorker");
      throw;
    }
    if (Terminated())
      plat::Abort();
    if (FPoolEvent.WaitFor(poolWaitMs()) == plat::wrTimeout)
      throw plat::Exception("TZolGUISessionManager.GetSessionWorker: Unable to create more worker threads.");
  }
}

void TZolGUISessionManager::ReleaseWorker(TZolSessionWorkerThread* Worker) {
  {
    ZolLockGuard g(FSMLock);
    detachLocked(Worker);
  }
  FPoolEvent.SetEvent();
}

// Under the pool lock, so that what is published last is what the counters hold.
void TZolGUISessionManager::AssignThreadStats() {
  if (!FOwner || !FOwner->ServerStats())
    return;
  ZolLockGuard g(FSMLock);
  FOwner->ServerStats()->AssignThreadStat(stSessionsTotalThreads, FTotalThreads.load());
  FOwner->ServerStats()->AssignThreadStat(stSessionsActiveThreads, FRunningThreads.load());
  FOwner->ServerStats()->AssignThreadStat(stSessionsPooledThreads, FPooledThreads.load());
}

// Whoever comes first, the worker at the end of its round or a session that is ending, puts the
// worker back; the other finds it done.
void TZolGUISessionManager::detachLocked(TZolSessionWorkerThread* Worker) {
  if (!Worker->FRunning.exchange(false))
    return;
  --FRunningThreads;
  FSessionThreadPool.push_back(Worker);
  FPooledThreads = int32_t(FSessionThreadPool.size());
  Worker->DisposeSessionQueue();
  Worker->FActive = false;
  AssignThreadStats();
  if (ManagedSession* session = Worker->FAttachedSession.exchange(nullptr)) {
    session->FWorker = nullptr;
    session->WakeupSession();
  }
  Worker->FEvent.ResetEvent();
}

bool TZolGUISessionManager::DetachSessionWorker(ManagedSession* Session, bool Wait) {
  TZolSessionWorkerThread* worker = nullptr;
  {
    ZolLockGuard g(FSMLock);
    worker = Session->FWorker.load();
    if (!worker)
      return true;
    worker->FActive = false;
    // Asked by a handler on the worker itself: it cannot wait for itself, and the network
    // thread must sleep on until the handler is done. Inactive, the worker ends any wait still
    // under the handler and goes back at the end of its round.
    if (worker->CheckThread(true))
      return true;
    // Not inside a round (not started, or asleep until its first event): nothing of the
    // session runs on it, so it goes back at once.
    if (worker->FThrdBusy.load() == 0) {
      detachLocked(worker);
      worker = nullptr;
    } else {
      worker->FLocked = Wait;
      worker->WakeupThread();
      Session->WakeupSession();
    }
  }
  if (!worker) {
    FPoolEvent.SetEvent();
    return true;
  }
  if (!Wait)
    return true;
  const bool released = waitUntil([Session] { return Session->FWorker.load() == nullptr; }, kPollStep);
  {
    ZolLockGuard g(FSMLock);
    worker->FLocked = false;
  }
  if (!released)
    Log("A session's worker was still busy after " + std::to_string(TZolGUIServerModule::kShutdownWaitMs) +
            " ms; the session is left in place.",
        kManagerSource);
  return released;
}

void TZolGUISessionManager::DestroyWorkerThreads() {
  try {
    if (!waitUntil([this] { return FRunningThreads.load() <= 0; }, kPollStep))
      Log("Worker threads still running after " + std::to_string(TZolGUIServerModule::kShutdownWaitMs) +
              " ms: " + std::to_string(FRunningThreads.load()) + "; they are left running.",
          kManagerSource);
    std::vector<TZolSessionWorkerThread*> idle;
    {
      ZolLockGuard g(FSMLock);
      idle.swap(FSessionThreadPool);
      FPooledThreads = 0;
    }
    for (TZolSessionWorkerThread* worker : idle)
      destroyWorker(worker);
    AssignThreadStats();
  } catch (...) {
    HandleException(std::current_exception(), "DestroyWorkerThreads");
  }
}

void TZolGUISessionManager::destroyWorker(TZolSessionWorkerThread* Worker) {
  Worker->Terminate();
  Worker->WakeupThread();
  if (!Worker->Suspended() && !waitUntil([Worker] { return Worker->FDone.load(); }, 1)) {
    Log("A worker thread did not end; it is left running.", kManagerSource);
    return;
  }
  Worker->Free();
  --FTotalThreads;
  FPoolEvent.SetEvent();
}

void TZolGUISessionManager::Log(const String& Message, const String& Source) {
  if (FOwner && FOwner->Logger())
    FOwner->Logger()->AddLog(Source, Message);
}

void TZolGUISessionManager::LogError(std::exception_ptr E, const String& Source) {
  const String message = exceptionText(E);
  Log(Source.empty() ? message : Source + ":" + message, kManagerSource);
}

void TZolGUISessionManager::HandleException(std::exception_ptr E, const String& Source) {
  LogError(E, Source);
  if (FOwner)
    FOwner->HandleException(this, E, kManagerSource, true);
}

void TZolGUISessionManager::InitializeServerInstance() {
  SetZolServerInstance(FOwner);
}

} // namespace zol
