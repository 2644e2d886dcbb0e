#include "files/directory_scan.h"

#include <algorithm>
#include <string>
#include <vector>

#include "files/name_sort_key.h"
#include "platform/directory.h"
#include "support/text.h"

namespace morvex {
namespace {

// A normal file of the directory under its folded name.
struct FoundFile {
  NameSortKey key;
  std::string folded;
  const platform::DirEntry* file;
};

// The normal files, in the order of the list: by folded name (the byte order
// of folded names is CompareNoCase order), equal folded names in byte order.
std::vector<FoundFile> NormalFilesByName(const std::vector<platform::DirEntry>& entries) {
  std::vector<FoundFile> files;
  files.reserve(entries.size());
  for (const platform::DirEntry& entry : entries) {
    if (entry.is_directory || entry.hidden) continue;
    std::string folded = UpperCase(entry.name);
    const NameSortKey key = NameSortKey::Of(folded);
    files.push_back({key, std::move(folded), &entry});
  }
  std::sort(files.begin(), files.end(), [](const FoundFile& a, const FoundFile& b) {
    int c = NameSortKey::Compare(a.key, b.key);
    if (c == 0) c = a.folded.compare(b.folded);
    return c < 0 || (c == 0 && a.file->name < b.file->name);
  });
  return files;
}

}  // namespace

void ScanDirectory(FileList* list) {
  if (list->Scanned()) return;
  list->SetScanned();
  std::vector<platform::DirEntry> entries;
  // On failure `entries` holds what was listed before it.
  list->SetScanError(
      platform::ListDirectory(list->Path(), "*", platform::DirDetail::kFull, &entries));
  const std::vector<FoundFile> files = NormalFilesByName(entries);
  // Both are in the same order: one walk pairs them, touching each entry of
  // the list once (a big list lies all over memory).
  std::size_t next = 0;
  for (FileEntry* entry : *list) {
    const std::string key = UpperCase(entry->name);
    while (next < files.size() && files[next].folded < key) ++next;
    const platform::DirEntry* found = nullptr;
    for (std::size_t i = next; i < files.size() && files[i].folded == key; ++i) {
      if (found == nullptr) found = files[i].file;  // the first in byte order
      if (files[i].file->name == entry->name) {
        found = files[i].file;  // unless one is spelt exactly so
        break;
      }
    }
    if (found != nullptr) {
      entry->size = found->size;
      entry->time = found->write_time;
    }
  }
}

}  // namespace morvex
