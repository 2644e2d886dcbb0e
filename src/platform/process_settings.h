// Settings of the Morvex process itself.
#ifndef MORVEX_PLATFORM_PROCESS_SETTINGS_H_
#define MORVEX_PLATFORM_PROCESS_SETTINGS_H_

namespace morvex::platform {

// Switches the process to the idle scheduling class (SCHED_IDLE) and the
// lowest priority (nice 19); programs it starts inherit both. Returns 0 or
// the errno value of the first step that failed (the other is still tried).
int SetIdlePriority();

// Raises the limit of open descriptors to at least `minimum` when it is
// lower (never lowers it). Returns 0 or an errno value.
int RaiseOpenFileLimit(int minimum);

// Ignores SIGPIPE, so a write to a closed pipe fails with EPIPE instead of
// ending the program.
void IgnoreBrokenPipe();

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_PROCESS_SETTINGS_H_
