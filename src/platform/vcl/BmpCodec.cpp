/*
 * Decodes BMP files and icon device-independent bitmaps into 32-bit ARGB images, and encodes
 * images back into both forms. readHeader validates the header, masks and palette and records
 * where the pixel data starts. readPixels then checks that every row fits and converts each pixel
 * through the palette, a fixed layout or bit-field Channels. The icon routines add the 1-bit AND
 * mask that follows the colour rows, and the encoders write a 40-byte info header with bottom-up,
 * 4-byte-padded rows.
 */
#include "platform/vcl/BmpCodec.h"

#include <array>
#include <bit>

namespace plat {

namespace {

// Values of the info header's compression field: uncompressed, and masks with or without alpha.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

// Every decode failure goes through here, so callers see one exception type.
[[noreturn]] void damaged(const char* Why) {
  throw EInvalidGraphic(std::string("Bitmap image is not valid: ") + Why);
}

// BMP fields are little-endian; p must have enough bytes, which the callers check.
uint16_t le16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void put16(TBytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(TBytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b.push_back(uint8_t(v >> (8 * i)));
}

// One channel of a bit-field mask: where it sits and how wide it is, scaled to 8 bits on read.
struct Channel {
  uint32_t Mask = 0;
  int Shift = 0;
  uint32_t Max = 0;

  // With the 16-bit green mask 0x03E0, Shift is 5 and Max is 31. A mask such as 0b101 gives 5 & 6
  // = 4, which is nonzero, so it is rejected.
  explicit Channel(uint32_t AMask) : Mask(AMask) {
    if (!Mask)
      return;
    Shift = std::countr_zero(Mask);
    const uint32_t bits = Mask >> Shift;
    if (bits & (bits + 1)) // holes in the mask
      damaged("a colour mask is not contiguous");
    Max = bits;
  }
  uint32_t get(uint32_t Value, uint32_t Absent) const {
    if (!Mask)
      return Absent;
    // Scales to 0..255 with rounding; for 5 bits, 31 maps to 255 and 16 maps to (16*255+15)/31 =
    // 132.
    return (((Value & Mask) >> Shift) * 255 + Max / 2) / Max;
  }
};

struct Header {
  int64_t Width = 0;
  int64_t Height = 0; // of the colour pixels
  bool TopDown = false;
  int BitCount = 0;
  uint32_t Compression = kBiRgb;
  std::array<uint32_t, 4> Masks{}; // red, green, blue, alpha
  bool HasMasks = false;
  std::vector<uint32_t> Palette; // 0xAARRGGBB, opaque
  size_t HeaderEnd = 0;          // offset after header, masks and palette
};

// Reads the info header at Data[0..Size), its masks and palette. IconHeight halves the height.
Header readHeader(const uint8_t* Data, size_t Size, bool Icon) {
  Header h;
  if (Size < 12)
    damaged("the header is cut short");
  const uint32_t headerSize = le32(Data);
  uint32_t colorsUsed = 0;
  size_t paletteEntry = 4;
  // The 12-byte core header has unsigned 16-bit sizes and 3-byte palette entries without a
  // reserved byte.
  if (headerSize == 12) {
    h.Width = le16(Data + 4);
    h.Height = le16(Data + 6);
    if (le16(Data + 8) != 1)
      damaged("the plane count is not 1");
    h.BitCount = le16(Data + 10);
    paletteEntry = 3;
  } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
             headerSize == 124) {
    if (Size < headerSize)
      damaged("the header is cut short");
    // The later headers hold signed 32-bit sizes; a negative height marks top-down rows.
    h.Width = int32_t(le32(Data + 4));
    h.Height = int32_t(le32(Data + 8));
    if (le16(Data + 12) != 1)
      damaged("the plane count is not 1");
    h.BitCount = le16(Data + 14);
    h.Compression = le32(Data + 16);
    colorsUsed = le32(Data + 32);
    // Headers of 52 bytes or more carry the masks at offset 40: red, green and blue, plus alpha
    // from 56 bytes on.
    if (headerSize >= 52) {
      for (int i = 0; i < (headerSize >= 56 ? 4 : 3); ++i)
        h.Masks[i] = le32(Data + 40 + 4 * i);
    }
  } else {
    damaged("the header size is unknown");
  }
  size_t pos = headerSize;
  if (h.Height < 0) {
    if (Icon || headerSize == 12)
      damaged("the height is negative");
    h.Height = -h.Height;
    h.TopDown = true;
  }
  // An icon's height counts the colour rows and the mask rows; a stated height of 64 leaves 32
  // colour rows.
  if (Icon) {
    if (h.Height % 2)
      damaged("an icon's height is odd");
    h.Height /= 2;
  }
  CheckGraphicSize(h.Width, h.Height);
  switch (h.BitCount) {
  case 1:
  case 4:
  case 8:
  case 24:
    if (h.Compression != kBiRgb)
      damaged("the compression is not supported");
    break;
  case 16:
  case 32:
    if (h.Compression == kBiBitfields || h.Compression == kBiAlphaBitfields) {
      h.HasMasks = true;
      // Only the 40-byte header stores its masks after itself; the larger headers were read above.
      if (headerSize == 40) {
        const size_t count = h.Compression == kBiAlphaBitfields ? 4 : 3;
        if (Size - pos < 4 * count)
          damaged("the colour masks are cut short");
        for (size_t i = 0; i < count; ++i)
          h.Masks[i] = le32(Data + pos + 4 * i);
        pos += 4 * count;
      }
    } else if (h.Compression != kBiRgb) {
      damaged("the compression is not supported");
    }
    break;
  default:
    damaged("the bit count is not supported");
  }
  // A colour count of 0 means the full palette, so a 4-bit image with no count needs 16 entries of
  // 4 bytes. Dividing the remaining size avoids overflow in the check.
  if (h.BitCount <= 8) {
    const uint32_t most = 1u << h.BitCount;
    if (colorsUsed > most)
      damaged("the palette is larger than the bit count allows");
    const size_t entries = colorsUsed ? colorsUsed : most;
    if ((Size - pos) / paletteEntry < entries)
      damaged("the palette is cut short");
    h.Palette.resize(entries);
    for (size_t i = 0; i < entries; ++i) {
      const uint8_t* e = Data + pos + i * paletteEntry;
      // Each entry is blue, green, red on disk, and it is made opaque.
      h.Palette[i] = 0xFF000000u | (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
    }
    pos += entries * paletteEntry;
  }
  h.HeaderEnd = pos;
  return h;
}

// Rows are padded to whole 4-byte words; a width of 3 at 24 bits gives (72+31)/32*4 = 12 bytes.
size_t rowBytes(int64_t Width, int BitCount) {
  return size_t((Width * BitCount + 31) / 32 * 4);
}

// Decodes the colour pixels at Data[Offset..Size).
TPixelImage readPixels(const Header& h, const uint8_t* Data, size_t Size, size_t Offset) {
  const size_t stride = rowBytes(h.Width, h.BitCount);
  // The division keeps stride times height from overflowing.
  if (Offset > Size || (Size - Offset) / stride < size_t(h.Height))
    damaged("the pixel data is cut short");
  TPixelImage image;
  image.SetSize(h.Width, h.Height);
  // Without masks, 16 bits means 5-5-5 and 32 bits means 8 bits per channel; the 24-bit path does
  // not use these masks.
  const Channel red(h.HasMasks ? h.Masks[0] : h.BitCount == 16 ? 0x7C00 : 0x00FF0000);
  const Channel green(h.HasMasks ? h.Masks[1] : h.BitCount == 16 ? 0x03E0 : 0x0000FF00);
  const Channel blue(h.HasMasks ? h.Masks[2] : h.BitCount == 16 ? 0x001F : 0x000000FF);
  // A plain 32-bit bitmap keeps alpha in its fourth byte; one whose alpha is zero throughout
  // predates that use and is opaque.
  const Channel alpha(h.HasMasks ? h.Masks[3] : h.BitCount == 32 ? 0xFF000000 : 0);
  bool anyAlpha = false;
  for (int y = 0; y < image.Height; ++y) {
    // In bottom-up files, the first stored row is the image's last row.
    const uint8_t* row = Data + Offset + size_t(h.TopDown ? y : image.Height - 1 - y) * stride;
    uint32_t* out = &image.At(0, y);
    for (int x = 0; x < image.Width; ++x) {
      uint32_t argb;
      switch (h.BitCount) {
      case 1:
      case 4:
      case 8: {
        const int bit = x * h.BitCount;
        // Pixels are packed from the high bit down. At 4 bits, x=3 gives bit 12, so byte 1 with a
        // shift of 0, which is the low nibble.
        const unsigned index = (row[bit / 8] >> (8 - h.BitCount - bit % 8)) & ((1u << h.BitCount) - 1);
        // An index past a short palette is black, as the platform draws it.
        argb = index < h.Palette.size() ? h.Palette[index] : 0xFF000000u;
        break;
      }
      case 24:
        argb = 0xFF000000u | (uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x];
        break;
      default: {
        const uint32_t v = h.BitCount == 16 ? le16(row + 2 * x) : le32(row + 4 * x);
        const uint32_t a = alpha.get(v, 255);
        anyAlpha |= alpha.Mask && a != 0;
        argb = (a << 24) | (red.get(v, 0) << 16) | (green.get(v, 0) << 8) | blue.get(v, 0);
      }
      }
      out[x] = argb;
    }
  }
  // Only for formats with an alpha mask: real alpha is kept, and an all-zero alpha makes every
  // pixel opaque.
  if (alpha.Mask) {
    if (anyAlpha)
      image.HasAlpha = true;
    else
      for (uint32_t& p : image.Pixels)
        p |= 0xFF000000u;
  }
  return image;
}

// Writes the 40-byte info header: size, width, height, planes, bit count and compression, then the
// image size. Resolution, colours used and colours important are all zero. Height is passed
// separately because an icon doubles it.
void putInfoHeader(TBytes& b, const TPixelImage& Image, int BitCount, int64_t Height, uint32_t ImageSize) {
  put32(b, 40);
  put32(b, uint32_t(Image.Width));
  put32(b, uint32_t(int32_t(Height)));
  put16(b, 1);
  put16(b, uint16_t(BitCount));
  put32(b, kBiRgb);
  put32(b, ImageSize);
  put32(b, 0);
  put32(b, 0);
  put32(b, 0);
  put32(b, 0);
}

void putPixels(TBytes& b, const TPixelImage& Image, int BitCount) {
  const size_t stride = rowBytes(Image.Width, BitCount);
  // Rows are written bottom-up in blue, green, red (and alpha) order, each padded with zeros to
  // the stride.
  for (int y = Image.Height - 1; y >= 0; --y) {
    const size_t start = b.size();
    for (int x = 0; x < Image.Width; ++x) {
      const uint32_t p = Image.At(x, y);
      b.push_back(uint8_t(p));
      b.push_back(uint8_t(p >> 8));
      b.push_back(uint8_t(p >> 16));
      if (BitCount == 32)
        b.push_back(uint8_t(p >> 24));
    }
    b.resize(start + stride, 0);
  }
}

} // namespace

TPixelImage DecodeBmp(const uint8_t* Data, size_t Size, int* BitCount) {
  if (Size < 14 || Data[0] != 'B' || Data[1] != 'M')
    damaged("the file header is missing");
  const Header h = readHeader(Data + 14, Size - 14, false);
  // The pixel offset is at byte 10 of the 14-byte file header.
  const uint32_t offset = le32(Data + 10);
  // Writers that leave the offset zero mean "right after the palette".
  const size_t pixels = offset ? size_t(offset) : 14 + h.HeaderEnd;
  // An explicit offset that lands inside the header or palette is rejected.
  if (pixels < 14 + h.HeaderEnd && offset)
    damaged("the pixel offset points into the header");
  if (BitCount)
    *BitCount = h.BitCount;
  return readPixels(h, Data, Size, pixels);
}

TPixelImage DecodeIconDib(const uint8_t* Data, size_t Size) {
  const Header h = readHeader(Data, Size, true);
  TPixelImage image = readPixels(h, Data, Size, h.HeaderEnd);
  const size_t colourBytes = rowBytes(h.Width, h.BitCount) * size_t(h.Height);
  const size_t maskStart = h.HeaderEnd + colourBytes;
  const size_t maskStride = rowBytes(h.Width, 1);
  // Some writers leave the mask out of 32-bit entries, whose alpha says it all.
  const bool hasMask = Size - maskStart >= maskStride * size_t(h.Height);
  if (!hasMask && !(h.BitCount == 32 && image.HasAlpha))
    damaged("the icon mask is cut short");
  if (hasMask)
    for (int y = 0; y < image.Height; ++y) {
      const uint8_t* row = Data + maskStart + size_t(image.Height - 1 - y) * maskStride;
      for (int x = 0; x < image.Width; ++x)
        if (row[x / 8] & (0x80 >> (x % 8))) {
          image.At(x, y) &= 0x00FFFFFFu;
          image.HasAlpha = true;
        }
    }
  return image;
}

TBytes EncodeBmp(const TPixelImage& Image, int BitCount) {
  if (BitCount != 24 && BitCount != 32)
    throw EInvalidGraphicOperation("Bitmaps are written with 24 or 32 bits per pixel");
  if (Image.Empty())
    throw EInvalidGraphicOperation("An empty bitmap cannot be written");
  const size_t imageSize = rowBytes(Image.Width, BitCount) * size_t(Image.Height);
  TBytes b;
  b.reserve(54 + imageSize);
  b.push_back('B');
  b.push_back('M');
  // File size is 54 (14-byte file header plus 40-byte info header) plus the pixels. The next field
  // is the zero reserved word, then the pixel offset of 54.
  put32(b, uint32_t(54 + imageSize));
  put32(b, 0);
  put32(b, 54);
  putInfoHeader(b, Image, BitCount, Image.Height, uint32_t(imageSize));
  putPixels(b, Image, BitCount);
  return b;
}

TBytes EncodeIconDib(const TPixelImage& Image) {
  if (Image.Empty())
    throw EInvalidGraphicOperation("An empty icon cannot be written");
  const size_t maskStride = rowBytes(Image.Width, 1);
  // For a width of 16, each row is 64 colour bytes plus a 4-byte mask row, so 68 * 16 = 1088
  // bytes.
  const size_t imageSize = (rowBytes(Image.Width, 32) + maskStride) * size_t(Image.Height);
  TBytes b;
  b.reserve(40 + imageSize);
  putInfoHeader(b, Image, 32, int64_t(Image.Height) * 2, uint32_t(imageSize));
  putPixels(b, Image, 32);
  // Mask rows follow the colour rows, also bottom-up.
  for (int y = Image.Height - 1; y >= 0; --y) {
    const size_t start = b.size();
    b.resize(start + maskStride, 0);
    for (int x = 0; x < Image.Width; ++x)
      if ((Image.At(x, y) >> 24) == 0)
        b[start + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
  }
  return b;
}

} // namespace plat
