#pragma once
// Pictures and drawing without a display: a canvas draws into a 32-bit pixel buffer, a graphic
// holds one picture decoded into such a buffer, and a bitmap is both. Colours as settings hold
// them: 0x00BBGGRR, or a system colour (Colors.h).
#include "platform/rtl/Component.h"
#include "platform/rtl/Event.h"
#include "platform/rtti/TypInfo.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/PixelImage.h"
#include "platform/vcl/Types.h"

#include <cstdint>

namespace plat {

// The type of colour properties, so that resources name it as the platform does and write
// colour constants by name.
PTypeInfo TColorTypeInfo();

PLAT_ENUM(TBrushStyle, bsSolid, bsClear)
PLAT_ENUM(TPixelFormat, pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom)
PLAT_ENUM(TTransparentMode, tmAuto, tmFixed)

// A brush or pen: settings that announce their changes.
class TGraphicsObject : public TPersistent {
  PLAT_CLASS(TGraphicsObject, TPersistent)
public:
  virtual void Create() {}
  TNotifyEvent OnChange;

protected:
  void Changed();
};

class TBrush : public TGraphicsObject {
  PLAT_CLASS(TBrush, TGraphicsObject)
public:
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);
  void Assign(TPersistent* Source) override;

private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};

class TPen : public TGraphicsObject {
  PLAT_CLASS(TPen, TGraphicsObject)
public:
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  int Width() const { return FWidth; }
  // Widths below 1 are 1.
  void SetWidth(int Value);
  void Assign(TPersistent* Source) override;

private:
  TColor FColor = clBlack;
  int FWidth = 1;
};

class TGraphic;

// Draws into the pixels of the bitmap that owns it. Everything is clipped to the pixels; a
// canvas made on its own has none and raises EInvalidOperation when asked to draw.
class TCanvas : public TPersistent {
  PLAT_CLASS(TCanvas, TPersistent)
public:
  virtual void Create();

  TBrush* Brush() const { return FBrush; }
  TPen* Pen() const { return FPen; }

  // clNone outside the pixels; writing outside does nothing.
  TColor Pixel(int X, int Y) const;
  void SetPixel(int X, int Y, TColor Color);

  void FillRect(const TRect& R);                  // the brush, unless it is bsClear
  void FrameRect(const TRect& R);                 // a line of the brush's colour one pixel wide
  void Rectangle(int X1, int Y1, int X2, int Y2); // the brush inside, the pen's outline
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }

  // A graphic at its own size, or stretched to fill R; Opacity scales its alpha.
  void Draw(int X, int Y, TGraphic* Graphic, uint8_t Opacity = 255);
  void StretchDraw(const TRect& R, TGraphic* Graphic);

  // Copies or blends Source into R of this canvas (scaled by nearest pixel). Blend uses each
  // pixel's alpha; Key, when not clNone, is a colour left out.
  void DrawPixels(const TRect& R, const TPixelImage& Source, bool Blend, TColor Key = clNone,
                  uint8_t Opacity = 255);

  TNotifyEvent OnChange;

protected:
  void Destroy() override;

private:
  friend class TBitmap;
  TPixelImage& pixels() const;
  void fill(const TRect& R, TColor Color);
  void changed();

  TPixelImage* FImage = nullptr; // the owner's pixels
  TBrush* FBrush = nullptr;
  TPen* FPen = nullptr;
};

// One picture. Every kind keeps its picture decoded into FImage, which drawing and the
// conversions between kinds use; LoadFromStream reads from the stream's position to its end.
class TGraphic : public TPersistent {
  PLAT_CLASS(TGraphic, TPersistent)
public:
  virtual void Create() {}

  virtual int Width() const { return FImage.Width; }
  virtual int Height() const { return FImage.Height; }
  virtual bool Empty() const { return FImage.Empty(); }
  bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool Value);
  bool Modified() const { return FModified; }

  virtual void LoadFromStream(TStream* Stream) = 0;
  virtual void SaveToStream(TStream* Stream) = 0;
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName);

  // The decoded picture: 0xAARRGGBB, top row first.
  const TPixelImage& Image() const { return FImage; }
  // Replaces the picture by these pixels (a bitmap given alpha becomes pf32bit).
  virtual void SetImage(const TPixelImage& Image);

  TNotifyEvent OnChange;

