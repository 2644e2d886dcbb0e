/*
 * Tests SharedFile, a file opened in one of three share modes. It offers whole-file and range
 * locks, block and positioned I/O, and ReadLine, which splits CR LF, LF or CR lines into pieces of
 * at most a given capacity. Every operation sets the process-wide FileError(), and each object
 * also keeps its own error(). ChildProcess holds opens or locks from a second process, and
 * ClassicLock takes classic fcntl locks there. A failed open leaves handle() at -1 and Eof() true,
 * so a reading loop ends at once.
 */
#include "support/shared_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/system_error.h"
#include "testutil/child_process.h"
#include "testutil/classic_lock.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

using morvex::testing::ChildProcess;
using morvex::testing::ClassicLock;
using morvex::testing::TempDir;

// Reads lines until Eof, stopping after 1000 lines so that a file whose Eof never becomes true
// cannot hang the test.
std::vector<std::string> ReadAllLines(const std::string& path, size_t capacity) {
  SharedFile file(path, kSharedRead);
  std::vector<std::string> lines;
  while (!file.Eof() && lines.size() < 1000) lines.push_back(file.ReadLine(capacity));
  return lines;
}

// Read mode on a missing file fails with kErrorNotFound and reads nothing, while read-write mode
// creates the file empty.
TEST(SharedFileTest, ModeZeroOnAMissingFileFailsAndModeTwoCreatesIt) {
  TempDir dir;
  SharedFile missing(dir / "base.sqd", kSharedRead);
  EXPECT_EQ(missing.handle(), -1);
  EXPECT_EQ(FileError(), platform::kErrorNotFound);
  EXPECT_TRUE(missing.Eof());
  EXPECT_EQ(missing.ReadLine(255), "");

  SharedFile created(dir / "base.sqd", kSharedReadWrite);
  EXPECT_NE(created.handle(), -1);
  EXPECT_EQ(FileError(), 0);
  EXPECT_EQ(created.Size(), 0);
  EXPECT_TRUE(dir.Exists("base.sqd"));
}

// An exclusive open shuts out all three modes. Within one process the error is exactly
// kErrorSharingViolation, and from another process only IsSharingViolation is checked.
TEST(SharedFileTest, ModeOneKeepsEveryOtherOpenOut) {
  TempDir dir;
  std::string path = dir.Write("lastread", "");
  {
    SharedFile holder(path, kSharedExclusive);
    ASSERT_NE(holder.handle(), -1);
    for (int mode : {kSharedRead, kSharedExclusive, kSharedReadWrite}) {
      SharedFile second(path, mode);
      EXPECT_EQ(second.handle(), -1) << "mode " << mode;
      EXPECT_EQ(FileError(), platform::kErrorSharingViolation);
    }
  }
  {
    ChildProcess other([&] {
      // The holder is static so that it stays open in the child after the lambda returns.
      static SharedFile holder(path, kSharedExclusive);
      return holder.handle() != -1;
    });
    ASSERT_TRUE(other.ready());
    for (int mode : {kSharedRead, kSharedExclusive, kSharedReadWrite}) {
      SharedFile second(path, mode);
      EXPECT_EQ(second.handle(), -1) << "mode " << mode;
      EXPECT_TRUE(platform::IsSharingViolation(FileError()));
    }
  }
  // Once both holders are closed, an exclusive open succeeds again.
  SharedFile after(path, kSharedExclusive);
  EXPECT_NE(after.handle(), -1);
}

// A directory and a FIFO fail the open in every mode with a non-zero error, and reading them
// yields no lines.
TEST(SharedFileTest, DirectoryOrFifoWhereAFileIsExpectedFailsTheOpen) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "Files.BBS").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir / "Areas").c_str(), 0644), 0);
  for (const char* name : {"Files.BBS", "Areas"}) {
    for (int mode : {kSharedRead, kSharedExclusive, kSharedReadWrite}) {
      SharedFile file(dir / name, mode);
      EXPECT_EQ(file.handle(), -1) << name << " mode " << mode;
      EXPECT_NE(FileError(), 0);
      EXPECT_TRUE(file.Eof());
    }
    EXPECT_TRUE(ReadAllLines(dir / name, 255).empty());
  }
}

TEST(SharedFileTest, LockFileTwiceMakesOneSystemLock) {
  TempDir dir;
  std::string path = dir.Write("files.bbs", "list");
  SharedFile file(path, kSharedReadWrite);
  // A second LockFile only raises lock_count; the probe sees a single write lock.
  ASSERT_TRUE(file.LockFile(0));
  ASSERT_TRUE(file.LockFile(0));
  EXPECT_EQ(file.lock_count(), 2);

  int probe = open(path.c_str(), O_RDWR);
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_len = 0;
  // Open-file-description locks report conflicts even with locks held in the same process, which a
  // classic F_GETLK would not. That is why the probe can see this file's own lock.
  ASSERT_EQ(fcntl(probe, F_OFD_GETLK, &lock), 0);
  EXPECT_EQ(lock.l_type, F_WRLCK);
  EXPECT_EQ(lock.l_start, 0);
  // The lock starts at 0 with a fixed length of 0x7FFFFFFF rather than 0, so it does not reach "to
  // the end of the file".
  EXPECT_EQ(lock.l_len, 0x7FFFFFFF);
  close(probe);
}

