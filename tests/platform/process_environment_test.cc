// The small process-wide services: errors, environment, signals, limits and
// memory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/environment.h"
#include "platform/memory.h"
#include "platform/process_settings.h"
#include "platform/signals.h"
#include "platform/system_error.h"
#include "testutil/child_process.h"

namespace morvex::platform {
namespace {

TEST(SystemErrorTest, FormatsNumberAndDescription) {
  EXPECT_EQ(FormatSystemError(kErrorNotFound), "2 (No such file or directory)");
  EXPECT_EQ(FormatSystemError(kErrorArgumentListTooBig), "7 (Argument list too long)");
}

TEST(EnvironmentTest, GetsVariablesAndTheWholeEnvironment) {
  // The value itself holds '=' and '@'. The whole-environment check below expects the entry as the
  // name, one '=', then this value unchanged, and the lower-case name shows that names keep their
  // case.
  setenv("MORVEX_TEST_VAR", "value=with@signs", 1);
  setenv("morvex_empty", "", 1);
  EXPECT_EQ(GetEnvironmentVariable("MORVEX_TEST_VAR"), "value=with@signs");
  EXPECT_EQ(GetEnvironmentVariable("morvex_empty"), "");
  // An unset variable gives nullopt, while a variable set to an empty value gives an empty string,
  // so callers can tell the two apart.
  EXPECT_EQ(GetEnvironmentVariable("MORVEX_NOT_SET"), std::nullopt);
  auto all = InheritedEnvironment();
  EXPECT_NE(std::find(all.begin(), all.end(), "MORVEX_TEST_VAR=value=with@signs"), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), "morvex_empty="), all.end());
  unsetenv("MORVEX_TEST_VAR");
  unsetenv("morvex_empty");
}

TEST(SignalsTest, HandlersOnlyRecordTheSignal) {
  struct sigaction saved[3];
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  // The current actions of all three signals are saved here and put back at the end, so the
  // handlers installed by the test do not stay in place for later tests.
  for (int i = 0; i < 3; ++i) sigaction(signals[i], nullptr, &saved[i]);
  InstallTerminationHandlers();
  // Clearing first makes the check below start from zero, whatever an earlier test may have
  // recorded.
  ClearPendingTerminationSignal();
  EXPECT_EQ(PendingTerminationSignal(), 0);
  // The process keeps running after both raises, which shows the installed handlers only record
  // the signal and do not end the process.
  raise(SIGTERM);
  raise(SIGINT);
  EXPECT_EQ(PendingTerminationSignal(), SIGTERM);  // the first one counts
  ClearPendingTerminationSignal();
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &saved[i], nullptr);
}

TEST(ProcessSettingsTest, OpenFileLimitIsRaisedButNeverLowered) {
  // The lambda returns false at the first step that does not behave as expected. With the soft
  // limit at 20, asking for 30 must set exactly 30, and asking for 10 afterwards must leave it at
  // 30.
  morvex::testing::ChildProcess child([] {
    struct rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 20;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (RaiseOpenFileLimit(30) != kOk) return false;
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur != 30) return false;
    if (RaiseOpenFileLimit(10) != kOk) return false;
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur == 30;
  });
  EXPECT_TRUE(child.ready());
}

TEST(ProcessSettingsTest, IdlePriority) {
  morvex::testing::ChildProcess child([] {
    // SetIdlePriority is expected to set both the SCHED_IDLE policy and a nice value of 19.
    return SetIdlePriority() == kOk && sched_getscheduler(0) == SCHED_IDLE &&
           getpriority(PRIO_PROCESS, 0) == 19;
  });
  EXPECT_TRUE(child.ready());
}

// AvailableMemoryBytes must report a positive byte count.
TEST(MemoryTest, AvailableMemoryIsKnownOnLinux) { EXPECT_GT(AvailableMemoryBytes(), 0); }

}  // namespace
}  // namespace morvex::platform
