/*
 * Tests case-insensitive path resolution. ResolveExistingPath finds each component of an existing
 * path in any case and keeps separators as written. ResolvePathForCreate resolves the directory
 * part, then either finds an existing variant of the last name or keeps its given spelling. File,
 * ListDirectory and the file-system helpers are checked to reach an existing entry through a name
 * in another case instead of making a new one.
 */
#include "platform/path_case.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/directory.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/system_error.h"
#include "testutil/temp_dir.h"

namespace morvex::platform {
namespace {

using morvex::testing::TempDir;

TEST(PathCaseTest, ResolvesExistingNamesInAnyCase) {
  TempDir dir;
  dir.Write("Areas/NET/FILES.BBS", "list");
  dir.Write("Areas/NET/1.MSG", "msg");
  struct Case {
    std::string asked, found;
  };
  const Case cases[] = {
      {"Areas/NET/FILES.BBS", "Areas/NET/FILES.BBS"},  // exact
      {"Areas/NET/Files.BBS", "Areas/NET/FILES.BBS"},
      {"areas/net/files.bbs", "Areas/NET/FILES.BBS"},
      {"AREAS//Net/1.msg", "Areas//NET/1.MSG"},
      {"areas/net/", "Areas/NET/"},
  };
  for (const Case& c : cases) {
    std::string resolved;
    // Doubled slashes and a trailing slash stay as written; only the name components are replaced
    // by their on-disk spelling.
    ASSERT_TRUE(ResolveExistingPath(dir / c.asked, &resolved)) << c.asked;
    EXPECT_EQ(resolved, dir / c.found);
  }
  std::string resolved = "unchanged";
  EXPECT_FALSE(ResolveExistingPath(dir / "areas/net/missing.bbs", &resolved));
  EXPECT_FALSE(ResolveExistingPath(dir / "nodir/net/files.bbs", &resolved));
  // Both failures leave the output untouched.
  EXPECT_EQ(resolved, "unchanged");
}

TEST(PathCaseTest, RelativePathsResolveAgainstTheCurrentDirectory) {
  TempDir dir;
  dir.Write("Sub/File.Txt", "x");
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::string resolved;
  bool found = ResolveExistingPath("SUB/FILE.TXT", &resolved);
  bool exists = false;
  std::string to_create;
  bool created = ResolvePathForCreate("sub/NEW.TXT", &to_create, &exists);
  // The working directory is restored before any assertion, because a failing ASSERT returns at
  // once and would leave the process inside the temporary directory.
  std::filesystem::current_path(old);
  ASSERT_TRUE(found);
  // Relative input gives a relative result.
  EXPECT_EQ(resolved, "Sub/File.Txt");
  ASSERT_TRUE(created);
  EXPECT_EQ(to_create, "Sub/NEW.TXT");
  EXPECT_FALSE(exists);
}

TEST(PathCaseTest, FirstMatchInByteOrderWins) {
  TempDir dir;
  dir.Write("readme", "lower");
  dir.Write("README", "upper");
  dir.Write("ReadMe", "mixed");
  std::string resolved;
  ASSERT_TRUE(ResolveExistingPath(dir / "rEADME", &resolved));
  // Of the three spellings, byte order puts "README" first. 'R' (0x52) sorts before 'r' (0x72),
  // and 'E' (0x45) before 'e' (0x65) places it ahead of "ReadMe".
  EXPECT_EQ(resolved, dir / "README");
}

TEST(PathCaseTest, AccentedNamesFoldLikeTheProgram) {
  TempDir dir;
  dir.Write("R\x82SUM\x90.TXT", "cp850");  // RéSUMÉ.TXT in code page 850
  std::string resolved;
  ASSERT_TRUE(ResolveExistingPath(dir / "resume.txt", &resolved));
  // The on-disk spelling, non-ASCII bytes included, is returned byte for byte.
  EXPECT_EQ(resolved, dir / "R\x82SUM\x90.TXT");
}

TEST(PathCaseTest, CreateFindsAVariantOrKeepsTheGivenSpelling) {
  TempDir dir;
  dir.Write("Bases/area.sqd", "");
  std::string resolved;
  bool exists = false;
  ASSERT_TRUE(ResolvePathForCreate(dir / "BASES/Area.SqD", &resolved, &exists));
  EXPECT_TRUE(exists);
  EXPECT_EQ(resolved, dir / "Bases/area.sqd");
  ASSERT_TRUE(ResolvePathForCreate(dir / "BASES/Area.SqI", &resolved, &exists));
  EXPECT_FALSE(exists);
  // No file matches "Area.SqI", so exists is false and the last name keeps its given case under
  // the resolved "Bases".
  EXPECT_EQ(resolved, dir / "Bases/Area.SqI");
  // A missing directory part makes the call fail outright.
  EXPECT_FALSE(ResolvePathForCreate(dir / "Missing/Area.SqI", &resolved, &exists));
}

TEST(PathCaseTest, FilesBbsOpensAsFilesBbsInAnotherCase) {
  TempDir dir;
  dir.Write("FILES.BBS", "list");
  File file;
  ASSERT_EQ(file.Open(dir / "Files.BBS", ShareMode::kRead), kOk);
  char buffer[8];
  size_t got = 0;
  ASSERT_EQ(file.Read(buffer, sizeof buffer, &got), kOk);
  EXPECT_EQ(std::string(buffer, got), "list");
  // OpenForReading resolves the name in any case as well.
  EXPECT_EQ(file.OpenForReading(dir / "files.bbs"), kOk);
}

TEST(PathCaseTest, CreateBesideAVariantOpensTheExistingFile) {
  TempDir dir;
  dir.Write("area.sqd", "existing");
  for (ShareMode mode : {ShareMode::kReadWrite, ShareMode::kExclusive}) {
    File file;
    // Both creating modes open the existing 8-byte "area.sqd" instead of creating "Area.SqD"
    // beside it.
    ASSERT_EQ(file.Open(dir / "Area.SqD", mode), kOk);
    uint64_t size = 0;
    ASSERT_EQ(file.Size(&size), kOk);
    EXPECT_EQ(size, 8u);
  }
  File text;
  // CreateTruncate likewise truncates and rewrites the existing file. The directory then still
  // holds one entry, under its old name, with the new contents.
  ASSERT_EQ(text.CreateTruncate(dir / "AREA.SQD"), kOk);
  ASSERT_EQ(text.Write("new", 3), kOk);
  std::vector<DirEntry> entries;
  ASSERT_EQ(ListDirectory(dir.path(), "*", DirDetail::kNames, &entries), kOk);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "area.sqd");
  EXPECT_EQ(dir.Read("area.sqd"), "new");
}

TEST(PathCaseTest, FileSystemHelpersFindNamesInAnyCase) {
  TempDir dir;
  dir.Write("Msgs/1.MSG", "one");
  EXPECT_TRUE(PathExists(dir / "msgs/1.msg"));
  EXPECT_TRUE(IsDirectory(dir / "MSGS"));
  EXPECT_FALSE(IsDirectory(dir / "msgs/1.msg"));
  EXPECT_TRUE(IsRegularFile(dir / "msgs/1.msg"));
  EXPECT_FALSE(PathExists(dir / "msgs/2.msg"));
  // MakeDirectory reports an existing directory in another case as kErrorExists, and the new Sub
  // is made inside the existing Msgs.
  EXPECT_EQ(MakeDirectory(dir / "MSGS"), kErrorExists);
  EXPECT_EQ(MakeDirectory(dir / "msgs/Sub"), kOk);
  EXPECT_TRUE(dir.Exists("Msgs/Sub"));
  EXPECT_EQ(RemoveDirectory(dir / "MSGS/SUB"), kOk);

  dir.Write("Msgs/new.tmp", "replacement");
  // Both source and target are resolved, so the rename replaces the existing 1.MSG under its
  // on-disk name and no lower-case 1.msg appears.
  EXPECT_EQ(RenameFile(dir / "MSGS/NEW.TMP", dir / "msgs/1.msg"), kOk);
  EXPECT_EQ(dir.Read("Msgs/1.MSG"), "replacement");
  EXPECT_FALSE(dir.Exists("Msgs/1.msg"));
  EXPECT_FALSE(dir.Exists("Msgs/new.tmp"));

  EXPECT_EQ(RemoveFile(dir / "msgs/1.msg"), kOk);
  EXPECT_FALSE(dir.Exists("Msgs/1.MSG"));
  // A second removal of the same name reports kErrorNotFound.
  EXPECT_EQ(RemoveFile(dir / "msgs/1.msg"), kErrorNotFound);
}

TEST(PathCaseTest, SymbolicLinksAreToldApartInAnyCase) {
  TempDir dir;
  dir.Write("target.txt", "text");
  std::filesystem::create_symlink(dir / "target.txt", dir / "Link.MSG");
  std::filesystem::create_symlink(dir / "missing.txt", dir / "Dangling.MSG");
  // Links are recognised in any case, and a dangling link still counts as a link; a regular file
  // or a missing name does not.
  EXPECT_TRUE(IsSymbolicLink(dir / "Link.MSG"));
  EXPECT_TRUE(IsSymbolicLink(dir / "LINK.msg"));
  EXPECT_TRUE(IsSymbolicLink(dir / "dangling.msg"));
  EXPECT_FALSE(IsSymbolicLink(dir / "target.txt"));
  EXPECT_FALSE(IsSymbolicLink(dir / "TARGET.TXT"));
  EXPECT_FALSE(IsSymbolicLink(dir / "nothing.msg"));
}

}  // namespace
}  // namespace morvex::platform
