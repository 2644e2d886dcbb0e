// How a file is shown in file request answers and file announcements:
//
//   FOO.ZIP      05/03/96 - 120 KB     First description line, at most 45
//                                    further lines indented to column 34
//   A_RATHER_LONG_NAME.ZIP 05/03/96 - 12 MB
//                                    its description on the next line
//
// The name padded to 12 characters and a blank, then the date and size (or
// the text of a missing file); the description starts at column 34, beside
// the first line while that is shorter than 33 characters, else on a line
// of its own. Each file ends with an empty line.
#ifndef MORVEX_FILES_FILE_ENTRY_TEXT_H_
#define MORVEX_FILES_FILE_ENTRY_TEXT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "support/collection.h"
#include "support/dates.h"

namespace morvex {

// Where descriptions begin: after this many characters.
inline constexpr int kEntryDescriptionColumn = 33;
// The most of a description line that is shown.
inline constexpr std::size_t kEntryDescriptionShown = 45;

// A size as text: message 107 with the size in MiB (rounded down) from
// 10485760 bytes on, message 108 with it in KiB from 10240 bytes on, else
// message 109 with the bytes.
std::string FormatSize(uint32_t size);

// The day number of a packed date and time (date in the high 16 bits:
// bits 15-9 year - 1980, 8-5 month, 4-0 day); kNoDate when it names no
// valid date.
DayNumber DaysOfPackedTime(uint32_t time);

// "05/03/96 - 120 KB": the date of a packed time in the program's date
// pattern (g.date_pattern), " - " and FormatSize.
std::string DateAndSize(uint32_t time, uint32_t size);

// The start of an entry's first line: the name padded to 12 characters (a
// longer name is not cut) and a blank.
std::string EntryLineStart(const std::string& name);

// Appends the lines of one file to *lines: `first` (EntryLineStart with the
// date and size appended), the description lines, of which at most
// `max_description_lines` are shown (the first always, even when the limit
// is 0 or less), and an empty line. Lines are cut at 255 characters.
void AppendEntryLines(const std::string& first, const StringCollection& description,
                      int max_description_lines, std::vector<std::string>* lines);

}  // namespace morvex

#endif  // MORVEX_FILES_FILE_ENTRY_TEXT_H_
