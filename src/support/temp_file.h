// Temporary files: where they go and how they are named.
#ifndef MORVEX_SUPPORT_TEMP_FILE_H_
#define MORVEX_SUPPORT_TEMP_FILE_H_

#include <cstdint>
#include <string>

namespace morvex {

// The directory for temporary files: the value of TMP, else TEMP, else
// TMPDIR (the first that is set and not empty), else "/tmp/"; always ending
// in '/'.
std::string TempDir();

// Creates a new, empty temporary file in TempDir() and returns its full
// name: "T", seven lower-case hexadecimal digits and ".Tmp". The file is
// created exclusively with mode 0600; a name that is taken by anything (a
// file, a directory, a symbolic link, in any case spelling) is passed over
// for the next one, so nothing is ever written through a name that merely
// did not exist a moment ago. The caller opens the name for writing and
// removes the file when done. Empty, with FileError() set, when no file
// could be created.
std::string TempFileName();

// The same in `directory` (ending in '/'), trying the names from the
// seven-digit number `first` on (taken modulo 16^7). TempFileName() starts
// from a number taken from the time of day and the process number.
std::string CreateTempFile(const std::string& directory, uint32_t first);

}  // namespace morvex

#endif  // MORVEX_SUPPORT_TEMP_FILE_H_
