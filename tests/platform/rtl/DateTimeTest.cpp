/*
 * Tests a date-time value that counts days from 1899-12-30 as 0, with the fraction as the time of
 * day. It covers encoding and validation of dates and times, leap-year rules, round trips through
 * decoding, millisecond rounding, day of week, increments and distances, and Unix-time conversion.
 * It also checks the clock functions and FormatDateTime patterns under default, custom and
 * invariant settings.
 */
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace plat;

namespace {

// One decoded moment, with fields in the argument order of EncodeDateTime and DecodeDateTime:
// year, month, day, hour, minute, second, millisecond.
struct Stamp {
  int y, m, d, h, n, s, ms;
};

TEST(DateTimeTest, EncodesKnownDays) {
  const struct {
    int y, m, d;
    double expected;
  } cases[] = {
      {1899, 12, 30, 0},   {1899, 12, 29, -1},   {1900, 1, 1, 2},    {1970, 1, 1, 25569},
      {2000, 1, 1, 36526}, {2024, 2, 29, 45351}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
  };
  // Expected values count whole days from 1899-12-30. 1900-01-01 is 2, days before day 0 go
  // negative, and the cases reach from year 1 to year 9999.
  for (const auto& c : cases)
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.expected) << c.y << "-" << c.m << "-" << c.d;
  // A time alone is the fraction of a day: 6 hours is 6/24 = 0.25.
  EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  // One day before day 0 at 06:00 is stored as -1.25, not -0.75: the integer part names the date
  // and the fraction's size gives the time.
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25); // before day 0 the time counts backwards
}

TEST(DateTimeTest, InvalidPartsRaiseThePlatformMessages) {
  const struct {
    int y, m, d;
  } badDates[] = {{2023, 2, 29}, {0, 1, 1},    {10000, 1, 1}, {2024, 13, 1},
                  {2024, 0, 1},  {2024, 1, 0}, {2024, 4, 31}, {-5, 1, 1}};
  // Bad dates include Feb 29 of a non-leap year, years 0, 10000 and below zero, months 0 and 13,
  // day 0, and a 31st in a 30-day month.
  for (const auto& c : badDates) {
    // v starts at 7 so the check that follows shows a failed TryEncodeDate leaves its output
    // untouched.
    TDateTime v = 7;
    EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, v));
    EXPECT_EQ(v, 7);
    try {
      EncodeDate(c.y, c.m, c.d);
      ADD_FAILURE() << c.y << "-" << c.m << "-" << c.d;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, "Invalid argument to date encode");
    }
  }
  const struct {
    int h, n, s, ms;
  } badTimes[] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}, {0, 0, 0, -1}};
  // Each time part must stay below its unit's limit (24, 60, 60, 1000) and must not be negative.
  for (const auto& c : badTimes) {
    TDateTime v = 7;
    EXPECT_FALSE(TryEncodeTime(c.h, c.n, c.s, c.ms, v));
    try {
      EncodeTime(c.h, c.n, c.s, c.ms);
      ADD_FAILURE() << c.h << ":" << c.n << ":" << c.s << "." << c.ms;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, "Invalid argument to time encode");
    }
  }
  EXPECT_THROW(EncodeDateTime(2024, 2, 30, 0, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeDateTime(2024, 2, 1, 25, 0, 0, 0), EConvertError);
}

TEST(DateTimeTest, CalendarRules) {
  const struct {
    int year;
    bool leap;
  } years[] = {{1900, false}, {2000, true}, {2023, false}, {2024, true}, {2100, false}, {1600, true}};
  // A century year is leap only when divisible by 400: 1900 and 2100 are not, while 1600 and 2000
  // are.
  for (const auto& c : years) {
    EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(DaysInAMonth(c.year, 2), c.leap ? 29 : 28) << c.year;
  }
  EXPECT_EQ(DaysInAMonth(2023, 4), 30);
  EXPECT_EQ(DaysInAMonth(2023, 12), 31);
  // A month outside 1..12 answers 0 instead of raising.
  EXPECT_EQ(DaysInAMonth(2023, 13), 0);
  EXPECT_EQ(DaysInAMonth(2023, 0), 0);
}

