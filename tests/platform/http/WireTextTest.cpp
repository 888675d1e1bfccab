/*
 * Tests the escaping, percent coding and pair splitting of WireText against tables and against
 * every byte value. jsEscape is checked byte by byte for both quote characters, then on texts
 * built to end a script element or a string. percentEncode is checked over all 256 bytes with each
 * safe set, including that decoding gives the input back. splitPairs is checked for order, repeats
 * and empty parts, also at 10000 pairs.
 */
#include "platform/http/WireText.h"
#include "platform/http/UrlCoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

// Two hex digits of a byte, high nibble first: for 0x1B with lowercase digits, b >> 4 is 1 and b &
// 15 is 11, giving "1b".
std::string hex2(unsigned b, const char* digits) {
  return {digits[b >> 4], digits[b & 15]};
}

} // namespace

// Every single byte, with either quote: what stands for itself and what is escaped, and how.
TEST(WireText, JSEscapeOfEveryByte) {
  for (char quote : {'"', '\''}) {
    for (unsigned b = 0; b < 256; ++b) {
      const std::string in(1, char(b));
      std::string expected;
      switch (b) {
      case '\\':
        expected = "\\\\";
        break;
      case '\n':
        expected = "\\n";
        break;
      case '\r':
        expected = "\\r";
        break;
      case '\t':
        expected = "\\t";
        break;
      // < and > become hex escapes, so neither "</" nor "<!--" can appear in the output.
      case '<':
        expected = "\\x3C";
        break;
      case '>':
        expected = "\\x3E";
        break;
      default:
        // The quote not chosen falls through to the last branch and stays as it is.
        if (char(b) == quote)
          expected = std::string("\\") + quote;
        else if (b < 0x20 || b == 0x7F)
          expected = "\\u00" + hex2(b, "0123456789abcdef");
        else
          expected = in;
      }
      EXPECT_EQ(jsEscape(in, quote), expected) << "byte " << b << " quote " << quote;
    }
  }
}

TEST(WireText, JSEscapeOfHostileTexts) {
  // The last rows expect only complete separator sequences to be rewritten; a cut one, other
  // three-byte sequences and invalid bytes pass unchanged.
  const struct {
    const char* name;
    std::string in;
    char quote;
    std::string expected;
  } cases[] = {
      {"script end", "</script>", '"', "\\x3C/script\\x3E"},
      {"comment start", "<!--", '"', "\\x3C!--"},
      {"double quote closing single", "a\"b'c", '\'', "a\"b\\'c"},
      {"single quote closing double", "a\"b'c", '"', "a\\\"b'c"},
      {"lone backslash at end", "x\\", '"', "x\\\\"},
      {"backslash before quote", "\\\"", '"', "\\\\\\\""},
      {"CR LF stays two", "a\r\nb", '"', "a\\r\\nb"},
      {"line separators",
       "a\xE2\x80\xA8"
       "b\xE2\x80\xA9",
       '"', "a\\u2028b\\u2029"},
      {"line separator last", "\xE2\x80\xA8", '"', "\\u2028"},
      {"other three-byte forms pass", "\xE2\x80\xA7\xE2\x82\xAC", '"', "\xE2\x80\xA7\xE2\x82\xAC"},
      {"cut separator passes", "\xE2\x80", '"', "\xE2\x80"},
      {"invalid bytes pass", "\xFF\xC0\xAF", '"', "\xFF\xC0\xAF"},
      {"nul", std::string("a\0b", 3), '"', "a\\u0000b"},
      {"empty", "", '"', ""},
  };
  for (const auto& c : cases) {
    const std::string out = jsEscape(c.in, c.quote);
    EXPECT_EQ(out, c.expected) << c.name;
    // Nothing in the literal may end the script element or the string around it.
    EXPECT_EQ(out.find("</"), std::string::npos) << c.name;
    EXPECT_EQ(out.find("\xE2\x80\xA8"), std::string::npos) << c.name;
    EXPECT_EQ(out.find("\xE2\x80\xA9"), std::string::npos) << c.name;
  }
}

TEST(WireText, PercentEncodingKeepsOnlyItsSafeBytes) {
  // all holds bytes 0 to 255 in order, so each piece of the expected string belongs to exactly one
  // byte value.
  std::string all;
  for (unsigned b = 0; b < 256; ++b)
    all += char(b);
  const struct {
    const char* name;
    const TByteSet& safe;
    std::string kept;
  } sets[] = {
      {"unreserved", unreservedBytes(), "-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~"},
      {"path", pathBytes(),
       "!$&'()*+,-./0123456789:;=@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~"},
  };
  for (const auto& s : sets) {
    std::string expected;
    // Kept bytes stay as themselves; every other byte becomes % and two uppercase hex digits.
    for (unsigned b = 0; b < 256; ++b)
      expected += s.kept.find(char(b)) != std::string::npos ? std::string(1, char(b))
                                                            : "%" + hex2(b, "0123456789ABCDEF");
    EXPECT_EQ(percentEncode(all, s.safe), expected) << s.name;
    // Decoding must restore all 256 bytes for each safe set.
    EXPECT_EQ(percentDecode(percentEncode(all, s.safe)), all) << s.name;
  }
  // printableBytes is expected to escape only bytes below 0x20; from 0x20 up, 0x7F and 0x80 to
  // 0xFF included, the input passes unchanged.
  std::string printable = "%00%01%02%03%04%05%06%07%08%09%0A%0B%0C%0D%0E%0F";
  printable += "%10%11%12%13%14%15%16%17%18%19%1A%1B%1C%1D%1E%1F";
  printable += all.substr(0x20);
  EXPECT_EQ(percentEncode(all, printableBytes()), printable);
  EXPECT_EQ(pathEncode("a b/%c"), "a%20b/%25c");
}

