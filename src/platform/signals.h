// Termination signals (SIGINT, SIGTERM, SIGHUP), and the file-size limit
// signal (SIGXFSZ).
//
// Morvex must not stop in the middle of writing a message base, so the
// handlers only record the signal; the program looks at
// PendingTerminationSignal() at safe points and ends the run cleanly there.
#ifndef MORVEX_PLATFORM_SIGNALS_H_
#define MORVEX_PLATFORM_SIGNALS_H_

#include <string>

namespace morvex::platform {

// Installs the recording handlers. System calls interrupted by one of these
// signals are restarted where the system allows it.
void InstallTerminationHandlers();

// Ignores SIGXFSZ, so that a write past the file-size limit (ulimit -f)
// fails with EFBIG, an ordinary write error, instead of ending the program
// in the middle of writing a message base. Programs Morvex starts get the
// default action back.
void IgnoreFileSizeLimit();

// The number of the first termination signal received since the handlers
// were installed, 0 when none.
int PendingTerminationSignal();

// A signal as reports show it: "15 (Terminated)".
std::string SignalDescription(int signal_number);

// Forgets a received signal (for tests).
void ClearPendingTerminationSignal();

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_SIGNALS_H_
