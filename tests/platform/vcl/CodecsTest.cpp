/*
 * Tests the PNG, ICO, JPEG and GIF graphic classes and TPicture through streams. load<G> creates a
 * graphic and reads it from a TBytesStream over given bytes, and save writes one back out to
 * bytes. Source files come from the codec encoders or the GraphicTestSupport builders, and decoded
 * pixels are compared as 0xAARRGGBB values. Damage tests apply each change, and a set of cuts, to
 * a copy of a good file and expect EInvalidGraphic with the graphic left empty. TPictureHolder
 * publishes a picture so the streaming helpers can write and read it as Picture.Data.
 */
#include "GraphicTestSupport.h"
#include "platform/rtl/Component.h"
#include "platform/rtti/Published.h"
#include "platform/streaming/test_classes.h"
#include "platform/vcl/BmpCodec.h"
#include "platform/vcl/GifImage.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Icon.h"
#include "platform/vcl/JpegImage.h"
#include "platform/vcl/PngImage.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plat;

namespace {

TAutoFree<TBytesStream> streamOf(const TBytes& Bytes) {
  // The stream is freed when its TAutoFree leaves scope.
  return TAutoFree<TBytesStream>(NewObject<TBytesStream>(Bytes));
}

// The stream lives only for the load; the caller owns the returned graphic through its TAutoFree.
template <class G> TAutoFree<G> load(const TBytes& Bytes) {
  TAutoFree<G> graphic(NewObject<G>());
  auto s = streamOf(Bytes);
  graphic->LoadFromStream(s.get());
  return graphic;
}

template <class G> TBytes save(G* Graphic) {
  TAutoFree<TBytesStream> out(NewObject<TBytesStream>());
  Graphic->SaveToStream(out.get());
  // The bytes are taken before out is freed at the end of the scope.
  return out->Bytes();
}

TEST(PngImage, RoundTripsWithAndWithoutAlpha) {
  for (bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "alpha" : "opaque");
    const TPixelImage source = gtest_gfx::TestImage(11, 7, alpha);
    auto png = load<TPngImage>(EncodePng(source));
    EXPECT_EQ(png->Width(), 11);
    EXPECT_EQ(png->Height(), 7);
    EXPECT_EQ(png->Image().Pixels, source.Pixels);
    EXPECT_EQ(png->Image().HasAlpha, alpha);
    // Loading what was saved checks the written file as well as the reader.
    auto again = load<TPngImage>(save(png.get()));
    EXPECT_EQ(again->Image().Pixels, source.Pixels);
  }
}

TEST(PngImage, ColourKeyReadsAsAlphaAndDrawsThrough) {
  // A 2x1 palette PNG whose first colour has alpha 0, so pixel 0 must read as transparent.
  const TBytes file = gtest_gfx::BuildPalettePng(2, 1, {0, 1}, {0x00FF00FFu, 0xFFFF0000u});
  auto png = load<TPngImage>(file);
  ASSERT_EQ(png->Width(), 2);
  EXPECT_EQ(png->Image().At(0, 0) >> 24, 0u);
  EXPECT_EQ(png->Image().At(1, 0), 0xFFFF0000u);
  TAutoFree<TBitmap> dest(NewObject<TBitmap>());
  dest->SetSize(2, 1);
  dest->Canvas()->Draw(0, 0, png.get());
  // A transparent pixel draws nothing, so clWhite is expected under it and clRed where the opaque
  // pixel was drawn.
  EXPECT_EQ(dest->Canvas()->Pixel(0, 0), clWhite);
  EXPECT_EQ(dest->Canvas()->Pixel(1, 0), clRed);
}

TEST(Icon, RoundTripsDibAndPngEntries) {
  for (int size : {16, 33, 300}) {
    SCOPED_TRACE(size);
    // A height of size/2+1 makes every image non-square, so width and height cannot be swapped
    // unnoticed.
    TPixelImage source = gtest_gfx::TestImage(size, size / 2 + 1, true);
    source.At(0, 0) = 0; // fully transparent
    auto icon = load<TIcon>(EncodeIco(source));
    EXPECT_EQ(icon->Width(), source.Width);
    EXPECT_EQ(icon->Height(), source.Height);
    EXPECT_EQ(icon->Image().Pixels, source.Pixels);
    auto again = load<TIcon>(save(icon.get()));
    EXPECT_EQ(again->Image().Pixels, source.Pixels);
  }
}

