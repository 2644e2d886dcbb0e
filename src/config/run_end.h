// The ways a run ends before its normal end, besides a fatal report
// (FatalError, log.h): a termination signal and an unexpected fault.
//
// All of them throw RunEnd (support/exit_status.h), so that one path in the
// driver unwinds the stages, releases every message base by destroying the
// lists, and only then writes the end-of-run log line.
#ifndef MORVEX_CONFIG_RUN_END_H_
#define MORVEX_CONFIG_RUN_END_H_

#include <string_view>

namespace morvex {

// Ends the run when SIGINT, SIGTERM or SIGHUP has arrived since the start:
// ReportError(ConfigLocation, message 206 with the signal), then
// EndRun(ExitCodeForSignal(signal)). The signal handlers only record the
// signal, so stages call this at safe points: between two messages, two
// files, two stages; never in the middle of writing a base.
void CheckForTermination();

// The exit code of a run ended by a signal: 128 + the signal number, as a
// shell reports a program killed by it (130 for SIGINT, 143 for SIGTERM).
int ExitCodeForSignal(int signal_number);

// Reports an unexpected fault: ReportError(ConfigLocation, message 209 with
// the description). Never throws: when even the report fails (no memory), the
// bare description goes to standard error.
void ReportUnexpectedFault(std::string_view description) noexcept;

// Reports an unexpected fault and ends the run with exit code 216.
[[noreturn]] void EndRunUnexpected(std::string_view description);

}  // namespace morvex

#endif  // MORVEX_CONFIG_RUN_END_H_
