/*
 * Implements the stream family. TStream builds its buffered, checked transfers, its size and its
 * copy on the virtual Read, Write and Seek, and raises when a transfer comes up short.
 * TMemoryStream keeps its bytes in FData with the position FPosition; TBytesStream and
 * TStringStream fill that vector in their construction step. TFileStream maps the same calls onto
 * a POSIX file descriptor and keeps the errno of its last failed transfer in FLastError, so that
 * its error can name both the file and the system's reason.
 */
#include "platform/rtl/Stream.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

PLAT_IMPLEMENT_CLASS(TStream, TObject)
PLAT_IMPLEMENT_CLASS(TMemoryStream, TStream)
PLAT_IMPLEMENT_CLASS(TBytesStream, TMemoryStream)
PLAT_IMPLEMENT_CLASS(TStringStream, TBytesStream)
PLAT_IMPLEMENT_CLASS(TFileStream, TStream)

namespace {

// CopyFrom's buffer is this size at most; a smaller copy allocates only Count bytes.
constexpr int64_t kCopyBufferSize = 64 * 1024;
// Larger transfers go to the system in pieces of this size.
constexpr int64_t kMaxIoChunk = int64_t(1) << 30;

// Frees a stream made inside a function, also when that function raises.
class StreamGuard {
public:
  explicit StreamGuard(TStream* s) : FStream(s) {}
  // NewObject either returns a constructed stream or raises before the guard exists, so the guard
  // never holds null.
  ~StreamGuard() { FStream->Free(); }
  StreamGuard(const StreamGuard&) = delete;
  StreamGuard& operator=(const StreamGuard&) = delete;
  TStream* get() const { return FStream; }

private:
  TStream* FStream;
};

// The target of a seek, or -1 when it would lie before the start or overflow.
int64_t seekTarget(int64_t base, int64_t offset) {
  int64_t target;
  if (__builtin_add_overflow(base, offset, &target) || target < 0)
    return -1;
  return target;
}

// Moves up to Count bytes through the system call Op in pieces, resuming after signals;
// answers how many moved, which is short at the end of the file or on an error. Error gets the
// system's error number of a failed call, else 0.
template <class Byte, class Op> int64_t transfer(Byte* buffer, int64_t count, int& error, Op op) {
  int64_t done = 0;
  error = 0;
  while (done < count) {
    ssize_t n = op(buffer + done, size_t(std::min(count - done, kMaxIoChunk)));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      error = errno;
    if (n <= 0)
      break;
    done += n;
  }
  return done;
}

} // namespace

// ---- TStream

int64_t TStream::Size() {
  // Saves the position, seeks to the end to learn the size, and seeks back, so the caller's
  // position is unchanged.
  int64_t pos = Seek(0, soCurrent);
  int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(int64_t) {}

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  // A Count of 0 never calls Read; any short transfer raises.
  if (Count != 0 && Read(Buffer, Count) != Count)
    RaiseTransferError(false);
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count)
    RaiseTransferError(true);
}

void TStream::RaiseTransferError(bool Writing) {
  if (Writing)
    throw EWriteError("Stream write error");
  throw EReadError("Stream read error");
}

