/*
 * Supplies the runtime library's string, number, path and file-system helpers on top of String,
 * std::filesystem and POSIX calls. Every floating-point value is formatted through a DecimalForm,
 * which holds significant digits and a decimal exponent taken from to_chars. roundDigits and
 * splitFixed then shape that form into general, exponent, fixed, currency or custom-pattern text.
 * Parsing runs the other way: integers go through parseInteger with overflow limits, and floats
 * are rewritten into C syntax for from_chars. The process-wide format settings live in one
 * function-local static, which FormatSettings reads and SetFormatSettings overwrites. Path helpers
 * accept both '/' and '\' and turn every '\' into '/' before any file-system call.
 */
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <filesystem>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <typeinfo>

namespace plat {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Format settings

TFormatSettings TFormatSettings::Invariant() {
  // Starts from default-constructed settings and overrides only the currency sign and the four
  // date and time patterns; the separators and currency layouts keep their defaults.
  TFormatSettings s;
  s.CurrencyString = "\xC2\xA4"; // the generic currency sign
  s.ShortDateFormat = "MM/dd/yyyy";
  s.LongDateFormat = "dddd, dd MMMMM yyyy";
  s.ShortTimeFormat = "HH:mm";
  s.LongTimeFormat = "HH:mm:ss";
  return s;
}

namespace {

// Built on first use, so FormatSettings returns a reference that also sees every later
// SetFormatSettings, which copy-assigns the whole struct.
TFormatSettings& processSettings() {
  static TFormatSettings settings;
  return settings;
}

} // namespace

const TFormatSettings& FormatSettings() {
  return processSettings();
}
void SetFormatSettings(const TFormatSettings& settings) {
  processSettings() = settings;
}

// ---------------------------------------------------------------------------------------------
// Integers

String IntToStr(int64_t value) {
  // 24 bytes hold the longest int64 text, "-9223372036854775808" (20 chars); to_chars writes no
  // terminator, so the String is built from the range [buf, r.ptr).
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return String(buf, r.ptr);
}

String UIntToStr(uint64_t value) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return String(buf, r.ptr);
}

// Returns -1 for any byte that is not a hex digit, e.g. 'g' or ' '.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

String IntToHex(int64_t value, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  // Cast to unsigned so a negative value shows its two's complement, e.g. -1 gives sixteen 'F's.
  auto v = static_cast<uint64_t>(value);
  String out;
  // Digits are produced least significant first; the do-while makes zero give "0".
  do {
    out += kHex[v & 0xF];
    v >>= 4;
  } while (v != 0);
  // digits only pads and never truncates; it is capped at 32 so a huge request cannot build a huge
  // string.
  digits = std::min(digits, 32);
  while (int(out.size()) < digits)
    out += '0';
  // Padding zeros were appended after the digits, so reversing turns them into leading zeros, e.g.
  // IntToHex(255, 4): "FF" then "FF00" then "00FF".
  std::reverse(out.begin(), out.end());
  return out;
}

namespace {

// Reads the platform's integer syntax into a magnitude and a sign. decimalLimit bounds the
// magnitude of decimal text (the negative limit is one more), hexLimit that of hexadecimal.
bool parseInteger(const String& s, uint64_t decimalLimit, uint64_t hexLimit, uint64_t& magnitude,
                  bool& negative) {
  // Only leading spaces and tabs are skipped; anything trailing, including whitespace, fails the
  // digit loop.
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
    ++i;
  negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  bool hex = false;
  // A hex prefix is '$', 'x', 'X' or "0x"/"0X" after the optional sign.
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Fails when no digit follows the sign or prefix, e.g. "-", "$" or "0x".
  if (i >= s.size())
    return false;
  // Negative decimal text may reach one more than decimalLimit, so INT64_MIN's magnitude 2^63
  // fits; hex text uses hexLimit whatever the sign.
  const uint64_t limit = hex ? hexLimit : decimalLimit + (negative ? 1 : 0);
  const unsigned base = hex ? 16 : 10;
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    unsigned d;
    if (c >= '0' && c <= '9')
      d = unsigned(c - '0');
    else if (hex && c >= 'a' && c <= 'f')
      d = unsigned(c - 'a' + 10);
    else if (hex && c >= 'A' && c <= 'F')
      d = unsigned(c - 'A' + 10);
    else
      return false;
    // Overflow test without overflowing: v*base+d <= limit exactly when v <= (limit-d)/base; for
    // limit 2147483647, v=214748364 passes with d=7 but fails with d=8.
    if (v > (limit - d) / base)
      return false;
    v = v * base + d;
  }
  magnitude = v;
  return true;
}

[[noreturn]] void raiseInvalidInteger(const String& s) {
  throw EConvertError("'" + s + "' is not a valid integer value");
}

} // namespace

bool TryStrToInt64(const String& s, int64_t& value) {
  uint64_t m;
  bool negative;
  if (!parseInteger(s, uint64_t(std::numeric_limits<int64_t>::max()), std::numeric_limits<uint64_t>::max(), m,
                    negative))
    return false;
  // The negation is done in uint64_t and then cast, so magnitude 2^63 with '-' gives INT64_MIN,
  // and hex above INT64_MAX wraps, e.g. "$FFFFFFFFFFFFFFFF" gives -1.
  value = static_cast<int64_t>(negative ? 0 - m : m);
  return true;
}

bool TryStrToInt(const String& s, int& value) {
  uint64_t m;
  bool negative;
  // Decimal text is bounded to the int32 range, while hex may use all 32 bits, so "$FFFFFFFF" is
  // accepted.
  if (!parseInteger(s, uint64_t(std::numeric_limits<int32_t>::max()), 0xFFFFFFFFu, m, negative))
    return false;
  // Negation and truncation happen in unsigned arithmetic: magnitude 2147483648 with '-' becomes
  // 0x80000000, i.e. INT32_MIN, and hex "$FFFFFFFF" becomes -1.
  const auto u = static_cast<uint32_t>(negative ? 0 - m : m);
  value = static_cast<int32_t>(u);
  return true;
}

// Throws EConvertError quoting the input when TryStrToInt rejects it; StrToIntDef and
// StrToInt64Def instead return def.
int StrToInt(const String& s) {
  int v;
  if (!TryStrToInt(s, v))
    raiseInvalidInteger(s);
  return v;
}

int64_t StrToInt64(const String& s) {
  int64_t v;
  if (!TryStrToInt64(s, v))
    raiseInvalidInteger(s);
  return v;
}

