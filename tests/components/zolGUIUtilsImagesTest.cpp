/*
 * Tests the picture helpers: a content hash summed over whole 8-byte blocks, the choice of a
 * transparent colour from an image's corners, PNG detection, PNG cache files with a transparent
 * colour, and picture URLs. The URL tests run in a fixture that points the resource cache hook at
 * a fake cache over a temporary folder with res and session subfolders, and removes the hook
 * afterwards. Small helpers build memory streams, filled bitmaps with chosen corners and decoded
 * PNG pixels, and convert colours to the ARGB layout those pixels use, so written files can be
 * compared by bytes or by pixel.
 */
#include "ComponentTestSupport.h"
#include "components/zolGUIUtils.h"
#include "support/SysTestSupport.h"

#include "platform/rtl/Stream.h"
#include "platform/vcl/GifImage.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Icon.h"
#include "platform/vcl/JpegImage.h"
#include "platform/vcl/PngImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

using namespace zol;
namespace fs = std::filesystem;

namespace {

template <class T> using Auto = plat::TAutoFree<T>;

// A 1 x 1 GIF whose one colour is red.
const std::vector<uint8_t> kRedGif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                      0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
                                      0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

// The stream is rewound so a reader starts at the first byte; an empty vector writes nothing and
// leaves an empty stream.
Auto<plat::TMemoryStream> streamOf(const std::vector<uint8_t>& Bytes) {
  Auto<plat::TMemoryStream> s(plat::NewObject<plat::TMemoryStream>());
  if (!Bytes.empty())
    s->WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
  s->SetPosition(0);
  return s;
}

// The graphic's own serialised bytes, for byte-for-byte comparison with files the helpers wrote.
std::string saved(plat::TGraphic* G) {
  Auto<plat::TMemoryStream> s(plat::NewObject<plat::TMemoryStream>());
  G->SaveToStream(s.get());
  return std::string(reinterpret_cast<const char*>(s->Memory()), size_t(s->Size()));
}

// A bitmap of W x H pixels of Fill whose four corners are, in order, top-left, top-right,
// bottom-left and bottom-right.
Auto<plat::TBitmap> bitmap(int W, int H, plat::TColor Fill, std::vector<plat::TColor> Corners = {}) {
  Auto<plat::TBitmap> b(plat::NewObject<plat::TBitmap>());
  b->SetSize(W, H);
  b->Canvas()->Brush()->SetColor(Fill);
  b->Canvas()->FillRect(plat::TRect{0, 0, W, H});
  // Corner colours go to xy in order; fewer than four leave the remaining corners in Fill.
  const int xy[4][2] = {{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}};
  for (size_t i = 0; i < Corners.size(); ++i)
    b->Canvas()->SetPixel(xy[i][0], xy[i][1], Corners[i]);
  return b;
}

// The picture a PNG file holds.
plat::TPixelImage pngPixels(const std::string& Path) {
  const std::string bytes = testsupport::ReadFile(Path);
  return plat::DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// TColor keeps red in its low byte and blue in its third, while decoded pixels are ARGB, so those
// two bytes swap places: TColor 0x0000FE becomes 0xFFFE0000 with full alpha.
uint32_t argb(plat::TColor C, uint32_t Alpha = 0xFF) {
  return (Alpha << 24) | ((uint32_t(C) & 0xFF) << 16) | (uint32_t(C) & 0xFF00) | ((uint32_t(C) >> 16) & 0xFF);
}

// A picture class of our own whose name says PNG.
class TMyPngPicture : public plat::TBitmap {
  PLAT_CLASS(TMyPngPicture, plat::TBitmap)
};
PLAT_IMPLEMENT_CLASS(TMyPngPicture, plat::TBitmap)

// The fake cache of the helpers, over a temporary folder, as the calling thread's cache.
class PictureRoadTest : public ::testing::Test {
protected:
  // The hook lambda captures nothing, so the fake cache is reached through the static gCache set
  // just before it.
  void SetUp() override {
    FCache.Folder = Dir.Path;
    fs::create_directories(Dir.Path + "res");
    fs::create_directories(Dir.Path + "session");
    gCache = &FCache;
    SetZolResourceCacheHook([]() -> IZolResourceCache* { return gCache; });
  }
  void TearDown() override {
    // The hook is removed first, so nothing reaches the fake after the fixture is gone.
    SetZolResourceCacheHook(nullptr);
    gCache = nullptr;
  }
  componenttest::FakeResourceCache& Cache() { return FCache; }
  // The names of the files in a folder of the cache.
  std::vector<std::string> Files(const std::string& Sub) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Dir.Path + Sub))
      names.push_back(e.path().filename().string());
    // Sorted, so lists compare regardless of directory order.
    std::sort(names.begin(), names.end());
    return names;
  }
  testsupport::TempDir Dir;

