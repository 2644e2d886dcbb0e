// The dates of a message and their text forms: the FTS-0001 date of a
// message header and the Internet "Date:" of the SOUP gateway.
#ifndef MORVEX_MSGBASE_MESSAGE_DATE_H_
#define MORVEX_MSGBASE_MESSAGE_DATE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace morvex {

// Local date and time; no time zone is stored anywhere in the program.
struct MessageDate {
  uint16_t day = 0;    // 1..31
  uint16_t month = 0;  // 1..12; 0 when the month name matched none
  uint16_t year = 0;   // full year such as 1996 (below 100 from some Internet dates)
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  friend bool operator==(const MessageDate&, const MessageDate&) = default;
};

// The current local date and time (seconds, no hundredths).
MessageDate CurrentMessageDate();

// FTS-0001 date "05 Mar 96  09:07:00".
void ParseFtsDate(std::string_view text, MessageDate* date);
std::string FormatFtsDate(const MessageDate& date);
// Internet "Date:" value; the time zone is ignored.
void ParseRfcDate(std::string_view text, MessageDate* date);
// "05 Mar 1996 09:07:00 +0100" with the local zone's real offset for that date.
std::string FormatRfcDate(const MessageDate& date);

// A date as the two 16-bit words of a DOS date stamp, packed as file dates
// are (see platform/dos_time.h): the date word (bits 15-9 year - 1980, 8-5
// month, 4-0 day), then the time word (bits 15-11 hours, 10-5 minutes, 4-0
// seconds / 2).
struct DosDateWords {
  uint16_t date = 0;
  uint16_t time = 0;
};
// An unknown date (year 0) gives two zero words. A year below 100 counts as
// 1900 + year; years outside 1980..2107 are held at those limits.
DosDateWords PackDosDate(const MessageDate& date);
// True, with *date set, when the words hold a valid date and time of day (a
// real day of its month, hours below 24, minutes below 60, seconds below 60);
// false, *date unchanged, for anything else (two zero words among them).
bool UnpackDosDate(DosDateWords words, MessageDate* date);

}  // namespace morvex

#endif  // MORVEX_MSGBASE_MESSAGE_DATE_H_
