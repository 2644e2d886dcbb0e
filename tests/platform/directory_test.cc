/*
 * Exercises DOS-style directory listing and timestamp packing. MatchDosPattern is checked against
 * a table of pattern and name pairs. ListDirectory is run on real temporary trees to see which
 * entries a pattern selects, how a directory name is found in any case, and what sizes and times
 * each DirEntry carries. PackDosTime and DosTimeOfUnixTime are checked for field packing,
 * local-time conversion and clamping at both ends of the range. The time-zone case changes the
 * process-wide TZ variable and restores it before checking anything.
 */
#include "platform/directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dos_time.h"
#include "platform/system_error.h"
#include "testutil/temp_dir.h"

namespace morvex::platform {
namespace {

using morvex::testing::TempDir;

// The names are sorted so that comparisons do not depend on the order in which ListDirectory
// returns entries.
std::vector<std::string> Names(const std::vector<DirEntry>& entries) {
  std::vector<std::string> names;
  for (const DirEntry& e : entries) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DirectoryTest, MatchDosPattern) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // Matching ignores case. "*.*" also takes names with no dot or with several dots. "FILE.*" takes
  // a bare "file" but not "filer". "?" stands for exactly one character, and an empty pattern
  // matches only an empty name.
  const Case cases[] = {
      {"*.msg", "1.MSG", true},
      {"*.MSG", "12.msg", true},
      {"*.Msg", "1.MSGX", false},
      {"*", ".hidden", true},
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"FILE.*", "file", true},
      {"FILE.*", "file.txt", true},
      {"FILE.*", "filer", false},
      {"?.msg", "1.msg", true},
      {"?.msg", "12.msg", false},
      {"T???.TMP", "t1a2.tmp", true},
      {"*a*b", "xaxxb", true},
      {"*a*b", "xaxxbx", false},
      {"files.bbs", "FILES.BBS", true},
      {"R\x82SUM\x90", "resume", true},
      {"", "", true},
      {"", "x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchDosPattern(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
  }
}

TEST(DirectoryTest, ListsMatchingEntriesWithoutRegardToCase) {
  TempDir dir;
  dir.Write("Mail/1.MSG", "12345");
  dir.Write("Mail/2.msg", "");
  dir.Write("Mail/lastread", "");
  dir.Write("Mail/.hidden.msg", "x");
  // A directory and two symbolic links also match the pattern. The link whose target "gone" does
  // not exist is absent from the expected list below, while link.msg is listed.
  ASSERT_EQ(mkdir((dir / "Mail/sub.msg").c_str(), 0755), 0);
  ASSERT_EQ(symlink("1.MSG", (dir / "Mail/link.msg").c_str()), 0);
  ASSERT_EQ(symlink("gone", (dir / "Mail/dangling.msg").c_str()), 0);

  for (DirDetail detail : {DirDetail::kNames, DirDetail::kFull}) {
    std::vector<DirEntry> entries;
    // The directory is asked for as "MAIL" though it was created as "Mail", so the directory part
    // is resolved in any case as well.
    ASSERT_EQ(ListDirectory(dir / "MAIL", "*.Msg", detail, &entries), kOk);
    EXPECT_EQ(Names(entries),
              (std::vector<std::string>{".hidden.msg", "1.MSG", "2.msg", "link.msg", "sub.msg"}));
    for (const DirEntry& e : entries) {
      EXPECT_EQ(e.is_directory, e.name == "sub.msg") << e.name;
      EXPECT_EQ(e.hidden, e.name[0] == '.') << e.name;
      // link.msg is not a directory and is expected to report 5 bytes, the size of its target
      // 1.MSG ("12345"), not the size of the link.
      if (detail == DirDetail::kFull && !e.is_directory) {
        EXPECT_EQ(e.size, e.name == "2.msg" ? 0u : e.name == ".hidden.msg" ? 1u : 5u) << e.name;
      }
    }
  }
}

TEST(DirectoryTest, NameWithoutWildcardsIsLookedUpInAnyCase) {
  TempDir dir;
  dir.Write("FILES.BBS", "list");
  dir.Write("other", "");
  std::vector<DirEntry> entries;
  ASSERT_EQ(ListDirectory(dir.path(), "FILES.BBS", DirDetail::kFull, &entries), kOk);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].size, 4u);
  // The same vector is passed again. The third call, for an absent name, leaves it empty, so each
  // call replaces what the vector held; the name comes back in its on-disk spelling.
  ASSERT_EQ(ListDirectory(dir.path(), "files.bbs", DirDetail::kNames, &entries), kOk);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "FILES.BBS");
  ASSERT_EQ(ListDirectory(dir.path(), "missing", DirDetail::kNames, &entries), kOk);
  EXPECT_TRUE(entries.empty());
}

