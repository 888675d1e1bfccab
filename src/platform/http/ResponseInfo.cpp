/*
 * Turns the fields a handler sets on a response into the HTTP/1.1 status line and header block
 * that the server writes. headerText emits each header through HeaderWriter, which drops any
 * header whose value is empty, whose name is not a token or whose value holds CR, LF or NUL.
 * Custom headers are written last, and the framing headers the server owns cannot be taken from
 * them. SetContentType moves a charset parameter into CharSet, and headerText joins the two again
 * as "type; charset=x".
 */
#include "platform/http/ResponseInfo.h"

#include "platform/http/Charset.h"
#include "platform/http/HttpDate.h"
#include "platform/http/RequestInfo.h"
#include "platform/rtl/SysUtils.h"

namespace plat {

PLAT_IMPLEMENT_CLASS(TIdHTTPResponseInfo, TObject)

namespace {

// Letters, digits and the listed symbols are allowed; a space, ':' or any other character makes
// the name unusable.
bool isTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
    return true;
  return String("!#$%&'*+-.^_`|~").find(c) != String::npos;
}

bool isToken(const String& s) {
  if (s.empty())
    return false;
  for (char c : s)
    if (!isTokenChar(c))
      return false;
  return true;
}

// A value that cannot split the header: no line break and no NUL.
bool isSafeValue(const String& s) {
  // The explicit length 3 keeps the NUL in the set, since a plain literal would end at it.
  return s.find_first_of(String("\r\n\0", 3)) == String::npos;
}

// Headers whose framing role is the server's alone.
bool isServerHeader(const String& name) {
  for (const char* own : {"Content-Length", "Transfer-Encoding", "Connection", "Date"})
    if (SameText(name, own))
      return true;
  return false;
}

class HeaderWriter {
public:
  explicit HeaderWriter(String& out) : FOut(out) {}
  void add(const String& name, const String& value) {
    // An empty value writes nothing, so fields left unset leave no line behind.
    if (value.empty() || !isToken(name) || !isSafeValue(value))
      return;
    FOut += name;
    FOut += ": ";
    FOut += value;
    FOut += "\r\n";
  }

private:
  String& FOut;
};

} // namespace

const char* httpReasonPhrase(int AStatus) {
  switch (AStatus) {
  case 100:
    return "Continue";
  case 101:
    return "Switching Protocols";
  case 200:
    return "OK";
  case 201:
    return "Created";
  case 202:
    return "Accepted";
  case 204:
    return "No Content";
  case 206:
    return "Partial Content";
  case 301:
    return "Moved Permanently";
  case 302:
    return "Found";
  case 303:
    return "See Other";
  case 304:
    return "Not Modified";
  case 307:
    return "Temporary Redirect";
  case 308:
    return "Permanent Redirect";
  case 400:
    return "Bad Request";
  case 401:
    return "Unauthorized";
  case 403:
    return "Forbidden";
  case 404:
    return "Not Found";
  case 405:
    return "Method Not Allowed";
  case 408:
    return "Request Timeout";
  case 411:
    return "Length Required";
  case 413:
    return "Content Too Large";
  case 414:
    return "URI Too Long";
  case 416:
    return "Range Not Satisfiable";
  case 417:
    return "Expectation Failed";
  case 431:
    return "Request Header Fields Too Large";
  case 500:
    return "Internal Server Error";
  case 501:
    return "Not Implemented";
  case 503:
    return "Service Unavailable";
  case 505:
    return "HTTP Version Not Supported";
  default:
    return "";
  }
}

void TIdHTTPResponseInfo::Create() {
  FCustomHeaders = NewObject<TStringList>();
  FCookies = NewObject<TIdCookies>();
}

void TIdHTTPResponseInfo::Destroy() {
  SetContentStream(nullptr);
  FreeAndNil(FCookies);
  FreeAndNil(FCustomHeaders);
  inherited::Destroy();
}

void TIdHTTPResponseInfo::SetContentStream(TStream* Value) {
  // Setting the stream it already holds returns here, since going on would free that same stream.
  if (Value == FContentStream)
    return;
  TStream* old = FContentStream;
  FContentStream = Value;
  // The field is replaced before the old stream is freed, and a stream is freed only while
  // FFreeContentStream is set.
  if (old && FFreeContentStream)
    old->Free();
}

