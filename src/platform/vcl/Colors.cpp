#include "platform/vcl/Colors.h"

#include <array>

namespace plat {

namespace {

// The default desktop scheme, written as red, green, blue.
constexpr std::array<uint32_t, 31> kSystemScheme = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};

TColor fromRGB(uint32_t Rgb) {
  return TColor(((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | ((Rgb >> 16) & 0xFF));
}

} // namespace

TColor ColorToRGB(TColor Color) {
  if (Color >= 0)
    return Color;
  const uint32_t index = uint32_t(Color) & 0xFF;
  return index < kSystemScheme.size() ? fromRGB(kSystemScheme[index]) : clBlack;
}

} // namespace plat