int StrToIntDef(const String& s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(const String& s, int64_t def) {
  int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

// ---------------------------------------------------------------------------------------------
// Floating point. Every format goes through one decimal form: the value rounded to its
// significant digits, then rounded again half away from zero to the places the format shows.
// So 1.005 shown with two decimals gives 1.01, as its 15-digit text suggests.

namespace {

// Upper bound for the precision and decimal-places arguments of FloatToStrF.
constexpr int kMaxPrecision = 18;
// Significant digits actually requested from to_chars; places beyond this are padded with zeros.
constexpr int kFloatPrecision = 15;

// value = 0.d1d2d3... * 10^exponent; digits has no trailing zeros and is empty for zero.
struct DecimalForm {
  bool negative = false;
  String digits;
  int exponent = 0;
};

// to_chars in scientific form with precision-1 fraction digits yields exactly precision
// significant digits; e.g. 1234.5 with 15 gives "1.23450000000000e+03", so digits "12345" and
// exponent 4.
DecimalForm toDecimal(long double value, int precision) {
  DecimalForm d;
  // signbit makes -0.0 negative with empty digits, which is why callers test digits before
  // printing a minus.
  d.negative = std::signbit(value);
  value = std::fabs(value);
  if (value == 0)
    return d;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1);
  const String text(buf, r.ptr); // "d.ddde+xx"
  const size_t e = text.find('e');
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.')
      d.digits += text[i];
  int exp10 = 0;
  // The '+' of a positive exponent is skipped because from_chars does not accept a leading plus.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exp10);
  // Plus one because the form is 0.d1d2... rather than d1.d2..., so 1.2e+03 becomes exponent 4.
  d.exponent = exp10 + 1;
  while (!d.digits.empty() && d.digits.back() == '0')
    d.digits.pop_back();
  return d;
}

// Keeps the first count digits, rounding half away from zero.
void roundDigits(DecimalForm& d, int count) {
  // A form already within count digits is unchanged; count may be zero or negative when the value
  // lies below the last place shown.
  if (int(d.digits.size()) <= count)
    return;
  // A negative count means the first dropped digit is at least two places below the last kept one,
  // so the value rounds to zero, e.g. 0.006 (digits "6", exponent -2) with one decimal.
  if (count < 0) {
    d.digits.clear();
    return;
  }
  const bool up = d.digits[size_t(count)] >= '5';
  d.digits.resize(size_t(count));
  // The carry clears trailing nines; e.g. "1995" exponent 1 with count 3 becomes "200", trimmed to
  // "2", i.e. 2.00. A carry out of the first digit adds a leading '1' and raises the exponent, as
  // 0.6 with count 0 becomes "1" exponent 1.
  if (up) {
    int i = count - 1;
    while (i >= 0 && d.digits[size_t(i)] == '9')
      d.digits[size_t(i--)] = '0';
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    } else {
      ++d.digits[size_t(i)];
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0')
    d.digits.pop_back();
}

// Left-pads a non-negative value with zeros, e.g. (7, 3) gives "007"; minDigits 0 adds nothing.
String zeroPadded(int value, int minDigits) {
  String s = IntToStr(value);
  if (int(s.size()) < minDigits)
    s.insert(0, size_t(minDigits) - s.size(), '0');
  return s;
}

String specialText(long double value) {
  if (std::isnan(value))
    return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// The digits before the decimal point ("0" when none) and exactly places digits after it.
void splitFixed(const DecimalForm& d, int places, String& intPart, String& fracPart) {
  // Example: digits "5", exponent -1 (0.05), places 3 gives intPart "0" and fracPart "050"; places
  // past the stored digits are filled with '0'.
  intPart.clear();
  fracPart.clear();
  for (int i = 0; i < d.exponent; ++i)
    intPart += i < int(d.digits.size()) ? d.digits[size_t(i)] : '0';
  if (intPart.empty())
    intPart = "0";
  for (int i = 0; i < places; ++i) {
    const int k = d.exponent + i;
    fracPart += (k >= 0 && k < int(d.digits.size())) ? d.digits[size_t(k)] : '0';
  }
}

// A separator goes before each group of three counted from the right, so "1234567" becomes
// "1,234,567".
String withThousands(const String& intPart, char separator) {
  String out;
  const size_t n = intPart.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0)
      out += separator;
    out += intPart[i];
  }
  return out;
}

String generalText(const DecimalForm& d, int precision, int expDigits, const TFormatSettings& fs) {
  // Zero, including -0.0, prints as a bare "0".
  if (d.digits.empty())
    return "0";
  String out = d.negative ? "-" : "";
  // Scientific when the integer part needs more than precision digits or the value is below
  // 0.0001; FloatToStr(0.000012) gives "1.2E-5", with no '+' on positive exponents.
  if (d.exponent > precision || d.exponent < -3) {
    out += d.digits[0];
    if (d.digits.size() > 1) {
      out += fs.DecimalSeparator;
      out.append(d.digits, 1);
    }
    const int e = d.exponent - 1;
    out += 'E';
    if (e < 0)
      out += '-';
    out += zeroPadded(std::abs(e), expDigits);
    return out;
  }
  // A value below 1 gets -exponent zeros after the point, e.g. digits "12" exponent -2 gives
  // "0.0012".
  if (d.exponent <= 0) {
    out += '0';
    out += fs.DecimalSeparator;
    out.append(size_t(-d.exponent), '0');
    out += d.digits;
    return out;
  }
  String intPart, fracPart;
  // The places are the digits beyond the integer part: "12345" exponent 2 gives "12.345", while
  // "12" exponent 4 gives "1200" with no point.
  splitFixed(d, std::max(0, int(d.digits.size()) - d.exponent), intPart, fracPart);
  out += intPart;
  if (!fracPart.empty()) {
    out += fs.DecimalSeparator;
    out += fracPart;
  }
  return out;
}

// CurrencyFormat 0 to 3 places the sign of positive amounts and NegCurrFormat 0 to 15 places
// negative ones; any other value falls to the default layout, e.g. NegCurrFormat 8 gives "-" +
// number + " " + sign.
String currencyText(const String& number, bool negative, const TFormatSettings& fs) {
  const String& c = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
    case 1:
      return number + c;
    case 2:
      return c + " " + number;
    case 3:
      return number + " " + c;
    default:
      return c + number;
    }
  }
  switch (fs.NegCurrFormat) {
  case 1:
    return "-" + c + number;
  case 2:
    return c + "-" + number;
  case 3:
    return c + number + "-";
  case 4:
    return "(" + number + c + ")";
  case 5:
    return "-" + number + c;
  case 6:
    return number + "-" + c;
  case 7:
    return number + c + "-";
  case 8:
    return "-" + number + " " + c;
  case 9:
    return "-" + c + " " + number;
  case 10:
    return number + " " + c + "-";
  case 11:
    return c + " " + number + "-";
  case 12:
    return c + " -" + number;
  case 13:
    return number + "- " + c;
  case 14:
    return "(" + c + " " + number + ")";
  case 15:
    return "(" + number + " " + c + ")";
  default:
    return "(" + c + number + ")";
  }
}

} // namespace

