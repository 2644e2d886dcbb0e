/*
 * Ends a run early when a termination signal is pending or an unexpected fault occurs, reporting
 * first and then calling EndRun.
 */
#include "config/run_end.h"

#include <string>

#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "platform/console.h"
#include "platform/signals.h"
#include "support/exit_status.h"

namespace morvex {

void CheckForTermination() {
  int signal_number = platform::PendingTerminationSignal();
  // Zero means no termination signal has been recorded, so the stage carries on.
  if (signal_number == 0) return;
  ReportError(g.config_location,
              MessageText(kMsgEndedBySignal, platform::SignalDescription(signal_number)));
  EndRun(ExitCodeForSignal(signal_number));
}

// For example, SIGTERM (15) gives 143.
int ExitCodeForSignal(int signal_number) { return 128 + signal_number; }

void ReportUnexpectedFault(std::string_view description) noexcept {
  try {
    ReportError(g.config_location, MessageText(kMsgUnexpectedFault, description));
  } catch (...) {
    platform::WriteStderr(description);
    platform::WriteStderr("\n");
  }
}

void EndRunUnexpected(std::string_view description) {
  ReportUnexpectedFault(description);
  EndRun(kExitUnexpected);
}

}  // namespace morvex
