/*
 * Checks multipart/form-data parsing. ParseMultipart splits a body by the boundary named in the
 * content type and gives each part's name, file name, content type and raw data. MultipartFields
 * collects only the non-file parts as name=value lines in a TStringList. The body helper builds
 * well-formed bodies, with each part framed by a delimiter and a final closing delimiter at the
 * end. A malformed body must make MultipartFields fail and leave its list empty.
 */
#include "platform/http/Multipart.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// The boundary itself begins with four dashes, so each delimiter in the body shows six: the two
// that the multipart syntax adds plus the four of the boundary.
const char* const kType = "multipart/form-data; boundary=----b0undary";

// Each part is passed as header lines, a blank line and data. The CRLF appended after it belongs
// to the next delimiter, not to the part's data.
std::string body(std::initializer_list<std::string> Parts) {
  std::string text;
  for (const std::string& part : Parts)
    text += "------b0undary\r\n" + part + "\r\n";
  return text + "------b0undary--\r\n";
}

TEST(Multipart, FieldsAndFilesAreReadByTheirNames) {
  // The file data holds a NUL, a CRLF and a line starting with two dashes. The explicit length of
  // 11 keeps everything after the NUL in the string. The last part uses a lower-case header name
  // and an unquoted name.
  const std::string text =
      body({"Content-Disposition: form-data; name=\"_seq_\"\r\n\r\n1f",
            "Content-Disposition: form-data; name=\"Evt\"\r\n\r\nupload",
            "Content-Disposition: form-data; name=\"file\"; filename=\"a \\\"b\\\".bin\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n"s +
                std::string("\x00\x01\r\n--x\r\nend", 11),
            "content-disposition: form-data; name=empty\r\n\r\n"});
  const auto parts = plat::ParseMultipart(kType, std::string_view(text));
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0].Name, "_seq_");
  EXPECT_EQ(parts[0].Data, "1f");
  EXPECT_FALSE(parts[0].IsFile);
  EXPECT_EQ(parts[2].Name, "file");
  EXPECT_TRUE(parts[2].IsFile);
  // Backslash escapes inside the quoted filename are undone.
  EXPECT_EQ(parts[2].FileName, "a \"b\".bin");
  EXPECT_EQ(parts[2].ContentType, "application/octet-stream");
  EXPECT_EQ(parts[2].Data, std::string("\x00\x01\r\n--x\r\nend", 11)); // a delimiter needs the whole boundary
  // The lower-case header name and the unquoted name are still read, and a part with no data gives
  // an empty string.
  EXPECT_EQ(parts[3].Name, "empty");
  EXPECT_EQ(parts[3].Data, "");

  plat::TStringList fields;
  ASSERT_TRUE(plat::MultipartFields(kType, text, &fields));
  EXPECT_EQ(fields.Count(), 3); // the file is no field
  EXPECT_EQ(fields.Values("_seq_"), "1f");
  EXPECT_EQ(fields.Values("Evt"), "upload");
}

TEST(Multipart, APreambleAndQuotedBoundaryAreAccepted) {
  const std::string text =
      "ignored preamble\r\n--q b\r\nContent-Disposition: form-data; name=a\r\n\r\n1\r\n--q b--";
  // The boundary may be quoted and may hold a space. Text before the first delimiter is dropped,
  // and the closing delimiter needs no trailing CRLF.
  const auto parts = plat::ParseMultipart("multipart/form-data; boundary=\"q b\"", text);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].Data, "1");
}

TEST(Multipart, AMalformedBodyGivesNoFields) {
  const std::string good = body({"Content-Disposition: form-data; name=\"a\"\r\n\r\n1"});
  struct Case {
    const char* what;
    std::string type;
    std::string text;
  };
  // Each case breaks one rule while the rest stays well formed, so a failure points at that rule
  // alone. The long boundary has 71 characters, one more than the 70 that RFC 2046 allows.
  const Case cases[] = {
      {"no boundary", "multipart/form-data", good},
      {"other media type", "text/plain; boundary=----b0undary", good},
      {"empty body", kType, ""},
      {"no delimiter", kType, "just text"},
      {"no closing delimiter", kType, "------b0undary\r\nContent-Disposition: form-data; name=a\r\n\r\n1"},
      {"no header end", kType, "------b0undary\r\nContent-Disposition: form-data; name=a"},
      {"no name", kType, body({"Content-Disposition: form-data\r\n\r\n1"})},
      {"not form-data", kType, body({"Content-Disposition: attachment; name=a\r\n\r\n1"})},
      {"unclosed quote", kType, body({"Content-Disposition: form-data; name=\"a\r\n\r\n1"})},
      {"no header at all", kType, body({"\r\n1"})},
      {"junk after delimiter", kType,
       "------b0undaryXX\r\nContent-Disposition: form-data; name=a\r\n\r\n1\r\n------b0undary--"},
      {"boundary too long", "multipart/form-data; boundary=" + std::string(71, 'x'), good},
      // A second disposition would leave the part a field that still names a file.
      {"two dispositions", kType,
       body({"Content-Disposition: form-data; name=a; filename=f\r\nContent-Disposition: form-data; "
             "name=a\r\n\r\n1"})},
  };
  for (const Case& c : cases) {
    plat::TStringList fields;
    // A stale entry goes in first to show that a failure clears the list rather than leaving it as
    // it was.
    fields.Add("stale=1");
    EXPECT_FALSE(plat::MultipartFields(c.type, c.text, &fields)) << c.what;
    EXPECT_EQ(fields.Count(), 0) << c.what;
  }
}

} // namespace
