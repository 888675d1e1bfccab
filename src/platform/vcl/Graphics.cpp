/*
 * Implements the drawing objects, the canvas, graphics and the picture container on top of
 * TPixelImage, whose pixels this code packs as 0xAARRGGBB, while TColor keeps red in its low byte.
 * A canvas draws only into an image it is handed; a bitmap hands over its own. The brush and pen
 * supply fill and outline colours, and each drawing call ends in a single OnChange. TGraphic holds
 * the decoded image and its streaming. TBitmap adds pixel format, a transparent colour and BMP
 * coding. TPicture owns one graphic of any known kind, chooses its class by file signature or by
 * stored class name, and forwards its changes.
 */
#include "platform/vcl/Graphics.h"

#include "platform/streaming/Filer.h"
#include "platform/vcl/BmpCodec.h"
#include "platform/vcl/GifImage.h"
#include "platform/vcl/Icon.h"
#include "platform/vcl/JpegImage.h"
#include "platform/vcl/PngImage.h"

#include <algorithm>
#include <cstring>

namespace plat {

PTypeInfo TColorTypeInfo() {
  static const TTypeInfo info = IntegerTypeInfo("TColor");
  // Registered with the record's first use, so that every reader and writer of a colour
  // property finds the names without a registration call of its own.
  static const bool registered = (RegisterIntegerConsts(&info, &IdentToColor, &ColorToIdent), true);
  (void)registered;
  return &info;
}

namespace {

uint32_t toPixel(TColor Color) {
  const uint32_t c = uint32_t(ColorToRGB(Color));
  // Swaps the outer bytes and makes the pixel opaque, so the colour 0x00336699 becomes the pixel
  // 0xFF996633.
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

TColor toColor(uint32_t Pixel) {
  // The inverse of toPixel, dropping alpha, so 0xFF996633 gives back 0x00336699.
  return TColor(((Pixel & 0xFF) << 16) | (Pixel & 0xFF00) | ((Pixel >> 16) & 0xFF));
}

// Straight (not premultiplied) source-over.
uint32_t blend(uint32_t Dst, uint32_t Src, unsigned Opacity) {
  // The source alpha is scaled by Opacity with rounding. For example, alpha 255 at opacity 128
  // gives (32640 + 127) / 255 = 128.
  const unsigned sa = ((Src >> 24) * Opacity + 127) / 255;
  if (sa == 255)
    return Src;
  if (sa == 0)
    return Dst;
  const unsigned da = Dst >> 24;
  // With an opaque destination and sa = 128, dw = 255 * 127 / 255 = 127, so oa = 255 and the
  // result stays opaque.
  const unsigned dw = da * (255 - sa) / 255; // what the destination still shows
  const unsigned oa = sa + dw;
  uint32_t out = oa << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const unsigned s = (Src >> shift) & 0xFF;
    const unsigned d = (Dst >> shift) & 0xFF;
    // Each channel is the alpha-weighted average, rounded. oa cannot be 0 here, because sa is at
    // least 1 on this path.
    out |= ((s * sa + d * dw + oa / 2) / oa) << shift;
  }
  return out;
}

} // namespace

// --- TGraphicsObject, TBrush, TPen ---

PLAT_IMPLEMENT_CLASS(TGraphicsObject, TPersistent)
PLAT_IMPLEMENT_CLASS(TBrush, TGraphicsObject)
PLAT_IMPLEMENT_CLASS(TPen, TGraphicsObject)

void TGraphicsObject::Changed() {
  if (OnChange)
    OnChange(this);
}

void TBrush::SetColor(TColor Value) {
  if (Value != FColor) {
    FColor = Value;
    Changed();
  }
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (Value != FStyle) {
    FStyle = Value;
    Changed();
  }
}

void TBrush::Assign(TPersistent* Source) {
  if (auto* brush = ObjectAs<TBrush>(Source)) {
    FColor = brush->FColor;
    FStyle = brush->FStyle;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TPen::SetColor(TColor Value) {
  if (Value != FColor) {
    FColor = Value;
    Changed();
  }
}

void TPen::SetWidth(int Value) {
  // Widths below 1 become 1, so a pen always draws.
  Value = std::max(Value, 1);
  if (Value != FWidth) {
    FWidth = Value;
    Changed();
  }
}

void TPen::Assign(TPersistent* Source) {
  if (auto* pen = ObjectAs<TPen>(Source)) {
    FColor = pen->FColor;
    FWidth = pen->FWidth;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

// --- TCanvas ---

PLAT_IMPLEMENT_CLASS(TCanvas, TPersistent)

void TCanvas::Create() {
  FBrush = NewObject<TBrush>();
  FPen = NewObject<TPen>();
}

void TCanvas::Destroy() {
  FreeAndNil(FPen);
  FreeAndNil(FBrush);
  TPersistent::Destroy();
}

TPixelImage& TCanvas::pixels() const {
  // Every drawing call starts here, so a canvas without an image throws before it changes
  // anything.
  if (!FImage)
    throw EInvalidOperation("Canvas does not allow drawing");
  return *FImage;
}

void TCanvas::changed() {
  if (OnChange)
    OnChange(this);
}

TColor TCanvas::Pixel(int X, int Y) const {
  const TPixelImage& image = pixels();
  if (X < 0 || Y < 0 || X >= image.Width || Y >= image.Height)
    return clNone;
  return toColor(image.At(X, Y));
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
  TPixelImage& image = pixels();
  if (X < 0 || Y < 0 || X >= image.Width || Y >= image.Height)
    return;
  image.At(X, Y) = toPixel(Color);
  changed();
}

void TCanvas::fill(const TRect& R, TColor Color) {
  TPixelImage& image = pixels();
  // Clips to the image. A rectangle wholly outside it leaves empty ranges, and the loops do
  // nothing. fill never notifies; its callers do, once.
  const int left = std::max(R.Left, 0), right = std::min(R.Right, image.Width);
  const int top = std::max(R.Top, 0), bottom = std::min(R.Bottom, image.Height);
  const uint32_t p = toPixel(Color);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      image.At(x, y) = p;
}

void TCanvas::FillRect(const TRect& R) {
  // Called only for its check, so an imageless canvas throws even when the brush is clear.
  pixels();
  if (FBrush->Style() == bsClear)
    return;
  fill(R, FBrush->Color());
  changed();
}

void TCanvas::FrameRect(const TRect& R) {
  pixels();
  if (R.Width() <= 0 || R.Height() <= 0)
    return;
  // FrameRect draws a one-pixel border in the brush colour, not the pen colour.
  const TColor c = FBrush->Color();
  fill(Rect(R.Left, R.Top, R.Right, R.Top + 1), c);
  fill(Rect(R.Left, R.Bottom - 1, R.Right, R.Bottom), c);
  fill(Rect(R.Left, R.Top, R.Left + 1, R.Bottom), c);
  fill(Rect(R.Right - 1, R.Top, R.Right, R.Bottom), c);
  changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  pixels();
  if (X2 <= X1 || Y2 <= Y1)
    return;
  // The band is capped at half of each side, rounded up. For X2 - X1 = 10, Y2 - Y1 = 4 and pen
  // width 3, w = min(3, 5, 2) = 2, and the interior is then empty.
  const int w = std::min({FPen->Width(), (X2 - X1 + 1) / 2, (Y2 - Y1 + 1) / 2});
  // The interior is filled before the border, so the pen's bands lie on top.
  if (FBrush->Style() != bsClear)
    fill(Rect(X1 + w, Y1 + w, X2 - w, Y2 - w), FBrush->Color());
  const TColor c = FPen->Color();
  fill(Rect(X1, Y1, X2, Y1 + w), c);
  fill(Rect(X1, Y2 - w, X2, Y2), c);
  fill(Rect(X1, Y1, X1 + w, Y2), c);
  fill(Rect(X2 - w, Y1, X2, Y2), c);
  changed();
}

void TCanvas::DrawPixels(const TRect& R, const TPixelImage& Source, bool Blend, TColor Key, uint8_t Opacity) {
  TPixelImage& image = pixels();
  if (Source.Empty() || R.Width() <= 0 || R.Height() <= 0)
    return;
  // The key compares RGB only, ignoring alpha. clNone turns keying off.
  const uint32_t key = Key == clNone ? 0 : toPixel(Key) & 0x00FFFFFFu;
  const int left = std::max(R.Left, 0), right = std::min(R.Right, image.Width);
  const int top = std::max(R.Top, 0), bottom = std::min(R.Bottom, image.Height);
  for (int y = top; y < bottom; ++y) {
    // Nearest-neighbour scaling. With R 20 wide and a source 10 wide, x - R.Left = 7 picks source
    // column 7 * 10 / 20 = 3.
    const int sy = int(int64_t(y - R.Top) * Source.Height / R.Height());
    for (int x = left; x < right; ++x) {
      const int sx = int(int64_t(x - R.Left) * Source.Width / R.Width());
      const uint32_t s = Source.At(sx, sy);
      if (Key != clNone && (s & 0x00FFFFFFu) == key)
        continue;
      uint32_t& d = image.At(x, y);
      // Without Blend the source is forced opaque. Then full opacity is a plain copy, and a lower
      // opacity fades that opaque pixel. With Blend the source's own alpha is used.
      d = Blend || Opacity != 255 ? blend(d, Blend ? s : s | 0xFF000000u, Opacity) : s | 0xFF000000u;
    }
  }
  changed();
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic, uint8_t Opacity) {
  // Draws at the graphic's own size; StretchDraw below always draws at full opacity.
  if (Graphic && !Graphic->Empty())
    Graphic->Draw(this, Rect(X, Y, X + Graphic->Width(), Y + Graphic->Height()), Opacity);
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
  if (Graphic && !Graphic->Empty())
    Graphic->Draw(this, R, 255);
}

// --- TGraphic ---

PLAT_IMPLEMENT_CLASS(TGraphic, TPersistent)

void TGraphic::SetTransparent(bool Value) {
  if (Value != FTransparent) {
    FTransparent = Value;
    Changed();
  }
}

void TGraphic::Changed() {
  // Every change sets FModified, whoever triggers it.
  FModified = true;
  if (OnChange)
    OnChange(this);
}

void TGraphic::SetImage(const TPixelImage& Image) {
  FImage = Image;
  Changed();
}

void TGraphic::Draw(TCanvas* ACanvas, const TRect& R, uint8_t Opacity) {
  // The base graphic blends with its alpha only when Transparent is set.
  ACanvas->DrawPixels(R, FImage, FTransparent, clNone, Opacity);
}

void TGraphic::LoadFromFile(const String& FileName) {
  TAutoFree<TFileStream> stream(NewObject<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite));
  LoadFromStream(stream.get());
}

void TGraphic::SaveToFile(const String& FileName) {
  TAutoFree<TFileStream> stream(NewObject<TFileStream>(FileName, fmCreate));
  SaveToStream(stream.get());
}

void TGraphic::DefineProperties(TFiler* Filer) {
  // The last argument tells the filer to write Data only when the graphic is not empty.
  Filer->DefineBinaryProperty(
      "Data", [this](TStream* s) { ReadData(s); }, [this](TStream* s) { WriteData(s); }, !Empty());
}

// --- TBitmap ---

PLAT_IMPLEMENT_CLASS(TBitmap, TGraphic)

void TBitmap::Create() {
  TGraphic::Create();
  FCanvas = NewObject<TCanvas>();
  // The canvas draws straight into this bitmap's FImage, and Destroy frees the canvas before the
  // base destructor runs.
  FCanvas->FImage = &FImage;
  FCanvas->OnChange = TNotifyEvent(this, &TBitmap::canvasChanged);
}

void TBitmap::Destroy() {
  FreeAndNil(FCanvas);
  TGraphic::Destroy();
}

void TBitmap::canvasChanged(TObject*) {
  // Unless the bitmap is 32-bit, every canvas change forces all pixels opaque again.
  if (FPixelFormat != pf32bit)
    for (uint32_t& p : FImage.Pixels)
      p |= 0xFF000000u;
  Changed();
}

void TBitmap::SetSize(int AWidth, int AHeight) {
  if (AWidth < 0 || AHeight < 0)
    throw EInvalidGraphic("Bitmap size " + std::to_string(AWidth) + " x " + std::to_string(AHeight) +
                          " is out of range");
  if (AWidth == FImage.Width && AHeight == FImage.Height)
    return;
  TPixelImage resized;
  // New area is opaque white, and the overlapping top-left part keeps its old pixels.
  resized.SetSize(AWidth, AHeight, 0xFFFFFFFFu);
  resized.HasAlpha = FImage.HasAlpha;
  for (int y = 0; y < std::min(AHeight, FImage.Height); ++y)
    for (int x = 0; x < std::min(AWidth, FImage.Width); ++x)
      resized.At(x, y) = FImage.At(x, y);
  FImage = std::move(resized);
  Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  // pfDevice maps to pf24bit; any other format outside 24 or 32 bits throws.
  if (Value == pfDevice)
    Value = pf24bit;
  if (Value != pf24bit && Value != pf32bit)
    throw EInvalidGraphicOperation("Bitmaps hold 24 or 32 bits per pixel");
  if (Value == FPixelFormat)
    return;
  FPixelFormat = Value;
  if (Value == pf24bit) {
    // Going to 24 bits discards alpha for good by making every pixel opaque.
    for (uint32_t& p : FImage.Pixels)
      p |= 0xFF000000u;
    FImage.HasAlpha = false;
  }
  Changed();
}

TColor TBitmap::TransparentColor() const {
  // In automatic mode, or with a fixed clDefault, the colour comes from the bottom-left pixel,
  // column 0 of the last row.
  if (FTransparentMode == tmFixed && FTransparentColor != clDefault)
    return FTransparentColor;
  if (FImage.Empty())
    return clDefault;
  return toColor(FImage.At(0, FImage.Height - 1));
}

void TBitmap::SetTransparentColor(TColor Value) {
  FTransparentColor = Value;
  // Setting clDefault returns the bitmap to automatic mode; any other colour fixes it.
  FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  FTransparentMode = Value;
  Changed();
}

uint32_t* TBitmap::ScanLine(int Y) {
  if (Y < 0 || Y >= FImage.Height)
    throw EInvalidGraphicOperation("Scan line index out of range");
  return &FImage.At(0, Y);
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& R, uint8_t Opacity) {
  // Opaque bitmaps copy. Transparent 32-bit bitmaps with alpha blend. Other transparent bitmaps
  // key out TransparentColor.
  if (!FTransparent)
    ACanvas->DrawPixels(R, FImage, false, clNone, Opacity);
  else if (FPixelFormat == pf32bit && FImage.HasAlpha)
    ACanvas->DrawPixels(R, FImage, true, clNone, Opacity);
  else
    ACanvas->DrawPixels(R, FImage, false, TransparentColor(), Opacity);
}

void TBitmap::loadBytes(const uint8_t* Data, size_t Size) {
  int bitCount = 0;
  TPixelImage image = DecodeBmp(Data, Size, &bitCount);
  FImage = std::move(image);
  // A 32-bit BMP becomes pf32bit; any other bit count is held as 24-bit.
  FPixelFormat = bitCount == 32 ? pf32bit : pf24bit;
  Changed();
}

void TBitmap::LoadFromStream(TStream* Stream) {
  const TBytes bytes = ReadRestOfStream(Stream);
  loadBytes(bytes.data(), bytes.size());
}

void TBitmap::SetImage(const TPixelImage& Image) {
  if (Image.HasAlpha)
    FPixelFormat = pf32bit;
  FImage = Image;
  if (FPixelFormat != pf32bit)
    for (uint32_t& p : FImage.Pixels)
      p |= 0xFF000000u;
  Changed();
}

void TBitmap::SaveToStream(TStream* Stream) {
  const TBytes bytes = EncodeBmp(FImage, FPixelFormat == pf32bit ? 32 : 24);
  Stream->WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

void TBitmap::ReadData(TStream* Stream) {
  uint8_t length[4];
  if (Stream->Read(length, 4) != 4)
    throw EInvalidGraphic("Bitmap data is cut short");
  // A four-byte little-endian length comes first, so bytes 10 00 00 00 mean 16. It is checked
  // against the bytes left in the stream before anything is allocated.
  const uint32_t size = uint32_t(length[0]) | (uint32_t(length[1]) << 8) | (uint32_t(length[2]) << 16) |
                        (uint32_t(length[3]) << 24);
  if (int64_t(size) > Stream->Size() - Stream->Position())
    throw EInvalidGraphic("Bitmap data is cut short");
  TBytes bytes(size);
  if (size)
    Stream->ReadBuffer(bytes.data(), size);
  loadBytes(bytes.data(), bytes.size());
}

void TBitmap::WriteData(TStream* Stream) {
  const TBytes bytes = EncodeBmp(FImage, FPixelFormat == pf32bit ? 32 : 24);
  const uint32_t size = uint32_t(bytes.size());
  // The same little-endian length prefix that ReadData expects.
  const uint8_t length[4] = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
  Stream->WriteBuffer(length, 4);
  Stream->WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

void TBitmap::Assign(TPersistent* Source) {
  if (auto* bitmap = ObjectAs<TBitmap>(Source)) {
    FImage = bitmap->FImage;
    FPixelFormat = bitmap->FPixelFormat;
    FTransparent = bitmap->FTransparent;
    FTransparentColor = bitmap->FTransparentColor;
    FTransparentMode = bitmap->FTransparentMode;
    Changed();
    return;
  }
  if (auto* graphic = ObjectAs<TGraphic>(Source)) {
    FImage = graphic->Image();
    // Another kind of graphic becomes 32-bit so that its alpha survives; its transparent colour
    // and mode stay as they were.
    FPixelFormat = pf32bit;
    FTransparent = graphic->Transparent();
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

// --- TPicture ---

PLAT_IMPLEMENT_CLASS(TPicture, TPersistent)

namespace {

// The kinds a picture knows, by class and by the first bytes of their files.
struct GraphicKind {
  TClass (*Class)();
  const char* Signature;
  size_t SignatureSize;
};
// LoadFromStream tries these in order, and the first signature that matches wins. No signature is
// longer than the 8 bytes that LoadFromStream peeks.
const GraphicKind kGraphicKinds[] = {
    {&TBitmap::StaticClass, "BM", 2},
    {&TPngImage::StaticClass, "\x89PNG\r\n\x1a\n", 8},
    {&TJPEGImage::StaticClass, "\xFF\xD8\xFF", 3},
    {&TGIFImage::StaticClass, "GIF8", 4},
    {&TIcon::StaticClass, "\0\0\1\0", 4},
};

TGraphic* newGraphic(TClass Class) {
  // Allocates an instance of the given class and runs its Create.
  return ConstructBy(NewInstanceOf<TGraphic>(Class), [](TGraphic* g) { g->Create(); });
}

} // namespace

void TPicture::Destroy() {
  FreeAndNil(FGraphic);
  TPersistent::Destroy();
}

void TPicture::graphicChanged(TObject*) {
  if (OnChange)
    OnChange(this);
}

void TPicture::take(TGraphic* NewGraphic) {
  // The new graphic is installed and hooked before the old one is freed. Either way OnChange fires
  // once, and the picture owns whatever it holds.
  TGraphic* old = FGraphic;
  FGraphic = NewGraphic;
  if (FGraphic)
    FGraphic->OnChange = TNotifyEvent(this, &TPicture::graphicChanged);
  if (old)
    old->Free();
  graphicChanged(this);
}

void TPicture::SetGraphic(TGraphic* Value) {
  if (!Value) {
    take(nullptr);
    return;
  }
  // The picture keeps a copy of the same class, so the caller still owns Value. The copy stays
  // under TAutoFree until take receives it.
  TAutoFree<TGraphic> copy(newGraphic(Value->ClassType()));
  copy->Assign(Value);
  take(copy.release());
}

TBitmap* TPicture::Bitmap() {
  // A graphic of another kind is converted into a new bitmap that replaces it. The returned bitmap
  // belongs to the picture.
  if (auto* bitmap = ObjectAs<TBitmap>(FGraphic))
    return bitmap;
  TAutoFree<TBitmap> bitmap(NewObject<TBitmap>());
  if (FGraphic)
    bitmap->Assign(FGraphic);
  take(bitmap.get());
  return bitmap.release();
}

void TPicture::LoadFromStream(TStream* Stream) {
  uint8_t head[8] = {};
  // Up to 8 bytes are peeked and the stream is rewound, so the chosen graphic reads from its first
  // byte. A shorter stream can match only the signatures that fit in what was read.
  const int64_t start = Stream->Position();
  const int64_t got = Stream->Read(head, sizeof head);
  Stream->SetPosition(start);
  for (const GraphicKind& kind : kGraphicKinds)
    if (got >= int64_t(kind.SignatureSize) && std::memcmp(head, kind.Signature, kind.SignatureSize) == 0) {
      TAutoFree<TGraphic> graphic(newGraphic(kind.Class()));
      graphic->LoadFromStream(Stream);
      take(graphic.release());
      return;
    }
  throw EInvalidGraphic("Unknown picture file format");
}

void TPicture::SaveToStream(TStream* Stream) {
  // An empty picture writes nothing.
  if (FGraphic)
    FGraphic->SaveToStream(Stream);
}

void TPicture::LoadFromFile(const String& FileName) {
  TAutoFree<TFileStream> stream(NewObject<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite));
  LoadFromStream(stream.get());
}

void TPicture::SaveToFile(const String& FileName) {
  TAutoFree<TFileStream> stream(NewObject<TFileStream>(FileName, fmCreate));
  SaveToStream(stream.get());
}

void TPicture::Assign(TPersistent* Source) {
  if (!Source) {
    SetGraphic(nullptr);
    return;
  }
  if (auto* picture = ObjectAs<TPicture>(Source)) {
    // Copies the source picture's graphic; a source holding none clears this picture.
    SetGraphic(picture->FGraphic);
    return;
  }
  if (auto* graphic = ObjectAs<TGraphic>(Source)) {
    SetGraphic(graphic);
    return;
  }
  TPersistent::Assign(Source);
}

void TPicture::DefineProperties(TFiler* Filer) {
  Filer->DefineBinaryProperty(
      "Data", [this](TStream* s) { readData(s); }, [this](TStream* s) { writeData(s); },
      FGraphic && !FGraphic->Empty());
}

void TPicture::readData(TStream* Stream) {
  // The format is one length byte, then the class name, then the graphic's own data. The name must
  // equal a known class name exactly.
  uint8_t length = 0;
  if (Stream->Read(&length, 1) != 1)
    throw EInvalidGraphic("Picture data is cut short");
  String name(length, '\0');
  if (length && Stream->Read(name.data(), length) != length)
    throw EInvalidGraphic("Picture data is cut short");
  for (const GraphicKind& kind : kGraphicKinds)
    if (name == kind.Class()->Name) {
      TAutoFree<TGraphic> graphic(newGraphic(kind.Class()));
      graphic->ReadData(Stream);
      take(graphic.release());
      return;
    }
  throw EInvalidGraphic("Unknown picture kind '" + name + "'");
}

void TPicture::writeData(TStream* Stream) {
  // writeData is reached only through DefineProperties, which writes Data only when FGraphic
  // exists and is not empty.
  const String name = FGraphic->ClassName();
  const uint8_t length = uint8_t(name.size());
  Stream->WriteBuffer(&length, 1);
  Stream->WriteBuffer(name.data(), length);
  FGraphic->WriteData(Stream);
}

} // namespace plat
