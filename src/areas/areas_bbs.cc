#include "areas/areas_bbs.h"

#include <vector>

#include "areas/area_list.h"
#include "areas/foreign_config.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/program_dir.h"
#include "support/shared_file.h"
#include "support/text.h"
#include "support/tokens.h"

namespace morvex {

namespace {

bool IsCommentOrEmpty(const std::string& line) { return line.empty() || line[0] == ';'; }

// The AREA line of one area line of the file; empty for a line that defines
// no area (passthru, no path or no tag).
std::string AreaLine(std::string line) {
  std::string path = NextToken(&line, ' ');
  const std::string tag = NextToken(&line, ' ');
  if (tag.empty()) return std::string();
  const char* type = "FE";
  if (path.starts_with('$')) {
    path.erase(0, 1);
    type = "ME";
  }
  if (path.empty() || path.starts_with('#')) return std::string();
  return "AREA " + tag + " \"" + tag + "\" " + type + " " + path;
}

}  // namespace

void ReadAreasBbs(const std::string& name) {
  const std::string file_name = InProgramDir(name);
  ScopedReportHeading heading;
  std::vector<std::string> lines;
  if (int error = ReadForeignTextLines(file_name, &lines); error != 0) {
    FatalError(MessageText(kMsgAreasBbsFile),
               MessageText(kMsgCannotOpenFile, Params({FormatFileError(error), file_name})));
  }
  const std::string prefix = MessageText(kMsgFileLinePrefix, file_name);
  bool first_line_seen = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    heading.Set(prefix + IntToStr(static_cast<int32_t>(i + 1)));
    const std::string line = TrimBlanks(lines[i]);
    if (IsCommentOrEmpty(line)) continue;
    if (!first_line_seen) {
      first_line_seen = true;  // the system's name and origin, not an area
      continue;
    }
    std::string definition = AreaLine(line);
    if (!definition.empty()) DefineForeignArea(definition);
  }
}

}  // namespace morvex