String FloatToStrF(long double value, TFloatFormat format, int precision, int digits,
                   const TFormatSettings& fs) {
  if (!std::isfinite(value))
    return specialText(value);
  // Precision is clamped to 1..18, while digits is clamped per format below: 0..4 exponent digits
  // for general and exponent, 0..18 decimals for fixed, number and currency.
  precision = std::clamp(precision, 1, kMaxPrecision);
  // A double carries 15 significant decimal digits; further places are shown as zeros.
  DecimalForm d = toDecimal(value, std::min(precision, kFloatPrecision));
  switch (format) {
  case TFloatFormat::ffGeneral:
    return generalText(d, precision, std::clamp(digits, 0, 4), fs);
  case TFloatFormat::ffExponent: {
    // The minus is printed only for a non-zero value, so -0.0 gives the same text as 0.
    String out = d.negative && !d.digits.empty() ? "-" : "";
    // The mantissa is padded to precision digits with zeros, e.g. 1234.56 with precision 4 and
    // digits 2 gives "1.235E+03", and precision 18 shows three zeros past the 15 real digits.
    const String mantissa = d.digits + String(size_t(precision) - d.digits.size(), '0');
    out += mantissa[0];
    if (precision > 1) {
      out += fs.DecimalSeparator;
      out.append(mantissa, 1);
    }
    // Zero shows exponent 0, e.g. "0.000E+00".
    const int e = d.digits.empty() ? 0 : d.exponent - 1;
    out += e < 0 ? "E-" : "E+";
    out += zeroPadded(std::abs(e), std::clamp(digits, 0, 4));
    return out;
  }
  case TFloatFormat::ffFixed:
  case TFloatFormat::ffNumber:
  case TFloatFormat::ffCurrency: {
    // When the integer part alone needs more than precision digits, general text is used, which is
    // then scientific, e.g. 1e20 gives "1E20".
    if (d.exponent > precision)
      return generalText(d, precision, 0, fs);
    digits = std::clamp(digits, 0, kMaxPrecision);
    // Rounds to the last decimal shown, counted from the first significant digit, e.g. 0.125 with
    // two decimals: exponent 0 plus 2 keeps "12", the dropped '5' rounds it up, giving 0.13.
    roundDigits(d, d.exponent + digits);
    String intPart, fracPart;
    splitFixed(d, digits, intPart, fracPart);
    // ffFixed shows no thousands separators; ffNumber and ffCurrency group the integer digits.
    String number = format == TFloatFormat::ffFixed ? intPart : withThousands(intPart, fs.ThousandSeparator);
    if (digits > 0) {
      number += fs.DecimalSeparator;
      number += fracPart;
    }
    // Tested after rounding, so -0.001 with two decimals gives "0.00" rather than "-0.00".
    const bool negative = d.negative && !d.digits.empty();
    if (format == TFloatFormat::ffCurrency)
      return currencyText(number, negative, fs);
    return negative ? "-" + number : number;
  }
  }
  // Reached only for a format value outside the enumerators.
  return String();
}

String FloatToStr(long double value, const TFormatSettings& fs) {
  // General format with 15 significant digits and no exponent padding.
  return FloatToStrF(value, TFloatFormat::ffGeneral, kFloatPrecision, 0, fs);
}

String CurrToStr(Currency value, const TFormatSettings& fs) {
  // Exact: the scaled integer is written as it is, with at most four decimals.
  const bool negative = value.Scaled < 0;
  // The magnitude is taken in unsigned arithmetic so INT64_MIN's 2^63 is representable; e.g.
  // Scaled -12345000 gives "1234", fraction "5000" trimmed to "5", so "-1234.5".
  uint64_t m = negative ? 0 - uint64_t(value.Scaled) : uint64_t(value.Scaled);
  String out = negative ? "-" : "";
  out += UIntToStr(m / 10000);
  String frac = zeroPadded(int(m % 10000), 4);
  while (!frac.empty() && frac.back() == '0')
    frac.pop_back();
  if (!frac.empty()) {
    out += fs.DecimalSeparator;
    out += frac;
  }
  return out;
}

namespace {

// Results of analyse: intPlaces counts placeholders before the point, minIntDigits counts them
// from the first '0' on, fracPlaces counts them after the point, and minFracDigits is the position
// of the last '0' there.
struct PatternSection {
  String text;
  int intPlaces = 0;
  int minIntDigits = 0;
  int fracPlaces = 0;
  int minFracDigits = 0;
  bool thousands = false;
  bool scientific = false;
};

// Splits the pattern into its sections at ";" outside quotes.
std::vector<String> patternSections(const String& format) {
  std::vector<String> sections(1);
  char quote = 0;
  for (char c : format) {
    if (quote) {
      if (c == quote)
        quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      sections.emplace_back();
      continue;
    }
    // Quote characters stay in the section text because analyse and fillPattern rely on them to
    // skip literals; a ';' inside quotes stays too.
    sections.back() += c;
  }
  return sections;
}

bool isExponentAt(const String& t, size_t i) {
  // The marker is E or e followed by a sign and at least one '0', e.g. "E+00"; "E0" or "E+#" stay
  // literal text.
  return (t[i] == 'E' || t[i] == 'e') && i + 2 < t.size() && (t[i + 1] == '+' || t[i + 1] == '-') &&
         t[i + 2] == '0';
}

PatternSection analyse(const String& text) {
  // Example "#,##0.0#" gives intPlaces 4, minIntDigits 1, fracPlaces 2, minFracDigits 1 and
  // thousands set.
  PatternSection p;
  p.text = text;
  bool afterPoint = false;
  int firstIntZero = -1;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote)
        quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '0' || c == '#') {
      if (afterPoint) {
        ++p.fracPlaces;
        if (c == '0')
          p.minFracDigits = p.fracPlaces;
      } else {
        if (c == '0' && firstIntZero < 0)
          firstIntZero = p.intPlaces;
        ++p.intPlaces;
      }
    } else if (c == '.') {
      afterPoint = true;
    } else if (c == ',') {
      p.thousands = true;
    } else if (isExponentAt(text, i)) {
      p.scientific = true;
      // Placeholders after the exponent marker are not counted as digit places.
      break;
    }
  }
  if (firstIntZero >= 0)
    p.minIntDigits = p.intPlaces - firstIntZero;
  return p;
}

