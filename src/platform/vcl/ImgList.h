#pragma once
// Image lists: pictures of one size, kept with their transparency, that controls draw by index.
// Each image is Width x Height pixels with alpha; a bitmap wider than Width adds one image per
// Width-wide piece.
#include "platform/rtl/Component.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Icon.h"

#include <atomic>
#include <vector>

namespace plat {

PLAT_ENUM(TColorDepth, cdDeviceDependent, cd4Bit, cd8Bit, cd16Bit, cd24Bit, cd32Bit)
PLAT_ENUM(TDrawingStyle, dsFocus, dsSelected, dsNormal, dsTransparent)

class TCustomImageList;

// Tells its owner when the image list it is registered with changes. Freeing the link ends the
// registration.
class TChangeLink : public TObject {
  PLAT_CLASS(TChangeLink, TObject)
public:
  virtual void Create() {}
  TCustomImageList* Sender() const { return FSender; }
  void SetSender(TCustomImageList* Value) { FSender = Value; }
  virtual void Change();
  TNotifyEvent OnChange;

protected:
  void Destroy() override;

private:
  TCustomImageList* FSender = nullptr;
};

// What RegisterChanges does instead of registering, when set.
using TImageListRegisterChangesProc = void (*)(TCustomImageList* List, TChangeLink* Link);

class TCustomImageList : public TComponent {
  PLAT_CLASS(TCustomImageList, TComponent)
public:
  void Create(TComponent* AOwner) override;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // A new size empties the list; EInvalidOperation for sizes below 1 or past 65536.
  void SetWidth(int Value);
  void SetHeight(int Value);
  TColorDepth ColorDepth() const { return FColorDepth; }
  // Below cd32Bit alpha is all or nothing.
  void SetColorDepth(TColorDepth Value);
  TDrawingStyle DrawingStyle() const { return FDrawingStyle; }
  void SetDrawingStyle(TDrawingStyle Value);
  // Filled behind an image when drawn (not with dsTransparent); clNone for none.
  TColor BkColor() const { return FBkColor; }
  void SetBkColor(TColor Value);
  int Count() const { return int(FImages.size()); }

  // Each answers the index of the first image added, -1 when the picture is empty. Mask, when
  // given, is transparent where it is white; without one a 32-bit bitmap keeps its alpha and any
  // other is opaque.
  int Add(TBitmap* Image, TBitmap* Mask);
  // Transparent where Image has MaskColor (clDefault: the colour of its bottom-left pixel).
  int AddMasked(TBitmap* Image, TColor MaskColor);
  int AddIcon(TIcon* Image);
  // EInvalidOperation for an index outside 0 .. Count - 1.
  void GetIcon(int Index, TIcon* Image) const;
  void GetBitmap(int Index, TBitmap* Image) const;
  void Delete(int Index);
  void Clear();
  void Draw(TCanvas* Canvas, int X, int Y, int Index) const;
  const TPixelImage& Image(int Index) const;

  void Assign(TPersistent* Source) override;

  // Link's OnChange runs after each change of the list, until it is unregistered or freed.
  void RegisterChanges(TChangeLink* Value);
  void UnRegisterChanges(TChangeLink* Value);
  // Replaces the registration of every image list; null restores it. Answers the previous one.
  static TImageListRegisterChangesProc SetRegisterChangesHook(TImageListRegisterChangesProc Value);

  TNotifyEvent OnChange;

protected:
  void Destroy() override;

private:
  void check(int Index) const;
  int addPieces(const TPixelImage& Source);
  void changed();

  int FWidth = 16;
  int FHeight = 16;
  TColorDepth FColorDepth = cd24Bit;
  TDrawingStyle FDrawingStyle = dsNormal;
  TColor FBkColor = clNone;
  std::vector<TPixelImage> FImages;
  std::vector<TChangeLink*> FLinks; // not owned
};

class TImageList : public TCustomImageList {
  PLAT_CLASS(TImageList, TCustomImageList)
};

} // namespace plat
