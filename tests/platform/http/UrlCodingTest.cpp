/*
 * Checks the URL and charset helpers with tables of inputs and expected outputs. Percent decoding
 * is expected to leave every malformed escape as it stands. Form decoding is expected to also turn
 * + into a space and then convert the decoded bytes from the named charset to UTF-8. Charset
 * conversion is expected to fall back to UTF-8 for an unknown name.
 */
#include "platform/http/UrlCoding.h"
#include "platform/http/Charset.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(UrlCoding, PercentDecodingKeepsWhatIsNoEscape) {
  // percentDecode leaves + as itself. A % not followed by two hex digits stays, so in "%%41" the
  // first % stays and %41 decodes.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"}, {"a%41b", "aAb"}, {"%e9%C3", "\xE9\xC3"}, {"a+b", "a+b"},
      {"100%", "100%"},   {"%4", "%4"},     {"%zz", "%zz"},         {"%%41", "%A"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(percentDecode(in), out) << in;
}

TEST(UrlCoding, FormDecodingReadsBlanksAndCharsets) {
  // An empty charset name is expected to leave the decoded bytes as they are.
  EXPECT_EQ(formDecode("a+b%20c", ""), "a b c");
  EXPECT_EQ(formDecode("%C3%A9", "utf-8"), "\xC3\xA9");
  EXPECT_EQ(formDecode("%E9", "iso-8859-1"), "\xC3\xA9");
  EXPECT_EQ(formDecode("%E9", "utf-8"), "\xEF\xBF\xBD"); // not UTF-8: the replacement character
}

TEST(UrlCoding, PathEncodingLeavesPathCharacters) {
  EXPECT_EQ(pathEncode("/a b/c?d#e%f"), "/a%20b/c%3Fd%23e%25f");
  // These characters are expected to pass pathEncode unchanged, so it keeps more than the
  // unreserved set.
  EXPECT_EQ(pathEncode("x-._~!$&'()*+,;=:@"), "x-._~!$&'()*+,;=:@");
  EXPECT_EQ(pathEncode("\xC3\xA9\n"), "%C3%A9%0A");
  // The round trip must give back any input, control bytes included.
  EXPECT_EQ(percentDecode(pathEncode("any \x01 text")), "any \x01 text");
}

TEST(UrlCoding, ReservedMarksAreRemoved) {
  // The explicit length of 7 makes the input exactly these bytes; \x01 and \x05 are expected to be
  // dropped and \x06 kept.
  EXPECT_EQ(stripReservedMarks(std::string("a\x01"
                                           "b\x05"
                                           "c\x06"
                                           "d",
                                           7)),
            "abc\x06"
            "d");
}

TEST(Charset, ConvertsToAndFromUtf8) {
  struct Case {
    const char* charset;
    std::string bytes;
    std::string text;
  };
  // The quoted-name row expects quotes around a charset name to be ignored; the empty name is
  // expected to mean UTF-8.
  const Case cases[] = {
      {"", "caf\xC3\xA9", "caf\xC3\xA9"},       {"UTF-8", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"iso-8859-1", "caf\xE9", "caf\xC3\xA9"}, {"\"ISO-8859-1\"", "caf\xE9", "caf\xC3\xA9"},
      {"windows-1252", "\x80", "\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    EXPECT_EQ(decodeCharset(c.bytes, c.charset), c.text);
    EXPECT_EQ(encodeCharset(c.text, c.charset), c.bytes);
  }
}

TEST(Charset, WhatCannotBeConvertedIsReplaced) {
  // Characters with no place in ISO-8859-1 are expected to become "?".
  EXPECT_EQ(encodeCharset("\xE2\x82\xAC and \xC3\xA9", "iso-8859-1"), "? and \xE9");
  EXPECT_EQ(decodeCharset("a\xFF"
                          "b",
                          "utf-8"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(decodeCharset("a\xFF"
                          "b",
                          "us-ascii"),
            "a\xEF\xBF\xBD"
            "b");
  // An unknown name falls back to UTF-8.
  EXPECT_EQ(decodeCharset("caf\xC3\xA9", "no-such-charset"), "caf\xC3\xA9");
  EXPECT_EQ(encodeCharset("caf\xC3\xA9", "no-such-charset"), "caf\xC3\xA9");
}
