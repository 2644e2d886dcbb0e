#include "driver/config_hooks.h"

namespace morvex {

ConfigHooks ProgramConfigHooks() {
  ConfigHooks hooks;
  // Each keyword's owner is wired here once it exists, for example:
  //   hooks.area = [](const std::string& line) { DefineArea(line); };
  //   hooks.main_address = [](const std::string& text) {
  //     ParseAddress(text, &g.settings.main_address);
  //   };
  //   hooks.message_filter = [](ConfigFile& file, int& line_number,
  //                             const std::string& file_name,
  //                             const std::string& block_name) { ... };
  //   hooks.read_template = ReadTemplate;
  // Still unset: area, file_area, lora_path, areas_bbs, squish_cfg,
  // main_address, afx_scan, afx_unscan, message_filter, file_filter,
  // read_template.
  return hooks;
}

}  // namespace morvex
