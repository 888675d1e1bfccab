#pragma once
// JPEG pictures through libjpeg. Always opaque; CompressionQuality (1..100) applies to saving.
#include "platform/vcl/Graphics.h"

namespace plat {

// EInvalidGraphic for damage (a file cut short included) or a size beyond the bound.
TPixelImage DecodeJpeg(const uint8_t* Data, size_t Size);
TBytes EncodeJpeg(const TPixelImage& Image, int Quality);

class TJPEGImage : public TGraphic {
  PLAT_CLASS(TJPEGImage, TGraphic)
public:
  int CompressionQuality() const { return FQuality; }
  // Clamped to 1..100.
  void SetCompressionQuality(int Value);
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  // Any graphic, through its pixels (alpha dropped).
  void Assign(TPersistent* Source) override;

private:
  int FQuality = 90;
};

} // namespace plat
