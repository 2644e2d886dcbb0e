// A file list is a text file anyone with upload rights may have edited:
// whatever it holds must load into a sorted list of sane entries.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "files/directory_scan.h"
#include "files/file_list.h"
#include "support/text.h"

namespace {

std::string ListPath() {
  std::random_device random;
  return (std::filesystem::temp_directory_path() /
          ("morvex_fuzz_file_list_" + std::to_string(random())))
      .string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvex;
  static const std::string path = ListPath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  FileListPtr list = LoadFileList(path, "/nonexistent-morvex-fuzz-dir");
  for (int i = 0; i < list->Count(); ++i) {
    const FileEntry* entry = list->At(i);
    if (entry->name.empty() || entry->name.size() > kListLineMax) abort();
    if (i > 0 && CompareNoCase(list->At(i - 1)->name, entry->name) >= 0) abort();
    for (const std::string& line : entry->description) {
      if (line.size() > kListLineMax) abort();
    }
  }
  ScanDirectory(list.get());
  if (!list->Scanned()) abort();
  return 0;
}
