/*
 * Adjusts the running process's scheduling, open-descriptor limit and SIGPIPE handling, each
 * through one or two system calls.
 */
#include "platform/process_settings.h"

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>

#include "platform/system_error.h"

namespace morvex::platform {

int SetIdlePriority() {
  int error = kOk;
  // SCHED_IDLE accepts only priority 0, which the zeroed parameters give.
  struct sched_param parameters = {};
  if (sched_setscheduler(0, SCHED_IDLE, &parameters) != 0) error = errno;
  if (setpriority(PRIO_PROCESS, 0, 19) != 0 && error == kOk) error = errno;
  return error;
}

int RaiseOpenFileLimit(int minimum) {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return errno;
  rlim_t wanted = static_cast<rlim_t>(minimum);
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted) return kOk;
  struct rlimit raised = limit;
  raised.rlim_cur = wanted;
  // Example: with soft 1024, hard 4096 and minimum 8192 the hard limit is raised as well; without
  // privilege that fails, the fallback sets soft 4096, and the first errno is still returned.
  if (raised.rlim_max != RLIM_INFINITY && raised.rlim_max < wanted) raised.rlim_max = wanted;
  if (setrlimit(RLIMIT_NOFILE, &raised) == 0) return kOk;
  int error = errno;
  // Without the privilege to raise the hard limit, go as far as it allows.
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  return error;
}

void IgnoreBrokenPipe() { signal(SIGPIPE, SIG_IGN); }

}  // namespace morvex::platform
