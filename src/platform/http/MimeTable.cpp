#include "platform/http/MimeTable.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace plat {

PLAT_IMPLEMENT_CLASS(TIdMimeTable, TObject)

namespace {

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

bool isCompressibleMimeType(const String& MimeType) {
  String type = LowerCase(Trim(MimeType.substr(0, MimeType.find(';'))));
  if (StartsStr("text/", type) || EndsStr("+xml", type) || EndsStr("+json", type))
    return true;
  static const char* const kOthers[] = {"application/javascript", "application/x-javascript",
                                        "application/ecmascript", "application/json", "application/xml"};
  return std::find(std::begin(kOthers), std::end(kOthers), type) != std::end(kOthers);
}

} // namespace plat
