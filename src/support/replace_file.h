// Rewriting a file that must never be left half-written: the new contents
// go into a temporary file beside it, which then takes the old file's place
// in one step.
#ifndef MORVEX_SUPPORT_REPLACE_FILE_H_
#define MORVEX_SUPPORT_REPLACE_FILE_H_

#include <string>
#include <string_view>

namespace morvex {

// Replaces the file `file_name` (created when missing) with `bytes`. The
// bytes are written into a new temporary file in the same directory
// (support/temp_file.h), flushed to the disk and closed, every step checked;
// the temporary file takes the permissions of the old file (of an ordinary
// new file when there is none) and is renamed over it. Returns 0 or the
// system's error code; on failure the old file is left exactly as it was and
// the temporary file is removed.
int ReplaceFile(const std::string& file_name, std::string_view bytes);

}  // namespace morvex

#endif  // MORVEX_SUPPORT_REPLACE_FILE_H_