// A "%" that does not start two hexadecimal digits is a plain "%"; nothing is read as a
// character, so overlong UTF-8 comes out as the bytes it was.
TEST(WireText, PercentDecodingOfMalformedForms) {
  // + stays + while %2B decodes to +, and encoded dots and slashes decode to the plain characters
  // with no path handling.
  const struct {
    std::string in, out;
  } cases[] = {
      {"%", "%"},
      {"%4", "%4"},
      {"a%4", "a%4"},
      {"%zz", "%zz"},
      {"%4z", "%4z"},
      {"%%41", "%A"},
      {"%41%", "A%"},
      {"%2e%2e/%2F", "..//"},
      {"%2E%2e", ".."},
      {"+", "+"},
      {"a+b%2B", "a+b+"},
      {"%00", std::string(1, '\0')},
      {"%C0%AE%C0%AE", "\xC0\xAE\xC0\xAE"},
      {"%E2%80%A8", "\xE2\x80\xA8"},
      {"%ff%FF", "\xFF\xFF"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(percentDecode(c.in), c.out) << c.in;
}

// Each pair is rebuilt as name, "=" only when HasValue, then value, so "flag" and "flag=" come out
// different.
TEST(WireText, PairSplittingKeepsOrderAndEveryRepeat) {
  const struct {
    std::string in;
    bool keepEmpty;
    std::vector<std::string> pairs; // name, "=" when it has a value, value
  } cases[] = {
      {"a=1&b=2", false, {"a=1", "b=2"}},
      {"a=1&a=2", false, {"a=1", "a=2"}},
      {"&&a=1&&", false, {"a=1"}},
      {"&&a=1&&", true, {"", "", "a=1", "", ""}},
      {"=", false, {"="}},
      {"=v&n=", false, {"=v", "n="}},
      {"flag&x=a=b", false, {"flag", "x=a=b"}},
      {"", false, {}},
      {"", true, {}},
      {"&", true, {"", ""}},
      {"a;b=c", false, {"a;b=c"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const TWirePair& p : splitPairs(c.in, '&', c.keepEmpty))
      got.push_back(std::string(p.Name) + (p.HasValue ? "=" : "") + std::string(p.Value));
    EXPECT_EQ(got, c.pairs) << c.in << " keepEmpty " << c.keepEmpty;
  }
  // With ';' as the separator, the second part has no '=', so it must report no value.
  const std::vector<TWirePair> semi = splitPairs("a=1;b", ';');
  ASSERT_EQ(semi.size(), 2u);
  EXPECT_EQ(semi[1].Name, "b");
  EXPECT_FALSE(semi[1].HasValue);

  // Builds n0=0&n1=1... up to n9999; every seventh value is 0, so values repeat while names stay
  // unique and their order can be checked.
  std::string many;
  for (int i = 0; i < 10000; ++i)
    many += (i ? "&n" : "n") + std::to_string(i) + "=" + std::to_string(i % 7 == 0 ? 0 : i);
  const std::vector<TWirePair> pairs = splitPairs(many);
  ASSERT_EQ(pairs.size(), 10000u);
  for (int i = 0; i < 10000; ++i) {
    EXPECT_EQ(pairs[i].Name, "n" + std::to_string(i));
    EXPECT_EQ(pairs[i].Value, std::to_string(i % 7 == 0 ? 0 : i));
  }
}

TEST(WireText, HtmlAndLogEscapes) {
  const struct {
    std::string in, html, log;
  } cases[] = {
      {"<a href=\"x\">&'", "&lt;a href=&quot;x&quot;&gt;&amp;&#39;", "<a href=\"x\">&'"},
      {"&amp;", "&amp;amp;", "&amp;"},
      {"line\r\nnext\tcol", "line\r\nnext\tcol", "line\\r\\nnext\tcol"},
      {std::string("\0\x1B\x7F\xFF", 4), std::string("\0\x1B\x7F\xFF", 4), "\\x00\\x1B\x7F\xFF"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(htmlEscape(c.in), c.html) << c.in;
    EXPECT_EQ(logEscape(c.in), c.log) << c.in;
  }
}
