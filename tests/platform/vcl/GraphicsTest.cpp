/*
 * Tests colours, canvases and bitmaps. It covers colour names and numbers through the resource
 * text form and the string conversions, canvas fills, frames, outlines, clipping and blending, and
 * bitmap size, format and change tracking. Bitmap data is also read through the BMP codec and a
 * published Glyph property. A holder component publishes a colour and an owned bitmap; readHolder
 * and writeHolder pass it through the streaming test helpers, and makeBitmap makes a bitmap of a
 * given size and pixel format.
 */
#include "platform/vcl/Graphics.h"
#include "GraphicTestSupport.h"
#include "platform/rtl/Component.h"
#include "platform/rtti/Published.h"
#include "platform/streaming/Filer.h"
#include "platform/streaming/test_classes.h"
#include "platform/vcl/BmpCodec.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// A component with a colour and a bitmap, as controls publish them.
class TGfxHolder : public TComponent {
  PLAT_CLASS(TGfxHolder, TComponent)
public:
  // The bitmap is owned for the holder's whole life; SetGlyph copies into it and Destroy frees it.
  void Create(TComponent* AOwner) override {
    TComponent::Create(AOwner);
    FGlyph = NewObject<TBitmap>();
  }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TBitmap* Glyph() const { return FGlyph; }
  void SetGlyph(TBitmap* Value) { FGlyph->Assign(Value); }

protected:
  void Destroy() override {
    FreeAndNil(FGlyph);
    TComponent::Destroy();
  }

private:
  TColor FColor = clWindow;
  TBitmap* FGlyph = nullptr;
};

} // namespace

PLAT_IMPLEMENT_PUBLISHED(TGfxHolder, TComponent) {
  // TColorTypeInfo makes the stream read and write colour names, as the Colors tests check.
  P.Property("Color", &TGfxHolder::Color, &TGfxHolder::SetColor).Type(TColorTypeInfo()).Default(clWindow);
  P.Property("Glyph", &TGfxHolder::Glyph, &TGfxHolder::SetGlyph);
}

namespace {

TAutoFree<TGfxHolder> readHolder(const std::string& Text) {
  TAutoFree<TGfxHolder> holder(NewComponent<TGfxHolder>(nullptr));
  // Reads into the existing holder, so the properties land on the component created here.
  stest::ReadBinary(stest::TextToBinary(Text), holder.get());
  return holder;
}

std::string writeHolder(TGfxHolder* Holder) {
  return stest::BinaryToText(stest::WriteBinary(Holder));
}

TEST(Colors, TextFormReadsAndWritesNames) {
  const std::vector<std::pair<const char*, TColor>> cases = {
      {"clBtnFace", clBtnFace},       {"clWindowText", clWindowText}, {"clHighlight", clHighlight},
      {"clBlack", clBlack},           {"clWhite", clWhite},           {"clNone", clNone},
      {"clDefault", clDefault},       {"clMenuBar", clMenuBar},       {"clMoneyGreen", clMoneyGreen},
      {"cl3DDkShadow", cl3DDkShadow}, {"clInfoBk", clInfoBk},         {"clSilver", clSilver},
  };
  for (const auto& [name, value] : cases) {
    SCOPED_TRACE(name);
    auto holder = readHolder(std::string("object H: TGfxHolder\n  Color = ") + name + "\nend\n");
    EXPECT_EQ(holder->Color(), value);
    EXPECT_NE(writeHolder(holder.get()).find(std::string("Color = ") + name + "\n"), std::string::npos);
  }
}

TEST(Colors, TextFormKeepsUnnamedValuesAsNumbersAndRejectsUnknownNames) {
  auto holder = readHolder("object H: TGfxHolder\n  Color = 1193046\nend\n");
  // 1193046 has no name, so it is written back as the same decimal number.
  EXPECT_EQ(holder->Color(), 0x123456);
  EXPECT_NE(writeHolder(holder.get()).find("Color = 1193046\n"), std::string::npos);
  // A lower-case name reads; an alias writes as the first name of its value.
  holder = readHolder("object H: TGfxHolder\n  Color = clltgray\nend\n");
  EXPECT_EQ(holder->Color(), clSilver);
  EXPECT_NE(writeHolder(holder.get()).find("Color = clSilver\n"), std::string::npos);
  EXPECT_THROW(readHolder("object H: TGfxHolder\n  Color = clNoSuchColour\nend\n"), EReadError);
}

TEST(Colors, StringConversions) {
  const std::vector<std::pair<TColor, std::string>> cases = {
      {clBtnFace, "clBtnFace"}, {clRed, "clRed"}, {0x123456, "$00123456"}, {TColor(0xFF0000FF), "$FF0000FF"}};
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(ColorToString(value), text);
    EXPECT_EQ(StringToColor(text), value);
  }
  // A plain decimal is accepted too; 255 equals clRed, so red sits in the low byte.
  EXPECT_EQ(StringToColor("255"), clRed);
  EXPECT_EQ(StringToColor("CLBTNFACE"), clBtnFace);
  // Empty text, an unknown name, nine hex digits (more than 32 bits) and trailing junk are all
  // refused.
  for (const char* bad : {"", "clNope", "$1FFFFFFFF", "12x"})
    EXPECT_THROW(StringToColor(bad), EConvertError) << bad;
}

