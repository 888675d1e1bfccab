#pragma once
// Every live browser session of the server and the threads that serve them: the session list
// with its ids, look-up and purge; the manager thread that purges stale sessions every five
// seconds; the cache eraser that deletes what ended sessions leave on disk; and the pool of
// worker threads that run the events of sessions with synchronous operations.
#include "bridge/ExtWend.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/SyncObjs.h"
#include "platform/sys/Threads.h"
#include "server/session_routes.h"
#include "server/zolGUIServerUtils.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zol {

class TZolGUIServerModule;
class TZolGUISessionManager;
class TZolGUISessions;
class TZolLogger;
class TZolSessionWorkerThread;

// A session as the session list, its purge and the worker pool see it: the requests inside it,
// its last access and time-out, its freeze for removal, the worker it is attached to and the
// event its network thread sleeps on while that worker runs. The session class derives from it
// and gives it the rest of what the router tells a new session (InitRoute).
class ManagedSession : public TExtThread, public IZolRoutedSession {
  PLAT_CLASS(ManagedSession, TExtThread)
public:
  void CreateInitialized(plat::TObject* AOwner, const String& SessionID, const String& RemoteIP) override;

  // Requests inside the session. Creation and GetSession count one in; whoever ends the request
  // counts it out. A busy session is never purged.
  int32_t BusyCount() const { return FBusy.load(); }
  void IncBusy() { ++FBusy; }
  int32_t ReleaseBusy() override { return --FBusy; }

  // Milliseconds; the purge reads it from its own thread, so it is changed only through here.
  int32_t SessionTimeout() const;
  void SetSessionTimeout(int32_t Value);
  // The session becomes stale N seconds from now and can no longer be kept alive: neither a
  // request nor the time-out event refreshes a frozen session.
  void TerminateAfterSecs(int32_t Seconds);
  bool Frozen() const { return FFrozen.load(); }
  // Idle longer than the time-out at Now, a reading of the interval clock. A scan that judges
  // several sessions reads the clock once and judges them all at that time: read again for each,
  // a clock that moves on during the scan (a stalled thread, a jump) would find a younger session
  // older than one looked at before it.
  bool IsStale(int64_t Now) const;
  bool IsStale() const;
  // Milliseconds of the interval clock from the last access to Now, or to the present.
  int64_t IdleTime(int64_t Now) const;
  int64_t IdleTime() const;

  bool SessionAjaxInited() const { return FSessionAjaxInited.load(); }
  void SetSessionAjaxInited(bool Value) { FSessionAjaxInited = Value; }
  bool ServerMonitor() const { return FServerMonitor.load(); }
  void SetServerMonitor(bool Value) { FServerMonitor = Value; }

  // The secret the session gives its browser, made with the session, and the cookie that
  // carries it.
  const String& Secret() const { return FSecret; }
  String SecretCookieName() const { return ZolSecretCookieName(SessionId()); }
  bool HoldsSecret(const plat::TIdHTTPRequestInfo* Request) const override;
  bool FirstRefusalFrom(const std::string& Address) override;
  // Restarts the idle time, unless frozen.
  void RefreshAccess() override;

  // The worker serving the session's events, if one is attached.
  TZolSessionWorkerThread* Worker() const { return FWorker.load(); }
  // The network thread of the session sleeps on this event while the worker runs its events.
  void ResetEvent() { FEvent.ResetEvent(); }
  bool SleepSession() { return FEvent.WaitFor() == plat::wrSignaled; }
  void WakeupSession() { FEvent.SetEvent(); }
  // Takes the worker off the session; with Wait, returns once the worker no longer touches the
  // session. False when that did not happen within the shutdown bound.
  bool DetachWorker(bool Wait);

