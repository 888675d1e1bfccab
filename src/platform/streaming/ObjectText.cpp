/*
 * Converts a component stream between binary and text form in both directions. BinaryToText pulls
 * values through a TReader, recursing through objects, properties and values, and appends indented
 * text to one string. TextToBinary walks TParser tokens with the same recursion and emits through
 * a TWriter. Both count nesting in FDepth against kMaxNesting on every object and value. Floating
 * values are written so that the text reads back as the same bits. The two entry functions at the
 * end create the reader, parser and writer over the given streams.
 */
#include "platform/streaming/ObjectText.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/streaming/Parser.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Writer.h"

#include <charconv>
#include <cmath>

namespace plat {

namespace {

// Strings are cut into pieces of this many characters, binary data into lines of this many bytes.
constexpr int kLineLength = 64;
// 32 bytes make 64 hex characters, matching the string line length.
constexpr int kBytesPerLine = 32;

// The whole text must parse and equal value exactly; a partial parse fails. For example, "1.5"
// read back as 1.5 passes.
bool readsBackAs(const String& text, long double value) {
  long double back = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
  return ec == std::errc() && end == text.data() + text.size() && back == value;
}

// The value in 18 significant digits laid out with 18 decimals; "" when it does not fit.
String fixedText(long double value) {
  char buf[64];
  // 17 digits after the point give 18 significant digits.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 17);
  String sci(buf, end); // "-d.ddddddddddddddddde+XX"
  bool negative = sci[0] == '-';
  size_t mantissa = negative ? 1 : 0;
  size_t e = sci.find('e');
  // The leading digit plus the digits after the point. For 123.5 the text is
  // "1.23500000000000000e+02", so digits is "123500000000000000" and exponent is 2.
  String digits = sci.substr(mantissa, 1) + sci.substr(mantissa + 2, e - mantissa - 2);
  int exponent = std::stoi(sci.substr(e + 1));
  size_t last = digits.find_last_not_of('0');
  // Counts up to the last nonzero digit: 4 for 123.5, and 1 for a value whose digits are all zero.
  int significant = last == String::npos ? 1 : int(last) + 1;
  // Rejects an integer part longer than 18 digits, or a value that needs more than 18 decimals.
  // 123.5 needs 4-1-2 = 1 decimal and passes; 1e-19 needs 1-1+19 = 19 and is rejected.
  if (exponent > 17 || significant - 1 - exponent > 18)
    return "";
  String intPart, fraction;
  if (exponent >= 0) {
    // 123.5 splits into "123" and "500000000000000", which is then padded to 18 decimals.
    intPart = digits.substr(0, size_t(exponent) + 1);
    fraction = digits.substr(size_t(exponent) + 1);
  } else {
    intPart = "0";
    // For 0.05 (exponent -2) this is one zero followed by the 18 digits. The resize below then
    // cuts the tail, and the check above ensures only zeros are cut.
    fraction = String(size_t(-exponent - 1), '0') + digits;
  }
  fraction.resize(18, '0');
  return (negative ? "-" : "") + intPart + "." + fraction;
}

// d.dddE+x with Precision decimals, trailing zeros dropped (one kept).
String exponentText(long double value, int Precision) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, Precision);
  String sci(buf, end);
  size_t e = sci.find('e');
  String mantissa = sci.substr(0, e);
  size_t last = mantissa.find_last_not_of('0');
  // Keeps at least one digit after the point: "1.50000" becomes "1.5" and "2.0000" becomes "2.0".
  mantissa.erase(std::max(last + 1, mantissa.find('.') + 2));
  int exponent = std::stoi(sci.substr(e + 1));
  // The exponent gets an explicit sign and no leading zeros, so e-05 becomes "E-5".
  return mantissa + "E" + (exponent < 0 ? "-" : "+") + std::to_string(std::abs(exponent));
}

