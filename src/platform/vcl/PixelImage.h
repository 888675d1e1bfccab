#pragma once
// Decoded pictures as every graphic keeps them, and the limits a decoder holds to: a picture
// read from outside never makes the server allocate more than kMaxGraphicPixels pixels.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"

#include <cstdint>
#include <vector>

namespace plat {

PLAT_EXCEPTION(EInvalidGraphic, Exception)
PLAT_EXCEPTION(EInvalidGraphicOperation, Exception)

// The fuzz targets build with a smaller bound, so that their runs stay short.
#ifndef ZOL_MAX_GRAPHIC_PIXELS
#define ZOL_MAX_GRAPHIC_PIXELS (int64_t(64) * 1024 * 1024)
#endif
inline constexpr int64_t kMaxGraphicPixels = ZOL_MAX_GRAPHIC_PIXELS;
// Encoded pictures larger than this are refused before they are read.
inline constexpr int64_t kMaxGraphicBytes = int64_t(512) * 1024 * 1024;

// Pixels as 0xAARRGGBB (alpha in the high byte), top row first, Width per row.
struct TPixelImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;
  // The source carried alpha of its own (a 32-bit bitmap, a PNG with alpha or a colour key).
  bool HasAlpha = false;

  bool Empty() const { return Width == 0 || Height == 0; }
  // EInvalidGraphic when the size is negative or beyond the bound; the pixels start as Fill.
  void SetSize(int64_t AWidth, int64_t AHeight, uint32_t Fill = 0xFF000000u);
  uint32_t& At(int X, int Y) { return Pixels[size_t(Y) * size_t(Width) + size_t(X)]; }
  uint32_t At(int X, int Y) const { return Pixels[size_t(Y) * size_t(Width) + size_t(X)]; }
};

// EInvalidGraphic unless 0 < Width, Height and Width * Height <= kMaxGraphicPixels.
void CheckGraphicSize(int64_t Width, int64_t Height);

// The rest of Stream from its position, refusing more than kMaxGraphicBytes.
TBytes ReadRestOfStream(TStream* Stream);

} // namespace plat