// Writes the section with the digits in place of its placeholders.
String fillPattern(const PatternSection& p, const String& intDigits, const String& fracDigits, int exponent,
                   const TFormatSettings& fs) {
  String out;
  int intSeen = 0;
  int fracSeen = 0;
  bool afterPoint = false;
  char quote = 0;
  const String& t = p.text;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        out += c;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if ((c == '0' || c == '#') && !afterPoint) {
      // Each place shows its digit counted from the right; the first place also takes every
      // digit left over, so "00-00" spreads 1234 as "12-34".
      if (p.thousands) {
        // With thousands, the whole grouped integer is written at the first placeholder and the
        // remaining integer placeholders write nothing.
        if (intSeen == 0)
          out += withThousands(intDigits, fs.ThousandSeparator);
      } else {
        const int idx = int(intDigits.size()) - p.intPlaces + intSeen; // this place's digit
        // The first place starts at k=0 and so also writes any surplus digits: "12345" in "00-00"
        // gives "123-45"; a negative idx means the place has no digit and writes nothing.
        for (int k = intSeen == 0 ? 0 : idx; k <= idx; ++k)
          if (k >= 0)
            out += intDigits[size_t(k)];
      }
      ++intSeen;
    } else if ((c == '0' || c == '#') && afterPoint) {
      // fracDigits has already been trimmed, so '#' places past it write nothing.
      if (fracSeen < int(fracDigits.size()))
        out += fracDigits[size_t(fracSeen)];
      ++fracSeen;
    } else if (c == '.' && !afterPoint) {
      afterPoint = true;
      // The separator is written only when some fraction digit remains, e.g. "0.##" with 3 gives
      // "3".
      if (!fracDigits.empty())
        out += fs.DecimalSeparator;
    } else if (c == ',') {
      // the separators come with the integer digits
    } else if (p.scientific && isExponentAt(t, i)) {
      out += c;
      // Negative exponents always get '-', while '+' appears only when the pattern has "E+".
      if (exponent < 0)
        out += '-';
      else if (t[i + 1] == '+')
        out += '+';
      size_t j = i + 2;
      int zeros = 0;
      while (j < t.size() && t[j] == '0') {
        ++zeros;
        ++j;
      }
      // The exponent is padded to the number of '0's after the sign, capped at 4.
      out += zeroPadded(std::abs(exponent), std::min(zeros, 4));
      // Skips the consumed sign and zeros; the loop's ++i then lands on j.
      i = j - 1;
      afterPoint = true; // later placeholders are literal text
    } else {
      out += c;
    }
  }
  return out;
}

String formatSection(const PatternSection& p, long double value, bool withMinus, const TFormatSettings& fs,
                     bool& isZero) {
  // Formats the magnitude; the sign comes from withMinus or from a negative section's own text.
  DecimalForm d = toDecimal(std::fabs(value), kFloatPrecision);
  String intDigits, fracDigits;
  int exponent = 0;
  if (p.scientific) {
    // Scientific rounds to all placeholders at once; e.g. "0.00E+00" with 1234.5 keeps "123",
    // exponent 4-1=3, giving "1.23E+03".
    const int places = std::max(p.intPlaces + p.fracPlaces, 1);
    roundDigits(d, places);
    // Zero keeps exponent 0 instead of one derived from an empty form.
    if (!d.digits.empty())
      exponent = d.exponent - p.intPlaces;
    const String all = d.digits + String(size_t(places) - d.digits.size(), '0');
    intDigits = all.substr(0, size_t(p.intPlaces));
    fracDigits = all.substr(size_t(p.intPlaces), size_t(p.fracPlaces));
  } else {
    // Fixed rounds to fracPlaces decimals, using the same half-away-from-zero rule as FloatToStrF.
    roundDigits(d, d.exponent + p.fracPlaces);
    splitFixed(d, p.fracPlaces, intDigits, fracDigits);
    // A lone "0" integer part is cleared so '#' placeholders show nothing, e.g. "#.00" with 0.5
    // gives ".50"; minIntDigits restores zeros wherever the pattern has '0'.
    if (intDigits == "0")
      intDigits.clear();
  }
  // Tested after rounding, so a value that rounds away counts as zero, both for the minus and for
  // choosing the zero section.
  isZero = d.digits.empty();
  // Trailing zeros are dropped down to minFracDigits: "0.0#" shows 1.5 as "1.5" and 1.0 as "1.0".
  while (int(fracDigits.size()) > p.minFracDigits && fracDigits.back() == '0')
    fracDigits.pop_back();
  if (int(intDigits.size()) < p.minIntDigits)
    intDigits.insert(0, size_t(p.minIntDigits) - intDigits.size(), '0');
  String out = fillPattern(p, intDigits, fracDigits, exponent, fs);
  if (withMinus && !isZero)
    out.insert(0, "-");
  return out;
}

} // namespace

String FormatFloat(const String& format, long double value, const TFormatSettings& fs) {
  // An empty pattern and NaN or infinity both fall back to FloatToStr.
  if (format.empty() || !std::isfinite(value))
    return FloatToStr(value, fs);
  const std::vector<String> sections = patternSections(format);
  const bool negative = value < 0;
  bool isZero = false;
  String out;
  // The second section formats negatives without a minus because it carries its own signs; an
  // empty or missing second section uses the first with a minus.
  if (negative && sections.size() >= 2 && !sections[1].empty())
    out = formatSection(analyse(sections[1]), value, false, fs, isZero);
  else
    out = formatSection(analyse(sections[0]), value, negative, fs, isZero);
  // The third section replaces the text when the value rounds to zero in the chosen section, e.g.
  // 0.001 with "0.00;;\"zero\"" gives "zero".
  if (isZero && sections.size() >= 3 && !sections[2].empty())
    out = formatSection(analyse(sections[2]), 0, false, fs, isZero);
  return out;
}

