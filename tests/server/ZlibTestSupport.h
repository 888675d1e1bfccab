#pragma once
// Reading back what the server compressed: a body in either coding, and the bytes of a stream.
#include "platform/rtl/Stream.h"

#include <string>

#include <zlib.h>

namespace servertest {

// The bytes of a whole stream, from its start.
inline std::string StreamBytes(plat::TStream* Stream) {
  std::string out(size_t(Stream->Size()), '\0');
  Stream->SetPosition(0);
  Stream->ReadBuffer(out.data(), int64_t(out.size()));
  return out;
}

// A body as the browser reads it: "gzip" and "deflate" undone, anything else as it is.
inline std::string Decoded(const std::string& Body, const std::string& Encoding) {
  if (Encoding.empty())
    return Body;
  z_stream z{};
  if (inflateInit2(&z, Encoding == "gzip" ? 15 + 16 : 15) != Z_OK)
    return "<inflateInit2 failed>";
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Body.data()));
  z.avail_in = uInt(Body.size());
  std::string out;
  char buf[65536];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END ? out : "<not a whole " + Encoding + " body>";
}

} // namespace servertest
