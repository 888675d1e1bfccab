// Pictures as cached image files: the file's kind and bytes, its name (a content hash when files
// are shared) and its URL in the server module's caches.
#include "components/zolGUIUtils.h"

#include "bridge/zolStrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Files.h"
#include "platform/vcl/GifImage.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Icon.h"
#include "platform/vcl/JpegImage.h"
#include "platform/vcl/PngImage.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace zol {

namespace {

using MemoryStream = plat::TAutoFree<plat::TMemoryStream>;

// A 32-bit device-independent bitmap, which every other kind of picture can be copied into.
plat::TAutoFree<plat::TBitmap> newDibBitmap() {
  return plat::TAutoFree<plat::TBitmap>(plat::NewObject<TZolBitmap>());
}

// The pixel value (0xAARRGGBB, alpha left out) of a colour.
uint32_t rgbOf(plat::TColor Color) {
  const uint32_t c = uint32_t(plat::ColorToRGB(Color));
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// Pixels of the colour Key become fully transparent.
void makeTransparent(plat::TGraphic* Image, plat::TColor Key) {
  plat::TPixelImage pixels = Image->Image();
  const uint32_t key = rgbOf(Key);
  for (uint32_t& p : pixels.Pixels)
    if ((p & 0x00FFFFFFu) == key)
      p = key;
  pixels.HasAlpha = true;
  Image->SetImage(pixels);
}

plat::TColor chosenTransparentColor(plat::TBitmap* Bitmap, TZolTransparentOption ATransparent) {
  if (ATransparent == toFuchsia)
    return plat::clFuchsia;
  const int w = Bitmap->Width(), h = Bitmap->Height();
  plat::TCanvas* canvas = Bitmap->Canvas();
  for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
    if (canvas->Pixel(x, y) == plat::clFuchsia)
      return plat::clFuchsia;
  return zolGetTransparentColor(canvas, w, h);
}

// What zolCreateCachePNGImage writes, written to Out.
void writeCachePng(plat::TStream* Out, plat::TGraphic* SrcImage, TZolTransparentOption ATransparent) {
  if (zolIsPNG(SrcImage)) {
    SrcImage->SaveToStream(Out);
    return;
  }
  plat::TAutoFree<plat::TBitmap> copy;
  plat::TBitmap* bitmap = plat::ObjectAs<plat::TBitmap>(SrcImage);
  if (!bitmap) {
    copy = newDibBitmap();
    copy->Assign(SrcImage);
    bitmap = copy.get();
  }
  plat::TAutoFree<plat::TPngImage> png(plat::NewObject<plat::TPngImage>());
  png->Assign(bitmap);
  if (bitmap->Width() > 0 && bitmap->Height() > 0 && ATransparent != toNone) {
    const plat::TColor color = chosenTransparentColor(bitmap, ATransparent);
    if (color != -1)
      makeTransparent(png.get(), color);
  }
  png->SaveToStream(Out);
}

void writeJpegOfBitmap(plat::TStream* Out, plat::TGraphic* SrcImage) {
  plat::TAutoFree<plat::TBitmap> bitmap = newDibBitmap();
  bitmap->Assign(SrcImage);
  plat::TAutoFree<plat::TJPEGImage> jpeg(plat::NewObject<plat::TJPEGImage>());
  jpeg->Assign(bitmap.get());
  jpeg->SaveToStream(Out);
}

// The cache file of a picture: its extension and its bytes.
struct CacheFile {
  std::string Ext;
  MemoryStream Bytes;
};

std::string cacheFileExt(plat::TGraphic* SrcImage, bool ForceJpeg) {
  if (SrcImage->Is<plat::TIcon>())
    return "ico";
  if (zolIsPNG(SrcImage))
    return "png";
  if (SrcImage->Is<plat::TGIFImage>())
    return "gif";
  return SrcImage->Is<plat::TJPEGImage>() || ForceJpeg ? "jpg" : "png";
}

CacheFile cacheFileOf(plat::TGraphic* SrcImage, bool ForceJpeg, TZolTransparentOption ATransparent) {
  CacheFile file{cacheFileExt(SrcImage, ForceJpeg), MemoryStream(plat::NewObject<plat::TMemoryStream>())};
  plat::TStream* out = file.Bytes.get();
  if (file.Ext == "png")
    writeCachePng(out, SrcImage, ATransparent);
  else if (file.Ext == "jpg" && !SrcImage->Is<plat::TJPEGImage>())
    writeJpegOfBitmap(out, SrcImage);
  else
    SrcImage->SaveToStream(out);
  return file;
}

// Stores the picture's file in the cache under the wanted name, or under the name with "_1",
// "_2" ... appended when a file of that name holds other bytes; answers the file's path.
std::string storeCacheFile(IZolResourceCache& Cache, bool Global, CacheFile& File,
                           const std::string& Wanted) {
  std::string base = Wanted;
  for (int n = 0;; ++n) {
    std::string url;
    const std::string name = n == 0 ? Wanted : base + "_" + std::to_string(n);
    const std::string path = Cache.NewCacheFileUrl(Global, File.Ext, name, "", url, false);
    if (n == 0 && base.empty()) {
      const std::string fileName = plat::ExtractFileName(path);
      base = fileName.substr(0, fileName.size() - File.Ext.size() - 1);
    }
    {
      TZolResourceLockGuard lock(Cache, path, Global, false);
      if (lock.MustCreate() && zolPublishFile(path, File.Bytes.get(), false, Global))
        return path;
    }
    if (zolFileHoldsBytes(path, File.Bytes.get()))
      return path;
  }
}

// The files of the shared cache that pictures were stored in, by the picture's own bytes, the
// path its name first asks for and the options of the encoding: every session that shows the
// same glyph would otherwise encode it again and read the stored file back to compare. The names
// are a weak sum of the bytes, so the bytes themselves are the key; a file that changed in size
// or time since is no longer trusted.
class StoredPictures {
public:
  // Pictures above this size are encoded each time: glyphs and icons are far smaller.
  static constexpr int64_t kMaxBytes = 16 * 1024;

  std::optional<std::string> find(const std::string& Key) {
    std::optional<Stored> stored;
    {
      std::lock_guard g(FLock);
      if (auto it = FFiles.find(Key); it != FFiles.end())
        stored = it->second;
    }
    if (!stored || stampOf(stored->File) != std::pair{stored->Size, stored->ModifiedNs})
      return std::nullopt;
    return stored->File;
  }
  void add(const std::string& Key, const std::string& File) {
    constexpr size_t kMaxFiles = 512;
    const auto [size, time] = stampOf(File);
    if (size < 0)
      return;
    std::lock_guard g(FLock);
    if (FFiles.size() >= kMaxFiles)
      FFiles.clear();
    FFiles[Key] = Stored{File, size, time};
  }

private:
  struct Stored {
    std::string File;
    int64_t Size = -1;
    int64_t ModifiedNs = -1;
  };
  static std::pair<int64_t, int64_t> stampOf(const std::string& File) {
    struct stat st {};
    if (::stat(plat::ToNativePath(File).c_str(), &st) != 0)
      return {-1, -1};
    return {int64_t(st.st_size), int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }

  std::mutex FLock;
  std::unordered_map<std::string, Stored> FFiles;
};

StoredPictures& storedPictures() {
  static StoredPictures* pictures = new StoredPictures; // asked for by sessions until the end
  return *pictures;
}

std::string createImageURL(bool GlobalCache, plat::TGraphic* SrcImage, std::string& Filename, bool ForceJpeg,
                           TZolTransparentOption ATransparent, bool NamedByContent);

// Whether a picture can become a cache file here and now.
bool cachable(plat::TGraphic* SrcImage) {
  return ZolResourceCache() && SrcImage && !SrcImage->Empty();
}

} // namespace

bool zolFileHoldsBytes(const std::string& Path, plat::TMemoryStream* Bytes) {
  std::ifstream in(plat::ToNativePath(Path), std::ios::binary | std::ios::ate);
  if (!in || int64_t(in.tellg()) != Bytes->Size())
    return false;
  std::string content(size_t(Bytes->Size()), '\0');
  in.seekg(0);
  return content.empty() || (in.read(content.data(), std::streamsize(content.size())) &&
                             std::memcmp(content.data(), Bytes->Memory(), content.size()) == 0);
}

bool zolPublishFile(const std::string& Path, plat::TMemoryStream* Bytes, bool Replace, bool Durable) {
  const std::string target = plat::ToNativePath(Path);
  const std::string temp = target + "." + zolGetRandomFileName() + ".tmp";
  // The folder may be missing: made at start, unless the disk refused it then.
  if (const std::string folder = plat::ExtractFilePath(target); !folder.empty())
    plat::MakeFolder(folder);
  try {
    plat::TAutoFree<plat::TFileStream> out(plat::NewObject<plat::TFileStream>(temp, plat::fmCreate));
    out->WriteBuffer(Bytes->Memory(), Bytes->Size());
    if (Durable && ::fsync(out->Handle()) != 0) {
      const int error = errno;
      throw plat::EWriteError("Cannot write the file " + Path + ": " + std::strerror(error), error);
    }
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  int rc = Replace ? ::rename(temp.c_str(), target.c_str())
                   : ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  // File systems that cannot refuse to replace: a hard link can.
  if (rc != 0 && !Replace && (errno == EINVAL || errno == ENOSYS)) {
    rc = ::link(temp.c_str(), target.c_str());
    if (rc == 0)
      ::unlink(temp.c_str());
  }
  if (rc == 0)
    return true;
  const int error = errno;
  ::unlink(temp.c_str());
  if (error == EEXIST && !Replace)
    return false;
  throw plat::EWriteError("Cannot write the file " + Path + ": " + std::strerror(error), error);
}

std::string zolImageToURL(plat::TGraphic* SrcImage, bool ForceJpeg, bool ForceHash,
                          TZolTransparentOption ATransparent) {
  IZolResourceCache* cache = ZolResourceCache();
  std::string file;
  return zolImageToURL(cache && cache->UseGlobalImageCache(), SrcImage, file, ForceJpeg, ForceHash,
                       ATransparent);
}

std::string zolImageToURL(bool GlobalCache, plat::TGraphic* SrcImage, std::string& OutFile, bool ForceJpeg,
                          bool ForceHash, TZolTransparentOption ATransparent) {
  OutFile.clear();
  if (ForceHash || GlobalCache)
    return zolImageToHashURL(GlobalCache, SrcImage, OutFile, ForceJpeg, ATransparent);
  return zolCreateImageURL(false, SrcImage, OutFile, ForceJpeg, ATransparent);
}

std::string zolImageToHashURL(bool GlobalCache, plat::TGraphic* SrcImage, std::string& OutFile,
                              bool ForceJpeg, TZolTransparentOption ATransparent) {
  OutFile.clear();
  if (!cachable(SrcImage))
    return "";
  std::string file = zolImageToHash(SrcImage);
  const std::string url = createImageURL(GlobalCache, SrcImage, file, ForceJpeg, ATransparent, true);
  OutFile = file;
  return url;
}

namespace {

// NamedByContent: Filename is the hash of the picture's bytes, so that the name and the options
// decide the file.
std::string createImageURL(bool GlobalCache, plat::TGraphic* SrcImage, std::string& Filename, bool ForceJpeg,
                           TZolTransparentOption ATransparent, bool NamedByContent) {
  IZolResourceCache* cache = ZolResourceCache();
  if (!cache || !SrcImage || SrcImage->Empty())
    return "";
  const std::string folderUrl = GlobalCache ? cache->GetGlobalResourceCacheURL() : cache->GetLocalCacheURL();
  // A shared file named by its picture's content holds what the same options encode: found
  // once, it is found again by the picture's bytes and the options while it stays as written.
  std::string key;
  if (GlobalCache && NamedByContent && !Filename.empty()) {
    MemoryStream bytes(plat::NewObject<plat::TMemoryStream>());
    SrcImage->SaveToStream(bytes.get());
    if (bytes->Size() <= StoredPictures::kMaxBytes) {
      std::string url;
      key = cache->NewCacheFileUrl(true, cacheFileExt(SrcImage, ForceJpeg), Filename, "", url, false) + '\n' +
            std::to_string(int(ForceJpeg)) + '\n' + std::to_string(int(ATransparent)) + '\n' +
            SrcImage->ClassName() + '\n' +
            std::string(reinterpret_cast<const char*>(bytes->Memory()), size_t(bytes->Size()));
    }
  }
  if (!key.empty()) {
    if (std::optional<std::string> stored = storedPictures().find(key)) {
      Filename = *stored;
      return folderUrl + plat::ExtractFileName(Filename);
    }
  }
  CacheFile file = cacheFileOf(SrcImage, ForceJpeg, ATransparent);
  Filename = storeCacheFile(*cache, GlobalCache, file, Filename);
  if (!key.empty())
    storedPictures().add(key, Filename);
  return folderUrl + plat::ExtractFileName(Filename);
}

} // namespace

std::string zolCreateImageURL(bool GlobalCache, plat::TGraphic* SrcImage, std::string& Filename,
                              bool ForceJpeg, TZolTransparentOption ATransparent) {
  return createImageURL(GlobalCache, SrcImage, Filename, ForceJpeg, ATransparent, false);
}

std::string zolIconToURL(plat::TIcon* SrcIcon, const std::string& Filename) {
  if (!cachable(SrcIcon))
    return "";
  std::string file = Filename.empty() ? zolImageToHash(SrcIcon) : Filename;
  return createImageURL(true, SrcIcon, file, false, toAuto, Filename.empty());
}

void zolCreateCachePNGImage(const std::string& AFileName, plat::TGraphic* SrcImage,
                            TZolTransparentOption ATransparent) {
  if (!SrcImage || AFileName.empty())
    return;
  MemoryStream bytes(plat::NewObject<plat::TMemoryStream>());
  writeCachePng(bytes.get(), SrcImage, ATransparent);
  zolPublishFile(AFileName, bytes.get(), true);
}

plat::TColor zolGetTransparentColor(plat::TCanvas* ACanvas, int Width, int Height) {
  if (!ACanvas || Width <= 0 || Height <= 0)
    return -1;
  const plat::TColor corners[4] = {ACanvas->Pixel(0, 0), ACanvas->Pixel(Width - 1, 0),
                                   ACanvas->Pixel(0, Height - 1), ACanvas->Pixel(Width - 1, Height - 1)};
  int best = 0, bestCount = 0;
  for (int i = 0; i < 4; ++i) {
    int count = 0;
    for (plat::TColor c : corners)
      count += c == corners[i] ? 1 : 0;
    if (count == 4)
      return corners[i];
    if (count > bestCount) {
      best = i;
      bestCount = count;
    }
  }
  return corners[best];
}

bool zolIsPNG(plat::TGraphic* Src) {
  return Src && (Src->Is<plat::TPngImage>() ||
                 plat::AnsiLowerCase(Src->ClassName()).find("png") != std::string::npos);
}

std::string zolStreamToHash(plat::TMemoryStream* Src) {
  if (!Src)
    return "__nil";
  const uint8_t* memory = Src->Memory();
  const uint64_t blocks = uint64_t(Src->Size()) / 8;
  uint64_t sum64 = 0;
  uint32_t sum32 = 0;
  for (uint64_t i = 0; i < blocks; ++i) {
    uint64_t block = 0;
    for (int b = 7; b >= 0; --b)
      block = (block << 8) | memory[i * 8 + uint64_t(b)];
    sum64 += block;
    sum32 += (uint32_t(block) ^ uint32_t(i)) + (uint32_t(block >> 32) ^ uint32_t(i));
  }
  char text[32];
  std::snprintf(text, sizeof text, "__%016llX%08X", static_cast<unsigned long long>(sum64), unsigned(sum32));
  return text;
}

std::string zolFileStreamToHash(const std::string& Src) {
  MemoryStream bytes(plat::NewObject<plat::TMemoryStream>());
  bytes->LoadFromFile(Src);
  return zolStreamToHash(bytes.get());
}

std::string zolImageToHash(plat::TGraphic* SrcImage) {
  if (!SrcImage)
    return "__nil";
  MemoryStream bytes(plat::NewObject<plat::TMemoryStream>());
  SrcImage->SaveToStream(bytes.get());
  return zolStreamToHash(bytes.get());
}

} // namespace zol