protected:
  friend class TCanvas;
  friend class TPicture;
  virtual void Draw(TCanvas* ACanvas, const TRect& R, uint8_t Opacity);
  virtual void Changed();
  // The "Data" property of resources: what ReadData and WriteData move, when not empty.
  void DefineProperties(TFiler* Filer) override;
  virtual void ReadData(TStream* Stream) { LoadFromStream(Stream); }
  virtual void WriteData(TStream* Stream) { SaveToStream(Stream); }

  TPixelImage FImage;
  bool FTransparent = false;
  bool FModified = false;
};

using TGraphicClass = TClass;

// A bitmap of 24 or 32 bits per pixel, with a canvas to draw on. Loading reads any BMP (see
// BmpCodec.h): up to 24 bits it becomes pf24bit, 32 bits pf32bit with the file's alpha.
// Drawn transparent, a 32-bit bitmap blends by its alpha and any other leaves out its
// TransparentColor (by default the colour of the bottom-left pixel).
class TBitmap : public TGraphic {
  PLAT_CLASS(TBitmap, TGraphic)
public:
  void Create() override;

  void SetWidth(int Value) { SetSize(Value, FImage.Height); }
  void SetHeight(int Value) { SetSize(FImage.Width, Value); }
  // Keeps the pixels that still fit; new ones are white. EInvalidGraphic beyond the bound.
  void SetSize(int AWidth, int AHeight);

  TPixelFormat PixelFormat() const { return FPixelFormat; }
  // pf24bit makes every pixel opaque; pfDevice means pf24bit; other formats are not kept.
  void SetPixelFormat(TPixelFormat Value);
  TColor TransparentColor() const;
  void SetTransparentColor(TColor Value);
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode Value);

  TCanvas* Canvas() const { return FCanvas; }
  // The row Y of the pixels, 0xAARRGGBB; EInvalidGraphicOperation outside.
  uint32_t* ScanLine(int Y);

  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  void SetImage(const TPixelImage& Image) override;
  // Any graphic: a bitmap with its format and transparency, another kind as pf32bit.
  void Assign(TPersistent* Source) override;

protected:
  void Destroy() override;
  void Draw(TCanvas* ACanvas, const TRect& R, uint8_t Opacity) override;
  // The length of the BMP file (four bytes), then the file.
  void ReadData(TStream* Stream) override;
  void WriteData(TStream* Stream) override;

private:
  void canvasChanged(TObject* Sender);
  void loadBytes(const uint8_t* Data, size_t Size);

  TCanvas* FCanvas = nullptr;
  TPixelFormat FPixelFormat = pf24bit;
  TColor FTransparentColor = clDefault;
  TTransparentMode FTransparentMode = tmAuto;
};

// Holds a graphic of any kind. Loading picks the kind by the data's first bytes (BMP, PNG, JPEG,
// GIF, ICO); the "Data" property of resources is the kind's class name as a short string (a
// length byte, then the name), then the graphic's own data.
class TPicture : public TPersistent {
  PLAT_CLASS(TPicture, TPersistent)
public:
  virtual void Create() {}

  TGraphic* Graphic() const { return FGraphic; }
  // A copy of Value (of its kind), or none for null.
  void SetGraphic(TGraphic* Value);
  // The graphic as a bitmap, made from whatever is held.
  TBitmap* Bitmap();
  int Width() const { return FGraphic ? FGraphic->Width() : 0; }
  int Height() const { return FGraphic ? FGraphic->Height() : 0; }

  // EInvalidGraphic for data of no known kind or damaged data; the picture is unchanged then.
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream);
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName);
  void Assign(TPersistent* Source) override;

  TNotifyEvent OnChange;

protected:
  void Destroy() override;
  void DefineProperties(TFiler* Filer) override;

private:
  void readData(TStream* Stream);
  void writeData(TStream* Stream);
  void take(TGraphic* NewGraphic);
  void graphicChanged(TObject* Sender);

  TGraphic* FGraphic = nullptr;
};

} // namespace plat
