#pragma once
// The image list of the web controls. A control never sends picture data itself: it asks the
// list for an image by index and gets a CSS icon class or the URL of a cache file the server
// serves. Each image is written as an icon file (".ico") when it is added; the PNG and bitmap
// forms are made from that file when first asked for. With the global cache (the default) the
// files go to the server's shared resource cache, named by their content, so one picture added
// by many sessions is one file; otherwise each list has a folder of its own in the session's
// cache and names its files by position.
#include "components/zolGUIClasses.h"
#include "components/zolGUICoreInterfaces.h"
#include "components/zolGUITypes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Icon.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/PngImage.h"

#include <vector>

namespace zol {

// One image of the list: the base name of its cache files, or a CSS icon class.
class TNativeImageRecord : public plat::TObject {
  PLAT_CLASS(TNativeImageRecord, plat::TObject)
public:
  virtual void Create() {}
  TZolImageType ImageType() const { return FImageType; }
  void SetImageType(TZolImageType Value) { FImageType = Value; }
  plat::TGraphic* Graphic() const { return FImage; }
  plat::TMemoryStream* MemoryImage() const { return FMemoryImage; }
  plat::TColor TransparentColor() const { return FTransparentColor; }
  // A bitmap picture becomes transparent with Value as its transparent colour; clNone makes it
  // opaque.
  void SetTransparentColor(plat::TColor Value);
  const String& FileName() const { return FFileName; }
  void SetFileName(const String& Value) { FFileName = Value; }
  const String& IconCls() const { return FIconCls; }
  void SetIconCls(const String& Value) { FIconCls = Value; }
  TZolIconFontFamily IconFontFamily() const { return FIconFontFamily; }
  void SetIconFontFamily(TZolIconFontFamily Value) { FIconFontFamily = Value; }

  // Frees the picture and the memory stream.
  void FreeImages();

protected:
  void Destroy() override;

private:
  friend class TZolCustomImageList;
  TZolImageType FImageType = TZolImageUnknown;
  plat::TGraphic* FImage = nullptr;            // owned
  plat::TMemoryStream* FMemoryImage = nullptr; // owned
  plat::TColor FTransparentColor = plat::clNone;
  String FFileName;
  String FIconCls;
  TZolIconFontFamily FIconFontFamily = zicoPictos;
};

class TZolCustomImageList : public TZolComponent, public IZolImageList {
  PLAT_CLASS(TZolCustomImageList, TZolComponent)
public:
  void Create(plat::TComponent* AOwner) override;

  bool UseGlobalCache() const { return FUseGlobalCache; }
  void SetUseGlobalCache(bool Value) { FUseGlobalCache = Value; }
  TZolDefaultOutputFormat DefaultOutputFormat() const { return FDefaultOutputFormat; }
  void SetDefaultOutputFormat(TZolDefaultOutputFormat Value) { FDefaultOutputFormat = Value; }
  int32_t Width() { return GetWidth(); }
  int32_t Height() { return GetHeight(); }
  int32_t Count() { return GetCount(); }
  plat::TDrawingStyle DrawingStyle() { return GetDrawingStyle(); }
  // The entry of image Index; EListError outside the entries.
  TNativeImageRecord* Images(int32_t Index) const;

  // IZolImageList
  int32_t GetWidth() override { return FWidth; }
  void SetWidth(int32_t Value) override { FWidth = Value; }
  int32_t GetHeight() override { return FHeight; }
  void SetHeight(int32_t Value) override { FHeight = Value; }
  plat::TDrawingStyle GetDrawingStyle() override { return FDrawingStyle; }
  void SetDrawingStyle(plat::TDrawingStyle Value) override { FDrawingStyle = Value; }
  int32_t GetCount() override;
  // Loads Icon from the image's icon file; false without an icon or a file.
  bool GetIcon(int32_t Index, plat::TIcon* Icon) override;
  // Bitmap takes the icon's size, filled with Background (clNone: transparent) under the icon;
  // false without a bitmap or a file.
  bool GetBitmap(int32_t Index, plat::TBitmap* Bitmap, plat::TColor Background) override;
  virtual bool GetPng(int32_t Index, plat::TPngImage* Png);
  // The image stretched to Width x Height at (X, Y).
  void Draw(plat::TCanvas* Canvas, int32_t X, int32_t Y, int32_t Index, bool Enabled) override;

