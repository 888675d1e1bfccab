/*
 * Checks the plat runtime-library routines with gtest: integer, floating-point, currency and
 * boolean conversion, case mapping and comparison, text editing, path splitting, file-system calls
 * and the description of caught exceptions. Most tests build a table of inputs and expected
 * outputs and loop over it, adding SCOPED_TRACE or streamed context so that a failing row names
 * itself. commaSettings supplies swapped separators to show that routines taking TFormatSettings
 * read them from the argument. The FileSystemTest fixture gives each file test its own temporary
 * folder and removes it afterwards, so the tests share no state and may run in any order.
 */
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/DateTime.h"
#include "support/CaseLetters.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace plat;

namespace {

// Only the two separators change and every other field keeps its default. Passing this to
// FloatToStr, FloatToStrF, CurrToStr, FormatFloat or TryStrToFloat shows whether the routine
// honours the argument instead of the defaults.
TFormatSettings commaSettings() {
  TFormatSettings fs;
  fs.DecimalSeparator = ',';
  fs.ThousandSeparator = '.';
  return fs;
}

// ---------------------------------------------------------------------------------------------
// Integers

TEST(SysUtilsTest, IntegerToText) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-42), "-42");
  // The int64_t minimum has no positive counterpart, so this row checks that the conversion copes
  // with the one magnitude that cannot be negated.
  EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(UIntToStr(std::numeric_limits<uint64_t>::max()), "18446744073709551615");

  // digits is a minimum width: shorter results are zero-padded (255 with 4 gives 00FF) and longer
  // ones are kept whole (0x1234 with 2 gives 1234). Negative values print as their 64-bit
  // two's-complement pattern, and padding still applies past 16 digits (-2 with 20 gives four
  // zeros and then sixteen digits). Zero or negative widths add no padding.
  const struct {
    int64_t value;
    int digits;
    const char* expected;
  } hex[] = {
      {0, 0, "0"},
      {255, 4, "00FF"},
      {0x1234, 2, "1234"},
      {0xABCDEF, 1, "ABCDEF"},
      {-1, 1, "FFFFFFFFFFFFFFFF"},
      {-2, 20, "0000FFFFFFFFFFFFFFFE"},
      {1, -3, "1"},
  };
  for (const auto& c : hex)
    EXPECT_EQ(IntToHex(c.value, c.digits), c.expected) << c.value;
}

TEST(SysUtilsTest, TextToIntegerTable) {
  // Per the rows, the parser accepts leading blanks but nothing after the number, and one sign
  // before an optional $, 0x or x prefix. Decimal text must fit the signed 32-bit range, while
  // hexadecimal may use the full unsigned range and wraps into negatives ($FFFFFFFF gives -1).
  const struct {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"0", true, 0},
      {"12", true, 12},
      {"  12", true, 12},
      {"\t7", true, 7},
      {"+5", true, 5},
      {"-5", true, -5},
      {"007", true, 7},
      {"$FF", true, 255},
      {"$ff", true, 255},
      {"0x1F", true, 31},
      {"0X1f", true, 31},
      {"x10", true, 16},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1}, // hexadecimal may use the unsigned range
      {"$80000000", true, INT_MIN},
      {"2147483647", true, INT_MAX},
      {"-2147483648", true, INT_MIN},
      {"", false, 0},
      {" ", false, 0},
      {"12 ", false, 0}, // nothing may follow
      {"1a", false, 0},
      {"1.0", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"$G", false, 0},
      {"--1", false, 0},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"$100000000", false, 0},
      {"99999999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // v starts at a value that no row expects, so a successful parse that never wrote it would
    // fail.
    int v = 12345;
    // All entry points must agree on each row: the Try form reports the flag, the Def form returns
    // -99 on failure, and StrToInt throws EConvertError instead.
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok);
    EXPECT_EQ(StrToIntDef(c.text, -99), c.ok ? c.value : -99);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(StrToInt(c.text), c.value);
    } else {
      EXPECT_THROW(StrToInt(c.text), EConvertError);
    }
  }
}

// The same rules widen to 64 bits: sixteen hex digits wrap through the unsigned range
// ($FFFFFFFFFFFFFFFF gives -1) and a seventeenth digit is rejected.
TEST(SysUtilsTest, TextToInt64Table) {
  const struct {
    const char* text;
    bool ok;
    int64_t value;
  } cases[] = {
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"4294967296", true, 4294967296LL},
      {"$FFFFFFFFFFFFFFFF", true, -1},
      {"$7FFFFFFFFFFFFFFF", true, INT64_MAX},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"$10000000000000000", false, 0},
      {"abc", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int64_t v = 0;
    EXPECT_EQ(TryStrToInt64(c.text, v), c.ok);
    EXPECT_EQ(StrToInt64Def(c.text, 77), c.ok ? c.value : 77);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
}

