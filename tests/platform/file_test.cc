/*
 * Tests File, ReadWholeFile and the locking rules on real files. Opening with a ShareMode gives
 * DOS-style sharing within and across processes: an exclusive holder keeps every other opener out
 * and is kept out by any holder, while readers and read-writers share. Byte-range locks from
 * LockRange wait up to a timeout, conflict between two File objects even in one process, and shut
 * out F_WRLCK and F_RDLCK record locks taken by other processes. They are shared for read-only
 * opens, and Close frees them. Other processes are driven through ChildProcess, whose lambda runs
 * in the child.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/system_error.h"
#include "testutil/child_process.h"
#include "testutil/classic_lock.h"
#include "testutil/temp_dir.h"

namespace morvex::platform {
namespace {

using morvex::testing::ChildProcess;
using morvex::testing::ClassicLock;
using morvex::testing::TempDir;

TEST(FileTest, ModeZeroNeedsTheFileAndTheOthersCreateIt) {
  TempDir dir;
  File file;
  // kRead opens only an existing file, reports kErrorNotFound otherwise, and leaves the object
  // closed.
  EXPECT_EQ(file.Open(dir / "missing", ShareMode::kRead), kErrorNotFound);
  EXPECT_FALSE(file.is_open());
  for (ShareMode mode : {ShareMode::kExclusive, ShareMode::kReadWrite}) {
    // The names end in the mode's numeric value so the two modes create distinct files.
    std::string name = "new" + std::to_string(static_cast<int>(mode));
    ASSERT_EQ(file.Open(dir / name, mode), kOk);
    EXPECT_TRUE(dir.Exists(name));
    EXPECT_EQ(dir.Read(name), "");
  }
}

TEST(FileTest, SharingModesWithinOneProcess) {
  struct Case {
    ShareMode held, second;
    int expected;
  };
  // Exclusive conflicts in both directions with every mode, including another exclusive open.
  // kRead and kReadWrite share freely.
  const Case cases[] = {
      {ShareMode::kExclusive, ShareMode::kRead, kErrorSharingViolation},
      {ShareMode::kExclusive, ShareMode::kReadWrite, kErrorSharingViolation},
      {ShareMode::kExclusive, ShareMode::kExclusive, kErrorSharingViolation},
      {ShareMode::kRead, ShareMode::kExclusive, kErrorSharingViolation},
      {ShareMode::kReadWrite, ShareMode::kExclusive, kErrorSharingViolation},
      {ShareMode::kRead, ShareMode::kRead, kOk},
      {ShareMode::kRead, ShareMode::kReadWrite, kOk},
      {ShareMode::kReadWrite, ShareMode::kReadWrite, kOk},
  };
  TempDir dir;
  std::string path = dir.Write("data", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.held)) + " then " +
                 std::to_string(static_cast<int>(c.second)));
    // The objects are declared inside the loop so each case starts from two fresh ones.
    File first, second;
    ASSERT_EQ(first.Open(path, c.held), kOk);
    EXPECT_EQ(second.Open(path, c.second), c.expected);
    EXPECT_EQ(second.is_open(), c.expected == kOk);
  }
}

TEST(FileTest, ExclusiveHolderInAnotherProcessKeepsEveryModeOut) {
  TempDir dir;
  std::string path = dir.Write("data", "x");
  {
    ChildProcess holder([&] {
      // The File is static so that it, and with it the exclusive open, outlives the lambda inside
      // the child.
      static File held;
      return held.Open(path, ShareMode::kExclusive) == kOk;
    });
    ASSERT_TRUE(holder.ready());
    for (ShareMode mode : {ShareMode::kRead, ShareMode::kReadWrite, ShareMode::kExclusive}) {
      File file;
      EXPECT_EQ(file.Open(path, mode), kErrorSharingViolation);
    }
  }
  // The holder is gone after its block, so the exclusive open now succeeds.
  File file;
  EXPECT_EQ(file.Open(path, ShareMode::kExclusive), kOk);
}

TEST(FileTest, ExclusiveOpenFailsWhileAnotherProcessReads) {
  TempDir dir;
  std::string path = dir.Write("data", "x");
  ChildProcess reader([&] {
    static File held;
    return held.Open(path, ShareMode::kRead) == kOk;
  });
  ASSERT_TRUE(reader.ready());
  File file;
  EXPECT_EQ(file.Open(path, ShareMode::kExclusive), kErrorSharingViolation);
  // A reader blocks only the exclusive mode; a read-write open still succeeds alongside it.
  EXPECT_EQ(file.Open(path, ShareMode::kReadWrite), kOk);
}

TEST(FileTest, DirectoryOrFifoWhereAFileIsExpectedFailsAtOnce) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "adir").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir / "afifo").c_str(), 0644), 0);
  for (ShareMode mode : {ShareMode::kRead, ShareMode::kReadWrite, ShareMode::kExclusive}) {
    File file;
    // A directory and a FIFO are refused with distinct errors in every mode, instead of opening
    // the FIFO or blocking on it.
    EXPECT_EQ(file.Open(dir / "adir", mode), kErrorIsDirectory);
    EXPECT_EQ(file.Open(dir / "afifo", mode), kErrorNotRegularFile);
    EXPECT_FALSE(file.is_open());
  }
  File file;
  EXPECT_EQ(file.OpenForReading(dir / "afifo"), kErrorNotRegularFile);
  // Writing a text file into a FIFO nobody reads must not hang either.
  EXPECT_NE(file.CreateTruncate(dir / "afifo"), kOk);
  // CreateTruncate refuses a directory with the same error as Open does.
  EXPECT_EQ(file.CreateTruncate(dir / "adir"), kErrorIsDirectory);
}

TEST(FileTest, DescriptorsAreCloseOnExec) {
  TempDir dir;
  File file;
  ASSERT_EQ(file.Open(dir / "data", ShareMode::kReadWrite), kOk);
  // FD_CLOEXEC closes the descriptor across exec, so programs started later do not inherit it. The
  // descriptor itself is left in blocking mode.
  EXPECT_TRUE(fcntl(file.fd(), F_GETFD) & FD_CLOEXEC);
  EXPECT_FALSE(fcntl(file.fd(), F_GETFL) & O_NONBLOCK);
}

TEST(FileTest, ReadWriteSeekSizeTruncate) {
  TempDir dir;
  File file;
  ASSERT_EQ(file.Open(dir / "data", ShareMode::kReadWrite), kOk);
  ASSERT_EQ(file.Write("hello world", 11), kOk);
  uint64_t value = 0;
  ASSERT_EQ(file.Position(&value), kOk);
  EXPECT_EQ(value, 11u);
  // WriteAt overwrites "world" with "WORLD" in place. The explicit Seek(0) then rewinds for the
  // sequential read.
  ASSERT_EQ(file.WriteAt(6, "WORLD", 5), kOk);
  ASSERT_EQ(file.Seek(0), kOk);
  char buffer[32];
  size_t got = 0;
  // The 32-byte buffer asks for more than the file holds, and got reports the 11 bytes actually
  // read.
  ASSERT_EQ(file.Read(buffer, sizeof buffer, &got), kOk);
  EXPECT_EQ(std::string(buffer, got), "hello WORLD");
  ASSERT_EQ(file.ReadAt(6, buffer, 3, &got), kOk);
  EXPECT_EQ(std::string(buffer, got), "WOR");
  ASSERT_EQ(file.Truncate(5), kOk);
  ASSERT_EQ(file.Size(&value), kOk);
  EXPECT_EQ(value, 5u);
  file.Close();
  EXPECT_EQ(dir.Read("data"), "hello");
}

TEST(FileTest, CreateTruncateAndAppend) {
  TempDir dir;
  std::string path = dir.Write("log", "old contents");
  File file;
  ASSERT_EQ(file.CreateTruncate(path), kOk);
  ASSERT_EQ(file.Write("one\n", 4), kOk);
  // OpenAppend reopens the file on the same object. Even after Seek(0), the write goes to the end,
  // after "one\n".
  ASSERT_EQ(file.OpenAppend(path), kOk);
  ASSERT_EQ(file.Seek(0), kOk);
  ASSERT_EQ(file.Write("two\n", 4), kOk);
  file.Close();
  EXPECT_EQ(dir.Read("log"), "one\ntwo\n");
  // A character device such as /dev/null is accepted by CreateTruncate, unlike the FIFO.
  EXPECT_EQ(file.CreateTruncate("/dev/null"), kOk);
}

TEST(FileTest, ShareLockOnAnAppendingFileKeepsExclusiveOpenersOut) {
  TempDir dir;
  std::string path = dir.Write("run.log", "line\n");
  File appender;
  ASSERT_EQ(appender.OpenAppend(path), kOk);
  // A share lock taken with no wait keeps exclusive openers out but still lets a reader in.
  ASSERT_EQ(appender.ShareLock(0), kOk);
  File cutter;
  EXPECT_EQ(cutter.Open(path, ShareMode::kExclusive), kErrorSharingViolation);
  File reader;
  EXPECT_EQ(reader.Open(path, ShareMode::kRead), kOk);
  appender.Close();
  reader.Close();
  ASSERT_EQ(cutter.Open(path, ShareMode::kExclusive), kOk);
  // While the exclusive holder lasts, the share lock waits, then gives up.
  ASSERT_EQ(appender.OpenAppend(path), kOk);
  // The argument is how long to wait. Here the wait ends in kErrorSharingViolation because cutter
  // still holds the file exclusively; once cutter closes, a no-wait lock succeeds.
  EXPECT_EQ(appender.ShareLock(50), kErrorSharingViolation);
  cutter.Close();
  EXPECT_EQ(appender.ShareLock(0), kOk);
}

TEST(FileTest, CreateExclusiveRefusesEveryExistingEntry) {
  TempDir dir;
  dir.Write("taken.tmp", "keep");
  std::string target = dir.Write("target", "untouched");
  ASSERT_EQ(symlink(target.c_str(), (dir / "link.tmp").c_str()), 0);
  ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "dangling.tmp").c_str()), 0);
  File file;
  EXPECT_EQ(file.CreateExclusive(dir / "taken.tmp"), kErrorExists);
  // A case variant of an existing name counts as existing, and so do a symbolic link and a
  // dangling one. The next two checks confirm that the link targets are neither created nor
  // written.
  EXPECT_EQ(file.CreateExclusive(dir / "TAKEN.TMP"), kErrorExists);
  EXPECT_EQ(file.CreateExclusive(dir / "link.tmp"), kErrorExists);
  EXPECT_EQ(file.CreateExclusive(dir / "dangling.tmp"), kErrorExists);
  EXPECT_FALSE(dir.Exists("nowhere"));
  EXPECT_EQ(dir.Read("target"), "untouched");
  ASSERT_EQ(file.CreateExclusive(dir / "fresh.tmp"), kOk);
  struct stat st;
  ASSERT_EQ(stat((dir / "fresh.tmp").c_str(), &st), 0);
  // New files are created with owner read and write permission only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(FileTest, LockRangeHeldByAnotherProcessTimesOut) {
  TempDir dir;
  std::string path = dir.Write("base.sqd", std::string(100, 'x'));
  ChildProcess holder([&] {
    static File held;
    return held.Open(path, ShareMode::kReadWrite) == kOk && held.LockRange(0, 1, 0) == kOk;
  });
  ASSERT_TRUE(holder.ready());
  File file;
  ASSERT_EQ(file.Open(path, ShareMode::kReadWrite), kOk);
  auto start = std::chrono::steady_clock::now();
  // The call waits for about the full 300 ms before giving up; the lower bound of 290 leaves 10 ms
  // of slack.
  EXPECT_EQ(file.LockRange(0, 1, 300), kErrorLockConflict);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(290));
  // Other bytes are free.
  EXPECT_EQ(file.LockRange(1, 10, 0), kOk);
  // Release ends the child's hold, after which byte 0 can be locked with no wait.
  holder.Release();
  EXPECT_EQ(file.LockRange(0, 1, 0), kOk);
}

TEST(FileTest, ReadWholeFileAndItsLimits) {
  TempDir dir;
  dir.Write("1.MSG", "contents");
  dir.Write("big", std::string(100, 'x'));
  mkdir((dir / "adir").c_str(), 0755);
  std::string bytes = "old";
  uint64_t size = 99;
  // The name is resolved in any case. bytes and size are preset so the checks show that both are
  // overwritten.
  EXPECT_EQ(ReadWholeFile(dir / "1.msg", 1000, &bytes, &size), kOk);
  EXPECT_EQ(bytes, "contents");
  EXPECT_EQ(size, 8u);
  // The limit is inclusive: 100 bytes fail with a limit of 99, which also clears bytes, and
  // succeed with a limit of 100.
  EXPECT_EQ(ReadWholeFile(dir / "big", 99, &bytes, &size), kErrorFileTooBig);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(ReadWholeFile(dir / "big", 100, &bytes, &size), kOk);
  EXPECT_EQ(ReadWholeFile(dir / "missing", 100, &bytes, &size), kErrorNotFound);
  EXPECT_EQ(ReadWholeFile(dir / "adir", 100, &bytes, &size), kErrorIsDirectory);
}

TEST(FileTest, ClassicRecordLocksAndOurLocksKeepEachOtherOut) {
  TempDir dir;
  std::string path = dir.Write("base.sqd", std::string(100, 'x'));
  {
    // ClassicLock asks for an F_WRLCK record lock on byte 0 in a child process.
    ChildProcess other_software([&] { return ClassicLock(path, F_WRLCK, 0, 1); });
    ASSERT_TRUE(other_software.ready());
    File file;
    ASSERT_EQ(file.Open(path, ShareMode::kReadWrite), kOk);
    EXPECT_EQ(file.LockRange(0, 1, 50), kErrorLockConflict);
  }
  File file;
  ASSERT_EQ(file.Open(path, ShareMode::kReadWrite), kOk);
  ASSERT_EQ(file.LockRange(0, 1, 0), kOk);
  // While our lock is held, the child can take neither a write nor a read record lock. LockRange
  // on a read-write file therefore excludes both.
  ChildProcess other_software([&] { return ClassicLock(path, F_WRLCK, 0, 1); });
  EXPECT_FALSE(other_software.ready());
  ChildProcess other_reader([&] { return ClassicLock(path, F_RDLCK, 0, 1); });
  EXPECT_FALSE(other_reader.ready());
}

TEST(FileTest, ReadOnlyFilesTakeSharedLocksThatStillKeepWritersOut) {
  TempDir dir;
  std::string path = dir.Write("files.bbs", "list");
  File reader1, reader2, writer;
  ASSERT_EQ(reader1.Open(path, ShareMode::kRead), kOk);
  ASSERT_EQ(reader2.Open(path, ShareMode::kRead), kOk);
  ASSERT_EQ(writer.Open(path, ShareMode::kReadWrite), kOk);
  // The two kRead files lock the same range together, so their locks are shared. The writer's lock
  // still conflicts until both readers unlock.
  EXPECT_EQ(reader1.LockRange(0, 0x7FFFFFFF, 0), kOk);
  EXPECT_EQ(reader2.LockRange(0, 0x7FFFFFFF, 0), kOk);
  EXPECT_EQ(writer.LockRange(0, 0x7FFFFFFF, 0), kErrorLockConflict);
  ASSERT_EQ(reader1.UnlockRange(0, 0x7FFFFFFF), kOk);
  ASSERT_EQ(reader2.UnlockRange(0, 0x7FFFFFFF), kOk);
  EXPECT_EQ(writer.LockRange(0, 0x7FFFFFFF, 0), kOk);
}

TEST(FileTest, ClosingReleasesTheLocks) {
  TempDir dir;
  std::string path = dir.Write("base.sqd", "x");
  File first, second;
  ASSERT_EQ(first.Open(path, ShareMode::kReadWrite), kOk);
  ASSERT_EQ(second.Open(path, ShareMode::kReadWrite), kOk);
  ASSERT_EQ(first.LockRange(0, 1, 0), kOk);
  // Two File objects in one process still conflict, so a lock belongs to the object that took it;
  // Close frees it.
  EXPECT_EQ(second.LockRange(0, 1, 0), kErrorLockConflict);
  first.Close();
  EXPECT_EQ(second.LockRange(0, 1, 0), kOk);
}

}  // namespace
}  // namespace morvex::platform
