/*
 * Checks how the image list stores transparency by reading the top byte of each stored 32-bit
 * pixel, next to the colour held in the low 24 bits. Each test builds a list with makeList and
 * source bitmaps with bitmapOf, adds them through Add, AddMasked or AddIcon, and then inspects the
 * result through Image and alphas. The checks cover masks and mask colours, round trips through an
 * icon and a bitmap, splitting of wide bitmaps, index and size errors, drawing over a background,
 * and Assign.
 */
#include "platform/vcl/ImgList.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plat;

namespace {

// The list is created with no owner and sized before any image goes in, because setting a new size
// empties the list, as the wide-bitmap test shows.
TAutoFree<TImageList> makeList(int W, int H) {
  TAutoFree<TImageList> list(NewComponent<TImageList>(nullptr));
  list->SetWidth(W);
  list->SetHeight(H);
  return list;
}

// A 24-bit bitmap of W x H whose pixel (x, y) is Colors[y * W + x].
TAutoFree<TBitmap> bitmapOf(int W, int H, const std::vector<TColor>& Colors) {
  // Colors must hold at least W * H entries, read row by row: for 2 x 2 the order is (0,0), (1,0),
  // (0,1), (1,1).
  TAutoFree<TBitmap> bmp(NewObject<TBitmap>());
  bmp->SetSize(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      bmp->Canvas()->SetPixel(x, y, Colors[size_t(y * W + x)]);
  return bmp;
}

// Keeps only bits 24 to 31, so a stored blue of 0xFF0000FF gives 255; a 0 marks a transparent
// pixel.
std::vector<uint32_t> alphas(const TPixelImage& Image) {
  std::vector<uint32_t> out;
  for (uint32_t p : Image.Pixels)
    out.push_back(p >> 24);
  return out;
}

// Every case adds the same 2 x 2 red, lime, blue, red image in a different way. The white mask
// pixels 0 and 3 come out transparent. clLime as mask colour clears only pixel 1. clDefault takes
// the colour of the bottom-left pixel (0,1), which is blue, so only pixel 2 is transparent.
TEST(ImageList, TransparentExactlyWhereMaskOrMaskColourSays) {
  auto image = bitmapOf(2, 2, {clRed, clLime, clBlue, clRed});
  auto mask = bitmapOf(2, 2, {clWhite, clBlack, clBlack, clWhite});
  struct Case {
    const char* Name;
    std::function<int(TImageList*)> Add;
    std::vector<uint32_t> Alpha;
  };
  const std::vector<Case> cases = {
      {"mask bitmap", [&](TImageList* l) { return l->Add(image.get(), mask.get()); }, {0, 255, 255, 0}},
      {"no mask", [&](TImageList* l) { return l->Add(image.get(), nullptr); }, {255, 255, 255, 255}},
      {"mask colour", [&](TImageList* l) { return l->AddMasked(image.get(), clLime); }, {255, 0, 255, 255}},
      {"bottom-left colour",
       [&](TImageList* l) { return l->AddMasked(image.get(), clDefault); },
       {255, 255, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto list = makeList(2, 2);
    EXPECT_EQ(c.Add(list.get()), 0);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(alphas(list->Image(0)), c.Alpha);

    // The icon made from it is transparent at the same pixels and keeps the colours.
    TAutoFree<TIcon> icon(NewObject<TIcon>());
    // The icon must keep the same alpha pattern, and adding it to a fresh list must give back
    // exactly the stored pixels.
    list->GetIcon(0, icon.get());
    EXPECT_EQ(alphas(icon->Image()), c.Alpha);
    // Masking off alpha lets the lime check hold both where pixel (1,0) is opaque and where it is
    // transparent.
    EXPECT_EQ(icon->Image().At(1, 0) & 0xFFFFFF, 0x00FF00u);
    auto again = makeList(2, 2);
    EXPECT_EQ(again->AddIcon(icon.get()), 0);
    EXPECT_EQ(again->Image(0).Pixels, list->Image(0).Pixels);

    TAutoFree<TBitmap> bmp(NewObject<TBitmap>());
    // The bitmap handed out is 32-bit and carries alpha along with colour.
    list->GetBitmap(0, bmp.get());
    EXPECT_EQ(bmp->PixelFormat(), pf32bit);
    EXPECT_EQ(bmp->Image().Pixels, list->Image(0).Pixels);
  }
}

// With a 2 x 1 list, the 6 x 1 strip is cut into three 2-pixel images. Add returns the first
// index, 0, and the later AddMasked returns 3 because three images were already stored. An empty
// bitmap adds nothing and returns -1.
TEST(ImageList, WideBitmapsAddOneImagePerPiece) {
  auto list = makeList(2, 1);
  auto strip = bitmapOf(6, 1, {clRed, clRed, clLime, clLime, clBlue, clBlue});
  EXPECT_EQ(list->Add(strip.get(), nullptr), 0);
  EXPECT_EQ(list->Count(), 3);
  EXPECT_EQ(list->Image(2).At(0, 0), 0xFF0000FFu);
  EXPECT_EQ(list->AddMasked(strip.get(), clNone), 3);
  EXPECT_EQ(list->Count(), 6);
  TAutoFree<TBitmap> empty(NewObject<TBitmap>());
  EXPECT_EQ(list->Add(empty.get(), nullptr), -1);
  list->Delete(0);
  EXPECT_EQ(list->Count(), 5);
  list->SetWidth(4); // a new size empties the list
  EXPECT_EQ(list->Count(), 0);
}

// The indexes -1, 1 (one past the only image) and 1000 must raise from every indexed call. The
// sizes 0, -3 and 70000 are refused, and none of the refused calls removes the stored image.
TEST(ImageList, BadIndexesAndSizesRaise) {
  auto list = makeList(2, 2);
  auto image = bitmapOf(2, 2, {clRed, clRed, clRed, clRed});
  list->Add(image.get(), nullptr);
  TAutoFree<TIcon> icon(NewObject<TIcon>());
  TAutoFree<TBitmap> bmp(NewObject<TBitmap>());
  bmp->SetSize(4, 4);
  for (int index : {-1, 1, 1000}) {
    SCOPED_TRACE(index);
    EXPECT_THROW(list->GetIcon(index, icon.get()), EInvalidOperation);
    EXPECT_THROW(list->GetBitmap(index, bmp.get()), EInvalidOperation);
    EXPECT_THROW(list->Delete(index), EInvalidOperation);
    EXPECT_THROW(list->Draw(bmp->Canvas(), 0, 0, index), EInvalidOperation);
    EXPECT_THROW(list->Image(index), EInvalidOperation);
  }
  for (int size : {0, -3, 70000}) {
    EXPECT_THROW(list->SetWidth(size), EInvalidOperation);
    EXPECT_THROW(list->SetHeight(size), EInvalidOperation);
  }
  EXPECT_EQ(list->Count(), 1);
  // A height of 65536 is accepted as a size, but adding a 2000-pixel-wide bitmap raises
  // EInvalidGraphic and stores nothing.
  auto tall = makeList(1, 65536);
  auto wide = bitmapOf(1, 1, {clRed});
  wide->SetSize(2000, 1);
  EXPECT_THROW(tall->Add(wide.get(), nullptr), EInvalidGraphic);
  EXPECT_EQ(tall->Count(), 0);
}

TEST(ImageList, DrawsOverBackgroundAndAssigns) {
  auto list = makeList(2, 1);
  auto image = bitmapOf(2, 1, {clRed, clLime});
  list->AddMasked(image.get(), clLime);
  TAutoFree<TBitmap> dest(NewObject<TBitmap>());
  dest->SetSize(2, 1);
  list->Draw(dest->Canvas(), 0, 0, 0);
  EXPECT_EQ(dest->Canvas()->Pixel(0, 0), clRed);
  EXPECT_EQ(dest->Canvas()->Pixel(1, 0), clWhite); // transparent: the canvas shows
  // Once a background colour is set, the transparent pixel shows that colour instead of what the
  // canvas held.
  list->SetBkColor(clNavy);
  list->Draw(dest->Canvas(), 0, 0, 0);
  EXPECT_EQ(dest->Canvas()->Pixel(1, 0), clNavy);

  auto copy = makeList(16, 16);
  // Assign replaces the 16 x 16 size and the background colour with the source's values and copies
  // the stored pixels.
  copy->Assign(list.get());
  EXPECT_EQ(copy->Width(), 2);
  EXPECT_EQ(copy->BkColor(), clNavy);
  ASSERT_EQ(copy->Count(), 1);
  EXPECT_EQ(copy->Image(0).Pixels, list->Image(0).Pixels);
}

} // namespace
