// A file list is a text file anyone with upload rights may have edited:
// whatever it holds must load into a sorted list of sane entries. The
// result is also checked against a plain reading of the same bytes: lines
// cut by hand, NextToken, WrapText and one insertion per entry, the way the
// list format is written down in files/file_list.h.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "files/directory_scan.h"
#include "files/file_list.h"
#include "support/text.h"
#include "support/tokens.h"

namespace {

using namespace morvex;

const std::string& ListPath() {
  static const std::string path = [] {
    std::random_device random;
    return (std::filesystem::temp_directory_path() /
            ("morvex_fuzz_file_list_" + std::to_string(random())))
        .string();
  }();
  return path;
}

void RemoveList() {
  std::error_code ignored;
  std::filesystem::remove(ListPath(), ignored);
}

// The lines as the list reader sees them: ended by CR LF, LF or CR, the
// first 255 characters of each, end marks (code 26) dropped from the end of
// a last line without line end that fits.
std::vector<std::string> Lines(std::string_view data) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      std::string_view last = data.substr(start);
      if (last.size() <= kListLineMax) {
        while (!last.empty() && last.back() == 26) last.remove_suffix(1);
      }
      lines.emplace_back(last.substr(0, kListLineMax));
      break;
    }
    lines.emplace_back(data.substr(start, std::min(end - start, kListLineMax)));
    start = end + (data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

bool StartsContinuation(char c) { return std::string_view(" \t<>+").find(c) != std::string::npos; }

// "ACTIONS .ASC  1" -> "ACTIONS.ASC", "1".
void JoinPadded(const std::string& line, std::string* name, std::string* description) {
  if (name->empty() || name->size() >= 8 || name->find('.') != std::string::npos) return;
  if (line.size() < 10 || line[8] != '.' || line.compare(0, name->size(), *name) != 0) return;
  if (line.find_first_not_of(' ', name->size()) != 8) return;
  std::size_t end = line.find_first_of(" \t.", 9);
  if (end == std::string::npos) end = line.size();
  if (end - 9 < 1 || end - 9 > 3 || (end < line.size() && line[end] == '.')) return;
  *name += line.substr(8, end - 8);
  std::string rest = end < line.size() ? line.substr(end + 1, kTokenRemainderMax) : "";
  std::replace(rest.begin(), rest.end(), '\t', ' ');
  *description = TrimBlanks(rest);
}

// Where the continuation lines of a dropped duplicate go.
FileEntry dropped;

FileList ReferenceList(std::string_view data) {
  FileList list("reference", "");
  FileEntry* pending = nullptr;
  for (const std::string& line : Lines(data)) {
    if (line.empty()) continue;
    if (StartsContinuation(line[0])) {
      if (pending == nullptr) continue;
      std::size_t start = line.find_first_not_of(" \t<>+|");
      pending->description.AddStr(start == std::string::npos ? "" : line.substr(start));
      continue;
    }
    std::string name, description;
    if (line.size() > 1 && line[0] == '"' && line.find('"', 1) != std::string::npos) {
      NextQuotedToken(line, ' ', &name, &description);
      description = TrimBlanks(description.substr(0, kTokenRemainderMax));
    } else {
      NextToken(line, ' ', &name, &description);
      JoinPadded(line, &name, &description);
    }
    if (name.empty()) continue;
    pending = nullptr;
    if (name.find_first_not_of('-') == std::string::npos) continue;
    auto* entry = new FileEntry;
    entry->name = name;
    entry->description = WrapText(description, kDescriptionWidth);
    if (list.Insert(entry)) {
      pending = entry;
    } else {
      delete entry;
      pending = &dropped;
      dropped.description.FreeAll();
    }
  }
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    std::string name = ListPath();
    std::atexit(RemoveList);  // after the name exists, so it outlives the handler
    return name;
  }();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  FileListPtr list = LoadFileList(path, "/nonexistent-morvex-fuzz-dir");
  const FileList reference = ReferenceList(bytes);
  if (list->Count() != reference.Count()) abort();
  for (int i = 0; i < list->Count(); ++i) {
    const FileEntry* entry = list->At(i);
    const FileEntry* expected = reference.At(i);
    if (entry->name.empty() || entry->name.size() > kListLineMax) abort();
    if (i > 0 && CompareNoCase(list->At(i - 1)->name, entry->name) >= 0) abort();
    if (entry->name != expected->name) abort();
    if (entry->description.Count() != expected->description.Count()) abort();
    for (int k = 0; k < entry->description.Count(); ++k) {
      if (entry->description.At(k) != expected->description.At(k)) abort();
      if (entry->description.At(k).size() > kListLineMax) abort();
    }
  }
  ScanDirectory(list.get());
  if (!list->Scanned()) abort();
  return 0;
}
