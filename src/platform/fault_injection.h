// Fault injection for crash tests: a test seam of the platform layer, not a
// feature of the program. It is a file change hook (file_change_hook.h) that
// counts the operations of the process that change the disk and ends or
// fails one of them.
//
// The morvex program installs it from its environment before anything else
// (InstallFaultInjectionFromEnvironment):
//
//   MORVEX_FAULT_AT=N       (N >= 1) operation number N of the process is
//                           not made. Counted, from 1, are the operations the
//                           hook sees except syncs: creates (also an open
//                           that empties a file), writes (one File::Write or
//                           WriteAt call, whatever its size), truncations,
//                           renames, removals of files and directories,
//                           directory creations and attribute changes. The
//                           writes of the log count too.
//   MORVEX_FAULT_KIND=kill  (the default) the process ends there at once by
//                           SIGKILL, as `kill -9` ends it: no destructor
//                           runs, nothing is flushed, no exit handler.
//   MORVEX_FAULT_KIND=enospc  the operation fails with ENOSPC instead, and
//                           the disk stays full: every later write that
//                           would make its file larger puts down only the
//                           bytes within the file's present size and fails
//                           with ENOSPC. Everything else goes on.
//   MORVEX_FAULT_COUNT=FILE the number of operations counted is written to
//                           FILE (decimal, then a line feed; not through the
//                           hook) when the process ends normally (return
//                           from main or exit()); not when it is killed.
//
// A test runs the program once with MORVEX_FAULT_COUNT to learn how many
// operations a run makes, then once per N from 1 to that number. Without
// MORVEX_FAULT_AT (or with a value that is not a positive number) no fault
// is made; without it and MORVEX_FAULT_COUNT nothing is installed. Another
// MORVEX_FAULT_KIND counts as kill.
#ifndef MORVEX_PLATFORM_FAULT_INJECTION_H_
#define MORVEX_PLATFORM_FAULT_INJECTION_H_

#include <cstdint>

#include "platform/file_change_hook.h"

namespace morvex::platform {

enum class FaultKind { kKill, kNoSpace };

class FaultInjector : public FileChangeHook {
 public:
  // `at` 0: no fault, operations are only counted.
  FaultInjector(uint64_t at, FaultKind kind) : at_(at), kind_(kind) {}

  FileChangeOutcome BeforeChange(const FileChange& change) override;

  // The operations counted so far.
  uint64_t count() const { return count_; }

 private:
  uint64_t at_;
  FaultKind kind_;
  uint64_t count_ = 0;
  bool disk_full_ = false;
};

// Reads the variables above and installs a FaultInjector for the rest of
// the process when MORVEX_FAULT_AT or MORVEX_FAULT_COUNT is set.
void InstallFaultInjectionFromEnvironment();

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_FAULT_INJECTION_H_
