// File filters: the BEGINFILEFILTER blocks of the configuration, each
// naming file areas, choosing their new or all files, and announcing them in
// a message area or listing them in a text file (files/file_filter_run.h).
//
//   BEGINFILEFILTER "New uploads"
//     SCAN UPLOADS*            file areas by name pattern (areas/area_list.h)
//     UNSCAN UPLOADS.PRIVATE
//     SELECT NEW               NEW (not in the known-files list) or ALL
//     ACTION ANNOUNCE FILES    ANNOUNCE area, or LIST file (in ProgramDir
//                              unless the name is absolute)
//     FROM "File Robot"        sender, addressee and subject of the
//     TO All                   announcements; one token each, quotes for
//     SUBJECT "New files"      blanks (the rest of the line is ignored)
//     HEADER                   text blocks up to ENDTXT (files/template.h)
//     New files on {CurrentDate}:
//     ENDTXT
//     FOOTER
//     ENDTXT
//   ENDFILTER
//
// Lines are trimmed; an empty line and a line whose first character is not
// a letter (after folding: accented letters count) are comments. The first
// word, in any case, is the keyword, the rest of the line its argument.
// Every error is fatal under the location of the line (message 39 with the
// filter's name and the file, then the line number): 116 / 117 HEADER /
// FOOTER given twice, 118 ACTION twice, 33 an action other than LIST or
// ANNOUNCE, 125 an ACTION without target, 120 SELECT twice, 121 a selection
// other than NEW or ALL, 40 FROM, TO or SUBJECT twice, 122 any other
// keyword, the pattern errors of SelectAreas, 253 a SCAN pattern that
// matches no file area defined before its line; after the block: 123 the
// file ends before ENDFILTER, 119 no ACTION, 124 no SELECT. Whether the
// ANNOUNCE area exists is checked once the whole configuration is read
// (filters/filter_targets.h).
#ifndef MORVEX_FILES_FILE_FILTER_H_
#define MORVEX_FILES_FILE_FILTER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "areas/area_list.h"
#include "files/template.h"
#include "msgbase/message.h"
#include "platform/file.h"
#include "support/collection.h"

namespace morvex {

class ConfigFile;

enum class FileSelect : int32_t { kNew = 0, kAll = 1, kUnset = 2 };
enum class FileAction : int32_t { kAnnounce = 0, kList = 1, kUnset = 2 };

class FileFilter {
 public:
  FileFilter() = default;
  // Closes the target area if the stage left it open (a run ended early);
  // the areas themselves belong to their lists.
  virtual ~FileFilter();
  FileFilter(const FileFilter&) = delete;
  FileFilter& operator=(const FileFilter&) = delete;

  // From the block.
  std::string name;                // the BEGINFILEFILTER name, else message 143
  std::string file;                // the configuration file of the block
  int line = 0;                    // the line of its BEGINFILEFILTER
  AreaSelection<FileArea> areas;   // the file areas looked at; refers only
  std::optional<Template> header;  // HEADER
  std::optional<Template> footer;  // FOOTER
  FileSelect select = FileSelect::kUnset;
  FileAction action = FileAction::kUnset;
  // ANNOUNCE: the message area's name; LIST: the output file, in ProgramDir
  // unless the name is absolute.
  std::string target;
  std::string target_location;         // the report heading naming the ACTION line
  std::optional<std::string> from;     // FROM
  std::optional<std::string> to;       // TO
  std::optional<std::string> subject;  // SUBJECT

  // While the stage runs (files/file_filter_run.h).
  int32_t files_total = 0;           // files handed to the filter
  std::unique_ptr<Message> message;  // ANNOUNCE: the announcement being filled
  Area* target_area = nullptr;       // ANNOUNCE: the open target area
  int32_t in_message = 0;            // file entries in the current announcement
  int32_t message_count = 0;         // announcements posted
  platform::File list_file;          // LIST: the open output file
  std::string list_pending;          // LIST: lines not written to it yet
};

// The file filters in configuration order; owns them.
class FileFilterList : public Collection<FileFilter> {
 public:
  FileFilterList() : Collection(10, 10, Ownership::kOwnsItems) {}
};

// Reads the block after a BEGINFILEFILTER line from `file` up to and
// including its ENDFILTER line, adding one to `line_number` per line read.
// `file_name` names the configuration file in reports, `filter_name` is the
// first token of the BEGINFILEFILTER argument (message 143 when empty).
// Returns the filter; every error ends the run (see above). With DEBUG the
// filter is described in the log (DumpFileFilter). g.config_location is the
// same afterwards as before.
std::unique_ptr<FileFilter> ParseFileFilter(ConfigFile& file, int& line_number,
                                            const std::string& file_name,
                                            const std::string& filter_name);

// ParseFileFilter, the filter appended to g.file_filter_list: the
// configuration reader's hook for BEGINFILEFILTER.
void DefineFileFilter(ConfigFile& file, int& line_number, const std::string& file_name,
                      const std::string& filter_name);

// The DEBUG description in the log: messages 126 (name), 127 and a line per
// area (a blank and its name), 128 or 129 (header), 130 or 131 (footer), 138
// (selection 132 / 133, action 135 / 136, target), and for ANNOUNCE 139 or
// 140 (sender) and 141 or 142 (subject).
void DumpFileFilter(const FileFilter& filter);

// The keywords of a file filter block (ENDFILTER included), and the words
// SELECT and ACTION take, as the block reader knows them.
std::vector<std::string_view> FileFilterKeywords();
std::vector<std::string_view> FileFilterWords();

}  // namespace morvex

#endif  // MORVEX_FILES_FILE_FILTER_H_
