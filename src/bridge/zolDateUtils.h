#pragma once
// The fourteen-digit date-time text ("yyyymmddhhnnss") in which the browser sends typed
// date values and the server writes them back.
#include "platform/rtl/DateTime.h"

#include <string>

namespace zol {

// 0 for a text that is not fourteen characters or whose date part is not numeric; the date
// alone when the time part is not numeric. Numeric parts that make no valid date or time
// raise EConvertError.
plat::TDateTime zolStringToDateTime(const std::string& Value);
std::string zolDateTimeToString(plat::TDateTime Value);

} // namespace zol
