/*
 * Table-driven tests of the text helpers that take apart one line of a form resource: the property
 * name and value on either side of " = ", replacing that value, the line's first word, and an
 * object line's name and class, plus the check for object keywords. Each ParseCase pairs a label
 * with a deferred call and the string it must return, and one parameterized test compares the two.
 * The cases pin the edge behaviour: lines without a separator, continuation lines that open with a
 * quote or a hash, and object names that keep "inherited" or a keyword written in another case.
 */
#include "forms/zolGUIParser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using zol::String;

// The call sits in a std::function, so each helper runs inside the test and not at instantiation.
// Helper names the case when it fails.
struct ParseCase {
  const char* Helper;
  std::function<String()> Call;
  const char* Expected;
};

class ParseHelpers : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseHelpers, AnswerAsTheLineReads) {
  // The expected text is compared as a String, and the case label is printed on failure.
  EXPECT_EQ(GetParam().Call(), GetParam().Expected) << GetParam().Helper;
}

// Notable rows: the value is cut at the first " = ", so a quoted "=" stays inside it.
// SetPropertyValue drops the leading blanks but keeps those between the name and "=".
// GetObjectName removes every lower-case "object" it finds ("objectList" gives "List"), while
// "Object" and "inherited" stay.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseHelpers,
    ::testing::Values(
        ParseCase{"name of a property", [] { return zol::GetPropertyName("    Caption = 'x = y'"); }, "Caption"},
        ParseCase{"value of a property", [] { return zol::GetPropertyValue("    Caption = 'x = y'  "); }, "'x = y'"},
        ParseCase{"name without separator", [] { return zol::GetPropertyName("  end"); }, ""},
        ParseCase{"value without separator", [] { return zol::GetPropertyValue("  end"); }, ""},
        ParseCase{"name of an empty line", [] { return zol::GetPropertyName("   "); }, ""},
        ParseCase{"continuation with quote", [] { return zol::GetPropertyName("  'a = b' +"); }, ""},
        ParseCase{"continuation with hash", [] { return zol::GetPropertyValue("  #13#10'a = b'"); }, ""},
        ParseCase{"dotted name", [] { return zol::GetPropertyName("Font.Name = 'Tahoma'"); }, "Font.Name"},
        ParseCase{"set value", [] { return zol::SetPropertyValue("    Color = clBtnFace", "-1"); }, "Color = -1"},
        ParseCase{"set value keeps the name's blanks",
                  [] { return zol::SetPropertyValue("  Color   =   clRed", "-1"); }, "Color   = -1"},
        ParseCase{"set value without separator", [] { return zol::SetPropertyValue("  end", "1"); }, ""},
        ParseCase{"set value with a colon", [] { return zol::SetValue("object A: TA", ":", "TB"); }, "object A: TB"},
        ParseCase{"first word", [] { return zol::GetAttrib("  object Form1: TForm1"); }, "object"},
        ParseCase{"first word of a one-word line", [] { return zol::GetAttrib("  end  "); }, "end"},
        ParseCase{"object class", [] { return zol::GetObjectClass("  object Form1: TForm1"); }, "TForm1"},
        ParseCase{"object name", [] { return zol::GetObjectName("  object Form1: TForm1"); }, "Form1"},
        ParseCase{"inherited object name keeps the keyword",
                  [] { return zol::GetObjectName("inherited Frame1: TFrame1"); }, "inherited Frame1"},
        ParseCase{"object taken out wherever it stands",
                  [] { return zol::GetObjectName("object objectList: TList"); }, "List"},
        ParseCase{"object name in other case stays", [] { return zol::GetObjectName("Object A: TA"); }, "Object A"}));

// Whole-word match in any case: the plural and the empty string are rejected.
TEST(ParseHelpers, ObjectKeywordsInAnyCase) {
  for (const char* word : {"object", "OBJECT", "inline", "Inline", "inherited", "INHERITED"})
    EXPECT_TRUE(zol::IsObject(word)) << word;
  for (const char* word : {"objects", "end", "item", "", "Caption"})
    EXPECT_FALSE(zol::IsObject(word)) << word;
}

} // namespace
