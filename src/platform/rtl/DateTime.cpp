/*
 * Converts between the platform's double date values and calendar fields, Unix time and text.
 * Decoding goes through linearMilliseconds, which clamps the value, rounds it to whole
 * milliseconds and lays it on one linear millisecond scale; floorDiv and civilFromDays then split
 * that into a day and its fields. Encoding goes the other way through daysFromCivil. When the day
 * is negative, its fraction is still a positive time of day, so the encoders subtract the time
 * instead of adding it. Local time comes from localOffset, which each thread caches, and
 * FormatDateTime runs a pattern through DateFormatter, which decodes the value once and expands
 * nested patterns at most two levels deep.
 */
#include "platform/rtl/DateTime.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

namespace plat {

namespace {

// Day 0 of TDateTime is 1899-12-30, 25569 days before 1970-01-01.
constexpr int64_t kUnixDay = 25569;
// Values beyond this many days are clamped so millisecond arithmetic cannot overflow.
constexpr double kDayLimit = 1e10;

// Rounds toward negative infinity, where C++ division truncates; floorDiv(-1, 86400000) is -1, not
// 0, so one millisecond before day 0 falls in day -1.
int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0)))
    --q;
  return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (eras of 400 years).
int64_t daysFromCivil(int64_t y, int m, int d) {
  // Starts the year in March, so the leap day is the last day of the shifted year and January and
  // February count in the year before.
  y -= m <= 2;
  const int64_t era = floorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  // Day of the shifted year, with March as month 0: March 1 gives (0+2)/5 + 0 = 0, and April 1
  // gives (153+2)/5 = 31.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Traced for 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, and 4*146097 + 135080 -
  // 719468 = 0, so the Unix epoch is day 0.
  return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil: the divisions remove the leap days from the day of era, so that
// dividing by 365 gives the year of era.
void civilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = floorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = int(doy - (153 * mp + 2) / 5 + 1);
  month = int(mp < 10 ? mp + 3 : mp - 9);
  // Shifted months 11 and 12 are January and February of the following calendar year, hence the
  // +1.
  year = int(yoe + era * 400 + (month <= 2));
}

// Splits a value into its day number (the platform's: the integer part) and the time of day in
// whole milliseconds, carrying a time that rounds up to midnight into the following day.
int64_t linearMilliseconds(TDateTime value) {
  // NaN and the infinities decode as day 0 at midnight.
  if (!std::isfinite(value))
    return 0;
  value = std::clamp(value, -kDayLimit, kDayLimit);
  // trunc keeps the sign on the day while the fraction's magnitude is the time: -1.25 gives day -1
  // and time 21600000, so the result is -64800000, which decode splits back into day -1 at 06:00.
  const double day = std::trunc(value);
  const auto time = int64_t(std::llround(std::fabs(value - day) * double(kMSecsPerDay)));
  return int64_t(day) * kMSecsPerDay + time;
}

struct Parts {
  int year, month, day, hour, min, sec, msec;
};

Parts decode(TDateTime value) {
  const int64_t ms = linearMilliseconds(value);
  // With floorDiv, time is always 0..kMSecsPerDay-1, even for negative values; civilFromDays
  // counts from 1970, hence the subtraction of kUnixDay.
  const int64_t day = floorDiv(ms, kMSecsPerDay);
  int64_t time = ms - day * kMSecsPerDay;
  Parts p{};
  civilFromDays(day - kUnixDay, p.year, p.month, p.day);
  p.hour = int(time / 3600000);
  time %= 3600000;
  p.min = int(time / 60000);
  time %= 60000;
  p.sec = int(time / 1000);
  p.msec = int(time % 1000);
  return p;
}

} // namespace

