// A file area read for the known-files list (the file filter stage and the
// INITPTR run): its file list, with the size and date of every listed file
// from its directory.
#ifndef MORVEX_FILES_FILE_AREA_READING_H_
#define MORVEX_FILES_FILE_AREA_READING_H_

#include <string_view>

#include "areas/file_area.h"
#include "files/file_list.h"

namespace morvex {

// Opens `area` (FileArea::Open) and scans its directory (ScanDirectory).
// Returns the open list; the caller closes the area.
//
// When the list file cannot be read (it does not exist: a list that exists
// but cannot be read ends the run, see LoadFileList) or the directory cannot
// be listed (a misspelt path, no permission), every file of the area would
// look missing and take the place of its record in the known-files list, so
// that the next good run announced all of them again. Such an area is
// reported under `heading` (254 with the list's name, 255 with the
// directory, each with the tag and the reason in words), closed again, and
// the result is null.
FileList* ReadFileArea(FileArea& area, std::string_view heading);

}  // namespace morvex

#endif  // MORVEX_FILES_FILE_AREA_READING_H_
