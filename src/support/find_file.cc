#include "support/find_file.h"

#include <algorithm>

#include "platform/directory.h"
#include "platform/system_error.h"
#include "support/shared_file.h"

namespace morvex {
namespace {

// Splits "dir/pattern" into "dir/" ("" for the current directory) and
// "pattern"; trailing slashes name the directory itself.
void SplitPattern(const std::string& path, std::string* directory, std::string* pattern) {
  // Trailing slashes are cut, but a lone "/" is kept. For example, "a/b/" becomes "a/b", giving
  // directory "a/" and pattern "b"; "*.msg" has no slash, giving directory "" and pattern "*.msg".
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  size_t slash = trimmed.find_last_of('/');
  *directory = slash == std::string::npos ? std::string() : trimmed.substr(0, slash + 1);
  *pattern = trimmed.substr(directory->size());
}

// Normal files pass whatever `attributes` holds, and kAttrSystem plays no part here. An entry that
// is both a directory and hidden needs both bits.
bool Admitted(const platform::DirEntry& entry, uint32_t attributes) {
  if (entry.is_directory && !(attributes & kAttrDirectory)) return false;
  if (entry.hidden && !(attributes & kAttrHidden)) return false;
  return true;
}

// Only the directory and hidden bits are reported; size and time stamp come from the entry as
// given.
SearchRecord RecordOf(const platform::DirEntry& entry) {
  SearchRecord record;
  record.name = entry.name;
  record.size = entry.size;
  record.time_stamp = entry.dos_time;
  if (entry.is_directory) record.attributes |= kAttrDirectory;
  if (entry.hidden) record.attributes |= kAttrHidden;
  return record;
}

}  // namespace

bool FindFiles(const std::string& pattern, uint32_t attributes, bool details,
               std::vector<SearchRecord>* records) {
  records->clear();
  std::string directory, name_pattern;
  SplitPattern(pattern, &directory, &name_pattern);
  std::vector<platform::DirEntry> entries;
  int error = platform::ListDirectory(
      directory, name_pattern, details ? platform::DirDetail::kFull : platform::DirDetail::kNames,
      &entries);
  // Set on success as well, so FileError() never keeps an older failure after a good listing.
  SetFileError(error);
  if (error != platform::kOk) return false;
  for (const platform::DirEntry& entry : entries) {
    if (Admitted(entry, attributes)) records->push_back(RecordOf(entry));
  }
  // This is plain std::string comparison, that is byte order, so "Z.MSG" sorts before "a.msg".
  std::sort(records->begin(), records->end(),
            [](const SearchRecord& a, const SearchRecord& b) { return a.name < b.name; });
  return true;
}

bool FindFirstFile(SearchRecord* record, uint32_t attributes, const std::string& pattern) {
  // Names first, so that only the entry taken is looked at in detail.
  std::vector<SearchRecord> records;
  if (!FindFiles(pattern, attributes, /*details=*/false, &records)) return false;
  if (!records.empty()) {
    std::string directory, name_pattern;
    SplitPattern(pattern, &directory, &name_pattern);
    std::vector<platform::DirEntry> entries;
    // The chosen name is used as the pattern, so the full-detail listing looks at that entry
    // alone.
    int error = platform::ListDirectory(directory, records.front().name, platform::DirDetail::kFull,
                                        &entries);
    SetFileError(error);
    if (error != platform::kOk) return false;
    // The list can come back empty when the entry vanished between the two listings; that case
    // falls through to not found.
    if (!entries.empty()) {
      *record = RecordOf(entries.front());
      return true;
    }
  }
  // Reached when nothing matched and when the second listing found nothing.
  SetFileError(platform::kErrorNotFound);
  return false;
}

}  // namespace morvex
