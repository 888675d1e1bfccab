/*
 * Splits a multipart/form-data body into its parts. ParseMultipart takes the boundary from the
 * content type and walks the body from one delimiter to the next. It hands each header block to
 * readPartHeader, which reads the Content-Disposition parameters through dispositionParameter, and
 * keeps the bytes up to the next CRLF and delimiter as the part's data. Any step that does not
 * match the format returns an empty vector, so a caller gets every part or none.
 */
#include "platform/http/Multipart.h"

#include "platform/http/RequestInfo.h"
#include "platform/rtl/SysUtils.h"

#include <utility>

namespace plat {

namespace {

// A parameter of a Content-Disposition value, quoted (with backslash escapes) or a token; false
// when it is absent or its quotes do not close.
bool dispositionParameter(std::string_view Header, std::string_view Name, String& Value) {
  // Each pass starts at the next ';' after the previous parameter, so the disposition type before
  // the first ';' is never taken as a parameter. Example: for `form-data; name="a\"b"` the name is
  // a"b.
  size_t pos = 0;
  while (pos < Header.size()) {
    size_t semi = Header.find(';', pos);
    if (semi == std::string_view::npos)
      return false;
    size_t p = semi + 1;
    while (p < Header.size() && (Header[p] == ' ' || Header[p] == '\t'))
      ++p;
    size_t eq = Header.find('=', p);
    if (eq == std::string_view::npos)
      return false;
    std::string_view key = Header.substr(p, eq - p);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
      key.remove_suffix(1);
    size_t v = eq + 1;
    String value;
    if (v < Header.size() && Header[v] == '"') {
      ++v;
      bool closed = false;
      while (v < Header.size()) {
        const char c = Header[v++];
        if (c == '\\' && v < Header.size()) {
          value += Header[v++];
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          value += c;
        }
      }
      if (!closed)
        return false;
      // Text between the closing quote and the next ';' is skipped by the next pass's find.
      pos = v;
    } else {
      size_t end = Header.find(';', v);
      if (end == std::string_view::npos)
        end = Header.size();
      value = Trim(String(Header.substr(v, end - v)));
      pos = end;
    }
    // The first parameter of the name returns; a later one of the same name is never read.
    if (SameText(String(key), String(Name))) {
      Value = value;
      return true;
    }
  }
  return false;
}

// Reads one part's header block (lines up to an empty line) into the part; false when it has
// no end, no field name or more than one Content-Disposition.
bool readPartHeader(std::string_view Head, TMultipartPart& Part) {
  bool named = false, disposed = false;
  size_t pos = 0;
  while (pos < Head.size()) {
    size_t eol = Head.find("\r\n", pos);
    if (eol == std::string_view::npos)
      eol = Head.size();
    std::string_view line = Head.substr(pos, eol - pos);
    // When no CRLF is left, eol is Head.size(), so pos passes the end and the loop stops.
    pos = eol + 2;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
      continue;
    const String name = Trim(String(line.substr(0, colon)));
    std::string_view value = line.substr(colon + 1);
    if (SameText(name, "Content-Disposition")) {
      // std::exchange returns the earlier flag, so a second Content-Disposition rejects the part.
      if (std::exchange(disposed, true))
        return false;
      if (!SameText(Trim(String(value.substr(0, value.find(';')))), "form-data"))
        return false;
      named = dispositionParameter(value, "name", Part.Name);
      // IsFile is set even for filename="", because the parameter is present.
      Part.IsFile = dispositionParameter(value, "filename", Part.FileName);
    } else if (SameText(name, "Content-Type")) {
      Part.ContentType = Trim(String(value));
    }
  }
  // False when the block has no Content-Disposition or no name parameter.
  return named;
}

} // namespace

std::vector<TMultipartPart> ParseMultipart(const String& AContentType, std::string_view Body) {
  std::vector<TMultipartPart> parts;
  if (!SameText(mediaType(AContentType), "multipart/form-data"))
    return {};
  const String boundary = headerParameter(AContentType, "boundary");
  if (boundary.empty() || boundary.size() > 70)
    return {};
  const String delimiter = "--" + boundary;

  // The first delimiter may open the body or follow a preamble line.
  size_t pos;
  if (Body.substr(0, delimiter.size()) == delimiter)
    pos = delimiter.size();
  else {
    const size_t first = Body.find("\r\n" + delimiter);
    if (first == std::string_view::npos)
      return {};
    pos = first + 2 + delimiter.size();
  }
  const String nextDelimiter = "\r\n" + delimiter;
  for (;;) {
    // After a delimiter: "--" closes the body; else the rest of the line (blanks) and CRLF.
    if (Body.substr(pos, 2) == "--")
      return parts;
    const size_t eol = Body.find("\r\n", pos);
    if (eol == std::string_view::npos)
      return {};
    // Only blanks may stand between a delimiter and its CRLF.
    for (size_t i = pos; i < eol; ++i)
      if (Body[i] != ' ' && Body[i] != '\t')
        return {};
    const size_t headStart = eol + 2;
    size_t headEnd;
    // A part with no header lines has an empty block here, which readPartHeader rejects for lack
    // of a name.
    if (Body.substr(headStart, 2) == "\r\n")
      headEnd = headStart;
    else {
      headEnd = Body.find("\r\n\r\n", headStart);
      if (headEnd == std::string_view::npos)
        return {};
      // Keeps the last header line's CRLF inside the block. Example: in
      // `...name="a"\r\n\r\nhi\r\n--B`, dataStart lands on "h".
      headEnd += 2;
    }
    TMultipartPart part;
    if (!readPartHeader(Body.substr(headStart, headEnd - headStart), part))
      return {};
    const size_t dataStart = headEnd + 2;
    // The CRLF before the next delimiter belongs to the delimiter, not to the data. Boundary text
    // that does not follow a CRLF stays in the data.
    const size_t dataEnd = Body.find(nextDelimiter, dataStart);
    if (dataEnd == std::string_view::npos)
      return {};
    part.Data = String(Body.substr(dataStart, dataEnd - dataStart));
    parts.push_back(std::move(part));
    pos = dataEnd + nextDelimiter.size();
  }
}

bool MultipartFields(const String& AContentType, std::string_view Body, TStrings* Fields) {
  // Cleared first, so a malformed body leaves Fields empty.
  Fields->Clear();
  const std::vector<TMultipartPart> parts = ParseMultipart(AContentType, Body);
  if (parts.empty())
    return false;
  for (const TMultipartPart& part : parts)
    if (!part.IsFile)
      Fields->Add(part.Name + "=" + part.Data);
  return true;
}

} // namespace plat
