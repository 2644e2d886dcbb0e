#include "driver/config_hooks.h"

#include "config/globals.h"
#include "msgbase/message.h"

namespace morvex {

ConfigHooks ProgramConfigHooks() {
  ConfigHooks hooks;
  hooks.main_address = [](const std::string& text) {
    ParseAddress(text, &g.settings.main_address);
  };
  // Still unset (each stops the run as "not supported yet" until its owner
  // is wired here): area, file_area, lora_path, areas_bbs, squish_cfg,
  // afx_scan, afx_unscan, message_filter, file_filter, read_template.
  return hooks;
}

}  // namespace morvex
