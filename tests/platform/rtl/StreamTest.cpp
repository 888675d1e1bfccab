/*
 * Tests the stream classes: memory, string, bytes and file streams. Most checks run twice through
 * forEachStreamKind, once on a memory stream and once on a file stream in a fresh temporary
 * folder, so both kinds must agree on positions, sizes, zero-filled gaps and short reads. The
 * remaining tests pin down the exact messages and system error numbers of EReadError, EWriteError,
 * EFOpenError and EFCreateError. Objects come from NewObject and go back through Free, which the
 * Owned pointer does at scope end.
 */
#include "platform/rtl/Stream.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace plat;

namespace {

// Deleter for unique_ptr that ends an object with Free instead of delete, matching objects made by
// NewObject.
struct FreeObject {
  void operator()(TObject* o) const { o->Free(); }
};
template <class T> using Owned = std::unique_ptr<T, FreeObject>;
template <class T, class... A> Owned<T> make(A&&... args) {
  return Owned<T>(NewObject<T>(std::forward<A>(args)...));
}

// Returns the whole stream from offset 0 and leaves the position at the end; on an empty stream it
// reads nothing and returns "".
std::string readAll(TStream* s) {
  s->SetPosition(0);
  std::string out(size_t(s->Size()), '\0');
  s->ReadBuffer(out.data(), int64_t(out.size()));
  return out;
}

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
public:
  TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern buffer must be writable and
    // end in exactly those six characters.
    std::string pattern = (std::filesystem::temp_directory_path() / "zolstreamXXXXXX").string();
    FPath = ::mkdtemp(pattern.data());
  }
  // Removes the folder and everything under it, so files a test leaves behind need no cleanup.
  ~TempDir() { std::filesystem::remove_all(FPath); }
  std::string operator/(const std::string& name) const { return FPath + "/" + name; }
  const std::string& path() const { return FPath; }

private:
  std::string FPath;
};

// Runs the same checks on a memory stream and on a file stream.
void forEachStreamKind(const std::function<void(TStream*)>& check) {
  {
    SCOPED_TRACE("memory");
    check(make<TMemoryStream>().get());
  }
  {
    SCOPED_TRACE("file");
    TempDir dir;
    // The temporary stream is freed at the end of this statement, closing the file before dir is
    // removed at the end of the block.
    check(make<TFileStream>(dir / "s.bin", fmCreate).get());
  }
}

} // namespace

