/*
 * Builds the table that hands each keyword the configuration reader passes on to the module that
 * owns it. Most hooks are thin lambdas that only adapt the arguments. main_address writes straight
 * into g.settings. read_template and file_filter receive the reader's open file and its line
 * counter by reference.
 */
#include "driver/config_hooks.h"

#include "areas/area_list.h"
#include "areas/areas_bbs.h"
#include "areas/lora_config.h"
#include "areas/squish_config.h"
#include "config/globals.h"
#include "files/file_filter.h"
#include "files/template.h"
#include "filters/message_filter.h"
#include "msgbase/message.h"
#include "msgbase/message_address.h"

namespace morvex {

ConfigHooks ProgramConfigHooks() {
  ConfigHooks hooks;
  hooks.area = [](const std::string& line) { DefineArea(line); };
  hooks.file_area = [](const std::string& text) { DefineFileArea(text); };
  hooks.lora_path = [](const std::string& directory) { ReadLoraConfig(directory); };
  hooks.areas_bbs = [](const std::string& name) { ReadAreasBbs(name); };
  hooks.squish_cfg = [](const std::string& name) { ReadSquishConfig(name); };
  hooks.main_address = [](const std::string& text) {
    ParseAddress(text, &g.settings.main_address);
  };
  hooks.afx_scan = [](const std::string& pattern) { AddRequestAreas(pattern); };
  hooks.afx_unscan = [](const std::string& pattern) { RemoveRequestAreas(pattern); };
  hooks.read_template = [](ConfigFile& file, const std::string& location_prefix, int& line_number) {
    return ReadTemplate(file, location_prefix, line_number);
  };
  // DefineMessageFilter is assigned directly, with no lambda around it.
  hooks.message_filter = DefineMessageFilter;
  hooks.file_filter = [](ConfigFile& file, int& line_number, const std::string& file_name,
                         const std::string& filter_name) {
    DefineFileFilter(file, line_number, file_name, filter_name);
  };
  return hooks;
}

}  // namespace morvex
