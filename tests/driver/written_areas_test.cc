/*
 * Tests loading and saving the list of areas written to, on real files in a temporary directory.
 * Loading upper-cases names and merges them into a sorted collection. Saving rereads the file and
 * merges what others added since. It then replaces the file whole, following symbolic links and
 * keeping mode, owner and group. When no new file can be made beside it, it rewrites in place. A
 * FileChangeRecorder injects errors into file creation or attribute changes, to reach cases a
 * root-run test would not otherwise meet.
 */
#include "driver/written_areas.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_change_hook.h"
#include "platform/system_error.h"
#include "testutil/file_change_recorder.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

using morvex::testing::TempDir;

// The names in the collection's own iteration order, for comparing with a plain vector.
std::vector<std::string> Names(const SortedStringCollection& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WrittenAreasTest, LoadUpperCasesAndDropsEmptyAndRepeatedLines) {
  TempDir dir;
  // CRLF and LF endings, a repeated B and an empty line; the last name also has non-ASCII bytes,
  // which the expected list shows upper-cased too.
  dir.Write("areas.lst", "B\r\na\nB\n\nnet.g\x82n\x82ral\r\n");
  SortedStringCollection list;
  list.Insert("LOCAL");
  // Loading adds to what the list already holds: LOCAL stays alongside the file's names.
  EXPECT_EQ(LoadWrittenAreas(dir / "areas.lst", &list), 0);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "B", "LOCAL", "NET.GENERAL"}));

  // A missing file gives a not-found error and leaves the four names untouched.
  EXPECT_TRUE(platform::IsNotFound(LoadWrittenAreas(dir / "none.lst", &list)));
  EXPECT_EQ(list.Count(), 4);
}

TEST(WrittenAreasTest, SaveMergesWhatOthersAddedAndReplacesTheFileWhole) {
  TempDir dir;
  std::string name = dir.Write("areas.lst", "B\na\n");
  SortedStringCollection list;
  LoadWrittenAreas(name, &list);
  list.Insert("Mixed.Case");
  // The tosser adds a name while Morvex runs.
  testing::WriteFile(name, "B\na\nTOSSED\n");
  // The mode set here must survive the save even though the file is replaced.
  chmod(name.c_str(), 0644);
  EXPECT_EQ(SaveWrittenAreas(name, &list), 0);
  // Names read from the file come back upper-cased, while Mixed.Case, inserted directly, keeps its
  // case.
  EXPECT_EQ(dir.Read("areas.lst"), "A\nB\nMixed.Case\nTOSSED\n");
  struct stat st;
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"areas.lst"});  // no temporary file left
}

TEST(WrittenAreasTest, SaveCreatesAMissingFileWithOrdinaryPermissions) {
  TempDir dir;
  SortedStringCollection list;
  list.Insert("ECHO");
  EXPECT_EQ(SaveWrittenAreas(dir / "new.lst", &list), 0);
  EXPECT_EQ(dir.Read("new.lst"), "ECHO\n");
  struct stat st;
  ASSERT_EQ(stat((dir / "new.lst").c_str(), &st), 0);
  // The umask can only be read by setting it, so it is set to zero and then put back.
  mode_t mask = umask(0);
  umask(mask);
  // A file that did not exist gets 0666 less the umask, e.g. 0644 under a umask of 022.
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

TEST(WrittenAreasTest, FailedSaveLeavesTheOldFile) {
  TempDir dir;
  SortedStringCollection list;
  list.Insert("ECHO");
  // A directory where the file should be: the rename over it fails.
  dir.Write("areas.lst/keep", "x");
  // Failure is a nonzero return; the nested file must survive and no temporary file may be left
  // beside the directory.
  EXPECT_NE(SaveWrittenAreas(dir / "areas.lst", &list), 0);
  EXPECT_EQ(dir.Read("areas.lst/keep"), "x");
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"areas.lst"});
  // A directory that does not exist.
  EXPECT_NE(SaveWrittenAreas(dir / "missing/areas.lst", &list), 0);
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"areas.lst"});
}

// The list of the tests below: it holds a name the file lacks.
SortedStringCollection ListWith(const std::string& name) {
  SortedStringCollection list;
  list.Insert(name);
  return list;
}

