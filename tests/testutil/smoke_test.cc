#include <gtest/gtest.h>

#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {

TEST(SmokeTest, BinaryRuns) {
  TempDir dir;
  RunResult r = RunProgramForTest(MorvexBinary(), {}, {.cwd = dir.path()});
  EXPECT_EQ(r.exit_code, 0);
}

}  // namespace morvex::testing
