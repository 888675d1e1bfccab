/*
 * Tests the BMP decoder and encoder on files that BuildBmp makes from a BmpSpec. The header size
 * picks the header variant, a negative height means top-down rows, and a palette or bit-field
 * masks are added when needed. Decoded pixels are compared as 0xAARRGGBB values with the top row
 * first, and opaque pixels carry alpha 0xFF. Damage tests change one field of a valid file, or cut
 * it, and expect EInvalidGraphic; icon DIB tests cover the bitmap with the AND mask that an icon
 * holds.
 */
#include "platform/vcl/BmpCodec.h"
#include "GraphicTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plat;
using gtest_gfx::BmpSpec;
using gtest_gfx::BuildBmp;

namespace {

struct VariantCase {
  const char* Name;
  BmpSpec Spec;
  int Width;
  // The expected height is Expected.size() / Width.
  std::vector<uint32_t> Expected; // top row first
  bool HasAlpha;
};

// The spec has no palette, no masks and no compression; the helpers below add those.
BmpSpec spec(uint32_t HeaderSize, int32_t W, int32_t H, uint16_t Bits,
             std::vector<std::vector<uint8_t>> Rows) {
  BmpSpec s;
  s.HeaderSize = HeaderSize;
  s.Width = W;
  s.Height = H;
  s.BitCount = Bits;
  s.Rows = std::move(Rows);
  return s;
}

BmpSpec withPalette(BmpSpec s, std::vector<uint32_t> Palette, uint32_t ColorsUsed = 0) {
  s.Palette = std::move(Palette);
  s.ColorsUsed = ColorsUsed;
  return s;
}

BmpSpec withMasks(BmpSpec s, uint32_t Compression, std::vector<uint32_t> Masks) {
  s.Compression = Compression;
  s.Masks = std::move(Masks);
  return s;
}

// In the 1-bit case the first stored row is the bottom one: 0x60 gives indexes 0,1,1 for the top
// row and 0xA0 gives 1,0,1 for the bottom row, so the result is 112233, AABBCC, AABBCC, then
// AABBCC, 112233, AABBCC.
std::vector<VariantCase> variantCases() {
  std::vector<uint32_t> pal16(16, 0);
  pal16[0] = 0x010203;
  pal16[1] = 0x040506;
  pal16[2] = 0x070809;
  // In the 5-6-5 case the bytes 0x00,0xF8 read little-endian as 0xF800, all red bits, giving
  // 0xFFFF0000. In the 5-5-5 case 0x0010 has blue field 16, which the expected value gives as
  // 0x84. In the short-palette case index 5 lies past the two colours and reads as black.
  return {
      {"1 bit, bottom-up",
       withPalette(spec(40, 3, 2, 1, {{0xA0}, {0x60}}), {0x112233, 0xAABBCC}),
       3,
       {0xFF112233, 0xFFAABBCC, 0xFFAABBCC, 0xFFAABBCC, 0xFF112233, 0xFFAABBCC},
       false},
      {"4 bit, top-down, full palette",
       withPalette(spec(40, 3, -2, 4, {{0x20, 0x10}, {0x11, 0x20}}), pal16),
       3,
       {0xFF070809, 0xFF010203, 0xFF040506, 0xFF040506, 0xFF040506, 0xFF070809},
       false},
      {"8 bit, short palette, index past it is black",
       withPalette(spec(40, 2, 2, 8, {{1, 0}, {0, 5}}), {0xFF8000, 0x0080FF}, 2),
       2,
       {0xFFFF8000, 0xFF000000, 0xFF0080FF, 0xFFFF8000},
       false},
      {"24 bit, bottom-up, padded rows",
       spec(40, 2, 2, 24, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}),
       2,
       {0xFF090807, 0xFF0C0B0A, 0xFF030201, 0xFF060504},
       false},
      {"32 bit, alpha in the fourth byte",
       spec(40, 2, 1, 32, {{1, 2, 3, 0x80, 4, 5, 6, 0}}),
       2,
       {0x80030201, 0x00060504},
       true},
      {"32 bit, alpha zero throughout is opaque",
       spec(40, 2, 1, 32, {{1, 2, 3, 0, 4, 5, 6, 0}}),
       2,
       {0xFF030201, 0xFF060504},
       false},
      {"32 bit, bit fields after the header",
       withMasks(spec(40, 1, 1, 32, {{1, 2, 3, 9}}), 3, {0x000000FF, 0x0000FF00, 0x00FF0000}),
       1,
       {0xFF010203},
       false},
      {"16 bit, 5-6-5 bit fields, top-down",
       withMasks(spec(40, 2, -2, 16, {{0x00, 0xF8, 0xE0, 0x07}, {0x1F, 0x00, 0x00, 0x00}}), 3,
                 {0xF800, 0x07E0, 0x001F}),
       2,
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000},
       false},
      {"16 bit, 5-5-5 without masks",
       spec(40, 2, 1, 16, {{0x00, 0x7C, 0x10, 0x00}}),
       2,
       {0xFFFF0000, 0xFF000084},
       false},
      {"core header, 24 bit", spec(12, 1, 1, 24, {{1, 2, 3}}), 1, {0xFF030201}, false},
      {"core header, 1 bit with three-byte palette",
       withPalette(spec(12, 2, 1, 1, {{0x40}}), {0x102030, 0x405060}),
       2,
       {0xFF102030, 0xFF405060},
       false},
      {"version 4 header, 24 bit", spec(108, 1, 1, 24, {{1, 2, 3}}), 1, {0xFF030201}, false},
      {"version 5 header, masks with alpha",
       withMasks(spec(124, 1, 1, 32, {{1, 2, 3, 0x40}}), 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}),
       1,
       {0x40030201},
       true},
      {"alpha bit fields after the header",
       withMasks(spec(40, 1, 1, 32, {{1, 2, 3, 0x40}}), 6, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}),
       1,
       {0x40030201},
       true},
  };
}

