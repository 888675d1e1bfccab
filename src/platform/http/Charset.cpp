/*
 * Converts bytes between a named character set and UTF-8 through iconv, and validates UTF-8 that
 * needs no conversion. Both public functions trim the name first and treat an empty or UTF-8 name
 * as no conversion at all. They also fall back to UTF-8 when iconv does not know the name.
 * Converter::run drives iconv over a 4 KiB buffer and replaces each sequence it cannot convert,
 * skipping as many bytes as the caller's skip function says.
 */
#include "platform/http/Charset.h"

#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace plat {

namespace {

// ASCII-only lowercasing: other bytes are compared unchanged, so "UTF-8" matches "utf-8".
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i]))
      return false;
  return true;
}

// Strips spaces, tabs and double quotes from both ends, so a quoted parameter such as "utf-8" with
// its quotes becomes utf-8; quotes inside the name stay.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '"' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '"' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

// UTF-8 with every invalid byte replaced, so that what leaves the decoder is well formed.
std::string validUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes))
    return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  size_t pos = 0;
  // NextCodePoint moves pos forward, and the loop ends once pos has passed the last byte.
  while (pos < bytes.size())
    AppendUtf8(out, NextCodePoint(bytes, pos));
  return out;
}

// One iconv conversion descriptor, closed with its scope.
class Converter {
public:
  Converter(std::string_view to, std::string_view from)
      : FHandle(iconv_open(std::string(to).c_str(), std::string(from).c_str())) {}
  ~Converter() {
    if (valid())
      iconv_close(FHandle);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // iconv_open returns (iconv_t)-1 on failure; the destructor must not close that value.
  bool valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }

  // Converts in; an input sequence that cannot be taken is skipped (skip(in) bytes) and
  // replacement is written in its place.
  template <class Skip> std::string run(std::string_view in, std::string_view replacement, Skip skip) {
    std::string out;
    char buf[4096];
    // iconv takes char** for its input, but it only reads through the pointer.
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    while (srcLeft > 0) {
      char* dst = buf;
      size_t dstLeft = sizeof buf;
      // iconv advances src and dst and lowers both counts by what it converted, even when it stops
      // with an error, so dst - buf is always the output to keep.
      const size_t r = iconv(FHandle, &src, &srcLeft, &dst, &dstLeft);
      out.append(buf, size_t(dst - buf));
      // Success, or E2BIG when buf is full, just loops again with an empty buffer; success with
      // srcLeft at zero ends the loop.
      if (r != static_cast<size_t>(-1) || errno == E2BIG)
        continue;
      // EILSEQ or EINVAL (a truncated sequence at the end): replace and go on.
      const size_t n = std::min(srcLeft, skip(std::string_view(src, srcLeft)));
      src += n;
      srcLeft -= n;
      out.append(replacement);
      // Returns the descriptor to its initial shift state before the next sequence is read.
      iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

private:
  iconv_t FHandle;
};

} // namespace

bool isUtf8Charset(std::string_view charset) {
  charset = trimmed(charset);
  return charset.empty() || sameName(charset, "utf-8") || sameName(charset, "utf8");
}

std::string decodeCharset(std::string_view bytes, std::string_view charset) {
  if (isUtf8Charset(charset) || bytes.empty())
    return validUtf8(bytes);
  Converter c("UTF-8", trimmed(charset));
  if (!c.valid())
    return validUtf8(bytes);
  // One byte is skipped per failure, so two bad bytes give two U+FFFD.
  return c.run(bytes, "\xEF\xBF\xBD", [](std::string_view) { return size_t(1); });
}

std::string encodeCharset(std::string_view text, std::string_view charset) {
  if (isUtf8Charset(charset) || text.empty())
    return std::string(text);
  Converter c(trimmed(charset), "UTF-8");
  if (!c.valid())
    return std::string(text);
  return c.run(text, "?", [](std::string_view rest) {
    size_t pos = 0;
    NextCodePoint(rest, pos);
    // Skips a whole code point, so a three-byte "€" sent to a set without it gives a single "?".
    // The pos == 0 guard makes every failure move forward by at least one byte.
    return pos == 0 ? size_t(1) : pos;
  });
}

} // namespace plat
