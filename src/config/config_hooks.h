// The owners of the configuration keywords that the reader does not handle
// itself: area definitions, the configuration files of other software, the
// main address, request area selections, filter blocks and text blocks.
//
// The reader only recognises these keywords and hands the line (or the open
// file, for blocks) to the hook; the driver installs the hooks in one place
// (driver/config_hooks.cc). A keyword whose hook is not set stops the run
// with a fatal report that it is not supported yet, so no line is ever
// silently ignored.
#ifndef MORVEX_CONFIG_CONFIG_HOOKS_H_
#define MORVEX_CONFIG_CONFIG_HOOKS_H_

#include <functional>
#include <string>

#include "config/settings.h"

namespace morvex {

class ConfigFile;

// A hook that takes the argument of its keyword line (the rest of the line,
// trimmed, at most 240 characters). It reports its own errors (fatally where
// the line cannot be used) with g.config_location as the heading.
using LineHook = std::function<void(const std::string& argument)>;

// The parser of a block that follows its BEGIN line: it reads from `file`
// (positioned after the BEGIN line) every line of the block up to and
// including its end line (ENDFILTER), adds one to `line_number` for each, and
// sets g.config_location for its own lines. `file_name` is the name of the
// configuration file as opened, `block_name` the first token of the BEGIN
// line's argument taken with NextQuotedToken. On success it appends the new
// filter to its list; on failure it reports what it found and discards it.
using BlockHook = std::function<void(ConfigFile& file, int& line_number,
                                     const std::string& file_name, const std::string& block_name)>;

// ReadTemplate: reads the lines after the keyword line up to and including
// the line ENDTXT from `file`, adds one to `line_number` for each, and returns
// them. `location_prefix` is message 12 with the file name: followed by the
// line number it names a line. A missing ENDTXT is its own fatal report.
using TemplateHook = std::function<TemplateLines(
    ConfigFile& file, const std::string& location_prefix, int& line_number)>;

struct ConfigHooks {
  // AREA and AREADEF: the whole line rebuilt as the keyword in upper case, one
  // blank and the argument. The owner parses it, reports a rejected definition
  // fatally (message chosen by the parser) and puts the area into AreaList; an
  // area of the same name already there is reported (message 13), removed and
  // disposed of, and the new one inserted.
  LineHook area;
  // FILEAREA: the argument. Same contract with FileAreaList; a file area of the
  // same name is reported (message 113) and the new one disposed of.
  LineHook file_area;
  // LORAPATH, AREASBBS, SQUISHCFG: the path; the readers add the areas they find.
  LineHook lora_path;
  LineHook areas_bbs;
  LineHook squish_cfg;
  // MAINADDRESS: the address; fills g.settings.main_address.
  LineHook main_address;
  // AFXSCAN, AFXUNSCAN: an area name pattern applied to RequestAreaList.
  LineHook afx_scan;
  LineHook afx_unscan;
  // BEGINFILTER, BEGINFILEFILTER: the message and file filter blocks.
  BlockHook message_filter;
  BlockHook file_filter;
  // AFXFOUNDHDR, AFXFOUNDFTR, AFXMORETOCOME, FORWARDHDR. The reader refuses a
  // template given twice before calling it, and stores what it returns.
  TemplateHook read_template;
};

}  // namespace morvex

#endif  // MORVEX_CONFIG_CONFIG_HOOKS_H_
