/*
 * Exercises ReplaceFile when it must rewrite the target in place. Every file creation in the
 * directory is made to fail, so no temporary copy can be used. One test has a child process hold a
 * read lock: the call gives up with kErrorLockConflict after lock_wait_ms and succeeds once the
 * lock is gone. The other injects a failure into the write, truncate or sync step and expects the
 * old contents to be put back.
 */
#include "support/replace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/file_change_hook.h"
#include "platform/system_error.h"
#include "testutil/child_process.h"
#include "testutil/classic_lock.h"
#include "testutil/file_change_recorder.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

using platform::FileChangeKind;

// Both tests use these options; the 100 ms lock wait keeps the conflict case short.
ReplaceOptions InPlace() {
  ReplaceOptions options;
  options.rewrite_in_place = true;
  options.lock_wait_ms = 100;
  return options;
}

TEST(ReplaceFileTest, ARewriteInPlaceWaitsForTheLockOfAnotherProgram) {
  TempDir dir;
  const std::string name = dir.Write("areas.lst", "OLD\n");
  FileChangeRecorder recorder;
  recorder.FailEvery(FileChangeKind::kCreate, dir.path(), EACCES);  // no temporary file
  {
    // The child holds a classic read lock over the whole file (start 0, length 0) until the block
    // ends and the ChildProcess is destroyed.
    ChildProcess tosser([&] { return ClassicLock(name, F_RDLCK, 0, 0); });
    ASSERT_TRUE(tosser.ready());
    EXPECT_EQ(ReplaceFile(name, "NEW\n", InPlace()), platform::kErrorLockConflict);
    EXPECT_EQ(dir.Read("areas.lst"), "OLD\n");
  }
  // With the child gone, the same call gets the lock and rewrites the file.
  EXPECT_EQ(ReplaceFile(name, "NEW\n", InPlace()), 0);
  EXPECT_EQ(dir.Read("areas.lst"), "NEW\n");
}

TEST(ReplaceFileTest, AFailedRewriteInPlacePutsTheOldContentsBack) {
  struct Case {
    const char* name;
    std::string bytes;
    FileChangeKind failing;
    int error;
  } cases[] = {
      {"the disk fills up part-way", "0123456789ABCDEF", FileChangeKind::kWrite, ENOSPC},
      {"the shorter file cannot be cut", "ab", FileChangeKind::kTruncate, EIO},
      {"the flush to the disk fails", "0123456789ABCDEF", FileChangeKind::kSync, EIO},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string name = dir.Write("areas.lst", "OLD TEXT\n");
    FileChangeRecorder recorder;
    recorder.FailEvery(FileChangeKind::kCreate, dir.path(), EACCES);
    // The first operation of the chosen kind fails with the case's error. "ab" is shorter than the
    // 9-byte "OLD TEXT\n", so only that case has to cut the file and reach the truncate step.
    recorder.FailAt(c.failing, 1, c.error, /*bytes_first=*/4);
    EXPECT_EQ(ReplaceFile(name, c.bytes, InPlace()), c.error) << c.name;
    EXPECT_EQ(dir.Read("areas.lst"), "OLD TEXT\n") << c.name;
  }
}

}  // namespace
}  // namespace morvex::testing