  virtual bool GetTerminated() = 0;
  bool Terminated() { return GetTerminated(); }
  // Records an exception raised on the session's worker outside its event handlers.
  virtual void AddException(plat::TObject* Sender, std::exception_ptr E, const String& Message) = 0;
  // Runs Work with the session as the calling thread's current session, restoring the previous
  // one afterwards, also when Work raises.
  virtual void RunInThreadScope(const std::function<void()>& Work);

protected:
  // Runs the main module's OnSessionTimeout (with the session current) and answers true, or
  // answers false when there is no main module or no handler.
  virtual bool DoSessionTimeout(int32_t& ExtendTimeOut);
  void Destroy() override;

private:
  friend class TZolGUISessions;
  friend class TZolGUISessionManager;

  // Takes ExtendTimeOut as the new time-out and restarts the idle time, unless frozen.
  bool extendTimeout(int32_t ExtendTimeOut);

  std::atomic<int32_t> FBusy{0};
  std::atomic<bool> FFrozen{false};
  std::atomic<bool> FSessionAjaxInited{false};
  std::atomic<bool> FServerMonitor{false};
  mutable std::mutex FTimeLock; // guards FSessionTimeout, FLastTimeStamp and FLastAccess
  int64_t FLastAccess = 0;      // interval clock, milliseconds
  std::atomic<TZolSessionWorkerThread*> FWorker{nullptr}; // not owned: the pool owns its workers
  plat::TSyncEvent FEvent{false, false};
  String FSecret;
  std::mutex FRefusalLock;                   // guards FRefusedFrom
  std::vector<String> FRefusedFrom;          // addresses whose refusal was logged; a few at most
  TZolGUISessionManager* FManager = nullptr; // not owned; the manager outlives its sessions
  bool FPurgePending = false;                // guarded by the list's index lock
};

// The server-wide list of sessions: creation with unique ids, look-up by id, counting, the
// purge of stale sessions and, in node mode, the ids freed since the front server last asked.
// The router reaches it, and the parts of the manager it needs, through IZolSessionList.
class TZolGUISessions : public plat::TObject, public IZolSessionList {
  PLAT_CLASS(TZolGUISessions, plat::TObject)
public:
  virtual void Create() {}
  // Called once the owner and the node id are set.
  void Init();

  void Lock() override { FLockCS.Lock(); }
  void Unlock() override { FLockCS.Unlock(); }

  TZolGUISessionManager* Owner() const { return FOwner; }
  void SetOwner(TZolGUISessionManager* Value) { FOwner = Value; }
  int32_t NodeId() const { return FNodeId; }
  void SetNodeId(int32_t Value) { FNodeId = Value; }

  // A new random id: Len characters of the id alphabet, the time, and the node when there is one.
  String GetSessionString(int Len) const;
  // A new session of SessionClass with a fresh id, counted busy for the request creating it.
  ManagedSession* zolCreateUniqueSession(const String& RemoteIP, plat::TClass SessionClass) override;
  ManagedSession* zolCreateSession(const String& RemoteIP, const String& SessionId,
                                   plat::TClass SessionClass);
  // The session with exactly this id (from RemoteIP unless that is empty), counted busy; null
  // when there is none.
  ManagedSession* GetSession(const String& SessionId, const String& RemoteIP) override;
  bool QuerySession(const String& SessionId);
  void PurgeSessionById(const String& SessionId) override;
  void PurgeSessionByIP(const String& Address) override;
  // Answers how many sessions the round freed.
  size_t PurgeStaleSessions();
  void RemoveIdFromList(const String& SessionId);
  // Whether an id is still reserved: handed out, and its cache folder not yet erased.
  bool SessionIdReserved(const String& SessionId);
  void Clear();

  int Count() override;
  int ShadowSessionCount(const String& Address) override;
  bool EndOldestShadowSession(const String& Address, int64_t MinIdle) override;
  String AllSessionsList() override;
  String FreedSessionsList() override;
  void ResetFreedSessionsList() override;
  // The manager's; a list without one is never purged and has no status.
  bool IsPurged() const override;
  void SetIsPurged(bool Value) override;
  String StatusStr() override;
  // Read access for a caller that holds Lock().
  const std::vector<ManagedSession*>& SessionList() const { return FSessionsList; }

