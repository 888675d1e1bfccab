#pragma once
// Byte streams: the abstract stream with its buffer and copy helpers, and the memory, byte,
// text and file streams built on it. Sizes and positions are 64-bit byte counts.
#include "platform/rtl/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

using TBytes = std::vector<uint8_t>;

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };
using enum TSeekOrigin;

// The abstract stream. Read and Write move up to Count bytes and answer how many moved;
// ReadBuffer and WriteBuffer insist on all of them.
class TStream : public TObject {
  PLAT_CLASS(TStream, TObject)
public:
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  // Answers the new position, or -1 when the stream cannot move there.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }
  virtual int64_t Size();
  // Streams of fixed size ignore a new size.
  virtual void SetSize(int64_t NewSize);

  // EReadError / EWriteError when fewer than Count bytes move.
  void ReadBuffer(void* Buffer, int64_t Count);
  void WriteBuffer(const void* Buffer, int64_t Count);

  // Copies Count bytes from Source's position; Count 0 copies the whole of Source from its
  // start. EReadError when Source runs out first.
  int64_t CopyFrom(TStream* Source, int64_t Count);

protected:
  // Raises the error of a short ReadBuffer or WriteBuffer; a stream that knows more (its file,
  // the system's reason) says so.
  [[noreturn]] virtual void RaiseTransferError(bool Writing);
};

// A stream over a growable block of memory. Writing past the end grows it; a gap left by
// seeking beyond the end reads as zero bytes.
class TMemoryStream : public TStream {
  PLAT_CLASS(TMemoryStream, TStream)
public:
  virtual void Create() {}

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return int64_t(FData.size()); }
  void SetSize(int64_t NewSize) override;

  // The stream's bytes; valid until the size changes.
  uint8_t* Memory() { return FData.data(); }
  const uint8_t* Memory() const { return FData.data(); }
  void Clear();

  // Replace the content with the whole of Stream (from its start) or of the file.
  void LoadFromStream(TStream* Stream);
  void LoadFromFile(const String& FileName);
  void SaveToStream(TStream* Stream);
  void SaveToFile(const String& FileName);

protected:
  TBytes FData;
  int64_t FPosition = 0;
};

// A memory stream that starts from a byte array and hands its bytes back as one.
class TBytesStream : public TMemoryStream {
  PLAT_CLASS(TBytesStream, TMemoryStream)
public:
  void Create() override {}
  void Create(const TBytes& ABytes);

  const TBytes& Bytes() const { return FData; }
};

// A memory stream of UTF-8 text. The position is a byte position.
class TStringStream : public TBytesStream {
  PLAT_CLASS(TStringStream, TBytesStream)
public:
  using TBytesStream::Create;
  void Create(const String& AString);

  String DataString() const { return String(FData.begin(), FData.end()); }
  // Up to Count bytes from the position, fewer at the end.
  String ReadString(int64_t Count);
  void WriteString(const String& AString);
};

// Open modes of a file stream. The share flags are accepted for compatibility; POSIX files
// are not locked against other openers.
constexpr uint16_t fmCreate = 0xFF00;
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;

// A stream over an open file descriptor, closed when the stream is freed. fmCreate makes
// or empties the file and opens it for reading and writing.
class TFileStream : public TStream {
  PLAT_CLASS(TFileStream, TStream)
public:
  // EFCreateError / EFOpenError with the system's reason when the file cannot be opened; a
  // short ReadBuffer or WriteBuffer names the file and the reason too.
  // Rights are the permission bits of a created file, before the umask.
  virtual void Create(const String& AFileName, uint16_t Mode, uint32_t Rights);
  void Create(const String& AFileName, uint16_t Mode) { Create(AFileName, Mode, 0666); }

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  // EStreamError with the system's reason when the file cannot be resized.
  void SetSize(int64_t NewSize) override;

  const String& FileName() const { return FFileName; }
  int Handle() const { return FHandle; }

protected:
  void Destroy() override;
  // The error names the file and the system's reason for the last short read or write.
  [[noreturn]] void RaiseTransferError(bool Writing) override;

private:
  String FFileName;
  int FHandle = -1;
  int FLastError = 0; // errno of the last read or write that stopped short, 0 at the end of the file
};

} // namespace plat
