/*
 * Tests the zlib-based compression helpers: gzip and deflate output must inflate back to the input
 * at every level tested, whether given whole, in pieces or read from a stream's position. The
 * tests also cover what the compressor refuses: levels outside zlib's range and a write after
 * finish. The last test checks that a compression which failed on its destination does not change
 * the bytes of the next one.
 */
#include "TestClient.h"

#include "platform/http/Compression.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// 5000 lines whose numbers cycle through 0 to 96, so the text repeats often and shrinks well under
// a quarter of its size when compressed.
std::string sampleText() {
  std::string s;
  for (int i = 0; i < 5000; ++i)
    s += "line " + std::to_string(i % 97) + " of a text that repeats\n";
  return s;
}

} // namespace

TEST(Compression, BothCodingsRoundTripAtEveryLevel) {
  const std::string text = sampleText();
  for (CompressionFormat format : {CompressionFormat::Gzip, CompressionFormat::Deflate})
    for (int level : {kDefaultCompressionLevel, 0, 1, 9}) {
      SCOPED_TRACE(std::string(contentCodingName(format)) + " level " + std::to_string(level));
      const std::string packed = compressBytes(text, format, level);
      // Level 0 stores the text without shrinking it, so only the round trip is checked.
      if (level != 0) {
        EXPECT_LT(packed.size(), text.size() / 4);
      }
      EXPECT_EQ(httptest::inflateBody(packed, format == CompressionFormat::Gzip), text);
      // The two wrappers are told apart by their first bytes.
      EXPECT_EQ(uint8_t(packed[0]) == 0x1F && uint8_t(packed[1]) == 0x8B, format == CompressionFormat::Gzip);
    }
  // Even empty text yields a complete gzip stream that inflates to nothing.
  EXPECT_EQ(httptest::inflateBody(compressBytes("", CompressionFormat::Gzip, 6), true), "");
}

TEST(Compression, PiecesGiveTheSameTextAsTheWhole) {
  const std::string text = sampleText();
  ZlibCompressor c(CompressionFormat::Deflate, 6);
  std::string out;
  // Steps of 777 bytes; min shortens the last piece to what remains.
  for (size_t pos = 0; pos < text.size(); pos += 777)
    c.write(text.data() + pos, std::min<size_t>(777, text.size() - pos), out);
  c.finish(out);
  c.finish(out); // a second finish adds nothing
  EXPECT_EQ(httptest::inflateBody(out, false), text);
  // Once finished, the compressor takes no more input.
  EXPECT_THROW(c.write("x", 1, out), EInvalidOperation);
}

TEST(Compression, StreamsAreCompressedFromTheirPosition) {
  const std::string text = sampleText();
  TStringStream* source = NewObject<TStringStream>("skipped" + text);
  // Position 7 skips exactly the seven characters of "skipped".
  source->SetPosition(7);
  TMemoryStream* dest = NewObject<TMemoryStream>();
  const int64_t written = compressStream(*source, *dest, CompressionFormat::Gzip, 9);
  // The returned count is every byte written to the destination.
  EXPECT_EQ(written, dest->Size());
  EXPECT_EQ(
      httptest::inflateBody(std::string(reinterpret_cast<char*>(dest->Memory()), size_t(dest->Size())), true),
      text);
  dest->Free();
  source->Free();
}

TEST(Compression, LevelsOutsideZlibsAreRefused) {
  EXPECT_THROW(ZlibCompressor(CompressionFormat::Gzip, 10), EArgumentException);
  EXPECT_THROW(ZlibCompressor(CompressionFormat::Gzip, -2), EArgumentException);
}

namespace {

// Takes the first bytes, then refuses the rest as a full disk would.
class TFullStream : public TMemoryStream {
public:
  // The first write keeps at most 10 bytes; once the stream holds any, each later write throws.
  int64_t Write(const void* Buffer, int64_t Count) override {
    if (Size() > 0)
      throw EWriteError("disk full");
    return TMemoryStream::Write(Buffer, std::min<int64_t>(Count, 10));
  }
};

// A compressor built for this call alone, the reference that shared compressors must match.
std::string fresh(std::string_view text, CompressionFormat format, int level) {
  ZlibCompressor c(format, level);
  std::string out;
  c.write(text.data(), text.size(), out);
  c.finish(out);
  return out;
}

} // namespace

// Answers share compressors: one given back after a finished stream, or in the middle of one
// whose destination failed, starts the next stream as a new one would.
TEST(Compression, ReusedCompressorsGiveTheBytesOfNewOnes) {
  const std::string text = sampleText();
  const std::string other = "another answer " + text.substr(0, 3000);
  for (CompressionFormat format : {CompressionFormat::Gzip, CompressionFormat::Deflate})
    for (int level : {kDefaultCompressionLevel, 1, 9}) {
      SCOPED_TRACE(std::string(contentCodingName(format)) + " level " + std::to_string(level));
      EXPECT_EQ(compressBytes(text, format, level), fresh(text, format, level));
      TStringStream* source = NewObject<TStringStream>(text);
      TFullStream* full = NewObject<TFullStream>();
      // The failure comes from the destination in the middle of the stream.
      EXPECT_THROW(compressStream(*source, *full, format, level), EWriteError);
      full->Free();
      source->Free();
      // The next stream must match a new compressor's bytes, so the broken stream left nothing
      // behind.
      EXPECT_EQ(compressBytes(other, format, level), fresh(other, format, level));
      EXPECT_EQ(httptest::inflateBody(compressBytes(other, format, level), format == CompressionFormat::Gzip),
                other);
    }
}
