/*
 * Tests the temporary-file helpers. TempDir() takes the first non-empty value of TMP, TEMP and
 * TMPDIR, falls back to /tmp/, and always ends the result with one slash. TempFileName() creates a
 * new empty private file there. CreateTempFile(dir, start) tries names "T" plus seven hex digits
 * plus ".Tmp", counting up from start past every name already taken. TempVariables sets the three
 * variables for one case and restores them when it goes out of scope.
 */
#include "support/temp_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/system_error.h"
#include "support/shared_file.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

using TestDir = morvex::testing::TempDir;

// Sets TMP, TEMP and TMPDIR for one test and restores them afterwards.
class TempVariables {
 public:
  // Each variable's slot in saved_ follows the same index order that the destructor uses to
  // restore it.
  TempVariables(const char* tmp, const char* temp, const char* tmpdir) {
    Apply("TMP", tmp, 0);
    Apply("TEMP", temp, 1);
    Apply("TMPDIR", tmpdir, 2);
  }
  ~TempVariables() {
    const char* names[] = {"TMP", "TEMP", "TMPDIR"};
    for (int i = 0; i < 3; ++i) {
      // An empty optional means the variable was unset before the test, so it is unset again
      // rather than set to an empty value.
      if (saved_[i])
        setenv(names[i], saved_[i]->c_str(), 1);
      else
        unsetenv(names[i]);
    }
  }

 private:
  void Apply(const char* name, const char* value, int index) {
    const char* old = getenv(name);
    if (old) saved_[index] = old;
    // A null value removes the variable, so a case can test absence separately from an empty
    // string.
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  std::optional<std::string> saved_[3];
};

TEST(TempFileTest, TempDirTakesTheFirstVariableSet) {
  struct Case {
    const char* tmp;
    const char* temp;
    const char* tmpdir;
    const char* expected;
  };
  // An empty value counts as unset, so "" in TMP falls through to TEMP. A slash is added only when
  // one is missing, so "/var/tmp/" stays as it is.
  const Case cases[] = {
      {"/var/tmp", "/other", "/third", "/var/tmp/"}, {"/var/tmp/", nullptr, nullptr, "/var/tmp/"},
      {"", "/other", "/third", "/other/"},           {nullptr, nullptr, "/third", "/third/"},
      {nullptr, nullptr, nullptr, "/tmp/"},          {"", "", "", "/tmp/"},
  };
  for (const Case& c : cases) {
    TempVariables variables(c.tmp, c.temp, c.tmpdir);
    EXPECT_EQ(morvex::TempDir(), c.expected);
  }
}

TEST(TempFileTest, CreatesTheFilePrivatelyUnderItsName) {
  TestDir dir;
  // The test directory is passed without its trailing slash, so the expected name below depends on
  // TempDir adding it back.
  TempVariables variables(dir.path().substr(0, dir.path().size() - 1).c_str(), nullptr, nullptr);
  std::string name = TempFileName();
  ASSERT_FALSE(name.empty());
  // The name adds 12 characters to the directory: 1 for "T", 7 hex digits and 4 for ".Tmp".
  ASSERT_EQ(name.size(), dir.path().size() + 12);
  EXPECT_EQ(name.substr(0, dir.path().size() + 1), dir.path() + "T");
  EXPECT_EQ(name.find_first_not_of("0123456789abcdef", dir.path().size() + 1),
            dir.path().size() + 8);
  EXPECT_EQ(name.substr(dir.path().size() + 8), ".Tmp");
  struct stat st;
  // lstat does not follow links, so the checks prove a real regular file, mode 0600, created
  // empty.
  ASSERT_EQ(lstat(name.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_NE(TempFileName(), name);
}

TEST(TempFileTest, NameTakenBySymbolicLinkIsNeverWrittenThrough) {
  TestDir dir;
  std::string target = dir.Write("victim", "precious");
  ASSERT_EQ(symlink(target.c_str(), (dir / "T0000010.Tmp").c_str()), 0);
  ASSERT_EQ(symlink((dir / "gone").c_str(), (dir / "T0000011.Tmp").c_str()), 0);
  dir.Write("t0000012.tmp", "other case");

  // Counting from 0x10, two symbolic links and a lower-case name are all treated as taken. The
  // links are not followed, so the victim keeps its text and "gone" is never created; the first
  // free name is T0000013.
  std::string name = CreateTempFile(dir.path(), 0x10);
  EXPECT_EQ(name, dir / "T0000013.Tmp");
  EXPECT_EQ(dir.Read("victim"), "precious");
  EXPECT_FALSE(dir.Exists("gone"));
  EXPECT_EQ(dir.Read("t0000012.tmp"), "other case");
  struct stat st;
  ASSERT_EQ(lstat((dir / "T0000010.Tmp").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(TempFileTest, NamesWrapAroundAfterSevenDigits) {
  TestDir dir;
  // Starting at 0x0FFFFFFF gives "Tfffffff". On the second call that name is taken, the count
  // moves to 0x10000000, and only seven hex digits are kept, which gives T0000000.
  EXPECT_EQ(CreateTempFile(dir.path(), 0x0FFFFFFF), dir / "Tfffffff.Tmp");
  EXPECT_EQ(CreateTempFile(dir.path(), 0x0FFFFFFF), dir / "T0000000.Tmp");
}

TEST(TempFileTest, MissingDirectoryGivesAnEmptyNameAndTheError) {
  TestDir dir;
  // A directory that does not exist gives an empty name and leaves kErrorNotFound in FileError().
  EXPECT_EQ(CreateTempFile(dir / "missing/", 0), "");
  EXPECT_EQ(FileError(), platform::kErrorNotFound);
}

}  // namespace
}  // namespace morvex
