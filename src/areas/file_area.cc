/*
 * Parses a file area definition and keeps the area's file list open by count. ParseDefinition
 * fills the fields and calls Open once, so a defined area holds one open. Each later Open only
 * adds to the count, and Close destroys the list when the count falls back to zero.
 */
#include "areas/file_area.h"

#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/program_dir.h"
#include "support/text.h"
#include "support/tokens.h"

namespace morvex {

FileArea::~FileArea() = default;

bool FileArea::ParseDefinition(std::string_view text) {
  std::string rest = TrimBlanks(text);
  tag = NextToken(&rest, ' ');
  description = NextQuotedToken(&rest, ' ');
  list_name = InProgramDir(NextToken(&rest, ' '));
  if (rest.empty()) return false;
  path = InProgramDir(rest);
  if (path.back() != '/') path += '/';
  // Checked after the '/' is added, so a path given as "/" alone is dropped.
  if (path == "/") return false;
  valid = true;
  error_code = 0;
  if (g.settings.debug) {
    LogLine(MessageText(kMsgFileAreaDefinedAt, g.config_location));
    LogLine(MessageText(kMsgFileAreaTag, tag));
    LogLine(MessageText(kMsgFileAreaList, list_name));
    LogLine(MessageText(kMsgFileAreaDirectory, path));
    LogLine(MessageText(kMsgAreaDescription, description));
  }
  Open();
  return true;
}

bool FileArea::Open() {
  if (open_count < 1) {
    list = LoadFileList(list_name, path);
    open_count = 1;
  } else {
    ++open_count;
  }
  return true;
}

void FileArea::Close() {
  if (open_count <= 0) return;
  if (--open_count == 0) list.reset();
}

}  // namespace morvex