// Extended values are written with 18 decimals, as the platform does. Where that would change
// the value (very large or small values, more than 18 significant digits) the exponent form
// with as many digits as it takes is written instead, so text and binary convert losslessly.
String extendedText(long double value) {
  if (!std::isfinite(value))
    throw EReadError("Invalid floating point value");
  if (value == 0) // the sign of a negative zero is kept, so the bytes read back the same
    return std::signbit(value) ? "-0.000000000000000000" : "0.000000000000000000";
  String fixed = fixedText(value);
  if (!fixed.empty() && readsBackAs(fixed, value))
    return fixed;
  // Tries 18 to 21 significant digits and keeps the first that reads back, which is the shortest
  // of them.
  for (int precision = 17; precision <= 20; ++precision) {
    String text = exponentText(value, precision);
    if (readsBackAs(text, value))
      return text;
  }
  // Denormal bit patterns have no text that reads back.
  throw EReadError("Invalid floating point value");
}

// The shortest text that reads back as the same value.
template <class F> String shortestText(F value) {
  if (!std::isfinite(value))
    throw EReadError("Invalid floating point value");
  char buf[64];
  // Without a format, to_chars gives the shortest text that round-trips for the value's own type.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return String(buf, end);
}

bool isIdent(const String& s) {
  if (s.empty() || !((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z') || s[0] == '_'))
    return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

// Each dot-separated part must be an identifier, so "Font.Name" passes but "a..b" and "a." fail on
// the empty part.
bool isDottedIdent(const String& s) {
  size_t start = 0;
  while (true) {
    size_t dot = s.find('.', start);
    if (!isIdent(s.substr(start, dot == String::npos ? String::npos : dot - start)))
      return false;
    if (dot == String::npos)
      return true;
    start = dot + 1;
  }
}

bool isDigits(const String& s, size_t from) {
  // At least one digit is required after from, so "-" alone is not an integer.
  return s.size() > from && s.find_first_not_of("0123456789", from) == String::npos;
}

bool isInteger(const String& s) {
  return isDigits(s, !s.empty() && s[0] == '-' ? 1 : 0);
}

// A word that would end an object's properties when it stood first on a property line.
bool isKeyword(const String& s) {
  // Only the part before the first dot is checked. TextToBinary stops reading properties at these
  // symbols, so a property named "end.X" could not be read back.
  String first = s.substr(0, s.find('.'));
  return SameText(first, "end") || SameText(first, "object") || SameText(first, "inherited") ||
         SameText(first, "inline");
}

class BinaryToText {
public:
  BinaryToText(TReader* reader) : FReader(reader) {}

  String Convert() {
    FReader->ReadSignature();
    convertObject();
    return FOut;
  }

private:
  void indent() { FOut.append(size_t(2 * FLevel), ' '); }
  void newLine() {
    FOut += '\n';
    indent();
  }
  void enter() {
    // FDepth counts recursion through objects and values; it is independent of FLevel, which is
    // only indentation.
    if (++FDepth > kMaxNesting)
      throw EReadError("Objects nested too deeply");
  }

  // Names that the text form could not carry mean a damaged stream.
  String checked(const String& name, bool ok) {
    if (!ok) {
      String shown;
      // Shows at most 40 characters, with unprintable bytes as '?'.
      for (char c : name.substr(0, 40))
        shown += (c >= ' ' && c < 127) ? c : '?';
      throw EReadError("Invalid name '" + shown + "' at byte " + IntToStr(FReader->Position()));
    }
    return name;
  }

  void convertObject() {
    enter();
    TFilerFlags flags;
    int position = 0;
    FReader->ReadPrefix(flags, position);
    String className = FReader->ReadStr();
    checked(className, isIdent(className));
    String objectName = FReader->ReadStr();
    // An unnamed object is allowed and prints with no "Name: " part.
    checked(objectName, objectName.empty() || isIdent(objectName));
    indent();
    if (flags.Contains(ffInherited))
      FOut += "inherited ";
    else if (flags.Contains(ffInline))
      FOut += "inline ";
    else
      FOut += "object ";
    if (!objectName.empty())
      FOut += objectName + ": ";
    FOut += className;
    if (flags.Contains(ffChildPos))
      FOut += " [" + IntToStr(position) + "]";
    FOut += '\n';
    ++FLevel;
    // The property list and the child list each end with a list end, in the same order
    // TextToBinary writes them.
    while (!FReader->EndOfList())
      convertProperty();
    FReader->ReadListEnd();
    while (!FReader->EndOfList())
      convertObject();
    FReader->ReadListEnd();
    --FLevel;
    indent();
    FOut += "end\n";
    --FDepth;
  }

  void convertProperty() {
    indent();
    String name = FReader->ReadStr();
    FOut += checked(name, isDottedIdent(name) && !isKeyword(name)) + " = ";
    convertValue();
    FOut += '\n';
  }

  void convertValue() {
    enter();
    switch (FReader->NextValue()) {
    case vaList:
      FReader->ReadValue();
      FOut += '(';
      ++FLevel;
      while (!FReader->EndOfList()) {
        newLine();
        convertValue();
      }
      FReader->ReadListEnd();
      --FLevel;
      FOut += ')';
      break;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
      FOut += IntToStr(FReader->ReadInt64());
      break;
    case vaExtended:
    case vaDouble:
      // Doubles also go through the 18-decimal form, so they come back from the text as extended
      // values.
      FOut += extendedText(FReader->ReadFloat());
      break;
    case vaSingle:
      // The s, c and d suffixes are what TextToBinary reads as the float type. Currency is written
      // as its scaled integer, so an amount of 1.5 appears as 15000c and is read back exactly.
      FOut += shortestText(FReader->ReadSingle()) + "s";
      break;
    case vaCurrency:
      FOut += IntToStr(FReader->ReadCurrency().Scaled) + "c";
      break;
    case vaDate:
      FOut += shortestText(FReader->ReadDate()) + "d";
      break;
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String:
      convertString(FReader->ReadWideString());
      break;
    case vaIdent:
    case vaFalse:
    case vaTrue:
    case vaNil:
    // True, False, nil and Null are written as their identifier text.
    case vaNull: {
      String ident = FReader->ReadIdent();
      FOut += checked(ident, isDottedIdent(ident));
      break;
    }
    case vaBinary:
      convertBinary();
      break;
    case vaSet: {
      FReader->ReadValue();
      FOut += '[';
      for (int i = 0;; ++i) {
        // Members run until an empty name. Each is an identifier, an integer or #n, the same forms
        // that convertSet writes.
        String name = FReader->ReadStr();
        if (name.empty())
          break;
        if (i > 0)
          FOut += ", ";
        FOut += checked(name, isIdent(name) || isInteger(name) || (name[0] == '#' && isDigits(name, 1)));
      }
      FOut += ']';
      break;
    }
    case vaCollection:
      convertCollection();
      break;
    }
    --FDepth;
  }

  void convertString(const std::u16string& w) {
    size_t length = w.size();
    if (length == 0) {
      FOut += "''";
      return;
    }
    // Printable ASCII other than the quote goes inside quotes; every other character becomes
    // #code, so it's appears as 'it'#39's'.
    auto plain = [](char16_t c) { return c >= u' ' && c != u'\'' && c <= 127; };
    ++FLevel;
    // A string longer than 64 characters starts on its own line.
    if (length > size_t(kLineLength))
      newLine();
    size_t i = 0;
    size_t lineStart = 0;
    do {
      bool lineBreak = false;
      if (plain(w[i])) {
        size_t j = i;
        do
          ++i;
        while (i < length && plain(w[i]) && i - lineStart < size_t(kLineLength));
        // A run breaks the line once 64 characters have been counted since lineStart. For 100
        // plain characters this gives one piece of 64, " +", then a piece of 36.
        lineBreak = i - lineStart >= size_t(kLineLength);
        FOut += '\'';
        for (; j < i; ++j)
          FOut += char(w[j]);
        FOut += '\'';
      } else {
        FOut += '#' + std::to_string(unsigned(w[i]));
        ++i;
        // A #code counts as one character toward the 64, however many digits it prints.
        lineBreak = i - lineStart >= size_t(kLineLength);
      }
      // No " +" is written after the last piece.
      if (lineBreak && i < length) {
        FOut += " +";
        newLine();
        lineStart = i;
      }
    } while (i < length);
    --FLevel;
  }

  void convertBinary() {
    static const char kHex[] = "0123456789ABCDEF";
    FReader->ReadValue();
    uint8_t len[4];
    FReader->Read(len, 4);
    // The four bytes are a little-endian length read as signed, so a high bit set gives a negative
    // length, which is rejected.
    int64_t count =
        int32_t(uint32_t(len[0]) | uint32_t(len[1]) << 8 | uint32_t(len[2]) << 16 | uint32_t(len[3]) << 24);
    if (count < 0)
      throw EReadError("Invalid stream format at byte " + IntToStr(FReader->Position()));
    FOut += '{';
    ++FLevel;
    // Fewer than 32 bytes stay on the brace line; 40 bytes give a line of 32 and a line of 8.
    bool multiLine = count >= kBytesPerLine;
    uint8_t buffer[kBytesPerLine];
    while (count > 0) {
      if (multiLine)
        newLine();
      int n = int(std::min<int64_t>(count, kBytesPerLine));
      FReader->Read(buffer, n);
      for (int k = 0; k < n; ++k) {
        FOut += kHex[buffer[k] >> 4];
        FOut += kHex[buffer[k] & 15];
      }
      count -= n;
    }
    --FLevel;
    FOut += '}';
  }

  void convertCollection() {
    FReader->ReadValue();
    FOut += '<';
    ++FLevel;
    while (!FReader->EndOfList()) {
      newLine();
      FOut += "item";
      TValueType next = FReader->NextValue();
      // An integer before the item's list is its optional index, printed as item [n].
      if (next == vaInt8 || next == vaInt16 || next == vaInt32 || next == vaInt64)
        FOut += " [" + IntToStr(FReader->ReadInt64()) + "]";
      FOut += '\n';
      if (FReader->ReadValue() != vaList)
        throw EReadError("Invalid stream format");
      ++FLevel;
      while (!FReader->EndOfList())
        convertProperty();
      FReader->ReadListEnd();
      --FLevel;
      // The newline before each next item comes from newLine, and '>' follows the last "end"
      // directly.
      indent();
      FOut += "end";
    }
    FReader->ReadListEnd();
    --FLevel;
    FOut += '>';
  }

  TReader* FReader;
  String FOut;
  int FLevel = 0;
  int FDepth = 0;
};

class TextToBinary {
public:
  TextToBinary(TParser* parser, TWriter* writer) : FParser(parser), FWriter(writer) {}

  void Convert() {
    try {
      FWriter->WriteSignature();
      convertObject();
      // Only one root is allowed; any token after its end is an error.
      if (FParser->Token() != toEOF)
        FParser->Error("End of file expected");
    } catch (const EWriteError& e) {
      // Writer failures are raised again as parser errors that carry the current token's line.
      FParser->Error(e.Message);
    }
  }

private:
  void enter() {
    if (++FDepth > kMaxNesting)
      FParser->Error("Objects nested too deeply");
  }

  void convertHeader(bool isInherited, bool isInline) {
    FParser->CheckToken(toSymbol);
    String className = FParser->TokenString();
    String objectName;
    // In "Name: TClass" the first symbol is the name; with no colon it is the class and the name
    // stays empty.
    if (FParser->NextToken() == ':') {
      FParser->NextToken();
      FParser->CheckToken(toSymbol);
      objectName = className;
      className = FParser->TokenString();
      FParser->NextToken();
    }
    TFilerFlags flags;
    int position = -1;
    if (isInherited)
      flags.Include(ffInherited);
    if (isInline)
      flags.Include(ffInline);
    if (FParser->Token() == '[') {
      FParser->NextToken();
      FParser->CheckToken(toInteger);
      int64_t value = FParser->TokenInt();
      // The position must fit in 32 bits.
      if (value < INT32_MIN || value > INT32_MAX)
        FParser->Error("Invalid numeric value");
      position = int(value);
      FParser->NextToken();
      FParser->CheckToken(']');
      FParser->NextToken();
      flags.Include(ffChildPos);
    }
    // A length byte of 0xF0 or more would read back as the flags prefix of the object.
    if (className.size() >= kMaxClassNameLength)
      FParser->Error("Class name too long");
    FWriter->WritePrefix(flags, position);
    FWriter->WriteStr(className);
    FWriter->WriteStr(objectName);
  }

  bool atObjectStart() const {
    return FParser->TokenSymbolIs("object") || FParser->TokenSymbolIs("inherited") ||
           FParser->TokenSymbolIs("inline");
  }

  void convertObject() {
    enter();
    bool isInherited = FParser->TokenSymbolIs("inherited");
    bool isInline = !isInherited && FParser->TokenSymbolIs("inline");
    if (!isInherited && !isInline)
      FParser->CheckTokenSymbol("object");
    FParser->NextToken();
    convertHeader(isInherited, isInline);
    // Properties end at "end" or at the keyword of a nested object, which is why isKeyword rejects
    // such names on output.
    while (!FParser->TokenSymbolIs("end") && !atObjectStart())
      convertProperty();
    FWriter->WriteListEnd();
    while (!FParser->TokenSymbolIs("end"))
      convertObject();
    FWriter->WriteListEnd();
    // Steps past the "end" of this object.
    FParser->NextToken();
    --FDepth;
  }

  void convertProperty() {
    FParser->CheckToken(toSymbol);
    String name = FParser->TokenString();
    FParser->NextToken();
    // A dotted name arrives as separate symbol and '.' tokens and is joined here.
    while (FParser->Token() == '.') {
      FParser->NextToken();
      FParser->CheckToken(toSymbol);
      name += "." + FParser->TokenString();
      FParser->NextToken();
    }
    FWriter->WriteStr(name);
    FParser->CheckToken('=');
    FParser->NextToken();
    convertValue();
  }

  void convertValue() {
    enter();
    char token = FParser->Token();
    // Pieces joined with '+' are concatenated into one value before it is written; each piece may
    // be narrow or wide.
    if (token == toString || token == toWString) {
      std::u16string value = FParser->TokenWideString();
      while (FParser->NextToken() == '+') {
        FParser->NextToken();
        // CheckToken only raises "String expected" here.
        if (FParser->Token() != toString && FParser->Token() != toWString)
          FParser->CheckToken(toString);
        value += FParser->TokenWideString();
      }
      FWriter->WriteWideString(value);
      // Returns early because the loop above has already advanced past the last piece; the shared
      // NextToken at the end would skip a token.
      --FDepth;
      return;
    }
    switch (token) {
    case toSymbol:
      // TokenComponentIdent takes a dotted name such as Form1.Button1 as one value.
      FWriter->WriteIdent(FParser->TokenComponentIdent());
      break;
    case toInteger:
      FWriter->WriteInteger(FParser->TokenInt());
      break;
    case toFloat:
      convertFloat();
      break;
    case '[':
      convertSet();
      break;
    case '(':
      FParser->NextToken();
      FWriter->WriteListBegin();
      while (FParser->Token() != ')') {
        // Null is the list's own terminator and cannot stand in it.
        if (FParser->TokenSymbolIs("Null"))
          FParser->Error("Invalid property value");
        convertValue();
      }
      FWriter->WriteListEnd();
      break;
    case '{': {
      std::vector<uint8_t> data = FParser->HexToBinary();
      FWriter->WriteBinary(data.data(), int64_t(data.size()));
      break;
    }
    case '<':
      convertCollection();
      break;
    default:
      FParser->Error("Invalid property value");
    }
    // Each case leaves its last token (the value itself, ')', ']', '}' or '>') current; this steps
    // past it.
    FParser->NextToken();
    --FDepth;
  }

  void convertFloat() {
    long double value = FParser->TokenFloat();
    switch (FParser->FloatType()) {
    case 's':
    case 'S':
      // Values beyond the largest single are rejected rather than becoming infinity.
      if (std::fabs(value) > 3.40282346638528859812e+38L)
        FParser->Error("Invalid numeric value");
      FWriter->WriteSingle(float(value));
      break;
    case 'c':
    case 'C': {
      // The text holds the amount times 10000; a whole number is taken exactly.
      String text = FParser->TokenString();
      // Drops the suffix letter, so "15000c" is parsed as the integer 15000.
      text.pop_back();
      int64_t scaled = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), scaled);
      if (ec != std::errc() || end != text.data() + text.size()) {
        long double rounded = std::nearbyint(value);
        // The bound keeps the cast within int64, and NaN fails the < test. A fractional text such
        // as "12.4c" becomes 12.
        if (!(std::fabs(rounded) < 9.2e18L))
          FParser->Error("Invalid numeric value");
        scaled = int64_t(rounded);
      }
      FWriter->WriteCurrency(Currency{scaled});
      break;
    }
    case 'd':
    case 'D':
      if (std::fabs(value) > 1.79769313486231570815e+308L)
        FParser->Error("Invalid numeric value");
      FWriter->WriteDate(double(value));
      break;
    default:
      // Unsuffixed floats become extended; text that overflowed to infinity is rejected.
      if (!std::isfinite(value))
        FParser->Error("Invalid numeric value");
      FWriter->WriteFloat(value);
    }
  }

  void convertSet() {
    FParser->NextToken();
    FWriter->WriteValue(vaSet);
    if (FParser->Token() != ']') {
      while (true) {
        // Integers are normalized through IntToStr, so 007 becomes "7". A string member becomes
        // #code of its first character, and an empty string becomes "#0".
        String member = FParser->TokenString();
        switch (FParser->Token()) {
        case toInteger:
          member = IntToStr(FParser->TokenInt());
          break;
        case toString:
        case toWString:
          member = "#" + std::to_string(FParser->TokenWideString().empty()
                                            ? 0
                                            : unsigned(FParser->TokenWideString()[0]));
          break;
        default:
          FParser->CheckToken(toSymbol);
        }
        FWriter->WriteStr(member);
        if (FParser->NextToken() == ']')
          break;
        FParser->CheckToken(',');
        FParser->NextToken();
      }
    }
    // The empty name ends the set, as the vaSet branch of BinaryToText expects.
    FWriter->WriteStr("");
  }

  void convertCollection() {
    FParser->NextToken();
    FWriter->WriteValue(vaCollection);
    while (FParser->Token() != '>') {
      FParser->CheckTokenSymbol("item");
      FParser->NextToken();
      if (FParser->Token() == '[') {
        FParser->NextToken();
        FParser->CheckToken(toInteger);
        // The index is written before the item's list; BinaryToText detects it by peeking for an
        // integer.
        FWriter->WriteInteger(FParser->TokenInt());
        FParser->NextToken();
        FParser->CheckToken(']');
        FParser->NextToken();
      }
      FWriter->WriteListBegin();
      while (!FParser->TokenSymbolIs("end"))
        convertProperty();
      FWriter->WriteListEnd();
      FParser->NextToken();
    }
    FWriter->WriteListEnd();
  }

  TParser* FParser;
  TWriter* FWriter;
  int FDepth = 0;
};

} // namespace

// The whole text is built in memory and written in one call.
void ObjectBinaryToText(TStream* Input, TStream* Output) {
  TAutoFree<TReader> reader(NewObject<TReader>(Input, 4096));
  String text = BinaryToText(reader.get()).Convert();
  Output->WriteBuffer(text.data(), int64_t(text.size()));
}

void ObjectTextToBinary(TStream* Input, TStream* Output) {
  TAutoFree<TParser> parser(NewObject<TParser>(Input));
  TAutoFree<TWriter> writer(NewObject<TWriter>(Output, 4096));
  TextToBinary(parser.get(), writer.get()).Convert();
}

} // namespace plat
