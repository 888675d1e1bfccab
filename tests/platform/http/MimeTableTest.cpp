#include "platform/http/MimeTable.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(MimeTable, LooksUpByExtensionIgnoringCase) {
  TAutoFree<TIdMimeTable> table(NewObject<TIdMimeTable>(true));
  EXPECT_EQ(table->GetFileMIMEType("/x/INDEX.HTML"), "text/html");
  EXPECT_EQ(table->GetFileMIMEType("a.tar.gz"), "application/gzip");
  EXPECT_EQ(table->GetFileMIMEType("README"), TIdMimeTable::kDefaultMimeType);
  EXPECT_EQ(table->GetFileMIMEType("dir.d/file"), TIdMimeTable::kDefaultMimeType);
}

TEST(MimeTable, AddedTypesReplaceAndTakeEitherExtensionForm) {
  TAutoFree<TIdMimeTable> table(NewObject<TIdMimeTable>(false));
  EXPECT_EQ(table->GetFileMIMEType("a.png"), TIdMimeTable::kDefaultMimeType) << "not filled";
  table->AddMimeType("png", "image/png");
  table->AddMimeType(".Rec", "Text/Record");
  table->AddMimeType("png", "image/x-png");
  table->AddMimeType("", "text/plain");
  EXPECT_EQ(table->GetFileMIMEType("a.PNG"), "image/x-png");
  EXPECT_EQ(table->GetFileMIMEType("a.rec"), "text/record");
  EXPECT_EQ(table->GetFileMIMEType("a."), TIdMimeTable::kDefaultMimeType);
}