// Gregorian rule: 1900 is no leap year, 2000 is one.
bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12)
    return 0;
  return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
  // Years are limited to 1..9999, and day is checked against the month's real length, so February
  // 29 passes only in a leap year.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
    return false;
  date = double(daysFromCivil(year, month, day) + kUnixDay);
  return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
    return false;
  // For example, 12:00:00.000 is 43200000 / 86400000 = 0.5.
  time = double(((int64_t(hour) * 60 + min) * 60 + sec) * 1000 + msec) / double(kMSecsPerDay);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime d;
  if (!TryEncodeDate(year, month, day, d))
    throw EConvertError("Invalid argument to date encode");
  return d;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime t;
  if (!TryEncodeTime(hour, min, sec, msec, t))
    throw EConvertError("Invalid argument to time encode");
  return t;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& value) {
  TDateTime d, t;
  if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, min, sec, msec, t))
    return false;
  // Subtracting for a negative day keeps the fraction's magnitude as the time: day -1 at 06:00
  // becomes -1.25, which linearMilliseconds reads back the same way.
  value = d < 0 ? d - t : d + t;
  return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
  // The date is checked first, so when both parts are invalid the date message is the one raised.
  const TDateTime d = EncodeDate(year, month, day);
  const TDateTime t = EncodeTime(hour, min, sec, msec);
  return d < 0 ? d - t : d + t;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  const Parts p = decode(value);
  year = p.year;
  month = p.month;
  day = p.day;
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
  const Parts p = decode(value);
  hour = p.hour;
  min = p.min;
  sec = p.sec;
  msec = p.msec;
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec) {
  const Parts p = decode(value);
  year = p.year;
  month = p.month;
  day = p.day;
  hour = p.hour;
  min = p.min;
  sec = p.sec;
  msec = p.msec;
}

int DayOfWeek(TDateTime value) {
  // C++ % can give -6..6, and +13 keeps it positive: day 0 gives 13%7+1 = 7 (Saturday), day -1
  // gives 12%7+1 = 6.
  const int64_t day = floorDiv(linearMilliseconds(value), kMSecsPerDay);
  // Day 0 was a Saturday.
  return int(((day % 7) + 13) % 7) + 1;
}

int64_t DateTimeToMilliseconds(TDateTime value) {
  return linearMilliseconds(value);
}

TDateTime MillisecondsToDateTime(int64_t ms) {
  // Inverse of linearMilliseconds: -64800000 gives day -1 and time 0.25, so -1.25.
  const int64_t day = floorDiv(ms, kMSecsPerDay);
  const double time = double(ms - day * kMSecsPerDay) / double(kMSecsPerDay);
  return day < 0 ? double(day) - time : double(day) + time;
}

namespace {

// The local time's offset from UTC at the second, as localtime_r finds it. localtime_r takes the C
// library's one zone lock, on which every thread that stamps an answer would wait in turn; zones
// move their offsets only at whole quarters of an hour, so a thread asks once per quarter, and
// again when TZ names another zone. False when the system cannot tell.
bool localOffset(int64_t secs, int64_t& offset) {
  constexpr int64_t kQuarter = 900;
  // INT64_MIN makes the first call on each thread miss the cache.
  thread_local int64_t cachedQuarter = INT64_MIN;
  thread_local int64_t cachedOffset = 0;
  thread_local std::string cachedZone;
  const char* tz = std::getenv("TZ");
  // An unset TZ and an empty one name different zones.
  const std::string zone = tz ? std::string("=") + tz : std::string();
  const int64_t quarter = floorDiv(secs, kQuarter);
  // Served from the cache only when both the quarter and the TZ value are unchanged.
  if (quarter == cachedQuarter && zone == cachedZone) {
    offset = cachedOffset;
    return true;
  }
  const time_t t = time_t(secs);
  std::tm tm{};
  // On failure nothing is cached and the caller falls back to UTC.
  if (!localtime_r(&t, &tm))
    return false;
  // tm_gmtoff is the offset in seconds east of UTC.
  offset = tm.tm_gmtoff;
  // Offsets of old local mean times are no whole quarters, and neither are their changes.
  if (offset % kQuarter == 0) {
    cachedQuarter = quarter;
    cachedOffset = offset;
    cachedZone = zone;
  }
  return true;
}

} // namespace

