/*
 * Checks FaultInjector as a file-change hook. It counts each announced change, with Sync not
 * counted, and from the numbered change on it acts out the chosen fault. For kNoSpace, a later
 * write that would grow its file fails with ENOSPC after putting down only what fits in the
 * current size, while other changes go on. For kKill, the process dies by SIGKILL before that
 * change; this is checked in a forked child.
 */
#include "platform/fault_injection.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file.h"
#include "platform/file_system.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

using platform::FaultInjector;
using platform::FaultKind;

TEST(FaultInjectorTest, TheDiskStaysFullFromTheOperationAskedOn) {
  TempDir dir;
  dir.Write("old", "0123456789");
  // The numbers at the ends of the lines below count the changes the injector sees. The third is
  // the first to find the disk full.
  FaultInjector injector(3, FaultKind::kNoSpace);
  platform::ScopedFileChangeHook hook(&injector);

  platform::File file;
  ASSERT_EQ(file.CreateTruncate(dir / "new"), 0);  // 1
  ASSERT_EQ(file.Write("abc", 3), 0);              // 2
  ASSERT_EQ(file.Sync(), 0);                       // not counted
  EXPECT_EQ(file.Write("def", 3), ENOSPC);         // 3: nothing written
  EXPECT_EQ(dir.Read("new"), "abc");

  // From now on a write that would make its file larger puts down what
  // fits within the file's size; anything else goes on.
  ASSERT_EQ(file.OpenForUpdate(dir / "old"), 0);
  // Opening an existing file for update is not counted. This write stays within the file's ten
  // bytes and so goes on.
  EXPECT_EQ(file.WriteAt(0, "XY", 2), 0);         // 4
  // The file is 10 bytes long, so of "ABCD" at offset 8 only "AB" fits, giving "XY234567AB".
  EXPECT_EQ(file.WriteAt(8, "ABCD", 4), ENOSPC);  // 5
  EXPECT_EQ(dir.Read("old"), "XY234567AB");
  EXPECT_EQ(file.Truncate(5), 0);  // 6
  file.Close();
  EXPECT_EQ(dir.Read("old"), "XY234");
  EXPECT_EQ(platform::RenameFile(dir / "old", dir / "renamed"), 0);  // 7
  EXPECT_EQ(injector.count(), 7u);
}

TEST(FaultInjectorTest, AKillEndsTheProcessBeforeTheOperationAsked) {
  TempDir dir;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // In the child, change 1 creates the file and change 2, the write, kills the process first.
    // The file therefore exists but is empty, and _exit, which skips exit handlers in the forked
    // child, is never reached.
    FaultInjector injector(2, FaultKind::kKill);
    platform::SetFileChangeHook(&injector);
    platform::File file;
    if (file.CreateTruncate(dir / "file") == 0) file.Write("lost", 4);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_TRUE(dir.Exists("file"));
  EXPECT_EQ(dir.Read("file"), "");
}

}  // namespace
}  // namespace morvex::testing
