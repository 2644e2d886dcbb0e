/*
 * The signal handlers only store a signal number in a sig_atomic_t flag, which the rest of the
 * program reads and clears through plain functions; nothing else runs in signal context.
 */
#include "platform/signals.h"

#include <signal.h>
#include <string.h>

#include <initializer_list>

namespace morvex::platform {
namespace {

volatile sig_atomic_t pending_signal = 0;

void RecordSignal(int signal_number) {
  // Only the first signal is kept: a SIGTERM after a SIGINT leaves 2 in place.
  if (pending_signal == 0) pending_signal = signal_number;
}

}  // namespace

void InstallTerminationHandlers() {
  struct sigaction action = {};
  action.sa_handler = RecordSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(signal_number, &action, nullptr);
  }
}

void IgnoreFileSizeLimit() { signal(SIGXFSZ, SIG_IGN); }

int PendingTerminationSignal() { return pending_signal; }

std::string SignalDescription(int signal_number) {
  const char* name = strsignal(signal_number);
  return std::to_string(signal_number) + " (" + (name != nullptr ? name : "unknown signal") + ")";
}

void ClearPendingTerminationSignal() { pending_signal = 0; }

}  // namespace morvex::platform