// The text inside the quotes is the input exactly as given, blanks included, and ClassName must
// report the concrete class.
TEST(SysUtilsTest, ConversionErrorsCarryThePlatformMessages) {
  const struct {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[] { StrToInt("abc"); }, "'abc' is not a valid integer value"},
      {[] { StrToInt(""); }, "'' is not a valid integer value"},
      {[] { StrToInt64(" 1 "); }, "' 1 ' is not a valid integer value"},
      {[] { StrToFloat("1.2.3"); }, "'1.2.3' is not a valid floating point value"},
      {[] { StrToBool("yes"); }, "'yes' is not a valid boolean value"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      // This is reached only when the call returns normally. An exception of any other type
      // escapes the catch and fails the test as uncaught.
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, c.message);
      EXPECT_STREQ(e.ClassName(), "EConvertError");
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Floating point

TEST(SysUtilsTest, FloatToStrGeneralTable) {
  // The general form keeps 15 significant digits. It switches to exponent form when there are more
  // than 15 integer digits (999999999999999 stays fixed, 1e15 gives 1E15) or when the value is
  // below 0.0001 (0.0001 stays, 0.00001 gives 1E-5). The exponent has no plus sign and no padding.
  // Negative zero prints as 0, and NaN and the infinities print as words.
  const struct {
    long double value;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-1.5, "-1.5"},
      {0.1, "0.1"},
      {100, "100"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456.789, "123456.789"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1E15"},
      {123456789012345678.0, "1.23456789012346E17"},
      {1e20, "1E20"},
      {-2.5e100, "-2.5E100"},
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {0.00001, "1E-5"},
      {-1.5e-7, "-1.5E-7"},
      {0.1 + 0.2, "0.3"}, // 15 significant digits hide the binary noise
      {std::numeric_limits<long double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<long double>::infinity(), "INF"},
      {-std::numeric_limits<long double>::infinity(), "-INF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToStr(c.value), c.expected) << double(c.value);
  // The decimal separator from the settings also applies inside exponent form.
  EXPECT_EQ(FloatToStr(3.25, commaSettings()), "3,25");
  EXPECT_EQ(FloatToStr(1.5e-7, commaSettings()), "1,5E-7");
}

TEST(SysUtilsTest, FloatToStrFTable) {
  // precision counts significant digits. The meaning of digits depends on the format: decimals for
  // fixed, number and currency, or the minimum exponent width for exponent form. Fixed form falls
  // back to the general form when the integer part needs more digits than precision allows (1e20).
  // ffGeneral pads the exponent to two digits (1.5E-07), unlike FloatToStr. Rounding can add a
  // digit and a group separator (-999.5 gives -1,000). Negative currency takes parentheses.
  const struct {
    long double value;
    TFloatFormat format;
    int precision, digits;
    const char* expected;
  } cases[] = {
      {1234.5, TFloatFormat::ffFixed, 15, 2, "1234.50"},
      {1234.5, TFloatFormat::ffFixed, 15, 0, "1235"},
      {0.125, TFloatFormat::ffFixed, 15, 2, "0.13"}, // halves go away from zero
      {-0.125, TFloatFormat::ffFixed, 15, 2, "-0.13"},
      {1e20, TFloatFormat::ffFixed, 15, 2, "1E20"}, // too many integer digits for the precision
      {1234567.891, TFloatFormat::ffNumber, 15, 2, "1,234,567.89"},
      {1234567.891, TFloatFormat::ffNumber, 12, 0, "1,234,568"},
      {-999.5, TFloatFormat::ffNumber, 15, 0, "-1,000"},
      {12.5, TFloatFormat::ffCurrency, 15, 2, "$12.50"},
      {-12.5, TFloatFormat::ffCurrency, 15, 2, "($12.50)"},
      {1.5, TFloatFormat::ffExponent, 4, 2, "1.500E+00"},
      {-0.00123, TFloatFormat::ffExponent, 3, 3, "-1.23E-003"},
      {0, TFloatFormat::ffExponent, 2, 1, "0.0E+0"},
      {1e20, TFloatFormat::ffGeneral, 15, 2, "1E20"},
      {1.5e-7, TFloatFormat::ffGeneral, 15, 2, "1.5E-07"},
      {123.456, TFloatFormat::ffGeneral, 4, 0, "123.5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.expected) << double(c.value);
  // With the swapped settings, '.' groups thousands and ',' marks the decimals.
  EXPECT_EQ(FloatToStrF(1234567.5, TFloatFormat::ffNumber, 15, 1, commaSettings()), "1.234.567,5");
}

// Per the rows, Currency holds a scaled integer with four implied decimals: 125000 is 12.5 and -1
// is -0.0001. Trailing zeros are dropped (30000 gives 3), and the int64_t minimum prints to its
// last digit, so the text is built exactly from the integer.
TEST(SysUtilsTest, CurrencyTextIsExact) {
  EXPECT_EQ(CurrToStr(Currency{125000}), "12.5");
  EXPECT_EQ(CurrToStr(Currency{-1}), "-0.0001");
  EXPECT_EQ(CurrToStr(Currency{30000}), "3");
  EXPECT_EQ(CurrToStr(Currency{INT64_MIN}), "-922337203685477.5808");
  EXPECT_EQ(CurrToStr(Currency{15000}, commaSettings()), "1,5");
}

// Unlike integers, floats may have surrounding blanks. A leading or trailing dot is allowed next
// to a digit, an exponent needs digits after it, and the default settings reject a comma or a $
// prefix.
TEST(SysUtilsTest, TextToFloatTable) {
  const struct {
    const char* text;
    bool ok;
    long double value;
  } cases[] = {
      {"1.5", true, 1.5L}, {" 1.5 ", true, 1.5L}, {"-2e3", true, -2000}, {"+.5", true, 0.5}, {"5.", true, 5},
      {"1E+2", true, 100}, {"1e-2", true, 0.01L}, {"0", true, 0},        {"", false, 0},     {"  ", false, 0},
      {".", false, 0},     {"1,5", false, 0},     {"1.5.2", false, 0},   {"e5", false, 0},   {"1e", false, 0},
      {"1e+", false, 0},   {"abc", false, 0},     {"1 2", false, 0},     {"1.5x", false, 0}, {"$1", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // v starts at -1, which no successful row expects.
    long double v = -1;
    // ASSERT stops at the first row whose flag is wrong, because the value checks after it depend
    // on the flag.
    ASSERT_EQ(TryStrToFloat(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(double(v), double(c.value));
      EXPECT_EQ(double(StrToFloat(c.text)), double(c.value));
    } else {
      EXPECT_EQ(double(StrToFloatDef(c.text, 7)), 7.0);
    }
  }
  // Under the comma settings the dot is no longer a decimal separator, and INF is accepted as
  // text.
  long double v;
  EXPECT_TRUE(TryStrToFloat("1,5", v, commaSettings()));
  EXPECT_EQ(double(v), 1.5);
  EXPECT_FALSE(TryStrToFloat("1.5", v, commaSettings()));
  EXPECT_TRUE(TryStrToFloat("INF", v));
  EXPECT_TRUE(std::isinf(v));
  double d;
  // The double overload rejects text whose value lies outside the double range, while 1e300 still
  // fits.
  EXPECT_FALSE(TryStrToFloat("1e400", d)); // beyond a double
  EXPECT_TRUE(TryStrToFloat("1e300", d));
}

TEST(SysUtilsTest, FloatTextRoundTripsAtFifteenDigits) {
  // Each value is printed and parsed back with invariant settings. Both printed forms must match,
  // and the parsed value may differ only by a relative 1e-14.
  const double values[] = {0.1, 1.0 / 3, 123456.789, 1e-10, 6.02214076e23, -42.125, 1e15, 3.14159265358979};
  for (double v : values) {
    const String text = FloatToStr(v, TFormatSettings::Invariant());
    const long double back = StrToFloat(text, TFormatSettings::Invariant());
    EXPECT_EQ(FloatToStr(back), FloatToStr(v)) << text;
    EXPECT_NEAR(double(back), v, std::fabs(v) * 1e-14) << text;
  }
}

TEST(SysUtilsTest, FormatFloatPatternTable) {
  // Per the rows: '0' forces a digit, '#' shows a digit only if it is significant, ',' turns on
  // grouping, and quoted text is copied literally. ';' separates positive, negative and zero
  // sections; the negative section prints no minus sign, and a value that rounds to zero uses the
  // zero section. Integer digits beyond the placeholders go before the first one (123456 with
  // 00-00 gives 1234-56). E+ always shows the exponent sign, E- only a minus. An empty pattern
  // falls back to the general form.
  const struct {
    const char* pattern;
    long double value;
    const char* expected;
  } cases[] = {
      {"0.00", 1.005, "1.01"}, // rounded on its 15-digit form, as it reads
      {"0.00", 2.5, "2.50"},
      {"0.00", -0.001, "0.00"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0", 0.4, "0"},
      {"#", 0, ""},
      {"#.##", 0.5, ".5"},
      {"0.###", 1.5, "1.5"},
      {"0.0##", 2, "2.0"},
      {"0.0", 0, "0.0"},
      {"00000", 42, "00042"},
      {"#,##0", 1234567, "1,234,567"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", 12.3, "12.30"},
      {"00-00", 1234, "12-34"},
      {"00-00", 123456, "1234-56"},
      {"\"$\"#,##0.00", 1234.5, "$1,234.50"},
      {"0 'kg'", 3, "3 kg"},
      {"0;(0)", -5, "(5)"},
      {"0;(0)", 5, "5"},
      {"0;(0);'zero'", 0, "zero"},
      {"0.00;;'nil'", 0.001, "nil"}, // zero after rounding takes the zero section
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.0E-0", 0.00012, "1.2E-4"},
      {"0.0E+0", 0, "0.0E+0"},
      {"", 1.5, "1.5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatFloat(c.pattern, c.value), c.expected) << c.pattern << " " << double(c.value);
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, commaSettings()), "1.234,50");
}

// ---------------------------------------------------------------------------------------------
// Case and comparison

TEST(SysUtilsTest, CaseMapping) {
  // UpperCase and LowerCase change only ASCII bytes. The Ansi variants also map multi-byte
  // letters, keep a letter that has no single-code-point counterpart, and pass invalid bytes
  // through.
  EXPECT_EQ(UpperCase("abc\xC3\xA9z"), "ABC\xC3\xA9Z"); // ASCII only
  EXPECT_EQ(LowerCase("ABC\xC3\x89Z"), "abc\xC3\x89z");
  EXPECT_EQ(AnsiUpperCase("a\xC3\xA9\xC3\x9F\xD0\xB6"), "A\xC3\x89\xC3\x9F\xD0\x96"); // a é ß ж
  EXPECT_EQ(AnsiLowerCase("\xC3\x89\xCE\xA3X"), "\xC3\xA9\xCF\x83x");                 // É Σ X
  // The literal is split so that the following letter is not read as part of the \x escape, which
  // would otherwise consume every hex digit after it.
  EXPECT_EQ(AnsiUpperCase("a\xFF"
                          "b"),
            "A\xFF"
            "B"); // invalid bytes stay
}

TEST(SysUtilsTest, AnsiCaseMapsTheLettersOfEveryScriptOneForOne) {
  // Each kCaseLetters entry gives a script name, a sample text and its expected upper and lower
  // forms. Both mappings are checked against every entry.
  for (const casetest::TCaseLetters& c : casetest::kCaseLetters) {
    SCOPED_TRACE(c.Script);
    EXPECT_EQ(AnsiUpperCase(c.Text), c.Upper);
    EXPECT_EQ(AnsiLowerCase(c.Text), c.Lower);
  }
}

TEST(SysUtilsTest, ComparisonTable) {
  // Only the sign of each comparison is fixed, so the sign lambda reduces results to -1, 0 or 1.
  // In the last row '_' (95) sits between 'B' (66) and 'b' (98): folding to upper puts "a_" after
  // "aB", and folding to lower puts it before. The Same* checks must agree with the matching
  // compare being zero.
  const struct {
    const char* a;
    const char* b;
    int str, text, ansiStr, ansiText; // signs
  } cases[] = {
      {"abc", "abc", 0, 0, 0, 0},
      {"abc", "ABC", 1, 0, 1, 0},
      {"abc", "abd", -1, -1, -1, -1},
      {"ab", "abc", -1, -1, -1, -1},
      {"", "", 0, 0, 0, 0},
      {"\xC3\xA9", "\xC3\x89", 1, 1, 1, 0}, // é and É differ except for the Unicode case folding
      {"\xC3\xA9", "z", 1, 1, 1, 1},        // code-point order, no collation
      {"a_", "aB", 1, 1, 1, -1}, // CompareText folds to upper case, AnsiCompareText to lower
  };
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(sign(CompareStr(c.a, c.b)), c.str);
    EXPECT_EQ(sign(CompareText(c.a, c.b)), c.text);
    EXPECT_EQ(sign(AnsiCompareStr(c.a, c.b)), c.ansiStr);
    EXPECT_EQ(sign(AnsiCompareText(c.a, c.b)), c.ansiText);
    EXPECT_EQ(SameText(c.a, c.b), c.text == 0);
    EXPECT_EQ(AnsiSameText(c.a, c.b), c.ansiText == 0);
    EXPECT_EQ(SameStr(c.a, c.b), c.str == 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Text routines

TEST(SysUtilsTest, TrimRemovesBlanksAndControlCharacters) {
  // Blanks and control bytes are trimmed, but a multi-byte sequence at the edge stays.
  EXPECT_EQ(Trim("\t a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft("\x01 x "), "x ");
  EXPECT_EQ(TrimRight(" x \x1F"), " x");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim("\xC2\xA0x"), "\xC2\xA0x"); // a non-breaking space is no blank
}

TEST(SysUtilsTest, PosTable) {
  // Offsets and results are 1-based, and 0 means no match. An empty needle, an empty haystack, an
  // offset below 1 or past the end, or a needle longer than the text all give 0. Starting at
  // offset 3 in abcbc skips the bc at 2 and finds the one at 4.
  const struct {
    const char* sub;
    const char* s;
    int offset, expected;
  } cases[] = {
      {"b", "abc", 1, 2},  {"abc", "abc", 1, 1},  {"", "abc", 1, 0},     {"x", "", 1, 0},
      {"c", "abc", 3, 3},  {"c", "abc", 4, 0},    {"a", "abca", 2, 4},   {"a", "abc", 0, 0},
      {"a", "abc", -3, 0}, {"abcd", "abc", 1, 0}, {"bc", "abcbc", 3, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Pos(c.sub, c.s, c.offset), c.expected) << c.sub << " in " << c.s << " from " << c.offset;
}

TEST(SysUtilsTest, CopyDeleteInsertClampTable) {
  // Copy clamps its range, treating an index below 1 as 1, whereas Delete does nothing for such an
  // index. Both clamp a count that runs past the end, and the INT_MAX rows push index plus count
  // beyond the int range. A zero or negative count changes nothing.
  const struct {
    const char* s;
    int index, count;
    const char* copied;
    const char* deleted;
  } cases[] = {
      {"abcdef", 2, 3, "bcd", "aef"},
      {"abcdef", 1, 6, "abcdef", ""},
      {"abcdef", 0, 2, "ab", "abcdef"}, // Copy takes index < 1 as 1; Delete does nothing
      {"abcdef", -5, 2, "ab", "abcdef"},
      {"abcdef", 5, 10, "ef", "abcd"},
      {"abcdef", 6, 1, "f", "abcde"},
      {"abcdef", 7, 1, "", "abcdef"},
      {"abcdef", 3, 0, "", "abcdef"},
      {"abcdef", 3, -1, "", "abcdef"},
      {"abcdef", INT_MAX, INT_MAX, "", "abcdef"},
      {"abcdef", 2, INT_MAX, "bcdef", "a"},
      {"", 1, 1, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.index << "," << c.count);
    EXPECT_EQ(Copy(c.s, c.index, c.count), c.copied);
    // Delete edits in place, so each row works on its own copy.
    String s = c.s;
    Delete(s, c.index, c.count);
    EXPECT_EQ(s, c.deleted);
  }
  const struct {
    int index;
    const char* expected;
  } inserts[] = {{1, "XYabc"}, {2, "aXYbc"}, {4, "abcXY"}, {99, "abcXY"}, {0, "XYabc"}, {-7, "XYabc"}};
  for (const auto& c : inserts) {
    String s = "abc";
    Insert("XY", s, c.index);
    EXPECT_EQ(s, c.expected) << c.index;
  }
}

TEST(SysUtilsTest, StringReplaceTable) {
  using F = TReplaceFlag;
  // Without rfReplaceAll only the first match is replaced. Matches are found left to right without
  // overlap (aaa gives xa), and inserted text is not searched again. An empty pattern leaves the
  // text alone, and rfIgnoreCase widens matching to any letter case.
  const struct {
    const char* s;
    const char* from;
    const char* to;
    TReplaceFlags flags;
    const char* expected;
  } cases[] = {
      {"a b c", "b", "xyz", {F::rfReplaceAll}, "a xyz c"},
      {"aaa", "aa", "x", {F::rfReplaceAll}, "xa"}, // no overlap
      {"abab", "ab", "", {F::rfReplaceAll}, ""},
      {"abc ABC Abc", "abc", "-", {F::rfReplaceAll, F::rfIgnoreCase}, "- - -"},
      {"abc ABC Abc", "abc", "-", {F::rfIgnoreCase}, "- ABC Abc"},
      {"abc ABC Abc", "ABC", "-", {F::rfReplaceAll}, "abc - Abc"},
      {"abc abc", "abc", "x", {}, "x abc"},
      {"abc", "", "x", {F::rfReplaceAll}, "abc"},
      {"abc", "d", "x", {F::rfReplaceAll}, "abc"},
      {"", "a", "x", {F::rfReplaceAll}, ""},
      {"aa", "a", "aa", {F::rfReplaceAll}, "aaaa"}, // replacements are not searched again
  };
  for (const auto& c : cases)
    EXPECT_EQ(StringReplace(c.s, c.from, c.to, c.flags), c.expected) << c.s << " " << c.from;
}

TEST(SysUtilsTest, QuotingTable) {
  // Embedded quote characters are doubled, and an empty input gives just the two quotes.
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
  EXPECT_EQ(AnsiQuotedStr("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");
  // AnsiDequotedStr returns its input unchanged unless it starts with the quote and has a closing
  // quote; in 'ab'' the final pair is an escaped quote, not a close. Text after the closing quote
  // is dropped ('a'b gives a).
  const struct {
    const char* s;
    const char* expected;
  } dequoted[] = {
      {"'it''s'", "it's"}, {"''", ""},         {"'a'b", "a"}, {"abc", "abc"},
      {"'abc", "'abc"},    {"'ab''", "'ab''"}, {"", ""},      {"'", "'"},
  };
  for (const auto& c : dequoted)
    EXPECT_EQ(AnsiDequotedStr(c.s, '\''), c.expected) << c.s;

  // AnsiExtractQuotedStr takes a 0-based position that must point at the opening quote, and it
  // advances the position to just past the closing quote (index 7 here). When the position is not
  // on a quote, it returns empty and leaves the position unchanged.
  const String text = "x'a''b' rest";
  size_t pos = 1;
  EXPECT_EQ(AnsiExtractQuotedStr(text, pos, '\''), "a'b");
  EXPECT_EQ(pos, 7u);
  pos = 0;
  EXPECT_EQ(AnsiExtractQuotedStr(text, pos, '\''), "");
  EXPECT_EQ(pos, 0u);
}

TEST(SysUtilsTest, StartsEndsContains) {
  // Starts and Ends take the affix first and the whole text second, whereas Contains takes the
  // whole text first. The Text variants ignore case, and an empty prefix always matches.
  EXPECT_TRUE(StartsStr("ab", "abc"));
  EXPECT_FALSE(StartsStr("AB", "abc"));
  EXPECT_TRUE(StartsText("AB", "abc"));
  EXPECT_TRUE(StartsStr("", "abc"));
  EXPECT_FALSE(StartsText("abcd", "abc"));
  EXPECT_TRUE(EndsStr("bc", "abc"));
  EXPECT_FALSE(EndsStr("abcd", "abc"));
  EXPECT_TRUE(EndsText("BC", "abc"));
  EXPECT_TRUE(ContainsStr("abc", "b"));
  EXPECT_FALSE(ContainsStr("abc", "B"));
  EXPECT_TRUE(ContainsText("abc", "B"));
  EXPECT_FALSE(ContainsText("abc", "abcd"));
}

TEST(SysUtilsTest, BooleansTable) {
  // The single-argument form gives -1 and 0. Passing true asks for the words instead.
  EXPECT_EQ(BoolToStr(true), "-1");
  EXPECT_EQ(BoolToStr(false), "0");
  EXPECT_EQ(BoolToStr(true, true), "True");
  EXPECT_EQ(BoolToStr(false, true), "False");
  // Words match in any case, and any number parses, with non-zero meaning true (2.5 is true).
  // Blanks, abbreviations and other words fail. v starts at the opposite of the expected value, so
  // a success must write it.
  const struct {
    const char* text;
    bool ok, value;
  } cases[] = {
      {"True", true, true}, {"true", true, true}, {"FALSE", true, false},  {"-1", true, true},
      {"0", true, false},   {"2.5", true, true},  {"0.0", true, false},    {"yes", false, false},
      {"", false, false},   {"T", false, false},  {" true", false, false},
  };
  for (const auto& c : cases) {
    bool v = !c.value;
    EXPECT_EQ(TryStrToBool(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
    EXPECT_EQ(StrToBoolDef(c.text, true), c.ok ? c.value : true) << c.text;
  }
}

TEST(SysUtilsTest, DelimitersAndSplitting) {
  // The result is the 1-based byte index of the last byte in the text that belongs to the
  // delimiter set, or 0 if none does.
  EXPECT_EQ(LastDelimiter("/\\", "a/b\\c"), 4);
  EXPECT_EQ(LastDelimiter("x", "abc"), 0);
  EXPECT_EQ(LastDelimiter(".", ""), 0);
  // A multi-byte delimiter matches as a whole code point. Its last occurrence here starts at byte
  // 5, after a, two bytes and b.
  EXPECT_EQ(LastDelimiter("\xC3\xA9", "a\xC3\xA9"
                                      "b\xC3\xA9"),
            5);                                     // a whole code point, 1-based bytes
  EXPECT_EQ(LastDelimiter("\xA9", "a\xC3\xA9"), 0); // never half a sequence
  // The index is 1-based, and 0 or a position past the end gives false.
  EXPECT_TRUE(IsDelimiter(",;", "a,b", 2));
  EXPECT_FALSE(IsDelimiter(",;", "a,b", 1));
  EXPECT_FALSE(IsDelimiter(",;", "a,b", 0));
  EXPECT_FALSE(IsDelimiter(",;", "a,b", 4));

  // Every delimiter byte ends a field, so adjacent or trailing delimiters yield empty fields,
  // while empty input yields no fields at all.
  EXPECT_EQ(SplitString("a,b;;c", ",;"), (std::vector<String>{"a", "b", "", "c"}));
  EXPECT_EQ(SplitString("a,", ","), (std::vector<String>{"a", ""}));
  EXPECT_EQ(SplitString("abc", ","), (std::vector<String>{"abc"}));
  EXPECT_TRUE(SplitString("", ",").empty());
}

TEST(SysUtilsTest, RepetitionAndReversal) {
  // Zero or negative counts give an empty string.
  EXPECT_EQ(StringOfChar('x', 3), "xxx");
  EXPECT_EQ(StringOfChar('x', 0), "");
  EXPECT_EQ(StringOfChar('x', -1), "");
  EXPECT_EQ(DupeString("ab", 3), "ababab");
  EXPECT_EQ(DupeString("ab", -2), "");
  // Reversal works on code points, so a multi-byte sequence keeps its byte order. The literal is
  // split because c is a hex digit and would extend the escape.
  EXPECT_EQ(ReverseString("ab\xC3\xA9"
                          "c"),
            "c\xC3\xA9"
            "ba");
  EXPECT_EQ(ReverseString(""), "");
}

// ---------------------------------------------------------------------------------------------
// Paths

TEST(SysUtilsTest, PathPartsTable) {
  // Both slash kinds separate folders. The path keeps its trailing delimiter, while the directory
  // drops it except at a root. The extension starts at the last dot of the file name only
  // (dir.v2/file has none), so a name that starts with a dot is all extension. The drive is a
  // letter with a colon or the UNC server and share, and is empty for Unix paths.
  const struct {
    const char* name;
    const char* path;
    const char* dir;
    const char* file;
    const char* ext;
    const char* drive;
  } cases[] = {
      {"C:\\a\\b.txt", "C:\\a\\", "C:\\a", "b.txt", ".txt", "C:"},
      {"C:\\b.txt", "C:\\", "C:\\", "b.txt", ".txt", "C:"},
      {"C:b.txt", "C:", "C:", "b.txt", ".txt", "C:"},
      {"/usr/lib/x.so.1", "/usr/lib/", "/usr/lib", "x.so.1", ".1", ""},
      {"/x", "/", "/", "x", "", ""},
      {"temp\\", "temp\\", "temp", "", "", ""},
      {"a/b\\c.d", "a/b\\", "a/b", "c.d", ".d", ""},
      {"dir.v2/file", "dir.v2/", "dir.v2", "file", "", ""},
      {".bashrc", "", "", ".bashrc", ".bashrc", ""},
      {"name.", "", "", "name.", ".", ""},
      {"noext", "", "", "noext", "", ""},
      {"\\\\server\\share\\f.txt", "\\\\server\\share\\", "\\\\server\\share", "f.txt", ".txt",
       "\\\\server\\share"},
      {"", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExtractFilePath(c.name), c.path);
    EXPECT_EQ(ExtractFileDir(c.name), c.dir);
    EXPECT_EQ(ExtractFileName(c.name), c.file);
    EXPECT_EQ(ExtractFileExt(c.name), c.ext);
    EXPECT_EQ(ExtractFileDrive(c.name), c.drive);
  }
}

TEST(SysUtilsTest, TrailingDelimitersAndExtensions) {
  // Include appends '/' only when no delimiter of either kind ends the text, so even an empty
  // string becomes "/". Exclude removes a single trailing delimiter (a// gives a/).
  const struct {
    const char* s;
    const char* included;
    const char* excluded;
  } delims[] = {
      {"temp\\", "temp\\", "temp"}, {"temp/", "temp/", "temp"},
      {"temp", "temp/", "temp"},    {"", "/", ""},
      {"a//", "a//", "a/"},         {"/", "/", ""},
  };
  for (const auto& c : delims) {
    EXPECT_EQ(IncludeTrailingPathDelimiter(c.s), c.included) << c.s;
    EXPECT_EQ(ExcludeTrailingPathDelimiter(c.s), c.excluded) << c.s;
  }
  // The index is 1-based, and a position past the end gives false.
  EXPECT_TRUE(IsPathDelimiter("a\\", 2));
  EXPECT_FALSE(IsPathDelimiter("a\\", 3));

  // The extension is replaced from the last dot of the file name. A dot in a folder name does not
  // count, so a.d/b just gains .x, and an empty extension removes only the last one.
  const struct {
    const char* s;
    const char* ext;
    const char* expected;
  } changes[] = {
      {"a/b.txt", ".bak", "a/b.bak"}, {"a.d/b", ".x", "a.d/b.x"},         {"b", "", "b"},
      {"b.tar.gz", "", "b.tar"},      {"c:\\x\\y.z", ".w", "c:\\x\\y.w"},
  };
  for (const auto& c : changes)
    EXPECT_EQ(ChangeFileExt(c.s, c.ext), c.expected) << c.s;
}

TEST(SysUtilsTest, ExpandFileNameResolvesDotsAgainstTheCurrentFolder) {
  // Backslashes become '/' and . and .. segments are resolved. A relative name is joined to the
  // current folder, and an empty name stays empty.
  EXPECT_EQ(ExpandFileName("/a/b/../c/./d"), "/a/c/d");
  EXPECT_EQ(ExpandFileName("/a\\b\\..\\c"), "/a/c");
  EXPECT_EQ(ExpandFileName("x"), IncludeTrailingPathDelimiter(GetCurrentDir()) + "x");
  EXPECT_EQ(ExpandFileName(""), "");
  EXPECT_EQ(ToNativePath("temp\\cache\\x.png"), "temp/cache/x.png");
}

// ---------------------------------------------------------------------------------------------
// File system

class FileSystemTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX suffix in place, so the pattern must be a writable array. If the
    // ASSERT fails, the test body is skipped.
    char pattern[] = "/tmp/zolsysutilsXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    FRoot = pattern;
  }
  // remove_all runs after every test, passed or failed, and takes the whole tree with it.
  void TearDown() override { std::filesystem::remove_all(FRoot); }

  String FRoot;
};

TEST_F(FileSystemTest, CreatesQueriesAndRemoves) {
  const String dir = FRoot + "/a/b/c";
  EXPECT_FALSE(DirectoryExists(dir));
  // ForceDirectories creates every missing parent, accepts a trailing delimiter and reports true
  // when the folder already exists.
  EXPECT_TRUE(ForceDirectories(dir + "/"));
  EXPECT_TRUE(DirectoryExists(dir));
  EXPECT_TRUE(ForceDirectories(dir)); // already there
  EXPECT_FALSE(FileExists(dir));      // a folder is no file

  // Windows-form paths reach the same files.
  const String file = FRoot + "\\a\\b\\f.txt";
  // The stream is a temporary, so it is closed and flushed at the end of this statement, before
  // the checks read the file. It gets the native form because ofstream does not translate
  // backslashes.
  std::ofstream(ToNativePath(file)) << "hello";
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(DirectoryExists(file));
  // The file holds the five bytes of "hello".
  EXPECT_EQ(FileSize(file), 5);
  TDateTime age = 0;
  EXPECT_TRUE(FileAge(file, age));
  int y, m, d;
  DecodeDate(age, y, m, d);
  // Only a plausible year is checked, since the modification time depends on when the test runs.
  EXPECT_GE(y, 2000);

  EXPECT_FALSE(RenameFile(file, file)); // the target exists
  EXPECT_TRUE(RenameFile(file, FRoot + "/g.txt"));
  EXPECT_FALSE(FileExists(file));
  EXPECT_FALSE(DeleteFile(dir)); // not a file
  EXPECT_TRUE(DeleteFile(FRoot + "/g.txt"));

  // The folder is empty at this point because the file was written one level up and has since been
  // renamed away.
  EXPECT_TRUE(RemoveDir(dir));
  EXPECT_FALSE(RemoveDir(dir));
  EXPECT_TRUE(CreateDir(dir));
  EXPECT_FALSE(CreateDir(dir));
}

TEST_F(FileSystemTest, MissingFilesAnswerWithoutRaising) {
  const String missing = FRoot + "/none/x.txt";
  // age must keep this value when FileAge fails.
  TDateTime age = 42;
  EXPECT_FALSE(FileExists(missing));
  EXPECT_FALSE(DirectoryExists(missing));
  EXPECT_FALSE(DirectoryExists(""));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileAge(missing, age));
  EXPECT_EQ(age, 42);
  EXPECT_EQ(FileSize(missing), -1);
  EXPECT_FALSE(DeleteFile(missing));
  EXPECT_FALSE(RenameFile(missing, FRoot + "/y"));
  EXPECT_FALSE(RemoveDir(missing));
  // CreateDir makes only the last level, so a missing parent makes it fail.
  EXPECT_FALSE(CreateDir(FRoot + "/none/deeper"));
  EXPECT_FALSE(ForceDirectories(""));
}

} // namespace

namespace {
// The test below expects this to report as a platform exception named ETestFailure.
PLAT_EXCEPTION(ETestFailure, plat::Exception)
struct OwnError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
} // namespace

// Every kind of thrown thing gives its class and message; what is no exception at all gives the
// fixed text, and no exception gives nothing.
TEST(SysUtilsTest, DescribeExceptionOfEveryKind) {
  // Anything thrown by the callable is captured as an exception_ptr. A callable that throws
  // nothing yields a null pointer.
  const auto thrown = [](const std::function<void()>& Throw) {
    try {
      Throw();
    } catch (...) {
      return std::current_exception();
    }
    return std::exception_ptr();
  };
  // Platform and standard exceptions give their class and message, with the message kept verbatim
  // including quotes and a newline. Standard classes report their qualified name. Anything else
  // gives an empty class and the fixed text, and a null pointer gives empty fields.
  const struct {
    std::exception_ptr e;
    TExceptionText::TKind kind;
    const char* className;
    const char* message;
  } cases[] = {
      {thrown([] { throw ETestFailure("failed \"here\"\n"); }), TExceptionText::ekPlatform, "ETestFailure",
       "failed \"here\"\n"},
      {thrown([] { throw plat::Exception(""); }), TExceptionText::ekPlatform, "Exception", ""},
      {thrown([] { throw OwnError("own"); }), TExceptionText::ekStandard, "(anonymous namespace)::OwnError",
       "own"},
      {thrown([] { throw std::bad_alloc(); }), TExceptionText::ekStandard, "std::bad_alloc",
       "std::bad_alloc"},
      {thrown([] { throw 42; }), TExceptionText::ekForeign, "", "Unknown exception"},
      {thrown([] { throw "text"; }), TExceptionText::ekForeign, "", "Unknown exception"},
      {std::exception_ptr(), TExceptionText::ekNone, "", ""},
  };
  for (const auto& c : cases) {
    const TExceptionText text = DescribeException(c.e);
    EXPECT_EQ(text.Kind, c.kind) << c.message;
    EXPECT_EQ(text.ClassName, c.className) << c.message;
    EXPECT_EQ(text.Message, c.message) << c.message;
  }
}