  // The most freed ids kept for a front server that does not come to fetch them.
  static constexpr size_t kMaxFreedSessions = 10000;

protected:
  void Destroy() override;

private:
  // Schedules the removal of every session that Matches the trimmed Key; nothing for an empty Key.
  void terminateMatching(const String& Key,
                         const std::function<bool(ManagedSession*, const String&)>& Matches);
  // Puts the session into the list and the id index (the caller holds the list lock and the
  // index lock exclusive).
  void linkSession(ManagedSession* Session);
  // Takes the session out of the list and the id index (the caller holds the list lock and the
  // index lock exclusive).
  void unlinkSession(ManagedSession* Session);
  // Gives back the room of the list and the id index that far fewer sessions than they hold
  // no longer need (the caller holds the list lock and the index lock exclusive).
  void shrinkIndexes();
  // The sessions whose id equals Id without regard to case, in list order; null for none
  // (the caller holds the index lock).
  const std::vector<ManagedSession*>* sessionsWithId(const String& Id) const;
  // In node mode, notes the id for the front server (the caller holds the list lock).
  void recordFreed(ManagedSession* Session);
  // Frees a session that is out of the list; false when it had to be left alone.
  bool freeSession(ManagedSession* Session);
  // Whether the time-out event keeps the stale session alive.
  bool keptByTimeoutEvent(ManagedSession* Session);
  void settlePurge(const std::vector<ManagedSession*>& Decided);
  void processStatus();

  TZolGUISessionManager* FOwner = nullptr; // not owned: the manager owns the list
  int32_t FNodeId = -1;
  bool FDestroying = false;
  bool FNodeMode = false;
  std::vector<ManagedSession*> FSessionsList; // owned, in order of creation
  // The same sessions by lower-case id, so that a request finds its session without a walk
  // through the list. Sessions made directly with an id may share it: each key keeps its
  // sessions in list order. Changed together with FSessionsList, under FLockCS and FIndexLock.
  std::unordered_map<String, std::vector<ManagedSession*>> FSessionsById;
  std::unordered_set<String> FSessionIdList; // lower-case: ids compare without regard to case
  // The freed ids, oldest first, each followed by ';', in one block of text from FFreedHead on:
  // thousands of small strings, each made while other sessions lived around it, would pin the
  // heap pages those sessions used long after they went. Ids are numbered in the order they
  // were freed; FFreedFirst is the number of the oldest kept, and the last report held the ids
  // numbered below FFreedReportEnd. All guarded by FLockCS.
  String FFreedText;
  size_t FFreedHead = 0;
  size_t FFreedCount = 0;
  uint64_t FFreedFirst = 0;
  uint64_t FFreedReportEnd = 0;
  // Forgets the oldest freed id kept.
  void dropOldestFreed();
  TZolCriticalSection FIdListCS;
  TZolCriticalSection FLockCS;
  // Look-ups, one per request, read the id index under this lock shared, without FLockCS; so
  // they neither wait for each other nor for those who walk the list. The id index and the
  // sessions' purge marks change only under FLockCS and this lock exclusive (taken in that
  // order), so either lock is enough to read them. Whoever decides to end a session checks its
  // busy count under this lock exclusive, and a look-up counts a request in under it shared:
  // a session is never ended while a request it let in is inside.
  mutable std::shared_mutex FIndexLock;
  // A look-up that meets a session whose time-out event is running waits for the purge to
  // settle it.
  std::mutex FSettleLock;
  std::condition_variable FSettled;
  uint64_t FSettleCount = 0; // guarded by FSettleLock
};

