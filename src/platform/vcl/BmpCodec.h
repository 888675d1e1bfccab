#pragma once
// Our reader and writer of the BMP format: 1, 4, 8, 16, 24 and 32 bits, bottom-up and top-down
// rows, palettes, bit-field masks, and the core, info and later headers. Every size, offset and
// count is checked against the data before anything is allocated; damage is EInvalidGraphic.
#include "platform/vcl/PixelImage.h"

#include <cstddef>
#include <cstdint>

namespace plat {

// A BMP file (file header first). BitCount receives the file's bits per pixel.
TPixelImage DecodeBmp(const uint8_t* Data, size_t Size, int* BitCount = nullptr);

// A device-independent bitmap as an icon entry holds it: the info header, palette, colour
// pixels and a 1-bit AND mask, the header's height counting both. Pixels the mask marks are
// fully transparent.
TPixelImage DecodeIconDib(const uint8_t* Data, size_t Size);

// A BMP file of 24 or 32 bits (alpha in the fourth byte), bottom-up, uncompressed.
TBytes EncodeBmp(const TPixelImage& Image, int BitCount);

// The same without the file header, with a 1-bit AND mask (set where alpha is 0) and the
// height doubled, as an icon entry.
TBytes EncodeIconDib(const TPixelImage& Image);

} // namespace plat
