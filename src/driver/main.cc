// Morvex: one batch pass over a FidoNet system's message and file areas.
#include <exception>
#include <string>
#include <vector>

#include "config/log.h"
#include "config/run_end.h"
#include "driver/config_hooks.h"
#include "driver/driver.h"
#include "driver/stages.h"
#include "platform/fault_injection.h"
#include "platform/process_settings.h"
#include "platform/signals.h"
#include "support/exit_status.h"

int main(int argc, char** argv) {
  using namespace morvex;
  // Before anything else: from now on a signal only marks the run for its end.
  platform::IgnoreBrokenPipe();
  platform::IgnoreFileSizeLimit();
  platform::InstallTerminationHandlers();
  // The crash tests' seam; nothing is installed unless they ask for it.
  platform::InstallFaultInjectionFromEnvironment();
  std::vector<std::string> args(argv, argv + argc);
  int exit_code = kExitNormal;
  try {
    // When the log cannot be opened, message 8 has been shown and nothing
    // else runs.
    if (StartUp(args) != 0) return kExitFatal;
    exit_code = RunDriver(args, ProgramConfigHooks(), ProgramStages());
  } catch (const RunEnd& end) {
    exit_code = end.exit_code;
  } catch (const std::exception& fault) {
    ReportUnexpectedFault(fault.what());
    exit_code = kExitUnexpected;
  } catch (...) {
    ReportUnexpectedFault("unknown exception");
    exit_code = kExitUnexpected;
  }
  EndOfRun();
  return exit_code;
}
