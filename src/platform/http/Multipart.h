#pragma once
// The parts of a multipart/form-data body: each part's field name, file name, content type and
// data. Only what the request's own body holds is kept, so a part never outgrows the server's
// body limit for uploads.
#include "platform/rtl/StringList.h"

#include <string_view>
#include <vector>

namespace plat {

struct TMultipartPart {
  String Name;        // the name of its Content-Disposition header
  String FileName;    // the filename parameter; empty for a plain field
  bool IsFile = false; // the part carried a filename parameter, even an empty one
  String ContentType; // as sent; empty when the part has none
  String Data;        // the bytes between the part's header and the next delimiter
};

// The parts of Body, read with the boundary of AContentType (a multipart/form-data media type).
// A body that does not follow the format (no boundary, no closing delimiter, a part without a
// header end or without a name, or with two Content-Dispositions) gives no parts at all.
std::vector<TMultipartPart> ParseMultipart(const String& AContentType, std::string_view Body);

// The plain fields (parts without a file) of a multipart body as Name=Value lines, in order;
// Fields is cleared first. False, with Fields empty, for a malformed body.
bool MultipartFields(const String& AContentType, std::string_view Body, TStrings* Fields);

} // namespace plat
