// The SOUP import stage: brings Usenet news and Internet mail, left as an
// unpacked SOUP packet in SOUPIMPORTPATH by another program, into the message
// areas (see soup_format.h for the files).
//
// Every article or mail becomes a Message (see ArticleBuilder) written into
// the area its AREAS line names; "m" and "b" files go to the area SOUPEMAIL.
// Imported messages carry no attribute at all, so the export never sends them
// back.
//
// What happens to the packet's files, line by line of AREAS:
//  - a message file all of whose messages were written is deleted, and its
//    line is done;
//  - a message file of which some message was not written (the base refused
//    it, the disk is full, its binary lengths run past its end, it could not
//    be read to its end, a termination signal stopped its import, or it does
//    not begin with its separator: 186) is kept aside as NAME.kept holding
//    exactly the messages not written (kept_file.h) and reported (232, or
//    270 when it was reduced), and its line stays;
//  - the line of a file kept by an earlier run (NAME.kept exists, NAME not)
//    stays, without a report;
//  - a file of an unsupported encoding is reported (204) and kept unread; a
//    mail file while SOUPEMAIL is empty (272) and a file whose line names no
//    area (273) likewise; their lines stay;
//  - an AREAS prefix that is not a plain file name inside SOUPIMPORTPATH (a
//    '/' or '\', "..", empty) or whose file is a symbolic link is reported
//    (230): its file is neither read nor deleted, and its line is done;
//  - a message file that does not exist is reported (183) and its line is
//    done; one that cannot be opened otherwise is reported (183) and stays,
//    with its line;
//  - the AREAS file is then deleted when every line is done, else rewritten
//    (support/replace_file.h) holding the lines that stay, so that no file is
//    left without its line; a file that could not be read to its end is left
//    as it is;
//  - the ERRORS file is shown, logged and deleted.
// Fatal (exit code 1, no message file read or deleted any more): an area not
// in the AreaList (41), an area base that cannot be opened (36). AREAS then
// keeps the line that stopped the run and those after it; so does a run
// ended by a termination signal.
#ifndef MORVEX_SOUP_SOUP_IMPORTER_H_
#define MORVEX_SOUP_SOUP_IMPORTER_H_

#include <string>
#include <string_view>

#include "areas/area_list.h"
#include "soup/file_import.h"
#include "support/collection.h"

namespace morvex {

// What the import takes from the run; the driver fills it in from the
// settings and the lists.
struct SoupImportOptions {
  // SOUPIMPORTPATH: the directory of the unpacked packet, ending in '/'.
  std::string directory;
  // SOUPEMAIL: the area of the "m" and "b" files; empty: their files and
  // lines are kept (272).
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

}  // namespace morvex

#endif  // MORVEX_SOUP_SOUP_IMPORTER_H_
