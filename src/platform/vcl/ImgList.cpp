/*
 * Keeps a list of same-sized images with alpha and tells listeners when it changes. Add, AddMasked
 * and AddIcon first settle the alpha of the source pixels, then addPieces cuts the source into
 * Width-wide pieces and appends them all at once. Every change ends in changed(), which fires
 * OnChange and then each registered TChangeLink. Links are not owned: the list and its links clear
 * each other's pointers when either is freed. A process-wide hook can take the place of
 * registration.
 */
#include "platform/vcl/ImgList.h"

#include "platform/rtti/Published.h"

#include <algorithm>

namespace plat {

// BkColor carries the colour type so that resources write colour constants by name.
PLAT_IMPLEMENT_PUBLISHED(TCustomImageList, TComponent) {
  P.Property("BkColor", &TCustomImageList::BkColor, &TCustomImageList::SetBkColor)
      .Type(TColorTypeInfo())
      .Default(clNone);
  P.Property("ColorDepth", &TCustomImageList::ColorDepth, &TCustomImageList::SetColorDepth).Default(cd24Bit);
  P.Property("DrawingStyle", &TCustomImageList::DrawingStyle, &TCustomImageList::SetDrawingStyle)
      .Default(dsNormal);
  P.Property("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight).Default(16);
  P.Property("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth).Default(16);
}

PLAT_IMPLEMENT_CLASS(TImageList, TCustomImageList)
PLAT_IMPLEMENT_CLASS(TChangeLink, TObject)

namespace {

uint32_t toPixelRGB(TColor Color) {
  const uint32_t c = uint32_t(ColorToRGB(Color));
  // Same swap as in TIcon::Assign: TColor 0x00BBGGRR to pixel 0x00RRGGBB.
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Held atomically, so exchange answers the previous hook in one step.
std::atomic<TImageListRegisterChangesProc> gRegisterChangesHook{nullptr};

} // namespace

void TChangeLink::Change() {
  if (OnChange)
    OnChange(FSender);
}

void TChangeLink::Destroy() {
  // Leaving the list first keeps it from holding a pointer to a freed link.
  if (FSender)
    FSender->UnRegisterChanges(this);
  TObject::Destroy();
}

void TCustomImageList::Create(TComponent* AOwner) {
  TComponent::Create(AOwner);
}

void TCustomImageList::Destroy() {
  // Links may outlive the list; clearing their sender keeps their Destroy from calling back into
  // it.
  for (TChangeLink* link : FLinks)
    link->SetSender(nullptr);
  FLinks.clear();
  TComponent::Destroy();
}

TImageListRegisterChangesProc TCustomImageList::SetRegisterChangesHook(TImageListRegisterChangesProc Value) {
  return gRegisterChangesHook.exchange(Value);
}

void TCustomImageList::RegisterChanges(TChangeLink* Value) {
  if (!Value)
    return;
  // With a hook set, FLinks is left untouched, so UnRegisterChanges will not find this link later.
  if (TImageListRegisterChangesProc hook = gRegisterChangesHook.load()) {
    hook(this, Value);
    return;
  }
  // A link already here is left as it is; a link registered with another list moves here.
  if (std::find(FLinks.begin(), FLinks.end(), Value) != FLinks.end())
    return;
  if (Value->Sender())
    Value->Sender()->UnRegisterChanges(Value);
  Value->SetSender(this);
  FLinks.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
  const auto it = std::find(FLinks.begin(), FLinks.end(), Value);
  if (it == FLinks.end())
    return;
  FLinks.erase(it);
  Value->SetSender(nullptr);
}

void TCustomImageList::changed() {
  if (OnChange)
    OnChange(this);
  // A link may unregister itself from its handler.
  const std::vector<TChangeLink*> links = FLinks;
  // Iterating over a copy, and skipping links that are no longer in FLinks, lets a handler
  // unregister itself or others while the loop runs.
  for (TChangeLink* link : links)
    if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end())
      link->Change();
}

void TCustomImageList::SetWidth(int Value) {
  if (Value < 1 || Value > 65536)
    throw EInvalidOperation("Invalid image size");
  // Setting the same size keeps the images.
  if (Value != FWidth) {
    FWidth = Value;
    Clear();
  }
}

void TCustomImageList::SetHeight(int Value) {
  if (Value < 1 || Value > 65536)
    throw EInvalidOperation("Invalid image size");
  if (Value != FHeight) {
    FHeight = Value;
    Clear();
  }
}

void TCustomImageList::SetColorDepth(TColorDepth Value) {
  // No comparison with the old value: setting it again still notifies; images already added are
  // not converted.
  FColorDepth = Value;
  changed();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle Value) {
  FDrawingStyle = Value;
  changed();
}

void TCustomImageList::SetBkColor(TColor Value) {
  FBkColor = Value;
  changed();
}

void TCustomImageList::check(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EInvalidOperation("Invalid image list index " + std::to_string(Index));
}

const TPixelImage& TCustomImageList::Image(int Index) const {
  check(Index);
  return FImages[size_t(Index)];
}

int TCustomImageList::addPieces(const TPixelImage& Source) {
  if (Source.Empty())
    return -1;
  // Example: a 40-wide source with Width 16 makes 2 pieces and drops the last 8 columns; a 10-wide
  // source makes 1 piece whose columns 10 to 15 stay 0, fully transparent.
  const int pieces = std::max(1, Source.Width / FWidth);
  // Computed in 64 bits so the product cannot overflow int.
  if (int64_t(pieces) * FWidth * FHeight > kMaxGraphicPixels)
    throw EInvalidGraphic("Too many images to add at once");
  // Built apart first, so that a failure leaves the list as it was.
  std::vector<TPixelImage> added(static_cast<size_t>(pieces));
  for (int i = 0; i < pieces; ++i) {
    TPixelImage& piece = added[size_t(i)];
    piece.SetSize(FWidth, FHeight, 0);
    piece.HasAlpha = true;
    // Rows below a shorter source also stay 0.
    for (int y = 0; y < std::min(FHeight, Source.Height); ++y)
      for (int x = 0; x < FWidth && i * FWidth + x < Source.Width; ++x) {
        uint32_t p = Source.At(i * FWidth + x, y);
        if (FColorDepth != cd32Bit)
          p = (p >> 24) >= 128 ? (p | 0xFF000000u) : (p & 0x00FFFFFFu);
        piece.At(x, y) = p;
      }
  }
  // The first new index is taken before appending, so it is the old Count.
  const int first = Count();
  for (TPixelImage& piece : added)
    FImages.push_back(std::move(piece));
  changed();
  return first;
}

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
  if (!Image)
    return -1;
  TPixelImage source = Image->Image();
  // Only a 32-bit bitmap that has alpha keeps it; any other is made opaque first.
  const bool alpha = Image->PixelFormat() == pf32bit && source.HasAlpha;
  for (int y = 0; y < source.Height; ++y)
    for (int x = 0; x < source.Width; ++x) {
      uint32_t& p = source.At(x, y);
      if (!alpha)
        p |= 0xFF000000u;
      // A mask pixel of pure white clears the image pixel; parts of the image outside a smaller
      // mask keep their alpha.
      if (Mask && x < Mask->Width() && y < Mask->Height() &&
          (Mask->Image().At(x, y) & 0x00FFFFFFu) == 0xFFFFFFu)
        p &= 0x00FFFFFFu;
    }
  return addPieces(source);
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  if (!Image)
    return -1;
  TPixelImage source = Image->Image();
  // Checked here because the bottom-left pixel read below needs at least one pixel.
  if (source.Empty())
    return -1;
  const uint32_t key =
      MaskColor == clDefault ? source.At(0, source.Height - 1) & 0x00FFFFFFu : toPixelRGB(MaskColor);
  for (uint32_t& p : source.Pixels)
    p = (p & 0x00FFFFFFu) == key ? (p & 0x00FFFFFFu) : (p | 0xFF000000u);
  return addPieces(source);
}

int TCustomImageList::AddIcon(TIcon* Image) {
  if (!Image)
    return -1;
  // The icon's decoded alpha is used as it is.
  return addPieces(Image->Image());
}

void TCustomImageList::GetIcon(int Index, TIcon* Image) const {
  check(Index);
  Image->SetImage(FImages[size_t(Index)]);
}

void TCustomImageList::GetBitmap(int Index, TBitmap* Image) const {
  check(Index);
  Image->SetImage(FImages[size_t(Index)]);
}

void TCustomImageList::Delete(int Index) {
  check(Index);
  FImages.erase(FImages.begin() + Index);
  changed();
}

void TCustomImageList::Clear() {
  FImages.clear();
  changed();
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index) const {
  check(Index);
  // The rectangle is the list's size, which every stored image has, so DrawPixels copies them
  // without scaling.
  const TRect r = Rect(X, Y, X + FWidth, Y + FHeight);
  // The brush is set for the fill and then put back, so the caller's brush settings survive the
  // draw.
  if (FBkColor != clNone && FDrawingStyle != dsTransparent) {
    const TColor old = Canvas->Brush()->Color();
    const TBrushStyle oldStyle = Canvas->Brush()->Style();
    Canvas->Brush()->SetColor(FBkColor);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->FillRect(r);
    Canvas->Brush()->SetColor(old);
    Canvas->Brush()->SetStyle(oldStyle);
  }
  // Blends by each image's alpha.
  Canvas->DrawPixels(r, FImages[size_t(Index)], true);
}

void TCustomImageList::Assign(TPersistent* Source) {
  if (auto* list = ObjectAs<TCustomImageList>(Source)) {
    FWidth = list->FWidth;
    FHeight = list->FHeight;
    FColorDepth = list->FColorDepth;
    FDrawingStyle = list->FDrawingStyle;
    FBkColor = list->FBkColor;
    // Images and settings are copied but not the links; changed() notifies this list's own links.
    FImages = list->FImages;
    changed();
    return;
  }
  // Anything other than an image list goes to the base class.
  TComponent::Assign(Source);
}

} // namespace plat
