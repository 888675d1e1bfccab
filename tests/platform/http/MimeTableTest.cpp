/*
 * Checks the MIME type lookup from file names. A TIdMimeTable, filled by hand or from the standard
 * list, answers GetFileMIMEType by the last extension of the final path segment, ignoring case,
 * and falls back to kDefaultMimeType. standardMimeType answers from the same list and gives an
 * empty string when nothing matches. isCompressibleMimeType is checked on its own against full
 * media types, with their parameters and case ignored. Each table is freed through TAutoFree at
 * the end of its scope.
 */
#include "platform/http/MimeTable.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(MimeTable, LooksUpByExtensionIgnoringCase) {
  TAutoFree<TIdMimeTable> table(NewObject<TIdMimeTable>(true));
  table->AddMimeType("html", "text/html");
  // Extensions are accepted with or without the leading dot, and a.tar.gz shows that only the last
  // extension counts.
  table->AddMimeType(".gz", "application/gzip");
  EXPECT_EQ(table->GetFileMIMEType("/x/INDEX.HTML"), "text/html");
  EXPECT_EQ(table->GetFileMIMEType("a.tar.gz"), "application/gzip");
  EXPECT_EQ(table->GetFileMIMEType("README"), TIdMimeTable::kDefaultMimeType);
  // A dot in a directory name makes no extension: only the part after the last path separator is
  // looked at.
  EXPECT_EQ(table->GetFileMIMEType("dir.d/file"), TIdMimeTable::kDefaultMimeType);
}

TEST(MimeTable, TextScriptsJsonAndXmlAreCompressible) {
  const struct {
    const char* type;
    bool compressible;
  } cases[] = {
      {"text/css", true},
      {"TEXT/HTML; charset=utf-8", true},
      {"text/javascript", true},
      {"application/javascript", true},
      {"application/x-javascript", true},
      {"application/json", true},
      {"application/xml", true},
      {"image/svg+xml", true},
      {"application/ld+json", true},
      {"image/png", false},
      {"application/pdf", false},
      {"application/gzip", false},
      {"application/octet-stream", false},
      {"application/javascriptx", false},
      {"", false},
  };
  // application/javascriptx is refused, so the match is on the whole media type and not on a
  // prefix of it.
  for (const auto& c : cases)
    EXPECT_EQ(isCompressibleMimeType(c.type), c.compressible) << c.type;
}

TEST(MimeTable, AddedTypesReplaceAndTakeEitherExtensionForm) {
  // With false the table starts empty, so even a common extension gets the default type until it
  // is added.
  TAutoFree<TIdMimeTable> table(NewObject<TIdMimeTable>(false));
  EXPECT_EQ(table->GetFileMIMEType("a.png"), TIdMimeTable::kDefaultMimeType) << "not filled";
  table->AddMimeType("png", "image/png");
  table->AddMimeType(".Rec", "Text/Record");
  // Adding png a second time replaces the earlier type rather than keeping both.
  table->AddMimeType("png", "image/x-png");
  table->AddMimeType("", "text/plain");
  EXPECT_EQ(table->GetFileMIMEType("a.PNG"), "image/x-png");
  // Types come back lower-cased, so Text/Record is read as text/record.
  EXPECT_EQ(table->GetFileMIMEType("a.rec"), "text/record");
  EXPECT_EQ(table->GetFileMIMEType("a."), TIdMimeTable::kDefaultMimeType);
}

// One type per extension: the one list, a table filled from it, and the default for the rest.
TEST(MimeTable, TheOneListFillsTheTable) {
  TAutoFree<TIdMimeTable> table(NewObject<TIdMimeTable>(false));
  table->AddStandardTypes();
  // The floor of 150 entries catches a list that has been cut short.
  ASSERT_GT(standardMimeTypes().size(), 150u);
  for (const auto& [ext, type] : standardMimeTypes()) {
    EXPECT_EQ(ext, LowerCase(ext));
    EXPECT_EQ(ext[0], '.');
    EXPECT_FALSE(type.empty()) << ext;
    // Every list entry must be found through the table with the extension upper-cased and under a
    // directory, so the filled table and the list agree entry by entry.
    EXPECT_EQ(table->GetFileMIMEType("x/a" + UpperCase(ext)), type) << ext;
    EXPECT_EQ(standardMimeType("a" + ext), type) << ext;
  }
  const struct {
    const char* file;
    const char* type;
  } cases[] = {
      {"a.png", "image/png"},
      {"a.bmp", "image/bmp"},
      {"a.js", "text/javascript"},
      {"a.mjs", "text/javascript"},
      {"a.css", "text/css"},
      {"a.svg", "image/svg+xml"},
      {"a.woff2", "text/plain"},
      {"a.rtf", "text/richtext"},
      {"a.unknownext", ""},
      {"README", ""},
      {"dir.png/README", ""},
      {"dir.png\\README", ""},
      {"a.", ""},
  };
  // A backslash also counts as a path separator, so dir.png\README has no extension. Where the
  // list gives no type, the table answers kDefaultMimeType instead of an empty string.
  for (const auto& c : cases) {
    EXPECT_EQ(standardMimeType(c.file), c.type) << c.file;
    EXPECT_EQ(table->GetFileMIMEType(c.file), *c.type ? c.type : TIdMimeTable::kDefaultMimeType) << c.file;
  }
}
