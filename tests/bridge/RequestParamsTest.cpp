// The request's parameter list and its typed reader: every reader against a table of posted
// values, the one shared reader, typed-value marks and the session's objects by name.
#include "BridgeTestSupport.h"

#include "bridge/request_params.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>

namespace zoltest {
namespace {

using zol::TZolParam;
using zol::TZolStrings;

// Builds a list holding each line in the given order, as name=value text like a posted form. The
// owning holder frees the list when the test's variable goes out of scope.
plat::TAutoFree<TZolStrings> NewParams(std::initializer_list<String> Lines) {
  plat::TAutoFree<TZolStrings> list(plat::NewObject<TZolStrings>());
  for (const String& line : Lines)
    list->Add(line);
  return list;
}

// Each reader asked with the default of its row, so that a default shows where a reader fell back.
struct ReaderCase {
  // Shown through SCOPED_TRACE, so a failing expectation names its row.
  const char* Label;
  // The text after "a=". AsRawValue must answer it unchanged, marks included.
  String Raw;
  // Expected from both AsString and Value. It differs from Raw only where a mark is read, as
  // "\3b\3true" giving "True".
  String AsString;
  int32_t AsInteger;
  uint32_t AsCardinal;
  int64_t AsInt64;
  double AsDouble;
  bool AsBoolean;
};
// The four defaults differ from each other and from the parsed numbers in most rows. So 5, 6, 7,
// 2.5 means every numeric reader fell back, and "exponent without point" (5, 6, 7, 1000) means
// only the double reader took the text.
constexpr int32_t kIntDefault = 5;
constexpr uint32_t kCardinalDefault = 6;
constexpr int64_t kInt64Default = 7;
constexpr double kDoubleDefault = 2.5;

TEST(ZolParam, ReadsEachTypeFromThePostedText) {
  // Four hundred nines. Every reader, the double one included, answers its default, so overlong
  // digit text is refused rather than read as a huge number.
  const String hugeDigits(400, '9');
  // Integer readers drop the fraction toward zero (12.7 to 12, -12.7 to -12, -.5 to 0), and the
  // cardinal reader wraps negatives (-1 to 4294967295). 32-bit readers keep the low 32 bits
  // (2147483648 to INT32_MIN, 4294967297 to 1). Past INT64_MAX every integer reader falls back
  // while the double still reads. AsBoolean is true only for a bare "true" in any case or a
  // Boolean mark.
  const ReaderCase cases[] = {
      {"empty", "", "", 5, 6, 7, 2.5, false},
      {"integer", "42", "42", 42, 42, 42, 42, false},
      {"sign", "+42", "+42", 42, 42, 42, 42, false},
      {"negative", "-1", "-1", -1, 4294967295u, -1, -1, false},
      {"point", "12.7", "12.7", 12, 12, 12, 12.7, false},
      {"negative point", "-12.7", "-12.7", -12, uint32_t(-12), -12, -12.7, false},
      {"point below one", "-.5", "-.5", 0, 0, 0, -0.5, false},
      {"exponent without point", "1e3", "1e3", 5, 6, 7, 1000, false},
      {"exponent with point", "1.5e3", "1.5e3", 1500, 1500, 1500, 1500, false},
      {"comma", "1,5", "1,5", 5, 6, 7, 2.5, false},
      {"two points", "1.2.3", "1.2.3", 5, 6, 7, 2.5, false},
      {"point alone", ".", ".", 5, 6, 7, 2.5, false},
      {"2^31", "2147483648", "2147483648", INT32_MIN, 2147483648u, 2147483648, 2147483648.0, false},
      {"2^32 + 1", "4294967297", "4294967297", 1, 1, 4294967297, 4294967297.0, false},
      {"2^32 + 1 with point", "4294967297.9", "4294967297.9", 1, 1, 4294967297, 4294967297.9, false},
      {"2^63 - 1", "9223372036854775807", "9223372036854775807", -1, 0xFFFFFFFFu, INT64_MAX,
       9223372036854775807.0, false},
      {"2^63", "9223372036854775808", "9223372036854775808", 5, 6, 7, 9223372036854775808.0, false},
      {"beyond 64 bits with point", "1.5e30", "1.5e30", 5, 6, 7, 1.5e30, false},
      {"beyond 64 bits negative", "-9.3e18", "-9.3e18", 5, 6, 7, -9.3e18, false},
      {"hundreds of digits", hugeDigits, hugeDigits, 5, 6, 7, 2.5, false},
      {"true", "true", "true", 5, 6, 7, 2.5, true},
      {"TRUE", "TRUE", "TRUE", 5, 6, 7, 2.5, true},
      {"tRuE", "tRuE", "tRuE", 5, 6, 7, 2.5, true},
      {"one is no Boolean", "1", "1", 1, 1, 1, 1, false},
      {"true with a blank", "true ", "true ", 5, 6, 7, 2.5, false},
      {"Boolean mark", "\3b\3true", "True", 5, 6, 7, 2.5, true},
      {"Boolean mark false", "\3b\3FALSE", "False", 5, 6, 7, 2.5, false},
      {"other mark",
       "\3s\3"
       "1.5",
       "1.5", 1, 1, 1, 1.5, false},
      {"script", "<script>alert(1)</script>", "<script>alert(1)</script>", 5, 6, 7, 2.5, false},
      {"quotes", "1'\";--", "1'\";--", 5, 6, 7, 2.5, false},
      {"NUL inside",
       String("12\0"
              "3",
              4),
       String("12\0"
              "3",
              4),
       5, 6, 7, 2.5, false},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.Label);
    // A new list for each row, so no row reads a value left by the row before.
    auto list = NewParams({"a=" + c.Raw});
    TZolParam* p = list->GetParam("a");
    EXPECT_EQ(p->AsString(), c.AsString);
    EXPECT_EQ(p->Value(), c.AsString);
    EXPECT_EQ(p->AsRawValue(), c.Raw);
    EXPECT_EQ(p->AsInteger(kIntDefault), c.AsInteger);
    EXPECT_EQ(p->AsCardinal(kCardinalDefault), c.AsCardinal);
    EXPECT_EQ(p->AsInt64(kInt64Default), c.AsInt64);
    EXPECT_DOUBLE_EQ(p->AsDouble(kDoubleDefault), c.AsDouble);
    // AsBoolean takes no default. Every row that is not true reads false, "1" included.
    EXPECT_EQ(p->AsBoolean(), c.AsBoolean);
  }
}

TEST(ZolParam, AMissingNameReadsAsEmpty) {
  auto list = NewParams({"a=1", "b=x"});
  TZolParam* p = list->GetParam("missing");
  EXPECT_EQ(p->AsString(), "");
  EXPECT_EQ(p->AsRawValue(), "");
  // Each reader answers the caller's default when no line has the name. The int64 read uses the
  // type's minimum so that the exact bits are compared.
  EXPECT_EQ(p->AsInteger(5), 5);
  EXPECT_EQ(p->AsInt64(std::numeric_limits<int64_t>::min()), std::numeric_limits<int64_t>::min())
      << "a default no double holds exactly comes back as it was";
  EXPECT_EQ(p->AsCardinal(0xFFFFFFFFu), 0xFFFFFFFFu);
  EXPECT_FALSE(p->AsBoolean());
  // With no line there is no name to look up among the session's objects.
  EXPECT_EQ(p->AsObject(), nullptr);
}

TEST(ZolParam, NamesAreFoundInAnyLetterCase) {
  // Two lines whose names differ only in letter case.
  auto list = NewParams({"Width=120", "width=7"});
  EXPECT_EQ(list->GetParam("WIDTH")->AsInteger(), 120) << "the first line of the name";
  // Even the exact-case spelling reads 120, so the first line in any case wins over a later exact
  // match.
  EXPECT_EQ(list->Params("width")->AsString(), "120");
}

TEST(ZolParam, OneReaderServesEveryLookup) {
  auto list = NewParams({"a=1", "b=\3b\3true"});
  TZolParam* first = list->GetParam("a");
  EXPECT_EQ(first->AsInteger(), 1);
  TZolParam* second = list->GetParam("b");
  EXPECT_EQ(second, first) << "each lookup refills the same reader";
  // The pointer taken for "a" now answers with b's raw text, mark included, and its typed reads
  // follow that mark.
  EXPECT_EQ(first->AsRawValue(), "\3b\3true");
  EXPECT_TRUE(first->AsBoolean());
  // A Boolean mark yields a variant of Boolean type rather than a string.
  EXPECT_EQ(first->AsVariant().VarType(), plat::varBoolean);
}

TEST(ZolParam, DateMarksGiveDateTimes) {
  auto list = NewParams({"d=\3d\3"
                         "20240131235958"});
  TZolParam* p = list->GetParam("d");
  // 20240131235958 is read as year 2024, month 01, day 31, then 23:59:58. The variant holds it as
  // a date type and is compared through its double value.
  const plat::TDateTime expected = plat::EncodeDate(2024, 1, 31) + plat::EncodeTime(23, 59, 58, 0);
  ASSERT_EQ(p->AsVariant().VarType(), plat::varDate);
  EXPECT_DOUBLE_EQ(p->AsVariant().AsDouble(), expected);
  // The text form is the date as DateTimeToStr writes it, not the posted digits.
  EXPECT_EQ(p->AsString(), plat::DateTimeToStr(expected));
  EXPECT_EQ(p->AsInteger(5), 5) << "the date's text is no number";
}

// A date the browser could not have sent raises, and the reader keeps no value of an earlier
// lookup that could pass for this one.
TEST(ZolParam, AMalformedDateMarkRaisesAndLeavesNoStaleValue) {
  // The second line carries month 13, which no valid date has.
  auto list = NewParams({"a=17", "d=\3d\3"
                                 "20241301000000"});
  // Fills the shared reader with 17, the value that must not survive.
  EXPECT_EQ(list->GetParam("a")->AsInteger(), 17);
  // The lookup itself raises, before any reader is called.
  EXPECT_THROW(list->GetParam("d"), plat::EConvertError);
  TZolParam* p = list->GetParam("missing");
  // The first line becomes a date mark for 30 February: well-formed digits, but no real day.
  list->Put(0, "a=\3d\3"
               "20240230000000");
  EXPECT_THROW(list->GetParam("a"), plat::EConvertError);
  // The failed lookup leaves the bad line's raw text in the reader but no typed value: empty text,
  // the integer default and an empty variant.
  EXPECT_EQ(p->AsRawValue(), "\3d\3"
                             "20240230000000");
  EXPECT_EQ(p->AsString(), "");
  EXPECT_EQ(p->AsInteger(5), 5);
  EXPECT_TRUE(plat::VarIsEmpty(p->AsVariant()));
}

class ZolParamObjects : public BridgeTest {};

TEST_F(ZolParamObjects, NameTheSessionsObjects) {
  TTestProxy* proxy = NewProxy();
  auto list = NewParams({"obj=" + proxy->JSName(), "none=NoSuchObject"});
  // The posted name resolves to the proxy itself, while an unknown name gives nullptr rather than
  // raising.
  EXPECT_EQ(list->GetParam("obj")->AsObject(), proxy);
  EXPECT_EQ(list->GetParam("none")->AsObject(), nullptr);
  TZolParam* p = list->GetParam("obj");
  {
    // The guard unbinds the current session for this block only. The read after the block shows it
    // is bound again.
    zol::CurrentSessionGuard unbound(nullptr);
    EXPECT_EQ(p->AsObject(), nullptr) << "without a session no object is looked up";
  }
  // The same reader finds the proxy again, so AsObject consults the session on each call rather
  // than at GetParam.
  EXPECT_EQ(p->AsObject(), proxy);
}

// The name index answers as the walk through the lines does: the first line of a name, in any
// ASCII letter case, lines without a separator or with an empty name, letters beyond ASCII
// (which may fold onto ASCII ones), and again after each kind of change to the list.
TEST(ZolParam, NamesFoundAsTheWalkFindsThem) {
  // The lines hold two spellings of one name, a line without '=', an empty name, three names with
  // bytes beyond ASCII, a value holding '=' and an empty value.
  const std::initializer_list<String> lines = {"Obj=a",
                                               "obj=b",
                                               "nosep",
                                               "=empty",
                                               "Evt=click",
                                               "\xC4\xB1"
                                               "d=dotless",
                                               "\xE2\x84\xAA=kelvin",
                                               "a=b=c",
                                               "Stra\xC3\x9F"
                                               "e=x",
                                               "x="};
  // Only agreement with the walk is checked, for each probe: every spelling, the empty name, a
  // name holding '=' and one that is absent.
  const std::initializer_list<String> names = {"OBJ",
                                               "obj",
                                               "evt",
                                               "nosep",
                                               "",
                                               "id",
                                               "ID",
                                               "k",
                                               "K",
                                               "a",
                                               "a=b",
                                               "STRASSE",
                                               "stra\xC3\x9F"
                                               "e",
                                               "x",
                                               "missing",
                                               "\xC4\xB1"
                                               "d"};
  // The list under test. walked is a plain TStringList whose own IndexOfName serves as the
  // reference.
  plat::TAutoFree<TZolStrings> indexed = NewParams(lines);
  plat::TAutoFree<plat::TStringList> walked(plat::NewObject<plat::TStringList>());
  for (const String& line : lines)
    walked->Add(line);
  auto same = [&](const char* Step) {
    for (const String& name : names)
      EXPECT_EQ(indexed->IndexOfName(name), walked->IndexOfName(name)) << Step << ": " << name;
  };
  struct Change {
    const char* Step;
    std::function<void(plat::TStringList*)> Apply;
  };
  // The changes pile up: each acts on what the earlier ones left, so "replaced" overwrites the
  // line that "inserted first" just put at the front.
  const Change changes[] = {
      {"as made", [](plat::TStringList*) {}},
      {"a line without the non-ASCII names",
       [](plat::TStringList* L) {
         L->Delete(L->IndexOf("\xC4\xB1"
                              "d=dotless"));
         L->Delete(L->IndexOf("\xE2\x84\xAA=kelvin"));
         L->Delete(L->IndexOf("Stra\xC3\x9F"
                              "e=x"));
       }},
      {"added", [](plat::TStringList* L) { L->Add("ID=later"); }},
      {"inserted first", [](plat::TStringList* L) { L->Insert(0, "evt=first"); }},
      {"replaced", [](plat::TStringList* L) { L->Put(0, "other=1"); }},
      {"set by name", [](plat::TStringList* L) { L->SetValues("OBJ", "c"); }},
      {"exchanged", [](plat::TStringList* L) { L->Exchange(0, L->Count() - 1); }},
      {"sorted", [](plat::TStringList* L) { L->Sort(); }},
      {"case-sensitive", [](plat::TStringList* L) { L->SetCaseSensitive(true); }},
      {"case-insensitive", [](plat::TStringList* L) { L->SetCaseSensitive(false); }},
      {"another separator", [](plat::TStringList* L) { L->SetNameValueSeparator(':'); }},
      {"a name beyond ASCII again",
       [](plat::TStringList* L) {
         // The separator goes back to '=' before the line is added, so its name is read again.
         L->SetNameValueSeparator('=');
         L->Add("\xC4\xB1"
                "d=dotless");
       }},
      {"cleared", [](plat::TStringList* L) { L->Clear(); }},
  };
  // Each change goes to both lists, the TZolStrings one through its TStringList base, before they
  // are compared.
  for (const Change& change : changes) {
    change.Apply(indexed.get());
    change.Apply(walked.get());
    same(change.Step);
  }
}

} // namespace
} // namespace zoltest
