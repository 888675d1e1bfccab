/*
 * Tests TZolHTTPCompression through a fixture that creates a fresh object before each test and
 * frees it afterwards, so levels, options and traffic totals never carry over between tests. The
 * tests check how Accept-Encoding headers choose gzip or deflate and when compression is switched
 * on. They round-trip text and files through the chosen coding using Decoded and StreamBytes, and
 * follow the running average rate under single-threaded and concurrent use. A last test checks
 * that TZolFileStream deletes its file on Free only when asked.
 */
#include "BodyTestSupport.h"

#include "platform/rtl/SysUtils.h"
#include "server/zolGUIServerUtils.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

using namespace zol;
using servertest::Decoded;
using servertest::StreamBytes;

namespace {

// Builds CSS whose margin values repeat every 13 lines, so the output compresses far below a
// quarter of its size.
std::string sampleText(size_t Lines = 2000) {
  std::string s;
  for (size_t i = 0; i < Lines; ++i)
    s += "body { margin: " + std::to_string(i % 13) + "px; }\n";
  return s;
}

class Compression : public ::testing::Test {
protected:
  void SetUp() override { C = plat::NewObject<TZolHTTPCompression>(); }
  void TearDown() override { C->Free(); }
  TZolHTTPCompression* C = nullptr;
};

} // namespace

TEST_F(Compression, AcceptEncodingDecidesTheCoding) {
  struct Case {
    const char* Header;
    bool UseGzip;
    bool CanCompress;
  };
  // A q of zero turns a coding off, while an unparseable q still counts as accepted. x-gzip counts
  // as gzip but notgzip does not, and br or identity alone allow no compression.
  const Case cases[] = {
      {"gzip, deflate, br", true, true},  {"GZIP", true, true},
      {"deflate", false, true},           {"x-gzip", true, true},
      {"gzip;q=0, deflate", false, true}, {"gzip; q=0.0, deflate;q=0", false, false},
      {"gzip;q=0.5", true, true},         {"gzip;q=abc", true, true},
      {"br, identity", false, false},     {"", false, false},
      {"notgzip", false, false},
  };
  for (const Case& c : cases) {
    TZolCompressFlags flags;
    // The return value of InitCompress must match the CanCompress flag it sets.
    EXPECT_EQ(C->InitCompress(flags, c.Header), c.CanCompress) << c.Header;
    EXPECT_EQ(flags.UseGzip, c.UseGzip) << c.Header;
    EXPECT_EQ(flags.CanCompress, c.CanCompress) << c.Header;
  }
}

TEST_F(Compression, CompressingNeedsTheSettingsAndTheBrowser) {
  // The first member selects gzip over deflate and the second allows compression, as the deflate
  // case in the level test shows.
  const TZolCompressFlags gzip{true, true}, none{false, false};
  EXPECT_TRUE(C->DoCompression(gzip));
  EXPECT_FALSE(C->DoCompression(none));
  C->SetLevel(zcNone);
  EXPECT_FALSE(C->DoCompression(gzip));
  // A level is restored here so that only the Enabled switch blocks compression in the next check.
  C->SetLevel(zcLevel3);
  C->SetEnabled(false);
  EXPECT_FALSE(C->DoCompression(gzip));
}

TEST_F(Compression, TextIsCompressedAtEveryLevelOrCopied) {
  const std::string text = sampleText();
  for (TZolCompressionLevel level : {zcFastest, zcDefault, zcMax, zcLevel1, zcLevel5, zcLevel9})
    for (const TZolCompressFlags& flags : {TZolCompressFlags{true, true}, TZolCompressFlags{false, true}}) {
      C->SetLevel(level);
      std::string encoding;
      plat::TAutoFree<plat::TMemoryStream> out(C->CompressText(flags, text, encoding));
      EXPECT_EQ(encoding, flags.UseGzip ? "gzip" : "deflate");
      EXPECT_LT(out->Size(), int64_t(text.size()) / 4);
      EXPECT_EQ(Decoded(StreamBytes(out.get()), encoding), text);
    }
  C->SetLevel(zcNone);
  // Starting from a non-empty value shows that CompressText clears the encoding when it copies the
  // text unchanged.
  std::string encoding = "stale";
  plat::TAutoFree<plat::TMemoryStream> out(C->CompressText({true, true}, text, encoding));
  EXPECT_EQ(encoding, "");
  EXPECT_EQ(StreamBytes(out.get()), text);
}