private:
  static inline componenttest::FakeResourceCache* gCache = nullptr;
  componenttest::FakeResourceCache FCache;
};

} // namespace

// The hash is "__", 16 hex digits and 8 hex digits, 26 characters in each case; only whole 8-byte
// blocks count, so seven bytes hash like none and a seventeenth byte changes nothing. Blocks are
// read little-endian: bytes 10 32 54 76 98 BA DC FE give FEDCBA9876543210 as the first part.
TEST(ContentHash, SumsWholeBlocksAsSpecifiedAndIgnoresTheRest) {
  std::vector<uint8_t> sixteen = {1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> seventeen = sixteen;
  seventeen.push_back(0xAB);
  // Wraps both sums and shows that each block's two words are XORed with its number.
  const std::vector<uint8_t> ones(24, 0xFF);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string hash;
  } const cases[] = {
      {"empty", {}, "__" + std::string(24, '0')},
      {"seven bytes are no block", {1, 2, 3, 4, 5, 6, 7}, "__" + std::string(24, '0')},
      {"two blocks", sixteen, "__" + std::string(15, '0') + "3" + std::string(7, '0') + "5"},
      {"a further byte", seventeen, "__" + std::string(15, '0') + "3" + std::string(7, '0') + "5"},
      {"little-endian", {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE}, "__FEDCBA98765432107530ECA8"},
      {"wrapping", ones, "__FFFFFFFFFFFFFFFDFFFFFFF4"},
  };
  for (const Case& c : cases) {
    Auto<plat::TMemoryStream> s = streamOf(c.bytes);
    EXPECT_EQ(zolStreamToHash(s.get()), c.hash) << c.name;
    EXPECT_EQ(zolStreamToHash(s.get()).size(), 26u) << c.name;
  }
  // A null stream or image gives "__nil" instead of a hash.
  EXPECT_EQ(zolStreamToHash(nullptr), "__nil");
  EXPECT_EQ(zolImageToHash(nullptr), "__nil");
}

