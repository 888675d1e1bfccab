#pragma once
// The gzip and deflate content codings of HTTP bodies on zlib: whole texts in memory, streams
// piece by piece, and a compressor that is fed as the data comes. "deflate" is the zlib
// format (RFC 1950), as HTTP defines that coding.
#include "platform/rtl/Stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

enum class CompressionFormat { Gzip, Deflate };

// "gzip" or "deflate", the value of Content-Encoding.
const char* contentCodingName(CompressionFormat format);

// Levels are zlib's: 0 (store) to 9 (smallest), -1 its default.
inline constexpr int kDefaultCompressionLevel = -1;

// Compresses in pieces: every write appends what zlib has ready to out, finish appends the rest.
class ZlibCompressor {
public:
  // EArgumentException for a level outside -1..9.
  ZlibCompressor(CompressionFormat format, int level);
  ~ZlibCompressor();
  ZlibCompressor(const ZlibCompressor&) = delete;
  ZlibCompressor& operator=(const ZlibCompressor&) = delete;

  void write(const void* data, size_t size, std::string& out);
  // Ends the stream; nothing may be written after it.
  void finish(std::string& out);
  // Starts a new stream with the same coding and level, keeping the state's memory; false when
  // zlib found the state broken.
  bool reset();
  CompressionFormat format() const;
  int level() const;

private:
  struct State;
  std::unique_ptr<State> FState;
};

std::string compressBytes(std::string_view data, CompressionFormat format, int level);

// Compresses source from its position to its end onto dest at its position; answers the
// number of bytes written to dest.
int64_t compressStream(TStream& source, TStream& dest, CompressionFormat format, int level);

} // namespace plat
