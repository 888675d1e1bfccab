// The compression of answers and files: which coding the browser takes, gzip or deflate at the
// configured level, and the totals behind the average compression rate.
#include "platform/http/Compression.h"
#include "platform/http/MimeTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "server/zolGUIServerUtils.h"

#include <filesystem>
#include <system_error>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolFileStream, plat::TFileStream)

namespace {

// Whether an Accept-Encoding value takes the coding: named (or in its old "x-" form) with a
// weight above 0. The first entry of the name decides; a weight that is no number counts as 1.
bool acceptsCoding(const std::string& AcceptEncoding, const std::string& Coding) {
  for (const std::string& item : plat::SplitString(AcceptEncoding, ",")) {
    std::vector<std::string> parts = plat::SplitString(item, ";");
    std::string name = plat::LowerCase(plat::Trim(parts.front()));
    if (name != Coding && name != "x-" + Coding)
      continue;
    double weight = 1;
    for (size_t i = 1; i < parts.size(); ++i) {
      std::string p = plat::Trim(parts[i]);
      if (p.size() > 2 && (p[0] == 'q' || p[0] == 'Q') && p[1] == '=')
        weight = double(plat::StrToFloatDef(p.substr(2), 1, plat::TFormatSettings::Invariant()));
    }
    return weight > 0;
  }
  return false;
}

// A file of its own in the system's temporary folder, readable by this user only, deleted when
// the stream is freed.
TZolFileStream* newTemporaryFile() {
  std::string name = (std::filesystem::temp_directory_path() / "zolgui-XXXXXX").string();
  int fd = ::mkstemp(name.data());
  if (fd < 0)
    throw plat::EFCreateError("Cannot create a temporary file. " +
                              std::error_code(errno, std::system_category()).message());
  ::close(fd);
  try {
    TZolFileStream* stream = plat::NewObject<TZolFileStream>(name, plat::fmOpenReadWrite);
    stream->SetAutoDeleteFile(true);
    return stream;
  } catch (...) {
    plat::DeleteFile(name);
    throw;
  }
}

} // namespace

void TZolFileStream::Destroy() {
  // The file can go only once the handle is closed, which the inherited step does.
  const bool erase = FAutoDeleteFile;
  const std::string name = FileName();
  inherited::Destroy();
  if (erase)
    plat::DeleteFile(name);
}

bool TZolHTTPCompression::InitCompress(TZolCompressFlags& Flags, const std::string& AcceptEncoding) const {
  Flags.UseGzip = acceptsCoding(AcceptEncoding, "gzip");
  Flags.CanCompress = Flags.UseGzip || acceptsCoding(AcceptEncoding, "deflate");
  return Flags.CanCompress;
}

bool TZolHTTPCompression::DoCompression(const TZolCompressFlags& Flags) const {
  return FEnabled && Flags.CanCompress && FCompLevel != zcNone;
}

int TZolHTTPCompression::ZlibLevel() const {
  switch (FCompLevel) {
  case zcNone:
    return 0;
  case zcFastest:
    return 1;
  case zcDefault:
    return plat::kDefaultCompressionLevel;
  case zcMax:
    return 9;
  default:
    return int(FCompLevel) - int(zcLevel1) + 1;
  }
}

bool TZolHTTPCompression::CompressesFile(const TZolCompressFlags& Flags, const std::string& Mime) const {
  return DoCompression(Flags) && (!FOptions.Contains(coTextFilesOnly) || plat::isCompressibleMimeType(Mime));
}

std::string TZolHTTPCompression::CodingName(const TZolCompressFlags& Flags) {
  return plat::contentCodingName(Flags.UseGzip ? plat::CompressionFormat::Gzip
                                               : plat::CompressionFormat::Deflate);
}

void TZolHTTPCompression::CompressFileTo(const TZolCompressFlags& Flags, const std::string& FileName,
                                         plat::TStream& Dest) {
  plat::TAutoFree<plat::TFileStream> file(
      plat::NewObject<plat::TFileStream>(FileName, uint16_t(plat::fmOpenRead | plat::fmShareDenyNone)));
  plat::compressStream(*file, Dest,
                       Flags.UseGzip ? plat::CompressionFormat::Gzip : plat::CompressionFormat::Deflate,
                       ZlibLevel());
}

void TZolHTTPCompression::compress(const TZolCompressFlags& Flags, plat::TStream& Source, int64_t SourceSize,
                                   plat::TStream& Dest, std::string& Encoding) {
  const plat::CompressionFormat format =
      Flags.UseGzip ? plat::CompressionFormat::Gzip : plat::CompressionFormat::Deflate;
  const int64_t written = plat::compressStream(Source, Dest, format, ZlibLevel());
  Dest.SetPosition(0);
  Encoding = plat::contentCodingName(format);
  AddTraffic(SourceSize, written);
}

plat::TStream* TZolHTTPCompression::CompressFileStream(const TZolCompressFlags& Flags,
                                                       const std::string& FileName, std::string& Encoding,
                                                       const std::string& Mime) {
  Encoding.clear();
  plat::TAutoFree<plat::TFileStream> file(
      plat::NewObject<plat::TFileStream>(FileName, uint16_t(plat::fmOpenRead | plat::fmShareDenyNone)));
  const int64_t size = file->Size();
  plat::TStream* result;
  if (!CompressesFile(Flags, Mime)) {
    AddTraffic(size, size);
    result = file.release();
  } else {
    plat::TAutoFree<plat::TStream> out(size > kMaxInMemoryCompression
                                           ? static_cast<plat::TStream*>(newTemporaryFile())
                                           : plat::NewObject<plat::TMemoryStream>());
    compress(Flags, *file, size, *out, Encoding);
    result = out.release();
  }
  CalcAvg();
  return result;
}

plat::TMemoryStream* TZolHTTPCompression::CompressText(const TZolCompressFlags& Flags,
                                                       const std::string& Text, std::string& Encoding) {
  Encoding.clear();
  plat::TAutoFree<plat::TMemoryStream> result(plat::NewObject<plat::TMemoryStream>());
  const int64_t size = int64_t(Text.size());
  if (!DoCompression(Flags)) {
    result->WriteBuffer(Text.data(), size);
    result->SetPosition(0);
    AddTraffic(size, size);
  } else {
    plat::TAutoFree<plat::TStringStream> source(plat::NewObject<plat::TStringStream>(Text));
    compress(Flags, *source, size, *result, Encoding);
  }
  CalcAvg();
  return result.release();
}

void TZolHTTPCompression::AddTraffic(int64_t In, int64_t Out) {
  FTotOut.fetch_add(Out, std::memory_order_relaxed);
  FTotIn.fetch_add(In, std::memory_order_relaxed);
}

void TZolHTTPCompression::AddExtraBytes(int64_t N) {
  AddTraffic(N, N);
  CalcAvg();
}

// Two threads may store their rates in either order; whoever stores checks afterwards that the
// totals are still the ones its rate came from, so that once the traffic rests the stored rate is
// that of the final totals.
void TZolHTTPCompression::CalcAvg() {
  for (;;) {
    const int64_t in = FTotIn.load();
    const int64_t out = FTotOut.load();
    if (in <= 0)
      return;
    FAvgCompress.store(1.0 - double(out) / double(in));
    if (in == FTotIn.load() && out == FTotOut.load())
      return;
  }
}

void TZolHTTPCompression::SetAvgCompression(double& Value) {
  Value = FAvgCompress.load();
}

double TZolHTTPCompression::AvgCompression() {
  double value = 0;
  SetAvgCompression(value);
  return value;
}

} // namespace zol
