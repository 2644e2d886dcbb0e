#include "files/directory_scan.h"

#include <vector>

#include "platform/directory.h"

namespace morvex {
namespace {

// Whether `candidate` should stand for the entry rather than `current`.
bool Preferred(const platform::DirEntry& candidate, const platform::DirEntry* current,
               const FileEntry& entry) {
  if (current == nullptr) return true;
  if (current->name == entry.name) return false;
  return candidate.name == entry.name || candidate.name < current->name;
}

}  // namespace

void ScanDirectory(FileList* list) {
  if (list->Scanned()) return;
  list->SetScanned();
  std::vector<platform::DirEntry> files;
  // On failure `files` holds what was listed before it.
  platform::ListDirectory(list->Path(), "*", platform::DirDetail::kFull, &files);
  std::vector<const platform::DirEntry*> found(static_cast<std::size_t>(list->Count()), nullptr);
  for (const platform::DirEntry& file : files) {
    if (file.is_directory || file.hidden) continue;
    int index;
    if (!list->Search(file.name, &index)) continue;
    const platform::DirEntry*& current = found[static_cast<std::size_t>(index)];
    if (Preferred(file, current, *list->At(index))) current = &file;
  }
  for (int i = 0; i < list->Count(); ++i) {
    const platform::DirEntry* file = found[static_cast<std::size_t>(i)];
    if (file == nullptr) continue;
    FileEntry* entry = list->At(i);
    entry->size = file->size;
    entry->time = file->write_time;
  }
}

}  // namespace morvex
