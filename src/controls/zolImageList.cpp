/*
 * Keeps the image list's entries and the cache files behind them. Each Add call hands its picture
 * to a temporary platform list from InitImageList and takes image 0 back as an icon. SaveToCache
 * and storeIcon write that icon, and addEntry records the file's name; Assign and RefreshCache do
 * the same for every image of a source list. The URL getters go through fileEntry and CacheFolder,
 * and make the PNG or bitmap file from the icon file under the resource cache's lock. Unit start
 * and end swap the platform lists' change-registration hook, counting nested starts.
 */
#include "controls/zolImageList.h"

#include "components/zolGUIUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIConst.h"
#include "server/zolGUIServer.h"

namespace zol {

namespace {

template <class T> using Auto = plat::TAutoFree<T>;
using MemoryStream = Auto<plat::TMemoryStream>;

// The background the platform lists get, so that transparent pixels stay transparent.
constexpr plat::TColor kFuchsia = 16711935;

// The message carries the index, for example "List index out of bounds (-1)" for Index -1.
[[noreturn]] void listIndexError(int32_t Index) {
  throw plat::EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

void checkNotNegative(int32_t Index) {
  if (Index < 0)
    listIndexError(Index);
}

// The returned stream owns the bytes and frees them when it goes out of scope.
MemoryStream bytesOf(plat::TGraphic* Graphic) {
  MemoryStream bytes(plat::NewObject<plat::TMemoryStream>());
  Graphic->SaveToStream(bytes.get());
  return bytes;
}

// The picture written to memory in its own format; null when the picture has nothing to write.
template <class G> MemoryStream encoded(G* Graphic) {
  // Callers test the result with !bytes, as SaveToCache does, to tell "nothing to write" from a
  // written picture.
  if (!Graphic || Graphic->Empty())
    return MemoryStream();
  return bytesOf(Graphic);
}

// Writes Bytes as File under the resource lock (shared: one writer at a time, an existing file is
// kept); a file already holding these bytes is left as it is.
void writeUnderLock(IZolResourceCache& Cache, const String& File, plat::TMemoryStream* Bytes, bool Shared) {
  // Matching bytes skip both the lock and the write. Otherwise only the holder that the guard
  // reports as MustCreate writes the file.
  if (zolFileHoldsBytes(File, Bytes))
    return;
  TZolResourceLockGuard lock(Cache, File, Shared, true);
  if (lock.MustCreate())
    zolPublishFile(File, Bytes, true);
}

IZolResourceCache& resourceCache() {
  IZolResourceCache* cache = ZolResourceCache();
  if (!cache)
    throw EZolGUIException("The image list needs a server module");
  return *cache;
}

} // namespace

// ---- TNativeImageRecord ----

PLAT_IMPLEMENT_CLASS(TNativeImageRecord, plat::TObject)

void TNativeImageRecord::SetTransparentColor(plat::TColor Value) {
  FTransparentColor = Value;
  // Only a bitmap picture takes the colour; any other graphic keeps it in the field alone.
  if (auto* bitmap = plat::ObjectAs<plat::TBitmap>(FImage)) {
    bitmap->SetTransparentColor(Value);
    bitmap->SetTransparent(Value != plat::clNone);
  }
}

void TNativeImageRecord::FreeImages() {
  // FreeAndNil clears both pointers, so the later FreeImages call in Destroy, after ClearImages
  // has already freed them, finds nothing to free.
  plat::FreeAndNil(FImage);
  plat::FreeAndNil(FMemoryImage);
}

void TNativeImageRecord::Destroy() {
  FreeImages();
  inherited::Destroy();
}

// ---- TZolCustomImageList ----

PLAT_IMPLEMENT_PUBLISHED(TZolCustomImageList, TZolComponent) {
  // These defaults equal what Create sets, so properties left out of the stream read back with the
  // same values.
  P.Property("DefaultOutputFormat", &TZolCustomImageList::DefaultOutputFormat,
             &TZolCustomImageList::SetDefaultOutputFormat)
      .Default(toIco);
  P.Property("DrawingStyle", &TZolCustomImageList::GetDrawingStyle, &TZolCustomImageList::SetDrawingStyle)
      .Default(plat::dsTransparent);
  P.Property("Height", &TZolCustomImageList::GetHeight, &TZolCustomImageList::SetHeight).Default(16);
  P.Property("UseGlobalCache", &TZolCustomImageList::UseGlobalCache, &TZolCustomImageList::SetUseGlobalCache)
      .Default(true);
  P.Property("Width", &TZolCustomImageList::GetWidth, &TZolCustomImageList::SetWidth).Default(16);
}

PLAT_IMPLEMENT_CLASS(TXImageList, plat::TCustomImageList)

void TZolCustomImageList::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  FUseGlobalCache = true;
  SetWidth(16);
  SetHeight(16);
  FDrawingStyle = plat::dsTransparent;
}

void TZolCustomImageList::Destroy() {
  ClearImages();
  inherited::Destroy();
}

void TZolCustomImageList::WebDestroy() {
  inherited::WebDestroy();
  CleanCache();
}

void TZolCustomImageList::ClearImages() {
  for (TNativeImageRecord* entry : FImages) {
    entry->FreeImages();
    entry->Free();
  }
  FImages.clear();
}

void TZolCustomImageList::CleanCache() {
  // A global cache is shared and is never erased. A list that never chose a folder has nothing to
  // erase.
  if (FUseGlobalCache || FCacheFolder.empty())
    return;
  TZolGUIServerModule* server = ZolServerInstance();
  if (!server)
    return;
  TZolGUISession* session = ZolSession();
  // A terminating session leaves its folder alone.
  if (session && session->GetTerminated())
    return;
  // The flag may have been turned off after the folder was chosen: the shared cache is never
  // handed to the eraser.
  if (FCacheFolder == server->GetGlobalResourceCachePath())
    return;
  server->AddFolderEraseJob(FCacheFolder);
}

String TZolCustomImageList::CacheFolder() {
  // The first call fixes the folder and its URL for the list's life, so changing UseGlobalCache
  // afterwards does not move existing files.
  if (FCacheFolder.empty()) {
    TZolGUIServerModule* server = ZolServerInstance();
    if (!server)
      throw EZolGUIException("The image list needs a server module");
    if (FUseGlobalCache) {
      FCacheFolder = server->GetGlobalResourceCachePath();
      FCacheFolderUrl = server->GetGlobalResourceCacheURL();
    } else {
      String url;
      // NewCacheFolder fills url through its second parameter.
      FCacheFolder = server->NewCacheFolder("", url);
      FCacheFolderUrl = url;
    }
  }
  return FCacheFolder;
}

String TZolCustomImageList::CacheFolderUrl() {
  if (FCacheFolderUrl.empty())
    CacheFolder();
  return FCacheFolderUrl;
}

String TZolCustomImageList::blankImage() const {
  TZolGUIServerModule* server = ZolServerInstance();
  return server ? server->GetBlankImage() : String();
}

TNativeImageRecord* TZolCustomImageList::Images(int32_t Index) const {
  // Both -1 and Count raise EListError.
  if (Index < 0 || size_t(Index) >= FImages.size())
    listIndexError(Index);
  return FImages[size_t(Index)];
}

int32_t TZolCustomImageList::GetCount() {
  return int32_t(FImages.size());
}

plat::TCustomImageList* TZolCustomImageList::InitImageList() {
  auto* list = plat::NewObject<TXImageList>(nullptr);
  // If setting up the new list throws, it is freed before the exception passes on, so the caller
  // never receives a half-configured list.
  try {
    list->SetWidth(FWidth);
    list->SetHeight(FHeight);
    list->SetColorDepth(plat::cd32Bit);
    list->SetDrawingStyle(plat::dsTransparent);
  } catch (...) {
    list->Free();
    throw;
  }
  return list;
}

String TZolCustomImageList::storeIcon(plat::TMemoryStream* Bytes, const String& Base) {
  IZolResourceCache& cache = resourceCache();
  const String folder = CacheFolder();
  // With a private cache, Base is a position such as "3". RefreshCache reuses positions, so the
  // PNG and bitmap made from an earlier picture at that position are deleted here and rebuilt on
  // demand.
  if (!FUseGlobalCache) {
    // Names by position come back after an Assign: the forms made from the old picture go.
    for (const char* ext : {".png", ".bmp"})
      plat::DeleteFile(folder + Base + ext);
    zolPublishFile(folder + Base + ".ico", Bytes, true);
    return Base;
  }
  // The content hash is a weak sum: a file of that name may hold another picture.
  for (int n = 0;; ++n) {
    const String name = n == 0 ? Base : Base + "_" + std::to_string(n);
    const String file = folder + name + ".ico";
    {
      TZolResourceLockGuard lock(cache, file, true, true);
      if (lock.MustCreate() && zolPublishFile(file, Bytes, false))
        return name;
    }
    if (zolFileHoldsBytes(file, Bytes))
      return name;
  }
}

void TZolCustomImageList::SaveToCache(plat::TIcon* Icon, int32_t Index, String& Name) {
  // Name is cleared first, so an empty icon leaves it empty. The caller still appends an entry
  // with that empty name.
  Name.clear();
  MemoryStream bytes = encoded(Icon);
  if (!bytes)
    return;
  Name = storeIcon(bytes.get(), FUseGlobalCache ? zolStreamToHash(bytes.get()) : plat::IntToStr(Index));
}

void TZolCustomImageList::SaveToCache(plat::TCustomImageList* List, int32_t Index, String& Name,
                                      int32_t ImageIndex) {
  // The icon is extracted into a temporary object, freed when this call returns.
  Auto<plat::TIcon> icon(plat::NewObject<plat::TIcon>());
  List->GetIcon(ImageIndex, icon.get());
  SaveToCache(icon.get(), Index, Name);
}

int32_t TZolCustomImageList::addEntry(const String& FileName) {
  // Every entry made here is TZolImageICO; the new index is Count - 1 after the push, for example
  // 0 for the first image.
  auto* entry = plat::NewObject<TNativeImageRecord>();
  entry->FImageType = TZolImageICO;
  entry->FFileName = FileName;
  FImages.push_back(entry);
  return int32_t(FImages.size()) - 1;
}

int32_t TZolCustomImageList::addFirstOf(plat::TCustomImageList* List, int32_t Added) {
  // A negative Added means the platform list refused the picture, so nothing is appended.
  if (Added < 0)
    return -1;
  List->SetBkColor(kFuchsia);
  String name;
  // GetCount() is the index the entry is about to take, which a private cache uses as the file
  // name. Image 0 is read because the temporary list holds only this one picture.
  SaveToCache(List, GetCount(), name, 0);
  return addEntry(name);
}

int32_t TZolCustomImageList::Add(plat::TBitmap* Image, plat::TBitmap* Mask) {
  Auto<plat::TCustomImageList> list(InitImageList());
  return addFirstOf(list.get(), list->Add(Image, Mask));
}

int32_t TZolCustomImageList::AddMasked(plat::TBitmap* Image, plat::TColor MaskColor) {
  Auto<plat::TCustomImageList> list(InitImageList());
  return addFirstOf(list.get(), list->AddMasked(Image, MaskColor));
}

int32_t TZolCustomImageList::AddIcon(plat::TIcon* Icon) {
  if (!Icon || Icon->Empty())
    return -1;
  // The index is read before addEntry, so it matches the position the new entry takes.
  const int32_t index = GetCount();
  String name;
  SaveToCache(Icon, index, name);
  return addEntry(name);
}

int32_t TZolCustomImageList::AddIconFile(const String& FileName) {
  if (FileName.empty() || !plat::FileExists(FileName))
    return -1;
  String name;
  try {
    MemoryStream bytes(plat::NewObject<plat::TMemoryStream>());
    bytes->LoadFromFile(FileName);
    name =
        storeIcon(bytes.get(), FUseGlobalCache ? zolStreamToHash(bytes.get()) : plat::IntToStr(GetCount()));
  } catch (const plat::Exception&) {
    return -1;
  }
  return addEntry(name);
}

String TZolCustomImageList::iconFile(int32_t Index) const {
  // CacheFolder may choose and store the folder on first use, which needs a non-const object.
  // Images raises for a bad index before any file is checked.
  return const_cast<TZolCustomImageList*>(this)->CacheFolder() + Images(Index)->FFileName + ".ico";
}

bool TZolCustomImageList::GetIcon(int32_t Index, plat::TIcon* Icon) {
  // iconFile runs first, so a bad index raises even when Icon is null.
  const String file = iconFile(Index);
  if (!Icon || !plat::FileExists(file))
    return false;
  Icon->LoadFromFile(file);
  return true;
}

bool TZolCustomImageList::GetBitmap(int32_t Index, plat::TBitmap* Bitmap, plat::TColor Background) {
  const String file = iconFile(Index);
  if (!Bitmap || !plat::FileExists(file))
    return false;
  Auto<plat::TIcon> icon(plat::NewObject<plat::TIcon>());
  icon->LoadFromFile(file);
  if (Background == plat::clNone) {
    // Nothing behind the icon: its own pixels, transparency kept.
    plat::TPixelImage pixels = icon->Image();
    pixels.HasAlpha = true;
    Bitmap->SetImage(pixels);
    return true;
  }
  // With the pen set to the background colour, the filled rectangle has no visible outline under
  // the icon.
  Bitmap->SetSize(icon->Width(), icon->Height());
  Bitmap->Canvas()->Brush()->SetColor(Background);
  Bitmap->Canvas()->Pen()->SetColor(Background);
  Bitmap->Canvas()->Rectangle(0, 0, icon->Width(), icon->Height());
  Bitmap->Canvas()->Draw(0, 0, icon.get());
  return true;
}

plat::TBitmap* TZolCustomImageList::transparentBitmap(int32_t Index) {
  // On failure the bitmap is freed here; on success release() passes ownership to the caller.
  Auto<plat::TBitmap> bitmap(plat::NewObject<TZolBitmap>());
  bitmap->SetTransparent(true);
  if (!GetBitmap(Index, bitmap.get(), plat::clNone))
    return nullptr;
  return bitmap.release();
}

bool TZolCustomImageList::GetPng(int32_t Index, plat::TPngImage* Png) {
  if (!Png)
    return false;
  Auto<plat::TBitmap> bitmap(transparentBitmap(Index));
  if (bitmap)
    Png->Assign(bitmap.get());
  return true;
}

void TZolCustomImageList::Draw(plat::TCanvas* Canvas, int32_t X, int32_t Y, int32_t Index, bool) {
  Auto<plat::TPngImage> png(plat::NewObject<plat::TPngImage>());
  // Nothing is drawn without a canvas or when GetPng answers false; the Enabled argument is not
  // read.
  if (GetPng(Index, png.get()) && Canvas)
    Canvas->StretchDraw(plat::Rect(X, Y, X + FWidth, Y + FHeight), png.get());
}

TNativeImageRecord* TZolCustomImageList::fileEntry(int32_t Index) const {
  // A negative index raises, while an index at or past Count yields null; the URL getters rely on
  // this to fall back to the blank image.
  checkNotNegative(Index);
  if (size_t(Index) >= FImages.size() || FImages[size_t(Index)]->FImageType == TZolIconCls)
    return nullptr;
  return FImages[size_t(Index)];
}

String TZolCustomImageList::GetImageIconUrl(int32_t Index) {
  // Only checks that the icon file exists; unlike the PNG and bitmap getters, it never writes a
  // file.
  String result = blankImage();
  if (TNativeImageRecord* entry = fileEntry(Index))
    if (plat::FileExists(CacheFolder() + entry->FFileName + ".ico"))
      result = CacheFolderUrl() + entry->FFileName + ".ico";
  return result;
}

plat::TBitmap* TZolCustomImageList::readableBitmap(int32_t Index) {
  try {
    return transparentBitmap(Index);
  } catch (const plat::EInvalidGraphic&) {
    return nullptr; // an icon file that cannot be read has no other forms
  }
}

String TZolCustomImageList::GetImagePngUrl(int32_t Index) {
  String result = blankImage();
  TNativeImageRecord* entry = fileEntry(Index);
  if (!entry)
    return result;
  const String file = CacheFolder() + entry->FFileName + ".png";
  // The PNG is made once, on first request. Later calls find the file and skip the work.
  if (!plat::FileExists(file)) {
    Auto<plat::TBitmap> bitmap(readableBitmap(Index));
    if (!bitmap)
      return result;
    Auto<plat::TPngImage> png(plat::NewObject<plat::TPngImage>());
    png->Assign(bitmap.get());
    MemoryStream bytes = bytesOf(png.get());
    // The lock is shared only with the global cache, the same rule writeUnderLock follows.
    TZolResourceLockGuard lock(resourceCache(), file, FUseGlobalCache, true);
    if (lock.MustCreate())
      zolPublishFile(file, bytes.get(), true);
  }
  // The file is checked again after the write attempt, so a write that did not happen answers the
  // blank image.
  if (plat::FileExists(file))
    result = CacheFolderUrl() + entry->FFileName + ".png";
  return result;
}

String TZolCustomImageList::GetImageBitmapUrl(int32_t Index) {
  String result = blankImage();
  TNativeImageRecord* entry = fileEntry(Index);
  if (!entry)
    return result;
  const String file = CacheFolder() + entry->FFileName + ".bmp";
  // The bitmap is rebuilt on every call, but writeUnderLock leaves a file that already holds the
  // same bytes untouched.
  if (Auto<plat::TBitmap> bitmap{readableBitmap(Index)}) {
    MemoryStream bytes = bytesOf(bitmap.get());
    writeUnderLock(resourceCache(), file, bytes.get(), FUseGlobalCache);
  }
  if (plat::FileExists(file))
    result = CacheFolderUrl() + entry->FFileName + ".bmp";
  return result;
}

String TZolCustomImageList::GetImageDefaultUrl(int32_t Index) {
  // Any format other than toPng, including the default toIco, answers the icon URL.
  return FDefaultOutputFormat == toPng ? GetImagePngUrl(Index) : GetImageIconUrl(Index);
}

String TZolCustomImageList::GetIconCls(int32_t Index, TZolIconFontFamily& Family) {
  checkNotNegative(Index);
  // Family is left untouched when the entry is not an icon class.
  if (size_t(Index) >= FImages.size() || FImages[size_t(Index)]->FImageType != TZolIconCls)
    return String();
  Family = FImages[size_t(Index)]->FIconFontFamily;
  return FImages[size_t(Index)]->FIconCls;
}

String TZolCustomImageList::GetImageIconCls(int32_t Index) {
  TZolIconFontFamily family = zicoPictos;
  const String cls = GetIconCls(Index, family);
  // An empty class is passed back as is; only a real class goes through zolGetXIconCls with its
  // family, zicoPictos when none was set.
  return cls.empty() ? cls : zolGetXIconCls(cls, family);
}

void TZolCustomImageList::RefreshCache(plat::TCustomImageList* List) {
  ClearImages();
  // The old entries are dropped even when the new list is empty, so assigning an empty list
  // empties this one.
  if (List->Count() == 0)
    return;
  List->SetBkColor(kFuchsia);
  for (int32_t i = 0; i < List->Count(); ++i) {
    String name;
    // Image i becomes entry i, so in a private cache file "i" now holds the new picture.
    SaveToCache(List, i, name, i);
    addEntry(name);
  }
}

void TZolCustomImageList::Assign(plat::TPersistent* Source) {
  if (auto* source = plat::ObjectAs<plat::TCustomImageList>(Source)) {
    Auto<plat::TCustomImageList> list(InitImageList());
    // The size is taken from the source before RefreshCache writes the files.
    FWidth = source->Width();
    FHeight = source->Height();
    list->Assign(source);
    RefreshCache(list.get());
    return;
  }
  // Another zol image list is ignored rather than passed to the inherited Assign.
  if (plat::ObjectAs<TZolCustomImageList>(Source))
    return;
  inherited::Assign(Source);
}

// ---- The platform lists' change registration ----

void TZolImageListAdapter::X_RegisterChanges(plat::TCustomImageList*, plat::TChangeLink*) {}

namespace {
// Counts nested starts: only the first start installs the hook and saves the previous one, and
// only the matching last end restores it.
int gUnitStarts = 0;
plat::TImageListRegisterChangesProc gPreviousRegisterChanges = nullptr;
} // namespace

void initializeZolImageList() {
  if (gUnitStarts++ > 0)
    return;
  if (!plat::GetClass(TZolCustomImageList::StaticClass()->Name))
    plat::RegisterClass(TZolCustomImageList::StaticClass());
  gPreviousRegisterChanges =
      plat::TCustomImageList::SetRegisterChangesHook(&TZolImageListAdapter::X_RegisterChanges);
}

void finalizeZolImageList() {
  // An end without a start does nothing and leaves the counter at 0.
  if (gUnitStarts == 0 || --gUnitStarts > 0)
    return;
  plat::TCustomImageList::SetRegisterChangesHook(gPreviousRegisterChanges);
  gPreviousRegisterChanges = nullptr;
}

} // namespace zol