TEST(DateTimeTest, EncodeDecodeRoundTripTable) {
  const Stamp cases[] = {
      {2024, 2, 29, 12, 0, 0, 0},      {1899, 12, 30, 0, 0, 0, 0}, {1899, 12, 29, 6, 0, 0, 0},
      {1800, 6, 15, 23, 59, 59, 999},  {1, 1, 1, 0, 0, 0, 0},      {9999, 12, 31, 23, 59, 59, 999},
      {2024, 12, 31, 23, 59, 59, 999}, {1970, 1, 1, 0, 0, 0, 1},   {2000, 3, 1, 1, 2, 3, 4},
  };
  // The cases include both ends of the range, the days around day 0, and last-millisecond times,
  // where decoding must not round up into the next unit.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.y << "-" << c.m << "-" << c.d << " " << c.h << ":" << c.n << ":" << c.s << "." << c.ms);
    const TDateTime v = EncodeDateTime(c.y, c.m, c.d, c.h, c.n, c.s, c.ms);
    Stamp out{};
    DecodeDateTime(v, out.y, out.m, out.d, out.h, out.n, out.s, out.ms);
    EXPECT_EQ(out.y, c.y);
    EXPECT_EQ(out.m, c.m);
    EXPECT_EQ(out.d, c.d);
    EXPECT_EQ(out.h, c.h);
    EXPECT_EQ(out.n, c.n);
    EXPECT_EQ(out.s, c.s);
    EXPECT_EQ(out.ms, c.ms);
  }
}

TEST(DateTimeTest, TimesRoundToTheNearestMillisecond) {
  const TDateTime day = EncodeDate(2024, 1, 31);
  int y, m, d, h, n, s, ms;
  // The last millisecond of a day stays on that day.
  DecodeDateTime(day + 86399999.0 / 86400000, y, m, d, h, n, s, ms);
  EXPECT_EQ(d, 31);
  EXPECT_EQ(ms, 999);
  // Half a millisecond before midnight rounds into the next day, month included.
  DecodeDateTime(day + 86399999.6 / 86400000, y, m, d, h, n, s, ms);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(ms, 0);
  // Before day 0 the following day is the chronologically next one, too.
  DecodeDateTime(-1.9999999999, y, m, d, h, n, s, ms); // 1899-12-29 23:59:59.99999
  EXPECT_EQ(y, 1899);
  EXPECT_EQ(d, 30);
  EXPECT_EQ(h, 0);
  // Out-of-range values decode to something without undefined behaviour.
  DecodeDateTime(std::nan(""), y, m, d, h, n, s, ms);
  // A NaN only has to decode with the year 1899, and 1e300 only has to return.
  EXPECT_EQ(y, 1899);
  DecodeDateTime(1e300, y, m, d, h, n, s, ms);
}

TEST(DateTimeTest, DayOfWeekDateOfTimeOf) {
  const struct {
    TDateTime value;
    int dow;
  } cases[] = {{0, 7},
               {1, 1},
               {-1.25, 6},
               {EncodeDate(2024, 2, 29), 5},
               {EncodeDate(1970, 1, 1), 5},
               {EncodeDate(1, 1, 1), 2},
               {-0.5, 7}};
  // Days of the week run from 1 for Sunday to 7 for Saturday. Day 0 is 7 and day 1 is 1, and -0.5
  // is still a time on day 0, so it is also 7.
  for (const auto& c : cases)
    EXPECT_EQ(DayOfWeek(c.value), c.dow) << c.value;
  // DateOf and TimeOf split at the decimal point toward zero, so -1.25 gives day -1 and the
  // positive time 0.25.
  EXPECT_EQ(DateOf(-1.25), -1);
  EXPECT_EQ(TimeOf(-1.25), 0.25);
  EXPECT_EQ(DateOf(45351.75), 45351);
  EXPECT_EQ(TimeOf(45351.75), 0.75);
}

