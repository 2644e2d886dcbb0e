// The AREASWRITTENTO file: the names of the areas that received messages,
// one name a line, shared with the BBS and the mail tosser, which read it
// (and may add to it) while Morvex runs. Morvex never removes a name.
#ifndef MORVEX_DRIVER_WRITTEN_AREAS_H_
#define MORVEX_DRIVER_WRITTEN_AREAS_H_

#include <string>

#include "support/collection.h"

namespace morvex {

// Adds the names of the file to *list: each line upper-cased; empty lines
// and names already in the list are dropped. Returns 0, or the error code
// that stopped the reading (the names read before it are kept); a file that
// does not exist gives platform::kErrorNotFound and adds nothing.
int LoadWrittenAreas(const std::string& file_name, SortedStringCollection* list);

// Rewrites the file with the names of *list after merging into it the names
// the file holds now (another program may have added some since the start).
// The names go, one a line ending in LF, in list order, into the file
// through ReplaceFile (support/replace_file.h): a symbolic link (to the
// tosser's own file) is followed and stays; the file keeps its owner, group
// and permissions; where no temporary file can stand in for it (its
// directory is not writable, or its owner cannot be given to a new file) it
// is rewritten in place under an exclusive lock. Every write, the flush to
// disk and the close are checked. Returns 0 or the error code; on failure
// the old file is left as it was and no temporary file stays. A file that
// exists but cannot be read is a failure too: rewriting it would drop the
// names it holds.
int SaveWrittenAreas(const std::string& file_name, SortedStringCollection* list);

}  // namespace morvex

#endif  // MORVEX_DRIVER_WRITTEN_AREAS_H_
