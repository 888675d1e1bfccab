#pragma once
// The server's recursive lock and its tick-interval test. The lock costs one atomic operation
// to enter and one to leave while nobody else wants it; only a contending thread sleeps, on a
// semaphore that the releasing owner hands on.
#include "platform/rtl/Component.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Stream.h"
#include "platform/rtti/TypInfo.h"
#include "platform/sys/SyncObjs.h"
#include "platform/sys/Threads.h"

#include <atomic>
#include <cstdint>
#include <exception>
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
  // The holder's nested locks plus the threads queued for the lock: lets a test see that a
  // contender has queued, since a queued thread waits for the holder's last unlock and nothing
  // else.
  int32_t LockCount() const { return m_counter.load(); }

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

// What lays the framework's browser-side libraries out, as an operator is told to run it: the
// install script of the source tree the program was built from, by its full path while it is
// there.
std::string zolGUIFrameworkInstallStep();

// The message of an exception, for a log line or an answer; "Unknown exception" for one that
// carries none.
std::string exceptionText(std::exception_ptr E);

// Whether E says that the server could not store a file: the system refused to make or write
// a file or folder (whatever its reason: a folder the disk could not take is missing too), or
// refused another file step because the disk is full or read-only or writing is not permitted.
bool zolIsStorageFailure(std::exception_ptr E);
// The text a user is shown for E: its message, but for a storage failure a plain sentence, since
// the message names the server's folders (the log keeps it).
std::string zolUserErrorText(std::exception_ptr E);

PLAT_ENUM(TZolCompressionLevel, zcNone, zcFastest, zcDefault, zcMax, zcLevel1, zcLevel2, zcLevel3, zcLevel4,
          zcLevel5, zcLevel6, zcLevel7, zcLevel8, zcLevel9)
PLAT_ENUM(TZolCompressionOption, coResponseText, coTextFilesOnly)
using TZolCompressionOptions = plat::TSet<TZolCompressionOption>;

// What the browser's Accept-Encoding allows: gzip, and gzip or deflate at all.
struct TZolCompressFlags {
  bool UseGzip = false;
  bool CanCompress = false;
};

// How answers and files are compressed for the browser: the settings the server module
// publishes as Compression, the compression itself, and the byte totals from which the
// statistics take the average compression rate (any thread).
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

  // Fills Flags from the request's Accept-Encoding; a coding the browser gives the weight 0
  // counts as refused. Answers CanCompress.
  bool InitCompress(TZolCompressFlags& Flags, const std::string& AcceptEncoding) const;
  // Enabled, a level other than zcNone and a browser that takes a coding.
  bool DoCompression(const TZolCompressFlags& Flags) const;
  // The body for a file: compressed (Encoding "gzip" or "deflate", gzip first) when
  // CompressesFile holds; else the file itself
  // (Encoding empty). The file is read piece by piece; one larger than kMaxInMemoryCompression
  // is compressed into a temporary file that is deleted with the stream. The caller owns the
  // stream, which stands at its start.
  plat::TStream* CompressFileStream(const TZolCompressFlags& Flags, const std::string& FileName,
                                    std::string& Encoding, const std::string& Mime);
  // Whether CompressFileStream compresses a file of the type Mime for this browser: the type must
  // be compressible (plat::isCompressibleMimeType) with coTextFilesOnly.
  bool CompressesFile(const TZolCompressFlags& Flags, const std::string& Mime) const;
  // The coding Flags choose: "gzip" or "deflate".
  static std::string CodingName(const TZolCompressFlags& Flags);
  // The zlib level (0 to 9, -1 for zlib's default) that Level stands for.
  int ZlibLevel() const;
  // Writes the file compressed in CodingName(Flags) at ZlibLevel() onto Dest; counts nothing.
  void CompressFileTo(const TZolCompressFlags& Flags, const std::string& FileName, plat::TStream& Dest);
  // The same for bytes already in memory; without DoCompression they are copied as they are.
  plat::TMemoryStream* CompressText(const TZolCompressFlags& Flags, const std::string& Text,
                                    std::string& Encoding);
  void AddTraffic(int64_t In, int64_t Out);
  // Bytes sent as they are.
  void AddExtraBytes(int64_t N);
  void CalcAvg();
  void SetAvgCompression(double& Value);
  // 1 - bytes out / bytes in over everything counted so far.
  double AvgCompression();

  static constexpr int64_t kMaxInMemoryCompression = 4 * 1024 * 1024;

private:
  // Compresses Source from its position onto Dest, which is then rewound; Encoding names the
  // coding.
  void compress(const TZolCompressFlags& Flags, plat::TStream& Source, int64_t SourceSize,
                plat::TStream& Dest, std::string& Encoding);

  TZolCompressionLevel FCompLevel = zcMax;
  bool FEnabled = true;
  TZolCompressionOptions FOptions{coResponseText, coTextFilesOnly};
  int32_t FMinTextSize = 512;
  // Every answer adds to the totals, so they are atomics rather than a lock that all request
  // threads would queue on.
  std::atomic<double> FAvgCompress{0};
  std::atomic<int64_t> FTotIn{0};
  std::atomic<int64_t> FTotOut{0};
};

// A file stream that can take its file with it: with AutoDeleteFile the file is deleted once
// the stream has closed it, so that a temporary answer leaves nothing behind.
class TZolFileStream : public plat::TFileStream {
  PLAT_CLASS(TZolFileStream, plat::TFileStream)
public:
  bool AutoDeleteFile() const { return FAutoDeleteFile; }
  void SetAutoDeleteFile(bool Value) { FAutoDeleteFile = Value; }

protected:
  void Destroy() override;

private:
  bool FAutoDeleteFile = false;
};

} // namespace zol
