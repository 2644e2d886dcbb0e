/*
 * Checks ScanDirectory, which fills in the size and packed DOS write time of each entry of a
 * loaded file list from the files in the list's directory. Each test writes files into one
 * temporary directory and list text into another, loads the list with the files directory as its
 * path, scans, and reads entries back by name. The tests fix four things: the scan adds no entries
 * for unlisted files, it leaves zeros for missing, non-regular or dot-named files and unreadable
 * directories, an exact spelling beats other cases, and a list is scanned once only.
 */
#include "files/directory_scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <string>

#include "files/file_list.h"
#include "platform/dos_time.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

// 15 March 1995 12:00:10 UTC.
constexpr time_t kOldTime = 795268810;

// Sets access and modification time to the same whole second. A fatal ASSERT inside this void
// helper returns only from the helper, not from the calling test.
void SetModificationTime(const std::string& path, time_t when) {
  struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

class DirectoryScanTest : public ::testing::Test {
 protected:
  // Writes the text as files.bbs in the lists directory and loads it with the files directory as
  // its path, so list and files live apart.
  FileListPtr Load(const std::string& list_text) {
    return LoadFileList(lists.Write("files.bbs", list_text), files.path());
  }

  TempDir lists;
  TempDir files;
};

TEST_F(DirectoryScanTest, ListedFilesGetSizeAndWriteTime) {
  SetModificationTime(files.Write("FOO.ZIP", "12345"), kOldTime);
  files.Write("bar.arj", std::string(70000, 'b'));
  files.Write("UNLISTED.ZIP", "x");
  // MISSING.ZIP is listed but absent, and UNLISTED.ZIP exists but is not listed; the listed
  // BAR.ARJ matches the file bar.arj.
  FileListPtr list = Load("foo.zip Foo\nBAR.ARJ Bar\nMISSING.ZIP gone\n");
  ScanDirectory(list.get());
  EXPECT_TRUE(list->Scanned());
  ASSERT_EQ(list->Count(), 3);  // the unlisted file makes no entry

  const FileEntry* foo = list->Find("FOO.ZIP");
  EXPECT_EQ(foo->size, 5u);
  EXPECT_EQ(foo->time, platform::DosTimeOfUnixTime(kOldTime));
  EXPECT_EQ(list->Find("BAR.ARJ")->size, 70000u);
  // bar.arj keeps the time it was written, which is not known in advance, so only a nonzero value
  // is checked.
  EXPECT_NE(list->Find("BAR.ARJ")->time, 0u);
  EXPECT_EQ(list->Find("MISSING.ZIP")->size, 0u);
  EXPECT_EQ(list->Find("MISSING.ZIP")->time, 0u);
}

TEST_F(DirectoryScanTest, OnlyNormalFilesCount) {
  files.Write("SUBDIR/inside", "x");
  files.Write(".hidden", "xyz");
  FileListPtr list = Load("SUBDIR a directory\n.hidden a hidden file\n");
  ScanDirectory(list.get());
  EXPECT_EQ(list->Find("SUBDIR")->size, 0u);
  EXPECT_EQ(list->Find(".hidden")->size, 0u);
}

TEST_F(DirectoryScanTest, ExactSpellingWinsOverOtherCases) {
  files.Write("Foo.Zip", "1");
  files.Write("FOO.ZIP", "22");
  files.Write("foo.zip", "333");
  files.Write("bar.zip", "4444");
  files.Write("BAR.zip", "55555");
  // Bar.Zip matches neither bar.zip nor BAR.zip exactly, so the byte-order rule decides: 'B'
  // (0x42) sorts before 'b' (0x62).
  FileListPtr list = Load("foo.zip\nBar.Zip\n");
  ScanDirectory(list.get());
  EXPECT_EQ(list->Find("foo.zip")->size, 3u);
  // Without the exact spelling the first name in byte order: "BAR.zip".
  EXPECT_EQ(list->Find("bar.zip")->size, 5u);
}

TEST_F(DirectoryScanTest, RunsOncePerList) {
  std::string path = files.Write("FOO.ZIP", "12345");
  FileListPtr list = Load("FOO.ZIP\n");
  ScanDirectory(list.get());
  // The second write doubles the size, yet the entry keeps 5 bytes: the list is already marked
  // scanned, so the second call changes nothing.
  files.Write("FOO.ZIP", "1234567890");
  ScanDirectory(list.get());
  EXPECT_EQ(list->At(0)->size, 5u);
}

TEST_F(DirectoryScanTest, UnreadableDirectoryLeavesZeros) {
  // Two unreadable directories: one that does not exist, and a regular file given a trailing
  // slash. The list is built by hand with FileList and Insert, so only the path differs between
  // them.
  for (const std::string& path : {files / "nothere/", lists.Write("a-file", "x") + "/"}) {
    FileList list(lists / "files.bbs", path);
    auto* entry = new FileEntry;
    entry->name = "FOO.ZIP";
    list.Insert(entry);
    ScanDirectory(&list);
    // Scanned is set even when the directory could not be read, so the run-once rule applies to a
    // failed scan too.
    EXPECT_TRUE(list.Scanned()) << path;
    EXPECT_EQ(entry->size, 0u) << path;
    EXPECT_EQ(entry->time, 0u) << path;
  }
}

}  // namespace
}  // namespace morvex::testing