// Deletes, on a thread of low priority, what ended sessions leave on disk: single files,
// whole folders, and the cache folders of sessions, whose ids it then releases.
class TZolGUICacheEraser : public plat::TThread {
  PLAT_CLASS(TZolGUICacheEraser, plat::TThread)
public:
  void AddFile(const String& FileName);
  void AddFolder(const String& Folder);
  void AddSession(const String& SessionId);
  void AddEraseJob(const String& Job);
  String GetNextJob();
  // Ends the thread and waits until it has.
  void Stop();

protected:
  void Execute() override;

private:
  friend class TZolGUISessionManager;
  int eraseFolderJob(const String& Job);
  // Keeps the server's count of what waits to be erased.
  void countJobs(int Change);

  String FGlobalCacheRoot;
  TZolLogger* FLogger = nullptr;           // not owned: the server module's
  TZolGUISessionManager* FOwner = nullptr; // not owned: the manager owns the eraser
  TZolGUIServerModule* FServer = nullptr;  // not owned
  std::deque<String> FJobsList;
  TZolCriticalSection FCS;
  plat::TSyncEvent FEvent{false, false};
  std::atomic<bool> FDone{false};
};

// How workers reach the manager that made them. The manager cuts the link when it ends; a
// worker it had to leave running then finds nobody to return to, and the link stays for it.
struct WorkerLink {
  std::mutex Lock;
  TZolGUISessionManager* Manager = nullptr; // guarded by Lock
};

// One event waiting for a worker.
struct TZolSessionEvent {
  String FEvent;
  TExtObject* FObject = nullptr; // not owned: the session's proxy
};

// A pooled thread that runs the event handlers of one session at a time, while the network
// thread that received the event sleeps. A handler that waits for the browser lets that thread
// go with what has been written so far and runs the session's next events here meanwhile.
class TZolSessionWorkerThread : public plat::TThread {
  PLAT_CLASS(TZolSessionWorkerThread, plat::TThread)
public:
  // Network thread: queues the event, wakes the worker and sleeps until the worker lets go.
  bool PushEvent(TExtObject* Object, const String& EventName);
  bool PopEvent(TZolSessionEvent& Event);
  // Worker thread: runs the next queued event and answers true; without one, lets the network
  // thread go, sleeps until woken and answers false.
  bool ProcessEvent();
  void WakeupThread() { FEvent.SetEvent(); }
  void SleepThread() { FEvent.WaitFor(); }
  void DisposeSessionQueue();
  // How deeply event handlers are nested on this worker.
  int32_t BusyLevel() const { return FProcessBusy.load(); }
  // Whether the worker is inside a round: from taking up the session's events until it is back
  // in the pool. Between rounds it sleeps and touches nothing but itself.
  bool InRound() const { return FThrdBusy.load() > 0; }
  bool CheckThread(bool Silent) const;
  String SessionId() const;
  ManagedSession* AttachedSession() const { return FAttachedSession.load(); }

protected:
  void Execute() override;
  void Destroy() override;

private:
  friend class TZolGUISessionManager;
  void reportException(std::exception_ptr E);
  void returnToPool();

  std::atomic<ManagedSession*> FAttachedSession{nullptr}; // not owned
  plat::TSyncEvent FEvent{false, false};
  std::atomic<bool> FLocked{false}; // a session is waiting for it to let go; not handed out
  std::atomic<bool> FActive{false};
  std::atomic<bool> FRunning{false}; // attached and counted as running
  std::atomic<bool> FDone{false};
  WorkerLink* FLink = nullptr;            // not owned: shared by the manager and its workers
  TZolGUIServerModule* FServer = nullptr; // not owned
  TZolCriticalSection FThrdLock;          // guards FEventQ
  std::atomic<int32_t> FThrdBusy{0};
  std::atomic<int32_t> FProcessBusy{0};
  std::deque<TZolSessionEvent> FEventQ;
  std::atomic<plat::TThreadID> FMyThreadID{0};
};

// The thread that purges stale sessions every five seconds. It owns the session list, the
// cache eraser and the pool of session workers; the server module makes it after reading its
// settings and frees it at shutdown, which ends every session.
class TZolGUISessionManager : public plat::TThread {
  PLAT_CLASS(TZolGUISessionManager, plat::TThread)
public:
  virtual void Create(TZolGUIServerModule* Server);

