#pragma once
// A content stream whose bytes the kernel may send straight from a file.
#include <cstdint>

namespace plat {

// Mixed into a content stream whose Size() bytes lie in an open file from an offset: on a plain
// connection the server hands them to the kernel (sendfile) behind the answer's head, instead of
// reading them through a buffer of its own. The descriptor stays the stream's.
class TIdFileBody {
public:
  virtual int FileHandle() const = 0;
  virtual int64_t FileOffset() const = 0;

protected:
  ~TIdFileBody() = default;
};

} // namespace plat
