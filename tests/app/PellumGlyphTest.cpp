// End to end: the hosted form's image button. Its glyph, read from the form resource, reaches
// the browser as a PNG in the shared resource cache named by the picture's hash, with the blue
// corner colour transparent and the letter opaque; every session shows the same file.
#include "PellumTestSupport.h"

#include "app/FormResources.h"
#include "components/zolGUIUtils.h"
#include "platform/http/HttpDate.h"
#include "platform/rtl/Stream.h"
#include "platform/streaming/Resources.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>
#include <png.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pellumtest::Pellum;

// The quoted value after Key in the creation statement of the mobile button captioned
// "ZolmBitBtn1".
std::string buttonConfig(const std::string& Page, const std::string& Key) {
  const size_t text = Page.find("text:\"ZolmBitBtn1\"");
  if (text == std::string::npos)
    return "";
  const size_t start = Page.rfind("new Ext.Button({", text);
  const size_t end = Page.find("})", text);
  const std::string statement = Page.substr(start, end - start);
  const size_t at = statement.find(Key + ":\"");
  if (at == std::string::npos)
    return "";
  const size_t value = at + Key.size() + 2;
  return statement.substr(value, statement.find('"', value) - value);
}

// The glyph's bitmap file out of the form resource: its 4-byte length, then the file.
plat::TBitmap* resourceGlyph() {
  static bool registered = false;
  if (!registered)
    pellum::RegisterFormResources();
  registered = true;
  const plat::TResourceData* data = plat::FindResource("TMAINMFORM");
  if (!data)
    return nullptr;
  const std::string bytes(reinterpret_cast<const char*>(data->Data), data->Size);
  const size_t at = bytes.find("BM6@");
  if (at == std::string::npos || at < 4)
    return nullptr;
  plat::TAutoFree<plat::TStringStream> in(plat::NewObject<plat::TStringStream>(bytes.substr(at, 16438)));
  auto* picture = plat::NewObject<plat::TBitmap>();
  picture->LoadFromStream(in.get());
  return picture;
}

struct TDecoded {
  unsigned Width = 0, Height = 0;
  std::vector<png_byte> RGBA;
  unsigned Alpha(unsigned X, unsigned Y) const { return RGBA[(Y * Width + X) * 4 + 3]; }
};

// The PNG decoded by libpng as RGBA; empty on failure, with libpng's message in Error.
TDecoded decodePng(const std::string& Bytes, std::string& Error) {
  TDecoded out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, Bytes.data(), Bytes.size())) {
    Error = image.message;
    return out;
  }
  image.format = PNG_FORMAT_RGBA;
  out.RGBA.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.RGBA.data(), 0, nullptr)) {
    Error = image.message;
    out.RGBA.clear();
    return out;
  }
  out.Width = image.width;
  out.Height = image.height;
  return out;
}

// The files named Name anywhere under Folder.
std::vector<fs::path> filesNamed(const std::string& Folder, const std::string& Name) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(Folder))
    if (entry.is_regular_file() && entry.path().filename() == Name)
      found.push_back(entry.path());
  return found;
}

TEST(PellumGlyph, TheHostedGlyphIsOneSharedTransparentPngNamedByItsHash) {
  const plat::TAutoFree<plat::TBitmap> glyph(resourceGlyph());
  ASSERT_NE(glyph.get(), nullptr);
  ASSERT_EQ(glyph->Width(), 64);

  Pellum server({});
  ASSERT_TRUE(server.ready());
  auto page = server.get("/m");
  ASSERT_TRUE(page);
  const std::string url = buttonConfig(page->body, "icon");
  ASSERT_FALSE(url.empty()) << page->body;

  const std::string name = fs::path(url).filename().string();
  EXPECT_EQ(name, zol::zolImageToHash(glyph.get()) + ".png");
  const std::vector<fs::path> files = filesNamed(server.folder(), name);
  ASSERT_EQ(files.size(), 1u) << name;

  auto served = server.get(url);
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->header("Content-Type"), "image/png");
  // A cache file: stamped with its file's time and kept by the browser for 30 days.
  EXPECT_EQ(served->header("Cache-Control"), "");
  EXPECT_EQ(served->header("Pragma"), "");
  const std::optional<int64_t> expires = plat::parseHttpDate(served->header("Expires"));
  ASSERT_TRUE(expires) << served->header("Expires");
  EXPECT_NEAR(double(*expires), double(std::time(nullptr) + 30 * 86400), 3600);
  const std::optional<int64_t> modified = plat::parseHttpDate(served->header("Last-Modified"));
  ASSERT_TRUE(modified) << served->header("Last-Modified");
  struct stat info {};
  ASSERT_EQ(stat(files[0].c_str(), &info), 0);
  EXPECT_NEAR(double(*modified), double(info.st_mtime), 1);
  std::string error;
  const TDecoded png = decodePng(served->body, error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(png.Width, 64u);
  ASSERT_EQ(png.Height, 64u);
  // The corners are the blue background, made transparent; the white letter stays opaque.
  for (auto [x, y] : {std::pair{0u, 0u}, std::pair{63u, 0u}, std::pair{0u, 63u}, std::pair{63u, 63u}})
    EXPECT_EQ(png.Alpha(x, y), 0u) << x << "," << y;
  unsigned opaque = 0;
  for (unsigned y = 0; y < 64; ++y)
    for (unsigned x = 0; x < 64; ++x)
      if (png.Alpha(x, y) == 255) {
        ++opaque;
        const png_byte* p = &png.RGBA[(y * 64 + x) * 4];
        EXPECT_GT(p[0] + p[1] + p[2], 3 * 200) << "opaque pixel " << x << "," << y << " is no part of the letter";
      }
  EXPECT_GT(opaque, 0u);

  // A second session shows the same file.
  auto second = server.get("/m");
  ASSERT_TRUE(second);
  EXPECT_EQ(buttonConfig(second->body, "icon"), url);
  EXPECT_EQ(filesNamed(server.folder(), name).size(), 1u);
  auto again = server.get(url);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, served->body);
}

} // namespace
