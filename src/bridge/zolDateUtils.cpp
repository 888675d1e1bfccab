/*
 * Reads and writes the fourteen-character date-time text. The input is converted to UTF-32 first,
 * so the length check counts characters, not bytes.
 */
#include "bridge/zolDateUtils.h"

#include "platform/rtl/Unicode.h"

namespace zol {

namespace {

// A run of decimal digits as a number; -1 when any character is not a digit.
int readNumber(const std::u32string& text, size_t from, size_t count) {
  int value = 0;
  // Callers pass only ranges inside the fourteen-character text, so no bounds check is made here.
  for (size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9')
      return -1;
    value = value * 10 + int(text[i] - '0');
  }
  return value;
}

} // namespace

plat::TDateTime zolStringToDateTime(const std::string& Value) {
  plat::TDateTime result = 0;
  std::u32string text = plat::Utf8ToUtf32(Value);
  if (text.size() != 14)
    return result;
  int year = readNumber(text, 0, 4);
  if (year < 0)
    return result;
  int month = readNumber(text, 4, 2);
  if (month < 0)
    return result;
  int day = readNumber(text, 6, 2);
  if (day < 0)
    return result;
  result = plat::EncodeDate(year, month, day);
  int hour = readNumber(text, 8, 2), minute = readNumber(text, 10, 2), second = readNumber(text, 12, 2);
  // The three time parts are checked together: if the hour part is "ab", the result is the date at
  // midnight.
  if (hour >= 0 && minute >= 0 && second >= 0)
    result += plat::EncodeTime(hour, minute, second, 0);
  return result;
}

std::string zolDateTimeToString(plat::TDateTime Value) {
  return plat::FormatDateTime("yyyymmddhhnnss", Value);
}

} // namespace zol