TEST_F(Compression, FilesOfOtherTypesStayAsTheyAreWithTextFilesOnly) {
  testsupport::TempDir dir;
  const std::string file = dir.Path + "a.bin";
  const std::string text = sampleText();
  // The temporary ofstream is destroyed at the end of the statement, so the file is flushed before
  // it is read.
  std::ofstream(file, std::ios::binary) << text;
  struct Case {
    const char* Mime;
    TZolCompressionOptions Options;
    const char* Encoding;
  };
  // With coTextFilesOnly, png and pdf stay uncompressed. JSON with a charset parameter, JavaScript
  // and SVG still count as text, and with empty options even png is compressed.
  const Case cases[] = {
      {"text/css", {coTextFilesOnly}, "gzip"},
      {"image/png", {coTextFilesOnly}, ""},
      {"application/javascript", {coTextFilesOnly}, "gzip"},
      {"text/javascript", {coTextFilesOnly}, "gzip"},
      {"application/json; charset=utf-8", {coTextFilesOnly}, "gzip"},
      {"image/svg+xml", {coTextFilesOnly}, "gzip"},
      {"application/pdf", {coTextFilesOnly}, ""},
      {"image/png", {}, "gzip"},
  };
  for (const Case& c : cases) {
    C->SetOptions(c.Options);
    std::string encoding;
    plat::TAutoFree<plat::TStream> out(C->CompressFileStream({true, true}, file, encoding, c.Mime));
    EXPECT_EQ(encoding, c.Encoding) << c.Mime;
    EXPECT_EQ(Decoded(StreamBytes(out.get()), encoding), text) << c.Mime;
  }
  std::string encoding;
  // A missing file raises EFOpenError rather than producing an empty stream.
  EXPECT_THROW(C->CompressFileStream({true, true}, dir.Path + "missing.css", encoding, "text/css"),
               plat::EFOpenError);
}

TEST_F(Compression, TheAverageRateFollowsTheTotals) {
  EXPECT_EQ(C->AvgCompression(), 0);
  C->AddExtraBytes(1000);
  EXPECT_EQ(C->AvgCompression(), 0);
  // Extra bytes count on both sides: output 0+1000 over input 1000+1000 gives 1 - 1000/2000 = 0.5.
  C->AddTraffic(1000, 0);
  C->CalcAvg();
  EXPECT_DOUBLE_EQ(C->AvgCompression(), 0.5);
  const std::string text = sampleText();
  std::string encoding;
  plat::TAutoFree<plat::TMemoryStream> out(C->CompressText({true, true}, text, encoding));
  double rate = -1;
  C->SetAvgCompression(rate);
  // CompressText adds text.size() as input and the stream size as output, and SetAvgCompression
  // writes the current rate into its argument.
  EXPECT_DOUBLE_EQ(rate, 1.0 - double(1000 + out->Size()) / double(2000 + text.size()));
}

TEST_F(Compression, ConcurrentTrafficEndsAtTheRateOfTheTotals) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5000; ++i) {
        C->AddTraffic(100, 25 * t);
        C->CalcAvg();
        C->AddExtraBytes(7);
      }
    });
  for (std::thread& t : threads)
    t.join();
  // Each iteration adds 107 input bytes and 25t+7 output bytes per thread. The extra bytes added
  // after each thread's last CalcAvg are included, so the reported average must reflect them.
  const double in = 4 * 5000 * 107.0, out = 5000 * (25.0 * (0 + 1 + 2 + 3) + 4 * 7);
  EXPECT_DOUBLE_EQ(C->AvgCompression(), 1.0 - out / in);
}

TEST(ZolFileStream, DeletesItsFileOnlyWhenAsked) {
  testsupport::TempDir dir;
  for (bool autoDelete : {false, true}) {
    const std::string file = dir.Path + (autoDelete ? "gone.tmp" : "kept.tmp");
    // fmCreate creates the file at once; Free closes it and removes it only when auto-delete is
    // set.
    auto* stream = plat::NewObject<TZolFileStream>(file, plat::fmCreate);
    stream->SetAutoDeleteFile(autoDelete);
    stream->WriteBuffer("abc", 3);
    EXPECT_TRUE(plat::FileExists(file));
    stream->Free();
    EXPECT_EQ(plat::FileExists(file), !autoDelete) << file;
  }
}
