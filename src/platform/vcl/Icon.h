#pragma once
// Icons: an ICO file of one or more entries, each a DIB with an AND mask or a PNG. The icon
// shows its largest entry and writes that one back as a 32-bit DIB with its mask (a PNG entry
// when it is larger than 256 pixels a side, which a DIB entry cannot say).
#include "platform/vcl/Graphics.h"

namespace plat {

// The largest entry; EInvalidGraphic for damage.
TPixelImage DecodeIco(const uint8_t* Data, size_t Size);
TBytes EncodeIco(const TPixelImage& Image);

class TIcon : public TGraphic {
  PLAT_CLASS(TIcon, TGraphic)
public:
  void Create() override;
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  // Another icon, or a bitmap: transparent where the bitmap's alpha or transparent colour says.
  void Assign(TPersistent* Source) override;
};

} // namespace plat
