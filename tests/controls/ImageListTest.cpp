// The image list over a real server module's caches, inside a session of the framework.
#include "ImageListTestSupport.h"

#include "components/zolGUIRTTI.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtti/ClassRegistry.h"
#include "support/FrameworkUnits.h"

#include <functional>
#include <sys/stat.h>

using namespace imglisttest;
using namespace zol;

namespace {

// The identity of a file: a rewrite through a temporary file gives it a new inode.
ino_t inodeOf(const std::string& Path) {
  // A file that cannot be stat'ed gives inode 0, which the tests treat as no file.
  struct stat st {};
  return ::stat(Path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Creates the parent folders first and returns the path, so the call can be used where the path is
// needed.
std::string writeFile(const std::string& Path, const std::string& Content) {
  fs::create_directories(fs::path(Path).parent_path());
  std::ofstream(Path, std::ios::binary) << Content;
  return Path;
}

} // namespace

// Registers TChangeCounter with the platform class system.
PLAT_IMPLEMENT_CLASS(imglisttest::TChangeCounter, plat::TObject)

TEST_F(ImageListTest, EdgeCases) {
  // Each case is a named check. The loop below clears the lists and the cache after each one, so
  // every case starts with an empty cache folder.
  struct Case {
    const char* Name;
    std::function<void()> Check;
  };
  const Case cases[] = {
      {"a new list has its defaults",
       [this] {
         // NewList() uses the global cache, as the default UseGlobalCache shows.
         TZolCustomImageList* list = NewList();
         EXPECT_EQ(list->Width(), 16);
         EXPECT_EQ(list->Height(), 16);
         EXPECT_EQ(list->DrawingStyle(), plat::dsTransparent);
         EXPECT_TRUE(list->UseGlobalCache());
         EXPECT_EQ(list->DefaultOutputFormat(), toIco);
         EXPECT_EQ(list->Count(), 0);
       }},
      {"the global cache keeps one file for one picture added twice",
       [this] {
         TZolCustomImageList* list = NewList();
         Auto<plat::TIcon> icon = Icon(Pattern(16, 16));
         // In the global cache files are named by content, so the second add of the same icon gets
         // index 1 but shares the first entry's single file.
         EXPECT_EQ(list->AddIcon(icon.get()), 0);
         EXPECT_EQ(list->AddIcon(icon.get()), 1);
         EXPECT_EQ(list->Images(0)->FileName(), list->Images(1)->FileName());
         EXPECT_EQ(FilesOf(Res()), std::vector<std::string>{list->Images(0)->FileName() + ".ico"});
       }},
      {"a private cache names its files by position, also after an assignment",
       [this] {
         // A private list names files by position, so two adds of one picture still give two
         // files, "0" and "1".
         TZolCustomImageList* list = NewList(false);
         Auto<plat::TBitmap> picture = Bitmap(Pattern(16, 16));
         list->Add(picture.get(), nullptr);
         list->Add(picture.get(), nullptr);
         EXPECT_EQ(Names(list), (std::vector<std::string>{"0", "1"}));
         Auto<plat::TImageList> source(plat::NewObject<plat::TImageList>(nullptr));
         source->SetWidth(8);
         source->SetHeight(8);
         for (int i = 0; i < 3; ++i)
           source->Add(Bitmap(Pattern(8, 8, uint32_t(i))).get(), nullptr);
         // Assigning from a platform image list replaces the entries, takes its 8x8 size and
         // rewrites the files by position, so 2.ico holds the third picture.
         list->Assign(source.get());
         EXPECT_EQ(Names(list), (std::vector<std::string>{"0", "1", "2"}));
         EXPECT_EQ(list->Width(), 8);
         EXPECT_EQ(DecodeFile(list->CacheFolder() + "2.ico").At(0, 0), Pattern(8, 8, 2).At(0, 0));
       }},
      {"an index at Count gives the blank image",
       [this] {
         TZolCustomImageList* list = NewList();
         list->AddIcon(Icon(Pattern(16, 16)).get());
         // An index equal to Count is past the end and answers the blank image rather than
         // raising, unlike a negative index.
         EXPECT_EQ(list->GetImageIconUrl(list->Count()), Blank());
       }},
      {"with PNG output the first default URL writes the PNG file, the second reuses it",
       [this] {
         // Tried for both caches. An unchanged inode after the second call shows the file was
         // reused, not rewritten through a temporary file.
         for (const bool global : {true, false}) {
           TZolCustomImageList* list = NewList(global);
           list->SetDefaultOutputFormat(toPng);
           list->AddIcon(Icon(Pattern(16, 16)).get());
           const std::string name = list->Images(0)->FileName() + ".png";
           const std::string file = list->CacheFolder() + name;
           EXPECT_EQ(list->GetImageDefaultUrl(0), list->CacheFolderUrl() + name);
           const ino_t written = inodeOf(file);
           ASSERT_NE(written, 0u);
           EXPECT_EQ(list->GetImageDefaultUrl(0), list->CacheFolderUrl() + name);
           EXPECT_EQ(inodeOf(file), written) << "written again";
           EXPECT_EQ(DecodeFile(file, true).At(0, 0), Pattern(16, 16).At(0, 0));
         }
         // A global list's URLs sit under the module's global resource cache.
         EXPECT_EQ(NewList()->CacheFolderUrl(), Module->GetGlobalResourceCacheURL());
       }},
      {"an icon-class entry answers its class and no file, also through the helpers",
       [this] {
         TZolCustomImageList* list = NewList();
         list->AddIcon(Icon(Pattern(16, 16)).get());
         list->AddIcon(Icon(Pattern(16, 16, 1)).get());
         // Entry 1 becomes an icon-class entry with class "home" in the FontAwesome family, which
         // gives "x-fa fa-home".
         list->Images(1)->SetImageType(TZolIconCls);
         list->Images(1)->SetIconCls("home");
         list->Images(1)->SetIconFontFamily(zicoFontAwesome);
         EXPECT_EQ(zolImgListToIconCls(list, 1), "x-fa fa-home");
         EXPECT_EQ(zolImgListToIconCls(list, 0), "");
         EXPECT_EQ(zolImgListToURL(list, 1), Blank());
         EXPECT_EQ(zolImgListToURL(list, 0), list->GetImageIconUrl(0));
         EXPECT_NE(zolImgListToURL(list, 0), Blank());
         // An index of -1 gives an empty URL from the helper instead of the blank image.
         EXPECT_EQ(zolImgListToURL(list, -1), "");
       }},
      {"a missing icon file adds nothing",
       [this] {
         TZolCustomImageList* list = NewList();
         // A missing file returns -1 and adds no entry.
         EXPECT_EQ(list->AddIconFile(Dir.Path + "missing.ico"), -1);
         EXPECT_EQ(list->Count(), 0);
       }},
      {"assigning one image list to another changes nothing",
       [this] {
         // Unlike an assignment from a platform TImageList, assigning from another
         // TZolCustomImageList leaves the target's count and width as they were.
         TZolCustomImageList* from = NewList();
         from->AddIcon(Icon(Pattern(16, 16)).get());
         TZolCustomImageList* to = NewList();
         to->SetWidth(24);
         to->Assign(from);
         EXPECT_EQ(to->Count(), 0);
         EXPECT_EQ(to->Width(), 24);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Check();
    ClearLists();
    ClearCache();
  }
}

// Every getter raises EListError for index -1, while past the end most of them answer blank or
// empty values.
TEST_F(ImageListTest, ANegativeIndexIsAListIndexErrorInEveryGetter) {
  TZolCustomImageList* list = NewList();
  list->AddIcon(Icon(Pattern(16, 16)).get());
  Auto<plat::TIcon> icon(plat::NewObject<plat::TIcon>());
  Auto<plat::TBitmap> bitmap(plat::NewObject<plat::TBitmap>());
  Auto<plat::TPngImage> png(plat::NewObject<plat::TPngImage>());
  Auto<plat::TBitmap> canvas = Bitmap(Pattern(16, 16));
  TZolIconFontFamily family = zicoPictos;
  // Pairs each getter's name, shown when a check fails, with a call at a given index.
  const std::pair<const char*, std::function<void(int32_t)>> getters[] = {
      {"GetIcon", [&](int32_t i) { list->GetIcon(i, icon.get()); }},
      {"GetBitmap", [&](int32_t i) { list->GetBitmap(i, bitmap.get(), plat::clWhite); }},
      {"GetPng", [&](int32_t i) { list->GetPng(i, png.get()); }},
      {"Draw", [&](int32_t i) { list->Draw(canvas->Canvas(), 0, 0, i, true); }},
      {"GetImageIconUrl", [&](int32_t i) { list->GetImageIconUrl(i); }},
      {"GetImagePngUrl", [&](int32_t i) { list->GetImagePngUrl(i); }},
      {"GetImageBitmapUrl", [&](int32_t i) { list->GetImageBitmapUrl(i); }},
      {"GetImageDefaultUrl", [&](int32_t i) { list->GetImageDefaultUrl(i); }},
      {"GetIconCls", [&](int32_t i) { list->GetIconCls(i, family); }},
      {"GetImageIconCls", [&](int32_t i) { list->GetImageIconCls(i); }},
  };
  for (const auto& [name, get] : getters)
    EXPECT_THROW(get(-1), plat::EListError) << name;
  // Past the entries the URL getters answer the blank image and the icon classes nothing.
  EXPECT_EQ(list->GetImagePngUrl(1), Blank());
  EXPECT_EQ(list->GetImageBitmapUrl(5), Blank());
  EXPECT_EQ(list->GetImageIconCls(1), "");
  // GetIcon is the exception past the end: index 1 of a one-entry list raises EListError.
  EXPECT_THROW(list->GetIcon(1, icon.get()), plat::EListError);
}

// The ICO is always written at the list's 16x16 size. A larger bitmap is cropped, and the padding
// around a smaller one is transparent. For example, with the 10x12 bitmap, pixel (12,5) is outside
// it and so transparent.
TEST_F(ImageListTest, AWrittenIconDecodesBackToTheListsSizeWithTheMaskAsTransparency) {
  struct Case {
    const char* Name;
    int Width, Height; // of the bitmap added
  };
  const Case cases[] = {
      {"the list's size", 16, 16}, {"larger: cropped", 20, 18}, {"smaller: padded", 10, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TZolCustomImageList* list = NewList();
    Auto<plat::TBitmap> picture = Bitmap(Pattern(c.Width, c.Height));
    // The mask is white (transparent) on the left three columns.
    plat::TPixelImage maskPixels = Pattern(c.Width, c.Height);
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x)
        maskPixels.At(x, y) = x < 3 ? 0xFFFFFFFFu : 0xFF000000u;
    Auto<plat::TBitmap> mask = Bitmap(maskPixels);
    ASSERT_EQ(list->Add(picture.get(), mask.get()), 0);
    const IcoFile ico = ReadIco(list->CacheFolder() + list->Images(0)->FileName() + ".ico");
    ASSERT_EQ(ico.Width, 16);
    ASSERT_EQ(ico.Height, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool inside = x < c.Width && y < c.Height;
        // Mask bit and alpha must agree: transparent outside the added bitmap or in the mask's
        // white left columns, opaque with the bitmap's RGB elsewhere.
        const bool transparent = !inside || x < 3;
        ASSERT_EQ(ico.MaskBit(x, y), transparent) << x << "," << y;
        ASSERT_EQ(ico.Alpha(x, y), transparent ? 0 : 255) << x << "," << y;
        if (!transparent) {
          ASSERT_EQ(ico.Rgb(x, y), Pattern(c.Width, c.Height).At(x, y) & 0xFFFFFFu) << x << "," << y;
        }
      }
    // This loop is not part of the EdgeCases table, so it clears the lists and the cache itself
    // before the next size.
    ClearLists();
    ClearCache();
  }
}

TEST_F(ImageListTest, GetBitmapFillsWithTheBackgroundBehindTheIcon) {
  TZolCustomImageList* list = NewList();
  plat::TPixelImage pixels = Pattern(16, 16);
  for (int y = 0; y < 16; ++y)
    pixels.At(0, y) &= 0x00FFFFFFu; // the first column transparent
  pixels.HasAlpha = true;
  list->AddIcon(Icon(pixels).get());
  Auto<plat::TBitmap> bitmap(plat::NewObject<plat::TBitmap>());
  ASSERT_TRUE(list->GetBitmap(0, bitmap.get(), plat::clBlue));
  ASSERT_EQ(bitmap->Width(), 16);
  ASSERT_EQ(bitmap->Height(), 16);
  // The transparent column is filled with the background colour.
  EXPECT_EQ(bitmap->Canvas()->Pixel(0, 7), plat::clBlue);
  // Alpha is forced on both sides, so only the RGB of an opaque pixel is compared.
  EXPECT_EQ(bitmap->Image().At(5, 7) | 0xFF000000u, pixels.At(5, 7) | 0xFF000000u);
  // A null bitmap returns false.
  EXPECT_FALSE(list->GetBitmap(0, nullptr, plat::clBlue));
  // Without a background the transparent pixels stay transparent.
  Auto<plat::TPngImage> png(plat::NewObject<plat::TPngImage>());
  ASSERT_TRUE(list->GetPng(0, png.get()));
  EXPECT_EQ(png->Image().At(0, 7) >> 24, 0u);
  EXPECT_EQ(png->Image().At(5, 7), pixels.At(5, 7));
  // Drawn at a place, stretched to the list's size.
  list->SetWidth(32);
  list->SetHeight(32);
  Auto<plat::TBitmap> canvas = Bitmap(Pattern(40, 40, 9));
  list->Draw(canvas->Canvas(), 4, 4, 0, true);
  // Stretched from 16 to 32, each source pixel covers 2x2: offset (10,14) maps to source (5,7),
  // and offset (31,31) maps to the last source pixel (15,15).
  EXPECT_EQ(canvas->Image().At(4 + 10, 4 + 14) | 0xFF000000u, pixels.At(5, 7) | 0xFF000000u);
  EXPECT_EQ(canvas->Image().At(4 + 31, 4 + 31) | 0xFF000000u, pixels.At(15, 15) | 0xFF000000u);
  // The rectangle spans 4 to 35, so (36,36) keeps the canvas's own pattern.
  EXPECT_EQ(canvas->Image().At(4 + 32, 4 + 32), Pattern(40, 40, 9).At(36, 36)) << "outside the rectangle";
}

TEST_F(ImageListTest, IconAndPngFilesAreServedByTheFileRoadWithTheirTypes) {
  TZolCustomImageList* list = NewList();
  list->AddIcon(Icon(Pattern(16, 16)).get());
  struct Case {
    std::string Url;
    const char* Type;
  };
  const Case cases[] = {{list->GetImageIconUrl(0), "image/x-icon"}, {list->GetImagePngUrl(0), "image/png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Url);
    ASSERT_NE(c.Url, Blank());
    // The URL is fetched through the server, and the body must equal the cache file named by the
    // URL's last part.
    Response r = Get(c.Url);
    EXPECT_EQ(r->ResponseNo(), 200);
    EXPECT_EQ(r->ContentType(), c.Type);
    EXPECT_EQ(Body(r.get()), testsupport::ReadFile(Res() + plat::ExtractFileName(c.Url)));
  }
}

// Eight threads, each with its own global-cache list, add the same pixels at once. All must get
// one name and leave exactly one finished file.
TEST_F(ImageListTest, ThreadsAddingOnePictureLeaveOneWholeFile) {
  constexpr int kThreads = 8;
  const plat::TPixelImage pixels = Pattern(16, 16);
  std::vector<std::string> names(kThreads);
  RunTogether(kThreads, [&](int i) {
    Auto<TZolCustomImageList> list(plat::NewObject<TZolCustomImageList>(nullptr));
    ASSERT_EQ(list->Add(Bitmap(pixels).get(), nullptr), 0);
    names[size_t(i)] = list->Images(0)->FileName();
    Auto<plat::TIcon> back(plat::NewObject<plat::TIcon>());
    ASSERT_TRUE(list->GetIcon(0, back.get()));
    // The bitmap was added without a mask, so it reads back as the opaque form of the pixels.
    ASSERT_EQ(back->Image().Pixels, Opaque(pixels).Pixels);
  });
  for (const std::string& n : names)
    EXPECT_EQ(n, names[0]);
  EXPECT_EQ(FilesOf(Res()), std::vector<std::string>{names[0] + ".ico"}) << "no temporary file left";
}

// Faults of the naming by content and by position, mended.
TEST_F(ImageListTest, CacheFilesNeverShowAnotherPicture) {
  // A file of the hash's name with other bytes (the sum is weak) is left alone.
  TZolCustomImageList* shared = NewList();
  Auto<plat::TIcon> icon = Icon(Pattern(16, 16));
  const std::string hash = zolImageToHash(icon.get());
  // The file with the hash's name holds other bytes.
  writeFile(Res() + hash + ".ico", "another picture");
  ASSERT_EQ(shared->AddIcon(icon.get()), 0);
  // Because that file's bytes differ, the picture is stored under the hash plus "_1", and the
  // existing file keeps its content.
  EXPECT_EQ(shared->Images(0)->FileName(), hash + "_1");
  EXPECT_EQ(testsupport::ReadFile(Res() + hash + ".ico"), "another picture");
  EXPECT_EQ(DecodeFile(Res() + hash + "_1.ico").Pixels, Opaque(Pattern(16, 16)).Pixels);

  // Positions come back after an assignment: the derived forms of the old picture go.
  TZolCustomImageList* own = NewList(false);
  // The PNG and BMP forms of the seed-1 picture are written first, so a stale file at position 0
  // would be noticed after the assignment.
  own->AddIcon(Icon(Pattern(16, 16, 1)).get());
  ASSERT_NE(own->GetImagePngUrl(0), Blank());
  ASSERT_NE(own->GetImageBitmapUrl(0), Blank());
  Auto<plat::TImageList> source(plat::NewObject<plat::TImageList>(nullptr));
  source->Add(Bitmap(Pattern(16, 16, 2)).get(), nullptr);
  own->Assign(source.get());
  ASSERT_NE(own->GetImagePngUrl(0), Blank());
  // After the assignment, position 0's PNG and BMP show the seed-2 picture, not the files made for
  // the old one.
  EXPECT_EQ(DecodeFile(own->CacheFolder() + "0.png", true).At(3, 3), Pattern(16, 16, 2).At(3, 3));
  ASSERT_NE(own->GetImageBitmapUrl(0), Blank());
  // The BMP carries no alpha, so the alpha byte is set before comparing.
  EXPECT_EQ(DecodeFile(own->CacheFolder() + "0.bmp", false, true).At(3, 3) | 0xFF000000u,
            Pattern(16, 16, 2).At(3, 3));
}

// The file has a PNG-like start but is no icon: it is copied byte for byte as an .ico named by the
// file's hash, while the PNG and BMP URLs give the blank image because no picture can be read from
// it.
TEST_F(ImageListTest, AnIconFileIsCopiedAsItIsAndAFileThatIsNoIconGivesTheBlankImage) {
  const std::string png = writeFile(Dir.Path + "in/p.png", "\x89PNG not really");
  TZolCustomImageList* list = NewList();
  ASSERT_EQ(list->AddIconFile(png), 0);
  const std::string file = Res() + list->Images(0)->FileName() + ".ico";
  EXPECT_EQ(testsupport::ReadFile(file), testsupport::ReadFile(png));
  EXPECT_EQ(list->Images(0)->FileName(), zolFileStreamToHash(png));
  EXPECT_NE(list->GetImageIconUrl(0), Blank());
  EXPECT_EQ(list->GetImagePngUrl(0), Blank());
  EXPECT_EQ(list->GetImageBitmapUrl(0), Blank());
  // Only the copied icon is in the cache, with no PNG or BMP written beside it.
  EXPECT_EQ(FilesOf(Res()), std::vector<std::string>{plat::ExtractFileName(file)});
}

TEST_F(ImageListTest, APrivateFolderIsErasedWithTheWebSideOfItsList) {
  TZolWebModeScope web(false, 0);
  TZolCustomImageList* shared = NewList();
  shared->AddIcon(Icon(Pattern(16, 16)).get());
  TZolCustomImageList* own = NewList(false);
  own->AddIcon(Icon(Pattern(16, 16)).get());
  const std::string folder = own->CacheFolder();
  // Both lists hold the same picture, in the shared cache and in the private folder.
  ASSERT_TRUE(fs::exists(folder + "0.ico"));
  ClearLists();
  // The folder is erased asynchronously, so the check waits for it.
  EXPECT_TRUE(testsupport::Eventually([&] { return !fs::exists(folder); }));
  EXPECT_EQ(FilesOf(Res()).size(), 1u) << "the shared cache stays";
}

TEST_F(ImageListTest, PlatformImageListsRegisterNoChangeLinksWhileTheUnitRuns) {
  // The class must be found by name.
  EXPECT_NE(plat::GetClass("TZolCustomImageList"), nullptr) << "registered for form resources";
  for (const bool unitRuns : {true, false}) {
    SCOPED_TRACE(unitRuns ? "unit running" : "unit ended");
    std::unique_ptr<testsupport::FrameworkUnitsPaused> paused;
    // FrameworkUnitsPaused is alive only in the "unit ended" pass and is destroyed at the end of
    // that iteration.
    if (!unitRuns)
      paused = std::make_unique<testsupport::FrameworkUnitsPaused>();
    Auto<plat::TImageList> list(plat::NewObject<plat::TImageList>(nullptr));
    Auto<plat::TChangeLink> link(plat::NewObject<plat::TChangeLink>());
    Auto<TChangeCounter> counter(plat::NewObject<TChangeCounter>());
    link->OnChange = plat::TNotifyEvent(counter.get(), &TChangeCounter::Changed);
    list->RegisterChanges(link.get());
    list->Add(Bitmap(Pattern(16, 16)).get(), nullptr);
    // While the framework units run, the platform list tells the link nothing. Once they are
    // paused, the Add is reported once.
    EXPECT_EQ(counter->Changes, unitRuns ? 0 : 1);
    link.reset(); // a freed link is no longer told
    list->Clear();
    // Still 1 after Clear: a link that was freed is no longer told of changes.
    EXPECT_EQ(counter->Changes, unitRuns ? 0 : 1);
  }
}
