/*
 * Prints the -CHECK tables. RunConfigurationCheck walks each list in g in turn, builds one row per
 * entry with the row helpers, and hands each set to Print, which lays it out with FormatTable and
 * writes it line by line. A row is a vector of cells and a cell is a vector of lines, so one entry
 * spans several lines when it has several areas, conditions or actions. Opening bases and checking
 * directories can make reports, and the report count decides the exit code.
 */
#include "driver/configuration_check.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "areas/area_list.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "files/directory_scan.h"
#include "files/file_filter.h"
#include "files/file_list.h"
#include "filters/condition_term.h"
#include "filters/message_filter.h"
#include "platform/file_system.h"
#include "platform/system_error.h"
#include "support/exit_status.h"
#include "support/text.h"

namespace morvex {
namespace {

using Cell = std::vector<std::string>;
using Row = std::vector<Cell>;

Cell One(const std::string& text) { return Cell{text}; }

// Empty parts are kept: "a||b" splits into "a", "", "b", and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string YesNo(bool yes) { return yes ? MessageText(kMsgCheckYes) : MessageText(kMsgCheckNo); }

// A list of names as a cell, "(none)" for an empty one.
Cell NamesOrNone(Cell names) {
  if (names.empty()) names.push_back(MessageText(kMsgCheckNone));
  return names;
}

// Where a block of the configuration begins: the file's name and the line.
std::string BlockLine(const std::string& file, int line) {
  const PathParts parts = SplitPath(file);
  return parts.name + parts.extension + ":" + IntToStr(line);
}

// The tables go to standard output whether it is a terminal or not: they are
// what the switch asks for.
void Print(const std::string& title, const std::string& headings, const std::vector<Row>& rows) {
  PrintLine("");
  PrintLine(title);
  std::string table = FormatTable(headings, rows);
  // FormatTable ends every line, including the heading row that is always there, with LF. Dropping
  // the last LF keeps Split from yielding an empty final line.
  table.pop_back();
  for (const std::string& line : Split(table, '\n')) PrintLine(line);
}

// The row of a message area; its base is opened read-only and closed again.
Row MessageAreaRow(Area& area) {
  Row row = {One(area.tag), One(std::string(AreaKindWord(area.kind))),
             One(std::string(BaseTypeWord(area.format))), One(area.path)};
  bool created = false;
  // The open fills in created, which later rules out the not-yet-created case and chooses the
  // failure text.
  const BaseError error = area.TryOpenBase(/*read_only=*/true, &created);
  if (error.ok()) {
    MessageBase& base = *area.base;
    row.push_back(One(YesNo(true)));
    row.push_back(One(IntToStr(base.Count())));
    // The last-read position is taken for the user the area scans with, before the base is closed
    // again.
    row.push_back(One(IntToStr(base.GetLastRead(area.ScanUserNumber()))));
    area.CloseBase();
    return row;
  }
  const std::string directory = SplitPath(area.path).directory;
  // A Squish base that fails only with a not-found system error is shown as not yet created and is
  // not reported, provided its directory exists or its path has no directory part.
  if (!created && area.format == BaseType::kSquish && error.kind() == BaseError::kSystem &&
      platform::IsNotFound(error.system_error()) &&
      (directory.empty() || platform::IsDirectory(directory))) {
    row.push_back(One(MessageText(kMsgCheckBaseNotYetCreated)));
  } else {
    std::string heading;
    std::string text;
    area.OpenFailureText(error, created, &heading, &text);
    ReportError(heading, text);
    row.push_back(One(YesNo(false)));
  }
  // Two empty cells keep this row as wide as the row of a base that opened.
  row.push_back(One(""));
  row.push_back(One(""));
  return row;
}

Row FileAreaRow(FileArea& area) {
  int entries = 0;
  int present = 0;
  if (FileList* list = area.list.get(); list != nullptr) {
    ScanDirectory(list);
    entries = list->Count();
    for (const FileEntry* entry : *list) {
      // An entry whose time and size are both zero after the scan does not count as present.
      if (entry->time != 0 || entry->size != 0) ++present;
    }
  }
  // The directory is checked even for an area without a list; a missing one is reported but still
  // gets a row.
  const bool directory = platform::IsDirectory(area.path);
  if (!directory) {
    ReportError(MessageText(kMsgFileArea, area.tag),
                MessageText(kMsgFileAreaDirectoryMissing, area.path));
  }
  return {One(area.tag), One(area.list_name), One(IntToStr(entries)), One(IntToStr(present)),
          One(YesNo(directory))};
}

Row MessageFilterRow(const MessageFilter& filter) {
  Cell areas;
  for (const Area* area : filter.scan_areas) areas.push_back(area->tag);
  Cell conditions;
  for (const ConditionTerm* term : filter.condition) {
    // " .Include Or Subject "FTP"" without the marks of the DEBUG listing.
    std::string text = TrimBlanks(DescribeTerm(*term));
    if (!text.empty() && text.front() == '.') text.erase(0, 1);
    conditions.push_back(text);
  }
  Cell actions;
  for (const MessageAction* action : filter.actions) {
    std::string text(ActionWord(action->kind));
    if (!action->argument.empty()) text += " " + action->argument;
    // options is a bit set; only the kActionPublic bit is shown.
    if ((action->options & kActionPublic) != 0) text += " PUBLIC";
    if (!action->from_name.empty()) text += " FROM " + action->from_name;
    actions.push_back(text);
  }
  if (!filter.reply_file.empty()) {
    std::string text = "REPLYWITH " + filter.reply_file;
    // A REPLYWITH line appears even without a reply area; the arrow and the tag appear only when
    // one is set.
    if (filter.reply_area != nullptr) text += " -> " + filter.reply_area->tag;
    actions.push_back(text);
  }
  return {One(filter.name), One(BlockLine(filter.file, filter.line)), NamesOrNone(areas),
          NamesOrNone(conditions), NamesOrNone(actions)};
}

Row FileFilterRow(const FileFilter& filter) {
  Cell areas;
  for (const FileArea* area : filter.areas) areas.push_back(area->tag);
  // Any selection other than kAll is shown as NEW, and any action other than kList as ANNOUNCE.
  const std::string select = filter.select == FileSelect::kAll ? "ALL" : "NEW";
  const std::string action = filter.action == FileAction::kList ? "LIST " : "ANNOUNCE ";
  return {One(filter.name), One(BlockLine(filter.file, filter.line)), NamesOrNone(areas),
          One(select), One(action + filter.target)};
}

}  // namespace

std::string FormatTable(const std::string& headings, const std::vector<Row>& rows) {
  std::vector<Row> all;
  Row heading_row;
  for (const std::string& heading : Split(headings, '|')) heading_row.push_back(One(heading));
  all.push_back(heading_row);
  all.insert(all.end(), rows.begin(), rows.end());
  // The heading row fixes the number of columns; cells beyond it in a row are neither measured nor
  // printed.
  std::vector<std::size_t> widths(heading_row.size(), 0);
  for (const Row& row : all) {
    for (std::size_t column = 0; column < row.size() && column < widths.size(); ++column) {
      for (const std::string& line : row[column]) {
        widths[column] = std::max(widths[column], line.size());
      }
    }
  }
  std::string text;
  for (const Row& row : all) {
    // A row is as tall as its tallest cell, and shorter cells get empty lines. For example, cells
    // of 1, 3 and 2 lines give three output lines.
    std::size_t height = 1;
    for (const Cell& cell : row) height = std::max(height, cell.size());
    for (std::size_t line = 0; line < height; ++line) {
      std::string out;
      for (std::size_t column = 0; column < row.size() && column < widths.size(); ++column) {
        const std::string& part = line < row[column].size() ? row[column][line] : std::string();
        if (column > 0) out += "  ";
        out += part;
        // Each part is padded to its column's width, which is never smaller than the part because
        // widths were measured over these same rows.
        out.append(widths[column] - part.size(), ' ');
      }
      while (!out.empty() && out.back() == ' ') out.pop_back();
      text += out + "\n";
    }
  }
  return text;
}

int RunConfigurationCheck() {
  std::vector<Row> rows;
  // The lists in g must already exist, as they do once the configuration has been read.
  for (Area* area : *g.area_list) rows.push_back(MessageAreaRow(*area));
  Print(MessageText(kMsgCheckMessageAreas), MessageText(kMsgCheckMessageAreaColumns), rows);

  rows.clear();
  for (FileArea* area : *g.file_area_list) rows.push_back(FileAreaRow(*area));
  Print(MessageText(kMsgCheckFileAreas), MessageText(kMsgCheckFileAreaColumns), rows);

  rows.clear();
  for (FileArea* area : *g.request_area_list) {
    // Request areas are not scanned, so the count is whatever their list already holds.
    const int entries = area->list != nullptr ? area->list->Count() : 0;
    rows.push_back({One(area->tag), One(area->description), One(IntToStr(entries))});
  }
  Print(MessageText(kMsgCheckRequestAreas), MessageText(kMsgCheckRequestAreaColumns), rows);

  rows.clear();
  for (const MessageFilter* filter : *g.message_filter_list)
    rows.push_back(MessageFilterRow(*filter));
  Print(MessageText(kMsgCheckMessageFilters), MessageText(kMsgCheckMessageFilterColumns), rows);

  rows.clear();
  for (const FileFilter* filter : *g.file_filter_list) rows.push_back(FileFilterRow(*filter));
  Print(MessageText(kMsgCheckFileFilters), MessageText(kMsgCheckFileFilterColumns), rows);

  // ReportCount includes reports made while reading the configuration and while building the rows
  // above; a single report makes the exit code kExitFatal.
  const int reports = ReportCount();
  const std::string closing = reports == 0 ? MessageText(kMsgCheckWithoutReports)
                                           : MessageText(kMsgCheckReportCount, IntToStr(reports));
  PrintLine("");
  PrintLine(closing);
  LogLine(closing);
  return reports == 0 ? kExitNormal : kExitFatal;
}

}  // namespace morvex
