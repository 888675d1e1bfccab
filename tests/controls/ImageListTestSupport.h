#pragma once
// Image lists under test: a server module of the server tests' kind in a temporary folder, a
// session of the framework current on the test's thread, pictures made from pixels, an ICO
// reader of the tests' own and requests through the module's file road.
#include "controls/zolImageList.h"

#include "components/zolGUIUtils.h"
#include "platform/http/RequestInfo.h"
#include "platform/http/ResponseInfo.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/BmpCodec.h"
#include "server/ServerModuleTestSupport.h"
#include "server/zolGUIApplication.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace imglisttest {

namespace fs = std::filesystem;
template <class T> using Auto = plat::TAutoFree<T>;
using Response = Auto<plat::TIdHTTPResponseInfo>;

// Opaque pixels that differ from each other; Seed varies them.
inline plat::TPixelImage Pattern(int Width, int Height, uint32_t Seed = 0) {
  plat::TPixelImage p;
  p.SetSize(Width, Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      p.At(x, y) = 0xFF000000u | ((uint32_t(x) * 13 + Seed * 71) & 0xFF) << 16 |
                   ((uint32_t(y) * 17 + Seed * 29) & 0xFF) << 8 | ((uint32_t(x + y) * 5 + Seed) & 0xFF);
  return p;
}

inline plat::TPixelImage Opaque(plat::TPixelImage P) {
  P.HasAlpha = true;
  return P;
}

inline Auto<plat::TBitmap> Bitmap(const plat::TPixelImage& Pixels) {
  Auto<plat::TBitmap> b(plat::NewObject<plat::TBitmap>());
  b->SetImage(Pixels);
  return b;
}

inline Auto<plat::TIcon> Icon(plat::TPixelImage Pixels) {
  Pixels.HasAlpha = true;
  Auto<plat::TIcon> i(plat::NewObject<plat::TIcon>());
  i->SetImage(Pixels);
  return i;
}

// The pixels of a cache file: an icon, a PNG or a BMP.
inline plat::TPixelImage DecodeFile(const std::string& Path, bool Png = false, bool Bmp = false) {
  const std::string bytes = testsupport::ReadFile(Path);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (Png)
    return plat::DecodePng(data, bytes.size());
  if (Bmp)
    return plat::DecodeBmp(data, bytes.size(), nullptr);
  return plat::DecodeIco(data, bytes.size());
}

// The one entry of an icon file written by the list, read as the format says and not through the
// platform's decoder: a 32-bit DIB of twice the height, bottom row first, then the AND mask.
struct IcoFile {
  int Width = 0;
  int Height = 0;
  std::string Dib;

  static uint32_t le(const std::string& s, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
      v = (v << 8) | uint8_t(s[at + size_t(i)]);
    return v;
  }
  size_t pixel(int X, int Y) const { return 40 + (size_t(Height - 1 - Y) * size_t(Width) + size_t(X)) * 4; }
  int Alpha(int X, int Y) const { return uint8_t(Dib[pixel(X, Y) + 3]); }
  uint32_t Rgb(int X, int Y) const { return le(Dib, pixel(X, Y), 3); }
  bool MaskBit(int X, int Y) const {
    const size_t stride = size_t((Width + 31) / 32 * 4);
    const size_t at =
        40 + size_t(Width) * size_t(Height) * 4 + size_t(Height - 1 - Y) * stride + size_t(X / 8);
    return (uint8_t(Dib[at]) & (0x80 >> (X % 8))) != 0;
  }
};

inline IcoFile ReadIco(const std::string& Path) {
  const std::string b = testsupport::ReadFile(Path);
  IcoFile ico;
  EXPECT_GE(b.size(), 22u + 40u);
  if (b.size() < 62 || IcoFile::le(b, 0, 2) != 0 || IcoFile::le(b, 2, 2) != 1 || IcoFile::le(b, 4, 2) != 1) {
    ADD_FAILURE() << "not an icon file of one entry";
    return ico;
  }
  const uint32_t size = IcoFile::le(b, 14, 4), offset = IcoFile::le(b, 18, 4);
  ico.Dib = b.substr(offset, size);
  const int entryW = uint8_t(b[6]), entryH = uint8_t(b[7]);
  ico.Width = int(IcoFile::le(ico.Dib, 4, 4));
  ico.Height = int(IcoFile::le(ico.Dib, 8, 4)) / 2;
  EXPECT_EQ(entryW, ico.Width);
  EXPECT_EQ(entryH, ico.Height);
  EXPECT_EQ(IcoFile::le(ico.Dib, 14, 2), 32u) << "bits per pixel";
  EXPECT_EQ(ico.Dib.size(), 40 + size_t(ico.Width) * size_t(ico.Height) * 4 +
                                size_t((ico.Width + 31) / 32 * 4) * size_t(ico.Height));
  return ico;
}

using testsupport::FilesOf;

inline std::vector<std::string> Names(zol::TZolCustomImageList* List) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < List->Count(); ++i)
    names.push_back(List->Images(i)->FileName());
  return names;
}