TEST(Stream, PositionsSeeksAndSizes) {
  forEachStreamKind([](TStream* s) {
    s->WriteBuffer("hello world", 11);
    EXPECT_EQ(s->Position(), 11);
    EXPECT_EQ(s->Size(), 11);
    // Seek returns the new position: 11 - 5 = 6, then 6 - 1 = 5, then 2 from the start.
    EXPECT_EQ(s->Seek(-5, soEnd), 6);
    EXPECT_EQ(s->Seek(-1, soCurrent), 5);
    EXPECT_EQ(s->Seek(2, soBeginning), 2);
    char buf[4] = {};
    EXPECT_EQ(s->Read(buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "llo");
    // A seek before the start fails and leaves the position.
    EXPECT_EQ(s->Seek(-1, soBeginning), -1);
    // The three bytes read after seeking to 2 moved the position to 5.
    EXPECT_EQ(s->Position(), 5);

    // Reading past the end gives what is there; writing past it grows the stream and the
    // gap reads as zero bytes.
    s->SetPosition(20);
    EXPECT_EQ(s->Read(buf, 1), 0);
    EXPECT_EQ(s->Size(), 11);
    s->WriteBuffer("!", 1);
    // Writing one byte at offset 20 gives size 21; offsets 11 to 19 form the nine zero bytes
    // checked below.
    EXPECT_EQ(s->Size(), 21);
    EXPECT_EQ(readAll(s), std::string("hello world") + std::string(9, '\0') + "!");

    s->SetSize(5);
    EXPECT_EQ(s->Size(), 5);
    EXPECT_EQ(readAll(s), "hello");
    // Growing from 5 to 8 bytes after truncation does not bring back the old bytes; the three new
    // ones read as zero.
    s->SetSize(8);
    EXPECT_EQ(readAll(s), std::string("hello") + std::string(3, '\0'));
  });
}

TEST(Stream, ShortTransfersRaise) {
  forEachStreamKind([](TStream* s) {
    s->WriteBuffer("abc", 3);
    s->SetPosition(1);
    char buf[8];
    try {
      // From position 1 only two of the three bytes remain, so ReadBuffer raises instead of
      // returning a short count.
      s->ReadBuffer(buf, 3);
      FAIL() << "no exception";
    } catch (const EReadError& e) {
      // A file's end is no system error: the file is named, without a reason.
      auto* file = dynamic_cast<TFileStream*>(s);
      EXPECT_EQ(e.Message,
                file ? "Stream read error on file \"" + file->FileName() + "\"" : "Stream read error");
      EXPECT_EQ(e.OSError, 0);
    }
    s->SetPosition(0);
    s->ReadBuffer(buf, 0); // nothing asked, nothing to fail
    // A negative count reads nothing and returns 0 rather than raising.
    EXPECT_EQ(s->Read(buf, -1), 0);
  });
}

TEST(Stream, WriteBufferRaisesWhenTheStreamTakesNothing) {
  TempDir dir;
  // Creates an empty file and frees the stream at once, closing it before it is reopened
  // read-only.
  make<TFileStream>(dir / "ro.txt", fmCreate).reset();
  auto s = make<TFileStream>(dir / "ro.txt", fmOpenRead);
  try {
    s->WriteBuffer("x", 1);
    FAIL() << "no exception";
  } catch (const EWriteError& e) {
    // The system's reason follows the file name after ". "; EBADF is the error for writing to a
    // file opened only for reading.
    EXPECT_EQ(e.Message, "Stream write error on file \"" + (dir / "ro.txt") + "\". Bad file descriptor");
    EXPECT_EQ(e.OSError, EBADF);
  }
}

// A full disk: the device that is always full refuses every write with the system's reason.
TEST(Stream, AWriteToAFullDeviceNamesTheFileAndTheReason) {
  // Opening /dev/full with fmOpenWrite succeeds; only the write fails, with ENOSPC.
  auto s = make<TFileStream>("/dev/full", fmOpenWrite);
  try {
    s->WriteBuffer("x", 1);
    FAIL() << "no exception";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message, "Stream write error on file \"/dev/full\". No space left on device");
    EXPECT_EQ(e.OSError, ENOSPC);
    EXPECT_STREQ(e.ClassName(), "EWriteError");
    // The copy that Raise throws keeps the number.
    try {
      // If Raise threw anything other than an EStreamError, the exception would escape and the
      // test would fail.
      e.Raise();
    } catch (const EStreamError& again) {
      EXPECT_EQ(again.OSError, ENOSPC);
    }
  }
}

TEST(Stream, AMemoryStreamsErrorsCarryNoSystemReason) {
  auto s = make<TMemoryStream>();
  try {
    // A negative size is refused by the stream itself, so no system error number is set.
    s->SetSize(-1);
    FAIL() << "no exception";
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message, "Invalid stream size");
    EXPECT_EQ(e.OSError, 0);
  }
}

TEST(Stream, MemoryStreamShrinkKeepsPositionWithinSize) {
  auto s = make<TMemoryStream>();
  s->WriteBuffer("0123456789", 10);
  s->SetSize(4);
  // After ten bytes the position was 10; shrinking to 4 pulls it back to the new end.
  EXPECT_EQ(s->Position(), 4);
  s->SetPosition(2);
  s->SetSize(6);
  EXPECT_EQ(s->Position(), 2);
  // Memory gives the raw buffer: the first four bytes survive and the two bytes added by growing
  // read as zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->Memory()), 6),
            std::string("0123") + std::string(2, '\0'));
  EXPECT_THROW(s->SetSize(-1), EStreamError);
  s->Clear();
  EXPECT_EQ(s->Size(), 0);
  EXPECT_EQ(s->Position(), 0);
}

