/*
 * Implements the byte sets and escapers declared in the header. The byte sets are built once, on
 * first use, as function-local statics; pathBytes copies unreservedBytes and adds to it. Encoding
 * and escaping walk the text byte by byte into a fresh string. jsEscape loops over
 * appendJSEscaped, which may consume three bytes at once for U+2028 and U+2029. splitPairs returns
 * views into the caller's text, so its pairs are valid only while that text lives.
 */
#include "platform/http/WireText.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace plat {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

} // namespace

TByteSet& TByteSet::add(std::string_view Chars) {
  for (char c : Chars)
    FBits.set(static_cast<unsigned char>(c));
  return *this;
}

TByteSet& TByteSet::addRange(unsigned char First, unsigned char Last) {
  // The counter is unsigned rather than unsigned char so that Last = 255 still ends the loop;
  // First > Last adds nothing.
  for (unsigned b = First; b <= Last; ++b)
    FBits.set(b);
  return *this;
}

const TByteSet& unreservedBytes() {
  static const TByteSet set = TByteSet().addRange('A', 'Z').addRange('a', 'z').addRange('0', '9').add("-._~");
  return set;
}

const TByteSet& pathBytes() {
  static const TByteSet set = TByteSet(unreservedBytes()).add("!$&'()*+,;=:@/");
  return set;
}

const TByteSet& printableBytes() {
  // The set also includes DEL (0x7F) and every byte from 128 up.
  static const TByteSet set = TByteSet().addRange(0x20, 0xFF);
  return set;
}

std::string percentEncode(std::string_view Text, const TByteSet& Safe) {
  std::string out;
  out.reserve(Text.size());
  for (char ch : Text) {
    const auto c = static_cast<unsigned char>(ch);
    if (Safe.contains(c)) {
      out += ch;
    } else {
      out += '%';
      // Example: byte 0x2F gives %2F, from kHex[2] and kHex[15].
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string percentDecode(std::string_view Text) {
  // Text without any % is copied as it is, skipping the per-byte loop.
  if (Text.find('%') == std::string_view::npos)
    return std::string(Text);
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    // The condition i + 2 < size demands that both digits exist, so "%4" at the end or "%zz" stays
    // literal; for example, "a%41" decodes to "aA".
    if (Text[i] == '%' && i + 2 < Text.size() && HexDigitValue(Text[i + 1]) >= 0 &&
        HexDigitValue(Text[i + 2]) >= 0) {
      // %00 yields a NUL byte; no decoded byte is rejected.
      out += char(HexDigitValue(Text[i + 1]) * 16 + HexDigitValue(Text[i + 2]));
      i += 2;
    } else {
      out += Text[i];
    }
  }
  return out;
}

std::vector<TWirePair> splitPairs(std::string_view Text, char Separator, bool KeepEmpty) {
  std::vector<TWirePair> pairs;
  // An empty text gives no pairs even with KeepEmpty, while empty pieces inside a longer text do
  // count.
  if (Text.empty())
    return pairs;
  size_t start = 0;
  for (;;) {
    // find returns npos for the last piece, and min turns that into the end of the text.
    const size_t end = std::min(Text.find(Separator, start), Text.size());
    const std::string_view piece = Text.substr(start, end - start);
    if (!piece.empty() || KeepEmpty) {
      const size_t eq = piece.find('=');
      if (eq == std::string_view::npos)
        pairs.push_back({piece, std::string_view(), false});
      else
        pairs.push_back({piece.substr(0, eq), piece.substr(eq + 1), true});
    }
    // The loop ends only after the piece is handled, so a trailing separator yields one empty last
    // piece, kept only with KeepEmpty; for example, "a=1&b" gives (a, 1, true) and (b, empty,
    // false).
    if (end == Text.size())
      break;
    start = end + 1;
  }
  return pairs;
}

size_t appendJSEscaped(std::string& Out, std::string_view Text, size_t At, char Quote) {
  // At must index a byte of Text; it is not checked here.
  const char c = Text[At];
  const auto u = static_cast<unsigned char>(c);
  // Checked before the switch, so Quote is escaped whatever character it is.
  if (c == Quote || c == '\\') {
    Out += '\\';
    Out += c;
    return 1;
  }
  switch (c) {
  case '\n':
    Out += "\\n";
    return 1;
  case '\r':
    Out += "\\r";
    return 1;
  case '\t':
    Out += "\\t";
    return 1;
  case '<':
    Out += "\\x3C";
    return 1;
  case '>':
    Out += "\\x3E";
    return 1;
  default:
    break;
  }
  if (u < 0x20 || u == 0x7F) {
    static constexpr char kLowerHex[] = "0123456789abcdef";
    Out += "\\u00";
    Out += kLowerHex[u >> 4];
    Out += kLowerHex[u & 15];
    return 1;
  }
  // U+2028 and U+2029 are E2 80 A8 and E2 80 A9 in UTF-8.
  if (u == 0xE2 && At + 2 < Text.size() && Text[At + 1] == '\x80' &&
      (Text[At + 2] == '\xA8' || Text[At + 2] == '\xA9')) {
    // The whole three-byte sequence is consumed, so the caller's index moves past it.
    Out += Text[At + 2] == '\xA8' ? "\\u2028" : "\\u2029";
    return 3;
  }
  Out += c;
  return 1;
}

std::string jsEscape(std::string_view Text, char Quote) {
  std::string out;
  // Reserves an eighth extra for escapes; the string still grows if more are needed.
  out.reserve(Text.size() + Text.size() / 8 + 8);
  for (size_t i = 0; i < Text.size();)
    i += appendJSEscaped(out, Text, i, Quote);
  return out;
}

std::string htmlEscape(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (char c : Text) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&#39;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

std::string logEscape(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (char c : Text) {
    const auto u = static_cast<unsigned char>(c);
    // Tab and every byte from 32 up, including DEL and bytes of 128 and above, pass unchanged.
    if (u >= 32 || c == '\t') {
      out += c;
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      // Example: ESC (0x1B) becomes \x1B.
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

} // namespace plat