TAutoFree<TBitmap> makeBitmap(int W, int H, TPixelFormat Format = pf24bit) {
  TAutoFree<TBitmap> bitmap(NewObject<TBitmap>());
  bitmap->SetPixelFormat(Format);
  bitmap->SetSize(W, H);
  return bitmap;
}

TEST(Canvas, FillsFramesAndOutlines) {
  auto bmp = makeBitmap(6, 5);
  TCanvas* c = bmp->Canvas();
  EXPECT_EQ(c->Pixel(0, 0), clWhite); // a new bitmap is white
  c->Brush()->SetColor(clRed);
  // Rectangles exclude their right and bottom edges, so after clipping only pixels 0 and 1 on each
  // axis turn red.
  c->FillRect(Rect(-3, -3, 2, 2)); // clipped
  EXPECT_EQ(c->Pixel(1, 1), clRed);
  EXPECT_EQ(c->Pixel(2, 2), clWhite);
  c->Brush()->SetColor(clBlue);
  // FrameRect draws one pixel wide in the brush colour on columns and rows 1 and 4, leaving 2 and
  // 3 inside untouched.
  c->FrameRect(Rect(1, 1, 5, 5));
  EXPECT_EQ(c->Pixel(1, 1), clBlue);
  EXPECT_EQ(c->Pixel(4, 4), clBlue);
  EXPECT_EQ(c->Pixel(2, 2), clWhite);
  EXPECT_EQ(c->Pixel(5, 4), clWhite);

  c->Brush()->SetColor(clYellow);
  c->Pen()->SetColor(clGreen);
  c->Pen()->SetWidth(2);
  // With pen width 2 the outline covers pixels 0 and 1 in from each edge, and the brush fills the
  // rest, so (2, 2) is yellow.
  c->Rectangle(0, 0, 6, 5);
  EXPECT_EQ(c->Pixel(0, 0), clGreen);
  EXPECT_EQ(c->Pixel(1, 1), clGreen);
  EXPECT_EQ(c->Pixel(2, 2), clYellow);
  EXPECT_EQ(c->Pixel(5, 4), clGreen);

  // A clear brush makes FillRect draw nothing.
  c->Brush()->SetStyle(bsClear);
  c->FillRect(Rect(0, 0, 6, 5));
  EXPECT_EQ(c->Pixel(2, 2), clYellow);

  // System colours resolve through the scheme.
  c->SetPixel(3, 2, clBtnFace);
  EXPECT_EQ(c->Pixel(3, 2), ColorToRGB(clBtnFace));
  // Reads outside the bitmap return clNone rather than throwing.
  EXPECT_EQ(c->Pixel(-1, 0), clNone);
  EXPECT_EQ(c->Pixel(6, 0), clNone);
  c->SetPixel(100, 100, clRed); // ignored
}

TEST(Canvas, CanvasWithoutPixelsRefusesToDraw) {
  TAutoFree<TCanvas> canvas(NewObject<TCanvas>());
  EXPECT_THROW(canvas->FillRect(Rect(0, 0, 1, 1)), EInvalidOperation);
  EXPECT_THROW(canvas->Pixel(0, 0), EInvalidOperation);
}

