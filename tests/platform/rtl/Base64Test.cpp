/*
 * Checks the Base64 codec in both directions. It encodes text and byte vectors, decodes back to
 * either form, wraps lines only when asked, and decides which malformed inputs decoding accepts or
 * rejects. Each test runs table cases through EncodeBase64 and the two decoders, so a change in
 * padding, wrapping or error handling shows up as a failed case.
 */
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

TEST(Base64, Rfc4648Vectors) {
  struct Case {
    const char* plain;
    const char* encoded;
  };
  for (Case c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                 Case{"foob", "Zm9vYg=="}, Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"}}) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(EncodeBase64(c.plain), c.encoded);
    EXPECT_EQ(DecodeBase64(c.encoded), c.plain);
  }
}

TEST(Base64, AllBytesAndEveryPaddingLengthRoundTrip) {
  std::vector<uint8_t> all;
  for (int i = 0; i < 256; ++i)
    all.push_back(uint8_t(i));
  for (size_t len :
       {size_t(0), size_t(1), size_t(2), size_t(3), size_t(4), size_t(5), size_t(255), size_t(256)}) {
    SCOPED_TRACE(len);
    std::vector<uint8_t> bytes(all.begin(), all.begin() + len);
    std::string text = EncodeBase64(bytes);
    // Output takes four characters for each started group of three bytes, padding included: for
    // len 5, (5 + 2) / 3 * 4 = 8.
    EXPECT_EQ(text.size(), (len + 2) / 3 * 4);
    EXPECT_EQ(DecodeBase64Bytes(text), bytes);
    std::string asString(bytes.begin(), bytes.end());
    EXPECT_EQ(EncodeBase64(asString), text);
    EXPECT_EQ(DecodeBase64(text), asString);
  }
  // These bytes split into 6-bit groups 62, 63, 62, 63, so the output shows which two symbols the
  // alphabet uses for its highest values.
  EXPECT_EQ(EncodeBase64(std::vector<uint8_t>{0xFB, 0xFF, 0xBF}), "+/+/");
}

TEST(Base64, WrapsLinesOnlyWhenAsked) {
  std::string bytes(120, 'x'); // 160 characters of Base64
  std::string one = EncodeBase64(bytes);
  EXPECT_EQ(one.find('\r'), std::string::npos);
  std::string wrapped = EncodeBase64(bytes, kBase64MimeLineLength);
  // The 160 characters split 76 + 76 + 8, with CRLF between lines.
  EXPECT_EQ(wrapped, one.substr(0, 76) + "\r\n" + one.substr(76, 76) + "\r\n" + one.substr(152));
  // A text that fills its last line exactly gets no break after it.
  EXPECT_EQ(EncodeBase64(std::string(57, 'x'), kBase64MimeLineLength).size(), 76u);
  EXPECT_EQ(DecodeBase64(wrapped), bytes);
}

TEST(Base64, DecodingToleratesWhiteSpaceAndMissingPadding) {
  struct Case {
    const char* text;
    const char* plain;
  };
  // White space anywhere is skipped, even between padding signs. A last group of two or three
  // symbols decodes with full, partial or no padding.
  for (Case c : {Case{"Zm9v\r\nYmFy", "foobar"}, Case{" Zm 9v\tYg= =\n", "foob"}, Case{"Zg", "f"},
                 Case{"Zg=", "f"}, Case{"Zm8", "fo"}, Case{"Zm9vYg", "foob"}, Case{"\r\n", ""}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DecodeBase64(c.text), c.plain);
  }
}

TEST(Base64, DecodingRejectsInvalidText) {
  // Rejected inputs include symbols outside the alphabet (the URL-safe ones too) and a one-symbol
  // last group. Also rejected are padding with no data or too much of it, padding after a full
  // group, data after padding, and a non-ASCII byte.
  for (const char* text :
       {"Zm9v!", "Zm-9", "Zm_9", "Z", "Zm9vY", "=", "Zg===", "Zm9v=", "Zg==Zg==", "Z=g=", "Zm9v\x80"}) {
    SCOPED_TRACE(text);
    try {
      DecodeBase64(text);
      FAIL() << "no exception";
    } catch (const EEncodingError& e) {
      EXPECT_EQ(e.Message, "Invalid Base64 text");
    }
    // The byte decoder rejects the same texts with the same exception class.
    EXPECT_THROW(DecodeBase64Bytes(text), EEncodingError);
  }
}