bool TryStrToFloat(const String& s, long double& value, const TFormatSettings& fs) {
  size_t b = 0, e = s.size();
  // Every byte up to ' ' is trimmed at both ends, control characters included.
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
    ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
    --e;
  // Rewritten into the C syntax, checked on the way, so from_chars never sees a locale issue.
  String text;
  size_t i = b;
  if (i < e && (s[i] == '+' || s[i] == '-'))
    text += s[i++];
  // INF and NAN are matched in any ASCII case after the optional sign; the sign applies to INF and
  // is ignored for NAN.
  const String rest = UpperCase(s.substr(i, e - i));
  if (rest == "INF" || rest == "NAN") {
    const bool negative = !text.empty() && text[0] == '-';
    if (rest == "NAN")
      value = std::numeric_limits<long double>::quiet_NaN();
    else
      value = negative ? -std::numeric_limits<long double>::infinity()
                       : std::numeric_limits<long double>::infinity();
    return true;
  }
  int mantissaDigits = 0;
  while (i < e && s[i] >= '0' && s[i] <= '9') {
    text += s[i++];
    ++mantissaDigits;
  }
  // Only fs.DecimalSeparator is accepted as the point, so with ',' as separator "1.5" fails at the
  // end check.
  if (i < e && s[i] == fs.DecimalSeparator) {
    text += '.';
    ++i;
    while (i < e && s[i] >= '0' && s[i] <= '9') {
      text += s[i++];
      ++mantissaDigits;
    }
  }
  // At least one mantissa digit is needed on either side of the point: ".5" and "5." pass, "."
  // fails.
  if (mantissaDigits == 0)
    return false;
  if (i < e && (s[i] == 'e' || s[i] == 'E')) {
    text += 'e';
    ++i;
    if (i < e && (s[i] == '+' || s[i] == '-'))
      text += s[i++];
    int expDigits = 0;
    while (i < e && s[i] >= '0' && s[i] <= '9') {
      text += s[i++];
      ++expDigits;
    }
    // An exponent marker without digits, as in "1e" or "1e+", fails.
    if (expDigits == 0)
      return false;
  }
  if (i != e)
    return false;
  const char* first = text.data();
  // from_chars rejects a leading '+', so it is skipped here.
  if (*first == '+')
    ++first;
  long double v;
  auto r = std::from_chars(first, text.data() + text.size(), v);
  // An out-of-range result such as "1e99999" reports an error code and is rejected.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size())
    return false;
  value = v;
  return true;
}

bool TryStrToFloat(const String& s, double& value, const TFormatSettings& fs) {
  long double v;
  // Finite values beyond the double range are rejected instead of becoming infinity; parsed
  // infinities and NaN pass through.
  if (!TryStrToFloat(s, v, fs) || (std::isfinite(v) && std::fabs(v) > std::numeric_limits<double>::max()))
    return false;
  value = double(v);
  return true;
}

long double StrToFloat(const String& s, const TFormatSettings& fs) {
  long double v;
  if (!TryStrToFloat(s, v, fs))
    throw EConvertError("'" + s + "' is not a valid floating point value");
  return v;
}

long double StrToFloatDef(const String& s, long double def, const TFormatSettings& fs) {
  long double v;
  return TryStrToFloat(s, v, fs) ? v : def;
}

// ---------------------------------------------------------------------------------------------
// Case and comparison

namespace {

char asciiUpper(char c) {
  // Only 'a'..'z' change; bytes 0x80 and above, hence all UTF-8 multibyte text, are left as they
  // are.
  return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}
char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

String mapCodePoints(const String& s, char32_t (*map)(char32_t)) {
  String out;
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) {
    const size_t start = pos;
    const char32_t c = NextCodePoint(s, pos);
    // A replacement char decoded from a single byte marks an invalid byte, which is copied
    // unchanged; a genuine U+FFFD spans three bytes and is mapped normally.
    if (c == kReplacementChar && pos - start == 1)
      out += s[start]; // an invalid byte stays as it was
    else
      AppendUtf8(out, map(c));
  }
  return out;
}

// Compares the folded bytes as unsigned values and returns their difference, else the length
// difference; e.g. CompareText("abc", "ABD") gives 'C'-'D' = -1.
template <class Fold> int compareBy(const String& a, const String& b, Fold fold) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int ca = static_cast<unsigned char>(fold(a[i]));
    const int cb = static_cast<unsigned char>(fold(b[i]));
    if (ca != cb)
      return ca - cb;
  }
  return int(a.size()) - int(b.size());
}

char32_t foldCase(char32_t c) {
  // Upper then lower, so letters whose case variants share an upper form compare equal.
  return UnicodeToLower(UnicodeToUpper(c));
}

// Returns -1, 0 or 1 by code-point value, optionally case folded.
int compareCodePoints(const String& a, const String& b, bool ignoreCase) {
  size_t pa = 0, pb = 0;
  while (pa < a.size() && pb < b.size()) {
    char32_t ca = NextCodePoint(a, pa);
    char32_t cb = NextCodePoint(b, pb);
    if (ignoreCase) {
      ca = foldCase(ca);
      cb = foldCase(cb);
    }
    if (ca != cb)
      return ca < cb ? -1 : 1;
  }
  // Equal up to the shorter string: the longer one is greater.
  if (pa < a.size())
    return 1;
  if (pb < b.size())
    return -1;
  return 0;
}

} // namespace

String UpperCase(const String& s) {
  // Only ASCII letters change; AnsiUpperCase is the Unicode-aware variant.
  String out(s);
  for (char& c : out)
    c = asciiUpper(c);
  return out;
}

String LowerCase(const String& s) {
  String out(s);
  for (char& c : out)
    c = asciiLower(c);
  return out;
}

String AnsiUpperCase(const String& s) {
  return mapCodePoints(s, UnicodeToUpper);
}
String AnsiLowerCase(const String& s) {
  return mapCodePoints(s, UnicodeToLower);
}

