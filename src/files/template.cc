#include "files/template.h"

#include <string_view>

#include "config/config_file.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/run_end.h"
#include "support/shared_file.h"
#include "support/text.h"

namespace morvex {
namespace {

constexpr std::string_view kEndLine = "ENDTXT";

// The text a line of a block stands for: what lies between the quotes of a
// quoted line, the line itself otherwise.
std::string_view LineText(std::string_view line) {
  const std::string trimmed = TrimBlanks(line);
  if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"') {
    // The trimmed text sits inside the line: find it there, so that the view
    // stays valid after `trimmed` is gone.
    const std::size_t start = line.find('"');
    return line.substr(start + 1, trimmed.size() - 2);
  }
  return line;
}

bool IsEndLine(std::string_view text) { return UpperCase(TrimBlanks(text)) == kEndLine; }

}  // namespace

Template ReadTemplate(ConfigFile& file, const std::string& location_prefix, int& line_number) {
  Template lines;
  lines.reserve(4);
  std::string line;
  while (file.ReadLine(&line)) {
    ++line_number;
    g.config_location = location_prefix + IntToStr(line_number);
    RejectBadLine(file, line);
    const std::string_view text = LineText(line);
    if (IsEndLine(text)) return lines;
    lines.emplace_back(text);
  }
  if (file.error() != 0) {
    g.config_location = location_prefix + IntToStr(line_number + 1);
    EndRunUnexpected(
        MessageText(kMsgCannotReadFile, Params({FormatFileError(file.error()), file.name()})));
  }
  FatalError(g.config_location, MessageText(kMsgEndTxtMissing));
}

}  // namespace morvex