// A Count of 0 or less means the whole source: it is rewound and Size bytes are copied. For an
// empty source the buffer has no bytes, the loop never runs, and the answer is 0. A source shorter
// than Count raises from ReadBuffer.
int64_t TStream::CopyFrom(TStream* Source, int64_t Count) {
  if (Count <= 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  int64_t result = Count;
  std::vector<uint8_t> buffer(size_t(std::min(Count, kCopyBufferSize)));
  while (Count > 0) {
    int64_t n = std::min(Count, int64_t(buffer.size()));
    Source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    Count -= n;
  }
  return result;
}

// ---- TMemoryStream

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
  // A position at or past the end, which Seek allows, reads nothing.
  int64_t n = std::min(Count, Size() - FPosition);
  if (n <= 0)
    return 0;
  std::memcpy(Buffer, FData.data() + FPosition, size_t(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0)
    return 0;
  // A position plus count that overflows writes nothing. A write past the end grows the vector
  // through SetSize first, which can raise.
  int64_t end = seekTarget(FPosition, Count);
  if (end < 0)
    return 0;
  if (end > Size())
    SetSize(end);
  std::memcpy(FData.data() + FPosition, Buffer, size_t(Count));
  FPosition = end;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  // A target before the start leaves the position unchanged and answers -1; a target past the end
  // is accepted.
  int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : Size();
  int64_t target = seekTarget(base, Offset);
  if (target >= 0)
    FPosition = target;
  return target;
}

// Allocation failures become EStreamError. The position is clamped, so position 100 after
// SetSize(40) becomes 40.
void TMemoryStream::SetSize(int64_t NewSize) {
  if (NewSize < 0)
    throw EStreamError("Invalid stream size");
  try {
    FData.resize(size_t(NewSize));
  } catch (const std::bad_alloc&) {
    throw EStreamError("Out of memory while expanding memory stream");
  } catch (const std::length_error&) {
    throw EStreamError("Out of memory while expanding memory stream");
  }
  FPosition = std::min(FPosition, NewSize);
}

void TMemoryStream::Clear() {
  // Swapping with an empty vector releases the capacity as well as the bytes.
  TBytes().swap(FData);
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  // Loading from itself does nothing. Otherwise the source is rewound, FData is sized to the
  // source's full length, and the bytes are read straight into it.
  if (Stream == this)
    return;
  Stream->SetPosition(0);
  int64_t count = Stream->Size();
  SetSize(count);
  Stream->ReadBuffer(FData.data(), count);
}

void TMemoryStream::LoadFromFile(const String& FileName) {
  // The guard frees the file even when LoadFromStream raises.
  StreamGuard file(NewObject<TFileStream>(FileName, uint16_t(fmOpenRead | fmShareDenyWrite)));
  LoadFromStream(file.get());
}

void TMemoryStream::SaveToStream(TStream* Stream) {
  // Writes every byte, whatever the current position.
  Stream->WriteBuffer(FData.data(), Size());
}

void TMemoryStream::SaveToFile(const String& FileName) {
  // fmCreate truncates an existing file.
  StreamGuard file(NewObject<TFileStream>(FileName, fmCreate));
  SaveToStream(file.get());
}

// ---- TBytesStream, TStringStream

void TBytesStream::Create(const TBytes& ABytes) {
  FData = ABytes;
}

void TStringStream::Create(const String& AString) {
  FData.assign(AString.begin(), AString.end());
}

// Reads up to Count bytes from the position; answers empty text at or past the end.
String TStringStream::ReadString(int64_t Count) {
  String result;
  int64_t n = std::min(Count, Size() - FPosition);
  if (n > 0) {
    result.resize(size_t(n));
    Read(result.data(), n);
  }
  return result;
}

void TStringStream::WriteString(const String& AString) {
  WriteBuffer(AString.data(), int64_t(AString.size()));
}

// ---- TFileStream

void TFileStream::Create(const String& AFileName, uint16_t Mode, uint32_t Rights) {
  FFileName = AFileName;
  // The whole fmCreate pattern must be present, not just any bit of it. Rights go to open as the
  // new file's mode bits.
  if ((Mode & fmCreate) == fmCreate) {
    FHandle = ::open(AFileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, mode_t(Rights));
    if (FHandle < 0) {
      const int err = errno;
      throw EFCreateError("Cannot create file \"" + AFileName + "\". " + SysErrorMessage(err), err);
    }
    return;
  }
  // The low two bits of Mode index kAccess. The value 3 selects nothing, and EINVAL is then the
  // reported error.
  int err = EINVAL;
  static const int kAccess[] = {O_RDONLY, O_WRONLY, O_RDWR};
  if ((Mode & 3) < 3) {
    FHandle = ::open(AFileName.c_str(), kAccess[Mode & 3] | O_CLOEXEC);
    // errno is read at once, before fstat or close can change it.
    err = errno;
    // A folder opens for reading on POSIX, but it is no file to stream.
    struct stat st;
    if (FHandle >= 0 && ::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(FHandle);
      FHandle = -1;
      err = EISDIR;
    }
  }
  if (FHandle < 0)
    throw EFOpenError("Cannot open file \"" + AFileName + "\". " + SysErrorMessage(err), err);
}

void TFileStream::Destroy() {
  // The handle is set to -1 so a later close is never attempted on it.
  if (FHandle >= 0)
    ::close(FHandle);
  FHandle = -1;
  inherited::Destroy();
}

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
  // FLastError from this transfer is what the file's RaiseTransferError reports. At end of file it
  // stays 0, so the message carries no system text.
  return transfer(static_cast<uint8_t*>(Buffer), Count, FLastError,
                  [this](uint8_t* p, size_t n) { return ::read(FHandle, p, n); });
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
  return transfer(static_cast<const uint8_t*>(Buffer), Count, FLastError,
                  [this](const uint8_t* p, size_t n) { return ::write(FHandle, p, n); });
}

void TFileStream::RaiseTransferError(bool Writing) {
  String message =
      String(Writing ? "Stream write error" : "Stream read error") + " on file \"" + FFileName + "\"";
  if (FLastError != 0)
    message += ". " + SysErrorMessage(FLastError);
  if (Writing)
    throw EWriteError(message, FLastError);
  throw EReadError(message, FLastError);
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  // int(Origin) selects SEEK_SET, SEEK_CUR or SEEK_END in that order; a failure answers lseek's
  // -1.
  return ::lseek(FHandle, off_t(Offset), kWhence[int(Origin)]);
}

// As the platform does, the position moves to the new end.
void TFileStream::SetSize(int64_t NewSize) {
  // A negative size is reported as EINVAL without calling ftruncate.
  if (NewSize < 0 || ::ftruncate(FHandle, off_t(NewSize)) != 0) {
    int err = NewSize < 0 ? EINVAL : errno;
    throw EStreamError("Cannot change the size of file \"" + FFileName + "\". " + SysErrorMessage(err), err);
  }
  Seek(NewSize, soBeginning);
}

} // namespace plat
