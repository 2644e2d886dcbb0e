/*
 * Reads the system clocks through POSIX calls and turns struct tm values into LocalDateTime
 * through FromTm, which shifts tm's years since 1900 and zero-based months into calendar values.
 * Wall-clock functions use CLOCK_REALTIME and localtime_r, while MonotonicMilliseconds uses
 * CLOCK_MONOTONIC for measuring intervals.
 */
#include "platform/clock.h"

#include <errno.h>
#include <time.h>

namespace morvex::platform {
namespace {

LocalDateTime FromTm(const struct tm& t) {
  LocalDateTime d;
  d.year = t.tm_year + 1900;
  d.month = t.tm_mon + 1;
  d.day = t.tm_mday;
  d.hour = t.tm_hour;
  d.minute = t.tm_min;
  d.second = t.tm_sec;
  d.weekday = t.tm_wday;
  return d;
}

}  // namespace

LocalDateTime Now() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm t = {};
  localtime_r(&now.tv_sec, &t);
  LocalDateTime d = FromTm(t);
  // Dividing nanoseconds by 10,000,000 gives hundredths, e.g. 987,654,321 ns gives 98.
  d.hundredths = static_cast<int>(now.tv_nsec / 10000000);
  return d;
}

int64_t UnixTimeNow() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

LocalDateTime LocalDateTimeOf(int64_t unix_seconds) {
  time_t seconds = static_cast<time_t>(unix_seconds);
  struct tm t;
  // On failure the default LocalDateTime is returned: 1 January 1980, midnight.
  if (localtime_r(&seconds, &t) == nullptr) return LocalDateTime{};
  return FromTm(t);
}

int UtcOffsetMinutes(const LocalDateTime& local) {
  struct tm t = {};
  t.tm_year = local.year - 1900;
  t.tm_mon = local.month - 1;
  t.tm_mday = local.day;
  t.tm_hour = local.hour;
  t.tm_min = local.minute;
  t.tm_sec = local.second;
  // With tm_isdst at -1, mktime decides whether daylight saving applies; mktime also fills
  // tm_gmtoff, which is read below.
  t.tm_isdst = -1;
  if (mktime(&t) == static_cast<time_t>(-1)) {
    // Outside what the system can represent: the offset of today.
    time_t now = time(nullptr);
    localtime_r(&now, &t);
  }
  return static_cast<int>(t.tm_gmtoff / 60);
}

void SleepMilliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  // Splits the delay into seconds and nanoseconds, e.g. 2500 gives {2, 500000000}.
  struct timespec left = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // nanosleep writes the time still left back into left, so a sleep cut short by a signal resumes
  // with only the remainder.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

int64_t MonotonicMilliseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace morvex::platform
