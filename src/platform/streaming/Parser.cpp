/*
 * Tokenizes the component text form. The remaining stream is loaded into one string at creation,
 * and NextToken scans the next token, recording its start, end and line. The token code is
 * toSymbol, toString, toWString, toInteger, toFloat, toEOF or the punctuation character itself.
 * The Token* accessors reinterpret the current token's text, and errors carry the line of the
 * current token.
 */
#include "platform/streaming/Parser.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <charconv>

namespace plat {

PLAT_IMPLEMENT_CLASS(TParser, TObject)

namespace {

bool isIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isIdentChar(char c) {
  return isIdentStart(c) || (c >= '0' && c <= '9');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

void appendUtf16(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    // Characters above U+FFFF become a surrogate pair: U+1F600 gives 0xD83D, 0xDE00.
    out.push_back(char16_t(0xD800 + (c >> 10)));
    out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(char16_t(c));
  }
}

} // namespace

void TParser::Create(TStream* Stream) {
  // Reads from the current position to the end; an empty remainder leaves the text empty, so the
  // first token is toEOF.
  int64_t size = Stream->Size() - Stream->Position();
  if (size > 0) {
    FText.resize(size_t(size));
    Stream->ReadBuffer(FText.data(), size);
  }
  if (FText.compare(0, 3, "\xEF\xBB\xBF") == 0)
    FPos = 3;
  NextToken();
}

void TParser::Error(const String& Message) const {
  // The line reported is that of the current token, not of the scan position; HexToBinary moves
  // FTokenLine before it reports an error.
  throw EParserError(Message, FTokenLine);
}

void TParser::skipBlanks() {
  // Every byte up to the space character counts as blank; only '\n' advances the line count.
  while (!atEnd() && static_cast<unsigned char>(FText[FPos]) <= ' ') {
    if (FText[FPos] == '\n')
      ++FLine;
    ++FPos;
  }
}

char TParser::NextToken() {
  skipBlanks();
  FTokenStart = FPos;
  FTokenLine = FLine;
  FFloatType = 0;
  FString.clear();
  char c = cur();
  if (atEnd()) {
    FToken = toEOF;
  } else if (isIdentStart(c)) {
    while (isIdentChar(cur()))
      ++FPos;
    FToken = toSymbol;
  } else if (c == '#' || c == '\'') {
    FToken = readString();
  } else if (c == '$') {
    ++FPos;
    while (HexDigitValue(cur()) >= 0)
      ++FPos;
    // A '$' must be followed by at least one hex digit.
    if (FPos == FTokenStart + 1)
      Error("Number expected");
    FToken = toInteger;
  } else if (c == '-' || isDigit(c)) {
    FToken = readNumber();
  } else {
    ++FPos;
    // Any other character becomes a token whose code is the character itself.
    FToken = c;
  }
  FTokenEnd = FPos;
  return FToken;
}

// A string constant is quoted pieces and #n codes with no blanks between them, e.g. 'it'#39's'.
char TParser::readString() {
  bool wide = false;
  while (true) {
    if (cur() == '#') {
      ++FPos;
      uint32_t value = 0;
      size_t digits = 0;
      bool hex = cur() == '$';
      if (hex)
        ++FPos;
      // Scanning stops as soon as the value passes 0xFFFF, so a long digit run is reported rather
      // than overflowing.
      while ((hex ? HexDigitValue(cur()) >= 0 : isDigit(cur())) && value <= 0xFFFF) {
        value = value * (hex ? 16 : 10) + uint32_t(hex ? HexDigitValue(cur()) : cur() - '0');
        ++FPos;
        ++digits;
      }
      if (digits == 0 || value > 0xFFFF)
        Error("Invalid string constant");
      // The token is wide if any character is above 0xFF.
      wide = wide || value > 0xFF;
      FString.push_back(char16_t(value));
    } else if (cur() == '\'') {
      ++FPos;
      while (true) {
        // A quoted piece must end on the line it starts on.
        if (atEnd() || cur() == '\n' || cur() == '\r')
          Error("Invalid string constant");
        if (cur() == '\'') {
          ++FPos;
          // A doubled quote stands for one quote: 'a''b' reads as a'b.
          if (cur() != '\'')
            break;
        }
        char32_t cp = NextCodePoint(FText, FPos);
        wide = wide || cp > 0xFF;
        appendUtf16(FString, cp);
      }
    } else {
      return wide ? toWString : toString;
    }
  }
}

char TParser::readNumber() {
  ++FPos;
  while (isDigit(cur()))
    ++FPos;
  char token = toInteger;
  // The scan is loose: any run of digits, '.', e, E, + and - makes a float, and TokenFloat checks
  // that the text is valid.
  while (isDigit(cur()) || cur() == '.' || cur() == 'e' || cur() == 'E' || cur() == '+' || cur() == '-') {
    ++FPos;
    token = toFloat;
  }
  char c = cur();
  // A suffix letter makes even whole numbers floats: "15000c" becomes toFloat with FFloatType 'c'.
  if (c == 'c' || c == 'C' || c == 'd' || c == 'D' || c == 's' || c == 'S') {
    FFloatType = c;
    ++FPos;
    token = toFloat;
  }
  return token;
}

String TParser::TokenString() const {
  if (FToken == toString || FToken == toWString)
    return Utf16ToUtf8(FString);
  return FText.substr(FTokenStart, FTokenEnd - FTokenStart);
}

int64_t TParser::TokenInt() const {
  String text = FText.substr(FTokenStart, FTokenEnd - FTokenStart);
  const char* first = text.data();
  const char* last = first + text.size();
  if (!text.empty() && text[0] == '$') {
    uint64_t value = 0;
    // Hex is parsed unsigned and then cast, so $FFFFFFFFFFFFFFFF returns -1.
    auto [end, ec] = std::from_chars(first + 1, last, value, 16);
    if (ec != std::errc() || end != last)
      Error("Invalid numeric value");
    return int64_t(value);
  }
  int64_t value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last)
    Error("Invalid numeric value");
  return value;
}

