// The main sequence of one run, in its fixed order.
#ifndef MORVEX_DRIVER_MAIN_SEQUENCE_H_
#define MORVEX_DRIVER_MAIN_SEQUENCE_H_

#include <functional>
#include <string>

#include "config/settings.h"

namespace morvex {

// What the main sequence runs. The program uses ProgramStages() (stages.h);
// tests put in their own.
struct Stages {
  std::function<void()> initialise_pointers;
  std::function<void()> soup_import;
  std::function<void()> message_filters;
  std::function<void()> file_filters;
  std::function<void()> soup_export;
  // Runs RUNATSTARTUP and RUNATEND.
  std::function<void(const std::string& command)> run_command;
};

// With INITPTR only the pointer initialisation runs. Otherwise: RUNATSTARTUP
// (when set); SOUP import (SOUPIMPORTPATH set and not NOSOUPIN); message
// filters (not NOMSGFLT); file filters (not NOFILEFLT); SOUP export
// (SOUPEXPORTPATH set and not NOSOUPOUT); RUNATEND (when set). Before and
// after every step a termination signal that has arrived ends the run
// (CheckForTermination).
void RunMainSequence(const Settings& settings, const Stages& stages);

// Runs a configured command through the command interpreter (COMSPEC, else
// /bin/sh, as `interpreter -c COMMAND`, the command one argument) and waits
// for it. Neither a failed start nor the command's exit code is examined or
// reported.
void RunConfiguredCommand(const std::string& command);

}  // namespace morvex

#endif  // MORVEX_DRIVER_MAIN_SEQUENCE_H_