TEST(DirectoryTest, MissingDirectoryIsNotFound) {
  TempDir dir;
  std::vector<DirEntry> entries;
  EXPECT_EQ(ListDirectory(dir / "nothere", "*", DirDetail::kNames, &entries), kErrorNotFound);
}

TEST(DirectoryTest, TimeStampIsTheFilesBirthOrModificationTime) {
  TempDir dir;
  // The packed time must fall between the times taken just before and just after the write,
  // widened by two seconds on each side.
  time_t before = time(nullptr);
  dir.Write("new.txt", "x");
  time_t after = time(nullptr);
  std::vector<DirEntry> entries;
  ASSERT_EQ(ListDirectory(dir.path(), "new.txt", DirDetail::kFull, &entries), kOk);
  ASSERT_EQ(entries.size(), 1u);
  // Within the two-second resolution of the packing.
  EXPECT_GE(entries[0].dos_time, DosTimeOfUnixTime(before - 2));
  EXPECT_LE(entries[0].dos_time, DosTimeOfUnixTime(after + 2));
}

TEST(DirectoryTest, WriteTimeIsTheModificationTime) {
  TempDir dir;
  std::string path = dir.Write("old.zip", "x");
  // 15 March 1995 12:00:10 UTC, far from any birth time.
  const time_t old_time = 795268810;
  // utimensat takes the access time and then the modification time. Both are set to the old value,
  // so write_time can only match if it comes from the modification time.
  struct timespec times[2] = {{old_time, 0}, {old_time, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  std::vector<DirEntry> entries;
  ASSERT_EQ(ListDirectory(dir.path(), "*", DirDetail::kFull, &entries), kOk);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].write_time, DosTimeOfUnixTime(old_time));
}

TEST(DosTimeTest, PacksDateAndTimeWithClamps) {
  struct Case {
    int year, month, day, hour, minute, second;
    uint32_t packed;
  };
  const Case cases[] = {
      {1980, 1, 1, 0, 0, 0, 0x00210000},
      {1979, 12, 31, 23, 59, 59, kDosTimeFirst},
      {1601, 1, 1, 12, 0, 0, kDosTimeFirst},
      {2024, 2, 29, 13, 45, 31, (44u << 25 | 2u << 21 | 29u << 16 | 13u << 11 | 45u << 5 | 15u)},
      {2107, 12, 31, 23, 59, 59, 0xFF9FBF7D},
      {2107, 12, 31, 23, 59, 58, kDosTimeLast},
      {2108, 1, 1, 0, 0, 0, kDosTimeLast},
      {9999, 6, 15, 10, 0, 0, kDosTimeLast},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackDosTime(c.year, c.month, c.day, c.hour, c.minute, c.second), c.packed)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(DosTimeTest, UnixTimesArePackedInLocalTime) {
  const char* old_tz = getenv("TZ");
  std::string saved = old_tz ? old_tz : "";
  // This is a POSIX TZ string: one hour east of UTC in winter and two in summer, switching on the
  // last Sundays of March and October. tzset makes the local-time functions read it, so midnight
  // UTC becomes 01:00 for the winter value and 02:00 for the summer one below.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  uint32_t winter = DosTimeOfUnixTime(1704067200);  // 2024-01-01 00:00:00 UTC
  uint32_t summer = DosTimeOfUnixTime(1719792000);  // 2024-07-01 00:00:00 UTC
  uint32_t early = DosTimeOfUnixTime(0);
  // 2^40 seconds lies tens of thousands of years past 1970, and time 0 falls before 1980 in any
  // zone, so these two show the clamps.
  uint32_t late = DosTimeOfUnixTime(int64_t{1} << 40);
  // The zone is restored before any check, so the rest of the process runs in its own zone
  // whatever these results are.
  if (old_tz)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_EQ(winter, PackDosTime(2024, 1, 1, 1, 0, 0));
  EXPECT_EQ(summer, PackDosTime(2024, 7, 1, 2, 0, 0));
  EXPECT_EQ(early, kDosTimeFirst);
  EXPECT_EQ(late, kDosTimeLast);
}

}  // namespace
}  // namespace morvex::platform
