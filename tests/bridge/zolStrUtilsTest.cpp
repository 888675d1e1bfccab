/*
 * Unit tests for the bridge's string and date helpers: replacement, adding and removing leading or
 * trailing characters and quotes, character classes, text between markers, mask removal, path
 * joining, file and URL names, random file names built on several threads, number text that does
 * not depend on locale, and fourteen-digit date text. Each test calls a helper with literal input
 * and compares the result with the expected value. The table-driven tests stream their inputs on
 * failure. Only the random-name test uses threads, and it joins them before it checks anything.
 */
#include "bridge/zolStrUtils.h"
#include "bridge/zolDateUtils.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace zol;

// Matches are taken left to right, and inserted text is never searched again. For "aaa" with "aa"
// to "X", the match at 0 uses two characters, and the single "a" left cannot match, so the result
// is "Xa".
TEST(zolStrUtils, ReplaceAll) {
  struct Case {
    const char *value, *from, *to;
    bool ignoreCase;
    const char* expected;
  } cases[] = {
      {"a b c", "b", "xyz", false, "a xyz c"},
      {"aaa", "aa", "X", false, "Xa"},            // no overlap
      {"abc Abc ABC", "ABC", "-", true, "- - -"}, // only A to Z fold
      {"abc", "", "x", false, "abc"},             // empty FromStr
      {"abc", "B", "x", false, "abc"},            // case kept without IgnoreCase
      {"aXa", "a", "aa", false, "aaXaa"},         // replacement containing FromStr does not loop
      {"", "a", "b", false, ""},
      {"ÄÖ ä", "ä", "ae", true, "ÄÖ ae"}, // letters beyond ASCII are not folded
      {"x%1y%1", "%1", "", false, "xy"},
  };
  // The failure message names the value and FromStr, so the failing row can be told apart from the
  // others.
  for (const Case& c : cases)
    EXPECT_EQ(ZolStringReplace(c.value, c.from, c.to, c.ignoreCase), c.expected)
        << c.value << " / " << c.from;
  // Large growth goes through the buffer steps without losing text.
  String expected;
  for (int i = 0; i < 10000; ++i)
    expected += "bcd";
  // Each of the 10000 "a" becomes "bcd", so the result must hold exactly 30000 characters in
  // order.
  EXPECT_EQ(ZolStringReplace(String(10000, 'a'), "a", "bcd", false), expected);
}

TEST(zolStrUtils, EndsAndQuotes) {
  // The Add helpers add the character only when it is not already there. The Remove helpers take
  // off one occurrence, not a run, so "a,," keeps one comma.
  EXPECT_EQ(AddTrailingChar("", ';'), ";");
  EXPECT_EQ(AddTrailingChar("a;", ';'), "a;");
  EXPECT_EQ(AddTrailingChar("a", ';'), "a;");
  EXPECT_EQ(AddLeadingChar("", '/'), "/");
  EXPECT_EQ(AddLeadingChar("/a", '/'), "/a");
  EXPECT_EQ(AddLeadingChar("a", '/'), "/a");
  EXPECT_EQ(RemoveTrailingChar("a,,", ','), "a,");
  EXPECT_EQ(RemoveTrailingChar("", ','), "");
  EXPECT_EQ(RemoveLeadingChar("//a", '/'), "/a");
  EXPECT_EQ(RemoveLeadingStr("HelloWorld", "hello", true), "World");
  EXPECT_EQ(RemoveLeadingStr("HelloWorld", "hello", false), "HelloWorld");
  // The case folding in RemoveLeadingStr covers É and é, while ZolStringReplace folds only A to Z.
  EXPECT_EQ(RemoveLeadingStr("ÉtéX", "éTÉ", true), "X");
  EXPECT_EQ(RemoveLeadingStr("abc", "", true), "abc");
  EXPECT_EQ(RemoveLeadingStr("ab", "abc", false), "ab");
  // An inner quote is not doubled or escaped.
  EXPECT_EQ(QuoteStr("a'b", '\''), "'a'b'");
  // A lone quote gives empty text, and an opening quote without a closing one is still removed.
  EXPECT_EQ(UnQuoteStr("\"", '"'), "");
  EXPECT_EQ(UnQuoteStr("\"a", '"'), "a");
  EXPECT_EQ(UnDoubleQuoteStr("\"a\""), "a");
  // A lone opening marker is kept, but "[a" without a closing marker loses its opening one.
  EXPECT_EQ(RemoveEnclosed("[", '[', ']'), "[");
  EXPECT_EQ(RemoveEnclosed("[a]", '[', ']'), "a");
  EXPECT_EQ(RemoveEnclosed("[a", '[', ']'), "a");
  // Both ends must be quotes on text of two or more characters, so a single quote is not quoted
  // text.
  EXPECT_TRUE(IsDoubleQuoted("\"\""));
  EXPECT_FALSE(IsDoubleQuoted("\""));
  EXPECT_FALSE(IsDoubleQuoted("\"a"));
}