long double TParser::TokenFloat() const {
  String text = FText.substr(FTokenStart, FTokenEnd - FTokenStart - (FFloatType ? 1 : 0));
  long double value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last)
    Error("Invalid numeric value");
  return value;
}

String TParser::TokenComponentIdent() {
  CheckToken(toSymbol);
  // The name extends only over a '.' directly followed by an identifier start; no blanks may stand
  // around the dot.
  while (cur() == '.' && FPos + 1 < FText.size() && isIdentStart(FText[FPos + 1])) {
    ++FPos;
    while (isIdentChar(cur()))
      ++FPos;
  }
  // Widening the token end makes TokenString return the whole dotted name.
  FTokenEnd = FPos;
  return TokenString();
}

bool TParser::TokenSymbolIs(const String& S) const {
  return FToken == toSymbol && SameText(S, TokenString());
}

void TParser::CheckToken(char T) const {
  if (FToken == T)
    return;
  // Error always throws, so the cases never fall through.
  switch (T) {
  case toSymbol:
    Error("Identifier expected");
  case toString:
  case toWString:
    Error("String expected");
  case toInteger:
  case toFloat:
    Error("Number expected");
  default:
    Error(String("'") + T + "' expected");
  }
}

void TParser::CheckTokenSymbol(const String& S) const {
  if (!TokenSymbolIs(S))
    Error(S + " expected");
}

std::vector<uint8_t> TParser::HexToBinary() {
  std::vector<uint8_t> data;
  skipBlanks();
  // Hex digits are taken in pairs, with blanks allowed between groups. A stray character or an odd
  // digit gives no pair and is an error.
  while (cur() != '}') {
    size_t pairs = 0;
    while (FPos + 1 < FText.size() && HexDigitValue(FText[FPos]) >= 0 &&
           HexDigitValue(FText[FPos + 1]) >= 0) {
      data.push_back(uint8_t(HexDigitValue(FText[FPos]) << 4 | HexDigitValue(FText[FPos + 1])));
      FPos += 2;
      ++pairs;
    }
    if (pairs == 0) {
      FTokenLine = FLine;
      Error("Invalid binary value");
    }
    skipBlanks();
  }
  // This leaves '}' as the current token.
  NextToken();
  return data;
}

} // namespace plat
