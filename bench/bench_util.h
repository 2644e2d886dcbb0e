// Helpers shared by the benchmark programs: the clocks they time their work
// with, the message count they are asked for and the options of the bases
// they write.
#ifndef MORVEX_BENCH_BENCH_UTIL_H_
#define MORVEX_BENCH_BENCH_UTIL_H_

#include <malloc.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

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

// The resident memory of this process, in KB, as /proc/self/status reports
// it: "VmRSS" now, "VmHWM" at its peak.
inline long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  long kilobytes = 0;
  while (status >> name) {
    if (name == std::string(field) + ":") {
      status >> kilobytes;
      return kilobytes;
    }
    status.ignore(4096, '\n');
  }
  return 0;
}

// The memory one workload adds at its peak: made before the workload, it
// gives the heap's free memory back to the system (so that memory freed
// earlier does not hide what the workload allocates), resets the process's
// peak (writing 5 to /proc/self/clear_refs) and notes the resident memory; AddedKilobytes() after it is the peak since, less
// that. Memory the process held before (the baselines' buffers, the test
// data) is not counted, so the figure shows what the workload itself needs.
class PeakMemory {
 public:
  PeakMemory() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    start_ = StatusKilobytes("VmRSS");
  }
  long AddedKilobytes() const {
    const long added = StatusKilobytes("VmHWM") - start_;
    return added > 0 ? added : 0;
  }

 private:
  long start_ = 0;
};

// One row of the table `make bench` ends with (bench/run-all.sh collects the
// lines that start with "@row"): the workload, its time, the raw-I/O
// baseline measured in the same run, and the memory the workload added.
inline void TableRow(const std::string& workload, double seconds, const std::string& baseline,
                     double baseline_seconds, long peak_kilobytes) {
  std::printf("@row\t%s\t%.3f\t%s\t%.3f\t%ld\n", workload.c_str(), seconds, baseline.c_str(),
              baseline_seconds, peak_kilobytes);
}

// "100,000": a count as the table shows it.
inline std::string Thousands(long n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

}  // namespace morvex::bench

#endif  // MORVEX_BENCH_BENCH_UTIL_H_
