// The system clock: local date and time, the offset from UTC, sleeping.
#ifndef MORVEX_PLATFORM_CLOCK_H_
#define MORVEX_PLATFORM_CLOCK_H_

#include <cstdint>

namespace morvex::platform {

struct LocalDateTime {
  int year = 1980;     // e.g. 2024
  int month = 1;       // 1..12
  int day = 1;         // 1..31
  int hour = 0;        // 0..23
  int minute = 0;      // 0..59
  int second = 0;      // 0..60
  int hundredths = 0;  // 0..99
  int weekday = 0;     // 0 = Sunday .. 6 = Saturday
};

// The local date and time now.
LocalDateTime Now();

// Seconds since 1 January 1970 UTC, now.
int64_t UnixTimeNow();

// The local date and time of a moment given in seconds since 1970 UTC
// (hundredths 0).
LocalDateTime LocalDateTimeOf(int64_t unix_seconds);

// The offset of local time from UTC, in minutes east of Greenwich (+60 for
// Central European winter time, -300 for New York), at the given local date
// and time. Where the local time is ambiguous or skipped (daylight saving
// changes) the system's choice is taken.
int UtcOffsetMinutes(const LocalDateTime& local);

// Sleeps at least `milliseconds` (also after signals arrive).
void SleepMilliseconds(int milliseconds);

// A clock that only goes forward, in milliseconds from an arbitrary start;
// for time-outs.
int64_t MonotonicMilliseconds();

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_CLOCK_H_
