// The URL of a background picture over the picture road, with the helpers' fake resource cache.
#include "ComponentTestSupport.h"
#include "components/zolGUITypes.h"
#include "support/SysTestSupport.h"

#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zol;
namespace fs = std::filesystem;

namespace {

class ZolPictureImageUrl : public ::testing::Test {
protected:
  // Points the fake cache at a fresh temporary folder with res and session subfolders and installs
  // it through the hook. The hook's lambda captures nothing, so it reaches the cache through the
  // static gCache.
  void SetUp() override {
    FCache.Folder = Dir.Path;
    fs::create_directories(Dir.Path + "res");
    fs::create_directories(Dir.Path + "session");
    gCache = &FCache;
    SetZolResourceCacheHook([]() -> IZolResourceCache* { return gCache; });
    Picture.reset(plat::NewObject<TZolPicture>());
    // The bitmap is freed when SetUp returns, so the tests rely on the picture keeping its own
    // graphic.
    plat::TAutoFree<plat::TBitmap> bitmap(plat::NewObject<plat::TBitmap>());
    bitmap->SetSize(2, 2);
    Picture->Picture()->SetGraphic(bitmap.get());
  }
  void TearDown() override {
    // Removes the hook before FCache goes away with the fixture.
    SetZolResourceCacheHook(nullptr);
    gCache = nullptr;
  }

  testsupport::TempDir Dir;
  componenttest::FakeResourceCache FCache;
  plat::TAutoFree<TZolPicture> Picture;

private:
  static inline componenttest::FakeResourceCache* gCache = nullptr;
};

} // namespace

// A set URL is returned as it is, and the held graphic is dropped without writing to the cache.
TEST_F(ZolPictureImageUrl, AnAddressWinsAndThePictureStillGoes) {
  Picture->SetUrl("/files/back.png");
  EXPECT_EQ(Picture->ImageUrl(), "/files/back.png");
  EXPECT_EQ(Picture->Picture()->Graphic(), nullptr);
  EXPECT_TRUE(FCache.Calls.empty()) << "nothing was written";
  Picture->SetUrl("");
  EXPECT_EQ(Picture->ImageUrl(), "") << "no address and no picture";
}

TEST_F(ZolPictureImageUrl, TheHeldGraphicBecomesACachedImage) {
  const std::string url = Picture->ImageUrl();
  // Without a URL the graphic is written under res, and its file name ends the returned address.
  EXPECT_EQ(url.rfind("/cache/app/res/", 0), 0u) << url;
  EXPECT_TRUE(fs::exists(Dir.Path + "res/" + url.substr(url.rfind('/') + 1))) << url;
  EXPECT_EQ(Picture->Picture()->Graphic(), nullptr);
}

TEST_F(ZolPictureImageUrl, ThePictureGoesAlsoWhenWritingRaises) {
  // The graphic is dropped even when ImageUrl throws.
  FCache.FailNewCacheFile = true;
  EXPECT_THROW(Picture->ImageUrl(), plat::Exception);
  EXPECT_EQ(Picture->Picture()->Graphic(), nullptr);
}