// The picture's hash is the hash of its saved bytes, whether read from memory, from the picture
// itself or from a file; a missing file raises EFOpenError instead of giving a hash.
TEST(ContentHash, OfFilesAndPicturesIsTheHashOfTheirBytes) {
  testsupport::TempDir dir;
  Auto<plat::TBitmap> b = bitmap(3, 2, plat::clRed);
  const std::string bytes = saved(b.get());
  Auto<plat::TMemoryStream> s = streamOf(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  const std::string hash = zolStreamToHash(s.get());
  EXPECT_EQ(zolImageToHash(b.get()), hash);
  s->SaveToFile(dir.Path + "b.bmp");
  EXPECT_EQ(zolFileStreamToHash(dir.Path + "b.bmp"), hash);
  EXPECT_THROW(zolFileStreamToHash(dir.Path + "missing.bmp"), plat::EFOpenError);
}

// The most common corner colour wins, and a tie goes to the corner that comes first in top-left,
// top-right, bottom-left, bottom-right order: lime, red, blue, blue gives blue, while red, red,
// blue, blue gives red. A null canvas or zero width gives -1.
TEST(TransparentColor, IsTheCornersMostCommonColourTheFirstOnATie) {
  using plat::clBlue, plat::clRed, plat::clLime, plat::clWhite;
  struct Case {
    std::vector<plat::TColor> corners;
    plat::TColor expected;
  } const cases[] = {
      {{clRed, clRed, clBlue, clBlue}, clRed},   {{clBlue, clBlue, clRed, clRed}, clBlue},
      {{clBlue, clRed, clRed, clRed}, clRed},    {{clRed, clBlue, clLime, clWhite}, clRed},
      {{clLime, clRed, clBlue, clBlue}, clBlue}, {{clLime, clLime, clLime, clLime}, clLime},
  };
  for (const Case& c : cases) {
    Auto<plat::TBitmap> b = bitmap(4, 3, clWhite, c.corners);
    EXPECT_EQ(zolGetTransparentColor(b->Canvas(), 4, 3), c.expected) << c.corners[0] << " " << c.corners[3];
  }
  Auto<plat::TBitmap> one = bitmap(1, 1, clLime);
  EXPECT_EQ(zolGetTransparentColor(one->Canvas(), 1, 1), clLime);
  EXPECT_EQ(zolGetTransparentColor(nullptr, 4, 3), -1);
  EXPECT_EQ(zolGetTransparentColor(one->Canvas(), 0, 1), -1);
}

// Besides TPngImage, a class of another kind whose name says PNG also counts; a plain bitmap and
// null do not.
TEST(IsPNG, KnowsThePngClassAndClassesNamedSo) {
  Auto<plat::TPngImage> png(plat::NewObject<plat::TPngImage>());
  Auto<TMyPngPicture> mine(plat::NewObject<TMyPngPicture>());
  Auto<plat::TBitmap> bmp(plat::NewObject<plat::TBitmap>());
  EXPECT_TRUE(zolIsPNG(png.get()));
  EXPECT_TRUE(zolIsPNG(mine.get()));
  EXPECT_FALSE(zolIsPNG(bmp.get()));
  EXPECT_FALSE(zolIsPNG(nullptr));
}

// A bitmap stored as PNG: each transparency option picks its colour, whose pixels become
// transparent; the others stay as they were.
TEST(CachePNGImage, MakesTheChosenColourTransparent) {
  using plat::clBlue, plat::clRed, plat::clFuchsia, plat::clLime;
  struct Case {
    const char* name;
    TZolTransparentOption option;
    std::vector<plat::TColor> corners;
    plat::TColor transparent; // clNone: none
  } const cases[] = {
      {"none", toNone, {clFuchsia, clRed, clRed, clRed}, plat::clNone},
      {"fuchsia", toFuchsia, {clRed, clRed, clRed, clRed}, clFuchsia},
      {"auto, a fuchsia corner", toAuto, {clRed, clRed, clRed, clFuchsia}, clFuchsia},
      {"auto, the most common corner", toAuto, {clRed, clRed, clBlue, clBlue}, clRed},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    Auto<plat::TBitmap> b = bitmap(4, 3, clLime, c.corners);
    // The centre pixel is fuchsia in every case, so where fuchsia is not the chosen colour it must
    // stay opaque.
    b->Canvas()->SetPixel(1, 1, clFuchsia);
    const plat::TPixelImage before = b->Image();
    zolCreateCachePNGImage(dir.Path + "p.png", b.get(), c.option);
    const plat::TPixelImage after = pngPixels(dir.Path + "p.png");
    ASSERT_EQ(after.Width, 4) << c.name;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        // Pixels are compared without alpha: those of the chosen colour must have alpha 0, every
        // other must keep its colour with alpha 0xFF.
        const uint32_t rgb = before.At(x, y) & 0xFFFFFF;
        const bool clear = c.transparent != plat::clNone && rgb == (argb(c.transparent) & 0xFFFFFF);
        if (clear)
          EXPECT_EQ(after.At(x, y) >> 24, 0u) << c.name << " " << x << "," << y;
        else
          EXPECT_EQ(after.At(x, y), rgb | 0xFF000000u) << c.name << " " << x << "," << y;
      }
  }
}

