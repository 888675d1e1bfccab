#pragma once
// Builders of encoded pictures for the graphics tests: BMP files of any variant, written field
// by field so that a test can also write damaged ones.
#include "platform/rtl/Stream.h"
#include "platform/vcl/PixelImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gtest_gfx {

struct BmpSpec {
  uint32_t HeaderSize = 40;
  int32_t Width = 0;
  int32_t Height = 0; // negative: top-down
  uint16_t Planes = 1;
  uint16_t BitCount = 24;
  uint32_t Compression = 0;
  uint32_t ColorsUsed = 0;
  std::vector<uint32_t> Masks;   // red, green, blue[, alpha]
  std::vector<uint32_t> Palette; // 0x00RRGGBB
  // Rows in file order, unpadded; the builder pads each to four bytes.
  std::vector<std::vector<uint8_t>> Rows;
  int64_t PixelOffset = -1; // -1: right after the palette
};

plat::TBytes BuildBmp(const BmpSpec& Spec);

// An image of the given size with distinct pixels; Alpha makes some of them translucent.
plat::TPixelImage TestImage(int Width, int Height, bool Alpha);

// A GIF of Frames equal frames of W x H palette indexes (row by row) over Palette (0x00RRGGBB,
// padded to a power of two); Transparent >= 0 names the transparent index.
plat::TBytes BuildGif(int W, int H, const std::vector<uint8_t>& Indexes, const std::vector<uint32_t>& Palette,
                      int Transparent = -1, int Frames = 1, bool Interlace = false);

// A PNG of palette indexes whose palette has alpha (PLTE with tRNS): a colour key.
plat::TBytes BuildPalettePng(int W, int H, const std::vector<uint8_t>& Indexes,
                             const std::vector<uint32_t>& Palette /* 0xAARRGGBB */);

// The hexadecimal text of "Glyph.Data = { ... }" in a resource's text form, as bytes.
plat::TBytes ReadResourceData(const std::string& FileName, const std::string& Property);

} // namespace gtest_gfx
