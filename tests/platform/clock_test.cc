/*
 * Checks the clock functions: the UTC offset under several TZ rules, agreement of the local clock
 * with Unix time, and that a sleep lasts at least as long as asked.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

namespace morvex::platform {
namespace {

TEST(ClockTest, UtcOffsetFollowsDaylightSavingTime) {
  // Copied because setenv may overwrite the string getenv returned.
  const char* old_tz = getenv("TZ");
  std::string saved = old_tz ? old_tz : "";
  struct Case {
    const char* tz;
    LocalDateTime when;
    int offset;
  };
  // POSIX TZ counts hours west of UTC, so CET-1 is 60 minutes east and summer CEST adds one to
  // 120.
  const Case cases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", {2024, 1, 15, 12, 0, 0, 0, 0}, 60},
      {"CET-1CEST,M3.5.0,M10.5.0/3", {2024, 7, 15, 12, 0, 0, 0, 0}, 120},
      {"EST5EDT,M3.2.0,M11.1.0", {2024, 1, 15, 12, 0, 0, 0, 0}, -300},
      {"EST5EDT,M3.2.0,M11.1.0", {2024, 7, 15, 12, 0, 0, 0, 0}, -240},
      {"UTC0", {2024, 7, 15, 12, 0, 0, 0, 0}, 0},
      {"IST-5:30", {2024, 7, 15, 12, 0, 0, 0, 0}, 330},
  };
  for (const Case& c : cases) {
    setenv("TZ", c.tz, 1);
    // tzset makes the C library read the new TZ before the offset is taken.
    tzset();
    EXPECT_EQ(UtcOffsetMinutes(c.when), c.offset) << c.tz << " month " << c.when.month;
  }
  if (old_tz)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(ClockTest, NowAndUnixTimeAgree) {
  int64_t unix_now = UnixTimeNow();
  LocalDateTime now = Now();
  LocalDateTime converted = LocalDateTimeOf(unix_now);
  EXPECT_EQ(now.year, converted.year);
  EXPECT_EQ(now.day, converted.day);
  EXPECT_GE(now.hundredths, 0);
  EXPECT_LE(now.hundredths, 99);
}

TEST(ClockTest, SleepWaitsAtLeastTheTime) {
  int64_t start = MonotonicMilliseconds();
  SleepMilliseconds(30);
  EXPECT_GE(MonotonicMilliseconds() - start, 30);
}

}  // namespace
}  // namespace morvex::platform