// A PNG picture is written unchanged, its bytes equal to its own saved form even under toFuchsia.
TEST(CachePNGImage, WritesPngPicturesAsTheyAreAndNothingWithoutNameOrPicture) {
  testsupport::TempDir dir;
  Auto<plat::TPngImage> png(plat::NewObject<plat::TPngImage>());
  png->Assign(Auto<plat::TBitmap>(bitmap(2, 2, plat::clFuchsia)).get());
  zolCreateCachePNGImage(dir.Path + "p.png", png.get(), toFuchsia);
  EXPECT_EQ(testsupport::ReadFile(dir.Path + "p.png"), saved(png.get()));

  // Another kind is copied into a bitmap first.
  Auto<plat::TMemoryStream> gif = streamOf(kRedGif);
  Auto<plat::TGIFImage> g(plat::NewObject<plat::TGIFImage>());
  g->LoadFromStream(gif.get());
  zolCreateCachePNGImage(dir.Path + "g.png", g.get(), toNone);
  EXPECT_EQ(pngPixels(dir.Path + "g.png").At(0, 0), argb(plat::clRed));

  // An empty name or a null picture writes nothing, leaving only p.png and g.png in the folder.
  zolCreateCachePNGImage("", png.get(), toNone);
  zolCreateCachePNGImage(dir.Path + "none.png", nullptr, toNone);
  EXPECT_FALSE(fs::exists(dir.Path + "none.png"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path), fs::directory_iterator()), 2);
}

// Each kind of picture gets its extension and is written as the table of kinds says.
TEST_F(PictureRoadTest, EachKindGetsItsExtensionAndWriter) {
  Auto<plat::TBitmap> source = bitmap(3, 2, plat::clBlue);
  Auto<plat::TIcon> icon(plat::NewObject<plat::TIcon>());
  icon->Assign(source.get());
  Auto<plat::TPngImage> png(plat::NewObject<plat::TPngImage>());
  png->Assign(source.get());
  Auto<plat::TGIFImage> gif(plat::NewObject<plat::TGIFImage>());
  gif->LoadFromStream(streamOf(kRedGif).get());
  Auto<plat::TJPEGImage> jpeg(plat::NewObject<plat::TJPEGImage>());
  jpeg->Assign(source.get());

  // forceJpeg turns only a plain bitmap into JPEG; icon, PNG and GIF keep their kinds with it set,
  // and JPEG stays JPEG without it. A bitmap without it becomes PNG.
  struct Case {
    const char* name;
    plat::TGraphic* picture;
    bool forceJpeg;
    std::string ext;
    std::function<void(const std::string&)> check; // of the file's bytes
  } const cases[] = {
      {"icon", icon.get(), true, "ico", [&](const std::string& b) { EXPECT_EQ(b, saved(icon.get())); }},
      {"png", png.get(), true, "png", [&](const std::string& b) { EXPECT_EQ(b, saved(png.get())); }},
      {"gif", gif.get(), true, "gif", [&](const std::string& b) { EXPECT_EQ(b, saved(gif.get())); }},
      {"jpeg", jpeg.get(), false, "jpg", [&](const std::string& b) { EXPECT_EQ(b, saved(jpeg.get())); }},
      {"bitmap as jpeg", source.get(), true, "jpg",
       [&](const std::string& b) {
         const plat::TPixelImage p = plat::DecodeJpeg(reinterpret_cast<const uint8_t*>(b.data()), b.size());
         EXPECT_EQ(p.Width, 3);
         // JPEG is lossy, so the blue channel, the low byte of the ARGB pixel, need only be within
         // 8 of full.
         EXPECT_NEAR(double(p.At(1, 1) & 0xFF), 255, 8); // blue
       }},
      {"bitmap", source.get(), false, "png",
       [&](const std::string& b) {
         const plat::TPixelImage p = plat::DecodePng(reinterpret_cast<const uint8_t*>(b.data()), b.size());
         EXPECT_EQ(p.At(1, 1), argb(plat::clBlue));
       }},
  };
  for (const Case& c : cases) {
    std::string file;
    // The file path comes back through the out parameter, under res of the cache folder, and the
    // URL carries the same hashed name under /cache/app/res/.
    const std::string url = zolImageToHashURL(true, c.picture, file, c.forceJpeg, toNone);
    const std::string name = zolImageToHash(c.picture) + "." + c.ext;
    EXPECT_EQ(file, Dir.Path + "res/" + name) << c.name;
    EXPECT_EQ(url, "/cache/app/res/" + name) << c.name;
    c.check(testsupport::ReadFile(file));
  }
  EXPECT_EQ(Files("res").size(), 6u) << "no file but the pictures'";
}

