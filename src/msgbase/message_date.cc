/*
 * Converts MessageDate to and from FTS-0001 header text, Internet Date: text and packed DOS date
 * words. Parsing takes the words in a fixed order and splits the time at ':'. Formatting zero-pads
 * each field and takes month names from one table.
 */
#include "msgbase/message_date.h"

#include <cstdlib>

#include "msgbase/header_text.h"
#include "platform/clock.h"
#include "platform/dos_time.h"
#include "support/dates.h"
#include "support/text.h"

namespace morvex {
namespace {

using header_text::CutAt;
using header_text::NextWord;
using header_text::ReadNumber16;
using header_text::ReadUnsigned16;

constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// 1..12 for a month name in any case, 0 for anything else.
uint16_t MonthOf(std::string_view word) {
  const std::string upper = UpperCase(word);
  for (uint16_t month = 1; month <= 12; ++month) {
    // Upper-casing both sides makes "mar", "MAR" and "Mar" all give 3.
    if (upper == UpperCase(kMonthNames[month - 1])) return month;
  }
  return 0;
}

std::string MonthName(uint16_t month) {
  return month >= 1 && month <= 12 ? kMonthNames[month - 1] : "???";
}

std::string TwoDigits(uint32_t value) { return ZeroPad(static_cast<int32_t>(value), 2); }

}  // namespace

MessageDate CurrentMessageDate() {
  const platform::LocalDateTime now = platform::Now();
  MessageDate date;
  date.day = static_cast<uint16_t>(now.day);
  date.month = static_cast<uint16_t>(now.month);
  date.year = static_cast<uint16_t>(now.year);
  date.hour = static_cast<uint16_t>(now.hour);
  date.minute = static_cast<uint16_t>(now.minute);
  date.second = static_cast<uint16_t>(now.second);
  return date;
}

void ParseFtsDate(std::string_view text, MessageDate* date) {
  date->day = ReadUnsigned16(NextWord(&text));
  date->month = MonthOf(NextWord(&text));
  uint16_t year = 0;
  if (ReadNumber16(NextWord(&text), &year)) {
    // Two-digit years pivot at 71: "96" gives 1996 and "05" gives 2005. When ReadNumber16 fails
    // the year is 0, which PackDosDate treats as an unknown date.
    date->year = static_cast<uint16_t>(year < 71 ? 2000 + year : 1900 + year);
  } else {
    date->year = 0;
  }
  std::string_view rest;
  date->hour = ReadUnsigned16(CutAt(text, ':', &rest));
  date->minute = ReadUnsigned16(CutAt(rest, ':', &rest));
  date->second = ReadUnsigned16(rest);
}

std::string FormatFtsDate(const MessageDate& date) {
  // Only the last two digits of the year are written, so 2005 gives "05". Two blanks separate the
  // date from the time.
  return TwoDigits(date.day) + " " + MonthName(date.month) + " " + TwoDigits(date.year % 100) +
         "  " + TwoDigits(date.hour) + ":" + TwoDigits(date.minute) + ":" + TwoDigits(date.second);
}

void ParseRfcDate(std::string_view text, MessageDate* date) {
  // A leading weekday such as "Tue," is dropped. Text without a comma is read from its start.
  if (size_t comma = text.find(','); comma != std::string_view::npos) {
    text.remove_prefix(comma + 1);
  }
  date->day = ReadUnsigned16(NextWord(&text));
  date->month = MonthOf(NextWord(&text));
  // The year is stored as written, so a two-digit Internet year stays below 100 until PackDosDate
  // adds 1900.
  date->year = ReadUnsigned16(NextWord(&text));
  const std::string_view time = NextWord(&text);
  std::string_view rest;
  date->hour = ReadUnsigned16(CutAt(time, ':', &rest));
  date->minute = ReadUnsigned16(CutAt(rest, ':', &rest));
  date->second = ReadUnsigned16(rest);
}

std::string FormatRfcDate(const MessageDate& date) {
  platform::LocalDateTime local;
  local.year = date.year;
  local.month = date.month;
  local.day = date.day;
  local.hour = date.hour;
  local.minute = date.minute;
  local.second = date.second;
  // The offset is taken for the message's own date, so it follows that date's zone rules. For
  // example, -330 minutes gives magnitude 330, written " -0530".
  const int offset = platform::UtcOffsetMinutes(local);
  const int magnitude = std::abs(offset);
  return TwoDigits(date.day) + " " + MonthName(date.month) + " " + ZeroPad(date.year, 4) + " " +
         TwoDigits(date.hour) + ":" + TwoDigits(date.minute) + ":" + TwoDigits(date.second) +
         (offset < 0 ? " -" : " +") + TwoDigits(static_cast<uint32_t>(magnitude / 60)) +
         TwoDigits(static_cast<uint32_t>(magnitude % 60));
}

DosDateWords PackDosDate(const MessageDate& date) {
  if (date.year == 0) return DosDateWords();
  const int year = date.year < 100 ? 1900 + date.year : date.year;
  const uint32_t packed =
      platform::PackDosTime(year, date.month, date.day, date.hour, date.minute, date.second);
  // The date word is the high half of the packed value and the time word the low half.
  return {static_cast<uint16_t>(packed >> 16), static_cast<uint16_t>(packed & 0xFFFF)};
}

bool UnpackDosDate(DosDateWords words, MessageDate* date) {
  MessageDate unpacked;
  unpacked.day = words.date & 0x1F;
  unpacked.month = (words.date >> 5) & 0x0F;
  // Example: date word 0x2065 gives year 1980+16=1996, month 3 and day 5.
  unpacked.year = static_cast<uint16_t>(1980 + (words.date >> 9));
  unpacked.hour = words.time >> 11;
  unpacked.minute = (words.time >> 5) & 0x3F;
  unpacked.second = static_cast<uint16_t>((words.time & 0x1F) * 2);
  // Filling a local copy first leaves *date untouched when the check fails. Two zero words fail
  // here because day 0 is no valid day.
  if (!IsValidDate(unpacked.day, unpacked.month, unpacked.year) || unpacked.hour > 23 ||
      unpacked.minute > 59 || unpacked.second > 59) {
    return false;
  }
  *date = unpacked;
  return true;
}

}  // namespace morvex
