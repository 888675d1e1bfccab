#pragma once
// What the decoders' fuzz targets check with: a property that does not hold stops the run, and
// libFuzzer keeps the input that broke it.
#include <string_view>

namespace zolfuzz {

inline void check(bool ok) {
  if (!ok)
    __builtin_trap();
}

// Whether decoded text still holds one of the characters 1 to 5, the framework's own marks.
inline bool hasMarks(std::string_view text) {
  for (const char c : text)
    if (c >= 1 && c <= 5)
      return true;
  return false;
}

} // namespace zolfuzz