TEST(Canvas, DrawsWithAlphaColourKeyAndStretch) {
  auto dest = makeBitmap(4, 4);
  dest->Canvas()->Brush()->SetColor(clWhite);
  dest->Canvas()->FillRect(Rect(0, 0, 4, 4));

  auto src = makeBitmap(2, 1, pf32bit);
  uint32_t* row = src->ScanLine(0);
  row[0] = 0x80FF0000; // half-transparent red
  row[1] = 0x000000FF; // fully transparent
  TPixelImage image = src->Image();
  image.HasAlpha = true;
  {
    // Load through the codec so that the alpha is the file's.
    const TBytes file = EncodeBmp(image, 32);
    TAutoFree<TBytesStream> s(NewObject<TBytesStream>(file));
    src->LoadFromStream(s.get());
  }
  src->SetTransparent(true);
  dest->Canvas()->Draw(1, 1, src.get());
  // Alpha 0x80 is 128 of 255: green and blue become 255 - 128 = 127, red stays 255, and TColor
  // keeps red in the low byte, giving 0x7F7FFF.
  EXPECT_EQ(dest->Canvas()->Pixel(1, 1), TColor(0x7F7FFF)); // red over white, half
  EXPECT_EQ(dest->Canvas()->Pixel(2, 1), clWhite);
  // The source is two pixels wide, so column 3 is never drawn.
  EXPECT_EQ(dest->Canvas()->Pixel(3, 1), clWhite);

  src->SetTransparent(false); // drawn opaque
  dest->Canvas()->Draw(1, 2, src.get());
  EXPECT_EQ(dest->Canvas()->Pixel(1, 2), clRed);
  // Drawn opaque, the fully transparent pixel shows its blue.
  EXPECT_EQ(dest->Canvas()->Pixel(2, 2), clBlue);

  auto keyed = makeBitmap(2, 1);
  keyed->Canvas()->SetPixel(0, 0, clLime);
  keyed->Canvas()->SetPixel(1, 0, clBlack);
  keyed->SetTransparent(true);
  keyed->SetTransparentColor(clBlack);
  dest->Canvas()->Draw(0, 0, keyed.get());
  EXPECT_EQ(dest->Canvas()->Pixel(0, 0), clLime);
  // Pixels equal to the transparent colour are skipped, so black leaves the white beneath it.
  EXPECT_EQ(dest->Canvas()->Pixel(1, 0), clWhite);

  auto one = makeBitmap(1, 1);
  one->Canvas()->SetPixel(0, 0, clNavy);
  // A 1 by 1 bitmap stretched over the 4 by 4 rectangle covers every pixel.
  dest->Canvas()->StretchDraw(Rect(0, 0, 4, 4), one.get());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(dest->Canvas()->Pixel(x, y), clNavy);
}

class ChangeCounter : public TObject {
public:
  void Changed(TObject*) { ++Count; }
  int Count = 0;
};

TEST(Bitmap, SizeFormatAndChanges) {
  auto bmp = makeBitmap(2, 2);
  ChangeCounter counter;
  bmp->OnChange = TNotifyEvent(&counter, &ChangeCounter::Changed);
  bmp->Canvas()->SetPixel(1, 1, clRed);
  // One SetPixel raises one change event and marks the bitmap modified.
  EXPECT_EQ(counter.Count, 1);
  EXPECT_TRUE(bmp->Modified());

  bmp->SetSize(3, 1); // keeps what fits, the rest white
  EXPECT_EQ(bmp->Width(), 3);
  EXPECT_EQ(bmp->Height(), 1);
  EXPECT_EQ(bmp->Canvas()->Pixel(2, 0), clWhite);
  EXPECT_EQ(bmp->TransparentColor(), clWhite); // bottom-left by default

  // pf8bit is refused and the format stays pf24bit; a too-large or negative size is refused and
  // leaves the width at 3.
  EXPECT_THROW(bmp->SetPixelFormat(pf8bit), EInvalidGraphicOperation);
  EXPECT_EQ(bmp->PixelFormat(), pf24bit);
  EXPECT_THROW(bmp->SetSize(100000, 100000), EInvalidGraphic);
  EXPECT_THROW(bmp->SetSize(-1, 2), EInvalidGraphic);
  EXPECT_EQ(bmp->Width(), 3); // unchanged
  // With height 1, only row 0 exists.
  EXPECT_THROW(bmp->ScanLine(1), EInvalidGraphicOperation);
  EXPECT_THROW(bmp->ScanLine(-1), EInvalidGraphicOperation);

  auto copy = makeBitmap(1, 1);
  copy->Assign(bmp.get());
  EXPECT_EQ(copy->Width(), 3);
  // Assign copies the pixels, not just the size.
  EXPECT_EQ(copy->Image().Pixels, bmp->Image().Pixels);
  bmp->SetSize(0, 0);
  EXPECT_TRUE(bmp->Empty());
}