int CompareStr(const String& a, const String& b) {
  return compareBy(a, b, [](char c) { return c; });
}
int CompareText(const String& a, const String& b) {
  return compareBy(a, b, asciiUpper);
}
bool SameStr(const String& a, const String& b) {
  return a == b;
}
bool SameText(const String& a, const String& b) {
  // ASCII folding keeps the byte length, so strings of different sizes can never be equal.
  return a.size() == b.size() && CompareText(a, b) == 0;
}
int AnsiCompareStr(const String& a, const String& b) {
  return compareCodePoints(a, b, false);
}
int AnsiCompareText(const String& a, const String& b) {
  return compareCodePoints(a, b, true);
}
bool AnsiSameStr(const String& a, const String& b) {
  return a == b;
}
bool AnsiSameText(const String& a, const String& b) {
  // Unicode folding may map strings of different byte lengths to the same text, so there is no
  // size shortcut here.
  return compareCodePoints(a, b, true) == 0;
}

// ---------------------------------------------------------------------------------------------
// Text routines

namespace {

bool isBlank(char c) {
  // Counts every byte up to 0x20 as blank, including control characters.
  return static_cast<unsigned char>(c) <= ' ';
}

// Byte position of sub in s at or after from, ASCII case folded when ignoreCase.
size_t findText(const String& s, const String& sub, size_t from, bool ignoreCase) {
  if (!ignoreCase)
    return s.find(sub, from);
  if (sub.size() > s.size())
    return String::npos;
  // A from past the end gives npos without entering the loop.
  for (size_t i = from; i + sub.size() <= s.size(); ++i) {
    size_t k = 0;
    while (k < sub.size() && asciiUpper(s[i + k]) == asciiUpper(sub[k]))
      ++k;
    if (k == sub.size())
      return i;
  }
  return String::npos;
}

} // namespace

String Trim(const String& s) {
  size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b]))
    ++b;
  while (e > b && isBlank(s[e - 1]))
    --e;
  return s.substr(b, e - b);
}

String TrimLeft(const String& s) {
  size_t b = 0;
  while (b < s.size() && isBlank(s[b]))
    ++b;
  return s.substr(b);
}

String TrimRight(const String& s) {
  size_t e = s.size();
  while (e > 0 && isBlank(s[e - 1]))
    --e;
  return s.substr(0, e);
}

int Pos(const String& sub, const String& s, int offset) {
  // Offset is 1-based; an empty sub or an offset outside 1..size gives 0, and a match is returned
  // 1-based, e.g. Pos("lo", "hello", 1) gives 4.
  if (sub.empty() || offset < 1 || size_t(offset) > s.size())
    return 0;
  const size_t p = s.find(sub, size_t(offset) - 1);
  return p == String::npos ? 0 : int(p) + 1;
}

String Copy(const String& s, int index, int count) {
  // Index below 1 counts as 1, and count is clipped at the end, e.g. Copy("hello", 2, 3) gives
  // "ell".
  if (index < 1)
    index = 1;
  if (count <= 0 || size_t(index) > s.size())
    return String();
  return s.substr(size_t(index) - 1, size_t(count));
}

void Delete(String& s, int index, int count) {
  // An index outside 1..size or a non-positive count leaves s unchanged; a count past the end
  // deletes to the end.
  if (index < 1 || size_t(index) > s.size() || count <= 0)
    return;
  s.erase(size_t(index) - 1, size_t(count));
}

void Insert(const String& sub, String& s, int index) {
  // Index below 1 inserts at the front, and an index past the end appends.
  const size_t at = index < 1 ? 0 : std::min(size_t(index) - 1, s.size());
  s.insert(at, sub);
}

String StringReplace(const String& s, const String& oldPattern, const String& newPattern,
                     TReplaceFlags flags) {
  // An empty pattern returns s as it is, because it would match at every position.
  if (oldPattern.empty())
    return s;
  const bool ignoreCase = flags.Contains(TReplaceFlag::rfIgnoreCase);
  const bool all = flags.Contains(TReplaceFlag::rfReplaceAll);
  size_t p = findText(s, oldPattern, 0, ignoreCase);
  if (p == String::npos)
    return s;
  String out;
  out.reserve(s.size());
  size_t done = 0;
  while (p != String::npos) {
    out.append(s, done, p - done);
    out += newPattern;
    done = p + oldPattern.size();
    if (!all)
      break;
    // The search resumes after the replaced text, so the new text is never rescanned: replacing
    // "a" by "aa" in "aa" gives "aaaa".
    p = findText(s, oldPattern, done, ignoreCase);
  }
  out.append(s, done, String::npos);
  return out;
}

String QuotedStr(const String& s) {
  return AnsiQuotedStr(s, '\'');
}

String AnsiQuotedStr(const String& s, char quote) {
  String out;
  out.reserve(s.size() + 2);
  out += quote;
  // Each quote inside is doubled, so it's becomes 'it''s'.
  for (char c : s) {
    out += c;
    if (c == quote)
      out += quote;
  }
  out += quote;
  return out;
}

namespace {

// pos must point at the opening quote, otherwise the result is empty and pos is unchanged; on
// return pos is just after the closing quote, e.g. "'a''b'c" gives "a'b" with pos 6.
String extractQuoted(const String& s, size_t& pos, char quote, bool& closed) {
  closed = false;
  if (pos >= s.size() || s[pos] != quote)
    return String();
  String out;
  size_t i = pos + 1;
  while (i < s.size()) {
    if (s[i] == quote) {
      if (i + 1 < s.size() && s[i + 1] == quote) {
        out += quote;
        i += 2;
        continue;
      }
      ++i;
      closed = true;
      break;
    }
    out += s[i++];
  }
  pos = i;
  return out;
}

} // namespace

String AnsiExtractQuotedStr(const String& s, size_t& pos, char quote) {
  bool closed;
  return extractQuoted(s, pos, quote, closed);
}

String AnsiDequotedStr(const String& s, char quote) {
  size_t pos = 0;
  bool closed;
  String out = extractQuoted(s, pos, quote, closed);
  // Unquoted or unterminated input comes back whole; text after the closing quote is dropped.
  return closed ? out : s;
}

bool StartsStr(const String& sub, const String& s) {
  return s.compare(0, sub.size(), sub) == 0;
}
bool StartsText(const String& sub, const String& s) {
  return sub.size() <= s.size() && SameText(s.substr(0, sub.size()), sub);
}
bool EndsStr(const String& sub, const String& s) {
  return sub.size() <= s.size() && s.compare(s.size() - sub.size(), sub.size(), sub) == 0;
}
bool EndsText(const String& sub, const String& s) {
  return sub.size() <= s.size() && SameText(s.substr(s.size() - sub.size()), sub);
}
bool ContainsStr(const String& s, const String& sub) {
  return s.find(sub) != String::npos;
}
bool ContainsText(const String& s, const String& sub) {
  return findText(s, sub, 0, true) != String::npos;
}

