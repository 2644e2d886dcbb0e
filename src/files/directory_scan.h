// Completing a file list with the size and date of the files in its directory.
#ifndef MORVEX_FILES_DIRECTORY_SCAN_H_
#define MORVEX_FILES_DIRECTORY_SCAN_H_

#include "files/file_list.h"

namespace morvex {

// Sets Size and Time of every entry whose file is in the list's directory;
// runs once per list (Scanned), whatever number of requests and filters use
// the list.
//
// Only normal files count: not directories, not hidden files (names beginning
// with a dot). Names are matched without regard to case; when several files
// match one entry, the one spelt exactly like the entry wins, else the first
// in byte order. Time is the last-write (modification) time packed in local
// time, clamped to 1980..2107; sizes above 4294967295 bytes read 4294967295.
// Files the list does not name are ignored; entries whose file is missing
// keep 0 and 0. A directory that cannot be read leaves the entries as they
// were (a failure half-way keeps what was read before it) and its error in
// the list's ScanError; Scanned is set all the same.
void ScanDirectory(FileList* list);

}  // namespace morvex

#endif  // MORVEX_FILES_DIRECTORY_SCAN_H_
