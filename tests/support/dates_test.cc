/*
 * Checks the calendar and clock helpers. Day numbers start at 0 for the first day of 1600 and run
 * through the end of 3999, two-digit years are read as 19xx, and out-of-range input gives kNoDate,
 * kNoTime or a default-built result. Further tests cover seconds within a day, pattern-based
 * formatting of dates and times, the span between two date-times, and readings of the local clock.
 */
#include "support/dates.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace morvex::testing {
namespace {

TEST(DatesTest, Calendar) {
  EXPECT_TRUE(IsLeapYear(1600));
  EXPECT_FALSE(IsLeapYear(1700));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_FALSE(IsLeapYear(4000));

  // Years below 100 are read as 19xx.
  EXPECT_EQ(DaysInMonth(2, 96), 29);  // 1996
  EXPECT_EQ(DaysInMonth(2, 0), 28);   // 1900
  EXPECT_EQ(DaysInMonth(4, 2001), 30);
  EXPECT_EQ(DaysInMonth(12, 2001), 31);
  // Month numbers outside 1 to 12 give 0 days.
  EXPECT_EQ(DaysInMonth(0, 2001), 0);
  EXPECT_EQ(DaysInMonth(13, 2001), 0);

  // Valid dates run from year 1600 through 3999.
  EXPECT_TRUE(IsValidDate(31, 12, 3999));
  EXPECT_TRUE(IsValidDate(1, 1, 1600));
  EXPECT_FALSE(IsValidDate(31, 12, 1599));
  EXPECT_FALSE(IsValidDate(1, 1, 4000));
  EXPECT_FALSE(IsValidDate(0, 1, 2000));
  EXPECT_FALSE(IsValidDate(31, 4, 2000));
  EXPECT_FALSE(IsValidDate(1, 13, 2000));
}

TEST(DatesTest, DayNumbers) {
  EXPECT_EQ(DateToDays(1, 1, 1600), 0);
  EXPECT_EQ(DateToDays(31, 1, 1600), 30);
  // 1600 is a leap year, so the 29th of February is day 59 and the 1st of March is day 60.
  EXPECT_EQ(DateToDays(29, 2, 1600), 59);
  EXPECT_EQ(DateToDays(1, 3, 1600), 60);
  EXPECT_EQ(DateToDays(1, 1, 1990), 142445);
  // 1900 has no 29th of February, so the conversion gives kNoDate.
  EXPECT_EQ(DateToDays(29, 2, 1900), kNoDate);
  EXPECT_NE(DateToDays(29, 2, 2000), kNoDate);
  EXPECT_EQ(DateToDays(1, 3, 2000) - DateToDays(29, 2, 2000), 1);
  EXPECT_EQ(DateToDays(1, 1, 96), DateToDays(1, 1, 1996));
  EXPECT_EQ(DateToDays(1, 1, 4000), kNoDate);
  // kNoDate and negative numbers both decode to a default CalendarDate.
  EXPECT_EQ(DaysToDate(kNoDate), CalendarDate{});
  EXPECT_EQ(DaysToDate(-5), CalendarDate{});
  EXPECT_EQ(DaysToDate(142445), (CalendarDate{1, 1, 1990}));
}

// Walking every valid day in order checks that day numbers are consecutive with no gaps and that
// DaysToDate inverts DateToDays; ASSERT stops at the first wrong day instead of reporting a flood
// of failures.
TEST(DatesTest, EveryDateFrom1600To3999RoundTripsInOrder) {
  DayNumber expected = 0;
  for (int year = 1600; year <= 3999; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth(month, year); ++day) {
        const DayNumber n = DateToDays(day, month, year);
        ASSERT_EQ(n, expected) << day << "." << month << "." << year;
        ASSERT_EQ(DaysToDate(n), (CalendarDate{day, month, year})) << n;
        ++expected;
      }
    }
  }
  EXPECT_EQ(expected - 1, DateToDays(31, 12, 3999));
}

TEST(DatesTest, Times) {
  EXPECT_EQ(TimeToSeconds(15, 4, 5), 15 * 3600 + 4 * 60 + 5);
  // The total is taken modulo one day: 25*3600=90000 gives 3600, and 23*3600+59*60+60=86400 gives
  // 0.
  EXPECT_EQ(TimeToSeconds(25, 0, 0), 3600);
  EXPECT_EQ(TimeToSeconds(23, 59, 60), 0);
  EXPECT_EQ(SecondsToTime(3661), (ClockTime{1, 1, 1}));
  EXPECT_EQ(SecondsToTime(86399), (ClockTime{23, 59, 59}));
  EXPECT_EQ(SecondsToTime(kNoTime), ClockTime{});
}

