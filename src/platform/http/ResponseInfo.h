#pragma once
// The answer to one request, filled by the handler and written by the server. The server adds
// only what the wire needs (status line, Date, Content-Length, Connection); every other header
// and the body are exactly what the handler set, so a bare status stays bare and a 304 or a
// HEAD answer goes without its body.
#include "platform/http/Cookie.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <cstdint>

namespace plat {

class TIdHTTPResponseInfo : public TObject {
  PLAT_CLASS(TIdHTTPResponseInfo, TObject)
public:
  virtual void Create();

  // Any number of three digits, the non-standard ones included; one outside 100..999 goes out
  // as 500. An empty ResponseText sends the standard reason, or none for a number without one.
  int ResponseNo() const { return FResponseNo; }
  void SetResponseNo(int Value) { FResponseNo = Value; }
  const String& ResponseText() const { return FResponseText; }
  void SetResponseText(const String& Value) { FResponseText = Value; }

  // The body as text, sent in CharSet (UTF-8 when empty). A content stream wins over it.
  const String& ContentText() const { return FContentText; }
  void SetContentText(const String& Value) { FContentText = Value; }
  // The body as a stream, sent whole from its start. A new stream frees the previous one when
  // FreeContentStream is set (the default), and so does the end of the response.
  TStream* ContentStream() const { return FContentStream; }
  void SetContentStream(TStream* Value);
  bool FreeContentStream() const { return FFreeContentStream; }
  void SetFreeContentStream(bool Value) { FFreeContentStream = Value; }
  // What a HEAD answer announces; -1 (the default) announces the body's own length. A body
  // that is sent always goes with its own length.
  int64_t ContentLength() const { return FContentLength; }
  void SetContentLength(int64_t Value) { FContentLength = Value; }

  // The media type without its charset parameter; setting "text/html; charset=utf-8" gives
  // ContentType "text/html" and CharSet "utf-8". Written as "type; charset=x".
  const String& ContentType() const { return FContentType; }
  void SetContentType(const String& Value);
  const String& CharSet() const { return FCharSet; }
  void SetCharSet(const String& Value) { FCharSet = Value; }
  const String& ContentEncoding() const { return FContentEncoding; }
  void SetContentEncoding(const String& Value) { FContentEncoding = Value; }
  const String& ContentDisposition() const { return FContentDisposition; }
  void SetContentDisposition(const String& Value) { FContentDisposition = Value; }

  // Local date-times; 0 (the default) leaves the header out.
  TDateTime LastModified() const { return FLastModified; }
  void SetLastModified(TDateTime Value) { FLastModified = Value; }
  TDateTime Expires() const { return FExpires; }
  void SetExpires(TDateTime Value) { FExpires = Value; }
  const String& CacheControl() const { return FCacheControl; }
  void SetCacheControl(const String& Value) { FCacheControl = Value; }
  const String& Pragma() const { return FPragma; }
  void SetPragma(const String& Value) { FPragma = Value; }
  const String& ETag() const { return FETag; }
  void SetETag(const String& Value) { FETag = Value; }

  // Accept-Ranges, and Content-Range "units start-end/length" when start and end are 0 or
  // more (a negative instance length writes "*").
  const String& AcceptRanges() const { return FAcceptRanges; }
  void SetAcceptRanges(const String& Value) { FAcceptRanges = Value; }
  int64_t ContentRangeStart() const { return FContentRangeStart; }
  void SetContentRangeStart(int64_t Value) { FContentRangeStart = Value; }
  int64_t ContentRangeEnd() const { return FContentRangeEnd; }
  void SetContentRangeEnd(int64_t Value) { FContentRangeEnd = Value; }
  int64_t ContentRangeInstanceLength() const { return FContentRangeInstanceLength; }
  void SetContentRangeInstanceLength(int64_t Value) { FContentRangeInstanceLength = Value; }
  const String& ContentRangeUnits() const { return FContentRangeUnits; }
  void SetContentRangeUnits(const String& Value) { FContentRangeUnits = Value; }

  // Further headers as Name=Value lines, written after the others. Content-Length,
  // Transfer-Encoding, Connection and Date belong to the server and are not taken from here.
  TStrings* CustomHeaders() const { return FCustomHeaders; }
  // One Set-Cookie header per cookie.
  TIdCookies* Cookies() const { return FCookies; }

  // Close the connection after this answer.
  bool CloseConnection() const { return FCloseConnection; }
  void SetCloseConnection(bool Value) { FCloseConnection = Value; }
  // The Server header; empty leaves it out.
  const String& ServerSoftware() const { return FServerSoftware; }
  void SetServerSoftware(const String& Value) { FServerSoftware = Value; }

  // What the server writes. Whether the status carries a body at all (not 1xx, 204 or 304).
  bool statusAllowsBody() const;
  // The content text in the response's character set.
  String encodedContentText() const;
  // The status line and header lines up to the empty line. BodyLength -1 writes no
  // Content-Length; Connection is written when not empty; NowUnix is the Date. A header whose
  // name is not a token or whose value holds a line break or NUL is left out.
  String headerText(int64_t BodyLength, const String& Connection, int64_t NowUnix) const;

protected:
  void Destroy() override;

private:
  int FResponseNo = 200;
  String FResponseText;
  String FContentText;
  TStream* FContentStream = nullptr; // owned when FFreeContentStream
  bool FFreeContentStream = true;
  int64_t FContentLength = -1;
  String FContentType;
  String FCharSet;
  String FContentEncoding;
  String FContentDisposition;
  TDateTime FLastModified = 0;
  TDateTime FExpires = 0;
  String FCacheControl;
  String FPragma;
  String FETag;
  String FAcceptRanges;
  int64_t FContentRangeStart = -1;
  int64_t FContentRangeEnd = -1;
  int64_t FContentRangeInstanceLength = -1;
  String FContentRangeUnits = "bytes";
  TStringList* FCustomHeaders = nullptr; // owned
  TIdCookies* FCookies = nullptr;        // owned
  bool FCloseConnection = false;
  String FServerSoftware;
};

// The standard reason phrase of a status number; empty for one without.
const char* httpReasonPhrase(int AStatus);

} // namespace plat