TEST_F(PictureRoadTest, TheGlobalSettingChoosesBetweenHashedSharedAndRandomSessionFiles) {
  Auto<plat::TBitmap> b = bitmap(2, 2, plat::clRed);
  // Before Global is turned off, the picture goes to a hashed file in res.
  const std::string hashed = zolImageToHash(b.get()) + ".png";
  EXPECT_EQ(zolImageToURL(b.get(), false, false, toNone), "/cache/app/res/" + hashed);

  // With Global off, each call whose flag just before the option is false gets the next numbered
  // session file, pic1 then pic2, for the same picture; that flag set names the session file by
  // hash.
  Cache().Global = false;
  std::string file;
  EXPECT_EQ(zolImageToURL(b.get(), false, false, toNone), "/cache/app/session/pic1.png");
  EXPECT_EQ(zolImageToURL(false, b.get(), file, false, false, toNone), "/cache/app/session/pic2.png");
  EXPECT_EQ(file, Dir.Path + "session/pic2.png");
  EXPECT_EQ(zolImageToURL(false, b.get(), file, false, true, toNone), "/cache/app/session/" + hashed);
  EXPECT_EQ(file, Dir.Path + "session/" + hashed);
  EXPECT_EQ(Files("session"), (std::vector<std::string>{hashed, "pic1.png", "pic2.png"}));

  // A wanted name is kept; an icon without one is named by its content, in the shared cache.
  std::string wanted = "form1_icon";
  EXPECT_EQ(zolCreateImageURL(false, b.get(), wanted, false, toNone), "/cache/app/session/form1_icon.png");
  Auto<plat::TIcon> icon(plat::NewObject<plat::TIcon>());
  icon->Assign(b.get());
  // An icon without a wanted name is named by its content in the shared res folder even with
  // Global off; a wanted name replaces the hash.
  EXPECT_EQ(zolIconToURL(icon.get(), ""), "/cache/app/res/" + zolImageToHash(icon.get()) + ".ico");
  EXPECT_EQ(zolIconToURL(icon.get(), "app"), "/cache/app/res/app.ico");
  for (const std::string& call : Cache().Calls)
    EXPECT_EQ(call.find("force"), std::string::npos) << call;
}

TEST_F(PictureRoadTest, NoModuleNoPictureOrNoPixelsGiveNoURL) {
  Auto<plat::TBitmap> empty(plat::NewObject<plat::TBitmap>());
  Auto<plat::TIcon> emptyIcon(plat::NewObject<plat::TIcon>());
  Auto<plat::TBitmap> b = bitmap(2, 2, plat::clRed);
  std::string file = "stale";
  // A null picture also empties the file out parameter, which held a stale value.
  EXPECT_EQ(zolImageToURL(true, nullptr, file, false, false, toAuto), "");
  EXPECT_EQ(file, "");
  EXPECT_EQ(zolImageToURL(empty.get(), false, true, toAuto), "");
  EXPECT_EQ(zolIconToURL(emptyIcon.get(), ""), "");
  EXPECT_EQ(zolIconToURL(nullptr, "x"), "");
  // Without a hook there is no cache: the calls give empty URLs, leave the wanted name alone,
  // write no file and never reach the fake.
  SetZolResourceCacheHook(nullptr);
  std::string wanted = "w";
  EXPECT_EQ(zolCreateImageURL(true, b.get(), wanted, false, toAuto), "");
  EXPECT_EQ(wanted, "w");
  EXPECT_EQ(zolImageToURL(b.get(), false, true, toAuto), "");
  EXPECT_TRUE(Files("res").empty());
  EXPECT_TRUE(Cache().Calls.empty());
}

