#include "platform/http/RequestParser.h"

#include "platform/rtl/SysUtils.h"

#include <boost/beast/http/error.hpp>

#include <algorithm>
#include <utility>

namespace plat::httpwire {

namespace http = boost::beast::http;

RequestParser::RequestParser(const ParserLimits& limits) : FLimits(limits) {
  header_limit(limits.maxHeaderSize);
  body_limit(std::min(limits.maxPlainContentLength, limits.maxContentLength));
  eager(true);
}

RequestParser::~RequestParser() {
  if (FBody)
    FBody->Free();
}

TMemoryStream* RequestParser::takeBody() {
  return std::exchange(FBody, nullptr);
}

void RequestParser::on_request_impl(verb, string_view methodText, string_view target, int version,
                                    error_code& ec) {
  // "METHOD SP target SP HTTP/1.1"
  if (methodText.size() + target.size() + 10 > FLimits.maxLineLength) {
    FRequestLineTooLong = true;
    ec = http::error::header_limit;
    return;
  }
  FMethod.assign(methodText.data(), methodText.size());
  FTarget.assign(target.data(), target.size());
  FVersion = version;
}

void RequestParser::on_field_impl(field, string_view nameText, string_view value, error_code& ec) {
  if (nameText.size() + 2 + value.size() > FLimits.maxLineLength) {
    ec = http::error::header_limit;
    return;
  }
  std::string name(nameText.data(), nameText.size());
  std::string text(value.data(), value.size());
  FContentLengthSeen = FContentLengthSeen || SameText(name, "Content-Length");
  FTransferEncodingSeen = FTransferEncodingSeen || SameText(name, "Transfer-Encoding");
  if (FVersion >= 11 && SameText(name, "Expect") && SameText(Trim(text), "100-continue"))
    FExpectContinue = true;
  // The first Content-Type is the one the request info reads; Beast checks a Content-Length
  // against the limit once the header has ended.
  if (!FContentTypeSeen && SameText(name, "Content-Type")) {
    FContentTypeSeen = true;
    if (SameText(mediaType(text), "multipart/form-data"))
      body_limit(FLimits.maxContentLength);
  }
  FFields.emplace_back(std::move(name), std::move(text));
}

void RequestParser::on_header_impl(error_code& ec) {
  // Beast reads a coding list that does not end in chunked as no body at all, and takes a
  // Content-Length that follows such a list: either way the bytes after the header could be read
  // as the body by one side and as the next request by the other.
  if (FTransferEncodingSeen && (FVersion < 11 || FContentLengthSeen || !chunked()))
    ec = http::error::bad_transfer_encoding;
}

void RequestParser::on_body_init_impl(const boost::optional<std::uint64_t>&, error_code&) {
  if (!FBody)
    FBody = NewObject<TMemoryStream>();
}

std::size_t RequestParser::append(string_view body, error_code& ec) {
  try {
    FBody->WriteBuffer(body.data(), int64_t(body.size()));
  } catch (const EStreamError&) {
    ec = http::error::body_limit; // out of memory: as large as it can be
    return 0;
  }
  return body.size();
}

std::size_t RequestParser::on_body_impl(string_view body, error_code& ec) {
  return append(body, ec);
}

std::size_t RequestParser::on_chunk_body_impl(std::uint64_t, string_view body, error_code& ec) {
  return append(body, ec);
}

} // namespace plat::httpwire
