/*
 * Exercises the known-files list. It is loaded from a text file of time:size:name lines, written
 * back sorted, searched by name together with size and time, and built in bulk with
 * KnownFilesCollector. Loading reports an error code and a count of damaged lines through
 * KnownFilesReading. Writing returns an error code and goes through a temporary file that is
 * renamed over the old one. The failure tests, helped by FileChangeRecorder injecting an error at
 * one step, check that the old contents survive and that no extra file is left behind.
 */
#include "files/known_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/system_error.h"
#include "testutil/file_change_recorder.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

// Only name, size and time are set; every other field keeps its default.
FileEntry Entry(const std::string& name, uint32_t size, uint32_t time) {
  FileEntry entry;
  entry.name = name;
  entry.size = size;
  entry.time = time;
  return entry;
}

// The fields follow the file's time:size:name order, so the expected vectors read like the file's
// lines.
struct Record {
  uint32_t time;
  uint32_t size;
  std::string name;
  bool operator==(const Record&) const = default;
};

std::vector<Record> Records(const KnownFilesList& list) {
  std::vector<Record> records;
  for (const KnownFile* file : list) records.push_back({file->time, file->size, file->name});
  return records;
}

TEST(KnownFilesTest, EmptyNameGivesAnEmptyListWithoutTouchingTheDisk) {
  KnownFilesReading reading;
  // This starts nonzero so the test proves that LoadKnownFiles clears the error rather than
  // leaving it as it was.
  reading.error = 99;
  std::unique_ptr<KnownFilesList> list = LoadKnownFiles("", &reading);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->Limit(), 500);
  EXPECT_EQ(reading.error, 0);
}

TEST(KnownFilesTest, MissingFileGivesAnEmptyListAndNotFound) {
  TempDir dir;
  KnownFilesReading reading;
  std::unique_ptr<KnownFilesList> list = LoadKnownFiles(dir / "Morvex.KF", &reading);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_TRUE(platform::IsNotFound(reading.error));
}

// Blanks around each field are trimmed, and only the first two colons split a line, so a name may
// hold colons. A time of -1 is stored as 0xFFFFFFFF and written back as -1, while the same bits in
// the size field are written unsigned. Duplicates are detected ignoring case.
TEST(KnownFilesTest, ReadsLinesOfAnyEndAndWritesThemBackSortedWithLf) {
  TempDir dir;
  dir.Write("Morvex.KF",
            "543508704:1234:zeta.zip\r\n"
            "-1:4294967295:BIG.ISO\n"
            " 7 : 8 : name with: a colon \r"
            "\n"
            "0:0:Alpha.txt\r\n"
            "9:9:ALPHA.TXT\r\n");  // the same name again: the first one counts
  KnownFilesReading reading;
  std::unique_ptr<KnownFilesList> list = LoadKnownFiles(dir / "Morvex.KF", &reading);
  EXPECT_EQ(reading.error, 0);
  EXPECT_EQ(reading.damaged_lines, 0);
  EXPECT_EQ(Records(*list), (std::vector<Record>{{0, 0, "Alpha.txt"},
                                                 {0xFFFFFFFFu, 0xFFFFFFFFu, "BIG.ISO"},
                                                 {7, 8, "name with: a colon"},
                                                 {543508704, 1234, "zeta.zip"}}));
  // The rewrite has no blanks and ends every line with a single LF, whatever endings the input
  // had.
  ASSERT_EQ(WriteKnownFiles(*list, dir / "Morvex.KF"), 0);
  EXPECT_EQ(dir.Read("Morvex.KF"),
            "0:0:Alpha.txt\n"
            "-1:4294967295:BIG.ISO\n"
            "7:8:name with: a colon\n"
            "543508704:1234:zeta.zip\n");
}