TEST(BmpCodec, EveryVariantGivesItsPixels) {
  for (const VariantCase& c : variantCases()) {
    SCOPED_TRACE(c.Name);
    const TBytes file = BuildBmp(c.Spec);
    const TPixelImage image = DecodeBmp(file.data(), file.size());
    EXPECT_EQ(image.Width, c.Width);
    // The height is derived from the expected pixel count, for example 6 pixels at width 3 give 2.
    EXPECT_EQ(image.Height, int(c.Expected.size()) / c.Width);
    std::vector<uint32_t> hex(image.Pixels.begin(), image.Pixels.end());
    EXPECT_EQ(hex, c.Expected);
    EXPECT_EQ(image.HasAlpha, c.HasAlpha);
  }
}

TEST(BmpCodec, RoundTripsAtBothDepths) {
  for (bool alpha : {false, true})
    for (auto [w, h] : {std::pair{1, 1}, {5, 3}, {8, 8}, {13, 2}}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (alpha ? " alpha" : ""));
      const TPixelImage source = gtest_gfx::TestImage(w, h, alpha);
      for (int bits : {24, 32}) {
        // Images with alpha are written only at 32 bits.
        if (alpha && bits == 24)
          continue;
        const TBytes file = EncodeBmp(source, bits);
        int bitCount = 0;
        // The third argument receives the bit count read from the file.
        const TPixelImage back = DecodeBmp(file.data(), file.size(), &bitCount);
        EXPECT_EQ(bitCount, bits);
        EXPECT_EQ(back.Width, w);
        EXPECT_EQ(back.Height, h);
        EXPECT_EQ(back.Pixels, source.Pixels);
      }
    }
}

TEST(BmpCodec, IconDibKeepsAlphaAndMask) {
  TPixelImage source = gtest_gfx::TestImage(9, 4, true);
  // Alpha 0 with colour bits set; the icon's mask must carry the transparency.
  source.At(0, 0) = 0x00123456; // transparent: the mask marks it
  const TBytes dib = EncodeIconDib(source);
  const TPixelImage back = DecodeIconDib(dib.data(), dib.size());
  ASSERT_EQ(back.Width, 9);
  ASSERT_EQ(back.Height, 4);
  EXPECT_EQ(back.Pixels, source.Pixels);
}

struct DamageCase {
  const char* Name;
  std::function<void(TBytes&)> Damage;
};

void set32(TBytes& b, size_t at, uint32_t v) {
  // Writes v little-endian at offset at.
  for (int i = 0; i < 4; ++i)
    b[at + i] = uint8_t(v >> (8 * i));
}

