// The known-files file "Morvex.KF" in ProgramDir: the files the file filters
// have seen, so that a run announces only what is new.
//
// A text file, one line per file, in ascending order of name compared
// without regard to case, each line ended by LF (lines ending in CR LF or CR
// are read as well):
//
//   time:size:name
//
//  - time: the packed last-write date and time of the file (date in the high
//    16 bits, time in the low 16 bits, as platform/dos_time.h), written in
//    decimal as a signed 32-bit number: no leading zeros, negative for dates
//    from 2044 on;
//  - size: the size in bytes, decimal (up to 4294967295);
//  - name: the file name as written in the file list (at most 255
//    characters). Everything after the second colon is the name, so a name
//    may hold colons; blanks around it do not count.
//
// A file listed in a file list but missing from its directory is recorded
// with time 0 and size 0.
//
// Example: a file FOO.ZIP of 1234 bytes last written on 5 March 1996 at
// 09:07:00 gives the line "543508704:1234:FOO.ZIP".
//
// The file is rewritten whole: into a temporary file beside it, which is
// renamed over it once it is complete (support/replace_file.h).
#ifndef MORVEX_FILES_KNOWN_FILES_FORMAT_H_
#define MORVEX_FILES_KNOWN_FILES_FORMAT_H_

#include <cstddef>

namespace morvex {

// The name of the file in ProgramDir.
inline constexpr char kKnownFilesName[] = "Morvex.KF";
// Separates time, size and name.
inline constexpr char kKnownFilesSeparator = ':';
// Lines are read in pieces of at most this many characters; a longer line
// is damaged (a good line has at most 11 + 1 + 10 + 1 + 255 characters).
inline constexpr std::size_t kKnownFilesLineMax = 1024;

}  // namespace morvex

#endif  // MORVEX_FILES_KNOWN_FILES_FORMAT_H_
