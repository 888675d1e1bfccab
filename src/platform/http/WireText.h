#pragma once
// Text as it travels between the server and the browser, and into the logs: percent-encoding,
// the "name=value&..." lists, string literals of scripts, HTML text and log lines. Every layer
// that writes or reads such text calls these, so that one rule holds on every road.
#include <bitset>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A set of bytes, built from single characters and ranges.
class TByteSet {
public:
  TByteSet() = default;
  TByteSet& add(std::string_view Chars);
  TByteSet& addRange(unsigned char First, unsigned char Last);
  bool contains(unsigned char Byte) const { return FBits[Byte]; }

private:
  std::bitset<256> FBits;
};

// Letters, digits and "-._~": what stands for itself in every part of a URL.
const TByteSet& unreservedBytes();
// The unreserved bytes and those a URL path may hold as they are (RFC 3986 pchar, and "/").
const TByteSet& pathBytes();
// Every byte but the control characters 0 to 31.
const TByteSet& printableBytes();

// Every byte outside Safe as %XX, upper case.
std::string percentEncode(std::string_view Text, const TByteSet& Safe);

// %XX becomes its byte; a "%" without two hexadecimal digits after it stays as it is, and so does
// a "+". Bytes are not read as characters: decoded text may be any bytes.
std::string percentDecode(std::string_view Text);

// One piece of a "name=value<Separator>name=value" list: the text before its first "=" and the
// text after it (HasValue false when the piece holds no "=").
struct TWirePair {
  std::string_view Name;
  std::string_view Value;
  bool HasValue = false;
};

// The pieces of Text between Separators, in text order and each split at its first "=". Empty
// pieces (as from "&&" or a trailing "&") are left out unless KeepEmpty; every other piece is
// kept, so a name that repeats gives one pair each time.
std::vector<TWirePair> splitPairs(std::string_view Text, char Separator = '&', bool KeepEmpty = false);

// Text as the inside of a JavaScript string literal closed by Quote: the backslash and Quote
// escaped, "\n", "\r" and "\t" in their short forms, other control characters and DEL as
// \u00xx, "<" and ">" as \x3C and \x3E (so no "</script" or "<!--" ends the page's script), and
// U+2028 and U+2029 as \u2028 and \u2029 (line ends to older engines). Bytes of 128 and above
// pass as they are, invalid UTF-8 too; a page read as UTF-8 turns those into U+FFFD.
std::string jsEscape(std::string_view Text, char Quote = '"');
// The same for the character at Text[At], appended to Out; returns how many bytes it took.
size_t appendJSEscaped(std::string& Out, std::string_view Text, size_t At, char Quote = '"');

// Text for HTML content and attribute values: "&", "<", ">", '"' and "'" as references.
std::string htmlEscape(std::string_view Text);

// Text for one log line: carriage return and line feed as \r and \n, other control characters
// but tab as \xHH, so that no outside text starts a line of its own.
std::string logEscape(std::string_view Text);

} // namespace plat
