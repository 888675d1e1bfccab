/*
 * Decodes JPEG bytes into a TPixelImage and encodes a TPixelImage back into JPEG bytes through
 * libjpeg. Library errors leave by longjmp into a small step that returns false, and DecodeJpeg or
 * EncodeJpeg then raises with the library's message. Decoding reads the header first, so the size
 * is checked against the bound before any pixel buffer exists. It then reads rows straight into
 * the image and forces every pixel opaque. TJPEGImage keeps its pixels in FImage plus a quality,
 * and sends its streams through these two functions.
 */
#include "platform/vcl/JpegImage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jerror.h>
#include <jpeglib.h>

namespace plat {

namespace {

// libjpeg reports errors by calling error_exit, which must not return; ours leaves by longjmp
// to the setjmp of the calling step. The steps below hold no C++ object with a destructor, so
// the jump skips none; they report failure and the C++ caller raises.
struct JpegError {
  // Must stay the first member: libjpeg keeps only a pointer to it, and the handlers cast that
  // pointer back to the whole JpegError.
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
  bool Warned;
};

// The message is formatted into Message before the jump, so the caller can still report it after
// the library's frame is gone.
extern "C" void jpegErrorExit(j_common_ptr Info) {
  auto* error = reinterpret_cast<JpegError*>(Info->err);
  (*Info->err->format_message)(Info, error->Message);
  std::longjmp(error->Jump, 1);
}

// Warnings mean damaged data (a file cut short, a corrupt segment); libjpeg would go on with
// made-up pixels, we refuse the picture.
extern "C" void jpegEmitMessage(j_common_ptr Info, int Level) {
  auto* error = reinterpret_cast<JpegError*>(Info->err);
  // Negative levels are warnings. Only the first warning's text is kept, and trace messages (level
  // 0 and up) are ignored.
  if (Level < 0 && !error->Warned) {
    error->Warned = true;
    (*Info->err->format_message)(Info, error->Message);
  }
}

struct JpegDecoder {
  jpeg_decompress_struct Info;
  JpegError Error;
};

bool jpegCreateAndReadHeader(JpegDecoder* D, const uint8_t* Data, size_t Size) {
  D->Info.err = jpeg_std_error(&D->Error.Manager);
  D->Error.Manager.error_exit = jpegErrorExit;
  D->Error.Manager.emit_message = jpegEmitMessage;
  D->Error.Warned = false;
  D->Error.Message[0] = 0;
  // setjmp gives 0 on the first pass; a nonzero return means jpegErrorExit jumped back from one of
  // the calls below.
  if (setjmp(D->Error.Jump))
    return false;
  jpeg_create_decompress(&D->Info);
  jpeg_mem_src(&D->Info, Data, static_cast<unsigned long>(Size));
  jpeg_read_header(&D->Info, TRUE);
  // Asks for 4 bytes per pixel in B, G, R, A order, which on a little-endian machine reads as a
  // 0xAARRGGBB uint32.
  D->Info.out_color_space = JCS_EXT_BGRA;
  return true;
}

bool jpegReadPixels(JpegDecoder* D, uint8_t* Out, size_t Stride) {
  // A fresh jump point is needed here, because the one set in jpegCreateAndReadHeader belongs to a
  // frame that has returned.
  if (setjmp(D->Error.Jump))
    return false;
  jpeg_start_decompress(&D->Info);
  while (D->Info.output_scanline < D->Info.output_height) {
    // output_scanline is the next row to be read, starting at 0 for the top row; each row begins
    // Stride bytes after the last.
    JSAMPROW row = Out + size_t(D->Info.output_scanline) * Stride;
    jpeg_read_scanlines(&D->Info, &row, 1);
  }
  jpeg_finish_decompress(&D->Info);
  return true;
}

struct JpegEncoder {
  jpeg_compress_struct Info;
  JpegError Error;
  unsigned char* Buffer;
  unsigned long Size;
};

bool jpegWrite(JpegEncoder* E, const uint8_t* Pixels, int Width, int Height, int Quality) {
  E->Info.err = jpeg_std_error(&E->Error.Manager);
  E->Error.Manager.error_exit = jpegErrorExit;
  E->Error.Warned = false;
  E->Buffer = nullptr;
  E->Size = 0;
  if (setjmp(E->Error.Jump))
    return false;
  jpeg_create_compress(&E->Info);
  // The buffer is grown by the library and its final length is left in Size; EncodeJpeg copies it
  // and releases it with std::free.
  jpeg_mem_dest(&E->Info, &E->Buffer, &E->Size);
  E->Info.image_width = JDIMENSION(Width);
  E->Info.image_height = JDIMENSION(Height);
  E->Info.input_components = 4;
  E->Info.in_color_space = JCS_EXT_BGRA;
  jpeg_set_defaults(&E->Info);
  // TRUE keeps the quantization tables within baseline JPEG values.
  jpeg_set_quality(&E->Info, Quality, TRUE);
  jpeg_start_compress(&E->Info, TRUE);
  while (E->Info.next_scanline < E->Info.image_height) {
    // Rows are read from the caller's pixels at Width * 4 bytes apart; the cast only fits
    // libjpeg's non-const row type.
    JSAMPROW row = const_cast<uint8_t*>(Pixels) + size_t(E->Info.next_scanline) * size_t(Width) * 4;
    jpeg_write_scanlines(&E->Info, &row, 1);
  }
  jpeg_finish_compress(&E->Info);
  return true;
}

// Ends the decoder whatever happened.
struct DecoderGuard {
  JpegDecoder& D;
  ~DecoderGuard() { jpeg_destroy_decompress(&D.Info); }
};

[[noreturn]] void damaged(const char* Message) {
  throw EInvalidGraphic(std::string("JPEG image is not valid: ") + Message);
}

} // namespace

TPixelImage DecodeJpeg(const uint8_t* Data, size_t Size) {
  if (Size == 0)
    damaged("the file is empty");
  JpegDecoder decoder{};
  const bool headerRead = jpegCreateAndReadHeader(&decoder, Data, Size);
  // The guard is built whether or not the header step succeeded, so jpeg_destroy_decompress runs
  // on every path, including each throw below.
  DecoderGuard guard{decoder};
  if (!headerRead)
    damaged(decoder.Error.Message);
  // Unlike SetSize, which takes a zero side as an empty picture, this also refuses a zero width or
  // height from the header.
  CheckGraphicSize(decoder.Info.image_width, decoder.Info.image_height);
  TPixelImage image;
  image.SetSize(decoder.Info.image_width, decoder.Info.image_height);
  // Pixels holds one uint32 per pixel, so a row spans Width * 4 bytes.
  if (!jpegReadPixels(&decoder, reinterpret_cast<uint8_t*>(image.Pixels.data()), size_t(image.Width) * 4))
    damaged(decoder.Error.Message);
  // A warning does not stop libjpeg, so a damaged picture is refused here, after the full read.
  if (decoder.Error.Warned)
    damaged(decoder.Error.Message);
  // Forces every pixel opaque, whatever alpha byte the decoder wrote.
  for (uint32_t& p : image.Pixels)
    p |= 0xFF000000u;
  return image;
}

TBytes EncodeJpeg(const TPixelImage& Image, int Quality) {
  if (Image.Empty())
    throw EInvalidGraphicOperation("An empty JPEG image cannot be written");
  JpegEncoder encoder{};
  const bool written = jpegWrite(&encoder, reinterpret_cast<const uint8_t*>(Image.Pixels.data()), Image.Width,
                                 Image.Height, std::clamp(Quality, 1, 100));
  // The library state is released first; the output buffer stays valid for the copy and is freed
  // just below.
  jpeg_destroy_compress(&encoder.Info);
  TBytes bytes;
  if (written)
    bytes.assign(encoder.Buffer, encoder.Buffer + encoder.Size);
  // Runs on both paths; when nothing was written, Buffer is still null and std::free does nothing.
  std::free(encoder.Buffer);
  if (!written)
    throw EInvalidGraphicOperation(std::string("JPEG image cannot be written: ") + encoder.Error.Message);
  return bytes;
}

PLAT_IMPLEMENT_CLASS(TJPEGImage, TGraphic)

void TJPEGImage::SetCompressionQuality(int Value) {
  FQuality = std::clamp(Value, 1, 100);
}

void TJPEGImage::LoadFromStream(TStream* Stream) {
  const TBytes bytes = ReadRestOfStream(Stream);
  // FImage changes only if decoding succeeds; on a throw the old picture stays and Changed is not
  // called.
  FImage = DecodeJpeg(bytes.data(), bytes.size());
  Changed();
}

void TJPEGImage::SaveToStream(TStream* Stream) {
  const TBytes bytes = EncodeJpeg(FImage, FQuality);
  Stream->WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

void TJPEGImage::Assign(TPersistent* Source) {
  // Only a JPEG source supplies a quality; it still falls through so its pixels are copied below.
  if (auto* jpeg = ObjectAs<TJPEGImage>(Source))
    FQuality = jpeg->FQuality;
  if (auto* graphic = ObjectAs<TGraphic>(Source)) {
    FImage = graphic->Image();
    // Alpha is dropped to match the opaque JPEG format, and HasAlpha is cleared with it.
    for (uint32_t& p : FImage.Pixels)
      p |= 0xFF000000u;
    FImage.HasAlpha = false;
    Changed();
    return;
  }
  // Sources that are not graphics are left to the base class.
  TGraphic::Assign(Source);
}

} // namespace plat
