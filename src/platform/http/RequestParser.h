#pragma once
// Reads one request off the wire with Beast's parser and keeps it in the plain form from which
// the request info is built: method, target, version, header fields in order, body. Enforces
// the server's limits: the longest request or header line, the whole header and the body (the
// large limit for an upload, the small one for every other body). Only the server's own units
// include this header.
#include "platform/http/RequestInfo.h"

#include <boost/beast/http/basic_parser.hpp>

#include <cstdint>
#include <string>

namespace plat::httpwire {

struct ParserLimits {
  std::size_t maxLineLength;
  std::uint32_t maxHeaderSize;
  std::uint64_t maxContentLength;      // multipart/form-data
  std::uint64_t maxPlainContentLength; // every other body
};

class RequestParser : public boost::beast::http::basic_parser<true> {
public:
  explicit RequestParser(const ParserLimits& limits);
  ~RequestParser() override;
  RequestParser(const RequestParser&) = delete;
  RequestParser& operator=(const RequestParser&) = delete;

  const std::string& method() const { return FMethod; }
  const std::string& target() const { return FTarget; }
  // "HTTP/1.1" or "HTTP/1.0".
  std::string versionText() const { return FVersion == 10 ? "HTTP/1.0" : "HTTP/1.1"; }
  const THeaderFields& fields() const { return FFields; }
  // The body read so far, null when none has begun; the caller takes it over.
  TMemoryStream* takeBody();
  // The client waits for "100 Continue" before it sends the body.
  bool expectsContinue() const { return FExpectContinue; }
  // Which limit broke the parse, when it ended with header_limit.
  bool requestLineTooLong() const { return FRequestLineTooLong; }

private:
  using error_code = boost::beast::error_code;
  using string_view = boost::beast::string_view;
  using verb = boost::beast::http::verb;
  using field = boost::beast::http::field;

  void on_request_impl(verb method, string_view methodText, string_view target, int version,
                       error_code& ec) override;
  void on_response_impl(int, string_view, int, error_code&) override {}
  void on_field_impl(field name, string_view nameText, string_view value, error_code& ec) override;
  void on_header_impl(error_code& ec) override;
  void on_body_init_impl(const boost::optional<std::uint64_t>& length, error_code& ec) override;
  std::size_t on_body_impl(string_view body, error_code& ec) override;
  void on_chunk_header_impl(std::uint64_t, string_view, error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, string_view body, error_code& ec) override;
  std::size_t append(string_view body, error_code& ec);
  void on_finish_impl(error_code&) override {}

  ParserLimits FLimits;
  std::string FMethod;
  std::string FTarget;
  int FVersion = 11;
  THeaderFields FFields;
  TMemoryStream* FBody = nullptr; // owned until taken
  bool FContentTypeSeen = false;
  bool FContentLengthSeen = false;
  bool FTransferEncodingSeen = false;
  bool FExpectContinue = false;
  bool FRequestLineTooLong = false;
};

} // namespace plat::httpwire
