// One run of the program, after the log's start-up and before its end-of-run
// handling: switches, banner, the lists, the configuration, the AREASWRITTENTO
// file, the main sequence and the shutdown.
#ifndef MORVEX_DRIVER_DRIVER_H_
#define MORVEX_DRIVER_DRIVER_H_

#include <string>
#include <vector>

#include "config/config_hooks.h"
#include "driver/main_sequence.h"

namespace morvex {

// The process may hold at least this many files open at once.
inline constexpr int kOpenFileMinimum = 30;

// Runs everything under the outermost guard and returns the exit code:
// 0 after the normal shutdown (which ends with message 87 on a terminal) or
// after the help or the version was shown; with CHECK, instead of the main
// sequence and the shutdown, the code of RunConfigurationCheck
// (driver/configuration_check.h); 1 after a fatal report (a configuration
// that does not exist: 17 with 292, saying where it was looked for; a filter
// target naming no area, checked right after the configuration is read, see
// filters/filter_targets.h); 128 + the signal number after a termination
// signal; 213 after a collection index error; 216 after any other fault that
// escaped the stages (an exception, std::bad_alloc included), which is
// reported with message 209.
//
// Every early end takes one path: the stages unwind, the names of areas
// written during this run are still saved to the AREASWRITTENTO file, and the
// lists are destroyed, which releases every message base still acquired. The
// caller writes the end-of-run log line afterwards.
//
// The program passes ProgramConfigHooks() and ProgramStages().
int RunDriver(const std::vector<std::string>& args, const ConfigHooks& hooks, const Stages& stages);

}  // namespace morvex

#endif  // MORVEX_DRIVER_DRIVER_H_
