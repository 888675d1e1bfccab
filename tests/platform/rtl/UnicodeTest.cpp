#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

struct DecodeCase {
  std::string input;
  std::u32string expected; // what walking the whole text yields
  bool valid;
};

// Every malformed byte becomes one U+FFFD, and decoding goes on at the next byte.
const DecodeCase kDecodeCases[] = {
    {"", U"", true},
    {"abc", U"abc", true},
    {"\xC3\xA9", U"\u00E9", true},
    {"\xE2\x82\xAC", U"\u20AC", true},
    {"\xF0\x9F\x98\x80", U"\U0001F600", true},
    {"\xF4\x8F\xBF\xBF", U"\U0010FFFF", true},
    {"\xEF\xBF\xBD", U"\uFFFD", true},                        // a real replacement character is valid
    {"\x80", U"\uFFFD", false},                               // lone continuation byte
    {"\xC3", U"\uFFFD", false},                               // truncated at the end
    {"\xE2\x82", U"\uFFFD\uFFFD", false},                     // truncated three-byte sequence
    {"\xF0\x9F\x98", U"\uFFFD\uFFFD\uFFFD", false},           // truncated four-byte sequence
    {"\xC3(", U"\uFFFD(", false},                             // lead byte followed by a non-continuation
    {"\xC0\xAF", U"\uFFFD\uFFFD", false},                     // overlong "/"
    {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD", false},           // overlong three-byte form
    {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", false},           // encoded surrogate U+D800
    {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", false}, // above U+10FFFF
    {"\xF8\x88\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", false},
    {"\xFF", U"\uFFFD", false},
    {"a\xE2\x82\xACz\x80", U"a\u20ACz\uFFFD", false},
};

TEST(UnicodeTest, DecodesAndValidatesTable) {
  for (const auto& c : kDecodeCases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    EXPECT_EQ(Utf8ToUtf32(c.input), c.expected);
    EXPECT_EQ(Utf8Length(c.input), c.expected.size());
    EXPECT_EQ(IsValidUtf8(c.input), c.valid);
  }
}

TEST(UnicodeTest, NextCodePointNeverReadsPastTheView) {
  // The view ends inside a sequence although the buffer behind it goes on.
  const std::string buffer = "\xE2\x82\xAC";
  std::string_view view(buffer.data(), 2);
  size_t pos = 0;
  EXPECT_EQ(NextCodePoint(view, pos), kReplacementChar);
  EXPECT_EQ(pos, 1u);
  EXPECT_EQ(NextCodePoint(view, pos), kReplacementChar);
  EXPECT_EQ(pos, 2u);
  EXPECT_EQ(NextCodePoint(view, pos), 0u); // at the end: nothing, pos stays
  EXPECT_EQ(pos, 2u);
}

TEST(UnicodeTest, Utf16RoundTripsAndRepairsLoneSurrogates) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  const std::u16string wide = Utf8ToUtf16(text);
  EXPECT_EQ(wide, u"a\u00E9\u20AC\U0001F600");
  EXPECT_EQ(wide.size(), 5u); // the emoji takes a surrogate pair
  EXPECT_EQ(Utf16ToUtf8(wide), text);

  const struct {
    std::u16string input;
    std::string expected;
  } lone[] = {
      {std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD"},
      {std::u16string(1, char16_t(0xDC00)), "\xEF\xBF\xBD"},
      {std::u16string{char16_t(0xD83D), u'x'}, "\xEF\xBF\xBDx"},
      {std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"}, // reversed pair
  };
  for (const auto& c : lone)
    EXPECT_EQ(Utf16ToUtf8(c.input), c.expected);
}

TEST(UnicodeTest, AppendUtf8EncodesEveryLengthAndRefusesNonCharacters) {
  const struct {
    char32_t c;
    std::string expected;
  } cases[] = {
      {U'A', "A"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendUtf8(out, c.c);
    EXPECT_EQ(out, c.expected) << std::hex << uint32_t(c.c);
  }
  EXPECT_EQ(Utf32ToUtf8(U"x\u00E9\U0001F600"), "x\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(UnicodeTest, CaseMappingTable) {
  const struct {
    char32_t lower, upper;
  } pairs[] = {
      {U'a', U'A'},   {U'z', U'Z'},   {0xE9, 0xC9},   // é
      {0xFE, 0xDE},   {0xFF, 0x178},  {0x101, 0x100}, // ā
      {0x13A, 0x139}, {0x148, 0x147}, {0x14B, 0x14A}, // ĺ ň ŋ
      {0x177, 0x176}, {0x17E, 0x17D}, {0x3B1, 0x391}, // ŷ ž α
      {0x3C9, 0x3A9}, {0x3AC, 0x386}, {0x3CE, 0x38F}, // ω ά ώ
      {0x430, 0x410}, {0x44F, 0x42F}, {0x451, 0x401}, // а я ё
      {0x45F, 0x40F},
  };
  for (const auto& p : pairs) {
    EXPECT_EQ(UnicodeToUpper(p.lower), p.upper) << std::hex << uint32_t(p.lower);
    EXPECT_EQ(UnicodeToLower(p.upper), p.lower) << std::hex << uint32_t(p.upper);
  }
  // Letters without a simple partner, and characters that are no letters, stay.
  const char32_t fixed[] = {U'1', U'@', 0xDF, 0xD7, 0xF7, 0x138, 0x149, 0x4E00, 0x1F600};
  for (char32_t c : fixed) {
    EXPECT_EQ(UnicodeToUpper(c), c) << std::hex << uint32_t(c);
    EXPECT_EQ(UnicodeToLower(c), c) << std::hex << uint32_t(c);
  }
  // One-way mappings.
  EXPECT_EQ(UnicodeToUpper(0x3C2), char32_t(0x3A3)); // final sigma
  EXPECT_EQ(UnicodeToUpper(0x131), char32_t(U'I'));  // dotless i
  EXPECT_EQ(UnicodeToLower(0x130), char32_t(U'i'));  // dotted capital I
  EXPECT_EQ(UnicodeToUpper(0xB5), char32_t(0x39C));  // micro sign
}

} // namespace
