#include "platform/http/HttpDate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace plat;

namespace {

// 1994-11-06 08:49:37 UTC, the example date of the HTTP RFCs.
constexpr int64_t kExample = 784111777;

// Runs the test body with the process in a time zone that is not UTC.
class ZoneGuard {
public:
  explicit ZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ"))
      FOld = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (FOld.empty())
      unsetenv("TZ");
    else
      setenv("TZ", FOld.c_str(), 1);
    tzset();
  }

private:
  std::string FOld;
};

} // namespace

TEST(HttpDate, WritesRfc1123) {
  EXPECT_EQ(formatHttpDate(kExample), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(formatHttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
}

// Texts made before are kept per thread: asked again in any order, and after more seconds than
// are kept came between, every second still gets its own text.
TEST(HttpDate, EverySecondGetsItsOwnTextWhateverWasAskedBefore) {
  std::vector<std::string> first;
  for (int64_t i = 0; i < 40; ++i)
    first.push_back(formatHttpDate(kExample + i * 86401));
  for (int pass = 0; pass < 2; ++pass)
    for (int64_t i = 39; i >= 0; --i) {
      const std::string again = formatHttpDate(kExample + i * 86401);
      EXPECT_EQ(again, first[size_t(i)]) << i;
      EXPECT_EQ(parseHttpDate(again), kExample + i * 86401) << again;
    }
  EXPECT_EQ(formatHttpDate(kExample + 86401), "Mon, 07 Nov 1994 08:49:38 GMT");
  EXPECT_EQ(formatHttpDate(kExample), "Sun, 06 Nov 1994 08:49:37 GMT");
}

TEST(HttpDate, ReadsTheThreeFormsAndTheirVariants) {
  const char* forms[] = {
      "Sun, 06 Nov 1994 08:49:37 GMT",
      "Sunday, 06-Nov-94 08:49:37 GMT",
      "Sun Nov  6 08:49:37 1994",
      "sun, 06 nov 1994 08:49:37 gmt",
      "  Sun, 06 Nov 1994 08:49:37 GMT  ",
      "Sun, 6 Nov 1994 08:49:37 UTC",
      "Sun, 06 Nov 1994 08:49:37 GMT; length=3456",
  };
  for (const char* text : forms) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(parseHttpDate(text));
    EXPECT_EQ(*parseHttpDate(text), kExample);
  }
  EXPECT_EQ(parseHttpDate("Thursday, 01-Jan-70 00:00:00 GMT"), 0);
  EXPECT_EQ(parseHttpDate("Sat, 29 Feb 2020 23:59:60 GMT"), 1583020799); // leap second read as :59
}

TEST(HttpDate, TextThatIsNoDateIsReportedAsSuch) {
  const char* bad[] = {
      "",
      "yesterday",
      "0",
      "Sun, 06 Nov 1994 08:49:37",         // no zone
      "Sun, 06 Nov 1994 08:49:37 CET",     // another zone
      "Sun, 31 Feb 1994 08:49:37 GMT",     // no such day
      "Sun, 06 Nox 1994 08:49:37 GMT",     // no such month
      "Sun, 06 Nov 1994 24:00:00 GMT",     // no such hour
      "Sun, 06 Nov 1994 08:49 GMT",        // no seconds
      "Sun, 06 Nov 19941 08:49:37 GMT",    // year of five digits
      "Sun Nov  6 08:49:37",               // asctime without year
      "Sun, 06 Nov 1994 08:49:37 GMT GMT", // one word too many
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parseHttpDate(text));
  }
}

// Times the clocks skip or repeat convert as one rule says, and a thread that converted in one
// zone converts in the next zone it is given.
TEST(HttpDate, LocalTimesAtClockChangesAndInAnotherZone) {
  const TDateTime summer = EncodeDateTime(2020, 7, 1, 14, 0, 0, 0);
  {
    ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
      TDateTime Local;
      const char* Http;
    };
    const Case cases[] = {
        {EncodeDateTime(2020, 3, 29, 2, 30, 0, 0), "Sun, 29 Mar 2020 01:30:00 GMT"},  // skipped
        {EncodeDateTime(2020, 10, 25, 2, 30, 0, 0), "Sun, 25 Oct 2020 01:30:00 GMT"}, // repeated
        {EncodeDateTime(2020, 10, 25, 1, 59, 59, 0), "Sat, 24 Oct 2020 23:59:59 GMT"},
        {EncodeDateTime(2020, 10, 25, 3, 0, 0, 0), "Sun, 25 Oct 2020 02:00:00 GMT"},
        {summer, "Wed, 01 Jul 2020 12:00:00 GMT"},
    };
    for (const Case& c : cases)
      EXPECT_EQ(localDateTimeToHttpStr(c.Local), c.Http);
    EXPECT_DOUBLE_EQ(UnixToLocalDateTime(1593604800000), summer);
  }
  ZoneGuard zone("JST-9");
  EXPECT_EQ(localDateTimeToHttpStr(summer), "Wed, 01 Jul 2020 05:00:00 GMT");
  EXPECT_DOUBLE_EQ(UnixToLocalDateTime(1593604800000), EncodeDateTime(2020, 7, 1, 21, 0, 0, 0));
}

TEST(HttpDate, LocalDateTimesConvertThroughTheTimeZone) {
  ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
  // Winter: one hour ahead of UTC; summer: two.
  EXPECT_EQ(localDateTimeToHttpStr(EncodeDateTime(1994, 11, 6, 9, 49, 37, 0)),
            "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(localDateTimeToHttpStr(EncodeDateTime(2020, 7, 1, 14, 0, 0, 0)), "Wed, 01 Jul 2020 12:00:00 GMT");
  auto local = httpStrToLocalDateTime("Wed, 01 Jul 2020 12:00:00 GMT");
  ASSERT_TRUE(local);
  EXPECT_DOUBLE_EQ(*local, EncodeDateTime(2020, 7, 1, 14, 0, 0, 0));
  EXPECT_FALSE(httpStrToLocalDateTime("not a date"));
  EXPECT_EQ(unixToLocalDateTime(localDateTimeToUnix(EncodeDateTime(2001, 2, 3, 4, 5, 6, 0))),
            EncodeDateTime(2001, 2, 3, 4, 5, 6, 0));
}