TEST(Bitmap, StreamRoundTripKeepsFormatAndPixels) {
  for (bool alpha : {false, true}) {
    auto bmp = makeBitmap(1, 1, alpha ? pf32bit : pf24bit);
    TPixelImage image = gtest_gfx::TestImage(7, 3, alpha);
    const TBytes file = EncodeBmp(image, alpha ? 32 : 24);
    TAutoFree<TBytesStream> in(NewObject<TBytesStream>(file));
    bmp->LoadFromStream(in.get());
    TAutoFree<TBytesStream> out(NewObject<TBytesStream>());
    bmp->SaveToStream(out.get());
    // Saving what was loaded gives the same bytes for both 24-bit and 32-bit files, and the bit
    // count sets the pixel format.
    EXPECT_EQ(out->Bytes(), file);
    EXPECT_EQ(bmp->PixelFormat(), alpha ? pf32bit : pf24bit);
  }
}

TEST(Bitmap, PellumGlyphDecodesWithItsAlpha) {
  const TBytes data =
      gtest_gfx::ReadResourceData(std::string(ZOL_SOURCE_DIR) + "/src/app/Mainm.dfm", "Glyph.Data");
  // The bytes are turned back into hexadecimal text, two upper-case digits each, so the holder
  // reads them as a Glyph.Data property.
  std::string text = "object H: TGfxHolder\n  Glyph.Data = {\n";
  static const char* hex = "0123456789ABCDEF";
  for (uint8_t b : data) {
    text += hex[b >> 4];
    text += hex[b & 15];
  }
  text += "}\nend\n";
  auto holder = readHolder(text);
  TBitmap* glyph = holder->Glyph();
  ASSERT_EQ(glyph->Width(), 64);
  ASSERT_EQ(glyph->Height(), 64);
  EXPECT_EQ(glyph->PixelFormat(), pf32bit);
  // The file's rows are bottom-up after a 4-byte length, 14-byte file header and 40-byte
  // info header; every pixel keeps its own alpha.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // For (0, 0) the offset is 58 + 63*64*4 = 16186, the first pixel of the last stored row; its
      // bytes are blue, green, red and alpha, repacked as 0xAARRGGBB.
      const uint8_t* p = data.data() + 4 + 54 + (size_t(63 - y) * 64 + size_t(x)) * 4;
      const uint32_t want = (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
      ASSERT_EQ(glyph->Image().At(x, y), want) << x << "," << y;
    }

  // Written back, it reads the same.
  auto again = readHolder(writeHolder(holder.get()));
  // Only the pixels are compared, not the written text.
  EXPECT_EQ(again->Glyph()->Image().Pixels, glyph->Image().Pixels);
}

TEST(Bitmap, DamagedDataRaisesInvalidGraphic) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"length past the data", "FFFF0000424D"},
      {"length cut short", "0100"},
      {"no bitmap after the length", "02000000424D"},
  };
  for (const auto& [name, hex] : cases) {
    SCOPED_TRACE(name);
    // Either an EInvalidGraphic or an EReadError whose message names Bitmap counts as the expected
    // error; any other exception fails the test.
    try {
      readHolder("object H: TGfxHolder\n  Glyph.Data = {" + hex + "}\nend\n");
      ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic&) {
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message.find("Bitmap"), std::string::npos) << e.Message;
    }
  }
}

} // namespace
