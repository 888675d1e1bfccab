/*
 * Derives everything a handler reads from the plain parts of a request. The String form of Build
 * copies the body into a stream and passes it to the stream form, where all derivation happens.
 * That form finds the command type, gathers the headers and cookies, splits and decodes the
 * target, and reads an urlencoded body. It then decodes the query parameters first and the form
 * parameters after them. headerParameter and mediaType parse Content-Type values for this code and
 * for the multipart reader.
 */
#include "platform/http/RequestInfo.h"

#include "platform/http/Charset.h"
#include "platform/http/HttpDate.h"
#include "platform/http/UrlCoding.h"
#include "platform/http/WireText.h"
#include "platform/rtl/SysUtils.h"

namespace plat {

PLAT_IMPLEMENT_CLASS(TIdHTTPRequestInfo, TObject)

namespace {

// Matches exactly and with case, so "get" gives hcUnknown.
THTTPCommandType commandTypeOf(const String& command) {
  static const std::pair<const char*, THTTPCommandType> kCommands[] = {
      {"GET", hcGET},       {"POST", hcPOST},   {"HEAD", hcHEAD},      {"PUT", hcPUT},
      {"DELETE", hcDELETE}, {"TRACE", hcTRACE}, {"OPTIONS", hcOPTION},
  };
  for (const auto& [name, type] : kCommands)
    if (command == name)
      return type;
  return hcUnknown;
}

// Splits a request target into the part before "?" (the path, or the authority and path of an
// absolute URL) and the query; a fragment is dropped.
void splitTarget(const String& target, String& host, String& path, String& query) {
  String t = target.substr(0, target.find('#'));
  // For "*" the host and the query are left as the caller set them.
  if (t == "*") {
    path = t;
    return;
  }
  if (t.empty() || t[0] != '/') {
    const size_t scheme = t.find("://");
    if (scheme == String::npos || scheme == 0)
      throw EIdHTTPBadRequest("Invalid request target");
    const size_t authority = scheme + 3;
    const size_t end = t.find_first_of("/?", authority);
    host = t.substr(authority, end == String::npos ? String::npos : end - authority);
    t = end == String::npos ? String("/") : (t[end] == '?' ? "/" + t.substr(end) : t.substr(end));
  }
  const size_t q = t.find('?');
  path = t.substr(0, q);
  query = q == String::npos ? String() : t.substr(q + 1);
}

} // namespace

void TIdHTTPRequestInfo::Create() {
  FParams = NewObject<TStringList>();
  FRawHeaders = NewObject<TStringList>();
  FCustomHeaders = NewObject<TStringList>();
  FCookies = NewObject<TIdCookies>();
}

void TIdHTTPRequestInfo::Destroy() {
  FreeAndNil(FPostStream);
  FreeAndNil(FSharedParams);
  FreeAndNil(FCookies);
  FreeAndNil(FCustomHeaders);
  FreeAndNil(FRawHeaders);
  FreeAndNil(FParams);
  inherited::Destroy();
}

void TIdHTTPRequestInfo::Build(const String& ACommand, const String& AURI, const String& AVersion,
                               const THeaderFields& AHeaders, const String& ABody) {
  TMemoryStream* body = nullptr;
  if (!ABody.empty()) {
    body = NewObject<TMemoryStream>();
    // If the copy throws, the new stream is freed and this object is left untouched, because Build
    // has not been called yet.
    try {
      body->WriteBuffer(ABody.data(), int64_t(ABody.size()));
    } catch (...) {
      body->Free();
      throw;
    }
  }
  Build(ACommand, AURI, AVersion, AHeaders, body);
}

void TIdHTTPRequestInfo::Build(const String& ACommand, const String& AURI, const String& AVersion,
                               const THeaderFields& AHeaders, TMemoryStream* ABody) {
  // The previous body is freed before the new one is taken over.
  FreeAndNil(FPostStream);
  FPostStream = ABody;
  FCommand = ACommand;
  FCommandType = commandTypeOf(ACommand);
  FURI = AURI;
  FVersion = AVersion;

  FRawHeaders->Clear();
  FCookies->Clear();
  for (const auto& [name, value] : AHeaders) {
    FRawHeaders->Add(name + "=" + value);
    if (SameText(name, "Cookie"))
      FCookies->AddClientCookies(stripReservedMarks(value), kMaxCookies);
  }
  // Set from the Host header first; an absolute-URL target then replaces it in splitTarget.
  FHost = Header("Host");
  FCharSet = headerParameter(ContentType(), "charset");

  String path;
  // Cleared here because splitTarget does not touch the query for "*".
  FQueryParams.clear();
  splitTarget(AURI, FHost, path, FQueryParams);
  String decoded = percentDecode(path);
  // The NUL check runs on the percent-decoded bytes, before charset decoding.
  if (decoded.find('\0') != String::npos)
    throw EIdHTTPBadRequest("Invalid request target");
  FDocument = stripReservedMarks(decodeCharset(decoded, "utf-8"));

  // A header that announces a body with none supplied gives an empty stream, so ContentLength is 0
  // and not -1.
  if (!FPostStream && (!Header("Content-Length").empty() || !Header("Transfer-Encoding").empty()))
    FPostStream = NewObject<TMemoryStream>();
  if (FPostStream)
    FPostStream->SetPosition(0);
  FFormParams.clear();
  // mediaType drops parameters, so "application/x-www-form-urlencoded; charset=utf-8" still
  // matches.
  if (FPostStream && SameText(mediaType(ContentType()), "application/x-www-form-urlencoded"))
    FFormParams.assign(reinterpret_cast<const char*>(FPostStream->Memory()), size_t(FPostStream->Size()));
  // Example: query "a=1" and form "b=2" give "a=1&b=2".
  FUnparsedParams = FQueryParams;
  if (!FFormParams.empty())
    FUnparsedParams += (FUnparsedParams.empty() ? "" : "&") + FFormParams;

  // Shared params from an earlier Build are dropped, because they came from the old text.
  FreeAndNil(FSharedParams);
  FParams->Clear();
  decodeParams(FQueryParams);
  decodeParams(FFormParams);
}

void TIdHTTPRequestInfo::SetSharedParams(TStringList* Value) {
  if (Value == FSharedParams)
    return;
  FreeAndNil(FSharedParams);
  FSharedParams = Value;
}

TStringList* TIdHTTPRequestInfo::TakeSharedParams() {
  TStringList* list = FSharedParams;
  FSharedParams = nullptr;
  return list;
}

void TIdHTTPRequestInfo::decodeParams(const String& Text) {
  for (const TWirePair& pair : splitPairs(Text)) {
    String line = formDecode(pair.Name, FCharSet);
    // A pair without "=" adds a line holding only the decoded name.
    if (pair.HasValue)
      line += "=" + formDecode(pair.Value, FCharSet);
    FParams->Add(stripReservedMarks(line));
  }
}

std::optional<TDateTime> TIdHTTPRequestInfo::IfModifiedSince() const {
  const String value = Header("If-Modified-Since");
  if (value.empty())
    return std::nullopt;
  return httpStrToLocalDateTime(value);
}

bool TIdHTTPRequestInfo::KeepAliveRequested() const {
  bool keepAlive = false, close = false;
  // Every Connection header counts, each split at commas. Example: HTTP/1.0 with "keep-alive,
  // close" gives false; any version other than "HTTP/1.0" without close gives true.
  for (int i = 0; i < FRawHeaders->Count(); ++i) {
    if (!SameText(FRawHeaders->Names(i), "Connection"))
      continue;
    for (const String& token : SplitString(FRawHeaders->ValueFromIndex(i), ",")) {
      keepAlive = keepAlive || SameText(Trim(token), "keep-alive");
      close = close || SameText(Trim(token), "close");
    }
  }
  return FVersion == "HTTP/1.0" ? keepAlive && !close : !close;
}

String headerParameter(const String& AHeaderValue, const String& AName) {
  size_t pos = AHeaderValue.find(';');
  while (pos != String::npos) {
    const size_t next = AHeaderValue.find(';', pos + 1);
    const String param = AHeaderValue.substr(pos + 1, next == String::npos ? String::npos : next - pos - 1);
    const size_t eq = param.find('=');
    if (eq != String::npos && SameText(Trim(param.substr(0, eq)), AName)) {
      String value = Trim(param.substr(eq + 1));
      // Quotes are removed only when both ends have them, and escapes are not undone. Example:
      // charset="utf-8" gives utf-8.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      return value;
    }
    pos = next;
  }
  return String();
}

String mediaType(const String& AContentType) {
  // With no ';' the find yields npos, so the whole value is trimmed.
  return Trim(AContentType.substr(0, AContentType.find(';')));
}

} // namespace plat