TEST(zolStrUtils, CharacterTests) {
  for (char32_t c : {U'\t', U'\n', U'\r', U' '})
    EXPECT_TRUE(IsCharBlank(c));
  // Vertical tab and the non-breaking space 0xA0 are not blank; only tab, LF, CR and space are.
  for (char32_t c : {U'\v', U'a', char32_t(0xA0), char32_t(0x120)})
    EXPECT_FALSE(IsCharBlank(c));
  EXPECT_TRUE(zolIsDigit('7'));
  EXPECT_FALSE(zolIsDigit('a'));
  EXPECT_FALSE(zolIsAlpha(String()));
  EXPECT_TRUE(zolIsAlpha(String("abcZ")));
  EXPECT_FALSE(zolIsAlpha(String("ab1")));
  // Only ASCII letters count, and empty text is not alphabetic.
  EXPECT_FALSE(zolIsAlpha(String("abé")));
  TCharSet set{'9', 'a', '*'};
  EXPECT_TRUE(ZolCharInSet('a', set));
  EXPECT_FALSE(ZolCharInSet('b', set));
  // 0x161 has 'a' in its low byte, so the check proves the code point is not cut down to a byte.
  EXPECT_FALSE(ZolCharInSet(char32_t(0x100 + 'a'), set)); // above 255 never matches
}

TEST(zolStrUtils, HasStrings) {
  EXPECT_TRUE(zolHasStrings("Hello World", {"x", "World"}, false));
  EXPECT_FALSE(zolHasStrings("Hello World", {"world"}, false));
  EXPECT_TRUE(zolHasStrings("Hello World", {"world"}, true));
  // An empty needle never counts as found, and an empty list finds nothing.
  EXPECT_FALSE(zolHasStrings("Hello", {""}, false));
  EXPECT_FALSE(zolHasStrings("Hello", {}, false));
}

TEST(zolStrUtils, BetweenMarkers) {
  EXPECT_EQ(GetBetweenStr("[x]y", "[", "]"), "x");
  // An empty start marker means the start of the text, and a missing end marker takes the rest of
  // the text. A missing start marker gives empty text.
  EXPECT_EQ(GetBetweenStr("[x]y", "", "]"), "[x");
  EXPECT_EQ(GetBetweenStr("[x]y", "[", ")"), "x]y");
  EXPECT_EQ(GetBetweenStr("[x]y", "(", "]"), "");
  // A later start position skips the first bracket pair.
  EXPECT_EQ(GetBetweenStr("[a][b]", "[", "]", 2), "b");
  EXPECT_EQ(GetBetweenStr("[a]", "[", "]", 99), ""); // start beyond the text
  EXPECT_EQ(GetBetweenStr("ab[", "[", "]"), "");     // start marker at the very end
  EXPECT_EQ(ReplaceBetweenStr("[old]", "[", "]", "new"), "[new]");
  // Replacement follows the same rules as GetBetweenStr, and without a start marker the text is
  // left unchanged.
  EXPECT_EQ(ReplaceBetweenStr("a[old", "[", "]", "new"), "a[new");
  EXPECT_EQ(ReplaceBetweenStr("old]", "", "]", "new"), "new]");
  EXPECT_EQ(ReplaceBetweenStr("old", "[", "]", "new"), "old");
}

