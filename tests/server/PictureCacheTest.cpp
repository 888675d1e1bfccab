// The picture road of the component helpers over a real server module's caches.
#include "RoutingTestSupport.h"
#include "ServerModuleTestSupport.h"
#include "support/SysTestSupport.h"

#include "bridge/ExtHTTPServer.h"
#include "components/zolGUIUtils.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/PngImage.h"
#include "server/zolGUIServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace servertest;
using namespace zol;
namespace fs = std::filesystem;

namespace {

// Short name for the platform's owning pointer that frees its object when it goes out of scope.
template <class T> using Auto = plat::TAutoFree<T>;

// The module as the helpers' cache, counting for each file how often a caller was told to
// create it.
class CountingCache final : public IZolResourceCache {
public:
  explicit CountingCache(TZolGUIServerModule* Module) : FModule(Module) {}
  // Forwards to the module and adds one only when the answer tells the caller to create the file.
  // The mutex guards the map against helper calls from many threads at once.
  bool ResourceLock(const std::string& FileName, bool CheckAge, bool Force) override {
    const bool create = FModule->ResourceLock(FileName, CheckAge, Force);
    std::lock_guard<std::mutex> g(FLock);
    FCreators[FileName] += create ? 1 : 0;
    return create;
  }
  void ResourceUnlock(const std::string& FileName, bool CheckAge) override {
    FModule->ResourceUnlock(FileName, CheckAge);
  }
  std::string NewCacheFileUrl(bool Global, const std::string& Ext, const std::string& FileName,
                              const std::string& SubFolder, std::string& Url, bool NoCache) override {
    return FModule->NewCacheFileUrl(Global, Ext, FileName, SubFolder, Url, NoCache);
  }
  std::string GetGlobalResourceCacheURL() const override { return FModule->GetGlobalResourceCacheURL(); }
  std::string GetLocalCacheURL() const override { return FModule->GetLocalCacheURL(); }
  bool UseGlobalImageCache() const override { return FModule->UseGlobalImageCache(); }

  // operator[] inserts zero for a name never asked about, so such a file reads as 0 creators.
  int Creators(const std::string& FileName) {
    std::lock_guard<std::mutex> g(FLock);
    return FCreators[FileName];
  }

private:
  TZolGUIServerModule* FModule;
  std::mutex FLock;
  std::map<std::string, int> FCreators;
};

// One pixel is the smallest picture whose hash, file name and written PNG can all be checked.
Auto<plat::TBitmap> onePixel(plat::TColor Color) {
  Auto<plat::TBitmap> b(plat::NewObject<plat::TBitmap>());
  b->SetSize(1, 1);
  b->Canvas()->SetPixel(0, 0, Color);
  return b;
}

uint32_t pixelOf(const std::string& PngFile) {
  const std::string bytes = testsupport::ReadFile(PngFile);
  // Reads the written file back and decodes its only pixel, so a test checks what is on disk
  // rather than in memory.
  return plat::DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()).At(0, 0);
}

constexpr plat::TColor kRed = plat::clRed;
// The test TwoPicturesOfOneHashGetTwoFiles asserts this colour hashes the same as red while its
// PNG pixel differs, which forces a second file name.
constexpr plat::TColor kNearRed = 0x0000FE; // differs from red in the BMP's last bytes only
constexpr uint32_t kRedPixel = 0xFFFF0000u;
constexpr uint32_t kNearRedPixel = 0xFFFE0000u;

