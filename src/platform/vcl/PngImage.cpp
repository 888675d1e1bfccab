/*
 * Decodes and encodes PNG through libpng's simplified interface, to and from TPixelImage.
 * PngImageHolder frees the png_image on every path, including each throw. Decoding reads the
 * header, checks the size, and has libpng write BGRA straight into the pixel buffer. It also
 * records whether the source had alpha. Encoding writes BGRA, or packs pixels into 3-byte BGR when
 * there is no alpha, in two passes: one to learn the size, then one to write.
 */
#include "platform/vcl/PngImage.h"

#include <png.h>

#include <cstring>

namespace plat {

namespace {

// libpng's simplified interface catches its own errors (it leaves by longjmp only into its
// own frames) and reports them here; nothing of ours lies between.
struct PngImageHolder {
  png_image Image;
  PngImageHolder() {
    std::memset(&Image, 0, sizeof Image);
    Image.version = PNG_IMAGE_VERSION;
  }
  ~PngImageHolder() { png_image_free(&Image); }
};

[[noreturn]] void damaged(const png_image& Image) {
  throw EInvalidGraphic(std::string("PNG image is not valid: ") + Image.message);
}

} // namespace

TPixelImage DecodePng(const uint8_t* Data, size_t Size) {
  PngImageHolder png;
  if (!png_image_begin_read_from_memory(&png.Image, Data, Size))
    damaged(png.Image);
  CheckGraphicSize(png.Image.width, png.Image.height);
  const bool alpha = (png.Image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // Set after the alpha flag is read, because this overwrites the format the header reported.
  png.Image.format = PNG_FORMAT_BGRA;
  TPixelImage image;
  image.SetSize(png.Image.width, png.Image.height);
  // Rows are Width * 4 bytes apart; no background colour or colour map is given.
  if (!png_image_finish_read(&png.Image, nullptr, image.Pixels.data(), png_int_32(image.Width * 4), nullptr))
    damaged(png.Image);
  image.HasAlpha = alpha;
  return image;
}

TBytes EncodePng(const TPixelImage& Image) {
  if (Image.Empty())
    throw EInvalidGraphicOperation("An empty PNG image cannot be written");
  PngImageHolder png;
  png.Image.width = png_uint_32(Image.Width);
  png.Image.height = png_uint_32(Image.Height);
  png.Image.format = Image.HasAlpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  std::vector<uint8_t> rgb;
  const void* pixels = Image.Pixels.data();
  int stride = Image.Width * 4;
  if (!Image.HasAlpha) {
    rgb.reserve(Image.Pixels.size() * 3);
    for (uint32_t p : Image.Pixels) {
      // The low byte is blue, so 0xFF112233 packs as 0x33, 0x22, 0x11 (B, G, R).
      rgb.push_back(uint8_t(p));
      rgb.push_back(uint8_t(p >> 8));
      rgb.push_back(uint8_t(p >> 16));
    }
    pixels = rgb.data();
    stride = Image.Width * 3;
  }
  png_alloc_size_t size = 0;
  // With a null buffer, this pass only stores the needed byte count in size.
  if (!png_image_write_to_memory(&png.Image, nullptr, &size, 0, pixels, stride, nullptr))
    throw EInvalidGraphicOperation(std::string("PNG image cannot be written: ") + png.Image.message);
  TBytes bytes(size);
  if (!png_image_write_to_memory(&png.Image, bytes.data(), &size, 0, pixels, stride, nullptr))
    throw EInvalidGraphicOperation(std::string("PNG image cannot be written: ") + png.Image.message);
  // The second pass leaves in size the count actually written, and bytes is cut to it.
  bytes.resize(size);
  return bytes;
}

PLAT_IMPLEMENT_CLASS(TPngImage, TGraphic)

void TPngImage::Create() {
  TGraphic::Create();
  // PNG pictures start out transparent, unlike the base graphic.
  FTransparent = true;
}

void TPngImage::LoadFromStream(TStream* Stream) {
  const TBytes bytes = ReadRestOfStream(Stream);
  FImage = DecodePng(bytes.data(), bytes.size());
  Changed();
}

void TPngImage::SaveToStream(TStream* Stream) {
  const TBytes bytes = EncodePng(FImage);
  Stream->WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

void TPngImage::Assign(TPersistent* Source) {
  if (auto* graphic = ObjectAs<TGraphic>(Source)) {
    // The source's HasAlpha is kept as it is, unlike TJPEGImage::Assign.
    FImage = graphic->Image();
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

} // namespace plat
