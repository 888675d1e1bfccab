// The request road of the session base, its public-file fallback and the MIME table.
#include "bridge/ExtHTTPServer.h"

#include "bridge/ExtWendUtils.h"
#include "bridge/zolGUIJSUtils.h"
#include "platform/http/MimeTable.h"
#include "platform/http/UrlCoding.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Files.h"
#include "platform/sys/Process.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zol {

namespace fs = std::filesystem;

PLAT_IMPLEMENT_CLASS(TIdExtHTTPServer, plat::TIdHTTPServer)

namespace {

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
  const fs::path root = Root.empty() ? fs::path() : fs::path(plat::RealPath(Root));
  if (relative.empty() || root.empty() || root == root.root_path())
    return String();
  const String program = plat::RealPath(fs::path(plat::GetModuleFileName()).parent_path().string());
  if (!program.empty() && (program == root.string() || plat::IsPathBelow(program, root.string())))
    return String();
  const String file = plat::RealPath((root / relative).string());
  std::error_code ec;
  if (!plat::IsPathBelow(file, root.string()) || !fs::is_regular_file(file, ec))
    return String();
  return file;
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
  DecodeRequestParams(ARequest->UnparsedParams(), ARequest->CharSet(), list.get());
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

String FileType2MimeType(const String& AFileName) {
  const String type = plat::standardMimeType(AFileName);
  return type.empty() ? String("text/html") : type;
}

} // namespace zol
