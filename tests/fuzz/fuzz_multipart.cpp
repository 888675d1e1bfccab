// Feeds any text to the multipart reader: its first line is the Content-Type, the rest the body.
// Every part read lies inside the body and holds no delimiter; the parts written out again as a
// body of the same boundary read back the same; the plain fields are the parts without a file.
#include "fuzz_check.h"
#include "platform/http/Multipart.h"

#include "platform/http/RequestInfo.h"
#include "platform/rtl/SysUtils.h"

#include <cstdint>
#include <string>

using namespace plat;
using zolfuzz::check;

namespace {

std::string quoted(const std::string& text) {
  std::string q = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\')
      q += '\\';
    q += c;
  }
  return q + "\"";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string input(reinterpret_cast<const char*>(Data), Size);
  const size_t eol = input.find('\n');
  const std::string contentType = eol == std::string::npos ? input : input.substr(0, eol);
  const std::string_view body =
      eol == std::string::npos ? std::string_view() : std::string_view(input).substr(eol + 1);

  const std::vector<TMultipartPart> parts = ParseMultipart(contentType, body);
  TAutoFree<TStringList> fields(NewObject<TStringList>());
  check(MultipartFields(contentType, body, fields.get()) == !parts.empty());
  if (parts.empty()) {
    check(fields->Count() == 0);
    return 0;
  }
  const std::string delimiter = "\r\n--" + headerParameter(contentType, "boundary");
  std::string again;
  int plain = 0;
  for (const TMultipartPart& part : parts) {
    check(body.find(part.Data) != std::string_view::npos);
    check(part.Data.find(delimiter) == std::string::npos);
    check(part.IsFile || part.FileName.empty());
    if (!part.IsFile)
      check(fields->Strings(plain++) == part.Name + "=" + part.Data);
    again += delimiter + "\r\nContent-Disposition: form-data; name=" + quoted(part.Name);
    if (part.IsFile)
      again += "; filename=" + quoted(part.FileName);
    if (!part.ContentType.empty())
      again += "\r\nContent-Type: " + part.ContentType;
    again += "\r\n\r\n" + part.Data;
  }
  check(plain == fields->Count());
  again += delimiter + "--\r\n";
  const std::vector<TMultipartPart> reread = ParseMultipart(contentType, std::string_view(again).substr(2));
  check(reread.size() == parts.size());
  for (size_t i = 0; i < parts.size(); ++i)
    check(reread[i].Name == parts[i].Name && reread[i].FileName == parts[i].FileName &&
          reread[i].IsFile == parts[i].IsFile && reread[i].ContentType == parts[i].ContentType &&
          reread[i].Data == parts[i].Data);
  return 0;
}
