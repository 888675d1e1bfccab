/*
 * Encodes and decodes standard Base64 through one shared encoder and a decoder template that fills
 * either a std::string or a byte vector. Decoding runs on a table built at compile time. The table
 * sorts each byte into an alphabet value, a white-space byte to skip, the pad character, or an
 * invalid byte. Any invalid input throws EEncodingError.
 */
#include "platform/rtl/Base64.h"

#include "platform/rtl/Exceptions.h"

#include <array>

namespace plat {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kInvalid = -1;
constexpr int8_t kSkip = -2;
constexpr int8_t kPad = -3;

constexpr std::array<int8_t, 256> makeDecodeTable() {
  std::array<int8_t, 256> t{};
  for (auto& v : t)
    v = kInvalid;
  for (int i = 0; i < 64; ++i)
    t[uint8_t(kAlphabet[i])] = int8_t(i);
  for (char c : {' ', '\t', '\r', '\n', '\f', '\v'})
    t[uint8_t(c)] = kSkip;
  t[uint8_t('=')] = kPad;
  return t;
}
constexpr std::array<int8_t, 256> kDecode = makeDecodeTable();

[[noreturn]] void invalidText() {
  throw EEncodingError("Invalid Base64 text");
}

std::string encode(const uint8_t* p, size_t n, int charsPerLine) {
  std::string out;
  // Four characters per started group of three bytes: for example, 4 bytes give (4 + 2) / 3 * 4 =
  // 8 characters.
  size_t chars = (n + 2) / 3 * 4;
  // Adds room for one CRLF per full line when wrapping.
  out.reserve(chars + (charsPerLine > 0 ? chars / size_t(charsPerLine) * 2 : 0));
  size_t lineLen = 0;
  auto put = [&](char c) {
    // The break is written before the character that would overflow a full line, so no CRLF trails
    // the last line.
    if (charsPerLine > 0 && lineLen == size_t(charsPerLine)) {
      out += "\r\n";
      lineLen = 0;
    }
    out += c;
    ++lineLen;
  };
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    // Three bytes make 24 bits, read as four 6-bit indexes from the top down.
    uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
    put(kAlphabet[v >> 18]);
    put(kAlphabet[(v >> 12) & 63]);
    put(kAlphabet[(v >> 6) & 63]);
    put(kAlphabet[v & 63]);
  }
  if (size_t rest = n - i) {
    // One leftover byte gives two characters and "==", two leftover bytes give three characters
    // and "=".
    uint32_t v = uint32_t(p[i]) << 16 | (rest == 2 ? uint32_t(p[i + 1]) << 8 : 0);
    put(kAlphabet[v >> 18]);
    put(kAlphabet[(v >> 12) & 63]);
    put(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    put('=');
  }
  return out;
}

// Appends the decoded bytes of Text to Out, which is a std::string or a byte vector.
template <class Out> void decode(std::string_view text, Out& out) {
  // Reserves for three bytes per four characters; white space in the text only makes this an
  // overestimate.
  out.reserve(text.size() / 4 * 3 + 2);
  uint32_t acc = 0;
  int inGroup = 0; // characters of the current group of four
  int pads = 0;
  for (char c : text) {
    int8_t v = kDecode[uint8_t(c)];
    if (v == kSkip)
      continue;
    if (v == kInvalid)
      invalidText();
    if (v == kPad) {
      // Padding may only complete a group of two or three characters.
      if (inGroup + pads < 2 || inGroup + pads >= 4)
        invalidText();
      ++pads;
      continue;
    }
    // Any alphabet character after a pad fails, which holds padding to the end of the text.
    if (pads > 0)
      invalidText();
    acc = acc << 6 | uint32_t(v);
    if (++inGroup == 4) {
      // The top 8 of the 24 accumulated bits come out first.
      out.push_back(typename Out::value_type(acc >> 16));
      out.push_back(typename Out::value_type(acc >> 8));
      out.push_back(typename Out::value_type(acc));
      acc = 0;
      inGroup = 0;
    }
  }
  // A single trailing character carries only 6 bits, less than a byte, so it is refused; two or
  // three are accepted with or without padding.
  if (inGroup == 1)
    invalidText();
  // Two characters hold 12 bits: the top 8 form the byte and the low 4 are dropped.
  if (inGroup == 2)
    out.push_back(typename Out::value_type(acc >> 4));
  if (inGroup == 3) {
    // Three characters hold 18 bits, giving two bytes with the low 2 bits dropped.
    out.push_back(typename Out::value_type(acc >> 10));
    out.push_back(typename Out::value_type(acc >> 2));
  }
}

} // namespace

std::string EncodeBase64(std::string_view Bytes, int CharsPerLine) {
  return encode(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size(), CharsPerLine);
}

std::string EncodeBase64(std::span<const uint8_t> Bytes, int CharsPerLine) {
  return encode(Bytes.data(), Bytes.size(), CharsPerLine);
}

std::string DecodeBase64(std::string_view Text) {
  std::string out;
  decode(Text, out);
  return out;
}

std::vector<uint8_t> DecodeBase64Bytes(std::string_view Text) {
  std::vector<uint8_t> out;
  decode(Text, out);
  return out;
}

} // namespace plat
