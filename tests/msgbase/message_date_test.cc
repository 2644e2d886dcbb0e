/*
 * Checks the two date forms: the fixed FTS form "DD Mon YY  HH:MM:SS" and the RFC form with an
 * optional weekday and an offset. ScopedTimeZone sets TZ while FormatRfcDate runs, so that the
 * offset it writes can be checked under known rules, and gives the old TZ back afterwards.
 */
#include "msgbase/message_date.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

namespace morvex {
namespace {

TEST(DateTest, FtsDates) {
  struct Case {
    const char* text;
    MessageDate date;
  } cases[] = {
      {"05 Mar 96  09:07:00", {5, 3, 1996, 9, 7, 0}},
      {"31 dec 70  23:59:59", {31, 12, 2070, 23, 59, 59}},
      {"01 Jan 71  00:00:00", {1, 1, 1971, 0, 0, 0}},
      {"01 Jan 05  12:00:01", {1, 1, 2005, 12, 0, 1}},
      {" 5 Mar 96 09:07:00", {5, 3, 1996, 9, 7, 0}},
      {"Tue 05 Mar 96 09:07", {0, 0, 0, 0, 7, 0}},
      {"05 Xyz 96  ab:07:00", {5, 0, 1996, 0, 7, 0}},
      {"", {0, 0, 0, 0, 0, 0}},
  };
  // Each parse starts from all ones, so the expected rows show that every field is written. A
  // field that cannot be read becomes 0. Two-digit years 71 to 99 land in 19xx and 00 to 70 in
  // 20xx: 71 gives 1971, 70 gives 2070 and 05 gives 2005.
  for (const Case& c : cases) {
    MessageDate date{1, 1, 1, 1, 1, 1};
    ParseFtsDate(c.text, &date);
    EXPECT_EQ(date, c.date) << c.text;
  }
  EXPECT_EQ(FormatFtsDate({5, 3, 1996, 9, 7, 0}), "05 Mar 96  09:07:00");
  EXPECT_EQ(FormatFtsDate({5, 0, 2005, 9, 7, 0}), "05 ??? 05  09:07:00");
}

// Sets TZ for the life of the object.
class ScopedTimeZone {
 public:
  // Remembers whether TZ was set and to what. tzset makes the C library read the new rules before
  // the next local-time conversion.
  explicit ScopedTimeZone(const char* tz) {
    const char* old = getenv("TZ");
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  // Puts back the old value, or removes TZ if it had none, so that later tests see the process's
  // own zone.
  ~ScopedTimeZone() {
    if (had_old_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_old_ = false;
  std::string old_;
};

TEST(DateTest, RfcDates) {
  struct Case {
    const char* text;
    MessageDate date;
  } cases[] = {
      {"Tue, 5 Mar 1996 09:07:00 -0500", {5, 3, 1996, 9, 7, 0}},
      {"05 Mar 96 09:07:00 GMT", {5, 3, 96, 9, 7, 0}},
      {"Wed, 17 Jul 2024 18:30 +0200", {17, 7, 2024, 18, 30, 0}},
      {"Mon,  1 Foo 2024 1:2:3", {1, 0, 2024, 1, 2, 3}},
  };
  // The RFC parser keeps a two-digit year as written (96 stays 96) and does not apply the offset
  // to the fields. Seconds that are missing stay 0.
  for (const Case& c : cases) {
    MessageDate date;
    ParseRfcDate(c.text, &date);
    EXPECT_EQ(date, c.date) << c.text;
  }

  ScopedTimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
  EXPECT_EQ(FormatRfcDate({5, 3, 1996, 9, 7, 0}), "05 Mar 1996 09:07:00 +0100");
  EXPECT_EQ(FormatRfcDate({17, 7, 2024, 18, 30, 5}), "17 Jul 2024 18:30:05 +0200");
  ScopedTimeZone new_york("EST5EDT,M3.2.0,M11.1.0");
  EXPECT_EQ(FormatRfcDate({1, 1, 2024, 0, 0, 0}), "01 Jan 2024 00:00:00 -0500");
  ScopedTimeZone india("IST-5:30");
  EXPECT_EQ(FormatRfcDate({1, 0, 2024, 0, 0, 0}).substr(3), "??? 2024 00:00:00 +0530");
}

}  // namespace
}  // namespace morvex
