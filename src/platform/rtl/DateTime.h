#pragma once
// Date and time as the platform keeps them: a double counting days since 1899-12-30, its
// fraction the time of day. A negative value is a day before that date whose fraction's
// magnitude is still the time of day (-1.25 is 1899-12-29 06:00).
#include "platform/rtl/SysUtils.h"

#include <cstdint>

namespace plat {

using TDateTime = double;

inline constexpr int64_t kMSecsPerDay = 86400000;
inline constexpr int64_t kSecsPerDay = 86400;
// TDateTime of 1970-01-01.
inline constexpr double kUnixDateDelta = 25569.0;

bool IsLeapYear(int year);
// 0 for a month outside 1..12.
int DaysInAMonth(int year, int month);

bool TryEncodeDate(int year, int month, int day, TDateTime& date);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time);
// Raise EConvertError "Invalid argument to date encode" / "Invalid argument to time encode".
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& value);

// Times are rounded to the nearest millisecond first, so 23:59:59.9995 is the next day.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);

TDateTime Now();
TDateTime Date();
TDateTime Time();
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

TDateTime IncMilliSecond(TDateTime value, int64_t count = 1);
TDateTime IncSecond(TDateTime value, int64_t count = 1);
TDateTime IncMinute(TDateTime value, int64_t count = 1);
TDateTime IncHour(TDateTime value, int64_t count = 1);
TDateTime IncDay(TDateTime value, int count = 1);
// Whole units between the two, never negative.
int64_t MilliSecondsBetween(TDateTime now, TDateTime then);
int64_t SecondsBetween(TDateTime now, TDateTime then);

// Milliseconds on a linear scale (0 = 1899-12-30 00:00), and back.
int64_t DateTimeToMilliseconds(TDateTime value);
TDateTime MillisecondsToDateTime(int64_t ms);

// Seconds since 1970-01-01, the value taken as UTC.
int64_t DateTimeToUnix(TDateTime value);
TDateTime UnixToDateTime(int64_t seconds);
// Milliseconds since 1970-01-01 UTC as local date and time (what Now and file ages show).
TDateTime UnixToLocalDateTime(int64_t milliseconds);

// Patterns (case does not matter): c d dd ddd dddd ddddd dddddd e ee g gg m mm mmm mmmm (m right
// after an h means minutes) n nn s ss z zzz t tt am/pm a/p ampm y yy yyyy h hh / : and
// 'literal' or "literal". Other characters are copied. An empty pattern means "c".
String FormatDateTime(const String& fmt, TDateTime value, const TFormatSettings& fs = FormatSettings());
String DateTimeToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());
String DateToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());
String TimeToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());

} // namespace plat
