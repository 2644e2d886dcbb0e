// Feeds arbitrary bytes to the known-files reader as Morvex.KF (format in
// files/known_files_format.h): a file another tool or a crash may have left
// damaged. The list read must be sorted by name without regard to case, one
// record per name, every name non-empty, at most 255 characters and free of
// line ends; written back and read again it must give the same records with
// no damaged line; and every record read is known, with its size and time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "areas_fuzz_harness.h"
#include "files/file_list.h"
#include "files/known_files.h"
#include "support/text.h"

namespace {

using namespace morvex;

void CheckRecords(const KnownFilesList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    const KnownFile* record = list.At(i);
    if (record->name.empty() || record->name.size() > kShortStringMax) abort();
    if (record->name.find_first_of("\r\n") != std::string::npos) abort();
    if (i > 0 && CompareNoCase(list.At(i - 1)->name, record->name) >= 0) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path =
      fuzzing::WriteScratchFile("Morvex.KF", reinterpret_cast<const char*>(data), size);
  KnownFilesReading reading;
  std::unique_ptr<KnownFilesList> list = LoadKnownFiles(path, &reading);
  if (reading.error != 0) abort();
  CheckRecords(*list);

  for (const KnownFile* record : *list) {
    FileEntry entry;
    entry.name = record->name;
    entry.size = record->size;
    entry.time = record->time;
    if (!IsKnownFile(*list, entry)) abort();
  }

  if (WriteKnownFiles(*list, path) != 0) abort();
  KnownFilesReading again_reading;
  std::unique_ptr<KnownFilesList> again = LoadKnownFiles(path, &again_reading);
  if (again_reading.error != 0 || again_reading.damaged_lines != 0) abort();
  if (again->Count() != list->Count()) abort();
  for (int i = 0; i < list->Count(); ++i) {
    const KnownFile* a = list->At(i);
    const KnownFile* b = again->At(i);
    if (a->name != b->name || a->size != b->size || a->time != b->time) abort();
  }
  return 0;
}
