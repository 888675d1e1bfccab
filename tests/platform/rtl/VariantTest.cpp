/*
 * Pins down how Variant picks its kind from a C++ argument, converts between kinds, compares, and
 * serves arrays and Format. Most tests build a table of cases and run each row under SCOPED_TRACE,
 * so a failure names its row. messageOf runs a callable and returns the EVariantError message,
 * which turns thrown errors into strings the tables can compare.
 */
#include "platform/rtl/Variant.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

using namespace plat;

namespace {

// A character pointer must never take the Boolean road, and other pointers have no variant.
static_assert(!std::is_constructible_v<Variant, int*>);
static_assert(!std::is_constructible_v<Variant, void*>);
static_assert(!std::is_constructible_v<Variant, const void*>);
static_assert(!std::is_constructible_v<Variant, std::nullptr_t>);
static_assert(!std::is_constructible_v<Variant, TObject*>);
// char and char16_t make one-character strings, but char32_t has no constructor at all.
static_assert(!std::is_constructible_v<Variant, char32_t>);

TDateTime sampleDate() {
  // Text compares this moment with DateTimeToStr of the same value, so the chosen date and time
  // only need to be valid.
  return EncodeDate(2019, 10, 18) + EncodeTime(9, 30, 0, 0);
}

// Only EVariantError is caught. Any other exception escapes and fails the test, and a call that
// throws nothing returns a marker text that no expected message equals.
std::string messageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EVariantError& e) {
    return e.Message;
  }
  return "no EVariantError";
}

} // namespace

TEST(Variant, EachConstructorGivesItsKind) {
  char buffer[] = "mutable";
  std::string text = "text";
  struct Case {
    const char* what;
    Variant v;
    TVarType type;
    const char* typeName;
  };
  // short maps to SmallInt, and int and uint8_t map to Integer, while unsigned and size_t go to
  // Int64. A string literal stays a String even when it reads "false".
  Case cases[] = {
      {"default", Variant(), varEmpty, "Empty"},
      {"Unassigned", Unassigned(), varEmpty, "Empty"},
      {"Null", Null(), varNull, "Null"},
      {"literal", "false", varString, "String"},
      {"char*", buffer, varString, "String"},
      {"std::string", text, varString, "String"},
      {"string_view", std::string_view("x"), varString, "String"},
      {"char", 'x', varString, "String"},
      {"char16_t", u'\u00e9', varString, "String"},
      {"bool", true, varBoolean, "Boolean"},
      {"short", short(3), varSmallint, "SmallInt"},
      {"int", 3, varInteger, "Integer"},
      {"uint8_t", uint8_t(3), varInteger, "Integer"},
      {"unsigned", 3u, varInt64, "Int64"},
      {"int64_t", int64_t(3), varInt64, "Int64"},
      {"size_t", size_t(3), varInt64, "Int64"},
      {"float", 1.5f, varDouble, "Double"},
      {"double", 1.5, varDouble, "Double"},
      {"Currency", Currency{15000}, varCurrency, "Currency"},
      {"date", VarFromDateTime(1.5), varDate, "Date"},
      {"array", VarArrayOf({1, 2}), varArray, "Array Variant"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.v.VarType(), c.type);
    EXPECT_EQ(VarType(c.v), c.type);
    EXPECT_EQ(VarTypeAsText(c.v.VarType()), c.typeName);
  }
  EXPECT_EQ(Variant("false").AsString(), "false");
  // A char16_t is stored as UTF-8, so é comes back as its two bytes. A null const char* reads as
  // an empty string instead of raising.
  EXPECT_EQ(Variant(u'\u00e9').AsString(), "\xC3\xA9");
  EXPECT_EQ(Variant(static_cast<const char*>(nullptr)).AsString(), "");
}