TEST(DateTimeTest, IncrementsAndDistances) {
  const TDateTime last = EncodeDateTime(2024, 12, 31, 23, 59, 59, 999);
  // One millisecond after the last millisecond of 2024 is midnight of 2025-01-01.
  EXPECT_EQ(IncMilliSecond(last), EncodeDate(2025, 1, 1));
  EXPECT_EQ(IncSecond(EncodeDateTime(2024, 1, 1, 0, 0, 0, 0), -1),
            EncodeDateTime(2023, 12, 31, 23, 59, 59, 0));
  EXPECT_EQ(IncMinute(EncodeDate(2024, 1, 1), 90), EncodeDateTime(2024, 1, 1, 1, 30, 0, 0));
  // Across day 0 the value changes its sign convention, not the clock time.
  EXPECT_EQ(IncHour(-1.25, 24), 0.25);
  EXPECT_EQ(IncHour(0.25, -24), -1.25);
  EXPECT_EQ(IncDay(-1.25, 1), 0.25);
  EXPECT_EQ(IncDay(0.25, -1), -1.25);
  // Two days after 2024-02-28 passes the leap day and lands on March 1.
  EXPECT_EQ(IncDay(EncodeDate(2024, 2, 28), 2), EncodeDate(2024, 3, 1));

  // Distances use clock times, not raw differences. -1.25 is 1899-12-29 06:00 and 0.25 is
  // 1899-12-30 06:00, exactly one day apart, although the values differ by 1.5.
  EXPECT_EQ(MilliSecondsBetween(-1.25, 0.25), 86400000);
  // Argument order does not matter: the distance is never negative.
  EXPECT_EQ(MilliSecondsBetween(0.25, -1.25), 86400000);
  // Only whole units count: 1.999 seconds gives 1.
  EXPECT_EQ(SecondsBetween(EncodeTime(0, 0, 1, 999), EncodeTime(0, 0, 0, 0)), 1);
  EXPECT_EQ(MilliSecondsBetween(last, IncMilliSecond(last, 1234)), 1234);
}

TEST(DateTimeTest, UnixTimeTable) {
  const struct {
    TDateTime value;
    int64_t unix;
  } cases[] = {
      {25569, 0},
      {36526, 946684800},
      {0, -2209161600},
      {-1.25, -2209226400},
      {EncodeDateTime(2024, 2, 29, 12, 30, 15, 0), 1709209815},
  };
  // Each pair is checked both ways. Day 25569 is Unix 0, and day 0 lies 25569 * 86400 = 2209161600
  // seconds before it.
  for (const auto& c : cases) {
    EXPECT_EQ(DateTimeToUnix(c.value), c.unix) << c.value;
    EXPECT_EQ(UnixToDateTime(c.unix), c.value) << c.unix;
  }
  EXPECT_EQ(DateTimeToUnix(25569 + 0.6 / 86400), 1); // to the nearest second
  // -1.25 is 18 hours before midnight of day 0: -18 * 3600000 = -64800000 ms.
  EXPECT_EQ(DateTimeToMilliseconds(-1.25), -64800000);
  EXPECT_EQ(MillisecondsToDateTime(-64800000), -1.25);
}

TEST(DateTimeTest, ClockValuesAreConsistent) {
  // Now() depends on the system clock, so only plausibility is checked.
  const TDateTime now = Now();
  int y, m, d;
  DecodeDate(now, y, m, d);
  EXPECT_GE(y, 2020);
  // Date() carries no time part, and Time() carries no date part.
  EXPECT_EQ(Date(), std::floor(Date()));
  EXPECT_GE(Time(), 0.0);
  EXPECT_LT(Time(), 1.0);
  // Whole milliseconds.
  EXPECT_EQ(MillisecondsToDateTime(DateTimeToMilliseconds(now)), now);
}