TEST(zolStrUtils, RemoveMask) {
  TCharSet def{'9', 'a', '*'};
  // Only positions where the mask holds a character of def are kept. Here those are the three 9s
  // in each group, so "(", ")" and the space are dropped, giving "123456".
  EXPECT_EQ(RemoveMask("(123) 456", "(999) 999", U'_', def), "123456");
  EXPECT_EQ(RemoveMask("(123) 45678", "(999) 999", U'_', def), "123456"); // beyond the mask: dropped
  // The placeholder '_' is kept like a typed character.
  EXPECT_EQ(RemoveMask("(123) ___", "(999) 999", U'_', def), "123___");
  EXPECT_EQ(RemoveMask("9a", "9a", U'_', def), "9a"); // typed characters equal to placeholders stay
}

TEST(zolStrUtils, TranslateFullPath) {
  struct Case {
    const char *root, *partial;
    bool trailing;
    // ".." removes one folder but never goes above the root. A drive, UNC or rooted partial path
    // replaces the root, and a leading backslash keeps only the drive. Separators follow the
    // root's style, so backslashes become '/' under "/opt/app". The trailing flag adds or strips
    // the final separator.
    const char* expected;
  } cases[] = {
      {"C:\\a\\b", "..\\c", false, "C:\\a\\c"},
      {"C:\\a\\b", "..\\..\\c", false, "C:\\c"},
      {"C:\\a\\b", "..\\..\\..\\..\\c", false, "C:\\c"}, // more ".." than folders stops at the root
      {"C:\\a\\b", "D:\\x", false, "D:\\x"},
      {"C:\\a\\b", "\\x", false, "C:\\x"},
      {"C:\\a\\b", "", false, "C:\\a\\b"},
      {"C:\\a\\b", "", true, "C:\\a\\b\\"},
      {"C:\\a\\b\\", ".\\temp\\", true, "C:\\a\\b\\temp\\"},
      {"C:\\a", "temp\\", false, "C:\\a\\temp"},
      {"C:\\a", "\\\\srv\\share", false, "\\\\srv\\share"},
      {"/opt/app/", "temp\\", true, "/opt/app/temp/"},
      {"/opt/app", "..\\x\\", true, "/opt/x/"},
      {"/opt/app", "../../../../x", false, "/x"},
      {"/opt/app", "/var/x", false, "/var/x"},
      {"/opt/app", ".\\cache\\", true, "/opt/app/cache/"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TranslateFullPath(c.root, c.partial, c.trailing), c.expected) << c.root << " + " << c.partial;
}

TEST(zolStrUtils, FileModuleAndURLNames) {
  EXPECT_EQ(ExtractFileNameNoExt("C:\\dir\\a.txt"), "a");
  // All extensions are removed, not only the last one.
  EXPECT_EQ(ExtractFileNameNoExt("b.txt.txt"), "b");
  EXPECT_EQ(ExtractFileNameNoExt("/usr/bin/pellum"), "pellum");
  // The ".dll" segment is returned lower-cased, and the flag adds the trailing '/'. Without such a
  // segment the result is "/" or "".
  EXPECT_EQ(ExtractModuleName("/Scripts/App.DLL/x", true), "/app.dll/");
  EXPECT_EQ(ExtractModuleName("/Scripts/App.DLL/x", false), "/app.dll");
  EXPECT_EQ(ExtractModuleName("/x/y", true), "/");
  EXPECT_EQ(ExtractModuleName("/x/y", false), "");
  // The URL path keeps its case, turns backslashes into '/', and stops before the module segment.
  EXPECT_EQ(ExtractURLPath("/Scripts/App.DLL/x", true), "/Scripts/");
  EXPECT_EQ(ExtractURLPath("\\Scripts\\app.dll", false), "/Scripts");
  EXPECT_EQ(ExtractURLPath("/a/b/", false), "/a/b");
  EXPECT_EQ(ExtractURLPath("", true), "/");
  EXPECT_EQ(ExtractURLPath("", false), "");
}

TEST(zolStrUtils, RandomFileNamesHaveTheFormatAndDoNotRepeat) {
  // Each thread fills only its own vector, so no lock is needed, and the join makes the vectors
  // safe to read.
  std::vector<std::vector<String>> perThread(4);
  std::vector<std::thread> threads;
  for (auto& names : perThread)
    threads.emplace_back([&names] {
      for (int i = 0; i < 2000; ++i)
        names.push_back(zolGetRandomFileName());
    });
  for (auto& t : threads)
    t.join();
  std::set<String> all;
  for (auto& names : perThread)
    for (const String& n : names) {
      // The format is six capitals A to Z followed by fifteen digits.
      ASSERT_EQ(n.size(), 21u) << n;
      for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(n[i] >= 'A' && n[i] <= 'Z') << n;
      for (int i = 6; i < 21; ++i)
        ASSERT_TRUE(n[i] >= '0' && n[i] <= '9') << n;
      all.insert(n);
    }
  // A set of 8000 entries proves that no name repeated within a thread or across threads.
  EXPECT_EQ(all.size(), 8000u);
}

TEST(zolStrUtils, LocaleIndependentNumbers) {
  plat::TFormatSettings comma = plat::TFormatSettings::Invariant();
  comma.DecimalSeparator = ',';
  comma.ThousandSeparator = '.';
  plat::TFormatSettings dot = plat::TFormatSettings::Invariant();
  // "1.5" parses under both settings, so a dot is always accepted as the decimal point.
  for (const plat::TFormatSettings* fs : {&comma, &dot}) {
    EXPECT_DOUBLE_EQ(zolStrToFloatDef("1.5", -1, *fs), 1.5);
    EXPECT_DOUBLE_EQ(zolStrToFloatDef("abc", -1, *fs), -1);
    EXPECT_DOUBLE_EQ(zolStrToFloatDef("", 7, *fs), 7);
    // A value beyond the range of a double gives the default rather than infinity.
    EXPECT_DOUBLE_EQ(zolStrToFloatDef("1e400", 7, *fs), 7) << "beyond the range of a double";
    EXPECT_EQ(zolFloatToStrP(2, *fs), "2.0");
    EXPECT_EQ(zolFloatToStrP(3.14159, *fs), "3.1");
    // One decimal with a dot. Here -0.25 rounds away from zero to "-0.3".
    EXPECT_EQ(zolFloatToStrP(-0.25, *fs), "-0.3");
  }
  EXPECT_DOUBLE_EQ(zolStrToFloatDef("1,5", -1, comma), 1.5); // the settings' own separator too
  EXPECT_EQ(ZolBoolToStr(true), "true");
  EXPECT_EQ(ZolBoolToStr(false), "false");
}

TEST(zolDateUtils, FourteenDigitText) {
  plat::TDateTime expected = plat::EncodeDate(2019, 10, 18) + plat::EncodeTime(9, 30, 0, 0);
  // The text is YYYYMMDDhhmmss.
  EXPECT_DOUBLE_EQ(zolStringToDateTime("20191018093000"), expected);
  // If the time part is not numeric, only the date is kept.
  EXPECT_DOUBLE_EQ(zolStringToDateTime("201910180930ab"), plat::EncodeDate(2019, 10, 18));
  EXPECT_DOUBLE_EQ(zolStringToDateTime("2019101809ab00"), plat::EncodeDate(2019, 10, 18));
  // Text of the wrong length or with a non-numeric date part gives 0.
  EXPECT_DOUBLE_EQ(zolStringToDateTime("2019101809300"), 0);  // 13 characters
  EXPECT_DOUBLE_EQ(zolStringToDateTime("2019x018093000"), 0); // month not numeric
  EXPECT_DOUBLE_EQ(zolStringToDateTime("+019101809300a"), 0); // a sign is no digit
  EXPECT_DOUBLE_EQ(zolStringToDateTime(""), 0);
  // Numeric but out-of-range fields throw EConvertError instead of giving 0.
  EXPECT_THROW(zolStringToDateTime("20191318093000"), plat::EConvertError); // month 13
  EXPECT_THROW(zolStringToDateTime("20191018253000"), plat::EConvertError); // hour 25
  EXPECT_EQ(zolDateTimeToString(expected), "20191018093000");
  // The milliseconds are dropped, not rounded, so 23:59:59.999 stays on the same day.
  EXPECT_EQ(zolDateTimeToString(plat::EncodeDate(1999, 1, 2) + plat::EncodeTime(23, 59, 59, 999)),
            "19990102235959");
  // A round trip through a leap day keeps every field, including the single second.
  EXPECT_EQ(zolDateTimeToString(zolStringToDateTime("20000229000001")), "20000229000001");
}
