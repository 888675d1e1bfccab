/*
 * Tests Format, a printf-like formatter over TVarRec argument lists. It covers integer, float,
 * text, pointer, index and star specifiers, the exact error messages, and variant arguments passed
 * through a replaceable hook. Width pads without ever cutting. Precision counts digits for
 * integers, decimals for f, n and m, significant digits for e and g, and code points for s.
 */
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace plat;

namespace {

// A minimal object type, used only as an argument that %s must refuse.
class TThing : public TObject {
  PLAT_CLASS(TThing, TObject)
public:
  void Create() {}
};
PLAT_IMPLEMENT_CLASS(TThing, TObject)

struct FormatCase {
  const char* fmt;
  std::vector<TVarRec> args;
  const char* expected;
};

TEST(FormatTest, IntegersTable) {
  // %u and %x read a 32-bit argument as 32 unsigned bits and a 64-bit one as 64, so -1 gives 8 or
  // 16 hex digits. Both x and X print upper case.
  const FormatCase cases[] = {
      {"%d", {42}, "42"},
      {"%d", {-42}, "-42"},
      {"%d", {INT_MIN}, "-2147483648"},
      {"%d", {int64_t(1) << 40}, "1099511627776"},
      {"%5d|", {42}, "   42|"},
      {"%-5d|", {42}, "42   |"},
      {"%1d", {12345}, "12345"}, // a width never cuts
      {"%.5d", {-12}, "-00012"}, // precision pads the digits with zeros
      {"%0.8d", {123}, "00000123"},
      {"%8.4d|", {7}, "    0007|"},
      {"%05d", {42}, "   42"}, // "0" is part of the width, not a fill flag
      {"%D", {3}, "3"},
      {"%u", {42}, "42"},
      {"%u", {-1}, "4294967295"}, // a 32-bit value as unsigned
      {"%u", {int64_t(-1)}, "18446744073709551615"},
      {"%x", {255}, "FF"},
      {"%X", {255}, "FF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%x", {int64_t(-1)}, "FFFFFFFFFFFFFFFF"},
      {"%.4x", {10}, "000A"},
      {"%0.16X", {int64_t(0xBEEF)}, "000000000000BEEF"},
      {"%d.%d.%d.%d", {1, 2, 3, 4}, "1.2.3.4"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Format(c.fmt, c.args), c.expected) << c.fmt;
}

TEST(FormatTest, FloatsTable) {
  TFormatSettings comma;
  comma.DecimalSeparator = ',';
  comma.ThousandSeparator = '.';
  // The cases expect decimal rounding half away from zero, even for 2.675, whose binary value lies
  // just below the half. %f defaults to 2 decimals, and %e to 15 significant digits with a signed
  // three-digit exponent. %g drops trailing zeros, and %m puts negatives in parentheses.
  const FormatCase cases[] = {
      {"%f", {3.14159}, "3.14"},
      {"%.2f", {2.675}, "2.68"},
      {"%.0f", {2.5}, "3"},
      {"%0.1f", {3.14159}, "3.1"},
      {"%0.1f %%", {12.25}, "12.3 %"},
      {"%8.3f|", {-1.5}, "  -1.500|"},
      {"%-8.1f|", {1.5}, "1.5     |"},
      {"%.2f", {1e16}, "10000000000000000.00"},
      {"%f", {Currency{125000}}, "12.50"},
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"%.3e", {1234.5}, "1.23E+003"},
      {"%.2e", {-0.000123}, "-1.2E-004"},
      {"%g", {1.5}, "1.5"},
      {"%g", {1e20}, "1E20"},
      {"%g", {0.00001}, "1E-5"},
      {"%.3g", {1234.5}, "1.23E3"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {1234567.891}, "1,234,568"},
      {"%m", {12.5}, "$12.50"},
      {"%m", {-12.5}, "($12.50)"},
      {"%.0m", {Currency{125000}}, "$13"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Format(c.fmt, c.args), c.expected) << c.fmt;
  // Both separators come from the settings passed in: ',' for decimals and '.' for thousands.
  EXPECT_EQ(Format("%0.1f", {3.14159}, comma), "3,1");
  EXPECT_EQ(Format("%n", {1234.5}, comma), "1.234,50");
}

TEST(FormatTest, TextTable) {
  const char16_t wide[] = u"w\u00E9";
  // A char16_t and PWideChar text come out as UTF-8. A null PChar prints as empty, and padding and
  // cutting count code points, never splitting a UTF-8 sequence.
  const FormatCase cases[] = {
      {"%s", {"abc"}, "abc"},
      {"[%s]", {""}, "[]"},
      {"%s", {std::string("std")}, "std"},
      {"%s", {std::string_view("view")}, "view"},
      {"%s", {'c'}, "c"},
      {"%s", {char16_t(0x20AC)}, "\xE2\x82\xAC"},
      {"%s", {TVarRec::PChar("pchar")}, "pchar"},
      {"%s", {TVarRec::PChar(nullptr)}, ""},
      {"%s", {TVarRec::PWideChar(wide)}, "w\xC3\xA9"},
      {"%5s|", {"ab"}, "   ab|"},
      {"%-5s|", {"ab"}, "ab   |"},
      {"%.2s", {"abcdef"}, "ab"},
      {"%.2s", {"\xC3\xA9\xC3\xA8\xC3\xAA"}, "\xC3\xA9\xC3\xA8"}, // cut at code points
      {"%4s|", {"\xC3\xA9"}, "   \xC3\xA9|"},                     // padded by code points
      {"%S", {"x"}, "x"},
      {"100%%", {}, "100%"},
      {"%%%s%%", {"a"}, "%a%"},
      {"no specifiers", {1, 2}, "no specifiers"}, // extra arguments are ignored
      {"", {}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Format(c.fmt, c.args), c.expected) << c.fmt;
}

TEST(FormatTest, IndexAndStarTable) {
  // An explicit index n: picks argument n, and later plain specifiers continue from n + 1. * takes
  // the width or precision from the next argument, and a negative width means left justification.
  const FormatCase cases[] = {
      {"%1:s %0:s", {"a", "b"}, "b a"},
      {"%1:s %s", {"a", "b", "c"}, "b c"}, // numbering goes on after an index
      {"%1:d %0:d", {1, 2}, "2 1"},
      {"%0:s-%0:s", {"x"}, "x-x"},
      {"%*d|", {5, 42}, "   42|"},
      {"%-*d|", {5, 42}, "42   |"},
      {"%*d|", {-5, 42}, "42   |"}, // a negative width justifies to the left
      {"%.*f", {3, 1.0}, "1.000"},
      {"%*.*f|", {8, 2, 3.14159}, "    3.14|"},
      {"%.*s", {2, "abcdef"}, "ab"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Format(c.fmt, c.args), c.expected) << c.fmt;
}

TEST(FormatTest, PointersAreSixteenHexDigits) {
  int x = 0;
  const String p = Format("%p", {TVarRec::Pointer(&x)});
  // The width is two hex digits per pointer byte.
  EXPECT_EQ(p.size(), sizeof(void*) * 2);
  EXPECT_EQ(p, IntToHex(int64_t(reinterpret_cast<uintptr_t>(&x)), int(sizeof(void*) * 2)));
  // A null pointer prints as that many zeros.
  EXPECT_EQ(Format("%p", {nullptr}), String(sizeof(void*) * 2, '0'));
}

TEST(FormatTest, ErrorsTable) {
  const String incompatible = "' invalid or incompatible with argument";
  TThing* thing = NewObject<TThing>();
  const struct {
    const char* fmt;
    std::vector<TVarRec> args;
    bool missing; // "No argument" rather than "incompatible"
  } cases[] = {
      {"%s", {true}, false}, // a Boolean is no text
      {"%d", {true}, false},  {"%d", {"12"}, false},    {"%d", {1.5}, false},       {"%x", {1.5}, false},
      {"%f", {1}, false}, // an integer is no float
      {"%e", {"1"}, false},   {"%s", {42}, false},      {"%s", {thing}, false},     {"%p", {"x"}, false},
      {"%k", {1}, false},                               // unknown type
      {"abc %", {1}, false},                            // "%" at the end
      {"%5", {1}, false},     {"%*d", {"x", 1}, false}, // "*" needs an integer
      {"%s %s", {"a"}, true}, {"%d", {}, true},         {"%2:s", {"a", "b"}, true}, {"%*d", {5}, true},
  };
  // Every case must raise EConvertError. A missing argument reports "No argument for format", and
  // every other problem reports "invalid or incompatible". Both messages quote the whole format.
  for (const auto& c : cases) {
    try {
      Format(c.fmt, c.args);
      ADD_FAILURE() << "no exception for " << c.fmt;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, c.missing ? "No argument for format '" + String(c.fmt) + "'"
                                     : "Format '" + String(c.fmt) + incompatible);
    }
  }
  thing->Free();
}

// Answers "variant" for any value, so the test can see that Format asked the hook.
String fakeVariantText(const Variant&) {
  return "variant";
}

TEST(FormatTest, VariantsGoThroughTheRegisteredHook) {
  // Any address serves: only the hook reads it.
  static int placeholder = 0;
  const Variant* v = reinterpret_cast<const Variant*>(&placeholder);
  TVarRec rec;
  rec.VType = TVarRecType::vtVariant;
  rec.VVariant = v;
  auto* saved = VariantToStringForFormat;
  // With no hook set, a variant given to %s raises EConvertError.
  VariantToStringForFormat = nullptr;
  EXPECT_THROW(Format("%s", {rec}), EConvertError);
  VariantToStringForFormat = fakeVariantText;
  // The hook's text then gets precision and width like any string: "variant" is cut to 4
  // characters and padded to 10.
  EXPECT_EQ(Format("[%10.4s]", {rec}), "[      vari]");
  // The hook serves only text, so %d with a variant still raises.
  EXPECT_THROW(Format("%d", {rec}), EConvertError);
  // Restores the previous hook so later tests see it unchanged.
  VariantToStringForFormat = saved;
}

} // namespace
