#pragma once
// PNG pictures through libpng. A colour key (tRNS) reads as alpha; drawing blends by it.
#include "platform/vcl/Graphics.h"

namespace plat {

// EInvalidGraphic for damage or a size beyond the bound.
TPixelImage DecodePng(const uint8_t* Data, size_t Size);
// With alpha when Image.HasAlpha, else as plain colour.
TBytes EncodePng(const TPixelImage& Image);

class TPngImage : public TGraphic {
  PLAT_CLASS(TPngImage, TGraphic)
public:
  void Create() override;
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  // Any graphic, through its pixels.
  void Assign(TPersistent* Source) override;
};

} // namespace plat
