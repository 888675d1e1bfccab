#include "platform/http/Compression.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include <zlib.h>

namespace plat {

namespace {

constexpr size_t kChunk = 64 * 1024;

} // namespace

struct ZlibCompressor::State {
  z_stream z{};
  bool finished = false;
  CompressionFormat format = CompressionFormat::Gzip;
  int level = kDefaultCompressionLevel;
};

const char* contentCodingName(CompressionFormat format) {
  return format == CompressionFormat::Gzip ? "gzip" : "deflate";
}

ZlibCompressor::ZlibCompressor(CompressionFormat format, int level) : FState(std::make_unique<State>()) {
  if (level < -1 || level > 9)
    throw EArgumentException("Invalid compression level");
  // Window bits 15 give the zlib wrapper; 16 more ask for the gzip wrapper instead.
  const int windowBits = format == CompressionFormat::Gzip ? 15 + 16 : 15;
  FState->format = format;
  FState->level = level;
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

bool ZlibCompressor::reset() {
  FState->finished = false;
  return deflateReset(&FState->z) == Z_OK;
}

CompressionFormat ZlibCompressor::format() const {
  return FState->format;
}

int ZlibCompressor::level() const {
  return FState->level;
}

void ZlibCompressor::finish(std::string& out) {
  if (FState->finished)
    return;
  FState->z.next_in = nullptr;
  FState->z.avail_in = 0;
  pump(FState->z, Z_FINISH, out);
  FState->finished = true;
}

namespace {

// A compressor's state is some 270 KiB at the higher levels, allocated and cleared by deflateInit2:
// answers take one from here and give it back reset, instead of making their own. A few are
// kept per coding and level, about as many as answers are compressed at once.
class CompressorPool {
public:
  struct Return {
    void operator()(ZlibCompressor* c) const { CompressorPool::instance().put(c); }
  };
  using Lease = std::unique_ptr<ZlibCompressor, Return>;

  static CompressorPool& instance() {
    static CompressorPool* pool = new CompressorPool; // used by answers until the very end
    return *pool;
  }

  Lease take(CompressionFormat format, int level) {
    {
      std::lock_guard lock(FLock);
      std::vector<std::unique_ptr<ZlibCompressor>>& idle = FIdle[key(format, level)];
      if (!idle.empty()) {
        Lease c(idle.back().release());
        idle.pop_back();
        return c;
      }
    }
    return Lease(new ZlibCompressor(format, level));
  }

private:
  static constexpr size_t kIdlePerKind = 8;
  static int key(CompressionFormat format, int level) { return int(format) * 16 + level + 1; }

  void put(ZlibCompressor* c) {
    std::unique_ptr<ZlibCompressor> owned(c);
    if (!owned->reset())
      return;
    std::lock_guard lock(FLock);
    std::vector<std::unique_ptr<ZlibCompressor>>& idle = FIdle[key(owned->format(), owned->level())];
    if (idle.size() < kIdlePerKind)
      idle.push_back(std::move(owned));
  }

  std::mutex FLock;
  std::map<int, std::vector<std::unique_ptr<ZlibCompressor>>> FIdle;
};

} // namespace

std::string compressBytes(std::string_view data, CompressionFormat format, int level) {
  CompressorPool::Lease c = CompressorPool::instance().take(format, level);
  std::string out;
  out.reserve(data.size() / 3 + 64);
  c->write(data.data(), data.size(), out);
  c->finish(out);
  return out;
}

int64_t compressStream(TStream& source, TStream& dest, CompressionFormat format, int level) {
  CompressorPool::Lease c = CompressorPool::instance().take(format, level);
  // No bigger than what is left: most answers are a few KiB.
  const int64_t left = source.Size() - source.Position();
  std::string in(size_t(std::clamp<int64_t>(left, 1, int64_t(kChunk))), '\0');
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
    c->write(in.data(), size_t(n), out);
    flushOut();
  }
  c->finish(out);
  flushOut();
  return written;
}

} // namespace plat
