/*
 * Converts between calendar dates and day numbers counted from 1 January 1600, and between clock
 * times and seconds of the day, then writes them into date and time patterns. FormatDays and
 * FormatTime turn the number back into fields, and FillField writes each field into a copy of the
 * pattern. A missing date or time blanks the field letters instead. The clock helpers read
 * platform::Now and feed the same conversions.
 */
#include "support/dates.h"

#include <utility>

#include "platform/clock.h"
#include "support/text.h"

namespace morvex {
namespace {

constexpr char kDateSeparator = '/';
constexpr char kTimeSeparator = ':';

int AdjustYear(int year) { return year < 100 ? year + 1900 : year; }

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

char ToUpperAscii(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// Fills the first run of `letter` (given in lower case) with the digits of value.
void FillField(std::string* pattern, char letter, int value) {
  const char upper = ToUpperAscii(letter);
  std::size_t start = pattern->find(letter);
  if (start == std::string::npos) start = pattern->find(upper);
  if (start == std::string::npos) return;
  std::size_t end = start;
  while (end < pattern->size() && ((*pattern)[end] == letter || (*pattern)[end] == upper)) ++end;
  const std::string digits = IntToStr(value);
  std::size_t left = digits.size();
  // Digits are written from the right end of the run leftwards: "aa" with 1996 gives "96", "jj"
  // with 5 gives "05" and "JJ" with 5 gives " 5".
  for (std::size_t i = end; i-- > start;) {
    char& c = (*pattern)[i];
    if (left > 0) {
      c = digits[--left];
    } else {
      c = IsLower(c) ? '0' : ' ';
    }
  }
}

// Every occurrence of the given letters (either case) becomes a blank.
void BlankFields(std::string* pattern, std::string_view letters) {
  for (char& c : *pattern) {
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (letters.find(lower) != std::string_view::npos) c = ' ';
  }
}

void ReplaceAll(std::string* text, char from, char to) {
  for (char& c : *text) {
    if (c == from) c = to;
  }
}

}  // namespace

bool IsLeapYear(int year) {
  return year % 4 == 0 && year % 4000 != 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int month, int year) {
  year = AdjustYear(year);
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return IsLeapYear(year) ? 29 : 28;
    default:
      return 0;
  }
}

bool IsValidDate(int day, int month, int year) {
  year = AdjustYear(year);
  if (day < 1 || year < 1600 || year > 3999) return false;
  if (month < 1 || month > 12) return false;
  return day <= DaysInMonth(month, year);
}

DayNumber DateToDays(int day, int month, int year) {
  year = AdjustYear(year);
  if (!IsValidDate(day, month, year)) return kNoDate;
  // Below, January and February are counted from the previous March, which for 1600 would fall
  // before the range, so they are placed directly: 1 February 1600 is day 31.
  if (year == 1600 && month == 1) return day - 1;
  if (year == 1600 && month == 2) return day + 30;
  if (month > 2) {
    month -= 3;
  } else {
    month += 9;
    year -= 1;
  }
  year -= 1600;
  const int32_t century = year / 100;
  const int32_t rest = year % 100;
  // With the year starting in March, this adds 146097/4 days per century, 1461/4 per year and (153
  // * month + 2) / 5 for the months before, and 59 shifts to the 1600 origin. 1 March 1600 gives 0
  // + 0 + 0 + 1 + 59 = 60.
  return (century * 146097) / 4 + (rest * 1461) / 4 + (153 * month + 2) / 5 + day + 59;
}

CalendarDate DaysToDate(DayNumber n) {
  CalendarDate date;
  if (n < 0) return date;
  if (n <= 59) {
    date.year = 1600;
    if (n <= 30) {
      date.month = 1;
      date.day = n + 1;
    } else {
      date.month = 2;
      date.day = n - 30;
    }
    return date;
  }
  // Inverse of DateToDays. Day 60 traces to j = 3, t = 3, year 0, u = 2, month index 0 and day 1,
  // which becomes 1 March 1600. Month indexes 10 and 11 are January and February of the next year.
  const int32_t j = 4 * (n - 59) - 1;
  const int32_t t = ((j % 146097) / 4) * 4 + 3;
  int32_t year = (j / 146097) * 100 + t / 1461;
  const int32_t u = ((t % 1461) + 4) / 4 * 5 - 3;
  int32_t month = u / 153;
  date.day = ((u % 153) + 5) / 5;
  if (month < 10) {
    month += 3;
  } else {
    month -= 9;
    year += 1;
  }
  date.month = month;
  date.year = year + 1600;
  return date;
}

DayNumber Today() {
  const platform::LocalDateTime now = platform::Now();
  return DateToDays(now.day, now.month, now.year);
}

int32_t TimeToSeconds(int hour, int minute, int second) {
  // Hours wrap first, so 25:00:00 gives 3600.
  hour %= 24;
  return (hour * 3600 + minute * 60 + second) % kSecondsPerDay;
}

ClockTime SecondsToTime(int32_t seconds) {
  ClockTime time;
  if (seconds == kNoTime) return time;
  time.hour = seconds / 3600;
  time.minute = seconds % 3600 / 60;
  time.second = seconds % 60;
  return time;
}

int32_t SecondsNow() {
  const platform::LocalDateTime now = platform::Now();
  return now.hour * 3600 + now.minute * 60 + now.second;
}

std::string FormatDate(std::string_view pattern, int day, int month, int year) {
  std::string out = ShortString(pattern, kPatternMax);
  FillField(&out, 'm', month);
  FillField(&out, 'j', day);
  FillField(&out, 'a', year);
  ReplaceAll(&out, '/', kDateSeparator);
  return out;
}

std::string FormatDays(std::string_view pattern, DayNumber days) {
  if (days == kNoDate) {
    std::string out = ShortString(pattern, kPatternMax);
    BlankFields(&out, "mja");
    ReplaceAll(&out, '/', kDateSeparator);
    return out;
  }
  const CalendarDate date = DaysToDate(days);
  return FormatDate(pattern, date.day, date.month, date.year);
}

std::string FormatTime(std::string_view pattern, int32_t seconds) {
  std::string out = ShortString(pattern, kPatternMax);
  ClockTime time = SecondsToTime(seconds);
  std::size_t e_position = std::string::npos;
  const std::size_t t_position = out.find('t');
  if (t_position != std::string::npos) {
    // The am/pm letter is taken from the 24-hour value before it is reduced to 1..12, so hour 0
    // shows as 12 and hour 15 as 3.
    out[t_position] = time.hour < 12 ? 'a' : 'p';
    // The e is only recorded here and written at the end, because an 'm' placed now would be taken
    // as the minute field.
    e_position = out.find('e');
    time.hour %= 12;
    if (time.hour == 0) time.hour = 12;
  }
  if (seconds == kNoTime) {
    BlankFields(&out, "hms");
  } else {
    FillField(&out, 'h', time.hour);
    FillField(&out, 'm', time.minute);
    FillField(&out, 's', time.second);
  }
  ReplaceAll(&out, ':', kTimeSeparator);
  if (e_position != std::string::npos) out[e_position] = 'm';
  return out;
}

std::string FormatNow(std::string_view pattern) { return FormatTime(pattern, SecondsNow()); }

DateTimeSpan DateTimeDiff(DateTime a, DateTime b) {
  // Putting the earlier moment first keeps the span non-negative.
  if (a.days > b.days || (a.days == b.days && a.seconds > b.seconds)) std::swap(a, b);
  int32_t days = b.days - a.days;
  DateTimeSpan span;
  // When the earlier moment has the later clock time, one day is borrowed: day 10 at 80000 to day
  // 11 at 100 gives 0 days and 6500 seconds.
  if (b.seconds < a.seconds) {
    days -= 1;
    span.seconds = b.seconds + kSecondsPerDay - a.seconds;
  } else {
    span.seconds = b.seconds - a.seconds;
  }
  span.days = static_cast<uint16_t>(days);
  return span;
}

int32_t HundredthsNow() {
  const platform::LocalDateTime now = platform::Now();
  // The largest value, 23:59:59.99, is 8639999, well inside 32 bits.
  return now.hour * 360000 + now.minute * 6000 + now.second * 100 + now.hundredths;
}

int32_t HundredthsSince(int32_t start) { return HundredthsNow() - start; }

}  // namespace morvex
