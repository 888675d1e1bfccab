#include "platform/http/Compression.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <new>

#include <zlib.h>

namespace plat {

namespace {

constexpr size_t kChunk = 64 * 1024;

} // namespace

struct ZlibCompressor::State {
  z_stream z{};
  bool finished = false;
};

const char* contentCodingName(CompressionFormat format) {
  return format == CompressionFormat::Gzip ? "gzip" : "deflate";
}

ZlibCompressor::ZlibCompressor(CompressionFormat format, int level) : FState(std::make_unique<State>()) {
  if (level < -1 || level > 9)
    throw EArgumentException("Invalid compression level");
  // Window bits 15 give the zlib wrapper; 16 more ask for the gzip wrapper instead.
  const int windowBits = format == CompressionFormat::Gzip ? 15 + 16 : 15;
  if (deflateInit2(&FState->z, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::bad_alloc();
}

ZlibCompressor::~ZlibCompressor() {
  deflateEnd(&FState->z);
}

namespace {

void pump(z_stream& z, int flush, std::string& out) {
  unsigned char buf[kChunk];
  do {
    z.next_out = buf;
    z.avail_out = sizeof buf;
    deflate(&z, flush); // cannot fail on a valid stream with output space
    out.append(reinterpret_cast<char*>(buf), sizeof buf - z.avail_out);
  } while (z.avail_out == 0);
}

} // namespace

void ZlibCompressor::write(const void* data, size_t size, std::string& out) {
  if (FState->finished)
    throw EInvalidOperation("Compressor already finished");
  auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const uInt n = static_cast<uInt>(std::min<size_t>(size, kChunk));
    FState->z.next_in = const_cast<unsigned char*>(p);
    FState->z.avail_in = n;
    pump(FState->z, Z_NO_FLUSH, out);
    p += n;
    size -= n;
  }
}

void ZlibCompressor::finish(std::string& out) {
  if (FState->finished)
    return;
  FState->z.next_in = nullptr;
  FState->z.avail_in = 0;
  pump(FState->z, Z_FINISH, out);
  FState->finished = true;
}

std::string compressBytes(std::string_view data, CompressionFormat format, int level) {
  ZlibCompressor c(format, level);
  std::string out;
  out.reserve(data.size() / 3 + 64);
  c.write(data.data(), data.size(), out);
  c.finish(out);
  return out;
}

int64_t compressStream(TStream& source, TStream& dest, CompressionFormat format, int level) {
  ZlibCompressor c(format, level);
  std::string in(kChunk, '\0');
  std::string out;
  int64_t written = 0;
  auto flushOut = [&] {
    dest.WriteBuffer(out.data(), int64_t(out.size()));
    written += int64_t(out.size());
    out.clear();
  };
  for (;;) {
    const int64_t n = source.Read(in.data(), int64_t(in.size()));
    if (n <= 0)
      break;
    c.write(in.data(), size_t(n), out);
    flushOut();
  }
  c.finish(out);
  flushOut();
  return written;
}

} // namespace plat