TDateTime UnixToLocalDateTime(int64_t milliseconds) {
  // Floor division keeps ms within 0..999 for times before 1970: -1 gives secs -1 and ms 999.
  const int64_t secs = floorDiv(milliseconds, 1000);
  const int ms = int(milliseconds - secs * 1000);
  int64_t offset = 0;
  if (!localOffset(secs, offset))
    return MillisecondsToDateTime(milliseconds + kUnixDay * kMSecsPerDay);
  const int64_t local = secs + offset;
  const int64_t days = floorDiv(local, 86400);
  const int64_t second = local - days * 86400;
  int year = 0, month = 0, day = 0;
  civilFromDays(days, year, month, day);
  TDateTime value;
  // A local year outside 1..9999 fails the encode, and the answer is 0.
  if (!TryEncodeDateTime(year, month, day, int(second / 3600), int(second / 60 % 60), int(second % 60), ms,
                         value))
    return 0;
  return value;
}

TDateTime Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // Nanoseconds are truncated to whole milliseconds.
  return UnixToLocalDateTime(int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

TDateTime Date() {
  return DateOf(Now());
}
TDateTime Time() {
  return TimeOf(Now());
}

TDateTime DateOf(TDateTime value) {
  // Floors, so -1.25 (1899-12-29 06:00) gives -1 and not -2.
  return double(floorDiv(linearMilliseconds(value), kMSecsPerDay));
}

TDateTime TimeOf(TDateTime value) {
  const int64_t ms = linearMilliseconds(value);
  return double(ms - floorDiv(ms, kMSecsPerDay) * kMSecsPerDay) / double(kMSecsPerDay);
}

TDateTime IncMilliSecond(TDateTime value, int64_t count) {
  return MillisecondsToDateTime(linearMilliseconds(value) + count);
}
TDateTime IncSecond(TDateTime value, int64_t count) {
  return IncMilliSecond(value, count * 1000);
}
TDateTime IncMinute(TDateTime value, int64_t count) {
  return IncMilliSecond(value, count * 60000);
}
TDateTime IncHour(TDateTime value, int64_t count) {
  return IncMilliSecond(value, count * 3600000);
}

TDateTime IncDay(TDateTime value, int count) {
  // The day moves, the time of day (to the last bit) stays.
  if (!std::isfinite(value))
    return value;
  // Works on the double itself, so the time is not rounded to milliseconds.
  const double day = std::trunc(value);
  const double time = std::fabs(value - day);
  // Crossing zero keeps the time: -1.25 plus 2 days gives day 1 and 1.25, both at 06:00.
  const double newDay = day + count;
  return newDay < 0 ? newDay - time : newDay + time;
}

int64_t MilliSecondsBetween(TDateTime now, TDateTime then) {
  const int64_t d = linearMilliseconds(now) - linearMilliseconds(then);
  return d < 0 ? -d : d;
}

int64_t SecondsBetween(TDateTime now, TDateTime then) {
  return MilliSecondsBetween(now, then) / 1000;
}

int64_t DateTimeToUnix(TDateTime value) {
  // Moves the zero to 1970-01-01; with the rounding below, -1500 ms gives -2 and 1499 ms gives 1.
  const int64_t ms = linearMilliseconds(value) - kUnixDay * kMSecsPerDay;
  // Rounded to the nearest second, halves away from zero.
  return ms >= 0 ? (ms + 500) / 1000 : -((-ms + 500) / 1000);
}

TDateTime UnixToDateTime(int64_t seconds) {
  return MillisecondsToDateTime((seconds + kUnixDay * kSecsPerDay) * 1000);
}

// ---------------------------------------------------------------------------------------------
// FormatDateTime

namespace {

// Changes only ASCII letters.
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}

// word must be uppercase, and only s is compared without regard to case; running past the end of s
// is no match.
bool matchesAt(const String& s, size_t i, const char* word) {
  for (size_t k = 0; word[k]; ++k)
    if (i + k >= s.size() || upper(s[i + k]) != word[k])
      return false;
  return true;
}

// Only adds zeros, never cuts: padded(12345, 3) is "12345".
String padded(int value, int digits) {
  String s = IntToStr(value);
  if (int(s.size()) < digits)
    s.insert(0, size_t(digits) - s.size(), '0');
  return s;
}

// Writes one pattern; the nested patterns (c, ddddd, t ...) go one level deeper, at most two.
class DateFormatter {
public:
  DateFormatter(TDateTime value, const TFormatSettings& fs) : FParts(decode(value)), FFs(fs) {
    const int64_t ms = linearMilliseconds(value);
    // False at exact midnight, so "c" then writes the date alone.
    FHasTime = ms - floorDiv(ms, kMSecsPerDay) * kMSecsPerDay != 0;
    FDayOfWeek = DayOfWeek(value);
  }

  void append(const String& fmt, int depth, String& out) const {
    if (depth > 2)
      return;
    // Set only after a specifier, so separators and literals between letters do not reset it: in
    // "hh:mm" the m still follows h and means minutes.
    char lastToken = 0;
    size_t i = 0;
    while (i < fmt.size()) {
      const char c = fmt[i];
      const char token = upper(c);
      // The text between quotes is copied without them; an unmatched quote copies the rest of the
      // pattern.
      if (c == '"' || c == '\'') {
        const size_t end = fmt.find(c, i + 1);
        out.append(fmt, i + 1, end == String::npos ? String::npos : end - i - 1);
        i = end == String::npos ? fmt.size() : end + 1;
        continue;
      }
      // Tested before the specifiers, so every "a" is an am/pm marker or a copied letter.
      if (token == 'A') {
        i += amPm(fmt, i, out);
        continue;
      }
      if (c == '/') {
        out += FFs.DateSeparator;
        ++i;
        continue;
      }
      if (c == ':') {
        out += FFs.TimeSeparator;
        ++i;
        continue;
      }
      if (!isSpecifier(token)) {
        out += c;
        ++i;
        continue;
      }
      // Counts a run of the same letter in any case: "Dd" counts as 2.
      size_t count = 1;
      while (i + count < fmt.size() && upper(fmt[i + count]) == token)
        ++count;
      // So "cc" writes the whole "c" pattern twice.
      if (token == 'C')
        count = 1; // each letter is a whole pattern of its own
      else if (token == 'T')
        count = std::min<size_t>(count, 2);
      const bool twelveHour = token == 'H' && hasAmPmAfter(fmt, i + count);
      specifier(token, int(count), lastToken, twelveHour, depth, out);
      lastToken = token;
      i += count;
    }
  }

private:
  static bool isSpecifier(char token) {
    return token == 'C' || token == 'D' || token == 'E' || token == 'G' || token == 'M' || token == 'N' ||
           token == 'S' || token == 'Z' || token == 'T' || token == 'Y' || token == 'H';
  }

  // Whether an am/pm marker follows, which turns the hours to the twelve-hour clock.
  static bool hasAmPmAfter(const String& fmt, size_t i) {
    for (; i < fmt.size(); ++i) {
      // Markers inside quotes are skipped, so "hh 'am'" keeps the 24-hour clock; an unmatched
      // quote ends the search with false.
      if (fmt[i] == '"' || fmt[i] == '\'') {
        const size_t end = fmt.find(fmt[i], i + 1);
        if (end == String::npos)
          return false;
        i = end;
      } else if (matchesAt(fmt, i, "AM/PM") || matchesAt(fmt, i, "A/P") || matchesAt(fmt, i, "AMPM")) {
        return true;
      }
    }
    return false;
  }

  // Writes the marker at i and answers its length; a lone "a" is copied.
  size_t amPm(const String& fmt, size_t i, String& out) const {
    const bool pm = FParts.hour >= 12;
    if (matchesAt(fmt, i, "AM/PM")) {
      // "PM" starts 3 characters into "AM/PM", so the pattern "am/pm" writes "pm" in the
      // afternoon.
      out.append(fmt, pm ? i + 3 : i, 2); // in the case the pattern uses
      return 5;
    }
    if (matchesAt(fmt, i, "A/P")) {
      // "P" starts 2 characters into "A/P".
      out += fmt[pm ? i + 2 : i];
      return 3;
    }
    if (matchesAt(fmt, i, "AMPM")) {
      out += pm ? FFs.TimePMString : FFs.TimeAMString;
      return 4;
    }
    out += fmt[i];
    return 1;
  }

  void specifier(char token, int count, char lastToken, bool twelveHour, int depth, String& out) const {
    const Parts& p = FParts;
    switch (token) {
    case 'C':
      append(FFs.ShortDateFormat, depth + 1, out);
      if (FHasTime) {
        out += ' ';
        append(FFs.LongTimeFormat, depth + 1, out);
      }
      break;
    case 'D':
      // Runs longer than six letters act as six.
      switch (std::min(count, 6)) {
      case 1:
        out += IntToStr(p.day);
        break;
      case 2:
        out += padded(p.day, 2);
        break;
      case 3:
        // FDayOfWeek is 1..7 with 1 for Sunday, so index 0 of the name arrays is Sunday.
        out += FFs.ShortDayNames[size_t(FDayOfWeek - 1)];
        break;
      case 4:
        out += FFs.LongDayNames[size_t(FDayOfWeek - 1)];
        break;
      case 5:
        append(FFs.ShortDateFormat, depth + 1, out);
        break;
      default:
        append(FFs.LongDateFormat, depth + 1, out);
        break;
      }
      break;
    case 'E':
      // Pads but never cuts the year.
      out += count == 1 ? IntToStr(p.year) : padded(p.year, 2);
      break;
    case 'G':
      out += FFs.EraName;
      break;
    case 'M':
      if (lastToken == 'H') {
        out += count == 1 ? IntToStr(p.min) : padded(p.min, 2);
      } else if (count == 1) {
        out += IntToStr(p.month);
      } else if (count == 2) {
        out += padded(p.month, 2);
      } else {
        // Three letters give the short month name; four or more give the long one.
        out += (count == 3 ? FFs.ShortMonthNames : FFs.LongMonthNames)[size_t(p.month - 1)];
      }
      break;
    case 'N':
      out += count == 1 ? IntToStr(p.min) : padded(p.min, 2);
      break;
    case 'S':
      out += count == 1 ? IntToStr(p.sec) : padded(p.sec, 2);
      break;
    case 'Z':
      out += count == 1 ? IntToStr(p.msec) : padded(p.msec, 3);
      break;
    case 'T':
      append(count == 1 ? FFs.ShortTimeFormat : FFs.LongTimeFormat, depth + 1, out);
      break;
    case 'Y':
      // "y" and "yy" give the last two digits (1999 gives "99"); three letters or more give four
      // digits.
      out += count <= 2 ? padded(p.year % 100, 2) : padded(p.year, 4);
      break;
    case 'H': {
      int h = p.hour;
      if (twelveHour) {
        // The twelve-hour clock maps 0 to 12 and 13 to 1.
        h %= 12;
        if (h == 0)
          h = 12;
      }
      out += count == 1 ? IntToStr(h) : padded(h, 2);
      break;
    }
    default:
      break;
    }
  }

  Parts FParts;
  // A reference to the settings, so a formatter must not outlive them; FormatDateTime uses it only
  // as a temporary.
  const TFormatSettings& FFs;
  bool FHasTime = false;
  int FDayOfWeek = 1;
};

} // namespace

String FormatDateTime(const String& fmt, TDateTime value, const TFormatSettings& fs) {
  String out;
  // An empty pattern is treated as "c".
  DateFormatter(value, fs).append(fmt.empty() ? String("c") : fmt, 0, out);
  return out;
}

String DateTimeToStr(TDateTime value, const TFormatSettings& fs) {
  return FormatDateTime("c", value, fs);
}
String DateToStr(TDateTime value, const TFormatSettings& fs) {
  return FormatDateTime("ddddd", value, fs);
}
String TimeToStr(TDateTime value, const TFormatSettings& fs) {
  // "tt" selects LongTimeFormat.
  return FormatDateTime("tt", value, fs);
}

} // namespace plat