TEST(Icon, TakesTheLargestEntryAndMasksFromABitmap) {
  // Two entries: 2x2 then 4x4; the icon shows the 4x4 one.
  const TBytes small = EncodeIconDib(gtest_gfx::TestImage(2, 2, false));
  const TBytes large = EncodeIconDib(gtest_gfx::TestImage(4, 4, false));
  // ICO header: reserved 0, type 1 and an entry count of 2, each as a little-endian 16-bit value.
  TBytes file = {0, 0, 1, 0, 2, 0};
  auto entry = [&](const TBytes& data, uint32_t offset) {
    // A 16-byte directory entry: width and height bytes 0, planes 1, 32 bits, then the data size
    // and offset, each as little-endian 32-bit values.
    const uint8_t e[16] = {0,
                           0,
                           0,
                           0,
                           1,
                           0,
                           32,
                           0,
                           uint8_t(data.size()),
                           uint8_t(data.size() >> 8),
                           0,
                           0,
                           uint8_t(offset),
                           uint8_t(offset >> 8),
                           0,
                           0};
    file.insert(file.end(), e, e + 16);
  };
  // Data begins at 38, after the 6-byte header and two 16-byte entries.
  entry(small, 38);
  entry(large, uint32_t(38 + small.size()));
  file.insert(file.end(), small.begin(), small.end());
  file.insert(file.end(), large.begin(), large.end());
  auto icon = load<TIcon>(file);
  EXPECT_EQ(icon->Width(), 4);

  TAutoFree<TBitmap> bmp(NewObject<TBitmap>());
  bmp->SetSize(2, 1);
  bmp->Canvas()->SetPixel(0, 0, clFuchsia);
  bmp->Canvas()->SetPixel(1, 0, clGreen);
  bmp->SetTransparent(true);
  bmp->SetTransparentColor(clFuchsia);
  // Assigning a transparent bitmap gives its fuchsia pixels alpha 0 and keeps green opaque.
  icon->Assign(bmp.get());
  EXPECT_EQ(icon->Image().At(0, 0) >> 24, 0u);
  EXPECT_EQ(icon->Image().At(1, 0), 0xFF008000u);
}

TEST(JpegImage, SizeQualityAndOpaquePixels) {
  const TPixelImage source = gtest_gfx::TestImage(37, 21, true);
  // JPEG is lossy, so only the size and full opacity are checked; the alpha of the source does not
  // survive.
  for (int quality : {10, 95}) {
    TAutoFree<TJPEGImage> jpeg(NewObject<TJPEGImage>());
    jpeg->SetCompressionQuality(quality);
    TAutoFree<TBitmap> bmp(NewObject<TBitmap>());
    bmp->SetPixelFormat(pf32bit);
    auto s = streamOf(EncodeBmp(source, 32));
    bmp->LoadFromStream(s.get());
    jpeg->Assign(bmp.get());
    auto back = load<TJPEGImage>(save(jpeg.get()));
    EXPECT_EQ(back->Width(), 37);
    EXPECT_EQ(back->Height(), 21);
    for (uint32_t p : back->Image().Pixels)
      ASSERT_EQ(p >> 24, 0xFFu);
  }
  TAutoFree<TJPEGImage> jpeg(NewObject<TJPEGImage>());
  // Quality is clamped to 1..100.
  jpeg->SetCompressionQuality(0);
  EXPECT_EQ(jpeg->CompressionQuality(), 1);
  jpeg->SetCompressionQuality(500);
  EXPECT_EQ(jpeg->CompressionQuality(), 100);
}

TEST(GifImage, SizePixelsTransparencyAndOriginalBytes) {
  const std::vector<uint32_t> palette = {0xFF0000, 0x00FF00, 0x0000FF};
  std::vector<uint8_t> indexes(5 * 9);
  for (size_t i = 0; i < indexes.size(); ++i)
    indexes[i] = uint8_t(i % 3);
  for (bool interlace : {false, true}) {
    SCOPED_TRACE(interlace ? "interlaced" : "plain");
    const TBytes file = gtest_gfx::BuildGif(5, 9, indexes, palette, 2, 3, interlace);
    auto gif = load<TGIFImage>(file);
    EXPECT_EQ(gif->Width(), 5);
    EXPECT_EQ(gif->Height(), 9);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 5; ++x) {
        const int index = (y * 5 + x) % 3;
        // Index 2 is expected to read as fully transparent 0, the others as opaque palette
        // colours.
        const uint32_t want = index == 2 ? 0u : 0xFF000000u | palette[size_t(index)];
        ASSERT_EQ(gif->Image().At(x, y), want) << x << "," << y;
      }
    // Saving writes the loaded file back byte for byte.
    EXPECT_EQ(save(gif.get()), file);
  }
  TAutoFree<TGIFImage> empty(NewObject<TGIFImage>());
  TAutoFree<TBytesStream> out(NewObject<TBytesStream>());
  // An empty GIF cannot be saved.
  EXPECT_THROW(empty->SaveToStream(out.get()), EInvalidGraphicOperation);
}