TEST(WrittenAreasTest, SaveFollowsSymbolicLinksToTheFileTheyName) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link -> target
    std::string real;                                        // the file written
    bool exists;
  } cases[] = {
      {"relative", {{"bbs/areas.lst", "../tosser/echotoss.log"}}, "tosser/echotoss.log", true},
      {"absolute", {{"bbs/areas.lst", "@tosser/echotoss.log"}}, "tosser/echotoss.log", true},
      {"a link to a link",
       {{"bbs/areas.lst", "../tosser/current"}, {"tosser/current", "echotoss.log"}},
       "tosser/echotoss.log",
       true},
      {"a link to a file not yet there",
       {{"bbs/areas.lst", "../tosser/echotoss.log"}},
       "tosser/echotoss.log",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::create_directories(dir / "bbs");
    std::filesystem::create_directories(dir / "tosser");
    if (c.exists) dir.Write(c.real, "TOSSED\n");
    for (const auto& [link, target] : c.links) {
      // A target starting with @ becomes an absolute path inside the temporary directory; the
      // others stay relative to the link.
      const std::string to = target.starts_with("@") ? dir / target.substr(1) : target;
      std::filesystem::create_symlink(to, dir / link);
    }
    SortedStringCollection list = ListWith("LOCAL");
    ASSERT_EQ(SaveWrittenAreas(dir / "bbs/areas.lst", &list), 0);
    // The merge lands in the file at the end of the chain, and a missing target is created there
    // with only LOCAL.
    EXPECT_EQ(dir.Read(c.real), c.exists ? "LOCAL\nTOSSED\n" : "LOCAL\n");
    for (const auto& [link, target] : c.links) {
      // Links stay links rather than being replaced by a regular file.
      EXPECT_TRUE(std::filesystem::is_symlink(dir / link)) << link;
    }
    EXPECT_EQ(FilesIn(dir / "bbs"), std::vector<std::string>{"areas.lst"});
    for (const std::string& file : FilesIn(dir / "tosser")) {
      EXPECT_FALSE(file.ends_with(".Tmp")) << "temporary file left: " << file;
    }
  }
}

TEST(WrittenAreasTest, SaveRewritesTheFileInPlaceWhenItsDirectoryIsNotWritable) {
  TempDir dir;
  const std::string name = dir.Write("bbs/areas.lst", "TOSSED\n");
  chmod(name.c_str(), 0664);
  struct stat before;
  ASSERT_EQ(stat(name.c_str(), &before), 0);
  chmod((dir / "bbs").c_str(), 0555);
  // What the system answers any user but root; root is refused here.
  testing::FileChangeRecorder recorder;
  // Root ignores the directory's mode, so the recorder makes every creation under bbs/ fail with
  // EACCES, as an ordinary user would see.
  recorder.FailEvery(platform::FileChangeKind::kCreate, dir / "bbs/", EACCES);

  SortedStringCollection list = ListWith("LOCAL");
  EXPECT_EQ(SaveWrittenAreas(name, &list), 0);
  EXPECT_EQ(dir.Read("bbs/areas.lst"), "LOCAL\nTOSSED\n");
  struct stat after;
  ASSERT_EQ(stat(name.c_str(), &after), 0);
  // Same inode and mode: the existing file was rewritten, not replaced by a new one.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 0777, 0664u);
  chmod((dir / "bbs").c_str(), 0755);
  EXPECT_EQ(FilesIn(dir / "bbs"), std::vector<std::string>{"areas.lst"});
}

TEST(WrittenAreasTest, SaveKeepsTheOwnerGroupAndModeOfTheFile) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  struct Case {
    const char* name;
    bool may_give_away;  // false: as an ordinary user, who cannot chown
  } cases[] = {{"as root", true}, {"as the ordinary user Morvex runs as", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string name = dir.Write("areas.lst", "TOSSED\n");
    ASSERT_EQ(chown(name.c_str(), 4242, 4343), 0);
    ASSERT_EQ(chmod(name.c_str(), 0640), 0);
    testing::FileChangeRecorder recorder;
    // The first attribute change is the new file's change of owner.
    if (!c.may_give_away) recorder.FailAt(platform::FileChangeKind::kSetAttributes, 1, EPERM);
    SortedStringCollection list = ListWith("LOCAL");
    EXPECT_EQ(SaveWrittenAreas(name, &list), 0);
    EXPECT_EQ(dir.Read("areas.lst"), "LOCAL\nTOSSED\n");
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Neither case may leave a temporary file beside the list.
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"areas.lst"});
  }
}

}  // namespace
}  // namespace morvex