TEST(Stream, CopyFrom) {
  auto src = make<TStringStream>("0123456789");
  auto dst = make<TMemoryStream>();
  src->SetPosition(3);
  // Copies four bytes from position 3, "3456", and leaves the source at 3 + 4 = 7.
  EXPECT_EQ(dst->CopyFrom(src.get(), 4), 4);
  EXPECT_EQ(readAll(dst.get()), "3456");
  EXPECT_EQ(src->Position(), 7);

  // Count 0 copies the whole source from its start, wherever it stands.
  auto all = make<TMemoryStream>();
  EXPECT_EQ(all->CopyFrom(src.get(), 0), 10);
  EXPECT_EQ(readAll(all.get()), "0123456789");

  src->SetPosition(8);
  // From position 8 only two bytes remain, fewer than the five asked for, so the copy raises
  // EReadError.
  EXPECT_THROW(dst->CopyFrom(src.get(), 5), EReadError);

  // Larger than one copy buffer.
  std::string big(200000, '\0');
  for (size_t i = 0; i < big.size(); ++i)
    big[i] = char(i * 7);
  auto bigSrc = make<TStringStream>(big);
  auto bigDst = make<TMemoryStream>();
  bigDst->CopyFrom(bigSrc.get(), 0);
  EXPECT_EQ(readAll(bigDst.get()), big);
}

TEST(Stream, StringAndBytesStreams) {
  auto s = make<TStringStream>("h\xC3\xA9llo"); // "héllo": six bytes
  EXPECT_EQ(s->Size(), 6);
  EXPECT_EQ(s->Position(), 0);
  // Counts are in bytes: three bytes take "h" and both bytes of the accented letter.
  EXPECT_EQ(s->ReadString(3), "h\xC3\xA9");
  EXPECT_EQ(s->ReadString(100), "llo");
  EXPECT_EQ(s->ReadString(5), "");
  s->SetPosition(1);
  // Writing at position 1 overwrites from there and grows the stream past its old six bytes,
  // giving ten.
  s->WriteString("ey, world");
  EXPECT_EQ(s->DataString(), "hey, world");
  EXPECT_EQ(s->ReadString(-1), "");

  auto empty = make<TStringStream>();
  EXPECT_EQ(empty->DataString(), "");

  auto b = make<TBytesStream>(TBytes{1, 2, 3});
  b->Seek(0, soEnd);
  b->WriteBuffer("\x04", 1);
  EXPECT_EQ(b->Bytes(), (TBytes{1, 2, 3, 4}));
  // A bytes stream is a kind of memory stream.
  EXPECT_TRUE(b->Is<TMemoryStream>());
}

TEST(Stream, MemoryStreamLoadsAndSaves) {
  TempDir dir;
  auto s = make<TStringStream>("payload");
  auto m = make<TMemoryStream>();
  m->LoadFromStream(s.get());
  EXPECT_EQ(readAll(m.get()), "payload");
  m->SaveToFile(dir / "out.bin");
  auto again = make<TMemoryStream>();
  again->LoadFromFile(dir / "out.bin");
  EXPECT_EQ(readAll(again.get()), "payload");
  auto sink = make<TStringStream>("xx");
  sink->Seek(0, soEnd);
  // SaveToStream writes at the target's current position, here its end, after the existing "xx".
  again->SaveToStream(sink.get());
  EXPECT_EQ(sink->DataString(), "xxpayload");
  m->LoadFromStream(m.get()); // loading itself leaves it as it is
  EXPECT_EQ(readAll(m.get()), "payload");
  EXPECT_THROW(again->LoadFromFile(dir / "missing.bin"), EFOpenError);
}