  TZolGUIServerModule* Server() const { return FOwner; }
  TZolGUISessions* Sessions() const { return FSessions; }
  bool IsPurged() const { return FIsPurged.load(); }
  void SetIsPurged(bool Value) { FIsPurged = Value; }
  int32_t MaxPoolSize() const { return FPoolSize; }
  // The blocking waits a session may nest, as read at start: the workers' stacks are sized for it.
  int32_t MaxNestedWaits() const { return FMaxNestedWaits; }
  size_t WorkerStackSize() const { return FStackSize; }
  bool NodeMode() const { return FNodeMode; }
  String StatusStr();

  void AddPurgedFile(const String& FileName);
  void AddPurgedFolder(const String& Folder);
  void AddPurgedSessionFolder(const String& SessionId);

  // The worker pool.
  TZolSessionWorkerThread* GetSessionWorker(ManagedSession* Session);
  void ReleaseWorker(TZolSessionWorkerThread* Worker);
  // False when Wait was asked for and the worker still used the session when the shutdown
  // bound ran out.
  bool DetachSessionWorker(ManagedSession* Session, bool Wait);
  void DestroyWorkerThreads();
  // Publishes the three thread counters to the server's statistics.
  void AssignThreadStats();
  int32_t TotalThreads() const { return FTotalThreads.load(); }
  int32_t RunningThreads() const { return FRunningThreads.load(); }
  int32_t PooledThreads() const { return FPooledThreads.load(); }
  // Polls so far in which a bounded wait (for a request to leave a session, for a worker to let
  // go of one or to end) found it not done yet: once this grows, the manager is waiting.
  uint64_t WaitPolls() const { return FWaitPolls.load(); }

  void Log(const String& Message, const String& Source);
  void LogError(std::exception_ptr E, const String& Source);
  void HandleException(std::exception_ptr E, const String& Source);
  void InitializeServerInstance();

protected:
  void Execute() override;
  void Destroy() override;

private:
  friend class TZolGUISessions;
  // Polls Done every Step ms until it holds; once the shutdown has begun, no longer than its
  // bound. Answers Done's last answer.
  bool waitUntil(const std::function<bool()>& Done, uint32_t Step);
  // Waits for the requests inside the session to leave, then takes its worker off; false when
  // the shutdown bound ran out first.
  bool waitSessionIdle(ManagedSession* Session);
  // Takes the worker off its session and back into the pool (the caller holds FSMLock).
  void detachLocked(TZolSessionWorkerThread* Worker);
  void destroyWorker(TZolSessionWorkerThread* Worker);
  uint32_t poolWaitMs() const;

  TZolGUISessions* FSessions = nullptr;       // owned
  TZolGUICacheEraser* FCacheEraser = nullptr; // owned
  std::atomic<bool> FDone{false};
  bool FNodeMode = false;
  plat::TSyncEvent FPoolEvent{false, false};
  plat::TSyncEvent FWaitEvent{false, false};
  TZolGUIServerModule* FOwner = nullptr; // not owned: the module owns the manager
  size_t FStackSize = 0;
  int32_t FPoolSize = 250;
  int32_t FMaxNestedWaits = 0;
  std::atomic<int32_t> FPooledThreads{0};
  std::atomic<int32_t> FTotalThreads{0};
  std::atomic<int32_t> FRunningThreads{0};
  TZolCriticalSection FSMLock;
  std::vector<TZolSessionWorkerThread*> FSessionThreadPool; // idle workers, owned
  std::atomic<bool> FIsPurged{false};
  std::unique_ptr<WorkerLink> FLink; // released at shutdown to workers that are still running
  std::atomic<uint64_t> FShutdownDeadline{0};
  std::atomic<uint64_t> FWaitPolls{0};
};

} // namespace zol