  // Each answers the new image's index; -1 when there was nothing to add. Bitmaps are fitted to
  // the list's size: cropped when larger, padded with transparency when smaller (a bitmap at
  // least twice as wide adds its first Width-wide piece).
  virtual int32_t Add(plat::TBitmap* Image, plat::TBitmap* Mask);
  virtual int32_t AddMasked(plat::TBitmap* Image, plat::TColor MaskColor);
  virtual int32_t AddIcon(plat::TIcon* Icon);
  // Copies the file as it is (whatever its format) into the cache; -1 for a missing file or a
  // failed copy.
  virtual int32_t AddIconFile(const String& FileName);

  // URLs of the image's cache files; the server's blank image at or past Count, for an icon
  // class, or when the file is not there. A negative index is EListError.
  virtual String GetImageBitmapUrl(int32_t Index);
  virtual String GetImageIconUrl(int32_t Index);
  virtual String GetImagePngUrl(int32_t Index);
  String GetImageDefaultUrl(int32_t Index) override;

  // The icon class of an icon-class entry (Family gets its font); empty for any other.
  String GetIconCls(int32_t Index, TZolIconFontFamily& Family);
  String GetImageIconCls(int32_t Index) override;

  // From a platform image list: its size and its images. Another image list changes nothing.
  void Assign(plat::TPersistent* Source) override;

  // The cache folder (with its trailing delimiter) and its URL (with its trailing "/"), chosen
  // on first need: the shared resource cache, or a new folder in the session's cache.
  String CacheFolder();
  String CacheFolderUrl();

protected:
  void Destroy() override;
  void WebDestroy() override;

  void ClearImages();
  // Hands a private cache folder to the server for erasing, unless the session is terminating.
  void CleanCache();
  // A temporary platform list of the list's size, 32 bits; the caller frees it.
  plat::TCustomImageList* InitImageList();
  void RefreshCache(plat::TCustomImageList* List);
  // Writes the icon file of an image added at Index; Name gets its base name (empty without an
  // icon). Raises when the file cannot be written.
  void SaveToCache(plat::TIcon* Icon, int32_t Index, String& Name);
  void SaveToCache(plat::TCustomImageList* List, int32_t Index, String& Name, int32_t ImageIndex);

private:
  // The icon file of entry Index, raising EListError for an index outside the entries.
  String iconFile(int32_t Index) const;
  // The entry of a URL getter: null at or past the entries and for icon classes.
  TNativeImageRecord* fileEntry(int32_t Index) const;
  // Stores Bytes as an icon file named Base (the global cache: a file of that name with other
  // bytes moves this one to Base + "_1", "_2" ...); answers the name used.
  String storeIcon(plat::TMemoryStream* Bytes, const String& Base);
  int32_t addEntry(const String& FileName);
  // Appends image 0 of List, which answered Added when it was given the picture.
  int32_t addFirstOf(plat::TCustomImageList* List, int32_t Added);
  // The image as a transparent 32-bit bitmap; null when there is none or it cannot be read.
  plat::TBitmap* transparentBitmap(int32_t Index);
  // The same, also null when the icon file cannot be read.
  plat::TBitmap* readableBitmap(int32_t Index);
  String blankImage() const;

  std::vector<TNativeImageRecord*> FImages; // owned
  int32_t FWidth = 16;
  int32_t FHeight = 16;
  String FCacheFolderUrl;
  String FCacheFolder;
  plat::TDrawingStyle FDrawingStyle = plat::dsTransparent;
  TZolDefaultOutputFormat FDefaultOutputFormat = toIco;
  bool FUseGlobalCache = true;
};

// The temporary platform list the image list adds through.
class TXImageList : public plat::TCustomImageList {
  PLAT_CLASS(TXImageList, plat::TCustomImageList)
};

// What this unit puts in place of the platform image lists' change registration while it runs:
// in web mode they register no change links.
class TZolImageListAdapter {
public:
  static void X_RegisterChanges(plat::TCustomImageList* List, plat::TChangeLink* Link);
};

void initializeZolImageList();
void finalizeZolImageList();

} // namespace zol