struct Damage {
  const char* Name;
  std::function<void(TBytes&)> Apply;
};

void set16(TBytes& b, size_t at, uint16_t v) {
  // Little-endian, low byte first.
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void set32(TBytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = uint8_t(v >> (8 * i));
}

// Cuts down to nothing, into the header, halfway, and Tail bytes short of the end (what a
// decoder still needs: a PNG is whole without its end chunk).
std::vector<Damage> truncations(size_t Size, size_t Tail) {
  std::vector<Damage> cases;
  // Size - Tail is the longest cut still expected to fail.
  for (size_t keep : {size_t(0), size_t(1), size_t(5), size_t(12), Size / 2, Size - Tail})
    cases.push_back({"cut", [keep](TBytes& b) { b.resize(keep); }});
  return cases;
}

template <class G>
void expectAllInvalid(const char* Format, const TBytes& Good, std::vector<Damage> Cases, size_t Tail = 1) {
  auto cuts = truncations(Good.size(), Tail);
  Cases.insert(Cases.end(), cuts.begin(), cuts.end());
  for (size_t i = 0; i < Cases.size(); ++i) {
    SCOPED_TRACE(std::string(Format) + ": " + Cases[i].Name + " #" + std::to_string(i));
    TBytes bad = Good;
    Cases[i].Apply(bad);
    TAutoFree<G> graphic(NewObject<G>());
    auto s = streamOf(bad);
    EXPECT_THROW(graphic->LoadFromStream(s.get()), EInvalidGraphic);
    // A failed load must leave the graphic empty rather than half read.
    EXPECT_TRUE(graphic->Empty());
  }
}

TEST(Codecs, DamagedFilesRaiseInvalidGraphic) {
  const TPixelImage image = gtest_gfx::TestImage(20, 10, true);
  const TBytes png = EncodePng(image);
  // Byte 1 is in the signature, byte 29 in the header chunk's checksum, byte 16 the high byte of
  // the big-endian width, and size-20 falls in the last image-data bytes before their checksum.
  expectAllInvalid<TPngImage>("PNG", png,
                              {{"bad signature", [](TBytes& b) { b[1] = 'Q'; }},
                               {"header checksum", [](TBytes& b) { b[29] ^= 0xFF; }},
                               {"huge width", [](TBytes& b) { b[16] = 0x7F; }},
                               {"pixel data damaged", [](TBytes& b) { b[b.size() - 20] ^= 0xFF; }}},
                              13);

  const TBytes ico = EncodeIco(image);
  // Offset 2 is the type, 4 the count, 14 and 18 the first entry's size and offset, and 22, where
  // the single entry's data starts, its header size.
  expectAllInvalid<TIcon>("ICO", ico,
                          {{"wrong type", [](TBytes& b) { b[2] = 3; }},
                           {"no entries", [](TBytes& b) { set16(b, 4, 0); }},
                           {"more entries than the table", [](TBytes& b) { set16(b, 4, 500); }},
                           {"offset past the end", [](TBytes& b) { set32(b, 18, 0xFFFFFFF0u); }},
                           {"length past the end", [](TBytes& b) { set32(b, 14, 0x7FFFFFFF); }},
                           {"entry header damaged", [](TBytes& b) { set32(b, 22, 7); }}});

  const TBytes jpeg = EncodeJpeg(image, 80);
  // Byte 1 is the second byte of the start-of-image marker.
  expectAllInvalid<TJPEGImage>("JPEG", jpeg,
                               {{"no start marker", [](TBytes& b) { b[1] = 0; }},
                                {"stops in the scan", [](TBytes& b) { b.resize(b.size() * 3 / 4); }}});

  std::vector<uint8_t> indexes(20 * 10, 1);
  const TBytes gif = gtest_gfx::BuildGif(20, 10, indexes, {0, 0xFFFFFF});
  // Offset 6 is the screen width after the 6-byte signature; the last byte is overwritten with a
  // record type that is not known.
  expectAllInvalid<TGIFImage>("GIF", gif,
                              {{"bad signature", [](TBytes& b) { b[0] = 'X'; }},
                               {"zero screen", [](TBytes& b) { set16(b, 6, 0); }},
                               {"unknown record", [&](TBytes& b) { b[b.size() - 1] = 0x99; }}});
}

TEST(Picture, LoadsEveryKindByContent) {
  const TPixelImage image = gtest_gfx::TestImage(6, 4, true);
  std::vector<uint8_t> indexes(6 * 4, 0);
  // Each file is paired with the class TPicture is expected to pick from its content.
  const std::vector<std::pair<TBytes, TClass>> cases = {
      {EncodeBmp(image, 32), TBitmap::StaticClass()},
      {EncodePng(image), TPngImage::StaticClass()},
      {EncodeJpeg(image, 75), TJPEGImage::StaticClass()},
      {gtest_gfx::BuildGif(6, 4, indexes, {0x123456}), TGIFImage::StaticClass()},
      {EncodeIco(image), TIcon::StaticClass()},
  };
  for (const auto& [bytes, cls] : cases) {
    SCOPED_TRACE(cls->Name);
    TAutoFree<TPicture> picture(NewObject<TPicture>());
    auto s = streamOf(bytes);
    picture->LoadFromStream(s.get());
    ASSERT_NE(picture->Graphic(), nullptr);
    EXPECT_EQ(picture->Graphic()->ClassType(), cls);
    EXPECT_EQ(picture->Width(), 6);
    EXPECT_EQ(picture->Height(), 4);
    // Bitmap() converts the graphic, and the bitmap then becomes the picture's graphic.
    TBitmap* bitmap = picture->Bitmap();
    EXPECT_EQ(bitmap->Width(), 6);
    EXPECT_EQ(picture->Graphic(), bitmap);
  }

  TAutoFree<TPicture> picture(NewObject<TPicture>());
  // Empty, unknown and cut-short bitmap bytes each fail and leave no graphic.
  for (const TBytes& bad : {TBytes{}, TBytes{'x', 'y', 'z'}, TBytes{'B', 'M', 0}}) {
    auto s = streamOf(bad);
    EXPECT_THROW(picture->LoadFromStream(s.get()), EInvalidGraphic);
    EXPECT_EQ(picture->Graphic(), nullptr);
  }
}

// A component with a picture, as an image control publishes it.
class TPictureHolder : public TComponent {
  PLAT_CLASS(TPictureHolder, TComponent)
public:
  // The holder owns its picture; SetPicture copies the contents in with Assign and Destroy frees
  // the picture.
  void Create(TComponent* AOwner) override {
    TComponent::Create(AOwner);
    FPicture = NewObject<TPicture>();
  }
  TPicture* Picture() const { return FPicture; }
  void SetPicture(TPicture* Value) { FPicture->Assign(Value); }

protected:
  void Destroy() override {
    FreeAndNil(FPicture);
    TComponent::Destroy();
  }

private:
  TPicture* FPicture = nullptr;
};

} // namespace

