#include "soup/kept_file.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "support/shared_file.h"
#include "support/temp_file.h"
#include "support/text.h"

namespace morvex {
namespace {

// How many NAME.keptN names are tried before a file keeps its own name.
constexpr int kMaxKeptNames = 999;
constexpr std::size_t kCopyBlock = 65536;

// NAME.kept, NAME.kept2, ...: the first that does not exist; empty when all
// are taken.
std::string KeptName(const std::string& file_name) {
  for (int n = 1; n <= kMaxKeptNames; ++n) {
    std::string name = file_name + ".kept";
    if (n > 1) name += IntToStr(n);
    if (!platform::PathExists(name) && !platform::IsSymbolicLink(name)) return name;
  }
  return std::string();
}

bool IsWholeFile(const std::vector<FileRange>& ranges) {
  return ranges.size() == 1 && ranges[0] == FileRange{0, FileRange::kToEnd};
}

// Copies `ranges` of `from` one after the other into `to` from its start;
// *size receives the bytes copied. `from` and `to` may be the same file:
// each byte is read before anything is written at or after its place.
int CopyRanges(platform::File& from, platform::File& to, const std::vector<FileRange>& ranges,
               uint64_t* size) {
  auto buffer = std::make_unique<char[]>(kCopyBlock);
  *size = 0;
  for (const FileRange& range : ranges) {
    uint64_t offset = range.offset;
    uint64_t left = range.length;
    while (left > 0) {
      std::size_t done = 0;
      const auto wanted = static_cast<std::size_t>(std::min<uint64_t>(left, kCopyBlock));
      if (int error = from.ReadAt(offset, buffer.get(), wanted, &done); error != 0) return error;
      if (done == 0) break;  // the end of the file
      if (int error = to.WriteAt(*size, buffer.get(), done); error != 0) return error;
      offset += done;
      *size += done;
      if (left != FileRange::kToEnd) left -= done;
    }
  }
  return 0;
}

// `name` reduced through a temporary file beside it, which replaces it.
int ReduceThroughCopy(const std::string& name, const std::vector<FileRange>& ranges) {
  std::string directory = SplitPath(name).directory;
  if (directory.empty()) directory = "./";
  const std::string temp_name =
      CreateTempFile(directory, static_cast<uint32_t>(platform::ProcessId()) * 16u + 1u);
  if (temp_name.empty()) return FileError();
  platform::File from;
  platform::File to;
  uint64_t size = 0;
  int error = from.OpenForReading(name);
  if (error == 0) error = to.OpenForUpdate(temp_name);
  if (error == 0) error = CopyRanges(from, to, ranges, &size);
  if (error == 0) error = to.Sync();
  if (int close_error = to.Close(); error == 0) error = close_error;
  from.Close();
  if (error == 0) error = platform::RenameFile(temp_name, name);
  if (error != 0) platform::RemoveFile(temp_name);
  return error;
}

// `name` reduced in place.
int ReduceInPlace(const std::string& name, const std::vector<FileRange>& ranges) {
  platform::File file;
  uint64_t size = 0;
  int error = file.OpenForUpdate(name);
  if (error == 0) error = CopyRanges(file, file, ranges, &size);
  if (error == 0) error = file.Truncate(size);
  if (error == 0) error = file.Sync();
  if (int close_error = file.Close(); error == 0) error = close_error;
  return error;
}

}  // namespace

KeptFile KeepFile(const std::string& file_name, const std::vector<FileRange>& ranges) {
  KeptFile kept;
  kept.name = KeptName(file_name);
  if (kept.name.empty() || platform::RenameFile(file_name, kept.name) != 0) kept.name = file_name;
  if (IsWholeFile(ranges)) return kept;
  if (ReduceThroughCopy(kept.name, ranges) == 0) return kept;
  kept.error = ReduceInPlace(kept.name, ranges);
  kept.reduced = kept.error == 0;
  return kept;
}

}  // namespace morvex