String BoolToStr(bool b, bool useBoolStrs) {
  // Numeric form uses "-1" for true.
  if (useBoolStrs)
    return b ? "True" : "False";
  return b ? "-1" : "0";
}

bool TryStrToBool(const String& s, bool& value) {
  // Accepts True and False in any ASCII case; otherwise any number counts, non-zero or infinite as
  // true and zero as false, while NaN is rejected.
  if (SameText(s, "True")) {
    value = true;
    return true;
  }
  if (SameText(s, "False")) {
    value = false;
    return true;
  }
  long double v;
  if (TryStrToFloat(s, v) && !std::isnan(v)) {
    value = v != 0;
    return true;
  }
  return false;
}

bool StrToBool(const String& s) {
  bool v;
  if (!TryStrToBool(s, v))
    throw EConvertError("'" + s + "' is not a valid boolean value");
  return v;
}

bool StrToBoolDef(const String& s, bool def) {
  bool v;
  return TryStrToBool(s, v) ? v : def;
}

namespace {

bool containsCodePoint(const String& set, char32_t c) {
  for (size_t pos = 0; pos < set.size();)
    if (NextCodePoint(set, pos) == c)
      return true;
  return false;
}

} // namespace

bool IsDelimiter(const String& delimiters, const String& s, int index) {
  if (index < 1 || size_t(index) > s.size())
    return false;
  // The index is a 1-based byte position, decoded from that byte on; an invalid byte there never
  // counts as a delimiter.
  size_t pos = size_t(index) - 1;
  const size_t start = pos;
  const char32_t c = NextCodePoint(s, pos);
  if (c == kReplacementChar && pos - start == 1)
    return false;
  return containsCodePoint(delimiters, c);
}

int LastDelimiter(const String& delimiters, const String& s) {
  int last = 0;
  for (size_t pos = 0; pos < s.size();) {
    const size_t start = pos;
    const char32_t c = NextCodePoint(s, pos);
    // Keeps the 1-based byte position where the last matching code point starts; 0 when none
    // matches.
    if (!(c == kReplacementChar && pos - start == 1) && containsCodePoint(delimiters, c))
      last = int(start) + 1;
  }
  return last;
}

String StringOfChar(char c, int count) {
  // A count of zero or less gives an empty string.
  return count > 0 ? String(size_t(count), c) : String();
}

String DupeString(const String& s, int count) {
  String out;
  if (count > 0) {
    out.reserve(s.size() * size_t(count));
    for (int i = 0; i < count; ++i)
      out += s;
  }
  return out;
}

// Reverses code points rather than bytes, so each UTF-8 sequence stays in order, e.g. "aé" gives
// "éa".
String ReverseString(const String& s) {
  String out;
  out.reserve(s.size());
  size_t end = s.size();
  // Walk forward to find the code-point boundaries, then copy them in reverse.
  std::vector<size_t> starts;
  for (size_t pos = 0; pos < s.size();) {
    starts.push_back(pos);
    NextCodePoint(s, pos);
  }
  for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
    out.append(s, *it, end - *it);
    end = *it;
  }
  return out;
}

std::vector<String> SplitString(const String& s, const String& delimiters) {
  std::vector<String> parts;
  // An empty s gives no parts; otherwise there is one more part than delimiters, so "a,,b," gives
  // "a", "", "b", "".
  if (s.empty())
    return parts;
  parts.emplace_back();
  for (size_t pos = 0; pos < s.size();) {
    const size_t start = pos;
    const char32_t c = NextCodePoint(s, pos);
    const bool valid = !(c == kReplacementChar && pos - start == 1);
    if (valid && containsCodePoint(delimiters, c))
      parts.emplace_back();
    else
      parts.back().append(s, start, pos - start);
  }
  return parts;
}

// ---------------------------------------------------------------------------------------------
// Paths

namespace {

bool isDelim(char c) {
  return c == '/' || c == '\\';
}

// The length of the drive part: "X:" or "\\server\share" (either delimiter).
size_t driveLength(const String& s) {
  if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')))
    return 2;
  // Example "//srv/share/dir" gives 11, the length of "//srv/share"; without a delimiter after the
  // server name, the whole string counts as drive.
  if (s.size() >= 2 && isDelim(s[0]) && isDelim(s[1])) {
    size_t i = 2;
    while (i < s.size() && !isDelim(s[i]))
      ++i; // server
    if (i < s.size()) {
      ++i;
      while (i < s.size() && !isDelim(s[i]))
        ++i; // share
    }
    return i;
  }
  return 0;
}

// The length of the folder part: up to and including the last delimiter, at least the drive.
size_t folderLength(const String& s) {
  const size_t drive = driveLength(s);
  size_t n = s.size();
  // Example "C:/a/b.txt" gives 5, i.e. "C:/a/"; a name without a delimiter gives the drive length.
  while (n > drive && !isDelim(s[n - 1]))
    --n;
  return n;
}

} // namespace

bool IsPathDelimiter(const String& s, int index) {
  // Index is 1-based.
  return index >= 1 && size_t(index) <= s.size() && isDelim(s[size_t(index) - 1]);
}

String IncludeTrailingPathDelimiter(const String& s) {
  if (!s.empty() && isDelim(s.back()))
    return s;
  // An empty path becomes just PathDelim.
  return s + PathDelim;
}

String ExcludeTrailingPathDelimiter(const String& s) {
  // Removes only one trailing delimiter.
  if (!s.empty() && isDelim(s.back()))
    return s.substr(0, s.size() - 1);
  return s;
}

String ExtractFilePath(const String& fileName) {
  return fileName.substr(0, folderLength(fileName));
}

String ExtractFileDir(const String& fileName) {
  // Example "C:/a/b.txt" gives "C:/a", while "C:/x" keeps "C:/" and "/x" keeps "/" because those
  // delimiters belong to the root.
  size_t n = folderLength(fileName);
  // Drop the trailing delimiter unless it is the root's ("\", "C:\", "/").
  if (n > 1 && isDelim(fileName[n - 1]) && !isDelim(fileName[n - 2]) && fileName[n - 2] != ':' &&
      n > driveLength(fileName))
    --n;
  return fileName.substr(0, n);
}

