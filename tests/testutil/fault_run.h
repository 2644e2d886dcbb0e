// Runs a program of the project (the real morvex binary) with the fault
// injection of platform/fault_injection.h: the file-changing operation
// number `at` of the run ends it like `kill -9`, or fails with ENOSPC and
// leaves the disk full. A crash test first counts the operations of a run
// (CountFileChanges), then sets its system up afresh and runs it once for
// every `at` from 1 to that count, checking the files after each.
#ifndef MORVEX_TESTS_TESTUTIL_FAULT_RUN_H_
#define MORVEX_TESTS_TESTUTIL_FAULT_RUN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "testutil/run_morvex.h"

namespace morvex::testing {

enum class Fault {
  kKill,     // MORVEX_FAULT_KIND=kill
  kNoSpace,  // MORVEX_FAULT_KIND=enospc
};

struct FaultRunResult {
  RunResult run;
  // The fault ended the run (SIGKILL): run.exit_code is 128 + 9.
  bool killed = false;
  // The file-changing operations the run made, when it ended by itself
  // (-1 when it was killed or the count could not be read).
  int64_t operations = -1;
};

// Runs `program` as RunProgramForTest does, with operation number `at`
// (from 1; 0: none) made to fail as `fault`.
FaultRunResult RunWithFault(const std::string& program, const std::vector<std::string>& args,
                            int64_t at, Fault fault, RunOptions options = {});

// Runs `program` without a fault; the number of file-changing operations it
// made (-1 when unknown), its result in *run when given.
int64_t CountFileChanges(const std::string& program, const std::vector<std::string>& args,
                         const RunOptions& options = {}, RunResult* run = nullptr);

}  // namespace morvex::testing

#endif  // MORVEX_TESTS_TESTUTIL_FAULT_RUN_H_