inline std::string Body(plat::TIdHTTPResponseInfo* R) {
  if (!R->ContentStream())
    return R->ContentText();
  plat::TStream* s = R->ContentStream();
  std::string bytes(size_t(s->Size()), '\0');
  s->SetPosition(0);
  s->ReadBuffer(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

// Runs Body(i) on Count threads that start together.
inline void RunTogether(int Count, const std::function<void(int)>& Body) {
  zol::TZolGUIServerModule* server = zol::ZolServerInstance();
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < Count; ++i)
    threads.emplace_back([&, i] {
      zol::TZolServerInstanceScope scope(server);
      ready.fetch_add(1);
      while (ready.load() < Count)
        std::this_thread::yield();
      Body(i);
    });
  for (std::thread& t : threads)
    t.join();
}

// A module, and a session of the framework current on the test's thread.
class ImageListTest : public servertest::ModuleTest {
protected:
  void SetUp() override {
    ModuleTest::SetUp();
    Session = plat::NewObjectBy<zol::TZolGUISession>(&zol::ManagedSession::CreateInitialized, nullptr,
                                                     zol::String("ImgListSession01"), "127.0.0.1");
    zol::SetThreadScope(Session);
    ASSERT_NE(Blank(), "") << "the URL getters' fallback is told apart from a file's URL";
  }
  void TearDown() override {
    ClearLists();
    zol::ClearThreadVars();
    Session->Free();
    ModuleTest::TearDown();
  }

  zol::TZolCustomImageList* NewList(bool GlobalCache = true) {
    auto* list = plat::NewObject<zol::TZolCustomImageList>(nullptr);
    list->SetUseGlobalCache(GlobalCache);
    Lists.push_back(list);
    return list;
  }
  void ClearLists() {
    for (zol::TZolCustomImageList* list : Lists)
      list->Free();
    Lists.clear();
  }
  void ClearCache() const {
    std::error_code ec;
    fs::remove_all(Res(), ec);
    fs::create_directories(Res());
  }
  std::string Res() const { return Module->GetGlobalResourceCachePath(); }
  std::string Blank() const { return Module->GetBlankImage(); }

  Response Get(const std::string& Uri) {
    Auto<plat::TIdHTTPRequestInfo> request(plat::NewObject<plat::TIdHTTPRequestInfo>());
    request->Build("GET", Uri, "HTTP/1.1", {{"Accept-Encoding", "identity"}}, "");
    request->SetRemoteIP("127.0.0.1");
    Response response(plat::NewObject<plat::TIdHTTPResponseInfo>());
    Module->HandleFileRequest(request.get(), response.get());
    return response;
  }

  zol::TZolGUISession* Session = nullptr;
  std::vector<zol::TZolCustomImageList*> Lists;
};

// Counts the changes a change link reports.
class TChangeCounter : public plat::TObject {
  PLAT_CLASS(TChangeCounter, plat::TObject)
public:
  virtual void Create() {}
  void Changed(plat::TObject*) { ++Changes; }
  int Changes = 0;
};

} // namespace imglisttest
