/*
 * Builds encoded pictures for the graphics tests. BMP files are assembled field by field in
 * little-endian order, GIFs are written through giflib into a byte vector, and palette PNGs are
 * written through libpng's simplified API; a generated test image is also provided. A further
 * helper pulls the hexadecimal bytes of one property out of a resource's text form. Each builder
 * returns a whole file as TBytes, ready for a stream or a byte-for-byte comparison.
 */
#include "GraphicTestSupport.h"

#include <gif_lib.h>
#include <png.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace gtest_gfx {

namespace {
void put16(plat::TBytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(plat::TBytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b.push_back(uint8_t(v >> (8 * i)));
}
} // namespace

plat::TBytes BuildBmp(const BmpSpec& Spec) {
  plat::TBytes header;
  put32(header, Spec.HeaderSize);
  // A 12-byte header is the core variant, whose width, height, planes and bit count are 16-bit
  // fields.
  if (Spec.HeaderSize == 12) {
    put16(header, uint32_t(Spec.Width));
    put16(header, uint32_t(Spec.Height));
    put16(header, Spec.Planes);
    put16(header, Spec.BitCount);
  } else {
    put32(header, uint32_t(Spec.Width));
    put32(header, uint32_t(Spec.Height));
    put16(header, Spec.Planes);
    put16(header, Spec.BitCount);
    put32(header, Spec.Compression);
    put32(header, 0);
    put32(header, 2835);
    put32(header, 2835);
    put32(header, Spec.ColorsUsed);
    put32(header, 0);
    // Headers longer than 40 bytes hold four masks inline, missing ones as zero, and are then
    // zero-padded to HeaderSize; a 40-byte header gets the given Masks appended after it.
    if (Spec.HeaderSize > 40) {
      for (size_t i = 0; i < 4; ++i)
        put32(header, i < Spec.Masks.size() ? Spec.Masks[i] : 0);
      header.resize(Spec.HeaderSize, 0);
    } else {
      for (uint32_t m : Spec.Masks)
        put32(header, m);
    }
  }
  // Palette words 0x00RRGGBB go out as blue, green, red; only non-core headers add a fourth, zero
  // byte.
  for (uint32_t c : Spec.Palette) {
    header.push_back(uint8_t(c));
    header.push_back(uint8_t(c >> 8));
    header.push_back(uint8_t(c >> 16));
    if (Spec.HeaderSize != 12)
      header.push_back(0);
  }
  plat::TBytes pixels;
  for (const auto& row : Spec.Rows) {
    pixels.insert(pixels.end(), row.begin(), row.end());
    // Padding the running total pads this row, since every earlier row already ended on a multiple
    // of four: a 3-byte row becomes 4, and 5 more bytes end at 12.
    pixels.resize((pixels.size() + 3) / 4 * 4, 0);
  }
  // 14 is the file header's size; it precedes the header built above.
  const uint32_t offset = Spec.PixelOffset >= 0 ? uint32_t(Spec.PixelOffset) : uint32_t(14 + header.size());
  plat::TBytes file{'B', 'M'};
  put32(file, uint32_t(14 + header.size() + pixels.size()));
  put32(file, 0);
  put32(file, offset);
  file.insert(file.end(), header.begin(), header.end());
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

plat::TPixelImage TestImage(int Width, int Height, bool Alpha) {
  plat::TPixelImage image;
  image.SetSize(Width, Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const uint32_t a = Alpha ? uint32_t((x * 97 + y * 31 + 64) % 256) : 255;
      image.At(x, y) = (a << 24) | (uint32_t(x * 40 % 256) << 16) | (uint32_t(y * 50 % 256) << 8) |
                       uint32_t((x + y) * 13 % 256);
    }
  image.HasAlpha = Alpha;
  return image;
}

namespace {
// giflib's output callback: appends the bytes to the TBytes given as user data and reports all
// Count as written.
extern "C" int gifWrite(GifFileType* Gif, const GifByteType* Data, int Count) {
  auto* out = static_cast<plat::TBytes*>(Gif->UserData);
  out->insert(out->end(), Data, Data + Count);
  return Count;
}
} // namespace

plat::TBytes BuildGif(int W, int H, const std::vector<uint8_t>& Indexes, const std::vector<uint32_t>& Palette,
                      int Transparent, int Frames, bool Interlace) {
  plat::TBytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, gifWrite, &error);
  // GifMakeMapObject accepts only power-of-two colour counts, so 5 colours give a map of 8 with
  // the extra entries black.
  int size = 2;
  while (size < int(Palette.size()))
    size *= 2;
  std::vector<GifColorType> colours(size_t(size), GifColorType{0, 0, 0});
  for (size_t i = 0; i < Palette.size(); ++i)
    colours[i] = GifColorType{uint8_t(Palette[i] >> 16), uint8_t(Palette[i] >> 8), uint8_t(Palette[i])};
  ColorMapObject* map = GifMakeMapObject(size, colours.data());
  // The per-frame graphics control extension needs the GIF89 version.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, W, H, 8, 0, map);
  for (int f = 0; f < Frames; ++f) {
    if (Transparent >= 0) {
      const GifByteType control[4] = {1, 0, 0, GifByteType(Transparent)};
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    EGifPutImageDesc(gif, 0, 0, W, H, Interlace, nullptr);
    std::vector<int> rows;
    if (Interlace) {
      // Interlaced lines must be supplied in GIF's four-pass order; for H = 5 that is rows 0, 4,
      // 2, 1, 3.
      for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = start; y < H; y += step)
          rows.push_back(y);
    } else {
      for (int y = 0; y < H; ++y)
        rows.push_back(y);
    }
    for (int y : rows)
      EGifPutLine(gif, const_cast<GifPixelType*>(Indexes.data() + size_t(y) * size_t(W)), W);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

plat::TBytes BuildPalettePng(int W, int H, const std::vector<uint8_t>& Indexes,
                             const std::vector<uint32_t>& Palette) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(W);
  image.height = png_uint_32(H);
  // BGRA colormap entries are read from the bytes of each 0xAARRGGBB word, which lie in that order
  // on a little-endian host.
  image.format = PNG_FORMAT_BGRA_COLORMAP;
  image.colormap_entries = png_uint_32(Palette.size());
  png_alloc_size_t size = 0;
  // The first call, with no buffer, only stores the needed size; the second writes into a buffer
  // of that size and reports the real length for the resize.
  png_image_write_to_memory(&image, nullptr, &size, 0, Indexes.data(), W, Palette.data());
  plat::TBytes out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, Indexes.data(), W, Palette.data()))
    throw std::runtime_error(image.message);
  out.resize(size);
  return out;
}

plat::TBytes ReadResourceData(const std::string& FileName, const std::string& Property) {
  std::ifstream in(FileName);
  if (!in)
    throw std::runtime_error("cannot open " + FileName);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  const size_t at = all.find(Property + " = {");
  if (at == std::string::npos)
    throw std::runtime_error(Property + " not in " + FileName);
  const size_t end = all.find('}', at);
  std::string hex;
  // Only hexadecimal digits between the opening brace and the first closing brace are kept, so
  // spaces and line breaks drop out; an odd last digit is ignored.
  for (size_t i = all.find('{', at) + 1; i < end; ++i)
    if (std::isxdigit(static_cast<unsigned char>(all[i])))
      hex += all[i];
  plat::TBytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

} // namespace gtest_gfx
