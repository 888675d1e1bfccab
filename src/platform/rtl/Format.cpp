/*
 * Implements Format with a Formatter that walks the format text once. It copies literal text,
 * turns "%%" into "%", and hands each other specifier to spec, which reads the index, the left
 * flag, the width and the precision. Spec then converts one argument according to the type
 * character and pads the result to the width. Arguments are taken through a cursor that an index
 * specifier moves, so the specifiers after "%2:s" continue from the argument after index 2. A type
 * that does not match its argument's kind, or a missing argument, raises EConvertError.
 */
#include "platform/rtl/Format.h"

#include "platform/rtl/Unicode.h"

#include <cstdlib>

namespace plat {

String (*VariantToStringForFormat)(const Variant&) = nullptr;

namespace {

// Marks a width, precision or index that the text leaves out; number answers it when neither
// digits nor "*" follow.
constexpr int kNone = -1;
// The significant digits that "%f", "%n" and "%m" allow before falling back to exponent form.
constexpr int kFixedPrecision = 18;

// Walks one format text, handing out the arguments in order or by explicit index.
class Formatter {
public:
  // The format text and settings are held by reference, so a Formatter must not outlive the call
  // that made it; Format builds and runs it in one expression.
  Formatter(const String& fmt, TVarArray args, const TFormatSettings& fs) : FFmt(fmt), FArgs(args), FFs(fs) {}

  String run() {
    String out;
    size_t i = 0;
    while (i < FFmt.size()) {
      const size_t pct = FFmt.find('%', i);
      if (pct == String::npos) {
        out.append(FFmt, i, String::npos);
        break;
      }
      out.append(FFmt, i, pct - i);
      i = pct + 1;
      // Checked before spec, so "50%%" gives "50%". A lone "%" at the end reaches spec with i at
      // the end of the text and raises there.
      if (i < FFmt.size() && FFmt[i] == '%') {
        out += '%';
        ++i;
        continue;
      }
      out += spec(i);
    }
    return out;
  }

private:
  [[noreturn]] void invalid() const {
    throw EConvertError("Format '" + FFmt + "' invalid or incompatible with argument");
  }

  // FNext only grows here; an index specifier in spec is the only thing that sets it back.
  const TVarRec& nextArg() {
    if (FNext >= FArgs.size())
      throw EConvertError("No argument for format '" + FFmt + "'");
    return FArgs[FNext++];
  }

  // Digits, "*" (the next argument) or nothing.
  int number(size_t& i) {
    if (i < FFmt.size() && FFmt[i] == '*') {
      ++i;
      const TVarRec& a = nextArg();
      if (a.VType == TVarRecType::vtInteger)
        return a.VInteger;
      if (a.VType == TVarRecType::vtInt64 && a.VInt64 >= INT32_MIN && a.VInt64 <= INT32_MAX)
        return int(a.VInt64);
      invalid();
    }
    if (i >= FFmt.size() || FFmt[i] < '0' || FFmt[i] > '9')
      return kNone;
    int n = 0;
    while (i < FFmt.size() && FFmt[i] >= '0' && FFmt[i] <= '9') {
      if (n < 100000000)
        n = n * 10 + (FFmt[i] - '0');
      ++i;
    }
    return n;
  }

  // One specifier after its "%"; i ends after the type character.
  String spec(size_t& i) {
    bool left = false;
    int width = number(i);
    // A number followed by ":" was an index, not a width. "%1:s" points the cursor at argument 1,
    // and "%:s" points it back at argument 0.
    if (i < FFmt.size() && FFmt[i] == ':') {
      ++i;
      FNext = width == kNone ? 0 : size_t(width);
      width = kNone;
    }
    // "-" is looked for only when no width came first, so "%-5d" reads as left-justified with
    // width 5.
    if (width == kNone) {
      if (i < FFmt.size() && FFmt[i] == '-') {
        left = true;
        ++i;
      }
      width = number(i);
    }
    if (width != kNone && width < 0) { // a negative width from "*" justifies to the left
      left = true;
      width = -width;
    }
    int prec = kNone;
    if (i < FFmt.size() && FFmt[i] == '.') {
      ++i;
      prec = number(i);
      if (prec == kNone)
        prec = 0; // "%.f": a point without digits
      else if (prec < 0)
        prec = kNone; // a negative precision from "*" means none
    }
    if (i >= FFmt.size())
      invalid();
    const char type = FFmt[i++];
    String text = convert(type, prec);
    // The width is measured with Utf8Length, not with the byte count of the text.
    const size_t length = Utf8Length(text);
    if (width != kNone && size_t(width) > length) {
      const String pad(size_t(width) - length, ' ');
      text = left ? text + pad : pad + text;
    }
    return text;
  }

  String convert(char type, int prec) {
    switch (type) {
    case 'd':
    case 'D':
    case 'u':
    case 'U':
    case 'x':
    case 'X':
      // OR-ing with 0x20 lowers an ASCII capital, so 'D' (0x44) becomes 'd' (0x64) and both cases
      // share one path.
      return integerText(type | 0x20, prec);
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'n':
    case 'N':
    case 'm':
    case 'M':
      return floatText(type | 0x20, prec);
    case 'p':
    case 'P':
      return pointerText();
    case 's':
    case 'S':
      return textArg(prec);
    default:
      invalid();
    }
  }

