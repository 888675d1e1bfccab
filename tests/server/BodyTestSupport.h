#pragma once
// Reading back what the server answered: the bytes of a stream, and a body in either coding.
#include "platform/http/TestClient.h"
#include "platform/rtl/Stream.h"

#include <string>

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
  return httptest::inflateBody(Body, Encoding == "gzip").value_or("<not a whole " + Encoding + " body>");
}

} // namespace servertest
