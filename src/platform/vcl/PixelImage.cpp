/*
 * Holds the size checks and the bounded stream read that the picture decoders share, so no decoded
 * or read picture exceeds kMaxGraphicPixels or kMaxGraphicBytes.
 */
#include "platform/vcl/PixelImage.h"

namespace plat {

void CheckGraphicSize(int64_t Width, int64_t Height) {
  // Each side is bounded first, so Width * Height cannot overflow int64: with both sides at most
  // 64Mi, the product stays at most 2^52.
  if (Width <= 0 || Height <= 0 || Width > kMaxGraphicPixels || Height > kMaxGraphicPixels ||
      Width * Height > kMaxGraphicPixels)
    throw EInvalidGraphic("Image size " + std::to_string(Width) + " x " + std::to_string(Height) +
                          " is out of range");
}

void TPixelImage::SetSize(int64_t AWidth, int64_t AHeight, uint32_t Fill) {
  // A zero side empties the picture without any check.
  if (AWidth == 0 || AHeight == 0) {
    Width = Height = 0;
    Pixels.clear();
    return;
  }
  CheckGraphicSize(AWidth, AHeight);
  Pixels.assign(size_t(AWidth * AHeight), Fill);
  Width = int(AWidth);
  Height = int(AHeight);
}

TBytes ReadRestOfStream(TStream* Stream) {
  if (!Stream)
    throw EInvalidGraphicOperation("No stream to read a graphic from");
  // rest is negative when Position lies past Size.
  const int64_t rest = Stream->Size() - Stream->Position();
  if (rest < 0 || rest > kMaxGraphicBytes)
    throw EInvalidGraphic("Graphic data is too large");
  TBytes bytes(static_cast<size_t>(rest));
  if (rest > 0)
    Stream->ReadBuffer(bytes.data(), rest);
  return bytes;
}

} // namespace plat
