#pragma once
// Percent-encoding as the HTTP layer reads and writes it: the decoding of request paths and
// parameters, and the path encoding that the framework's own URI helpers build on.
#include "platform/http/WireText.h"

#include <string>
#include <string_view>

namespace plat {

// Every byte that may not stand in a URL path (RFC 3986 pchar and "/") as %XX, upper case.
std::string pathEncode(std::string_view text);

// The decoding of one application/x-www-form-urlencoded name or value: "+" is a blank, then
// percent-decoding; the bytes are read in the named character set (UTF-8 when empty).
std::string formDecode(std::string_view text, std::string_view charset);

// Removes the characters 1 to 5, which the framework reserves for its own marks and which no
// decoded request text may carry.
std::string stripReservedMarks(std::string text);

} // namespace plat
