// Fuzzes the Squish base with damaged and made-up data and index files (see
// tests/msgbase/squish_fuzz_harness.h for the input layout); fuzz/README.md
// tells how to run it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "msgbase/squish_fuzz_harness.h"

namespace {

// A directory of its own for this process, in memory when /dev/shm exists,
// removed at exit.
struct FuzzDirectory {
  FuzzDirectory() {
    std::filesystem::path root =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    path = (root / ("morvex-fuzz-squish-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(path);
  }
  ~FuzzDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzDirectory dir;
  if (!morvex::testing::RunSquishFuzzInput(data, size, dir.path)) __builtin_trap();
  return 0;
}