TEST(BmpCodec, DamagedFilesRaiseInvalidGraphic) {
  // A 2x2 24-bit file: file header 0..13, info header 14..53, pixels 54..69.
  const TBytes good = BuildBmp(spec(40, 2, 2, 24, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}));
  // 14 bytes of file header, 40 of info header and two rows of 6 pixel bytes padded to 8 give 70.
  ASSERT_EQ(good.size(), 70u);
  // Offsets follow the header layout: 10 pixel offset, 14 header size, 18 width, 22 height, 26
  // planes, 28 bit count, 30 compression. 70000 by 70000 is 4.9 billion pixels, past 32 bits, and
  // "last byte missing" cuts only one row's padding.
  const std::vector<DamageCase> cases = {
      {"empty", [](TBytes& b) { b.clear(); }},
      {"magic only", [](TBytes& b) { b.resize(2); }},
      {"cut in the file header", [](TBytes& b) { b.resize(13); }},
      {"cut in the info header", [](TBytes& b) { b.resize(30); }},
      {"cut in the pixels", [](TBytes& b) { b.resize(60); }},
      {"last byte missing", [](TBytes& b) { b.resize(69); }},
      {"wrong magic", [](TBytes& b) { b[1] = 'X'; }},
      {"unknown header size", [](TBytes& b) { set32(b, 14, 41); }},
      {"header size past the end", [](TBytes& b) { set32(b, 14, 124); }},
      {"two planes", [](TBytes& b) { b[26] = 2; }},
      {"bit count 7", [](TBytes& b) { b[28] = 7; }},
      {"bit count 0", [](TBytes& b) { b[28] = 0; }},
      {"width 0", [](TBytes& b) { set32(b, 18, 0); }},
      {"negative width", [](TBytes& b) { set32(b, 18, uint32_t(-2)); }},
      {"height 0", [](TBytes& b) { set32(b, 22, 0); }},
      {"most negative height", [](TBytes& b) { set32(b, 22, 0x80000000u); }},
      {"too many pixels", [](TBytes& b) { set32(b, 18, 70000), set32(b, 22, 70000); }},
      {"huge width", [](TBytes& b) { set32(b, 18, 0x7FFFFFFF); }},
      {"run-length compression", [](TBytes& b) { set32(b, 30, 1); }},
      {"bit fields at 24 bits", [](TBytes& b) { set32(b, 30, 3); }},
      {"pixel offset past the end", [](TBytes& b) { set32(b, 10, 0xFFFFFFF0u); }},
      {"pixel offset into the header", [](TBytes& b) { set32(b, 10, 20); }},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBytes bad = good;
    c.Damage(bad);
    EXPECT_THROW(DecodeBmp(bad.data(), bad.size()), EInvalidGraphic);
  }

  // Files that BuildBmp makes whole but with bad contents: 300 palette entries where 8 bits index
  // 256, a palette of 3 entries with no pixel data after it, a red mask 0x00FF00FF whose bits are
  // not contiguous, masks missing after the header, and a top-down core header.
  const std::vector<std::pair<const char*, BmpSpec>> specs = {
      {"palette larger than 8 bits allow", withPalette(spec(40, 1, 1, 8, {{0}}), {0}, 300)},
      {"palette cut short", withPalette(spec(40, 1, 1, 8, {}), {0, 1, 2})},
      {"mask with a hole", withMasks(spec(40, 1, 1, 32, {{0, 0, 0, 0}}), 3, {0x00FF00FF, 0xFF00, 0xFF})},
      {"bit field masks cut short", withMasks(spec(40, 1, 1, 32, {}), 3, {0xFF0000})},
      {"core header, negative height", spec(12, 1, -1, 24, {{1, 2, 3}})},
  };
  for (const auto& [name, s] : specs) {
    SCOPED_TRACE(name);
    const TBytes bad = BuildBmp(s);
    EXPECT_THROW(DecodeBmp(bad.data(), bad.size()), EInvalidGraphic);
  }
}

TEST(BmpCodec, DamagedIconDibsRaiseInvalidGraphic) {
  const TBytes good = EncodeIconDib(gtest_gfx::TestImage(4, 4, false));
  const std::vector<DamageCase> cases = {
      {"empty", [](TBytes& b) { b.clear(); }},
      {"odd height", [](TBytes& b) { set32(b, 8, 7); }},
      {"negative height", [](TBytes& b) { set32(b, 8, uint32_t(-8)); }},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBytes bad = good;
    c.Damage(bad);
    EXPECT_THROW(DecodeIconDib(bad.data(), bad.size()), EInvalidGraphic);
  }

  // Without alpha of its own an entry needs its whole mask.
  const TBytes file = BuildBmp(spec(40, 2, 4, 24, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}));
  TBytes entry(file.begin() + 14, file.end());
  EXPECT_THROW(DecodeIconDib(entry.data(), entry.size()), EInvalidGraphic);
  // Each 1-bit mask row is padded to 4 bytes; 0x40 hides the second pixel of the bottom row and
  // 0x80 the first pixel of the top row, which is why those two pixels come back with alpha 0.
  entry.insert(entry.end(), {0x40, 0, 0, 0, 0x80, 0, 0, 0}); // mask rows, bottom-up
  // One byte short of the mask still fails.
  entry.resize(entry.size() - 1);
  EXPECT_THROW(DecodeIconDib(entry.data(), entry.size()), EInvalidGraphic);
  entry.push_back(0);
  const TPixelImage icon = DecodeIconDib(entry.data(), entry.size());
  const std::vector<uint32_t> want = {0x00090807, 0xFF0C0B0A, 0xFF030201, 0x00060504};
  EXPECT_EQ(icon.Pixels, want);
}

TEST(BmpCodec, WritingRefusesEmptyImagesAndOtherDepths) {
  // An empty image and a depth other than 24 or 32 are refused.
  EXPECT_THROW(EncodeBmp(TPixelImage{}, 24), EInvalidGraphicOperation);
  EXPECT_THROW(EncodeBmp(gtest_gfx::TestImage(1, 1, false), 8), EInvalidGraphicOperation);
}

} // namespace
