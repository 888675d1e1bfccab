#pragma once
// The server's recursive lock and its tick-interval test. The lock costs one atomic operation
// to enter and one to leave while nobody else wants it; only a contending thread sleeps, on a
// semaphore that the releasing owner hands on.
#include "platform/rtl/Component.h"
#include "platform/rtl/Set.h"
#include "platform/rtti/TypInfo.h"
#include "platform/sys/SyncObjs.h"
#include "platform/sys/Threads.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace zol {

class TZolCriticalSection {
public:
  TZolCriticalSection() = default;
  TZolCriticalSection(const TZolCriticalSection&) = delete;
  TZolCriticalSection& operator=(const TZolCriticalSection&) = delete;

  void Lock();
  void Unlock();
  void Enter() { Lock(); }
  void Leave() { Unlock(); }

private:
  // Kept on a cache line of its own, so that the lock's traffic does not slow whatever
  // happens to be stored next to it.
  alignas(64) std::atomic<int32_t> m_counter{0};
  plat::TSemaphore m_semaphore{0, 1};
  // Read by contenders, written only by the holder.
  std::atomic<plat::TThreadID> m_owner{0};
  int32_t m_recursion = 0; // touched only by the holder
};

// Holds a lock of the server's kind (anything with Lock and Unlock) for one scope.
template <class L> class ZolLockGuard {
public:
  explicit ZolLockGuard(L& Lock) : FLock(Lock) { FLock.Lock(); }
  ~ZolLockGuard() { FLock.Unlock(); }
  ZolLockGuard(const ZolLockGuard&) = delete;
  ZolLockGuard& operator=(const ZolLockGuard&) = delete;

private:
  L& FLock;
};

// Whether Interval milliseconds of the tick count have passed since LastTick (always when
// LastTick is 0); if so LastTick moves to now. Any thread may call it on a shared LastTick.
bool zolGetTimePassed(uint32_t& LastTick, uint32_t Interval);

// The folder that holds the framework's browser-side folders (the versioned Ext JS, framework
// and theme folders), with a trailing delimiter: the environment variable ZOLGUI_HOME when set,
// else the web folder of the source tree the program was built from when it exists, else "".
std::string zolGUIGetFrameworkDefaultRoot();

PLAT_ENUM(TZolCompressionLevel, zcNone, zcFastest, zcDefault, zcMax, zcLevel1, zcLevel2, zcLevel3, zcLevel4,
          zcLevel5, zcLevel6, zcLevel7, zcLevel8, zcLevel9)
PLAT_ENUM(TZolCompressionOption, coResponseText, coTextFilesOnly)
using TZolCompressionOptions = plat::TSet<TZolCompressionOption>;

// How answers and files are compressed for the browser: the settings the server module
// publishes as Compression.
class TZolHTTPCompression : public plat::TPersistent {
  PLAT_CLASS(TZolHTTPCompression, plat::TPersistent)
public:
  virtual void Create() {}

  TZolCompressionLevel Level() const { return FCompLevel; }
  void SetLevel(TZolCompressionLevel Value) { FCompLevel = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  TZolCompressionOptions Options() const { return FOptions; }
  void SetOptions(TZolCompressionOptions Value) { FOptions = Value; }
  // Answers must be longer than this many characters to be compressed.
  int32_t MinTextSize() const { return FMinTextSize; }
  void SetMinTextSize(int32_t Value) { FMinTextSize = Value; }

  void Assign(plat::TPersistent* Source) override;

private:
  TZolCompressionLevel FCompLevel = zcMax;
  bool FEnabled = true;
  TZolCompressionOptions FOptions{coResponseText, coTextFilesOnly};
  int32_t FMinTextSize = 512;
};

} // namespace zol
