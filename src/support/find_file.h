// Directory searches: the entries that match a name pattern, with the packed
// time stamp the file lists and the *.MSG bases use.
#ifndef MORVEX_SUPPORT_FIND_FILE_H_
#define MORVEX_SUPPORT_FIND_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace morvex {

// Attribute bits of a search: reported in SearchRecord::attributes and, in
// the `attributes` argument, admitting entries besides normal files.
enum FileAttribute : uint32_t {
  kAttrNormal = 0x00,
  kAttrHidden = 0x02,     // names beginning with a dot
  kAttrSystem = 0x04,     // admitted for compatibility; Linux has no such files
  kAttrDirectory = 0x10,  // directories (and symbolic links to them)
};
// Every kind of entry.
inline constexpr uint32_t kAttrAny = kAttrHidden | kAttrSystem | kAttrDirectory;

struct SearchRecord {
  std::string name;         // as spelt on disk, without the directory
  uint32_t size = 0;        // in bytes, 4294967295 for anything larger
  uint32_t attributes = 0;  // kAttrDirectory, kAttrHidden
  // Creation date and time where the file system keeps it, else the time of
  // the last change; local time packed as in platform/dos_time.h: date
  // (bits 15-9 year - 1980, 8-5 month, 4-0 day) in the high half, time
  // (bits 15-11 hours, 10-5 minutes, 4-0 seconds / 2) in the low half.
  uint32_t time_stamp = 0;
};

// Looks for an entry matching `pattern`: a path whose last component may hold
// the wildcards * and ?, matched without regard to case (as is the directory
// part). Normal files always qualify; directories only when `attributes`
// holds kAttrDirectory, hidden entries only with kAttrHidden. Among several
// matches the first in byte order of the names is taken. Returns true with
// *record filled; false when nothing matches (FileError() then
// platform::kErrorNotFound) or the directory cannot be read (FileError() the
// system's code).
bool FindFirstFile(SearchRecord* record, uint32_t attributes, const std::string& pattern);

// Every entry matching `pattern` as above, sorted by name. Without `details`
// only names and attributes are filled in, which costs no look at the single
// files (fast for a directory of 100,000 messages). False, with FileError(),
// when the directory cannot be read; an empty result is no error.
bool FindFiles(const std::string& pattern, uint32_t attributes, bool details,
               std::vector<SearchRecord>* records);

}  // namespace morvex

#endif  // MORVEX_SUPPORT_FIND_FILE_H_
