/*
 * Answers one file request: the subject is parsed into a search, the request areas are searched in
 * turn into one AnswerBody, and the template variables are then set before the header, body lines,
 * optional more-to-come lines and footer are joined into one text and written to the answer file.
 * AnswerBody::found runs across all areas, so matches are numbered in area order and only those
 * inside the window from RangeOf are listed. Variables must be set before any ExpandLine call,
 * because expansion reads them as they stand at that moment.
 */
#include "files/file_request.h"

#include <optional>
#include <string_view>
#include <vector>

#include "areas/area_list.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "files/file_entry_text.h"
#include "files/file_list.h"
#include "files/file_search.h"
#include "files/search_request.h"
#include "files/template_expansion.h"
#include "files/template_variables.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "support/find_file.h"
#include "support/shared_file.h"
#include "support/text.h"

namespace morvex {
namespace {

// Expanded once per area with listed matches, right after SetFileAreaVariables has filled
// {FilDescript} and {FilArea} for that area.
constexpr std::string_view kAreaHeading = "> {FilDescript} ({FilArea})";

// The matches to list, counted from 1 in search order.
struct AnswerRange {
  int64_t first = 0;
  int64_t last = 0;
};

// Both bounds are inclusive. With afx_max_answers 20, ALLFIX lists matches 1 to 20; ALLFIXMORE
// starts at 21 and lists kAfxMaxReAnswer + 1 matches.
AnswerRange RangeOf(bool more) {
  const int64_t max_answers = g.settings.afx_max_answers;
  if (!more) return {1, max_answers};
  return {max_answers + 1, max_answers + 1 + kAfxMaxReAnswer};
}

// The first line of an answer's file entry: the name, and the date and size
// of the file as the directory shows it now.
std::string FirstLine(const FileList& list, const FileEntry& entry) {
  // Date and size are looked up on disk when the answer is built, not taken from the entry's
  // scanned size and time.
  std::string line = EntryLineStart(entry.name);
  SearchRecord record;
  if (FindFirstFile(&record, kAttrNormal, list.Path() + entry.name)) {
    line += DateAndSize(record.time_stamp, record.size);
  } else {
    line += MessageText(kMsgFileMissing);
  }
  return line;
}

// The answer lines between header and footer.
struct AnswerBody {
  std::vector<std::string> lines;
  int64_t found = 0;
  int32_t searched = 0;
  int32_t listed = 0;
};

void SearchArea(FileArea& file_area, const SearchRequest& request, const AnswerRange& range,
                AnswerBody* body) {
  const FileList* list = file_area.list.get();
  if (list == nullptr) return;
  Collection<const FileEntry> matches = SelectMatches(*list, request);
  body->searched += list->Count();
  bool heading_added = false;
  for (const FileEntry* entry : matches) {
    ++body->found;
    // Matches outside the window are still counted, so the numbering runs on across areas. With a
    // window of 21 to 40 and 10 matches in an earlier area, an area with 25 matches counts 11 to
    // 35 and lists only 21 to 35.
    if (body->found < range.first || body->found > range.last) continue;
    // An area with no listed match gets no heading; the heading is followed by an empty line.
    if (!heading_added) {
      SetFileAreaVariables(file_area);
      std::string heading(kAreaHeading);
      ExpandLine(heading);
      body->lines.push_back(std::move(heading));
      body->lines.emplace_back();
      heading_added = true;
    }
    AppendEntryLines(FirstLine(*list, *entry), entry->description, g.settings.afx_max_desc_lines,
                     &body->lines);
    ++body->listed;
  }
}

// An absent template adds nothing. Each line is expanded from a copy, so the stored template keeps
// its variables for the next answer.
void AppendTemplate(const std::optional<TemplateLines>& lines, std::string* text) {
  if (!lines) return;
  for (std::string line : *lines) {
    ExpandLine(line);
    *text += line;
    *text += '\n';
  }
}

// Creates the file and writes the text; 0 or the error code, with *created
// telling whether the file came to exist.
int WriteAnswer(const std::string& answer_file, const std::string& text, bool* created) {
  platform::File file;
  *created = false;
  // CreateTruncate replaces an existing file. *created stays false only when this step fails,
  // which tells the caller whether there is a partial file to remove.
  int error = file.CreateTruncate(answer_file);
  if (error != 0) return error;
  *created = true;
  error = file.Write(text.data(), text.size());
  const int close_error = file.Close();
  // Close is attempted even after a failed write; the write error is the one returned.
  return error != 0 ? error : close_error;
}

}  // namespace

bool AnswerFileRequest(bool more, const Message& request, Area& area,
                       const std::string& answer_file) {
  const std::optional<SearchRequest> search = ParseSearchRequest(request.subject);
  // A request too vague to search returns before any variable is set or any file is touched.
  if (!search) return false;
  SetGlobalVariables();

  const AnswerRange range = RangeOf(more);
  AnswerBody body;
  body.lines.reserve(100);
  if (g.request_area_list != nullptr) {
    for (FileArea* file_area : *g.request_area_list) {
      // Checked before the next area is opened: once the last match of the window is counted,
      // later areas are neither opened nor added to searched.
      if (body.found >= range.last) break;
      file_area->Open();
      SearchArea(*file_area, *search, range, &body);
      file_area->Close();
    }
  }
  // With nothing listed, no file is written and an answer file left from an earlier run stays as
  // it is.
  if (body.lines.empty()) return false;

  SetGlobalVariables();
  SetMessageVariables(kOriginalPrefix, request);
  SetAreaVariables(kOriginalPrefix, area);
  SetVariable(kRequestVariable, DescribeRequest(*search));
  SetVariable(kFilesFoundVariable, IntToStr(body.listed));
  SetVariable(kFilesSearchedVariable, IntToStr(body.searched));

  std::string text;
  AppendTemplate(g.settings.afx_found_hdr, &text);
  for (const std::string& line : body.lines) {
    text += line;
    text += '\n';
  }
  // found counts every match of the areas searched, so it can pass the limit. A first answer with
  // exactly AFXMAXANSWERS matches also gets the more-to-come lines.
  if (!more && body.found >= g.settings.afx_max_answers) {
    AppendTemplate(g.settings.afx_more_to_come, &text);
  }
  AppendTemplate(g.settings.afx_found_ftr, &text);

  bool created = false;
  if (int error = WriteAnswer(answer_file, text, &created); error != 0) {
    // If the file was never created there is nothing to remove. Otherwise the partly written file
    // is deleted before the write failure is reported.
    if (!created) {
      ReportError(
          MessageText(kMsgFileRequestAnswer),
          MessageText(kMsgCannotCreateAnswer, Params({answer_file, FormatFileError(error)})));
    } else {
      // Half an answer would go out as if it were whole.
      platform::RemoveFile(answer_file);
      ReportError(MessageText(kMsgFileRequestAnswer),
                  MessageText(kMsgCannotWriteFile, Params({FormatFileError(error), answer_file})));
    }
    return false;
  }
  return true;
}

}  // namespace morvex
