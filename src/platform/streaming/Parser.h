#pragma once
// The tokenizer of the textual component format: identifiers, strings made of quoted parts and
// #nnn characters, integers (also $hex), floats with an optional s/c/d suffix, hexadecimal
// binary data and single characters. Errors raise EParserError "<reason> on line <n>".
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

class EParserError : public Exception {
public:
  EParserError(const String& Reason, int Line)
      : Exception(Reason + " on line " + std::to_string(Line)), ErrorLine(Line), ErrorReason(Reason) {}
  const char* ClassName() const override { return "EParserError"; }
  [[noreturn]] void Raise() const override { throw *this; }

  int ErrorLine;
  String ErrorReason;
};

inline constexpr char toEOF = 0;
inline constexpr char toSymbol = 1;
inline constexpr char toString = 2;
inline constexpr char toInteger = 3;
inline constexpr char toFloat = 4;
inline constexpr char toWString = 5;

class TParser : public TObject {
  PLAT_CLASS(TParser, TObject)
public:
  // The construction step: takes the rest of Stream as UTF-8 text (a byte-order mark is skipped)
  // and reads the first token.
  virtual void Create(TStream* Stream);

  char NextToken();
  char Token() const { return FToken; }
  // The token as written; for a string token its value in UTF-8.
  String TokenString() const;
  std::u16string TokenWideString() const { return FString; }
  int64_t TokenInt() const;
  long double TokenFloat() const;
  // The suffix of a float token ('s', 'c', 'd' in either case), 0 when none.
  char FloatType() const { return FFloatType; }
  // A symbol together with the ".Name" parts that follow it without blanks.
  String TokenComponentIdent();
  bool TokenSymbolIs(const String& S) const;
  void CheckToken(char T) const;
  void CheckTokenSymbol(const String& S) const;
  // Reads hexadecimal digit pairs (blanks between pairs allowed) up to "}", which becomes the
  // current token.
  std::vector<uint8_t> HexToBinary();
  int SourceLine() const { return FTokenLine; }
  [[noreturn]] void Error(const String& Message) const;

private:
  void skipBlanks();
  char readString();
  char readNumber();
  bool atEnd() const { return FPos >= FText.size(); }
  char cur() const { return atEnd() ? '\0' : FText[FPos]; }

  String FText;
  size_t FPos = 0;
  int FLine = 1;
  char FToken = toEOF;
  size_t FTokenStart = 0;
  size_t FTokenEnd = 0;
  int FTokenLine = 1;
  char FFloatType = 0;
  std::u16string FString;
};

} // namespace plat