// An exclusive open already keeps every other open out, so LockFile here only counts and the probe
// finds F_UNLCK.
TEST(SharedFileTest, LockFileOnAnExclusiveFileNeedsNoSystemLock) {
  TempDir dir;
  std::string path = dir.Write("lastread", "");
  SharedFile file(path, kSharedExclusive);
  ASSERT_TRUE(file.LockFile(0));
  EXPECT_EQ(file.lock_count(), 1);
  int probe = open(path.c_str(), O_RDWR);
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(probe, F_OFD_GETLK, &lock), 0);
  EXPECT_EQ(lock.l_type, F_UNLCK);
  close(probe);
}

TEST(SharedFileTest, LockRangeHeldByAnotherProcessFailsAfterTheTimeOut) {
  TempDir dir;
  std::string path = dir.Write("area.sqd", std::string(256, '\0'));
  ChildProcess other([&] {
    static SharedFile holder(path, kSharedReadWrite);
    return holder.LockRange(0, 0, 1);
  });
  ASSERT_TRUE(other.ready());
  SharedFile file(path, kSharedReadWrite);
  auto start = std::chrono::steady_clock::now();
  // The call takes a wait in milliseconds, then an offset and a length. It must wait about the 250
  // ms before failing; the check allows 240 ms.
  EXPECT_FALSE(file.LockRange(250, 0, 1));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(240));
  EXPECT_TRUE(platform::IsLockConflict(FileError()));
  // Release lets the child drop its lock, so the same request now succeeds.
  other.Release();
  EXPECT_TRUE(file.LockRange(250, 0, 1));
  EXPECT_TRUE(file.UnlockRange(0, 1));
}

TEST(SharedFileTest, ClassicFcntlLockOfOtherSoftwareBlocksLockRange) {
  TempDir dir;
  std::string path = dir.Write("area.sqd", std::string(256, '\0'));
  ChildProcess other_tosser([&] {
    return ClassicLock(path, F_WRLCK, 0, 1);
  });
  ASSERT_TRUE(other_tosser.ready());
  SharedFile file(path, kSharedReadWrite);
  // The other process's classic write lock on byte 0 blocks this range. The range starting at byte
  // 1, which does not overlap, is still granted.
  EXPECT_FALSE(file.LockRange(50, 0, 1));
  EXPECT_TRUE(file.LockRange(0, 1, 10));
}

TEST(SharedFileTest, BlockReadsAndWrites) {
  TempDir dir;
  SharedFile file(dir / "data", kSharedReadWrite);
  ASSERT_TRUE(file.Write("0123456789", 10));
  EXPECT_EQ(file.Position(), 10);
  EXPECT_TRUE(file.Eof());
  ASSERT_TRUE(file.Seek(4));
  EXPECT_FALSE(file.Eof());
  char buffer[16];
  ASSERT_TRUE(file.ReadExact(buffer, 3));
  EXPECT_EQ(std::string(buffer, 3), "456");
  // ReadExact fails with kFileErrorEndOfFile when fewer bytes are left, yet it still consumes
  // them. The next Read therefore starts at 10 and finds nothing.
  EXPECT_FALSE(file.ReadExact(buffer, 5));  // only 3 left
  EXPECT_EQ(FileError(), kFileErrorEndOfFile);
  size_t count = 99;
  EXPECT_FALSE(file.Read(buffer, sizeof buffer, &count));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(FileError(), kFileErrorEndOfFile);
  ASSERT_TRUE(file.Seek(8));
  // A short read of 2 out of 16 bytes is not a failure for Read, and it clears the error.
  ASSERT_TRUE(file.Read(buffer, sizeof buffer, &count));
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(FileError(), 0);
  ASSERT_TRUE(file.Seek(5));
  // Truncate cuts the file at the current position: size 5, position unchanged.
  ASSERT_TRUE(file.Truncate());
  EXPECT_EQ(file.Size(), 5);
  EXPECT_EQ(file.Position(), 5);
  EXPECT_FALSE(file.Seek(-1));
}