String ExtractFileName(const String& fileName) {
  return fileName.substr(folderLength(fileName));
}

String ExtractFileExt(const String& fileName) {
  const size_t start = folderLength(fileName);
  // A dot in a folder name is ignored, so "a.b/c" has no extension; the result includes the dot.
  const size_t dot = fileName.rfind('.');
  if (dot == String::npos || dot < start)
    return String();
  return fileName.substr(dot);
}

String ExtractFileDrive(const String& fileName) {
  return fileName.substr(0, driveLength(fileName));
}

String ChangeFileExt(const String& fileName, const String& extension) {
  // The extension is appended verbatim, so it should carry its own dot: "dir/a.txt" with ".bak"
  // gives "dir/a.bak", and "" removes the extension.
  const size_t start = folderLength(fileName);
  size_t dot = fileName.rfind('.');
  if (dot == String::npos || dot < start)
    dot = fileName.size();
  return fileName.substr(0, dot) + extension;
}

String ToNativePath(const String& path) {
  String out(path);
  // Every '\' becomes '/', so Windows-style paths work with the POSIX file system.
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

String ExpandFileName(const String& fileName) {
  if (fileName.empty())
    return String();
  std::error_code ec;
  // The path is made absolute against the current directory; on error the converted input is
  // returned unnormalised.
  const fs::path p = fs::absolute(fs::path(ToNativePath(fileName)), ec);
  if (ec)
    return ToNativePath(fileName);
  // lexically_normal collapses "." and ".." segments without consulting the file system.
  return p.lexically_normal().string();
}

// ---------------------------------------------------------------------------------------------
// File system

bool FileExists(const String& fileName) {
  std::error_code ec;
  const auto st = fs::status(ToNativePath(fileName), ec);
  // Directories do not count as files.
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

bool DirectoryExists(const String& dir) {
  std::error_code ec;
  // An empty name is rejected before any file-system call.
  return !dir.empty() && fs::is_directory(ToNativePath(dir), ec);
}

String SysErrorMessage(int Error) {
  char buf[256];
  return strerror_r(Error, buf, sizeof buf);
}

bool ForceDirectories(const String& dir) {
  return ForceDirectoriesError(dir) == 0;
}

int ForceDirectoriesError(const String& dir) {
  // Returns 0 on success or an errno-style code; an empty name gives ENOENT.
  if (dir.empty())
    return ENOENT;
  std::error_code ec;
  const fs::path p(ExcludeTrailingPathDelimiter(ToNativePath(dir)));
  // An empty path after stripping, as for "/", is the root and counts as success.
  if (p.empty())
    return 0; // the root
  fs::create_directories(p, ec);
  // The creation error is saved because the following is_directory call reuses ec.
  const int made = ec ? ec.value() : 0;
  // Success is judged by the result, so an existing directory returns 0 whatever
  // create_directories reported.
  if (fs::is_directory(p, ec))
    return 0;
  // Prefers the creation error, then the lookup error, and ENOTDIR when the path exists but is not
  // a directory.
  return made != 0 ? made : ec ? ec.value() : ENOTDIR;
}

bool CreateDir(const String& dir) {
  std::error_code ec;
  // Creates one level only and is false when the directory already exists, since create_directory
  // then reports no creation.
  return fs::create_directory(ToNativePath(dir), ec) && !ec;
}

bool RemoveDir(const String& dir) {
  std::error_code ec;
  const fs::path p(ToNativePath(dir));
  // Refuses non-directories; fs::remove deletes only empty directories.
  return fs::is_directory(p, ec) && fs::remove(p, ec) && !ec;
}

bool DeleteFile(const String& fileName) {
  std::error_code ec;
  const fs::path p(ToNativePath(fileName));
  // Directories are refused so only files or links are removed.
  if (fs::is_directory(p, ec))
    return false;
  return fs::remove(p, ec) && !ec;
}

bool RenameFile(const String& oldName, const String& newName) {
  std::error_code ec;
  const fs::path to(ToNativePath(newName));
  // symlink_status detects even a dangling link at the target.
  if (fs::exists(fs::symlink_status(to, ec)))
    return false; // the platform refuses to replace an existing file
  fs::rename(ToNativePath(oldName), to, ec);
  return !ec;
}

bool FileAge(const String& fileName, TDateTime& age) {
  struct stat st {};
  // stat follows symlinks; directories are rejected.
  if (::stat(ToNativePath(fileName).c_str(), &st) != 0 || S_ISDIR(st.st_mode))
    return false;
  // The modification time is passed as milliseconds since the Unix epoch.
  age = UnixToLocalDateTime(int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
  return true;
}

int64_t FileSize(const String& fileName) {
  std::error_code ec;
  const auto n = fs::file_size(ToNativePath(fileName), ec);
  // Returns -1 when the size cannot be read, e.g. for a missing file.
  return ec ? -1 : int64_t(n);
}

String GetCurrentDir() {
  std::error_code ec;
  const fs::path p = fs::current_path(ec);
  // Returns an empty string when the current directory cannot be determined.
  return ec ? String() : p.string();
}

} // namespace plat

namespace plat {

int64_t Round(double value) {
  double whole = std::floor(value);
  double fraction = value - whole;
  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, odd) gives
  // -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
    whole += 1.0;
  return int64_t(whole);
}

// ---------------------------------------------------------------------------------------------
// Exceptions

std::string DemangledTypeName(const char* Name) {
  int status = 0;
  // __cxa_demangle returns malloc'ed text, so the unique_ptr releases it with std::free; on
  // failure the raw name is returned.
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(Name, nullptr, nullptr, &status), std::free);
  return status == 0 && d ? std::string(d.get()) : std::string(Name);
}

TExceptionText DescribeException(std::exception_ptr E) {
  // A null pointer gives a default-constructed TExceptionText.
  if (!E)
    return {};
  try {
    // Rethrowing recovers the dynamic type; Exception is caught before std::exception, so a type
    // derived from both is reported as a platform exception.
    std::rethrow_exception(E);
  } catch (const Exception& e) {
    return {TExceptionText::ekPlatform, e.ClassName(), e.Message};
  } catch (const std::exception& e) {
    return {TExceptionText::ekStandard, DemangledTypeName(typeid(e).name()), e.what()};
  } catch (...) {
    return {TExceptionText::ekForeign, std::string(), "Unknown exception"};
  }
}

} // namespace plat
