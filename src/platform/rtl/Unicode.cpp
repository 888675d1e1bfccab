/*
 * Decodes and encodes UTF-8 by hand: NextCodePoint is the one decoder that every conversion, count
 * and validity check walks with, and AppendUtf8 the one encoder. Case mapping changes ASCII itself
 * and hands other code points to towupper_l/towlower_l under a C.UTF-8 locale.
 */
#include "platform/rtl/Unicode.h"

#include <locale.h>
#include <wctype.h>

namespace plat {

namespace {

bool isContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

} // namespace

char32_t NextCodePoint(std::string_view s, size_t& pos) {
  if (pos >= s.size())
    return 0;
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  size_t len;
  char32_t cp;
  char32_t least;
  // 0xC0 and 0xC1 are left out because every two-byte sequence they start is overlong; the lead
  // byte keeps 5, 4 or 3 payload bits.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
    least = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
    least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    least = 0x10000;
  } else {
    ++pos;
    return kReplacementChar;
  }
  // pos < size holds here, so the subtraction cannot wrap; a sequence cut off by the end of s
  // consumes one byte.
  if (s.size() - pos < len) {
    ++pos;
    return kReplacementChar;
  }
  for (size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if (!isContinuation(b)) {
      ++pos;
      return kReplacementChar;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Catches overlong forms such as E0 80 80, which assembles to 0, below 0x800, and F4 90 80 80,
  // which assembles to 0x110000.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacementChar;
  }
  pos += len;
  return cp;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    c = kReplacementChar;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) {
    char32_t c = NextCodePoint(s, pos);
    // U+1F600 leaves 0xF600 after the subtraction, giving the pair D83D DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // A high surrogate joins the next unit only when that is a low surrogate; D83D DE00 gives back
    // 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, c); // a lone surrogate becomes U+FFFD there
  }
  return out;
}

std::u32string Utf8ToUtf32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();)
    out += NextCodePoint(s, pos);
  return out;
}

std::string Utf32ToUtf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s)
    AppendUtf8(out, c);
  return out;
}

size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  // NextCodePoint moves pos at least one byte whenever pos is before the end, so each step counts
  // one code point and the loop ends.
  for (size_t pos = 0; pos < s.size(); ++n)
    NextCodePoint(s, pos);
  return n;
}

bool IsValidUtf8(std::string_view s) {
  for (size_t pos = 0; pos < s.size();) {
    const size_t before = pos;
    // A replacement character that took three bytes is a real U+FFFD in the text; an invalid byte
    // consumes only one.
    if (NextCodePoint(s, pos) == kReplacementChar && pos - before != 3)
      return false;
  }
  return true;
}

namespace {

// The C library's Unicode tables, loaded once; null where the system has no C.UTF-8 locale, and
// then only ASCII letters change case.
locale_t caseLocale() {
  // The function-local static is created once, on the first call, even when threads race to it.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
  return locale;
}

char32_t mapCase(char32_t c, wint_t (*map)(wint_t, locale_t)) {
  if (c > 0x10FFFF)
    return c;
  const locale_t locale = caseLocale();
  return locale ? char32_t(map(wint_t(c), locale)) : c;
}

} // namespace

char32_t UnicodeToUpper(char32_t c) {
  // ASCII changes case here without the locale, so it still maps where caseLocale is null.
  if (c < 0x80)
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
  return mapCase(c, towupper_l);
}

char32_t UnicodeToLower(char32_t c) {
  if (c < 0x80)
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return mapCase(c, towlower_l);
}

} // namespace plat