// A file that cannot be written leaves nothing behind, its lock is let go and the error reaches
// the caller; a cache that cannot name a file raises to the caller too. (A folder that is only
// missing is made: one the disk refused at start is there once the disk takes files again.)
TEST_F(PictureRoadTest, FailuresReachTheCallerAndLeaveNoFileOrLock) {
  Auto<plat::TBitmap> b = bitmap(2, 2, plat::clRed);
  const std::string hash = zolImageToHash(b.get());
  // A regular file where the cache folder must go makes creating the picture file fail.
  std::ofstream(Dir.Path + "blocked") << "a file where the cache folder should be";
  Cache().Folder = Dir.Path + "blocked/";
  std::string file;
  EXPECT_THROW(zolImageToHashURL(true, b.get(), file, false, toNone), plat::EFCreateError);
  const std::string path = Dir.Path + "blocked/res/" + hash + ".png";
  // The lock taken on the target path is released although the write failed, and the blocking file
  // keeps its content.
  EXPECT_EQ(Cache().Calls, (std::vector<std::string>{"lock " + path + " age", "unlock " + path + " age"}));
  EXPECT_TRUE(fs::is_regular_file(Dir.Path + "blocked"));
  EXPECT_EQ(testsupport::ReadFile(Dir.Path + "blocked"), "a file where the cache folder should be");

  Cache().Calls.clear();
  // A folder that is merely missing is created, and the write succeeds.
  Cache().Folder = Dir.Path + "missing/";
  EXPECT_EQ(zolImageToHashURL(true, b.get(), file, false, toNone), "/cache/app/res/" + hash + ".png");
  EXPECT_TRUE(fs::is_regular_file(Dir.Path + "missing/res/" + hash + ".png"));

  Cache().Folder = Dir.Path;
  // A fake that fails to give a new cache file makes the call raise plat::Exception.
  Cache().FailNewCacheFile = true;
  EXPECT_THROW(zolImageToURL(b.get(), false, false, toNone), plat::Exception);
}

// Two pictures of one hash: the second does not take the first's file, and asking again for
// either finds its own.
TEST_F(PictureRoadTest, PicturesSharingAHashGetFilesOfTheirOwn) {
  Auto<plat::TBitmap> red = bitmap(1, 1, plat::clRed);
  Auto<plat::TBitmap> other = bitmap(1, 1, plat::TColor(0x0000FE));
  const std::string hash = zolImageToHash(red.get());
  // The two 1x1 bitmaps differ in one colour byte yet share a hash, as the assertion message says.
  ASSERT_EQ(zolImageToHash(other.get()), hash)
      << "the pictures' bytes differ only after the last whole block";
  std::string redFile, otherFile, again;
  const std::string redUrl = zolImageToHashURL(true, red.get(), redFile, false, toNone);
  const std::string otherUrl = zolImageToHashURL(true, other.get(), otherFile, false, toNone);
  EXPECT_EQ(redUrl, "/cache/app/res/" + hash + ".png");
  // The second picture gets the hash name with _1 instead of overwriting the first file.
  EXPECT_EQ(otherUrl, "/cache/app/res/" + hash + "_1.png");
  EXPECT_EQ(pngPixels(redFile).At(0, 0), argb(plat::clRed));
  EXPECT_EQ(pngPixels(otherFile).At(0, 0), argb(0x0000FE));
  // Asking again, in the other order, returns each picture's first URL and makes no third file.
  EXPECT_EQ(zolImageToHashURL(true, other.get(), again, false, toNone), otherUrl);
  EXPECT_EQ(zolImageToHashURL(true, red.get(), again, false, toNone), redUrl);
  EXPECT_EQ(Files("res"), (std::vector<std::string>{hash + ".png", hash + "_1.png"}));
}
