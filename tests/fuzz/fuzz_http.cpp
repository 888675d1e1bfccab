// Feeds any bytes to the request reader under small limits, once whole and once cut in two at a
// point the input chooses, as a socket may deliver them. Both readings agree; a request read in
// full keeps every limit (line, header, body of its kind), carries the body its framing claims
// (exactly the Content-Length; never a Transfer-Encoding beside one, nor one that does not end in
// chunked), and the request info built from it holds none of the framework's marks.
#include "fuzz_check.h"
#include "platform/http/RequestParser.h"

#include "platform/http/RequestInfo.h"
#include "platform/rtl/SysUtils.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>

#include <cstdint>
#include <string>

using namespace plat;
using zolfuzz::check;
using zolfuzz::hasMarks;
namespace http = boost::beast::http;

namespace {

constexpr httpwire::ParserLimits kLimits{256, 1024, 4096, 512};

struct Reading {
  bool done = false;
  boost::beast::error_code ec;
  size_t used = 0;
  std::string method, target, version, body;
  THeaderFields fields;
  bool operator==(const Reading&) const = default;
};

Reading read(std::string_view bytes, size_t cut) {
  Reading r;
  httpwire::RequestParser parser(kLimits);
  std::string pending;
  for (std::string_view piece : {bytes.substr(0, cut), bytes.substr(cut)}) {
    pending.append(piece);
    // A socket never delivers nothing: Beast's own reads put no empty buffer.
    while (!pending.empty()) {
      const size_t n = parser.put(boost::asio::buffer(pending), r.ec);
      r.used += n;
      pending.erase(0, n);
      if (r.ec == http::error::need_more) {
        r.ec = {};
        break;
      }
      if (r.ec || parser.is_done() || n == 0)
        break;
    }
    if (r.ec || parser.is_done())
      break;
  }
  // The parser may call a request complete before its header's last check raised.
  r.done = !r.ec && parser.is_done();
  if (!r.done)
    return r;
  r.method = parser.method();
  r.target = parser.target();
  r.version = parser.versionText();
  r.fields = parser.fields();
  if (TMemoryStream* body = parser.takeBody()) {
    r.body.assign(reinterpret_cast<const char*>(body->Memory()), size_t(body->Size()));
    body->Free();
  }
  return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1)
    return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  const Reading whole = read(bytes, bytes.size());
  const Reading cut = read(bytes, bytes.size() * Data[0] / 256);
  check(whole.done == cut.done && whole.method == cut.method && whole.target == cut.target &&
        whole.fields == cut.fields && whole.body == cut.body);
  if (whole.done)
    check(whole.used == cut.used);
  if (!whole.done)
    return 0;

  check(whole.used <= bytes.size());
  check(whole.method.size() + whole.target.size() + 10 <= kLimits.maxLineLength);
  std::string contentLength, contentType;
  int codings = 0;
  bool chunkedLast = false;
  for (const auto& [name, value] : whole.fields) {
    check(name.size() + 2 + value.size() <= kLimits.maxLineLength);
    if (SameText(name, "Content-Length"))
      contentLength = Trim(value);
    if (SameText(name, "Content-Type") && contentType.empty())
      contentType = value;
    if (SameText(name, "Transfer-Encoding")) {
      ++codings;
      const std::string v = LowerCase(Trim(value));
      chunkedLast = v.size() >= 7 && v.compare(v.size() - 7, 7, "chunked") == 0;
    }
  }
  check(bytes.find("\r\n\r\n") + 4 <= kLimits.maxHeaderSize);
  const bool upload = SameText(mediaType(contentType), "multipart/form-data");
  check(whole.body.size() <= (upload ? kLimits.maxContentLength : kLimits.maxPlainContentLength));
  if (codings > 0) {
    check(contentLength.empty() && chunkedLast && whole.version == "HTTP/1.1");
  } else if (!contentLength.empty()) {
    check(whole.body.size() == std::stoull(contentLength));
  } else {
    check(whole.body.empty());
  }

  TAutoFree<TIdHTTPRequestInfo> info(NewObject<TIdHTTPRequestInfo>());
  try {
    info->Build(whole.method, whole.target, whole.version, whole.fields, whole.body);
  } catch (const EIdHTTPBadRequest&) {
    return 0;
  }
  check(!hasMarks(info->Document()) && info->Document().find('\0') == std::string::npos);
  for (int i = 0; i < info->Params()->Count(); ++i)
    check(!hasMarks(info->Params()->Strings(i)));
  check(info->Cookies()->Count() <= TIdHTTPRequestInfo::kMaxCookies);
  check(whole.body.empty() ? info->ContentLength() <= 0
                           : info->ContentLength() == int64_t(whole.body.size()));
  return 0;
}
