/*
 * Starts programs through SpawnAndWait and checks what it reports: the exit status, including 128
 * plus the signal number for a program ended by a signal, the error code when the start fails,
 * replacement of the environment, PATH lookup for bare names, and that started programs get no
 * inherited descriptors and default signal actions. Most cases go through RunShell, which runs a
 * script with /bin/sh -c and fails the test if the start itself reports an error.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/process_settings.h"
#include "platform/signals.h"
#include "platform/system_error.h"
#include "testutil/temp_dir.h"

namespace morvex::platform {
namespace {

using morvex::testing::TempDir;

int RunShell(const std::string& script, const std::vector<std::string>* envp = nullptr) {
  // The -2 start value differs from the -1 a failed start gives and from any exit code, so a call
  // that never writes the status stands out.
  int status = -2;
  int error = SpawnAndWait("/bin/sh", {"sh", "-c", script}, envp, &status);
  EXPECT_EQ(error, kOk) << script;
  return status;
}

TEST(ProcessTest, ReportsTheExitCode) {
  EXPECT_EQ(RunShell("exit 0"), 0);
  EXPECT_EQ(RunShell("exit 3"), 3);
  // The shell kills itself, so the reported status is 128 + SIGTERM rather than an exit code.
  EXPECT_EQ(RunShell("kill -s TERM $$"), 128 + SIGTERM);
}

TEST(ProcessTest, GivenEnvironmentReplacesTheInheritedOne) {
  setenv("MORVEX_INHERITED", "yes", 1);
  // When envp is given, the child sees only these entries, so the inherited variable set above
  // must be empty in the first script and present in the second.
  std::vector<std::string> envp = {"MSGFROM=Joe Sysop", "lower=kept"};
  EXPECT_EQ(RunShell("test \"$MSGFROM\" = 'Joe Sysop' && test \"$lower\" = kept && "
                     "test -z \"$MORVEX_INHERITED\"",
                     &envp),
            0);
  EXPECT_EQ(RunShell("test \"$MORVEX_INHERITED\" = yes"), 0);
  unsetenv("MORVEX_INHERITED");
}

TEST(ProcessTest, FailedStartGivesTheErrorAndNoStatus) {
  TempDir dir;
  int status = 0;
  // A start that fails returns the error and sets the status to -1.
  EXPECT_EQ(SpawnAndWait(dir / "no-such-program", {"x"}, nullptr, &status), kErrorNotFound);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(SpawnAndWait("no-such-program-on-the-path", {"x"}, nullptr, &status), kErrorNotFound);
  std::string not_executable = dir.Write("script", "exit 0\n");
  // A file that exists but is not executable gives EACCES, not the not-found error.
  EXPECT_EQ(SpawnAndWait(not_executable, {"script"}, nullptr, &status), EACCES);
}

TEST(ProcessTest, ArgumentsTooBigAreNamed) {
  // A single 200,000-byte environment entry is expected to make the start fail with the
  // argument-list error, which formats as "Argument list too long".
  std::vector<std::string> envp = {"MSGBODY=" + std::string(200000, 'x')};
  EXPECT_EQ(SpawnAndWait("/bin/true", {"true"}, &envp), kErrorArgumentListTooBig);
}

TEST(ProcessTest, ProgramNameWithoutSlashIsSearchedAlongPath) {
  int status = -2;
  EXPECT_EQ(SpawnAndWait("sh", {"sh", "-c", "exit 7"}, nullptr, &status), kOk);
  EXPECT_EQ(status, 7);
}

TEST(ProcessTest, StartedProgramsGetNoDescriptorsAndDefaultSignals) {
  TempDir dir;
  File file;
  ASSERT_EQ(file.Open(dir / "data", ShareMode::kExclusive), kOk);
  // test -e exits 1 when the path is missing, so a status of 1 means the open file's descriptor
  // was not passed to the child.
  EXPECT_EQ(RunShell("test -e /proc/self/fd/" + std::to_string(file.fd())), 1);

  struct sigaction old_pipe_action, old_size_action;
  sigaction(SIGPIPE, nullptr, &old_pipe_action);
  sigaction(SIGXFSZ, nullptr, &old_size_action);
  IgnoreBrokenPipe();
  IgnoreFileSizeLimit();
  // With either still ignored, the shell would survive its own signal.
  EXPECT_EQ(RunShell("kill -s PIPE $$; exit 0"), 128 + SIGPIPE);
  EXPECT_EQ(RunShell("kill -s XFSZ $$; exit 0"), 128 + SIGXFSZ);
  sigaction(SIGPIPE, &old_pipe_action, nullptr);
  sigaction(SIGXFSZ, &old_size_action, nullptr);
}

}  // namespace
}  // namespace morvex::platform
