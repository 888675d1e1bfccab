// The request road of the session base, its public-file fallback and the MIME table.
#include "bridge/ExtHTTPServer.h"

#include "bridge/ExtWendUtils.h"
#include "bridge/zolGUIJSUtils.h"
#include "platform/http/UrlCoding.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Process.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zol {

namespace fs = std::filesystem;

PLAT_IMPLEMENT_CLASS(TIdExtHTTPServer, plat::TIdHTTPServer)

namespace {

// The canonical form of an existing path; empty when it does not exist.
fs::path existing(const fs::path& Path) {
  std::error_code ec;
  fs::path real = fs::canonical(Path, ec);
  return ec ? fs::path() : real;
}

// Whether Inner is Outer or lies below it; both canonical.
bool within(const fs::path& Inner, const fs::path& Outer) {
  auto outer = Outer.begin();
  auto inner = Inner.begin();
  for (; outer != Outer.end(); ++outer, ++inner)
    if (inner == Inner.end() || *inner != *outer)
      return false;
  return true;
}

// The relative path a document names, its segments checked: empty for a document that is
// absolute, names a drive, holds a NUL or a ".." segment, or names nothing.
fs::path documentPath(String Document) {
  if (Document.size() > 1 && (Document[0] == '/' || Document[0] == '\\'))
    Document.erase(0, 1);
  std::replace(Document.begin(), Document.end(), '\\', '/');
  if (Document.empty() || Document[0] == '/' || Document.find('\0') != String::npos)
    return fs::path();
  fs::path relative;
  for (const String& segment : plat::SplitString(Document, "/")) {
    if (segment.empty() || segment == ".")
      continue;
    if (segment == ".." || (relative.empty() && segment.size() == 2 && segment[1] == ':'))
      return fs::path();
    relative /= segment;
  }
  return relative;
}

// The regular file below Root that Document names, after every link is followed; empty when
// there is none, when it leads out of Root, or when Root is the executable's folder or above it.
String publicFile(const String& Root, const String& Document) {
  const fs::path relative = documentPath(Document);
  const fs::path root = Root.empty() ? fs::path() : existing(plat::ToNativePath(Root));
  if (relative.empty() || root.empty() || root == root.root_path())
    return String();
  const fs::path program = existing(fs::path(plat::GetModuleFileName()).parent_path());
  if (!program.empty() && within(program, root))
    return String();
  const fs::path file = existing(root / relative);
  std::error_code ec;
  if (file.empty() || !within(file, root) || file == root || !fs::is_regular_file(file, ec))
    return String();
  return file.string();
}

} // namespace

// The session is bound to the thread for this request only; an outer binding (the session layer's)
// comes back when the road ends.
void TIdExtSession::HandleRequest(plat::TIdHTTPRequestInfo* ARequest, plat::TIdHTTPResponseInfo* AResponse) {
  CurrentSessionGuard bound(this);
  {
    TRequestBinding request(this, ARequest, AResponse);
    RunRequestRoad();
  }
  DeliverAnswer(AResponse);
}

TIdExtSession::TRequestBinding::TRequestBinding(TIdExtSession* Session, plat::TIdHTTPRequestInfo* ARequest,
                                                plat::TIdHTTPResponseInfo* AResponse)
    : FSession(Session) {
  FSession->FCurrentRequest = ARequest;
  FSession->FCurrentResponse = AResponse;
  FSession->TakeRequestParams(ARequest);
}

TIdExtSession::TRequestBinding::~TRequestBinding() {
  FSession->FCurrentRequest = nullptr;
  FSession->FCurrentResponse = nullptr;
  FSession->FParamsRequest = nullptr;
}

void TIdExtSession::RunRequestRoad() {
  Response.clear();
  try {
    if (BeforeHandleRequest()) {
      const String path = PathInfo();
      if (path.empty()) {
        Home();
      } else if (plat::SameText(path, "handleevent")) {
        try {
          HandleEvent();
        } catch (const plat::Exception& e) {
          OnError(&e, String());
        } catch (const std::exception& e) {
          const plat::Exception wrapped(e.what());
          OnError(&wrapped, String());
        }
      } else if (!TryToServeFile()) {
        OnNotFoundError();
      }
    }
  } catch (...) {
    AfterHandleRequest();
    throw;
  }
  AfterHandleRequest();
}

void TIdExtSession::DeliverAnswer(plat::TIdHTTPResponseInfo* AResponse) {
  if (!AResponse->ContentStream() && !Response.empty() && AResponse->ResponseNo() != 304)
    AResponse->SetContentText(Response);
  Response.clear();
}

