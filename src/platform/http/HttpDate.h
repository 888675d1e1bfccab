#pragma once
// Dates in HTTP headers (Last-Modified, Expires, If-Modified-Since, cookie expiry). They are
// written in the RFC 1123 form and read in that form or in either legacy form (RFC 850 and
// the C library's asctime); text that is none of them is reported as not a date.
#include "platform/rtl/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// "Sun, 06 Nov 1994 08:49:37 GMT" for a UTC instant in seconds since 1970-01-01.
std::string formatHttpDate(int64_t unixSeconds);
// The UTC instant of an HTTP date, or nothing when the text is not one.
std::optional<int64_t> parseHttpDate(std::string_view text);

// The same for date-times of this machine's local time zone, the form the framework keeps.
std::string localDateTimeToHttpStr(TDateTime local);
std::optional<TDateTime> httpStrToLocalDateTime(std::string_view text);

// Conversions between local date-times and UTC seconds, by the machine's time-zone rules.
int64_t localDateTimeToUnix(TDateTime local);
TDateTime unixToLocalDateTime(int64_t unixSeconds);

} // namespace plat