class PictureCacheTest : public ModuleTest {
protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // A new counting cache per test, reached by the helpers through the hook. The previous hook is
    // kept for TearDown.
    gCache = new CountingCache(Module);
    FSavedHook = SetZolResourceCacheHook([]() -> IZolResourceCache* { return gCache; });
  }
  void TearDown() override {
    // The server units' hook goes back, for the tests of the program that come after.
    SetZolResourceCacheHook(FSavedHook);
    // Deleted only after the saved hook is back, so the hook never hands out a freed cache.
    delete gCache;
    // Sessions are freed before the module they were made for.
    for (routetest::TRouteSession* s : Sessions)
      s->Free();
    ModuleTest::TearDown();
  }
  TZolResourceCacheHook FSavedHook = nullptr;

  TIdExtSession* NewSession(const std::string& Id) {
    // Made with no owner and a loopback-range address. They are kept in Sessions so TearDown can
    // free them.
    Sessions.push_back(plat::NewObjectBy<routetest::TRouteSession>(
        &routetest::TRouteSession::CreateInitialized, nullptr, Id, "127.0.0.9"));
    return Sessions.back();
  }
  static std::vector<std::string> Files(const std::string& Folder) { return testsupport::FilesOf(Folder); }
  std::string Res() const { return Module->GetGlobalResourceCachePath(); }

  std::vector<routetest::TRouteSession*> Sessions;
  // Static so the capture-free lambda given to the hook can return it.
  static inline CountingCache* gCache = nullptr;
};

} // namespace

TEST_F(PictureCacheTest, WithTheGlobalCacheOnePictureInTwoSessionsIsOneFileAndOneURL) {
  ASSERT_TRUE(Module->UseGlobalImageCache()) << "the module's default";
  std::vector<std::string> urls;
  for (const std::string id : {"AAAAAAAAAAAAAAA1", "AAAAAAAAAAAAAAA2"}) {
    // The new session is current only for this iteration's helper call.
    CurrentSessionGuard in(NewSession(id));
    Auto<plat::TBitmap> picture = onePixel(kRed);
    urls.push_back(zolImageToURL(picture.get(), false, false, toNone));
  }
  // The expected name is rebuilt from a fresh bitmap of the same colour, so it depends on the
  // pixels alone.
  const std::string name = zolImageToHash(onePixel(kRed).get()) + ".png";
  EXPECT_EQ(urls[0], Module->GetGlobalResourceCacheURL() + name);
  EXPECT_EQ(urls[1], urls[0]);
  EXPECT_EQ(Files(Res()), std::vector<std::string>{name});
  // One creator: the second session found the file in place and was not told to write it.
  EXPECT_EQ(gCache->Creators(Res() + name), 1);
  EXPECT_EQ(pixelOf(Res() + name), kRedPixel);
}

TEST_F(PictureCacheTest, WithoutItEachSessionWritesAFileOfItsOwn) {
  // With the global cache off, each session's local cache folder is used instead.
  Module->SetUseGlobalImageCache(false);
  std::vector<std::string> files;
  for (const std::string id : {"BBBBBBBBBBBBBBB1", "BBBBBBBBBBBBBBB2"}) {
    CurrentSessionGuard in(NewSession(id));
    fs::create_directories(Module->GetLocalCachePath()); // as the session does when it starts
    Auto<plat::TBitmap> picture = onePixel(kRed);
    std::string file;
    // This overload also returns the written file's path in file.
    const std::string url = zolImageToURL(false, picture.get(), file, false, false, toNone);
    EXPECT_EQ(url, Module->GetLocalCacheURL() + plat::ExtractFileName(file));
    EXPECT_EQ(plat::ExtractFilePath(file), Module->GetLocalCachePath());
    EXPECT_EQ(pixelOf(file), kRedPixel);
    files.push_back(file);
  }
  // Each session's file has its own name, and nothing is written to the global folder.
  EXPECT_NE(files[0], files[1]);
  EXPECT_TRUE(Files(Res()).empty());
}

