#include "driver/written_areas.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/system_error.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

using morvex::testing::TempDir;

std::vector<std::string> Names(const SortedStringCollection& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

std::vector<std::string> FilesIn(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WrittenAreasTest, LoadUpperCasesAndDropsEmptyAndRepeatedLines) {
  TempDir dir;
  dir.Write("areas.lst", "B\r\na\nB\n\nnet.g\x82n\x82ral\r\n");
  SortedStringCollection list;
  list.Insert("LOCAL");
  EXPECT_EQ(LoadWrittenAreas(dir / "areas.lst", &list), 0);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "B", "LOCAL", "NET.GENERAL"}));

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
  chmod(name.c_str(), 0644);
  EXPECT_EQ(SaveWrittenAreas(name, &list), 0);
  EXPECT_EQ(dir.Read("areas.lst"), "A\nB\nMixed.Case\nTOSSED\n");
  struct stat st;
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"areas.lst"});  // no temporary file left
}

TEST(WrittenAreasTest, SaveCreatesAMissingFileWithOrdinaryPermissions) {
  TempDir dir;
  SortedStringCollection list;
  list.Insert("ECHO");
  EXPECT_EQ(SaveWrittenAreas(dir / "new.lst", &list), 0);
  EXPECT_EQ(dir.Read("new.lst"), "ECHO\n");
  struct stat st;
  ASSERT_EQ(stat((dir / "new.lst").c_str(), &st), 0);
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

TEST(WrittenAreasTest, FailedSaveLeavesTheOldFile) {
  TempDir dir;
  SortedStringCollection list;
  list.Insert("ECHO");
  // A directory where the file should be: the rename over it fails.
  dir.Write("areas.lst/keep", "x");
  EXPECT_NE(SaveWrittenAreas(dir / "areas.lst", &list), 0);
  EXPECT_EQ(dir.Read("areas.lst/keep"), "x");
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"areas.lst"});
  // A directory that does not exist.
  EXPECT_NE(SaveWrittenAreas(dir / "missing/areas.lst", &list), 0);
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"areas.lst"});
}

}  // namespace
}  // namespace morvex
