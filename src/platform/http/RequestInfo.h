#pragma once
// One HTTP request as the server hands it to its handlers: the command, the decoded document,
// the raw and decoded parameters, the headers, the cookies, the body and where it came from.
// The server fills it from the wire; the framework's tests fill it in memory through Build,
// so that both go through the same derivation.
#include "platform/http/Cookie.h"
#include "platform/http/IdExceptions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace plat {

class TIdContext;

enum class THTTPCommandType { hcUnknown, hcHEAD, hcGET, hcPOST, hcDELETE, hcPUT, hcTRACE, hcOPTION };
using enum THTTPCommandType;

// Header fields in the order received, names as sent.
using THeaderFields = std::vector<std::pair<String, String>>;

class TIdHTTPRequestInfo : public TObject {
  PLAT_CLASS(TIdHTTPRequestInfo, TObject)
public:
  virtual void Create();

  // Takes a request as it came: the method, the request target, "HTTP/1.1" or "HTTP/1.0", the
  // header fields and the body (after any chunked transfer coding). Everything else is derived
  // from these. EIdHTTPBadRequest for a target that is no path (or "*" or an absolute URL) or
  // whose path decodes to a NUL byte.
  void Build(const String& ACommand, const String& AURI, const String& AVersion,
             const THeaderFields& AHeaders, const String& ABody);
  // The same with the body as a stream, which the request info takes over whatever happens
  // (null: none), so that a large body is not copied.
  void Build(const String& ACommand, const String& AURI, const String& AVersion,
             const THeaderFields& AHeaders, TMemoryStream* ABody);

  const String& Command() const { return FCommand; }
  THTTPCommandType CommandType() const { return FCommandType; }
  // The request target exactly as received.
  const String& URI() const { return FURI; }
  const String& Version() const { return FVersion; }

  // The path of the target, percent-decoded as UTF-8 ("+" stays), without the query; the
  // characters 1 to 5 are removed.
  const String& Document() const { return FDocument; }
  void SetDocument(const String& Value) { FDocument = Value; }

  // The query text after "?", not decoded.
  const String& QueryParams() const { return FQueryParams; }
  // The body of an application/x-www-form-urlencoded request, not decoded.
  const String& FormParams() const { return FFormParams; }
  // The query text and the form body, joined by "&" when both are there.
  const String& UnparsedParams() const { return FUnparsedParams; }
  // The parameters of the query and then of the form body as name=value lines, "+" read as a
  // blank and percent-decoded in CharSet (UTF-8 when none); the characters 1 to 5 are removed.
  TStrings* Params() const { return FParams; }
  // The parameters in the form the framework above reads them: split once, by the first part of
  // the request's road that needs them, and kept with the request so that the other parts take
  // the same list instead of splitting the text again. Null until then; owned, until taken.
  TStringList* SharedParams() const { return FSharedParams; }
  void SetSharedParams(TStringList* Value);
  TStringList* TakeSharedParams();

  // Every header field as a Name=Value line, in the order received, names as sent (with their
  // underscores); looked up without regard to case.
  TStrings* RawHeaders() const { return FRawHeaders; }
  // Further headers of the application's own; the server leaves the list empty.
  TStrings* CustomHeaders() const { return FCustomHeaders; }
  // The byte length of the request line and header fields as received.
  int64_t RawHeaderLength() const { return FRawHeaderLength; }
  void SetRawHeaderLength(int64_t Value) { FRawHeaderLength = Value; }

  // The cookies of every Cookie header, the characters 1 to 5 removed; a later cookie of a name
  // replaces an earlier one. Names past the first kMaxCookies are ignored.
  TIdCookies* Cookies() const { return FCookies; }
  static constexpr int kMaxCookies = 100;

  const String& Host() const { return FHost; }
  void SetHost(const String& Value) { FHost = Value; }
  const String& RemoteIP() const { return FRemoteIP; }
  void SetRemoteIP(const String& Value) { FRemoteIP = Value; }
  uint16_t RemotePort() const { return FRemotePort; }
  void SetRemotePort(uint16_t Value) { FRemotePort = Value; }

  // The Content-Type header as sent, and its charset parameter.
  String ContentType() const { return Header("Content-Type"); }
  const String& CharSet() const { return FCharSet; }
  // -1 when the request has no body.
  int64_t ContentLength() const { return FPostStream ? FPostStream->Size() : -1; }
  String UserAgent() const { return Header("User-Agent"); }
  String Referer() const { return Header("Referer"); }
  String AcceptEncoding() const { return Header("Accept-Encoding"); }
  String Range() const { return Header("Range"); }
  // The date of If-Modified-Since as a local date-time; nothing when the header is missing or
  // is not an HTTP date (RawHeaders tells the two apart).
  std::optional<TDateTime> IfModifiedSince() const;

  // The raw body, null when the request has none. Owned.
  TMemoryStream* PostStream() const { return FPostStream; }

  // Whether the connection speaks TLS; the connection's context (not owned), null for a
  // request made in memory without one.
  bool IsTLS() const { return FIsTLS; }
  void SetIsTLS(bool Value) { FIsTLS = Value; }
  TIdContext* Context() const { return FContext; }
  void SetContext(TIdContext* Value) { FContext = Value; }

  // Whether the client asked to keep the connection (HTTP/1.1 unless "Connection: close";
  // HTTP/1.0 only with "Connection: keep-alive").
  bool KeepAliveRequested() const;

protected:
  void Destroy() override;

private:
  String Header(const char* Name) const { return FRawHeaders->Values(Name); }
  void decodeParams(const String& Text);

  String FCommand;
  THTTPCommandType FCommandType = hcUnknown;
  String FURI;
  String FVersion = "HTTP/1.1";
  String FDocument;
  String FQueryParams;
  String FFormParams;
  String FUnparsedParams;
  String FHost;
  String FRemoteIP;
  uint16_t FRemotePort = 0;
  String FCharSet;
  int64_t FRawHeaderLength = 0;
  bool FIsTLS = false;
  TStringList* FParams = nullptr;        // owned
  TStringList* FSharedParams = nullptr;  // owned
  TStringList* FRawHeaders = nullptr;    // owned
  TStringList* FCustomHeaders = nullptr; // owned
  TIdCookies* FCookies = nullptr;        // owned
  TMemoryStream* FPostStream = nullptr;  // owned
  TIdContext* FContext = nullptr;        // not owned
};

// The value of a parameter of a header value such as "text/html; charset=utf-8" (name without
// regard to case, quotes removed); empty when absent.
String headerParameter(const String& AHeaderValue, const String& AName);
// The media type of a Content-Type value, without parameters, trimmed.
String mediaType(const String& AContentType);

} // namespace plat
