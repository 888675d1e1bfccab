#pragma once
// GIF pictures through giflib. The picture is the first frame on the logical screen; the
// original bytes are kept and saved unchanged, so animation and comments survive a round trip.
#include "platform/vcl/Graphics.h"

namespace plat {

// EInvalidGraphic for damage or a size beyond the bound.
TPixelImage DecodeGif(const uint8_t* Data, size_t Size);

class TGIFImage : public TGraphic {
  PLAT_CLASS(TGIFImage, TGraphic)
public:
  void Create() override;
  void LoadFromStream(TStream* Stream) override;
  // The bytes loaded; EInvalidGraphicOperation when nothing was loaded.
  void SaveToStream(TStream* Stream) override;
  void Assign(TPersistent* Source) override;

private:
  TBytes FData;
};

} // namespace plat