// Publishing Picture is what makes the writer emit Picture.Data.
PLAT_IMPLEMENT_PUBLISHED(TPictureHolder, TComponent) {
  P.Property("Picture", &TPictureHolder::Picture, &TPictureHolder::SetPicture);
}

namespace {

TEST(Picture, DataPropertyKeepsKindAndPixels) {
  const TPixelImage image = gtest_gfx::TestImage(5, 3, true);
  for (TClass cls : {TBitmap::StaticClass(), TPngImage::StaticClass(), TIcon::StaticClass()}) {
    SCOPED_TRACE(cls->Name);
    TAutoFree<TPictureHolder> holder(NewComponent<TPictureHolder>(nullptr));
    auto s = streamOf(cls == TBitmap::StaticClass()     ? EncodeBmp(image, 32)
                      : cls == TPngImage::StaticClass() ? EncodePng(image)
                                                        : EncodeIco(image));
    holder->Picture()->LoadFromStream(s.get());
    // Written to binary, then turned into text so the property can be found in it.
    const std::string text = stest::BinaryToText(stest::WriteBinary(holder.get()));
    EXPECT_NE(text.find("Picture.Data = {"), std::string::npos);
    TAutoFree<TPictureHolder> again(NewComponent<TPictureHolder>(nullptr));
    // Reads into a fresh holder to check that the graphic's class and pixels come back.
    stest::ReadBinary(stest::TextToBinary(text), again.get());
    ASSERT_NE(again->Picture()->Graphic(), nullptr);
    EXPECT_EQ(again->Picture()->Graphic()->ClassType(), cls);
    EXPECT_EQ(again->Picture()->Graphic()->Image().Pixels, image.Pixels);
  }
  // A kind no picture knows, and a name cut short.
  for (const char* hex : {"0554466F6F6F", "09544269746D"}) {
    TAutoFree<TPictureHolder> holder(NewComponent<TPictureHolder>(nullptr));
    const std::string text = std::string("object H: TPictureHolder\n  Picture.Data = {") + hex + "}\nend\n";
    // Either EInvalidGraphic or an EReadError whose message mentions the picture passes; reading
    // without an exception fails the test.
    try {
      stest::ReadBinary(stest::TextToBinary(text), holder.get());
      ADD_FAILURE() << hex;
    } catch (const EInvalidGraphic&) {
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message.find("icture"), std::string::npos) << e.Message;
    }
  }
}

} // namespace
