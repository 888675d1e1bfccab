#include "platform/http/MimeTable.h"

#include "platform/rtl/SysUtils.h"

#include <fstream>
#include <sstream>
#include <utility>

namespace plat {

PLAT_IMPLEMENT_CLASS(TIdMimeTable, TObject)

namespace {

const std::pair<const char*, const char*> kBuiltIn[] = {
    {".html", "text/html"},
    {".htm", "text/html"},
    {".css", "text/css"},
    {".js", "application/javascript"},
    {".mjs", "application/javascript"},
    {".txt", "text/plain"},
    {".xml", "text/xml"},
    {".gif", "image/gif"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".jpe", "image/jpeg"},
    {".png", "image/png"},
    {".bmp", "image/bmp"},
    {".ico", "image/x-icon"},
    {".tif", "image/tiff"},
    {".tiff", "image/tiff"},
    {".webp", "image/webp"},
    {".wav", "audio/wav"},
    {".mp3", "audio/mpeg"},
    {".ogg", "audio/ogg"},
    {".mp4", "video/mp4"},
    {".mpeg", "video/mpeg"},
    {".mpg", "video/mpeg"},
    {".avi", "video/x-msvideo"},
    {".mov", "video/quicktime"},
    {".pdf", "application/pdf"},
    {".rtf", "application/rtf"},
    {".zip", "application/zip"},
    {".gz", "application/gzip"},
    {".tar", "application/x-tar"},
    {".doc", "application/msword"},
    {".xls", "application/vnd.ms-excel"},
    {".ppt", "application/vnd.ms-powerpoint"},
    {".swf", "application/x-shockwave-flash"},
    {".bin", "application/octet-stream"},
    {".exe", "application/octet-stream"},
    {".dll", "application/octet-stream"},
};

String normalizedExt(const String& Ext) {
  String e = LowerCase(Trim(Ext));
  if (!e.empty() && e[0] != '.')
    e.insert(e.begin(), '.');
  return e;
}

} // namespace

void TIdMimeTable::Create(bool AutoFill) {
  if (AutoFill)
    BuildCache();
}

void TIdMimeTable::BuildCache() {
  {
    std::lock_guard g(FLock);
    for (const auto& [ext, type] : kBuiltIn)
      FTypes[ext] = type;
  }
  if (FLoadTypesFromOS)
    loadOSTypes();
}

void TIdMimeTable::loadOSTypes() {
  std::ifstream in("/etc/mime.types");
  String line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream words(line);
    String type, ext;
    words >> type;
    while (words >> ext)
      AddMimeType(ext, type);
  }
}

void TIdMimeTable::AddMimeType(const String& Ext, const String& MIMEType) {
  String e = normalizedExt(Ext);
  if (e.size() < 2 || MIMEType.empty())
    return;
  std::lock_guard g(FLock);
  FTypes[e] = LowerCase(MIMEType);
}

String TIdMimeTable::GetFileMIMEType(const String& FileName) const {
  String ext = LowerCase(ExtractFileExt(FileName));
  std::lock_guard g(FLock);
  auto it = FTypes.find(ext);
  return it == FTypes.end() ? String(kDefaultMimeType) : it->second;
}

} // namespace plat