// All ten lines between the two good ones count as damaged, including "::" and the 2000-digit
// line. The final line is read even though it has no line end.
TEST(KnownFilesTest, DamagedLinesGiveNoRecordSoTheirFilesAreNewAgain) {
  TempDir dir;
  dir.Write("Morvex.KF",
            "100:10:GOOD1.ZIP\n"
            "no colons at all\n"
            "100:NOT.ZIP\n"              // one colon
            "x1:10:LETTER.ZIP\n"         // time not a number
            "100:1O:OH.ZIP\n"            // size with a letter O
            "100:4294967296:HUGE.ZIP\n"  // size beyond 32 bits
            "-2147483649:1:LOW.ZIP\n"    // time below the signed range
            "$10:1:HEX.ZIP\n"            // no hexadecimal here
            "100:10:\n"                  // no name
            "::\n" +
                std::string(2000, '7') +  // a line far too long
                ":1:LONG.ZIP\n"
                "200:20:GOOD2.ZIP");  // the last line without a line end
  KnownFilesReading reading;
  std::unique_ptr<KnownFilesList> list = LoadKnownFiles(dir / "Morvex.KF", &reading);
  EXPECT_EQ(reading.error, 0);
  EXPECT_EQ(reading.damaged_lines, 10);
  EXPECT_EQ(Records(*list), (std::vector<Record>{{100, 10, "GOOD1.ZIP"}, {200, 20, "GOOD2.ZIP"}}));
  EXPECT_FALSE(IsKnownFile(*list, Entry("LETTER.ZIP", 10, 100)));
}

// A lookup folds case in the name but needs both the size and the time to be equal. Adding a name
// that is already present keeps the first record's spelling, size and time.
TEST(KnownFilesTest, KnownOnlyWithTheSameSizeAndTimeAndAddingKeepsTheFirstRecord) {
  KnownFilesList list;
  AddKnownFile(list, Entry("Foo.Zip", 100, 5000));
  AddKnownFile(list, Entry("FOO.ZIP", 999, 9999));  // same name: nothing changes
  AddKnownFile(list, Entry("MISSING.ZIP", 0, 0));
  EXPECT_EQ(Records(list), (std::vector<Record>{{5000, 100, "Foo.Zip"}, {0, 0, "MISSING.ZIP"}}));
  EXPECT_TRUE(IsKnownFile(list, Entry("foo.zip", 100, 5000)));
  EXPECT_FALSE(IsKnownFile(list, Entry("FOO.ZIP", 101, 5000)));
  EXPECT_FALSE(IsKnownFile(list, Entry("FOO.ZIP", 100, 5002)));
  EXPECT_FALSE(IsKnownFile(list, Entry("BAR.ZIP", 100, 5000)));
}

// The collector must give exactly the list that repeated AddKnownFile calls give. Duplicates
// across areas are dropped in favour of the first one offered: here the second D.ZIP, b.zip and
// B.Zip.
TEST(KnownFilesTest, CollectorGivesWhatAddingOneByOneGives) {
  // Areas in turn, each sorted by name; names meet again in any case.
  const std::vector<FileEntry> offered = {
      Entry("B.ZIP", 1, 1),   Entry("D.ZIP", 2, 2), Entry("X.ZIP", 3, 3),
      Entry("a.zip", 4, 4),   Entry("b.zip", 5, 5), Entry("C.ZIP", 6, 6),
      Entry("D.ZIP", 0, 0),   Entry("B.Zip", 7, 7), Entry("\x82T\x82.ZIP", 8, 8),
      Entry("ETE.ZIP", 9, 9),
  };
  KnownFilesList one_by_one;
  KnownFilesCollector collector;
  for (const FileEntry& entry : offered) {
    AddKnownFile(one_by_one, entry);
    collector.Add(entry);
  }
  // Offered counts every Add, duplicates included.
  EXPECT_EQ(collector.Offered(), 10);
  std::unique_ptr<KnownFilesList> collected = collector.Finish();
  EXPECT_EQ(Records(*collected), Records(one_by_one));
  EXPECT_EQ(Records(*collected),
            (std::vector<Record>{{4, 4, "a.zip"},
                                 {1, 1, "B.ZIP"},
                                 {6, 6, "C.ZIP"},
                                 {2, 2, "D.ZIP"},
                                 {8, 8, "\x82T\x82.ZIP"},  // ETE.ZIP once folded
                                 {3, 3, "X.ZIP"}}));
  // Finish hands the list over and leaves the collector empty.
  EXPECT_EQ(collector.Finish()->Count(), 0);
}

