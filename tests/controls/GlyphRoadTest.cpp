// The glyph of a bit button across requests: sent as a cached image URL, kept only in its swap
// file between requests, read back from it, and erased with the button.
#include "controls/ButtonTestSupport.h"

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Graphics.h"
#include "server/zolGUIServer.h"
#include "server/zolGUISessionManager.h"

#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace buttontest;
using zol::String;

class GlyphRoadTest : public ButtonTest {
protected:
  // Opens a session whose mobile main form holds a bit button, with Glyph as its glyph when given.
  zol::TZolmBitBtn* OpenButton(plat::TBitmap* Glyph = nullptr) {
    return OpenWith<zol::TZolmBitBtn>(true, [&](zol::TZolmBitBtn* B) {
      B->SetCaption("Go");
      if (Glyph)
        B->SetGlyph(Glyph);
    });
  }
  // The session's cache folder and URL.
  String CachePath() {
    String path;
    InSession(Session, [&] { path = Env.Server->GetLocalCachePath(); });
    return path;
  }
  // The file of a cache URL, in the session's cache or the shared one; empty for another URL.
  String FileOf(const String& Url) {
    String file;
    InSession(Session, [&] {
      for (auto [url, path] :
           {std::pair{Env.Server->GetLocalCacheURL(), Env.Server->GetLocalCachePath()},
            std::pair{Env.Server->GetGlobalResourceCacheURL(), Env.Server->GetGlobalResourceCachePath()}})
        if (file.empty() && Url.rfind(url, 0) == 0 && Url.find('/', url.size()) == String::npos)
          file = path + Url.substr(url.size());
    });
    return file;
  }
  // The quoted text the answer gives after Lead, searched from the first From on.
  static String URLAfter(const String& Answer, const String& Lead, const String& From = String()) {
    const size_t at = Answer.find(Lead, From.empty() ? 0 : Answer.find(From));
    if (at == String::npos)
      return String();
    const size_t start = at + Lead.size();
    return Answer.substr(start, Answer.find('"', start) - start);
  }
  // Whether Glyph shows the same pixels as Picture.
  static ::testing::AssertionResult SamePixels(plat::TBitmap* Glyph, plat::TBitmap* Picture) {
    if (Glyph->Width() != Picture->Width() || Glyph->Height() != Picture->Height())
      return ::testing::AssertionFailure() << "size " << Glyph->Width() << "x" << Glyph->Height();
    for (int y = 0; y < Picture->Height(); ++y)
      for (int x = 0; x < Picture->Width(); ++x)
        if (Glyph->Canvas()->Pixel(x, y) != Picture->Canvas()->Pixel(x, y))
          return ::testing::AssertionFailure() << "pixel " << x << "," << y;
    return ::testing::AssertionSuccess();
  }
};

TEST_F(GlyphRoadTest, AGlyphSetInAnEventIsSentAsANewCacheURLAndKeptOnlyInItsSwapFile) {
  zol::TZolmBitBtn* button = OpenButton();
  EXPECT_TRUE(button->TempFile().empty());
  const plat::TAutoFree<plat::TBitmap> picture(NewPicture(plat::clBlue, plat::clWhite));
  const String answer = InRequest([&] { button->SetGlyph(picture.get()); });
  const String url = URLAfter(answer, JSName(button) + ".setIcon(\"");
  ASSERT_FALSE(url.empty()) << answer;
  EXPECT_EQ(plat::ExtractFileExt(url), ".png");
  EXPECT_TRUE(plat::FileExists(FileOf(url))) << url;
  EXPECT_EQ(NodeErrors("glyph", answer), "");
  // Between requests: no picture, only the swap file.
  EXPECT_FALSE(button->HoldsGlyph());
  ASSERT_FALSE(button->TempFile().empty());
  EXPECT_EQ(plat::ExtractFilePath(button->TempFile()), CachePath());
  EXPECT_EQ(plat::ExtractFileExt(button->TempFile()), ".bmp");
  EXPECT_TRUE(plat::FileExists(button->TempFile()));
  // Read back, the same picture; reading it is no change to send.
  EXPECT_TRUE(SamePixels(button->GetGlyph(), picture.get()));
  const String next = InRequest([] {});
  EXPECT_FALSE(Has(next, "setIcon"));
  EXPECT_FALSE(button->HoldsGlyph());
}

