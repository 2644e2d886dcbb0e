// Setting aside a SOUP message file that was not wholly imported. It is
// renamed NAME.kept (or NAME.kept2, ..., the first name not taken), so that
// no run imports it again by itself, and reduced to the messages that were
// not written into the area, so that importing it again once the cause is
// mended (a full disk, a base that refused a message) duplicates nothing.
#ifndef MORVEX_SOUP_KEPT_FILE_H_
#define MORVEX_SOUP_KEPT_FILE_H_

#include <string>
#include <vector>

#include "soup/file_import.h"

namespace morvex {

// Where a kept file is and what it holds.
struct KeptFile {
  // The kept name; the file's own name when no kept name was free or the
  // rename failed.
  std::string name;
  // It holds exactly the stretches asked for. False when it could not be
  // reduced (error says why): it may still hold messages already written.
  bool reduced = true;
  int error = 0;
};

// Keeps the message file `file_name` holding only `ranges` (as
// FileImport::not_written gives them: in file order, apart from each other).
// The file is renamed first and reduced afterwards, so that at every moment
// one of the two names holds every message not written. It is reduced into
// a temporary file beside it, flushed to the disk, which then takes its
// place in one step. When that fails (on a full disk the temporary file
// cannot be written), the file is reduced in place, which needs no room:
// the stretches are moved to its front and it is cut after them; a process
// killed meanwhile leaves the stretches moved so far followed by the rest of
// the old file. Ranges that hold the whole file leave it as it is.
KeptFile KeepFile(const std::string& file_name, const std::vector<FileRange>& ranges);

}  // namespace morvex

#endif  // MORVEX_SOUP_KEPT_FILE_H_
