#include "platform/dos_time.h"

#include <algorithm>

#include "platform/clock.h"

namespace morvex::platform {
namespace {

constexpr int64_t kSecondsIn2109 = 4388140800;  // a moment in January 2109

}  // namespace

uint32_t PackDosTime(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) return kDosTimeFirst;
  if (year > 2107) return kDosTimeLast;
  uint32_t date =
      static_cast<uint32_t>(((year - 1980) << 9) | ((month & 0x0F) << 5) | (day & 0x1F));
  uint32_t time = static_cast<uint32_t>(((hour & 0x1F) << 11) | ((minute & 0x3F) << 5) |
                                        (std::min(second, 59) / 2));
  return date << 16 | time;
}

uint32_t DosTimeOfUnixTime(int64_t unix_seconds) {
  // Far beyond 2107 in any time zone (and beyond what the C library converts).
  if (unix_seconds > kSecondsIn2109) return kDosTimeLast;
  if (unix_seconds < 0) return kDosTimeFirst;
  LocalDateTime t = LocalDateTimeOf(unix_seconds);
  return PackDosTime(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace morvex::platform
