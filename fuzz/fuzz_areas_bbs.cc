// Feeds arbitrary bytes to the AREAS.BBS reader as the contents of the file.
#include "areas/areas_bbs.h"
#include "areas_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvex;
  const std::string name =
      fuzzing::WriteScratchFile("areas.bbs", reinterpret_cast<const char*>(data), size);
  fuzzing::RunReader([&name] { ReadAreasBbs(name); });
  return 0;
}