void TIdExtSession::TakeRequestParams(plat::TIdHTTPRequestInfo* ARequest) {
  if (FParamsRequest == ARequest && FParams)
    return;
  TZolStrings* params = RequestParams(ARequest);
  ARequest->TakeSharedParams();
  plat::FreeAndNil(FParams);
  FParams = params; // kept for the session's reads until the next request
  FParamsRequest = ARequest;
}

// A list that the request holds but that is no parameter list of ours is replaced, so the router
// and the session always read the same typed list.
TZolStrings* RequestParams(plat::TIdHTTPRequestInfo* ARequest) {
  if (auto* shared = plat::ObjectAs<TZolStrings>(ARequest->SharedParams()))
    return shared;
  plat::TAutoFree<TZolStrings> list(plat::NewObject<TZolStrings>());
  list->SetDelimiter('&');
  list->SetStrictDelimiter(true);
  SplitParams(ARequest->UnparsedParams(), list.get());
  ARequest->SetSharedParams(list.get());
  return list.release();
}

String TIdExtSession::GetPathInfo() {
  if (!FCurrentRequest)
    return String();
  const String& document = FCurrentRequest->Document();
  return plat::stripReservedMarks(!document.empty() && document[0] == '/' ? document.substr(1) : document);
}

void TIdExtSession::GetRemoteHost(const String& Value) {
  FRemoteHost = Value;
}

bool TIdExtSession::BeforeHandleRequest() {
  return true;
}

void TIdExtSession::AfterHandleRequest() {}

String TIdExtSession::GetRequestHeader(const String& HeaderName) {
  if (!FCurrentRequest)
    return String();
  String name = plat::StartsStr("HTTP_", HeaderName) ? HeaderName.substr(5) : HeaderName;
  std::replace(name.begin(), name.end(), '_', '-');
  String value = FCurrentRequest->RawHeaders()->Values(name);
  if (value.empty())
    value = FCurrentRequest->CustomHeaders()->Values(name);
  return plat::stripReservedMarks(value);
}

// The path is the client's: it goes out escaped, in an answer marked as script.
void TIdExtSession::OnNotFoundError() {
  Response = "alert(" + StrToJS("Method: '" + PathInfo() + "' not found") + ");";
  if (FCurrentResponse && FCurrentResponse->ContentType().empty())
    FCurrentResponse->SetContentType("text/javascript");
}

void TIdExtSession::Logout() {
  Response = "window.close();";
  FLastTimeStamp = 0;
}

String TIdExtSession::GetQuery(const String& ParamName) const {
  return FParams ? FParams->Values(ParamName) : String();
}

TZolStrings* TIdExtSession::QParams() const {
  return FParams;
}

String TIdExtSession::GetPublicPath() const {
  return plat::ExtractFilePath(plat::GetModuleFileName()) + "public/";
}

bool TIdExtSession::TryToServeFile() {
  const String file = publicFile(GetPublicPath(), FCurrentRequest->Document());
  plat::TDateTime age = 0;
  if (file.empty() || !plat::FileAge(file, age)) {
    FCurrentResponse->SetResponseNo(404);
    return false;
  }
  static const char* const kStamp = "yyyymmddhhnnss";
  const std::optional<plat::TDateTime> since = FCurrentRequest->IfModifiedSince();
  if (since && plat::FormatDateTime(kStamp, *since) == plat::FormatDateTime(kStamp, age)) {
    FCurrentResponse->SetResponseNo(304);
    return true;
  }
  FCurrentResponse->SetContentStream(
      plat::NewObject<plat::TFileStream>(file, uint16_t(plat::fmOpenRead | plat::fmShareDenyWrite)));
  FCurrentResponse->SetContentLength(plat::FileSize(file));
  FCurrentResponse->SetLastModified(age);
  FCurrentResponse->SetContentType(FileType2MimeType(file));
  return true;
}

const std::array<TMimeExtension, 176> MIMEExtensions = {{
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
    {".png", "image/x-png"},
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
    {".bmp", "image/x-ms-bmp"},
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
    {".talk", "text/x-speech"},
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
    {".rtf", "application/rtf"},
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
    {".fif", "application/fractals"},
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
    {".pl", "application/x-perl"},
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
    {".ins", "application/x-insight"},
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
}};

String FileType2MimeType(const String& AFileName) {
  const size_t slash = AFileName.find_last_of("/\\");
  const String name = slash == String::npos ? AFileName : AFileName.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == String::npos)
    return "text/html";
  const String extension = name.substr(dot);
  for (const TMimeExtension& entry : MIMEExtensions)
    if (plat::SameText(extension, String(entry.Extension)))
      return String(entry.MimeType);
  return "text/html";
}

} // namespace zol
