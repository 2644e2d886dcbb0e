// Rewriting a file that must never be left half-written: the new contents
// go into a temporary file beside it, which then takes the old file's place
// in one step.
#ifndef MORVEX_SUPPORT_REPLACE_FILE_H_
#define MORVEX_SUPPORT_REPLACE_FILE_H_

#include <string>
#include <string_view>

namespace morvex {

// How ReplaceFile may go about it.
struct ReplaceOptions {
  // When no temporary file can stand in for the old one (none can be
  // created beside it, or it cannot be given the old file's owner and
  // group), the old file is rewritten in place instead: for a file shared
  // with other programs, whose owner and directory are theirs.
  bool rewrite_in_place = false;
  // How long the rewrite in place waits for its lock, in milliseconds.
  int lock_wait_ms = 5000;
};

// Replaces the file `file_name` (created when missing) with `bytes`. A
// symbolic link is followed to the file it names (through further links);
// that file is replaced and the link stays as it is.
//
// The bytes are written into a new temporary file in the same directory as
// that file (support/temp_file.h), flushed to the disk and closed, every
// step checked; the temporary file takes the owner, group and permissions of
// the old file (those of an ordinary new file when there is none) and is
// renamed over it. Returns 0 or the system's error code; on failure the old
// file is left exactly as it was and the temporary file is removed. When
// the temporary file cannot be given the old file's owner (only a
// privileged process can give a file away), it keeps the caller's and the
// old file's group where the caller may, as a new file would.
//
// With options.rewrite_in_place, the cases above where no temporary file can
// stand in for an existing file rewrite it in place instead, under an
// exclusive lock on the whole file (the record lock other programs take,
// waited for at most options.lock_wait_ms): the bytes are written over the
// old ones, the file is cut to their length and flushed to the disk. Owner,
// group and permissions stay as they are. A failed rewrite puts the old
// contents back as far as it can, and returns the error that stopped it.
int ReplaceFile(const std::string& file_name, std::string_view bytes,
                const ReplaceOptions& options = {});

}  // namespace morvex

#endif  // MORVEX_SUPPORT_REPLACE_FILE_H_
