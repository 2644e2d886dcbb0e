/*
 * Checks that File and the file-system helpers announce each change to the installed hook exactly
 * once, with its kind, path, new path, offset and length. Opens that find existing files, reads
 * and locks announce nothing. A FileChangeRecorder installs itself as the hook for its lifetime
 * and can refuse the nth change of a kind with a chosen errno, optionally after part of a write
 * lands. When it goes, it restores the hook it replaced. Describe turns the recorded changes into
 * short lines relative to the temporary directory for comparison.
 */
#include "platform/file_change_hook.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/extended_attributes.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "testutil/file_change_recorder.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

using platform::FileChangeKind;
using Change = FileChangeRecorder::Change;

std::vector<std::string> Describe(const std::vector<Change>& changes, const TempDir& dir) {
  // kNames is indexed by the numeric value of FileChangeKind, so the names must follow the order
  // of the enumerators.
  static const char* const kNames[] = {"create", "write",  "truncate", "sync",
                                       "rename", "remove", "mkdir",    "attributes", "rename-no-replace"};
  std::vector<std::string> lines;
  for (const Change& c : changes) {
    std::string line = kNames[static_cast<int>(c.kind)];
    // The directory prefix is cut off only when the path starts with it.
    line += " " + c.path.substr(c.path.starts_with(dir.path()) ? dir.path().size() : 0);
    if (!c.new_path.empty()) line += " " + c.new_path.substr(dir.path().size());
    // Offsets are shown for writes and truncates, and lengths only for writes, written as
    // "@offset+length".
    if (c.kind == FileChangeKind::kWrite || c.kind == FileChangeKind::kTruncate) {
      line += " @" + std::to_string(c.offset);
    }
    if (c.kind == FileChangeKind::kWrite) line += "+" + std::to_string(c.length);
    lines.push_back(line);
  }
  return lines;
}

TEST(FileChangeHookTest, EveryChangeIsAnnouncedOnceAndNothingElse) {
  TempDir dir;
  dir.Write("old", "existing");
  FileChangeRecorder recorder;
  {
    platform::File file;
    ASSERT_EQ(file.CreateTruncate(dir / "a"), 0);
    ASSERT_EQ(file.Write("hello", 5), 0);
    // Writing at 10 after five bytes leaves a gap. It shows as one write of 3 bytes at 10, with no
    // separate change for the gap.
    ASSERT_EQ(file.WriteAt(10, "xyz", 3), 0);
    ASSERT_EQ(file.Truncate(4), 0);
    ASSERT_EQ(file.Sync(), 0);
    // Opens that only find an existing file, reads and locks change nothing.
    ASSERT_EQ(file.Open(dir / "OLD", platform::ShareMode::kReadWrite), 0);
    char buffer[4];
    size_t done = 0;
    ASSERT_EQ(file.Read(buffer, sizeof buffer, &done), 0);
    ASSERT_EQ(file.LockRange(0, 1, 0), 0);
    // Appending to "old", which holds "existing", reports the write at offset 8, the end of that
    // file.
    ASSERT_EQ(file.OpenAppend(dir / "old"), 0);
    ASSERT_EQ(file.Write("!", 1), 0);
    // Opening a missing file in exclusive mode creates it, so it is announced as "create b", just
    // as CreateExclusive is for c.
    ASSERT_EQ(file.Open(dir / "b", platform::ShareMode::kExclusive), 0);
    ASSERT_EQ(file.CreateExclusive(dir / "c"), 0);
  }
  ASSERT_EQ(platform::RenameFile(dir / "b", dir / "d"), 0);
  // A permission change is reported as an attributes change on d.
  ASSERT_EQ(platform::SetFilePermissions(dir / "d", 0600), 0);
  ASSERT_EQ(platform::MakeDirectory(dir / "sub"), 0);
  ASSERT_EQ(platform::RemoveDirectory(dir / "sub"), 0);
  ASSERT_EQ(platform::RemoveFile(dir / "c"), 0);
  platform::SetAttribute(dir / "d", "user.test", "1");  // announced even where unsupported
  EXPECT_EQ(Describe(recorder.changes(), dir),
            (std::vector<std::string>{"create a", "write a @0+5", "write a @10+3", "truncate a @4",
                                      "sync a", "write old @8+1", "create b", "create c",
                                      "rename b d", "attributes d", "mkdir sub", "remove sub",
                                      "remove c", "attributes d"}));
}

TEST(FileChangeHookTest, ARefusedChangeIsNotMadeAndAWriteMayStopPartWay) {
  TempDir dir;
  dir.Write("keep", "old text");
  FileChangeRecorder recorder;
  // FailAt(kind, n, errno) refuses the nth change of that kind. For the write rule, the first 3
  // bytes of the second write land before ENOSPC is returned.
  recorder.FailAt(FileChangeKind::kCreate, 1, EACCES);
  recorder.FailAt(FileChangeKind::kWrite, 2, ENOSPC, /*bytes_first=*/3);
  recorder.FailAt(FileChangeKind::kRename, 1, EROFS);
  recorder.FailAt(FileChangeKind::kRemove, 1, EBUSY);
  recorder.FailAt(FileChangeKind::kTruncate, 1, EIO);

  platform::File file;
  EXPECT_EQ(file.CreateTruncate(dir / "new"), EACCES);
  EXPECT_FALSE(platform::PathExists(dir / "new"));
  // Opening the existing file for update is not a create, so the create refusal does not affect
  // it.
  ASSERT_EQ(file.OpenForUpdate(dir / "keep"), 0);
  EXPECT_EQ(file.Write("NEW", 3), 0);
  EXPECT_EQ(file.Write("abcdef", 6), ENOSPC);
  EXPECT_EQ(file.Truncate(0), EIO);
  file.Close();
  // "old text" is overwritten by "NEW" at 0 and by "abc" from the refused write at 3, giving
  // "NEWabc" and the untouched "xt". The refused truncate kept the length at 8.
  EXPECT_EQ(dir.Read("keep"), "NEWabcxt");
  EXPECT_EQ(platform::RenameFile(dir / "keep", dir / "moved"), EROFS);
  EXPECT_EQ(platform::RemoveFile(dir / "keep"), EBUSY);
  EXPECT_EQ(dir.Read("keep"), "NEWabcxt");
  EXPECT_TRUE(recorder.failed());
}

TEST(FileChangeHookTest, AScopedHookPutsBackTheOneBefore) {
  // The outer recorder is installed first. The inner one replaces it inside the block and must
  // hand the hook back when destroyed.
  FileChangeRecorder outer;
  TempDir dir;
  {
    FileChangeRecorder inner;
    dir.Write("x", "");
    ASSERT_EQ(platform::RemoveFile(dir / "x"), 0);
    EXPECT_EQ(inner.Count(FileChangeKind::kRemove), 1);
  }
  dir.Write("y", "");
  ASSERT_EQ(platform::RemoveFile(dir / "y"), 0);
  // Only the removal after the block reached the outer recorder, so the inner recorder does not
  // pass changes on.
  EXPECT_EQ(outer.Count(FileChangeKind::kRemove), 1);
}

}  // namespace
}  // namespace morvex::testing
