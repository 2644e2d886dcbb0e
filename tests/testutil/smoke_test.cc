#include <gtest/gtest.h>

#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {

TEST(SmokeTest, BinaryRuns) {
  TempDir dir;
  RunOptions options;
  options.cwd = dir.path();
  RunResult r = RunProgramForTest(MorvexBinary(), {}, options);
  EXPECT_EQ(r.exit_code, 0);
}

}  // namespace morvex::testing
