/*
 * Checks the per-directory cache of file names used to find files whatever their case: which
 * directories are kept, that answers follow changes made by other processes, and that a forked
 * child or a recreated directory gets no stale answer. Each test starts with an empty cache and a
 * Mail directory holding kNameCacheMinEntries files.
 */
#include "platform/directory_name_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/file.h"
#include "platform/path_case.h"
#include "platform/system_error.h"
#include "testutil/child_process.h"
#include "testutil/temp_dir.h"

namespace morvex::platform {
namespace {

using morvex::testing::ChildProcess;
using morvex::testing::TempDir;

void Touch(const std::string& path) { close(open(path.c_str(), O_CREAT | O_WRONLY, 0644)); }

class DirectoryNameCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cache is not part of the fixture, so it is cleared before and after each test to keep
    // entries from carrying over.
    ClearDirectoryNameCache();
    // The trailing slash lets names be appended and lets Resolve cut mail_.size() characters to
    // get the bare name.
    mail_ = dir_ / "Mail/";
    ASSERT_EQ(mkdir(mail_.c_str(), 0755), 0);
    for (size_t i = 1; i <= kNameCacheMinEntries; ++i) Touch(mail_ + std::to_string(i) + ".MSG");
  }
  void TearDown() override { ClearDirectoryNameCache(); }

  // The spelling on disk, or "" when nothing matches.
  std::string Resolve(const std::string& name) {
    std::string resolved;
    return ResolveExistingPath(mail_ + name, &resolved) ? resolved.substr(mail_.size()) : "";
  }

  TempDir dir_;
  std::string mail_;
};

TEST_F(DirectoryNameCacheTest, BigDirectoryIsCachedAfterTheFirstMiss) {
  std::string found;
  // kUnknown until a resolve has listed the directory; afterwards an absent name is kMissing.
  EXPECT_EQ(LookUpCachedName(mail_, "5.msg", &found), CacheAnswer::kUnknown);
  EXPECT_EQ(Resolve("5.msg"), "5.MSG");
  EXPECT_EQ(LookUpCachedName(mail_, "5.msg", &found), CacheAnswer::kFound);
  EXPECT_EQ(found, "5.MSG");
  EXPECT_EQ(LookUpCachedName(mail_, "5000.msg", &found), CacheAnswer::kMissing);
}

TEST_F(DirectoryNameCacheTest, ChangesOfOtherProcessesAreSeen) {
  ASSERT_EQ(Resolve("1.msg"), "1.MSG");  // now cached
  ChildProcess other_tool([&] {
    Touch(mail_ + "1001.MSG");
    return unlink((mail_ + "5.MSG").c_str()) == 0 &&
           rename((mail_ + "6.MSG").c_str(), (mail_ + "Six.Msg").c_str()) == 0;
  });
  ASSERT_TRUE(other_tool.ready());
  std::string found;
  // The child's create, delete and rename show without the cache being cleared.
  EXPECT_EQ(LookUpCachedName(mail_, "1001.msg", &found), CacheAnswer::kFound);
  EXPECT_EQ(LookUpCachedName(mail_, "5.msg", &found), CacheAnswer::kMissing);
  EXPECT_EQ(Resolve("1001.msg"), "1001.MSG");
  EXPECT_EQ(Resolve("5.msg"), "");
  EXPECT_EQ(Resolve("6.msg"), "");
  EXPECT_EQ(Resolve("SIX.MSG"), "Six.Msg");
  // A create in the old spelling now opens the renamed file, not a second one.
  Touch(mail_ + "7.msg");
  // Two files now differ only in case, and 'M' (0x4D) sorts before 'm' (0x6D).
  EXPECT_EQ(Resolve("7.Msg"), "7.MSG");  // the first in byte order
  File file;
  ASSERT_EQ(file.Open(mail_ + "six.MSG", ShareMode::kReadWrite), kOk);
  EXPECT_FALSE(std::filesystem::exists(mail_ + "six.MSG"));
}

TEST_F(DirectoryNameCacheTest, ReplacedDirectoryIsNotAnsweredFromTheCache) {
  ASSERT_EQ(Resolve("1.msg"), "1.MSG");
  std::filesystem::remove_all(mail_);
  ASSERT_EQ(mkdir(mail_.c_str(), 0755), 0);
  Touch(mail_ + "2.msg");
  // A new directory stands at the same path, so the listing of the old one must not answer.
  EXPECT_EQ(Resolve("1.msg"), "");
  EXPECT_EQ(Resolve("2.MSG"), "2.msg");
}

TEST_F(DirectoryNameCacheTest, ForkedChildDoesNotUseTheParentsCache) {
  ASSERT_EQ(Resolve("1.msg"), "1.MSG");
  ChildProcess child([&] {
    Touch(mail_ + "Child.Msg");
    std::string resolved;
    // The child inherits the parent's cache, yet must find a file made after the fork.
    return ResolveExistingPath(mail_ + "CHILD.MSG", &resolved) && resolved == mail_ + "Child.Msg";
  });
  EXPECT_TRUE(child.ready());
  EXPECT_EQ(Resolve("child.msg"), "Child.Msg");
}

TEST_F(DirectoryNameCacheTest, SmallDirectoriesAreNotCached) {
  TempDir small;
  small.Write("A.TXT", "");
  std::string resolved;
  ASSERT_TRUE(ResolveExistingPath(small / "a.txt", &resolved));
  std::string found;
  // One file is below kNameCacheMinEntries, so resolving did not cache this directory.
  EXPECT_EQ(LookUpCachedName(small.path(), "a.txt", &found), CacheAnswer::kUnknown);

  // Kept when asked (many files are about to be created in it), and then
  // exact like a big one.
  ASSERT_TRUE(CacheDirectoryNames(small.path(), 0));
  EXPECT_EQ(LookUpCachedName(small.path(), "a.txt", &found), CacheAnswer::kFound);
  EXPECT_EQ(LookUpCachedName(small.path(), "b.txt", &found), CacheAnswer::kMissing);
  small.Write("B.TXT", "");
  // A file created after caching is found in its disk spelling.
  EXPECT_EQ(LookUpCachedName(small.path(), "b.txt", &found), CacheAnswer::kFound);
  EXPECT_EQ(found, "B.TXT");
}

}  // namespace
}  // namespace morvex::platform