TEST_F(GlyphRoadTest, TheFirstRenderSendsTheGlyphAsIconAndSwapsItOut) {
  const plat::TAutoFree<plat::TBitmap> picture(NewPicture(plat::clBlue, plat::clWhite));
  zol::TZolmBitBtn* button = OpenButton(picture.get());
  const String url = URLAfter(FirstPage, "icon:\"", JSName(button) + "=new Ext.Button({");
  ASSERT_FALSE(url.empty()) << FirstPage;
  EXPECT_TRUE(plat::FileExists(FileOf(url))) << url;
  EXPECT_FALSE(button->HoldsGlyph());
  EXPECT_TRUE(plat::FileExists(button->TempFile()));
  EXPECT_TRUE(SamePixels(button->GetGlyph(), picture.get()));
}

TEST_F(GlyphRoadTest, AnEmptyGlyphWritesNoSwapFile) {
  const plat::TAutoFree<plat::TBitmap> picture(NewPicture(plat::clBlue, plat::clWhite));
  const plat::TAutoFree<plat::TBitmap> empty(plat::NewObject<plat::TBitmap>());
  for (bool hadGlyph : {false, true}) {
    SCOPED_TRACE(hadGlyph ? "after a glyph" : "first glyph");
    zol::TZolmBitBtn* button = OpenButton(hadGlyph ? picture.get() : nullptr);
    const String before = button->TempFile();
    InRequest([&] { button->SetGlyph(empty.get()); });
    EXPECT_TRUE(button->TempFile().empty());
    EXPECT_FALSE(button->HasImage());
    EXPECT_TRUE(button->GetGlyph()->Empty());
    if (!hadGlyph) {
      EXPECT_TRUE(before.empty());
    }
  }
}

TEST_F(GlyphRoadTest, AMissingSwapFileLeavesNoGlyph) {
  const plat::TAutoFree<plat::TBitmap> picture(NewPicture(plat::clBlue, plat::clWhite));
  zol::TZolmBitBtn* button = OpenButton(picture.get());
  ASSERT_EQ(::unlink(button->TempFile().c_str()), 0);
  EXPECT_FALSE(button->HasImage());
  EXPECT_EQ(button->GetImageHeight(), -1);
}

TEST_F(GlyphRoadTest, TheSwapFileIsErasedWithTheButtonButNotWhenTheSessionEnds) {
  const plat::TAutoFree<plat::TBitmap> picture(NewPicture(plat::clBlue, plat::clWhite));
  zol::TZolmBitBtn* button = OpenButton(picture.get());
  const String swap = button->TempFile();
  ASSERT_TRUE(plat::FileExists(swap));
  InRequest([&] { plat::FreeAndNil(button); });
  EXPECT_TRUE(testsupport::Eventually([&] { return !plat::FileExists(swap); }));

  zol::TZolmBitBtn* kept = OpenButton(picture.get());
  const String keptSwap = kept->TempFile();
  ASSERT_TRUE(plat::FileExists(keptSwap));
  InSession(Session, [&] {
    Session->SetTerminatedFlag();
    plat::FreeAndNil(kept);
  });
  // An erase job handed in afterwards is done after any the button would have handed in.
  const String marker = CachePath() + "marker.txt";
  plat::TAutoFree<plat::TStringList>(plat::NewObject<plat::TStringList>())->SaveToFile(marker);
  Env.Server->AddFileEraseJob(marker);
  ASSERT_TRUE(testsupport::Eventually([&] { return !plat::FileExists(marker); }));
  EXPECT_TRUE(plat::FileExists(keptSwap));
}

} // namespace
