// Importing one SOUP message file into one area (see soup_format.h for the
// formats), and what came of it: how many messages were written and which
// stretches of the file hold the messages that were not, so that the file
// can be kept with exactly those (kept_file.h).
//
// Text files ("u" rnews, "m" mailbox): each message begins with its
// separator line. The count of an rnews separator ("#! rnews N") is the
// length of the article in bytes: the article is exactly the N bytes after
// that line when they end where the file ends or where a line beginning with
// the separator begins, and a line inside the article that looks like a
// separator is then text. When the count is missing or does not end so, the
// article ends at the next separator line. A mailbox message always ends at
// the next line beginning with "From ".
#ifndef MORVEX_SOUP_FILE_IMPORT_H_
#define MORVEX_SOUP_FILE_IMPORT_H_

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "areas/area.h"
#include "support/collection.h"
#include "support/shared_file.h"

namespace morvex {

// `length` bytes of a message file from `offset`; kToEnd: up to its end.
struct FileRange {
  static constexpr uint64_t kToEnd = std::numeric_limits<uint64_t>::max();
  uint64_t offset = 0;
  uint64_t length = kToEnd;
  friend bool operator==(const FileRange&, const FileRange&) = default;
};

// What the import of one message file came to.
struct FileImport {
  int imported = 0;          // messages written into the area
  int failed = 0;            // messages the base refused (reported, 31)
  bool complete = true;      // every message of the file was read
  bool interrupted = false;  // a termination signal stopped the import
  bool malformed = false;    // a text file not beginning with its separator
  int read_error = 0;        // the error code that stopped the reading, 0 if none
  // The stretches of the file holding every message not written into the
  // area, in file order and apart from each other: each message the base
  // refused (with its separator line or length), and from the message
  // where the import stopped to the end of the file. Empty when every
  // message was written.
  std::vector<FileRange> not_written;
};

// Imports the message file `file` (open, read from its start) of the
// encoding letter `encoding` (u, m, b or B) into `area`, whose base is open.
// `area_name` is the name the packet gave (or SOUPEMAIL); it joins
// *written_areas (unless null) once a message was written. Reports under
// ConfigLocation: a text file not beginning with its separator (186,
// malformed, nothing imported), a message the base refuses (31), a binary
// length past the end of the file (231). When the base refuses a message
// because the disk is full, no further message of the file is tried (one
// report). A read error ends the import (read_error, left to the caller to
// report); the message it came in is not written. So does a pending
// termination signal (interrupted). An empty file imports nothing.
FileImport ImportFile(Area& area, SharedFile& file, char encoding, std::string_view area_name,
                      SortedStringCollection* written_areas);

}  // namespace morvex

#endif  // MORVEX_SOUP_FILE_IMPORT_H_
