/*
 * Checks SearchPath, which looks in the current directory first and then in each directory listed
 * in a colon-separated variable. It matches file names regardless of case, skips directories of
 * that name, and returns the path as stored on disk. It returns an empty string when nothing is
 * found.
 */
#include "support/search_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "testutil/temp_dir.h"

namespace morvex {
namespace {

using morvex::testing::TempDir;

TEST(SearchPathTest, CurrentDirectoryFirstThenTheVariable) {
  TempDir dir;
  dir.Write("work/MorvexEn.Msg", "cwd");
  dir.Write("one/MORVEXDE.MSG", "one");
  dir.Write("two/MorvexDe.Msg", "two");
  dir.Write("two/MorvexEn.Msg", "two");
  dir.Write("two/eautil", "");
  ASSERT_EQ(mkdir((dir / "one/eautil").c_str(), 0755), 0);  // a directory does not count
  // The list has an entry with a trailing slash and an empty final entry, both of which the search
  // must survive.
  setenv("MORVEX_SEARCH", ((dir / "one") + ":" + dir.path() + "two/:").c_str(), 1);
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir / "work");

  EXPECT_EQ(SearchPath("MORVEX_SEARCH", "morvexen.msg"), dir / "work/MorvexEn.Msg");
  // The variable is named here in lower case yet its directories are still searched, and "one"
  // wins because it comes before "two".
  EXPECT_EQ(SearchPath("morvex_search", "MorvexDe.Msg"), dir / "one/MORVEXDE.MSG");
  // one/eautil is a directory, so the search passes on to the plain file in two.
  EXPECT_EQ(SearchPath("MORVEX_SEARCH", "eautil"), dir / "two/eautil");
  EXPECT_EQ(SearchPath("MORVEX_SEARCH", "missing"), std::string());
  EXPECT_EQ(SearchPath("MORVEX_NOT_SET", "missing"), std::string());
  EXPECT_EQ(SearchPath("MORVEX_SEARCH", ""), std::string());

  std::filesystem::current_path(old);
  unsetenv("MORVEX_SEARCH");
}

}  // namespace
}  // namespace morvex
