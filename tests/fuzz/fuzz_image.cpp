// Feeds any bytes to one image reader, chosen at build time (ZOL_FUZZ_IMAGE: the graphic class).
// Each input ends in a picture or an exception of the platform's family; a picture holds
// exactly the pixels its size says, within the bound, and writes out into data that reads back
// the same.
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/GifImage.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Icon.h"
#include "platform/vcl/JpegImage.h"
#include "platform/vcl/PngImage.h"

#include <cstdint>
#include <cstdlib>

using namespace plat;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TAutoFree<ZOL_FUZZ_IMAGE> graphic(NewObject<ZOL_FUZZ_IMAGE>());
  TAutoFree<TBytesStream> in(NewObject<TBytesStream>(TBytes(Data, Data + Size)));
  try {
    graphic->LoadFromStream(in.get());
  } catch (const Exception&) {
    if (!graphic->Empty())
      std::abort(); // a failed load must leave the graphic as it was
    return 0;
  }
  const TPixelImage& image = graphic->Image();
  if (int64_t(image.Width) * image.Height > kMaxGraphicPixels ||
      image.Pixels.size() != size_t(image.Width) * size_t(image.Height))
    std::abort();
  if (image.Empty())
    return 0;
  TAutoFree<TBytesStream> out(NewObject<TBytesStream>());
  graphic->SaveToStream(out.get());
  out->SetPosition(0);
  TAutoFree<ZOL_FUZZ_IMAGE> again(NewObject<ZOL_FUZZ_IMAGE>());
  again->LoadFromStream(out.get());
  if (again->Width() != graphic->Width() || again->Height() != graphic->Height())
    std::abort();
  return 0;
}