TEST(KnownFilesTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  TempDir dir;
  KnownFilesList list;
  AddKnownFile(list, Entry("NEW.ZIP", 1, 2));

  // The name is taken by a directory: the new file cannot be renamed over it.
  dir.Write("Morvex.KF/keep", "old");
  // The rename cannot replace a directory, so the write fails and the directory with its file is
  // left untouched.
  EXPECT_NE(WriteKnownFiles(list, dir / "Morvex.KF"), 0);
  EXPECT_EQ(dir.Read("Morvex.KF/keep"), "old");
  // A directory that does not exist: not even the temporary file is made.
  EXPECT_TRUE(platform::IsNotFound(WriteKnownFiles(list, dir / "none/Morvex.KF")));

  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(item.path().filename().string());
  }
  // After both failures, only the directory is left; no temporary file remains.
  EXPECT_EQ(names, std::vector<std::string>{"Morvex.KF"});
}

TEST(KnownFilesTest, AFailureAtAnyStepOfTheRewriteLeavesTheOldFileAndNoTemporaryFile) {
  TempDir dir;
  dir.Write("Morvex.KF", "1:1:OLD.ZIP\n");
  KnownFilesList list;
  // 200 records make the output long enough for a write to fail part-way through the file.
  for (uint32_t i = 0; i < 200; ++i) AddKnownFile(list, Entry("F" + std::to_string(i), i, i));
  struct Case {
    const char* name;
    platform::FileChangeKind kind;
    int error;
  } cases[] = {
      {"the disk fills up part-way", platform::FileChangeKind::kWrite, ENOSPC},
      {"the flush to the disk fails", platform::FileChangeKind::kSync, EIO},
      {"the permissions cannot be set", platform::FileChangeKind::kSetAttributes, EPERM},
      {"the rename fails", platform::FileChangeKind::kRename, EXDEV},
  };
  for (const Case& c : cases) {
    FileChangeRecorder recorder;
    recorder.FailAt(c.kind, 1, c.error, /*bytes_first=*/100);
    // Each case injects a different errno at a different step, and WriteKnownFiles must return
    // exactly that code.
    EXPECT_EQ(WriteKnownFiles(list, dir / "Morvex.KF"), c.error) << c.name;
    // This proves the injected step was actually reached, so a case cannot pass by skipping that
    // step.
    EXPECT_TRUE(recorder.failed()) << c.name;
    EXPECT_EQ(dir.Read("Morvex.KF"), "1:1:OLD.ZIP\n") << c.name;
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(item.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"Morvex.KF"}) << c.name;
  }
}

// The replacement keeps the old file's mode of 0640 instead of taking a default one. The expected
// line shows time 2 written before size 1.
TEST(KnownFilesTest, ReplacingKeepsThePermissionsOfTheOldFile) {
  TempDir dir;
  dir.Write("Morvex.KF", "1:1:OLD.ZIP\n");
  std::filesystem::permissions(dir / "Morvex.KF", std::filesystem::perms(0640));
  KnownFilesList list;
  AddKnownFile(list, Entry("NEW.ZIP", 1, 2));
  ASSERT_EQ(WriteKnownFiles(list, dir / "Morvex.KF"), 0);
  EXPECT_EQ(dir.Read("Morvex.KF"), "2:1:NEW.ZIP\n");
  EXPECT_EQ(std::filesystem::status(dir / "Morvex.KF").permissions(), std::filesystem::perms(0640));
}

}  // namespace
}  // namespace morvex::testing
