#include "platform/http/HttpDate.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

namespace plat {

namespace {

const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

char lower(char c) {
  return char(std::tolower(static_cast<unsigned char>(c)));
}

// 1..12 for an English month name or its three-letter form, any case; 0 otherwise.
int monthOf(std::string_view word) {
  if (word.size() < 3)
    return 0;
  for (int m = 0; m < 12; ++m) {
    const char* name = kMonthNames[m];
    if (lower(word[0]) == lower(name[0]) && lower(word[1]) == name[1] && lower(word[2]) == name[2])
      return m + 1;
  }
  return 0;
}

bool allDigits(std::string_view s) {
  if (s.empty())
    return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c)))
      return false;
  return true;
}

int number(std::string_view s) {
  int v = 0;
  for (char c : s)
    v = v * 10 + (c - '0');
  return v;
}

// "hh:mm:ss" into its parts.
bool parseClock(std::string_view s, int& h, int& n, int& sec) {
  if (s.size() != 8 || s[2] != ':' || s[5] != ':')
    return false;
  std::string_view hh = s.substr(0, 2), nn = s.substr(3, 2), ss = s.substr(6, 2);
  if (!allDigits(hh) || !allDigits(nn) || !allDigits(ss))
    return false;
  h = number(hh);
  n = number(nn);
  sec = number(ss);
  return h <= 23 && n <= 59 && sec <= 60;
}

std::vector<std::string_view> words(std::string_view s, std::string_view separators) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && separators.find(s[i]) != std::string_view::npos)
      ++i;
    size_t start = i;
    while (i < s.size() && separators.find(s[i]) == std::string_view::npos)
      ++i;
    if (i > start)
      out.push_back(s.substr(start, i - start));
  }
  return out;
}

bool isGmt(std::string_view zone) {
  return zone.size() == 3 && ((lower(zone[0]) == 'g' && lower(zone[1]) == 'm' && lower(zone[2]) == 't') ||
                              (lower(zone[0]) == 'u' && lower(zone[1]) == 't' && lower(zone[2]) == 'c'));
}

int64_t daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int daysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

std::optional<int64_t> toUnix(int y, int m, int d, int h, int n, int s) {
  if (m < 1 || m > 12 || y < 1601 || y > 9999 || d < 1 || d > daysInMonth(y, m))
    return std::nullopt;
  if (s == 60) // a leap second is read as the last second of its minute
    s = 59;
  return daysFromCivil(y, m, d) * 86400 + h * 3600 + n * 60 + s;
}

// By the calendar's arithmetic: gmtime_r would take the C library's zone lock, on which every
// answer's Date header would wait in turn.
std::string calendarHttpDate(int64_t unixSeconds) {
  const TDateTime value = UnixToDateTime(unixSeconds);
  int y, m, d, h, n, s, ms;
  DecodeDateTime(value, y, m, d, h, n, s, ms);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDayNames[DayOfWeek(value) - 1], d,
                kMonthNames[m - 1], y, h, n, s);
  return buf;
}

} // namespace

// An answer names the seconds the answers before it named (now, a month from now, the times of
// the same few files), so each thread keeps its last texts.
std::string formatHttpDate(int64_t unixSeconds) {
  struct Kept {
    int64_t Seconds = INT64_MIN;
    std::string Text;
  };
  constexpr size_t kKept = 16;
  thread_local std::array<Kept, kKept> kept;
  thread_local size_t next = 0;
  for (const Kept& k : kept)
    if (k.Seconds == unixSeconds)
      return k.Text;
  Kept& slot = kept[next];
  next = (next + 1) % kKept;
  slot.Seconds = unixSeconds;
  slot.Text = calendarHttpDate(unixSeconds);
  return slot.Text;
}

std::optional<int64_t> parseHttpDate(std::string_view text) {
  // Old browsers append "; length=..." to If-Modified-Since.
  if (size_t semi = text.find(';'); semi != std::string_view::npos)
    text = text.substr(0, semi);
  int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0;
  if (size_t comma = text.find(','); comma != std::string_view::npos) {
    // RFC 1123 "06 Nov 1994 08:49:37 GMT" or RFC 850 "06-Nov-94 08:49:37 GMT" after the day name.
    std::vector<std::string_view> w = words(text.substr(comma + 1), " \t-");
    if (w.size() != 5 || !isGmt(w[4]) || !allDigits(w[0]) || w[0].size() > 2 || !allDigits(w[2]))
      return std::nullopt;
    d = number(w[0]);
    m = monthOf(w[1]);
    if (w[2].size() == 4)
      y = number(w[2]);
    else if (w[2].size() == 2)
      y = number(w[2]) + (number(w[2]) < 70 ? 2000 : 1900);
    else
      return std::nullopt;
    if (w[1].size() != 3 || !parseClock(w[3], h, n, s))
      return std::nullopt;
  } else {
    // asctime: "Sun Nov  6 08:49:37 1994".
    std::vector<std::string_view> w = words(text, " \t");
    if (w.size() != 5 || w[1].size() != 3 || !allDigits(w[2]) || w[2].size() > 2 || !allDigits(w[4]) ||
        w[4].size() != 4 || !parseClock(w[3], h, n, s))
      return std::nullopt;
    m = monthOf(w[1]);
    d = number(w[2]);
    y = number(w[4]);
  }
  return toUnix(y, m, d, h, n, s);
}

// Without mktime, which reads the zone's file again at every call under the C library's zone
// lock: the offset is that of the instant the local time names. A time that a change of the
// clocks skips counts with the offset before it (02:30 is 03:30 after a change at 02:00); one
// that the change repeats is its later occurrence.
int64_t localDateTimeToUnix(TDateTime local) {
  int y, m, d, h, n, s, ms;
  DecodeDateTime(local, y, m, d, h, n, s, ms);
  const int64_t asUtc = DateTimeToUnix(EncodeDateTime(y, m, d, h, n, s, 0));
  auto offsetAt = [](int64_t Unix) { return DateTimeToUnix(UnixToLocalDateTime(Unix * 1000)) - Unix; };
  return asUtc - offsetAt(asUtc - offsetAt(asUtc));
}

TDateTime unixToLocalDateTime(int64_t unixSeconds) {
  const time_t t = static_cast<time_t>(unixSeconds);
  struct tm tm {};
  localtime_r(&t, &tm);
  return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                        tm.tm_sec > 59 ? 59 : tm.tm_sec, 0);
}

std::string localDateTimeToHttpStr(TDateTime local) {
  return formatHttpDate(localDateTimeToUnix(local));
}

std::optional<TDateTime> httpStrToLocalDateTime(std::string_view text) {
  std::optional<int64_t> t = parseHttpDate(text);
  if (!t)
    return std::nullopt;
  return unixToLocalDateTime(*t);
}

} // namespace plat