TEST(Stream, FileStreamModes) {
  TempDir dir;
  std::string path = dir / "f.txt";
  // The temporary stream is freed at the end of the statement, which closes the file before it is
  // reopened.
  make<TFileStream>(path, uint16_t(fmCreate | fmShareExclusive))->WriteBuffer("abcdef", 6);
  {
    auto r = make<TFileStream>(path, uint16_t(fmOpenRead | fmShareDenyNone));
    EXPECT_EQ(r->FileName(), path);
    EXPECT_EQ(r->Size(), 6);
    EXPECT_EQ(readAll(r.get()), "abcdef");
  }
  // fmOpenWrite keeps the existing content and writes from offset 0, replacing "ab" with "XY".
  make<TFileStream>(path, fmOpenWrite)->WriteBuffer("XY", 2); // overwrites in place
  {
    auto rw = make<TFileStream>(path, fmOpenReadWrite);
    EXPECT_EQ(readAll(rw.get()), "XYcdef");
    rw->SetSize(3);
    // readAll left the position at 6; truncating to 3 moves it to the new end, so "!" makes the
    // file four bytes long.
    EXPECT_EQ(rw->Position(), 3);
    rw->WriteBuffer("!", 1);
  }
  EXPECT_EQ(std::filesystem::file_size(path), 4u);
  make<TFileStream>(path, fmCreate).reset(); // creating an existing file empties it
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST(Stream, FileStreamErrorsNameTheFileAndTheReason) {
  TempDir dir;
  std::string missing = dir / "missing.txt";
  std::string noFolder = dir / "no/such/folder.txt";
  std::string underFile = dir / "plain.txt/f.txt";
  // Makes plain.txt a regular file, so a path below it has a component that is not a folder.
  std::ofstream(dir / "plain.txt") << "x";
  struct Case {
    const char* what;
    std::string file;
    uint16_t mode;
    std::string message;
  };
  std::vector<Case> cases = {
      {"open missing", missing, fmOpenRead,
       "Cannot open file \"" + missing + "\". No such file or directory"},
      {"open missing rw", missing, fmOpenReadWrite,
       "Cannot open file \"" + missing + "\". No such file or directory"},
      {"open folder", dir.path(), fmOpenRead, "Cannot open file \"" + dir.path() + "\". Is a directory"},
      {"create in missing folder", noFolder, fmCreate,
       "Cannot create file \"" + noFolder + "\". No such file or directory"},
      {"create under a file", underFile, fmCreate,
       "Cannot create file \"" + underFile + "\". Not a directory"},
      {"create over folder", dir.path(), fmCreate,
       "Cannot create file \"" + dir.path() + "\". Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // If construction wrongly succeeds, the temporary stream is freed at the end of this
      // statement before FAIL records the case.
      make<TFileStream>(c.file, c.mode);
      FAIL() << "no exception";
    } catch (const EFileStreamError& e) {
      EXPECT_EQ(e.Message, c.message);
      // Failures in fmCreate mode raise EFCreateError, every other mode EFOpenError, and both are
      // caught through EFileStreamError.
      EXPECT_STREQ(e.ClassName(), c.mode == fmCreate ? "EFCreateError" : "EFOpenError");
      EXPECT_NE(e.OSError, 0);
    }
  }
}

TEST(Stream, FileStreamOnUnwritablePath) {
  // A file below a regular file cannot be made, whoever asks (permissions do not bind root).
  TempDir dir;
  std::string plain = dir / "plain";
  // Creates plain as an empty regular file so a path below it cannot be made.
  make<TFileStream>(plain, fmCreate).reset();
  std::string file = plain + "/f.txt";
  try {
    make<TFileStream>(file, fmCreate);
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message, "Cannot create file \"" + file + "\". Not a directory");
  }
}
