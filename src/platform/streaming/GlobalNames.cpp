/*
 * Provides the process-wide lock on the component name space, each thread's stack of loading
 * phases, the list of global component finders and the test of whether a root name is free. The
 * lock is a mutex plus one condition variable; every state change that can release a waiter calls
 * notify_all. Loading phases are thread_local, so no locking is needed for them. The finder list
 * is guarded by its own shared_mutex, separate from the name-space lock.
 */
#include "platform/streaming/GlobalNames.h"

#include <algorithm>
#include <memory>
#include <shared_mutex>

namespace plat {

// --- TMultiReadExclusiveWriteSynchronizer ---

void TMultiReadExclusiveWriteSynchronizer::BeginRead() {
  std::unique_lock lock(FLock);
  // The writer's own reads go to FWriterReads rather than FReaders; otherwise the wait below would
  // block on the caller's own write.
  if (FWriteDepth > 0 && FWriter == std::this_thread::get_id()) {
    ++FWriterReads;
    return;
  }
  FChanged.wait(lock, [this] { return FWriteDepth == 0; });
  ++FReaders;
}

void TMultiReadExclusiveWriteSynchronizer::EndRead() {
  std::unique_lock lock(FLock);
  if (FWriteDepth > 0 && FWriter == std::this_thread::get_id() && FWriterReads > 0) {
    --FWriterReads;
    return;
  }
  // The FReaders > 0 test keeps an unmatched EndRead from driving the count negative.
  if (FReaders > 0 && --FReaders == 0)
    FChanged.notify_all();
}

void TMultiReadExclusiveWriteSynchronizer::BeginWrite() {
  std::unique_lock lock(FLock);
  if (FWriteDepth > 0 && FWriter == std::this_thread::get_id()) {
    ++FWriteDepth;
    return;
  }
  FChanged.wait(lock, [this] { return FWriteDepth == 0 && FReaders == 0; });
  FWriter = std::this_thread::get_id();
  FWriteDepth = 1;
}

void TMultiReadExclusiveWriteSynchronizer::EndWrite() {
  std::unique_lock lock(FLock);
  // An EndWrite from a thread that is not the writer, or with no write held, is ignored.
  if (FWriteDepth == 0 || FWriter != std::this_thread::get_id())
    return;
  if (--FWriteDepth == 0) {
    FWriter = std::thread::id();
    // Any writer reads still open are dropped along with the outermost write, so the next writer
    // starts from zero.
    FWriterReads = 0;
    FChanged.notify_all();
  }
}

TMultiReadExclusiveWriteSynchronizer& GlobalNameSpace() {
  static TMultiReadExclusiveWriteSynchronizer sync;
  return sync;
}

// --- Loading phases ---

namespace {

// Each list sits behind a unique_ptr, so a pointer from GlobalLoaded stays valid while inner
// phases grow the outer vector.
thread_local std::vector<std::unique_ptr<std::vector<TComponent*>>> tLoadingPhases;

std::shared_mutex gFindersLock;
std::vector<TFindGlobalComponent>& finders() {
  static std::vector<TFindGlobalComponent> list;
  return list;
}

} // namespace

void BeginGlobalLoading() {
  tLoadingPhases.push_back(std::make_unique<std::vector<TComponent*>>());
}

void NotifyGlobalLoading() {
  if (tLoadingPhases.empty())
    return;
  // Loaded may start further reads that add to the list, so it is walked by index.
  std::vector<TComponent*>& loaded = *tLoadingPhases.back();
  for (size_t i = 0; i < loaded.size(); ++i)
    loaded[i]->Loaded();
}

void EndGlobalLoading() {
  if (!tLoadingPhases.empty())
    tLoadingPhases.pop_back();
}

std::vector<TComponent*>* GlobalLoaded() {
  return tLoadingPhases.empty() ? nullptr : tLoadingPhases.back().get();
}

// --- Global components ---

void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
  std::unique_lock lock(gFindersLock);
  finders().push_back(Proc);
}

void UnregisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
  std::unique_lock lock(gFindersLock);
  auto& list = finders();
  // Searching from the back removes only the latest registration of Proc; std::next(it).base() is
  // the forward iterator to that same element.
  auto it = std::find(list.rbegin(), list.rend(), Proc);
  if (it != list.rend())
    list.erase(std::next(it).base());
}

TComponent* FindGlobalComponent(const String& Name) {
  // The list is copied under the shared lock so the finders run without it, and a finder may
  // register or unregister without deadlock.
  std::vector<TFindGlobalComponent> list;
  {
    std::shared_lock lock(gFindersLock);
    list = finders();
  }
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (TComponent* found = (*it)(Name))
      return found;
  return nullptr;
}

std::atomic<TIsUniqueGlobalNameProc> IsUniqueGlobalComponentNameProc{nullptr};

bool IsUniqueGlobalComponentName(const String& Name) {
  if (TIsUniqueGlobalNameProc proc = IsUniqueGlobalComponentNameProc.load())
    return proc(Name);
  return FindGlobalComponent(Name) == nullptr;
}

} // namespace plat
