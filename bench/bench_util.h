// Helpers shared by the benchmark programs: the clocks they time their work
// with, the message count they are asked for and the options of the bases
// they write.
#ifndef MORVEX_BENCH_BENCH_UTIL_H_
#define MORVEX_BENCH_BENCH_UTIL_H_

#include <time.h>

#include <chrono>
#include <cstdlib>

#include "config/globals.h"
#include "msgbase/message_base.h"

namespace morvex::bench {

// Processor time the process has used so far, in seconds: what other
// programs on a busy machine change little.
inline double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Seconds on the monotonic wall clock.
inline double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The number of messages to work on: MORVEX_BENCH_MESSAGES when that is a
// positive number, else 100000.
inline int MessageCount() {
  const char* text = std::getenv("MORVEX_BENCH_MESSAGES");
  const int count = text != nullptr ? std::atoi(text) : 0;
  return count > 0 ? count : 100000;
}

// The options a run opens its bases with by default (LOCKTIMEOUT's default,
// the program's id in every message written).
inline const BaseOptions kRunBaseOptions{.lock_timeout_ms = 10000, .program_id = kProgramId};

}  // namespace morvex::bench

#endif  // MORVEX_BENCH_BENCH_UTIL_H_
