#include "GraphicTestSupport.h"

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
    if (Spec.HeaderSize > 40) {
      for (size_t i = 0; i < 4; ++i)
        put32(header, i < Spec.Masks.size() ? Spec.Masks[i] : 0);
      header.resize(Spec.HeaderSize, 0);
    } else {
      for (uint32_t m : Spec.Masks)
        put32(header, m);
    }
  }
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
    pixels.resize((pixels.size() + 3) / 4 * 4, 0);
  }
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
  for (size_t i = all.find('{', at) + 1; i < end; ++i)
    if (std::isxdigit(static_cast<unsigned char>(all[i])))
      hex += all[i];
  plat::TBytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

} // namespace gtest_gfx
