#pragma once
// The process-wide name space that component reading works in: the lock that serializes reads
// against renames, the loading phases that defer Loaded until a whole group of roots is read,
// the finders of global components (forms, data modules) by name, and the test of whether a
// root's name is free.
#include "platform/rtl/Component.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

// Many readers or one writer; the writer may enter again and may also read. A thread holding
// only a read lock must not ask for the write lock.
class TMultiReadExclusiveWriteSynchronizer {
public:
  void BeginRead();
  void EndRead();
  void BeginWrite();
  void EndWrite();

private:
  std::mutex FLock;
  std::condition_variable FChanged;
  int FReaders = 0;
  std::thread::id FWriter;
  int FWriteDepth = 0;
  int FWriterReads = 0; // reads taken by the writer thread while it writes
};

TMultiReadExclusiveWriteSynchronizer& GlobalNameSpace();

// Holds the name space for writing for its lifetime.
class TGlobalNameSpaceWriteGuard {
public:
  TGlobalNameSpaceWriteGuard() { GlobalNameSpace().BeginWrite(); }
  ~TGlobalNameSpaceWriteGuard() { GlobalNameSpace().EndWrite(); }
  TGlobalNameSpaceWriteGuard(const TGlobalNameSpaceWriteGuard&) = delete;
  TGlobalNameSpaceWriteGuard& operator=(const TGlobalNameSpaceWriteGuard&) = delete;
};

// Loading phases of the calling thread: between BeginGlobalLoading and EndGlobalLoading the
// components that readers finish are collected instead of told Loaded at once;
// NotifyGlobalLoading tells them. Phases nest.
void BeginGlobalLoading();
void NotifyGlobalLoading();
void EndGlobalLoading();
// The collecting list of the innermost phase, null outside phases.
std::vector<TComponent*>* GlobalLoaded();

// Finders of global components by name; the last registered is asked first.
using TFindGlobalComponent = TComponent* (*)(const String& Name);
void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc);
void UnregisterFindGlobalComponentProc(TFindGlobalComponent Proc);
TComponent* FindGlobalComponent(const String& Name);

// Decides whether a root's name is free; without a procedure, when no global component has it.
using TIsUniqueGlobalNameProc = bool (*)(const String& Name);
extern std::atomic<TIsUniqueGlobalNameProc> IsUniqueGlobalComponentNameProc;
bool IsUniqueGlobalComponentName(const String& Name);

} // namespace plat
