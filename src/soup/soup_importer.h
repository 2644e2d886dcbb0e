// The SOUP import stage: brings Usenet news and Internet mail, left as an
// unpacked SOUP packet in SOUPIMPORTPATH by another program, into the message
// areas (see soup_format.h for the files).
//
// Every article or mail becomes a Message (see ArticleBuilder) written into
// the area its AREAS line names; "m" and "b" files go to the area SOUPEMAIL.
// Imported messages carry no attribute at all, so the export never sends them
// back.
//
// What happens to the packet's files:
//  - a message file all of whose messages were written is deleted;
//  - a message file of which some message could not be written, whose binary
//    lengths run past its end, that could not be read to its end, or whose
//    import a termination signal stopped, is renamed aside to NAME.kept (or
//    NAME.kept2, ...) and reported (message 232): deleting it would lose
//    messages, and leaving it in place would import its first messages twice;
//  - a file of an unsupported encoding is reported (204) and kept unread;
//  - an AREAS prefix that is not a plain file name inside SOUPIMPORTPATH (a
//    '/' or '\', "..", empty) or whose file is a symbolic link is reported
//    (230) and skipped: its file is neither read nor deleted;
//  - a message file that cannot be opened is reported (183) and stays;
//  - the AREAS file is deleted at the end, unless reading it failed;
//  - the ERRORS file is shown, logged and deleted.
// Fatal (exit code 1, nothing more read or deleted): an area not in the
// AreaList (41), an area base that cannot be opened (36), a text message file
// not beginning with its separator (186).
#ifndef MORVEX_SOUP_SOUP_IMPORTER_H_
#define MORVEX_SOUP_SOUP_IMPORTER_H_

#include <string>
#include <string_view>

#include "areas/area.h"
#include "areas/area_list.h"
#include "support/collection.h"
#include "support/shared_file.h"

namespace morvex {

// What the import takes from the run; the driver fills it in from the
// settings and the lists.
struct SoupImportOptions {
  // SOUPIMPORTPATH: the directory of the unpacked packet, ending in '/'.
  std::string directory;
  // SOUPEMAIL: the area of the "m" and "b" files; empty: their lines are
  // skipped.
  std::string mail_area;
  // The areas the AREAS lines name.
  const AreaList* areas = nullptr;
  // WrittenAreaList: joined by the name of every area a message was written
  // into; null: the names are not kept.
  SortedStringCollection* written_areas = nullptr;
  // DEBUG: the name of each area imported into is logged.
  bool debug = false;
};

// The whole import stage: every line of AREAS, then the ERRORS file.
// ConfigLocation is message 182 during the stage and message 185 (file, area)
// while a message file is imported; it is restored at the end.
void ImportSoup(const SoupImportOptions& options);

// What the import of one message file came to.
struct FileImport {
  int imported = 0;          // messages written into the area
  int failed = 0;            // messages the base refused (reported, 31)
  bool complete = true;      // every message of the file was read
  bool interrupted = false;  // a termination signal stopped the import
  int read_error = 0;        // the error code that stopped the reading, 0 if none
};

// Imports the message file `file` (open, read from its start) of the
// encoding letter `encoding` (u, m, b or B) into `area`, whose base is open.
// `area_name` is the name the packet gave (or SOUPEMAIL); it joins
// *written_areas (unless null) once a message was written. Reports under
// ConfigLocation:
// a text file not beginning with its separator is fatal (186); a message the
// base refuses (31) and a binary length past the end of the file (231) are
// not. A read error ends the import (read_error, left to the caller to
// report); so does a pending termination signal (interrupted). An empty file
// imports nothing.
FileImport ImportFile(Area& area, SharedFile& file, char encoding, std::string_view area_name,
                      SortedStringCollection* written_areas);

}  // namespace morvex

#endif  // MORVEX_SOUP_SOUP_IMPORTER_H_
