/*
 * Runs the installed morvex binary in a fresh directory whose configuration file holds only a
 * comment, and expects exit code 0.
 */
#include <gtest/gtest.h>

#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {

TEST(SmokeTest, BinaryRuns) {
  TempDir dir;
  std::string morvex = InstallMorvexInto(dir.path());
  dir.Write("morvex.Cfg", "; nothing configured\n");
  RunOptions options;
  options.cwd = dir.path();
  RunResult r = RunProgramForTest(morvex, {}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

}  // namespace morvex::testing
