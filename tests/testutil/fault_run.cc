/*
 * Runs a program with the fault-injection settings passed in its environment, then reads back how
 * many file-changing operations it counted, from a file the program writes in a fresh temporary
 * directory.
 */
#include "testutil/fault_run.h"

#include <signal.h>

#include <charconv>

#include "testutil/temp_dir.h"

namespace morvex::testing {

FaultRunResult RunWithFault(const std::string& program, const std::vector<std::string>& args,
                            int64_t at, Fault fault, RunOptions options) {
  TempDir count_dir;
  const std::string count_file = count_dir / "count";
  options.env["MORVEX_FAULT_AT"] = std::to_string(at);
  options.env["MORVEX_FAULT_KIND"] = fault == Fault::kKill ? "kill" : "enospc";
  options.env["MORVEX_FAULT_COUNT"] = count_file;
  FaultRunResult result;
  result.run = RunProgramForTest(program, args, options);
  // A kill fault shows as exit code 137, since RunProgramForTest reports a signal death as 128
  // plus the signal number.
  result.killed = result.run.exit_code == 128 + SIGKILL;
  const std::string text = ReadFile(count_file);
  int64_t count = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  // The count is taken only when the file holds a number followed by LF, so a missing, empty or
  // partly written file keeps operations at -1.
  if (error == std::errc() && end != text.data() && text.ends_with("\n")) {
    result.operations = count;
  }
  return result;
}

int64_t CountFileChanges(const std::string& program, const std::vector<std::string>& args,
                         const RunOptions& options, RunResult* run) {
  // Operation number 0 is never reached, so this kill fault never fires and the run ends by
  // itself.
  FaultRunResult result = RunWithFault(program, args, 0, Fault::kKill, options);
  if (run != nullptr) *run = result.run;
  return result.operations;
}

}  // namespace morvex::testing
