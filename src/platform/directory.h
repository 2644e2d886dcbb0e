// Listing a directory with a DOS wildcard pattern.
#ifndef MORVEX_PLATFORM_DIRECTORY_H_
#define MORVEX_PLATFORM_DIRECTORY_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace morvex::platform {

struct DirEntry {
  std::string name;           // as spelt on disk
  bool is_directory = false;  // a directory, or a symbolic link to one
  bool hidden = false;        // the name begins with a dot
  // Only with DirDetail::kFull:
  uint32_t size = 0;      // in bytes, 4294967295 for anything larger
  uint32_t dos_time = 0;  // birth time where the file system keeps one,
                          // else modification time; packed local time
                          // (see dos_time.h)
  // Modification (last-write) time, packed likewise.
  uint32_t write_time = 0;
};

enum class DirDetail {
  // Name, is_directory and hidden only. Served from the directory itself, so
  // listing 100,000 message files does not look at each file.
  kNames,
  // Also size and time stamp: one statx per matching entry.
  kFull,
};

// Lists the entries of `directory` whose names match `pattern` (see
// MatchDosPattern), without "." and "..", in the order the file system gives
// them. The directory itself is found without regard to case. A pattern
// without wildcards names one entry: its exact spelling when that exists,
// else the first match in byte order (see FindNameNoCase in path_case.h, which
// does not read a big directory again). An entry that disappears while it is being
// looked at is left out. Returns 0 or an errno value (kErrorNotFound when the
// directory does not exist); *entries is replaced.
int ListDirectory(const std::string& directory, std::string_view pattern, DirDetail detail,
                  std::vector<DirEntry>* entries);

// Passes the entries ListDirectory would list to `visit`, one at a time, so
// that a directory of 100,000 files is gone through without holding its
// entries. The entry passed lives only for the call. Returns as
// ListDirectory; the entries visited before a failure stay visited.
int VisitDirectory(const std::string& directory, std::string_view pattern, DirDetail detail,
                   const std::function<void(const DirEntry&)>& visit);

// True when `name` matches the DOS `pattern` without regard to case (code
// page 850 folding): '*' matches any run of characters, '?' any one
// character. As on DOS and OS/2, "*.*" matches every name, and a pattern
// ending in ".*" also matches the name without any extension ("FILE.*"
// matches "FILE").
bool MatchDosPattern(std::string_view pattern, std::string_view name);

// True when the pattern holds '*' or '?'.
bool HasWildcards(std::string_view pattern);

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_DIRECTORY_H_
