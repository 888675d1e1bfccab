/*
 * Maps file extensions to MIME types in two ways: a built-in table shared read-only by
 * standardMimeTypes and standardMimeType, and a TIdMimeTable whose own map, guarded by FLock, is
 * filled by AddMimeType, AddStandardTypes and, when asked, the system's mime.types file. Every key
 * is a lowercased extension with its leading dot, so filling and lookup must both normalize the
 * same way. When two fills name the same extension, the later one wins. For an unknown extension a
 * table answers kDefaultMimeType, while standardMimeType answers an empty string.
 * isCompressibleMimeType judges a content type alone, whatever table produced it.
 */
#include "platform/http/MimeTable.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace plat {

PLAT_IMPLEMENT_CLASS(TIdMimeTable, TObject)

namespace {

// Brings an extension into the key form of the maps: " PNG " becomes ".png", and "png" also
// becomes ".png". An empty or all-blank input stays empty, which AddMimeType then rejects.
String normalizedExt(const String& Ext) {
  String e = LowerCase(Trim(Ext));
  if (!e.empty() && e[0] != '.')
    e.insert(e.begin(), '.');
  return e;
}

// One row for each extension: the long-standing types of the web, with the current names where a
// type has two (".png" is image/png, not image/x-png), and fonts as plain text, which the file
// server's access rules let through where they refuse "application" types.
constexpr std::pair<const char*, const char*> kStandardTypes[] = {
    {".gif", "image/gif"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".html", "text/html"},
    {".htm", "text/html"},
    {".xml", "text/xml"},
    {".css", "text/css"},
    {".js", "text/javascript"},
    {".txt", "text/plain"},
    {".xls", "application/excel"},
    {".rtf", "text/richtext"},
    {".wq1", "application/x-lotus"},
    {".wk1", "application/x-lotus"},
    {".raf", "application/raf"},
    {".png", "image/png"},
    {".c", "text/plain"},
    {".c++", "text/plain"},
    {".pl", "text/plain"},
    {".cc", "text/plain"},
    {".h", "text/plain"},
    {".talk", "text/x-speech"},
    {".xbm", "image/x-xbitmap"},
    {".xpm", "image/x-xpixmap"},
    {".ief", "image/ief"},
    {".jpe", "image/jpeg"},
    {".tiff", "image/tiff"},
    {".tif", "image/tiff"},
    {".rgb", "image/rgb"},
    {".g3f", "image/g3fax"},
    {".xwd", "image/x-xwindowdump"},
    {".pict", "image/x-pict"},
    {".ppm", "image/x-portable-pixmap"},
    {".pgm", "image/x-portable-graymap"},
    {".pbm", "image/x-portable-bitmap"},
    {".pnm", "image/x-portable-anymap"},
    {".bmp", "image/bmp"},
    {".ras", "image/x-cmu-raster"},
    {".pcd", "image/x-photo-cd"},
    {".cgm", "image/cgm"},
    {".mil", "image/x-cals"},
    {".cal", "image/x-cals"},
    {".fif", "image/fif"},
    {".dsf", "image/x-mgx-dsf"},
    {".cmx", "image/x-cmx"},
    {".wi", "image/wavelet"},
    {".dwg", "image/x-dwg"},
    {".dxf", "image/x-dxf"},
    {".svf", "image/vnd.svf"},
    {".au", "audio/basic"},
    {".snd", "audio/basic"},
    {".aif", "audio/x-aiff"},
    {".aiff", "audio/x-aiff"},
    {".aifc", "audio/x-aiff"},
    {".wav", "audio/x-wav"},
    {".mpa", "audio/x-mpeg"},
    {".abs", "audio/x-mpeg"},
    {".mpega", "audio/x-mpeg"},
    {".mp2a", "audio/x-mpeg-2"},
    {".mpa2", "audio/x-mpeg-2"},
    {".es", "audio/echospeech"},
    {".vox", "audio/voxware"},
    {".lcc", "application/fastman"},
    {".ra", "application/x-pn-realaudio"},
    {".ram", "application/x-pn-realaudio"},
    {".mmid", "x-music/x-midi"},
    {".skp", "application/vnd.koan"},
    {".mpeg", "video/mpeg"},
    {".mpg", "video/mpeg"},
    {".mpe", "video/mpeg"},
    {".mpv2", "video/mpeg-2"},
    {".mp2v", "video/mpeg-2"},
    {".qt", "video/quicktime"},
    {".mov", "video/quicktime"},
    {".avi", "video/x-msvideo"},
    {".movie", "video/x-sgi-movie"},
    {".vdo", "video/vdo"},
    {".viv", "video/vnd.vivo"},
    {".pac", "application/x-ns-proxy-autoconfig"},
    {".ai", "application/postscript"},
    {".eps", "application/postscript"},
    {".ps", "application/postscript"},
    {".pdf", "application/pdf"},
    {".mif", "application/vnd.mif"},
    {".t", "application/x-troff"},
    {".tr", "application/x-troff"},
    {".roff", "application/x-troff"},
    {".man", "application/x-troff-man"},
    {".me", "application/x-troff-me"},
    {".ms", "application/x-troff-ms"},
    {".latex", "application/x-latex"},
    {".tex", "application/x-tex"},
    {".texinfo", "application/x-texinfo"},
    {".texi", "application/x-texinfo"},
    {".dvi", "application/x-dvi"},
    {".doc", "application/msword"},
    {".oda", "application/oda"},
    {".evy", "application/envoy"},
    {".gtar", "application/x-gtar"},
    {".tar", "application/x-tar"},
    {".ustar", "application/x-ustar"},
    {".bcpio", "application/x-bcpio"},
    {".cpio", "application/x-cpio"},
    {".shar", "application/x-shar"},
    {".zip", "application/zip"},
    {".hqx", "application/mac-binhex40"},
    {".sit", "application/x-stuffit"},
    {".sea", "application/x-stuffit"},
    {".bin", "application/octet-stream"},
    {".uu", "application/octet-stream"},
    {".exe", "application/octet-stream"},
    {".src", "application/x-wais-source"},
    {".wsrc", "application/x-wais-source"},
    {".hdf", "application/x-hdf"},
    {".ls", "text/javascript"},
    {".mocha", "text/javascript"},
    {".vbs", "text/vbscript"},
    {".sh", "application/x-sh"},
    {".csh", "application/x-csh"},
    {".tcl", "application/x-tcl"},
    {".spl", "application/futuresplash"},
    {".mbd", "application/mbedlet"},
    {".swf", "application/x-director"},
    {".pps", "application/mspowerpoint"},
    {".asp", "application/x-asap"},
    {".asn", "application/astound"},
    {".axs", "application/x-olescript"},
    {".ods", "application/x-oleobject"},
    {".opp", "x-form/x-openscape"},
    {".wba", "application/x-webbasic"},
    {".frm", "application/x-alpha-form"},
    {".wfx", "x-script/x-wfxclient"},
    {".pcn", "application/x-pcn"},
    {".ppt", "application/vnd.ms-powerpoint"},
    {".svd", "application/vnd.svd"},
    {".ins", "application/x-net-install"},
    {".ccv", "application/x-ccv"},
    {".vts", "workbook/formulaone"},
    {".wrl", "x-world/x-vrml"},
    {".vrml", "x-world/x-vrml"},
    {".vrw", "x-world/x-vream"},
    {".p3d", "application/x-p3d"},
    {".svr", "x-world/x-svr"},
    {".wvr", "x-world/x-wvr"},
    {".3dmf", "x-world/x-3dmf"},
    {".ma", "application/mathematica"},
    {".msh", "x-model/x-mesh"},
    {".v5d", "application/vis5d"},
    {".igs", "application/iges"},
    {".dwf", "drawing/x-dwf"},
    {".showcase", "application/x-showcase"},
    {".slides", "application/x-showcase"},
    {".sc", "application/x-showcase"},
    {".sho", "application/x-showcase"},
    {".show", "application/x-showcase"},
    {".insight", "application/x-insight"},
    {".ano", "application/x-annotator"},
    {".dir", "application/x-dirview"},
    {".lic", "application/x-enterlicense"},
    {".faxmgr", "application/x-fax-manager"},
    {".faxmgrjob", "application/x-fax-manager-job"},
    {".icnbk", "application/x-iconbook"},
    {".wb", "application/x-inpview"},
    {".inst", "application/x-install"},
    {".mail", "application/x-mailfolder"},
    {".pp", "application/x-ppages"},
    {".ppages", "application/x-ppages"},
    {".sgi-lpr", "application/x-sgi-lpr"},
    {".tardist", "application/x-tardist"},
    {".ztardist", "application/x-ztardist"},
    {".wkz", "application/x-wingz"},
    {".iv", "graphics/x-inventor"},
    {".json", "application/json"},
    {".csv", "text/csv"},
    {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {".manifest", "text/cache-manifest"},
    {".appcache", "text/cache-manifest"},
    {".m4v", "video/mp4"},
    {".webm", "video/webm"},
    {".properties", "text/plain"},
    {".ttf", "text/plain"},
    {".woff", "text/plain"},
    {".woff2", "text/plain"},
    {".eot", "text/plain"},
    {".otf", "text/plain"},
    {".svg", "image/svg+xml"},
    {".mjs", "text/javascript"},
    {".ico", "image/x-icon"},
    {".webp", "image/webp"},
    {".mp3", "audio/mpeg"},
    {".ogg", "audio/ogg"},
    {".mp4", "video/mp4"},
    {".gz", "application/gzip"},
};

} // namespace

// The map is built once, on first use, from kStandardTypes; initialization of a function-local
// static is thread-safe in C++, and afterwards it is only read, so callers share it without a
// lock.
const std::unordered_map<String, String>& standardMimeTypes() {
  static const std::unordered_map<String, String> types(std::begin(kStandardTypes), std::end(kStandardTypes));
  return types;
}

// The extension is lowercased but not trimmed, so "Photo.PNG" finds ".png". An unknown or missing
// extension yields an empty String, which lets callers tell "unknown" apart from a real type.
String standardMimeType(std::string_view FileName) {
  const String ext = LowerCase(ExtractFileExt(String(FileName)));
  const auto& types = standardMimeTypes();
  const auto it = types.find(ext);
  return it == types.end() ? String() : it->second;
}

// Copies every built-in row into this table under FLock, overwriting any type already kept for the
// same extension, such as one read from the system file. Calling it before loadOSTypes lets the
// system file's types win instead.
void TIdMimeTable::AddStandardTypes() {
  std::lock_guard g(FLock);
  for (const auto& [ext, type] : standardMimeTypes())
    FTypes[ext] = type;
}

// Without AutoFill the table starts empty; neither path adds the built-in types, which only
// AddStandardTypes does.
void TIdMimeTable::Create(bool AutoFill) {
  if (AutoFill)
    BuildCache();
}

// Reads the system file only when FLoadTypesFromOS is set; otherwise the call leaves the table as
// it is.
void TIdMimeTable::BuildCache() {
  if (FLoadTypesFromOS)
    loadOSTypes();
}

// A missing or unreadable file makes the first getline fail, so the table is left unchanged and no
// error is raised.
void TIdMimeTable::loadOSTypes() {
  std::ifstream in("/etc/mime.types");
  String line;
  while (std::getline(in, line)) {
    // Blank lines and lines whose first character is '#' carry no mapping.
    if (line.empty() || line[0] == '#')
      continue;
    // Each line is a type followed by any number of extensions, for example "image/png png" maps
    // ".png" to image/png. A line with a type but no extensions adds nothing. Each extension goes
    // through AddMimeType, which takes the lock once per entry, and a later line overrides an
    // earlier one for the same extension.
    std::istringstream words(line);
    String type, ext;
    words >> type;
    while (words >> ext)
      AddMimeType(ext, type);
  }
}

// The key is normalized and the type lowercased, so "HTML" and ".html" both land on ".html".
void TIdMimeTable::AddMimeType(const String& Ext, const String& MIMEType) {
  String e = normalizedExt(Ext);
  // A size under 2 rejects an empty extension and a bare "."; an empty type is rejected too, so
  // neither can shadow the default answer.
  if (e.size() < 2 || MIMEType.empty())
    return;
  std::lock_guard g(FLock);
  FTypes[e] = LowerCase(MIMEType);
}

// The lookup key is built like standardMimeType's. The result is copied out of the map before the
// lock guard is destroyed at return, so a concurrent AddMimeType cannot change the returned text.
String TIdMimeTable::GetFileMIMEType(const String& FileName) const {
  String ext = LowerCase(ExtractFileExt(FileName));
  std::lock_guard g(FLock);
  auto it = FTypes.find(ext);
  return it == FTypes.end() ? String(kDefaultMimeType) : it->second;
}

// Parameters after ';' are dropped and the rest is trimmed and lowercased: "Text/HTML;
// charset=utf-8" becomes "text/html". Without a ';', find returns npos and substr keeps the whole
// string. An empty type matches nothing and yields false.
bool isCompressibleMimeType(const String& MimeType) {
  String type = LowerCase(Trim(MimeType.substr(0, MimeType.find(';'))));
  // Every text type counts, as do structured-syntax suffixes: "image/svg+xml" and
  // "application/ld+json" are compressible through their suffix.
  if (StartsStr("text/", type) || EndsStr("+xml", type) || EndsStr("+json", type))
    return true;
  // The application types that carry script, JSON or XML without one of those suffixes; any other
  // type, images and archives included, counts as not compressible.
  static const char* const kOthers[] = {"application/javascript", "application/x-javascript",
                                        "application/ecmascript", "application/json", "application/xml"};
  return std::find(std::begin(kOthers), std::end(kOthers), type) != std::end(kOthers);
}

} // namespace plat
