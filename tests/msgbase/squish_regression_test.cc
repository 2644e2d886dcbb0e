// Replays the fuzz inputs that once found faults in the Squish base
// (fuzz/regressions/fuzz_squish/, layout in squish_fuzz_harness.h); each must
// run to its end without breaking an invariant or tripping a sanitizer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "msgbase/squish_fuzz_harness.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

TEST(SquishRegressionTest, FuzzInputsThatOnceFoundFaults) {
  const std::filesystem::path inputs =
      std::filesystem::path(MORVEX_SOURCE_DIR) / "fuzz/regressions/fuzz_squish";
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(inputs)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::string bytes = testing::ReadFile(entry.path().string());
    ASSERT_FALSE(bytes.empty());
    morvex::testing::TempDir dir;
    EXPECT_TRUE(morvex::testing::RunSquishFuzzInput(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                    bytes.size(), dir.path()));
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace morvex
