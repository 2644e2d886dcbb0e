// The file filter stage: every file filter (files/file_filter.h) handed the
// new or all files of its file areas, announced in messages or listed in a
// text file, and the known-files list (files/known_files.h) brought up to
// date.
//
// A file is new when it is in its directory (a size other than 0) and the
// known-files list of the previous run does not hold its name with its
// present size and date. The list is rebuilt at every run from the areas
// that at least one filter looks at; the files of other areas are forgotten.
// An area whose list or directory cannot be read is reported and passed
// over (files/file_area_reading.h); in such a run the list also keeps every
// record of the previous one whose name no area read holds, so that the
// files of that area are not taken for new once it can be read again.
// A file listed in two such areas is recorded once, from the area first by
// name; its copy in the other area is new again whenever it differs from
// that one (the log then shows "TotCnt" and "NewKnown").
//
// What a filter writes, as one text (files/file_entry_text.h for a file):
//
//   HEADER lines                     only in the first announcement
//   > Area description (AREA)        before the files of each area, and
//                                    again at the top of each continued
//                                    announcement; an empty line after it
//   FOO.ZIP      05/03/96 - 12 KB    Description    every description line,
//                                    ...            names in upper case
//                                                   with UPPERCASEFNAMES
//   FOOTER lines                     only in the last announcement
//
// HEADER and FOOTER lines are expanded with the global template variables;
// the area headings and the entries, which hold the names and descriptions
// uploaders gave, are written as they are. An
// announcement holds at most MAXANNPERMSG files (at least 1); every message
// after the first has " (n)" added to its subject, which is cut first where
// it would not fit the stored subject (kSubjectMax characters) with it. An ANNOUNCE filter that
// received no file posts nothing; a LIST filter always writes its file (LF
// line ends), with header and footer only when there are no files.
//
// Every failure ends the run (FatalError), before the known-files list is
// written, so that the next run finds the same files new again: an unknown
// announcement area (144 / 41) or one that cannot be opened (144 / 36), a
// list file that cannot be created (144 / 3) or written (144 / 115), an
// announcement that cannot be written (147 / 31), a known-files list that
// cannot be written (114 / 115).
#ifndef MORVEX_FILES_FILE_FILTER_RUN_H_
#define MORVEX_FILES_FILE_FILTER_RUN_H_

#include <vector>

#include "files/file_filter.h"
#include "files/file_list.h"

namespace morvex {

// The stage. Does nothing, and leaves the known-files file alone, when no
// file filter is defined. Reads "Morvex.KF" in ProgramDir (a file that is
// missing counts as empty; one that cannot be read, or damaged lines in it,
// are reported and the files they would have named count as new), runs the
// filters over the file areas in ascending name order, logs message 175
// (the files listed and the new ones), and writes the file anew.
void RunFileFilters();

// The steps of one filter, for the stage and its tests.
// Opens the target (announcement area or list file) and outputs the header.
void StartFileFilter(FileFilter& filter);
// Outputs the area heading and the lines of `entries` (nothing when empty).
void ProcessFileArea(FileFilter& filter, const std::vector<const FileEntry*>& entries,
                     const FileArea& area);
// Outputs the footer, posts the last announcement (when the filter received
// files) and closes the target.
void FinishFileFilter(FileFilter& filter);

}  // namespace morvex

#endif  // MORVEX_FILES_FILE_FILTER_RUN_H_