TEST(DateTimeTest, FormatDateTimePatternTable) {
  const TDateTime v = EncodeDateTime(2024, 2, 9, 13, 5, 7, 8); // a Friday afternoon
  const struct {
    const char* fmt;
    const char* expected;
  } cases[] = {
      {"d", "9"},
      {"dd", "09"},
      {"ddd", "Fri"},
      {"dddd", "Friday"},
      {"ddddd", "2/9/2024"},
      {"dddddd", "Friday, February 9, 2024"},
      {"m", "2"},
      {"mm", "02"},
      {"mmm", "Feb"},
      {"mmmm", "February"},
      {"y", "24"},
      {"yy", "24"},
      {"yyy", "2024"},
      {"yyyy", "2024"},
      {"e", "2024"},
      {"gg", "A.D."},
      {"h", "13"},
      {"hh", "13"},
      {"n", "5"},
      {"nn", "05"},
      {"s", "7"},
      {"ss", "07"},
      {"z", "8"},
      {"zzz", "008"},
      {"h:m", "13:5"}, // m right after h means minutes
      {"hh:mm:ss", "13:05:07"},
      {"mm/dd/yy", "02/09/24"},
      {"h am/pm", "1 pm"},
      {"h AM/PM", "1 PM"},
      {"h Am/Pm", "1 Pm"},
      {"h:nn a/p", "1:05 p"},
      {"H A/P", "1 P"},
      {"hh ampm", "01 PM"},
      {"t", "1:05 PM"},
      {"tt", "1:05:07 PM"},
      {"c", "2/9/2024 1:05:07 PM"},
      {"", "2/9/2024 1:05:07 PM"},
      {"yyyy-mm-dd'T'hh:nn:ss", "2024-02-09T13:05:07"},
      {"\"at\" hh", "at 13"},
      {"'unterminated", "unterminated"},
      {"yymmddhhnnsszzz", "240209130507008"},
      {"ddmmyyhhnnsszzz", "090224130507008"},
      {"yyyymmddhhnnss", "20240209130507"},
      {"YYYY-MM-DD HH:NN", "2024-02-09 13:05"},
      {"x #", "x #"},
      {"a", "a"},
  };
  // Letters match in either case (YYYY, HH), and repeated letters widen a field or spell it out.
  // Quoted text is copied, and an unclosed quote runs to the end. An empty pattern acts like c,
  // and characters with no meaning pass through.
  for (const auto& c : cases)
    EXPECT_EQ(FormatDateTime(c.fmt, v), c.expected) << c.fmt;
}

TEST(DateTimeTest, FormatDateTimeSpecialCases) {
  // In 12-hour output, hour 0 shows as 12 am and hour 12 as 12 pm.
  EXPECT_EQ(FormatDateTime("h am/pm", EncodeTime(0, 30, 0, 0)), "12 am");
  EXPECT_EQ(FormatDateTime("h am/pm", EncodeTime(12, 0, 0, 0)), "12 pm");
  EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", EncodeDateTime(2024, 1, 1, 23, 59, 59, 999)), "23:59:59.999");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 2, 9)), "2/9/2024"); // no time at midnight
  EXPECT_EQ(DateToStr(EncodeDateTime(2024, 2, 9, 1, 0, 0, 0)), "2/9/2024");
  EXPECT_EQ(TimeToStr(EncodeTime(1, 2, 3, 0)), "1:02:03 AM");
  // A negative value formats as its own date with a normal clock time.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25), "1899-12-29 06:00");

  TFormatSettings fs;
  fs.DateSeparator = '.';
  fs.TimeSeparator = '.';
  const TDateTime v = EncodeDateTime(2024, 2, 9, 13, 5, 7, 8);
  // "/" and ":" in a pattern stand for the settings' DateSeparator and TimeSeparator, so both
  // become '.'.
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", v, fs), "09.02.2024 13.05");
  // Invariant settings give two-digit month and day and 24-hour times.
  EXPECT_EQ(FormatDateTime("c", v, TFormatSettings::Invariant()), "02/09/2024 13:05:07");
  EXPECT_EQ(FormatDateTime("dddddd", v, TFormatSettings::Invariant()), "Friday, 09 February 2024");

  // Patterns that name themselves end instead of recursing for ever.
  fs.ShortDateFormat = "c";
  fs.LongTimeFormat = "tt";
  // c expands into ShortDateFormat and LongTimeFormat, which here lead back to c and tt. The call
  // only has to return.
  EXPECT_NO_THROW(FormatDateTime("c", v, fs));
}

} // namespace
