// Day numbers, clock times and the date and time patterns of the log,
// templates and listings.
//
// A day number counts days from 1 January 1600 (day 0); -1 means "no date".
// Valid dates run from 1 January 1600 to 31 December 3999. A year below 100
// given to DaysInMonth, IsValidDate or DateToDays is taken as 1900 plus that
// year (96 is 1996; there is no window into the 2000s).
// Seconds of the day run from 0 to 86399; -1 means "no time".
//
// Patterns hold at most 20 characters. A field is the first run of a letter
// (either case, the lower-case occurrence found first): j day, m month,
// a year; h hour, m minute, s second. The value's digits fill the run from
// its right end; positions left over become '0' under a lower-case letter and
// a blank under an upper-case one; a value longer than its run shows only its
// last digits ("aa" with 1996 gives "96"). Other characters are copied.
// In a time pattern, a lower-case t makes a 12-hour clock: the t becomes 'a'
// or 'p' and the first lower-case e becomes 'm' ("hh:mm:ss te" gives
// "03:04:05 pm").
#ifndef MORVEX_SUPPORT_DATES_H_
#define MORVEX_SUPPORT_DATES_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace morvex {

using DayNumber = int32_t;

inline constexpr DayNumber kNoDate = -1;
inline constexpr int32_t kNoTime = -1;
inline constexpr int32_t kSecondsPerDay = 86400;
inline constexpr std::size_t kPatternMax = 20;

struct CalendarDate {
  int day = 0;
  int month = 0;
  int year = 0;
  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

struct ClockTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

// A moment: day number, then seconds of the day (stored as two 32-bit values).
struct DateTime {
  int32_t days = 0;
  int32_t seconds = 0;
};

struct DateTimeSpan {
  uint16_t days = 0;  // wraps beyond 65535 days, as the stored format does
  int32_t seconds = 0;
};

// Divisible by 4, not by 4000, and not by 100 unless by 400.
bool IsLeapYear(int year);
// 28 to 31, or 0 for a month outside 1..12.
int DaysInMonth(int month, int year);
bool IsValidDate(int day, int month, int year);
// The day number, or -1 for an invalid date.
DayNumber DateToDays(int day, int month, int year);
// The date of a day number; all 0 for a negative number.
CalendarDate DaysToDate(DayNumber days);
// The system date.
DayNumber Today();

// (hour mod 24) * 3600 + minute * 60 + second, modulo 86400.
int32_t TimeToSeconds(int hour, int minute, int second);
// All 0 for -1.
ClockTime SecondsToTime(int32_t seconds);
// Seconds of the day of the system clock.
int32_t SecondsNow();

std::string FormatDate(std::string_view pattern, int day, int month, int year);
// For -1 every j, m and a (either case) becomes a blank.
std::string FormatDays(std::string_view pattern, DayNumber days);
// For -1 every h, m and s (either case) becomes a blank.
std::string FormatTime(std::string_view pattern, int32_t seconds);
std::string FormatNow(std::string_view pattern);

// The distance between two moments, given in either order.
DateTimeSpan DateTimeDiff(DateTime a, DateTime b);

// hours * 360000 + minutes * 6000 + seconds * 100 + hundredths, system clock.
int32_t HundredthsNow();
// HundredthsNow() - start, with no correction across midnight.
int32_t HundredthsSince(int32_t start);

}  // namespace morvex

#endif  // MORVEX_SUPPORT_DATES_H_
