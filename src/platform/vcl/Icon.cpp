/*
 * Reads and writes ICO data and gives TIcon its picture. DecodeIco checks the header and the entry
 * table, decodes each entry as a PNG or a DIB according to its first eight bytes, and keeps the
 * entry with the most pixels. EncodeIco writes a file with a single entry. TIcon loads through
 * DecodeIco and saves through EncodeIco, and its Assign turns a bitmap's alpha or transparent
 * colour into the icon's alpha.
 */
#include "platform/vcl/Icon.h"

#include "platform/vcl/BmpCodec.h"
#include "platform/vcl/PngImage.h"

#include <cstring>

namespace plat {

namespace {

[[noreturn]] void damaged(const char* Why) {
  throw EInvalidGraphic(std::string("Icon image is not valid: ") + Why);
}

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void put16(TBytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(TBytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b.push_back(uint8_t(v >> (8 * i)));
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

} // namespace

TPixelImage DecodeIco(const uint8_t* Data, size_t Size) {
  // The header is six bytes: a zero reserved word, then type 1 (icon) as a little-endian word.
  if (Size < 6 || Data[0] || Data[1] || Data[2] != 1 || Data[3])
    damaged("the icon header is missing");
  const size_t count = size_t(Data[4] | (Data[5] << 8));
  if (count == 0)
    damaged("the icon has no entries");
  // Dividing instead of multiplying cannot overflow: for Size 38, (38 - 6) / 16 allows at most 2
  // entries.
  if ((Size - 6) / 16 < count)
    damaged("the entry table is cut short");
  TPixelImage best;
  int64_t decoded = 0; // entries may share their data: bound the work, not just each picture
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = Data + 6 + 16 * i;
    const uint32_t length = le32(e + 8);
    const uint32_t offset = le32(e + 12);
    // Testing offset > Size first keeps Size - offset from wrapping below zero in the next test.
    if (offset > Size || length > Size - offset || length == 0)
      damaged("an entry lies outside the file");
    const uint8_t* entry = Data + offset;
    TPixelImage image = length >= 8 && std::memcmp(entry, kPngSignature, 8) == 0
                            ? DecodePng(entry, length)
                            : DecodeIconDib(entry, length);
    // The total counts every decoded entry, so entries that point at the same data cannot multiply
    // the work past kMaxGraphicPixels.
    decoded += int64_t(image.Width) * image.Height;
    if (decoded > kMaxGraphicPixels)
      damaged("the entries hold too many pixels");
    // Only a strictly larger entry replaces the one kept, so among entries of equal size the first
    // stays.
    if (int64_t(image.Width) * image.Height > int64_t(best.Width) * best.Height)
      best = std::move(image);
  }
  // The result always carries alpha, DIB entries included.
  best.HasAlpha = true;
  return best;
}

TBytes EncodeIco(const TPixelImage& Image) {
  if (Image.Empty())
    throw EInvalidGraphicOperation("An empty icon cannot be written");
  // Up to 256 a side fits a DIB entry, whose directory byte 0 stands for 256.
  const bool large = Image.Width > 256 || Image.Height > 256;
  TPixelImage withAlpha = Image;
  withAlpha.HasAlpha = true;
  // Only the PNG gets the copy marked with alpha; the DIB encoder gets Image unchanged.
  const TBytes entry = large ? EncodePng(withAlpha) : EncodeIconDib(Image);
  TBytes b;
  // Reserved word, type 1 (icon), one entry.
  put16(b, 0);
  put16(b, 1);
  put16(b, 1);
  b.push_back(uint8_t(Image.Width >= 256 ? 0 : Image.Width));
  b.push_back(uint8_t(Image.Height >= 256 ? 0 : Image.Height));
  // Colour count 0 and a reserved byte.
  b.push_back(0);
  b.push_back(0);
  // One plane, 32 bits per pixel.
  put16(b, 1);
  put16(b, 32);
  put32(b, uint32_t(entry.size()));
  // The data starts right after the 6-byte header and the single 16-byte entry: 6 + 16 = 22.
  put32(b, 22);
  b.insert(b.end(), entry.begin(), entry.end());
  return b;
}

PLAT_IMPLEMENT_CLASS(TIcon, TGraphic)

void TIcon::Create() {
  TGraphic::Create();
  // Icons draw transparent unless told otherwise.
  FTransparent = true;
}

void TIcon::LoadFromStream(TStream* Stream) {
  const TBytes bytes = ReadRestOfStream(Stream);
  FImage = DecodeIco(bytes.data(), bytes.size());
  Changed();
}

void TIcon::SaveToStream(TStream* Stream) {
  const TBytes bytes = EncodeIco(FImage);
  Stream->WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

void TIcon::Assign(TPersistent* Source) {
  if (auto* bitmap = ObjectAs<TBitmap>(Source)) {
    FImage = bitmap->Image();
    const bool alpha = bitmap->PixelFormat() == pf32bit && FImage.HasAlpha;
    if (!alpha) {
      const uint32_t c = uint32_t(ColorToRGB(bitmap->TransparentColor()));
      // Swaps TColor's 0x00BBGGRR into the pixels' 0x00RRGGBB order: red 0x000000FF becomes
      // 0x00FF0000.
      const uint32_t key = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
      for (uint32_t& p : FImage.Pixels)
        p = bitmap->Transparent() && (p & 0x00FFFFFFu) == key ? (p & 0x00FFFFFFu) : (p | 0xFF000000u);
    }
    FImage.HasAlpha = true;
    Changed();
    return;
  }
  if (auto* graphic = ObjectAs<TGraphic>(Source)) {
    // Other graphics keep the alpha they decoded to.
    FImage = graphic->Image();
    FImage.HasAlpha = true;
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

} // namespace plat