TEST(Variant, KindPredicates) {
  struct Case {
    const char* what;
    Variant v;
    bool null, empty, str, ordinal, isFloat, array;
  };
  // Boolean counts as ordinal and Currency as float, while a Date is neither. VarIsNumeric,
  // checked below as ordinal or float, is therefore false for a Date.
  Case cases[] = {
      {"empty", Variant(), false, true, false, false, false, false},
      {"null", Null(), true, false, false, false, false, false},
      {"text", "1", false, false, true, false, false, false},
      {"integer", 1, false, false, false, true, false, false},
      {"int64", int64_t(1), false, false, false, true, false, false},
      {"smallint", short(1), false, false, false, true, false, false},
      {"boolean", false, false, false, false, true, false, false},
      {"double", 1.0, false, false, false, false, true, false},
      {"currency", Currency{1}, false, false, false, false, true, false},
      {"date", VarFromDateTime(1.0), false, false, false, false, false, false},
      {"array", VarArrayOf({}), false, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(VarIsNull(c.v), c.null);
    EXPECT_EQ(VarIsEmpty(c.v), c.empty);
    EXPECT_EQ(VarIsClear(c.v), c.empty);
    EXPECT_EQ(VarIsStr(c.v), c.str);
    EXPECT_EQ(VarIsOrdinal(c.v), c.ordinal);
    EXPECT_EQ(VarIsFloat(c.v), c.isFloat);
    EXPECT_EQ(VarIsNumeric(c.v), c.ordinal || c.isFloat);
    EXPECT_EQ(VarIsArray(c.v), c.array);
  }
}

TEST(Variant, Text) {
  struct Case {
    const char* what;
    Variant v;
    std::string text;
  };
  // Currency holds a value scaled by 10000, so 123456 prints as 12.3456. The sum 0.1 + 0.2 prints
  // as 0.3, without the binary error the double carries.
  Case cases[] = {
      {"empty", Variant(), ""},
      {"true", true, "True"},
      {"false", false, "False"},
      {"integer", -42, "-42"},
      {"int64", int64_t(9007199254740993), "9007199254740993"},
      {"double", 1.5, "1.5"},
      {"double sum", 0.1 + 0.2, "0.3"},
      {"currency", Currency{123456}, "12.3456"},
      {"date", VarFromDateTime(sampleDate()), DateTimeToStr(sampleDate())},
      {"text", "h\xC3\xA9", "h\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.v.AsString(), c.text);
    EXPECT_EQ(VarToStr(c.v), c.text);
    EXPECT_EQ(VarToStrDef(c.v, "default"), c.text);
  }
  // Null reads as an empty string through VarToStr and as the given default through VarToStrDef,
  // although AsString on Null raises.
  EXPECT_EQ(VarToStr(Null()), "");
  EXPECT_EQ(VarToStrDef(Null(), "default"), "default");
}

TEST(Variant, NumberAndBooleanConversions) {
  struct Case {
    const char* what;
    Variant v;
    int32_t asInteger;
    int64_t asInt64;
    double asDouble;
    bool asBoolean;
  };
  // True converts to -1 in every numeric form. Currency -25001 is -2.5001, just past the half, so
  // it rounds to -3, while exact halves go to the even neighbour. Text is read as a number first,
  // so "1.5" rounds to 2.
  Case cases[] = {
      {"empty", Variant(), 0, 0, 0, false},
      {"integer", 7, 7, 7, 7, true},
      {"zero", 0, 0, 0, 0, false},
      {"true", true, -1, -1, -1, true},
      {"false", false, 0, 0, 0, false},
      {"int64", int64_t(-5), -5, -5, -5, true},
      // Halves round to the even neighbour, as the platform's Round does.
      {"2.5", 2.5, 2, 2, 2.5, true},
      {"3.5", 3.5, 4, 4, 3.5, true},
      {"-2.5", -2.5, -2, -2, -2.5, true},
      {"2.6", 2.6, 3, 3, 2.6, true},
      {"currency 2.5", Currency{25000}, 2, 2, 2.5, true},
      {"currency 3.5", Currency{35000}, 4, 4, 3.5, true},
      {"currency -2.5", Currency{-25000}, -2, -2, -2.5, true},
      {"currency -2.5001", Currency{-25001}, -3, -3, -2.5001, true},
      {"date", VarFromDateTime(43756.25), 43756, 43756, 43756.25, true},
      {"integer text", "42", 42, 42, 42, true},
      {"zero text", "0", 0, 0, 0, false},
      {"float text", "1.5", 2, 2, 1.5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.v.AsInteger(), c.asInteger);
    EXPECT_EQ(c.v.AsInt64(), c.asInt64);
    EXPECT_DOUBLE_EQ(c.v.AsDouble(), c.asDouble);
    EXPECT_EQ(c.v.AsBoolean(), c.asBoolean);
  }
  EXPECT_EQ(Variant(int64_t(1) << 40).AsInt64(), int64_t(1) << 40);
  // The largest int64 written as text comes back exactly. As a double it would round up to 2^63,
  // which no int64 holds.
  EXPECT_EQ(Variant("9223372036854775807").AsInt64(), std::numeric_limits<int64_t>::max());
  // Boolean words are matched without regard to case.
  for (const char* t : {"True", "TRUE", "true"})
    EXPECT_TRUE(Variant(t).AsBoolean()) << t;
  for (const char* t : {"False", "false"})
    EXPECT_FALSE(Variant(t).AsBoolean()) << t;
}

TEST(Variant, ConversionErrorsNameBothKinds) {
  const Variant null = Null();
  const Variant text = "abc";
  const Variant array = VarArrayOf({1});
  struct Case {
    const char* what;
    std::function<void()> convert;
    std::string message;
  };
  auto msg = [](const char* from, const char* to) {
    return std::string("Could not convert variant of type (") + from + ") into type (" + to + ")";
  };
  // Each message names the source kind and the target kind. An empty text raises rather than
  // giving zero, and 3000000000 exceeds the Integer range. The largest uint64 is refused while the
  // Variant is being constructed, with the message naming UInt64 into Int64.
  Case cases[] = {
      {"null integer", [&] { null.AsInteger(); }, msg("Null", "Integer")},
      {"null int64", [&] { null.AsInt64(); }, msg("Null", "Int64")},
      {"null double", [&] { null.AsDouble(); }, msg("Null", "Double")},
      {"null boolean", [&] { null.AsBoolean(); }, msg("Null", "Boolean")},
      {"null string", [&] { null.AsString(); }, msg("Null", "String")},
      {"text integer", [&] { text.AsInteger(); }, msg("String", "Integer")},
      {"text int64", [&] { text.AsInt64(); }, msg("String", "Int64")},
      {"text double", [&] { text.AsDouble(); }, msg("String", "Double")},
      {"text boolean", [&] { text.AsBoolean(); }, msg("String", "Boolean")},
      {"empty text integer", [&] { Variant("").AsInteger(); }, msg("String", "Integer")},
      {"big text integer", [&] { Variant("3000000000").AsInteger(); }, msg("String", "Integer")},
      {"int64 integer", [&] { Variant(int64_t(1) << 40).AsInteger(); }, msg("Int64", "Integer")},
      {"double int64", [&] { Variant(1e300).AsInt64(); }, msg("Double", "Int64")},
      {"nan integer", [&] { Variant(std::nan("")).AsInteger(); }, msg("Double", "Integer")},
      {"array string", [&] { array.AsString(); }, msg("Array Variant", "String")},
      {"array text", [&] { VarToStr(array); }, msg("Array Variant", "String")},
      {"array double", [&] { array.AsDouble(); }, msg("Array Variant", "Double")},
      {"uint64", [&] { Variant(std::numeric_limits<uint64_t>::max()); }, msg("UInt64", "Int64")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(messageOf(c.convert), c.message);
  }
}

TEST(Variant, Comparisons) {
  using PO = std::partial_ordering;
  const int64_t big = std::numeric_limits<int64_t>::max();
  struct Case {
    const char* what;
    Variant a, b;
    PO expected;
  };
  // Two int64 values near the maximum stay ordered, though as doubles both round to 2^63. Texts
  // compare by byte, so "B" (0x42) sorts before "a" (0x61). A text against a number compares as
  // numbers, so "10" is above 9. Empty is equivalent to zero, to the empty text and to false, and
  // is below 1. Null equals only Null, and NaN does not even equal itself.
  Case cases[] = {
      {"integer and double", 2, 2.0, PO::equivalent},
      {"smallint and int64", short(1), int64_t(2), PO::less},
      {"int64 beyond double precision", big, big - 1, PO::greater},
      {"texts by bytes", "abc", "abd", PO::less},
      {"upper case sorts first", "B", "a", PO::less},
      {"text against number", "10", 9, PO::greater},
      {"number against text", 9, "10", PO::less},
      {"currency and double", Currency{15000}, 1.5, PO::equivalent},
      {"date and double", VarFromDateTime(2.5), 2.5, PO::equivalent},
      {"true is -1", true, -1, PO::equivalent},
      {"boolean and text", true, "TRUE", PO::equivalent},
      {"empty and zero", Variant(), 0, PO::equivalent},
      {"empty and text", Variant(), "", PO::equivalent},
      {"empty and false", Variant(), false, PO::equivalent},
      {"empty and one", Variant(), 1, PO::less},
      {"text and empty", "a", Variant(), PO::greater},
      {"empty and empty", Variant(), Variant(), PO::equivalent},
      {"null and null", Null(), Null(), PO::equivalent},
      {"null and zero", Null(), 0, PO::unordered},
      {"null and empty", Null(), Variant(), PO::unordered},
      {"nan", std::nan(""), std::nan(""), PO::unordered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a <=> c.b, c.expected);
    // Equality holds only for equivalent pairs, so an unordered pair is neither equal nor less.
    EXPECT_EQ(c.a == c.b, c.expected == PO::equivalent);
    EXPECT_EQ(c.a < c.b, c.expected == PO::less);
  }
  EXPECT_TRUE(Variant(5) == 5);
  EXPECT_TRUE("x" == Variant("x"));
  // A text that reads as no number raises when compared with a number, naming Double as the
  // target.
  EXPECT_EQ(messageOf([] { (void)(Variant("abc") == 1); }),
            "Could not convert variant of type (String) into type (Double)");
}

TEST(Variant, Arrays) {
  Variant a = VarArrayOf({1, "two", Null(), VarArrayOf({3.5})});
  // Bounds are asked per dimension, counted from 1; this array runs from 0 to 3.
  EXPECT_EQ(VarArrayLowBound(a, 1), 0);
  EXPECT_EQ(VarArrayHighBound(a, 1), 3);
  EXPECT_EQ(a[0].AsInteger(), 1);
  EXPECT_EQ(a[1].AsString(), "two");
  EXPECT_TRUE(VarIsNull(a[2]));
  EXPECT_EQ(a[3][0].AsDouble(), 3.5);

  // Array equality goes element by element, including into nested arrays, and arrays of different
  // lengths are unequal.
  Variant copy = a;
  EXPECT_TRUE(copy == a);
  EXPECT_FALSE(copy == VarArrayOf({1, "two", Null(), VarArrayOf({3.6})}));
  EXPECT_FALSE(copy == VarArrayOf({1}));

  EXPECT_EQ(messageOf([&] { a[4]; }), "Variant or safe array index out of bounds");
  EXPECT_EQ(messageOf([&] { a[-1]; }), "Variant or safe array index out of bounds");
  // Asking for dimension 2 of a one-dimensional array counts as out of bounds rather than as a
  // different error.
  EXPECT_EQ(messageOf([&] { VarArrayHighBound(a, 2); }), "Variant or safe array index out of bounds");
  EXPECT_EQ(messageOf([] { Variant(1)[0]; }), "Variant is not an array");
  EXPECT_EQ(messageOf([] { VarArrayHighBound(Variant(1), 1); }), "Variant is not an array");
  // Ordering two arrays, or comparing an array with a scalar, raises, although == between two
  // arrays works.
  EXPECT_EQ(messageOf([&] { (void)(a < copy); }), "Invalid variant operation");
  EXPECT_EQ(messageOf([&] { (void)(a == 1); }), "Invalid variant operation");
}

TEST(Variant, FormatWritesVariantText) {
  Variant n = 5;
  Variant s = "five";
  Variant null = Null();
  // Under %s a Null writes nothing, as VarToStr does.
  EXPECT_EQ(Format("%s|%s|%s", {n, s, null}), "5|five|");
}