// Two pictures of one hash get two files, each holding its own pixels, and each is found again.
TEST_F(PictureCacheTest, TwoPicturesOfOneHashGetTwoFiles) {
  Auto<plat::TBitmap> red = onePixel(kRed);
  Auto<plat::TBitmap> nearRed = onePixel(kNearRed);
  const std::string hash = zolImageToHash(red.get());
  // The test rests on the two pictures sharing a hash.
  ASSERT_EQ(zolImageToHash(nearRed.get()), hash);
  std::string redFile, nearFile, again;
  const std::string redUrl = zolImageToHashURL(true, red.get(), redFile, false, toNone);
  const std::string nearUrl = zolImageToHashURL(true, nearRed.get(), nearFile, false, toNone);
  EXPECT_EQ(redFile, Res() + hash + ".png");
  // A second picture under a taken hash gets the "_1" suffix.
  EXPECT_EQ(nearFile, Res() + hash + "_1.png");
  EXPECT_EQ(nearUrl, Module->GetGlobalResourceCacheURL() + hash + "_1.png");
  EXPECT_EQ(pixelOf(redFile), kRedPixel);
  EXPECT_EQ(pixelOf(nearFile), kNearRedPixel);
  // Asking again for each picture finds its own file; the folder still holds only two.
  EXPECT_EQ(zolImageToHashURL(true, nearRed.get(), again, false, toNone), nearUrl);
  EXPECT_EQ(zolImageToHashURL(true, red.get(), again, false, toNone), redUrl);
  EXPECT_EQ(Files(Res()).size(), 2u);
}

// A settled file of the picture's name is used when it holds this picture, and left alone when
// it holds another.
TEST_F(PictureCacheTest, ASettledFileIsUsedOnlyForItsOwnPicture) {
  Auto<plat::TBitmap> red = onePixel(kRed);
  std::string file;
  const std::string url = zolImageToHashURL(true, red.get(), file, false, toNone);
  // Aging the file by an hour lets an unchanged write time show that the second call used it
  // without writing.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(file, old);
  EXPECT_EQ(zolImageToHashURL(true, red.get(), file, false, toNone), url);
  EXPECT_EQ(fs::last_write_time(file), old) << "written again";

  const std::string hash = zolImageToHash(red.get());
  fs::remove(file);
  // The settled file now holds other bytes under the picture's name and is aged too. The helper
  // must compare contents and move to "_1" rather than overwrite it.
  std::ofstream(Res() + hash + ".png", std::ios::binary) << "another picture";
  fs::last_write_time(Res() + hash + ".png", old);
  EXPECT_EQ(zolImageToHashURL(true, red.get(), file, false, toNone),
            Module->GetGlobalResourceCacheURL() + hash + "_1.png");
  EXPECT_EQ(testsupport::ReadFile(Res() + hash + ".png"), "another picture");
  EXPECT_EQ(pixelOf(file), kRedPixel);
}

// Sessions asking at once for new pictures: each file is written once and holds its own
// picture, also when two of the pictures share a hash.
TEST_F(PictureCacheTest, ThreadsAskingAtOnceWriteEachPictureOnce) {
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  std::vector<std::string> urls(kThreads), files(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      Auto<plat::TBitmap> picture = onePixel(i % 2 ? kNearRed : kRed);
      ++ready;
      // Each thread builds its bitmap first, then spins until all are ready, so the cache calls
      // overlap as much as possible.
      while (ready.load() < kThreads)
        std::this_thread::yield();
      // Each thread writes only its own slot. The joins below order these writes before the
      // checks, so no lock is needed.
      urls[size_t(i)] = zolImageToHashURL(true, picture.get(), files[size_t(i)], false, toNone);
    });
  for (std::thread& t : threads)
    t.join();
  const std::string hash = zolImageToHash(onePixel(kRed).get());
  std::vector<std::string> names{hash + ".png", hash + "_1.png"};
  EXPECT_EQ(Files(Res()), names) << "one file per picture, no file left half-made";
  for (const std::string& name : names)
    EXPECT_EQ(gCache->Creators(Res() + name), 1) << name;
  for (int i = 0; i < kThreads; ++i) {
    // Threads 0 and 1 are the references for red and near red. Every thread of the same colour
    // must get the same URL and a file with its pixel.
    EXPECT_EQ(urls[size_t(i)], urls[size_t(i % 2)]) << i;
    EXPECT_EQ(pixelOf(files[size_t(i)]), i % 2 ? kNearRedPixel : kRedPixel) << i;
  }
}