void TIdHTTPResponseInfo::SetContentType(const String& Value) {
  const String charset = headerParameter(Value, "charset");
  // Without a charset the value is kept whole, its other parameters included, and CharSet keeps
  // its earlier value.
  if (charset.empty()) {
    FContentType = Value;
    return;
  }
  FCharSet = charset;
  // Keeps the other parameters, drops the charset.
  const std::vector<String> parts = SplitString(Value, ";");
  // For "text/html; charset=utf-8; level=1" the kept value is "text/html; level=1".
  String kept = Trim(parts.front());
  for (size_t i = 1; i < parts.size(); ++i) {
    const String p = Trim(parts[i]);
    // A parameter with no '=' is compared as a whole, so a bare "charset" is dropped as well.
    if (!p.empty() && !SameText(Trim(p.substr(0, p.find('='))), "charset"))
      kept += "; " + p;
  }
  FContentType = kept;
}

bool TIdHTTPResponseInfo::statusAllowsBody() const {
  return !(FResponseNo >= 100 && FResponseNo < 200) && FResponseNo != 204 && FResponseNo != 304;
}

String TIdHTTPResponseInfo::encodedContentText() const {
  return encodeCharset(FContentText, FCharSet);
}

String TIdHTTPResponseInfo::headerText(int64_t BodyLength, const String& Connection, int64_t NowUnix) const {
  // 42 and 1000 both go out as 500, and then the handler's text is not used with them.
  const int status = FResponseNo >= 100 && FResponseNo <= 999 ? FResponseNo : 500;
  // The handler's text is used only for the status it was given and only when it holds no line
  // break or NUL; otherwise the standard phrase is used, which is empty for a number such as 299
  // and leaves "HTTP/1.1 299 " with a trailing space.
  String reason = status == FResponseNo && isSafeValue(FResponseText) ? FResponseText : String();
  if (reason.empty())
    reason = httpReasonPhrase(status);

  String out = "HTTP/1.1 " + IntToStr(status) + " " + reason + "\r\n";
  HeaderWriter w(out);
  w.add("Date", formatHttpDate(NowUnix));
  w.add("Server", FServerSoftware);
  w.add("Connection", Connection);
  // The charset is appended only when both the type and the charset are set.
  w.add("Content-Type",
        FContentType.empty() || FCharSet.empty() ? FContentType : FContentType + "; charset=" + FCharSet);
  if (BodyLength >= 0)
    w.add("Content-Length", IntToStr(BodyLength));
  w.add("Content-Encoding", FContentEncoding);
  w.add("Content-Disposition", FContentDisposition);
  if (FContentRangeStart >= 0 && FContentRangeEnd >= 0)
    w.add("Content-Range",
          FContentRangeUnits + " " + IntToStr(FContentRangeStart) + "-" + IntToStr(FContentRangeEnd) + "/" +
              (FContentRangeInstanceLength >= 0 ? IntToStr(FContentRangeInstanceLength) : String("*")));
  w.add("Accept-Ranges", FAcceptRanges);
  if (FLastModified > 0)
    w.add("Last-Modified", localDateTimeToHttpStr(FLastModified));
  if (FExpires > 0)
    w.add("Expires", localDateTimeToHttpStr(FExpires));
  w.add("Cache-Control", FCacheControl);
  w.add("Pragma", FPragma);
  w.add("ETag", FETag);
  // Cookies with an empty name are skipped.
  for (int i = 0; i < FCookies->Count(); ++i)
    if (!FCookies->Items(i)->CookieName.empty())
      w.add("Set-Cookie", FCookies->Items(i)->ServerCookie());
  for (int i = 0; i < FCustomHeaders->Count(); ++i) {
    const String name = FCustomHeaders->Names(i);
    // The comparison ignores case, so "content-length" is kept out as well.
    if (!isServerHeader(name))
      w.add(name, FCustomHeaders->ValueFromIndex(i));
  }
  // The empty line ends the header block.
  out += "\r\n";
  return out;
}

} // namespace plat