  // The magnitude is computed in unsigned 64-bit arithmetic, so INT64_MIN negates to 2^63 without
  // overflow. For a vtInteger, bits keeps only the 32-bit pattern: "%u" of -1 gives 4294967295.
  // The precision pads with zeros inside the sign: "%.4d" of -5 gives "-0005".
  String integerText(char type, int prec) {
    const TVarRec& a = nextArg();
    bool negative = false;
    uint64_t magnitude;
    uint64_t bits;
    if (a.VType == TVarRecType::vtInteger) {
      negative = a.VInteger < 0;
      magnitude = negative ? 0 - uint64_t(int64_t(a.VInteger)) : uint64_t(a.VInteger);
      bits = uint32_t(a.VInteger);
    } else if (a.VType == TVarRecType::vtInt64) {
      negative = a.VInt64 < 0;
      magnitude = negative ? 0 - uint64_t(a.VInt64) : uint64_t(a.VInt64);
      bits = uint64_t(a.VInt64);
    } else {
      invalid();
    }
    String digits;
    if (type == 'd') {
      digits = UIntToStr(magnitude);
    } else {
      // "%u" and "%x" never show a sign.
      negative = false;
      digits = type == 'u' ? UIntToStr(bits) : IntToHex(int64_t(bits), 1);
    }
    if (prec != kNone && int(digits.size()) < prec)
      digits.insert(0, size_t(prec) - digits.size(), '0');
    return negative ? "-" + digits : digits;
  }

  // A Currency argument is scaled down by 10000, so Scaled 12345 becomes 1.2345. Without a
  // precision, "e" and "g" use 15 digits, "f" and "n" use 2 decimals, and "m" uses
  // CurrencyDecimals.
  String floatText(char type, int prec) {
    const TVarRec& a = nextArg();
    long double v;
    if (a.VType == TVarRecType::vtExtended)
      v = a.VExtended;
    else if (a.VType == TVarRecType::vtCurrency)
      v = static_cast<long double>(a.VCurrency.Scaled) / 10000;
    else
      invalid();
    switch (type) {
    case 'e':
      return FloatToStrF(v, TFloatFormat::ffExponent, prec == kNone ? 15 : prec, 3, FFs);
    case 'f':
      return FloatToStrF(v, TFloatFormat::ffFixed, kFixedPrecision, prec == kNone ? 2 : prec, FFs);
    case 'g':
      return FloatToStrF(v, TFloatFormat::ffGeneral, prec == kNone ? 15 : prec, 0, FFs);
    case 'n':
      return FloatToStrF(v, TFloatFormat::ffNumber, kFixedPrecision, prec == kNone ? 2 : prec, FFs);
    default:
      return FloatToStrF(v, TFloatFormat::ffCurrency, kFixedPrecision,
                         prec == kNone ? FFs.CurrencyDecimals : prec, FFs);
    }
  }

  String pointerText() {
    const TVarRec& a = nextArg();
    const void* p;
    switch (a.VType) {
    case TVarRecType::vtPointer:
      p = a.VPointer;
      break;
    case TVarRecType::vtObject:
      p = a.VObject;
      break;
    case TVarRecType::vtClass:
      p = a.VClass;
      break;
    case TVarRecType::vtPChar:
      p = a.VPChar;
      break;
    case TVarRecType::vtPWideChar:
      p = a.VPWideChar;
      break;
    case TVarRecType::vtInterface:
      p = a.VInterface;
      break;
    default:
      invalid();
    }
    // The hex is padded to twice the pointer size, which is 16 digits where pointers have 8 bytes.
    return IntToHex(int64_t(reinterpret_cast<uintptr_t>(p)), int(sizeof(void*) * 2));
  }

  // A null PChar or PWideChar gives empty text rather than raising. A precision keeps at most that
  // many code points.
  String textArg(int prec) {
    const TVarRec& a = nextArg();
    String s;
    switch (a.VType) {
    case TVarRecType::vtString:
      s = a.VString;
      break;
    case TVarRecType::vtChar:
      s = String(1, a.VChar);
      break;
    case TVarRecType::vtWideChar:
      AppendUtf8(s, a.VWideChar);
      break;
    case TVarRecType::vtPChar:
      if (a.VPChar)
        s = a.VPChar;
      break;
    case TVarRecType::vtPWideChar:
      if (a.VPWideChar)
        s = Utf16ToUtf8(a.VPWideChar);
      break;
    case TVarRecType::vtVariant:
      if (!VariantToStringForFormat || !a.VVariant)
        invalid();
      s = VariantToStringForFormat(*a.VVariant);
      break;
    default:
      invalid();
    }
    if (prec != kNone)
      s = truncateCodePoints(s, size_t(prec));
    return s;
  }

  // Stops at the end of the text when it has fewer code points than count; a count of 0 gives
  // empty text.
  static String truncateCodePoints(const String& s, size_t count) {
    size_t pos = 0;
    for (size_t n = 0; n < count && pos < s.size(); ++n)
      NextCodePoint(s, pos);
    return s.substr(0, pos);
  }

  const String& FFmt;
  TVarArray FArgs;
  const TFormatSettings& FFs;
  size_t FNext = 0;
};

} // namespace

// Uses the settings that FormatSettings() answers.
String Format(const String& fmt, TVarArray args) {
  return Format(fmt, args, FormatSettings());
}

String Format(const String& fmt, TVarArray args, const TFormatSettings& fs) {
  return Formatter(fmt, args, fs).run();
}

} // namespace plat