TEST(SharedFileTest, ReadLine) {
  struct Case {
    const char* label;
    std::string content;
    size_t capacity;
    std::vector<std::string> lines;
  };
  const std::string long_line(300, 'x');
  const std::string block_line(65535, 'y');
  // The cases cover several rules. CR LF, LF and a lone CR each end one line. A Ctrl-Z (\x1a) is
  // dropped only as a run at the very end of the file. A line longer than the capacity comes back
  // in capacity-sized pieces. A line end right after a full piece is consumed with it, so no empty
  // line follows. The 65535- and 70000-character cases place a CR, a CR LF pair or a whole line
  // across the read-ahead boundary named in their labels.
  const Case cases[] = {
      {"mixed line ends and end mark", "a\r\nb\nc\rd\x1a", 255, {"a", "b", "c", "d"}},
      {"long line in pieces", long_line, 255, {long_line.substr(0, 255), long_line.substr(255)}},
      {"long line then more",
       long_line + "\r\nz",
       255,
       {long_line.substr(0, 255), long_line.substr(255), "z"}},
      {"line of exactly the capacity", "abc\r\ndef\n", 3, {"abc", "def"}},
      {"empty lines", "\r\n\n\r", 255, {"", "", ""}},
      {"end marks only at the end",
       "a\x1a"
       "b\x1a\x1a",
       255,
       {"a\x1a"
        "b"}},
      {"empty file", "", 255, {}},
      {"CR LF split by the read-ahead", block_line + "\r\nz", 70000, {block_line, "z"}},
      {"CR at the end of the read-ahead",
       std::string(65535, 'q') + "\rz",
       70000,
       {std::string(65535, 'q'), "z"}},
      {"line longer than the read-ahead",
       std::string(70000, 'w') + "\n",
       100000,
       {std::string(70000, 'w')}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string path = dir.Write("packet", c.content);
    EXPECT_EQ(ReadAllLines(path, c.capacity), c.lines) << c.label;
  }
}

TEST(SharedFileTest, LineCutTellsAPieceFromAWholeLine) {
  // A piece of exactly the capacity is either a whole line or the start of a
  // longer one; only line_cut() tells which.
  TempDir dir;
  SharedFile file(dir.Write("list", "abcdef\nabc\nab\nabcd"), kSharedRead);
  struct Step {
    const char* text;
    bool cut;
  };
  // "abcdef" with capacity 3 gives the cut piece "abc" and then the whole "def". "abc" and "ab"
  // are whole lines. The final "abcd" has no line end and comes back as the cut "abc" plus the
  // whole "d".
  const Step steps[] = {{"abc", true}, {"def", false}, {"abc", false},
                        {"ab", false}, {"abc", true},  {"d", false}};
  for (const Step& step : steps) {
    EXPECT_EQ(file.ReadLine(3), step.text);
    EXPECT_EQ(file.line_cut(), step.cut) << step.text;
  }
  EXPECT_TRUE(file.Eof());
}

TEST(SharedFileTest, ReadErrorEndsTheReadingLoop) {
  // Reading address 0 of the process's own memory fails with EIO.
  SharedFile file("/proc/self/mem", kSharedRead);
  ASSERT_NE(file.handle(), -1);
  ASSERT_TRUE(file.Seek(0));
  // The failed read returns an empty line with EIO and turns Eof() true, and later calls stay
  // empty.
  EXPECT_EQ(file.ReadLine(255), "");
  EXPECT_EQ(FileError(), EIO);
  EXPECT_TRUE(file.Eof());
  EXPECT_EQ(file.ReadLine(255), "");
}

TEST(SharedFileTest, FormatFileError) {
  // Both a system code and the end-of-file code 103 are shown as the number followed by their text
  // in parentheses.
  EXPECT_EQ(FormatFileError(platform::kErrorNotFound), "2 (No such file or directory)");
  EXPECT_EQ(FormatFileError(kFileErrorEndOfFile), "103 (Unexpected end of file)");
}

TEST(SharedFileTest, FileErrorFollowsTheLatestOperationOfAnyFile) {
  TempDir dir;
  SharedFile good(dir.Write("good", "x"), kSharedRead);
  SharedFile bad(dir / "missing", kSharedRead);
  // FileError() reflects the latest call on any file, so good.Size() resets it to 0, while
  // bad.error() still holds that file's own failure.
  EXPECT_EQ(FileError(), platform::kErrorNotFound);
  EXPECT_EQ(good.Size(), 1);
  EXPECT_EQ(FileError(), 0);
  EXPECT_EQ(bad.error(), platform::kErrorNotFound);
}

TEST(SharedFileTest, PositionedReadsAndWritesLeaveThePositionAlone) {
  TempDir dir;
  SharedFile file(dir.Write("records", "0123456789"), kSharedReadWrite);
  ASSERT_TRUE(file.Seek(2));
  char bytes[4] = {};
  // ReadExactAt and WriteAt take an explicit offset and leave the position set by Seek at 2.
  ASSERT_TRUE(file.ReadExactAt(6, bytes, 4));
  EXPECT_EQ(std::string(bytes, 4), "6789");
  EXPECT_TRUE(file.WriteAt(12, "ab", 2));  // past the end: the file grows
  EXPECT_EQ(file.Position(), 2);
  // The file is now 14 bytes, so 4 bytes from offset 11 find only 3, which ends in
  // kFileErrorEndOfFile.
  EXPECT_FALSE(file.ReadExactAt(11, bytes, 4));
  EXPECT_EQ(FileError(), kFileErrorEndOfFile);
  EXPECT_FALSE(file.ReadExactAt(-1, bytes, 1));
  // The write at 12 left a 2-byte gap at offsets 10 and 11, which reads back as NUL bytes.
  EXPECT_EQ(dir.Read("records"), std::string("0123456789") + '\0' + '\0' + "ab");
}

}  // namespace
}  // namespace morvex