TEST(DatesTest, DatePatterns) {
  struct Case {
    const char* pattern;
    int day, month, year;
    const char* expected;
  };
  // j is the day, m the month and a the year, and only the first run of each is filled, searching
  // for the lower-case letter before the upper-case one. A run that starts in lower case pads with
  // 0 and one in upper case pads with spaces, a run shorter than the value keeps its last digits,
  // and the result is cut to 20 characters.
  const Case cases[] = {
      {"jj/mm/aa", 5, 3, 1996, "05/03/96"},
      {"JJ/mm/aaaa", 5, 3, 1996, " 5/03/1996"},
      {"mm/jj/aa", 25, 12, 2001, "12/25/01"},
      {"aaaa-mm-jj", 9, 1, 2024, "2024-01-09"},
      {"AAAAAA", 9, 1, 2024, "  2024"},
      {"j.m.a", 25, 12, 2001, "5.2.1"},            // only the last digits fit
      {"jj jj", 5, 3, 1996, "05 jj"},              // only the first run is filled
      {"jJ", 5, 3, 1996, "05"},                    // a run continues in either case
      {"Jj", 5, 3, 1996, "J5"},                    // the lower-case letter is found first
      {"date: jj/mm", 5, 3, 1996, "d6te: 05/03"},  // any letter a is a year field
      {"jj/mm/aaaa and then more", 5, 3, 1996, "05/03/1996 and then "},  // 20 characters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDate(c.pattern, c.day, c.month, c.year), c.expected) << c.pattern;
  }
  EXPECT_EQ(FormatDays("jj/mm/aa", DateToDays(5, 3, 1996)), "05/03/96");
  // With kNoDate each field becomes spaces of its width, and the literal characters stay.
  EXPECT_EQ(FormatDays("jj/mm/aa", kNoDate), "  /  /  ");
  EXPECT_EQ(FormatDays("JJ.MM.AAAA x", kNoDate), "  .  .     x");
}

TEST(DatesTest, TimePatterns) {
  struct Case {
    const char* pattern;
    int32_t seconds;
    const char* expected;
  };
  // A te run becomes am or pm; hour 0 and hour 12 both print as 12, so 0 seconds gives 12 am and
  // 12:30 gives 12 pm, while a pattern without t keeps 24 hours.
  const Case cases[] = {
      {"hh:mm:ss te", 0, "12:00:00 am"},
      {"hh:mm:ss te", TimeToSeconds(15, 4, 5), "03:04:05 pm"},
      {"hh:mm te", TimeToSeconds(12, 30, 0), "12:30 pm"},
      {"hh:mm te", TimeToSeconds(11, 59, 0), "11:59 am"},
      {"hh:mm", 43200, "12:00"},
      {"hh:mm:ss", TimeToSeconds(23, 5, 9), "23:05:09"},
      {"HH:MM", TimeToSeconds(3, 5, 0), " 3: 5"},
      {"hh:mm:ss", kNoTime, "  :  :  "},
      {"hh:mm te", kNoTime, "  :   am"},
      {"T hh", TimeToSeconds(15, 0, 0), "T 15"},  // only a lower-case t makes a 12-hour clock
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatTime(c.pattern, c.seconds), c.expected) << c.pattern << " " << c.seconds;
  }
}

// DateTimeDiff gives the absolute span, with seconds kept under a day; from day 10 at 80000 to day
// 12 at 100 is 2 days less 79900 seconds, that is 1 day and 6500 seconds.
TEST(DatesTest, DateTimeDiff) {
  const DateTime start{142445, 0};
  const DateTime later{142447, 3600};
  DateTimeSpan span = DateTimeDiff(start, later);
  EXPECT_EQ(span.days, 2);
  EXPECT_EQ(span.seconds, 3600);
  span = DateTimeDiff(later, start);  // either order
  EXPECT_EQ(span.days, 2);
  EXPECT_EQ(span.seconds, 3600);
  span = DateTimeDiff(DateTime{10, 80000}, DateTime{12, 100});  // borrows a day
  EXPECT_EQ(span.days, 1);
  EXPECT_EQ(span.seconds, 100 + 86400 - 80000);
  span = DateTimeDiff(DateTime{10, 5}, DateTime{10, 5});
  EXPECT_EQ(span.days, 0);
  EXPECT_EQ(span.seconds, 0);
}

TEST(DatesTest, ClockReadsTheLocalTime) {
  const std::time_t t = std::time(nullptr);
  const std::tm local = *std::localtime(&t);
  const DayNumber today = Today();
  // Allow for a run across midnight between the two readings.
  const DayNumber expected = DateToDays(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  EXPECT_TRUE(today == expected || today == expected + 1) << today;
  const int32_t seconds = SecondsNow();
  EXPECT_GE(seconds, 0);
  EXPECT_LT(seconds, kSecondsPerDay);
  const int32_t hundredths = HundredthsNow();
  EXPECT_GE(hundredths, 0);
  // HundredthsNow counts hundredths since midnight, so it stays below 8640000.
  EXPECT_LT(hundredths, kSecondsPerDay * 100);
  // A pattern with no field letters comes back at its own length.
  EXPECT_EQ(FormatNow("xx").size(), 2u);
}

}  // namespace
}  // namespace morvex::testing
