// The packed DOS date and time that directory searches report.
//
// One 32-bit value: the date in the high 16 bits (bits 15-9 year - 1980,
// 8-5 month, 4-0 day), the time in the low 16 bits (bits 15-11 hours, 10-5
// minutes, 4-0 seconds / 2).
#ifndef MORVEX_PLATFORM_DOS_TIME_H_
#define MORVEX_PLATFORM_DOS_TIME_H_

#include <cstdint>

namespace morvex::platform {

// 1 January 1980 00:00:00, the value of every earlier time.
inline constexpr uint32_t kDosTimeFirst = 0x00210000;
// 31 December 2107 23:59:58, the value of every later time.
inline constexpr uint32_t kDosTimeLast = 0xFF9FBF7D;

// Packs a date and time. Years before 1980 give kDosTimeFirst, years after
// 2107 give kDosTimeLast. Seconds are halved (59 and 60 both give 29).
uint32_t PackDosTime(int year, int month, int day, int hour, int minute, int second);

// Packs a moment given in seconds since 1970 UTC as local date and time.
uint32_t DosTimeOfUnixTime(int64_t unix_seconds);

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_DOS_TIME_H_
