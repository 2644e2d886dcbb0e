// Feeds arbitrary bytes to the LoraBBS reader as its three files. The input
// is: the length of Config.Dat and of SysMsg.Dat as two 16-bit
// little-endian words, then Config.Dat, SysMsg.Dat and SysFile.Dat (the
// rest), each cut short when the input ends. The files lie in the current
// directory, so a Config.Dat whose system path is empty (a zero byte at
// offset 2) reaches the other two.
#include <algorithm>

#include "areas/lora_config.h"
#include "areas_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvex;
  if (size < 4) return 0;
  const char* bytes = reinterpret_cast<const char*>(data);
  std::size_t config_size = data[0] | (data[1] << 8);
  std::size_t board_size = data[2] | (data[3] << 8);
  std::size_t at = 4;
  config_size = std::min(config_size, size - at);
  fuzzing::WriteScratchFile("Config.Dat", bytes + at, config_size);
  at += config_size;
  board_size = std::min(board_size, size - at);
  fuzzing::WriteScratchFile("SysMsg.Dat", bytes + at, board_size);
  at += board_size;
  fuzzing::WriteScratchFile("SysFile.Dat", bytes + at, size - at);
  fuzzing::RunReader([] { ReadLoraConfig(fuzzing::ScratchDir()); });
  return 0;
}
