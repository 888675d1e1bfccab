/*
 * Decodes the first GIF frame with giflib from a memory buffer into a pixel image the size of the
 * logical screen, and wraps it as a graphic that keeps the original bytes. DecodeGif walks the
 * records in order. It takes transparency from a graphics control extension seen before the first
 * image, decodes that image, drains the data of later ones, and throws EInvalidGraphic on any
 * library error or when no frame exists. TGIFImage decodes on load, saves the bytes it loaded, and
 * Assign copies both the image and the bytes.
 */
#include "platform/vcl/GifImage.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

struct MemoryInput {
  const uint8_t* Data;
  size_t Size;
  size_t Pos;
};

extern "C" int gifRead(GifFileType* Gif, GifByteType* Buffer, int Count) {
  auto* in = static_cast<MemoryInput*>(Gif->UserData);
  // A negative Count is treated as 0. Near the end it returns fewer bytes than asked, and 0 once
  // Pos reaches Size.
  const size_t n = std::min(size_t(std::max(Count, 0)), in->Size - in->Pos);
  if (n) {
    std::memcpy(Buffer, in->Data + in->Pos, n);
    in->Pos += n;
  }
  return int(n);
}

// Closes the handle on every exit from DecodeGif, including the exceptions thrown by damaged.
struct GifCloser {
  GifFileType* Gif;
  ~GifCloser() {
    int error = 0;
    if (Gif)
      DGifCloseFile(Gif, &error);
  }
};

[[noreturn]] void damaged(const char* Why) {
  throw EInvalidGraphic(std::string("GIF image is not valid: ") + Why);
}

[[noreturn]] void damaged(int Error) {
  // A null text from the library falls back to a fixed message.
  const char* text = GifErrorString(Error);
  damaged(text ? text : "unknown error");
}

} // namespace

// Read record by record rather than all at once: the library would allocate every frame at the
// size its descriptor claims before reading a pixel of it.
TPixelImage DecodeGif(const uint8_t* Data, size_t Size) {
  MemoryInput input{Data, Size, 0};
  int error = 0;
  GifCloser gif{DGifOpen(&input, gifRead, &error)};
  if (!gif.Gif)
    damaged(error);
  // The logical screen size is checked before image.SetSize allocates anything for it.
  CheckGraphicSize(gif.Gif->SWidth, gif.Gif->SHeight);
  TPixelImage image;
  int transparent = -1;
  bool haveFrame = false;
  std::vector<GifPixelType> line;
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif.Gif, &record) == GIF_ERROR)
      damaged(gif.Gif->Error);
    if (record == TERMINATE_RECORD_TYPE)
      break;
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.Gif, &code, &block) == GIF_ERROR)
        damaged(gif.Gif->Error);
      // block[0] is the block's length, and at least 4 is needed to read block[4]. Bit 0 of
      // block[1] enables the transparent index, so {4, 0x01, x, x, 7} gives 7 and a clear bit
      // gives -1. Only extensions before the first frame count.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && !haveFrame)
        transparent = (block[1] & 1) ? block[4] : -1;
      // The remaining sub-blocks must be consumed before the next record type can be read.
      while (block)
        if (DGifGetExtensionNext(gif.Gif, &block) == GIF_ERROR)
          damaged(gif.Gif->Error);
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE)
      damaged("unknown record");
    if (DGifGetImageDesc(gif.Gif) == GIF_ERROR)
      damaged(gif.Gif->Error);
    const GifImageDesc& desc = gif.Gif->Image;
    if (haveFrame) {
      // Later frames are skipped without decoding.
      int codeSize = 0;
      GifByteType* block = nullptr;
      // A skipped frame's compressed data is drained block by block so that the reader reaches the
      // record after it.
      if (DGifGetCode(gif.Gif, &codeSize, &block) == GIF_ERROR)
        damaged(gif.Gif->Error);
      while (block)
        if (DGifGetCodeNext(gif.Gif, &block) == GIF_ERROR)
          damaged(gif.Gif->Error);
      continue;
    }
    // The frame's own size is bounded as well, since line is sized from its width.
    CheckGraphicSize(desc.Width, desc.Height);
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif.Gif->SColorMap;
    if (!map)
      damaged("no colour table");
    // The canvas is the logical screen filled with 0, so pixels that no frame covers stay fully
    // transparent.
    image.SetSize(gif.Gif->SWidth, gif.Gif->SHeight, 0);
    line.resize(size_t(desc.Width));
    // Interlaced frames store rows in four passes.
    std::vector<int> rows;
    if (desc.Interlace) {
      // The passes are rows 0 and every 8th after, then 4 step 8, 2 step 4 and 1 step 2. For
      // height 10 that gives 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
      for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = start; y < desc.Height; y += step)
          rows.push_back(y);
    } else {
      for (int y = 0; y < desc.Height; ++y)
        rows.push_back(y);
    }
    for (int y : rows) {
      // Every line is read, even one that falls off the screen, so the decoder stays in step with
      // the data.
      if (DGifGetLine(gif.Gif, line.data(), desc.Width) == GIF_ERROR)
        damaged(gif.Gif->Error);
      const int64_t iy = int64_t(desc.Top) + y;
      if (iy < 0 || iy >= image.Height)
        continue;
      for (int x = 0; x < desc.Width; ++x) {
        const int64_t ix = int64_t(desc.Left) + x;
        // x only grows, so once a column passes the right edge the rest of the row does too.
        if (ix >= image.Width)
          break;
        const int index = line[size_t(x)];
        // The transparent index and indices past the colour table leave the pixel at 0.
        if (index == transparent || index >= map->ColorCount)
          continue;
        const GifColorType& c = map->Colors[index];
        image.At(int(ix), int(iy)) =
            0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
      }
    }
    haveFrame = true;
  }
  if (!haveFrame)
    damaged("no image");
  // HasAlpha is set because transparent and uncovered pixels carry alpha 0.
  image.HasAlpha = true;
  return image;
}

PLAT_IMPLEMENT_CLASS(TGIFImage, TGraphic)

void TGIFImage::Create() {
  TGraphic::Create();
  FTransparent = true;
}

void TGIFImage::LoadFromStream(TStream* Stream) {
  TBytes bytes = ReadRestOfStream(Stream);
  // Decoding comes first, so a damaged stream throws before either FImage or FData is replaced.
  FImage = DecodeGif(bytes.data(), bytes.size());
  FData = std::move(bytes);
  Changed();
}

void TGIFImage::SaveToStream(TStream* Stream) {
  // The bytes are only ever set by loading or Assign; a graphic given pixels alone has none to
  // write.
  if (FData.empty())
    throw EInvalidGraphicOperation("An empty GIF image cannot be written");
  Stream->WriteBuffer(FData.data(), int64_t(FData.size()));
}

void TGIFImage::Assign(TPersistent* Source) {
  if (auto* gif = ObjectAs<TGIFImage>(Source)) {
    FImage = gif->FImage;
    FData = gif->FData;
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

} // namespace plat
