// Feeds arbitrary bytes to the Squish configuration reader as the contents
// of the file (an AREASBBS line inside may name any file, the input itself
// included).
#include "areas/squish_config.h"
#include "areas_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvex;
  const std::string name =
      fuzzing::WriteScratchFile("squish.cfg", reinterpret_cast<const char*>(data), size);
  fuzzing::RunReader([&name] { ReadSquishConfig(name); });
  return 0;
}
