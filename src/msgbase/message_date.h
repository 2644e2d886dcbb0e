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

}  // namespace morvex

#endif  // MORVEX_MSGBASE_MESSAGE_DATE_H_
