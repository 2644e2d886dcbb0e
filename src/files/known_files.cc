/*
 * Loads, queries, builds, merges and writes the known-files list. LoadKnownFiles splits each line
 * at its first two separators and parses two 32-bit numbers with ParseNumber32, so that the
 * negative times KnownFilesText writes can be read back. KnownFilesCollector and WithOlderRecords
 * fill a new list by appending at the end. That keeps the list sorted only because their input is
 * already in CompareNoCase order, so they must sort or merge before appending. IsKnownFile needs
 * the name, size and time all to agree.
 */
#include "files/known_files.h"

#include <algorithm>
#include <string_view>

#include "config/log.h"
#include "config/message_catalog.h"
#include "files/known_files_format.h"
#include "support/replace_file.h"
#include "support/shared_file.h"
#include "support/text.h"

namespace morvex {
namespace {

// A decimal number of 32 bits: unsigned up to 4294967295, or negative down
// to -2147483648 for the bit pattern of a signed value (times from 2044 on
// are written that way, and sizes were by older versions).
bool ParseNumber32(std::string_view text, uint32_t* value) {
  // Examples: "-1" becomes 0xFFFFFFFF, and "-2147483648" becomes 0x80000000.
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  // A bare "-" or an empty field is rejected. At most 10 digits means at most 9999999999, which
  // cannot overflow the 64-bit sum.
  if (text.empty() || text.size() > 10) return false;
  uint64_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<uint64_t>(c - '0');
  }
  if (negative) {
    // 0x80000000 is the magnitude of the most negative 32-bit value; the unsigned 0 - number then
    // yields its bit pattern.
    if (number > 0x80000000u) return false;
    *value = static_cast<uint32_t>(0 - number);
  } else {
    if (number > 0xFFFFFFFFu) return false;
    *value = static_cast<uint32_t>(number);
  }
  return true;
}

// "time:size:name"; false for a line of any other shape.
bool ParseLine(std::string_view line, KnownFile* record) {
  // Only the first two separators split the line, so "1:2:A:B" gives the name "A:B".
  const std::size_t first = line.find(kKnownFilesSeparator);
  if (first == std::string_view::npos) return false;
  const std::size_t second = line.find(kKnownFilesSeparator, first + 1);
  if (second == std::string_view::npos) return false;
  if (!ParseNumber32(TrimBlanks(line.substr(0, first)), &record->time)) return false;
  if (!ParseNumber32(TrimBlanks(line.substr(first + 1, second - first - 1)), &record->size)) {
    return false;
  }
  record->name = TrimBlanks(line.substr(second + 1));
  // A name that is empty after trimming, or longer than kShortStringMax, makes the line damaged.
  return !record->name.empty() && record->name.size() <= kShortStringMax;
}

// The record of an entry: its name, size and time.
std::unique_ptr<KnownFile> RecordOf(const FileEntry& entry) {
  auto record = std::make_unique<KnownFile>();
  record->time = entry.time;
  record->size = entry.size;
  record->name = entry.name;
  return record;
}

}  // namespace

std::unique_ptr<KnownFilesList> LoadKnownFiles(const std::string& file_name,
                                               KnownFilesReading* reading) {
  auto list = std::make_unique<KnownFilesList>();
  KnownFilesReading result;
  if (!file_name.empty()) {
    SharedFile file(file_name, kSharedRead);
    if (!file.is_open()) {
      result.error = FileError();
    } else {
      while (!file.Eof()) {
        std::string line = file.ReadLine(kKnownFilesLineMax);
        // A read error ends the loop, and the error is stored in result.error below; records
        // already inserted are kept.
        if (file.error() != 0) break;  // a line cut by the failure is not used
        if (file.line_cut()) {
          ++result.damaged_lines;
          while (file.line_cut() && file.error() == 0) file.ReadLine(kKnownFilesLineMax);
          continue;
        }
        if (TrimBlanks(line).empty()) continue;
        auto record = std::make_unique<KnownFile>();
        if (!ParseLine(line, record.get())) {
          ++result.damaged_lines;
          continue;
        }
        // Ownership passes to the list only when Insert takes the record. A duplicate name is
        // refused and freed by the unique_ptr, so the first line of a name wins.
        if (list->Insert(record.get())) record.release();
      }
      result.error = file.error();
    }
  }
  if (reading != nullptr) *reading = result;
  return list;
}

bool IsKnownFile(const KnownFilesList& list, const FileEntry& entry) {
  const KnownFile* record = list.Find(entry.name);
  // A record of time 0 and size 0, as written for a missing file, also matches an entry that the
  // scan never reached.
  return record != nullptr && record->size == entry.size && record->time == entry.time;
}

void AddKnownFile(KnownFilesList& list, const FileEntry& entry) {
  // A record already present is left alone even if its size or time differ.
  if (list.Find(entry.name) != nullptr) return;
  std::unique_ptr<KnownFile> record = RecordOf(entry);
  if (list.Insert(record.get())) record.release();
}

void KnownFilesCollector::Add(const FileEntry& entry) { records_.push_back(RecordOf(entry)); }

std::unique_ptr<KnownFilesList> KnownFilesCollector::Finish() {
  // Stable: of equal names the one offered first comes first and is kept.
  std::stable_sort(records_.begin(), records_.end(),
                   [](const std::unique_ptr<KnownFile>& a, const std::unique_ptr<KnownFile>& b) {
                     return CompareNoCase(a->name, b->name) < 0;
                   });
  auto list = std::make_unique<KnownFilesList>();
  // The limit is raised to at least the record count, so all appends fit.
  list->SetLimit(std::max<int>(list->Limit(), static_cast<int>(records_.size())));
  for (std::unique_ptr<KnownFile>& record : records_) {
    // Sorted: a name is either the last one inserted or new at the end.
    if (list->Count() > 0 && CompareNoCase(list->At(list->Count() - 1)->name, record->name) == 0) {
      continue;
    }
    list->AtInsert(list->Count(), record.release());
  }
  // The vector now holds released, null pointers; clearing it leaves the collector empty.
  records_.clear();
  return list;
}

std::unique_ptr<KnownFilesList> WithOlderRecords(const KnownFilesList& list,
                                                 const KnownFilesList& older) {
  auto merged = std::make_unique<KnownFilesList>();
  merged->SetLimit(std::max(merged->Limit(), list.Count() + older.Count()));
  const auto append = [&merged](const KnownFile& record) {
    merged->AtInsert(merged->Count(), new KnownFile(record));
  };
  int i = 0;
  int j = 0;
  // Two-way merge of sorted lists. With list [A, C] and older [B, C, D], the result is A, B, C
  // (list's record) and D.
  while (i < list.Count() && j < older.Count()) {
    const int order = CompareNoCase(list.At(i)->name, older.At(j)->name);
    if (order <= 0) {
      append(*list.At(i++));
    } else {
      append(*older.At(j++));
    }
    if (order == 0) ++j;  // the name is in the new list: its record stands
  }
  while (i < list.Count()) append(*list.At(i++));
  while (j < older.Count()) append(*older.At(j++));
  return merged;
}

std::string KnownFilesText(const KnownFilesList& list) {
  std::string text;
  text.reserve(static_cast<std::size_t>(list.Count()) * 32);
  for (const KnownFile* record : list) {
    // The time is written as a signed number, so 0xFFFFFFFF becomes "-1", while the size is
    // written unsigned. ParseNumber32 accepts both forms.
    text += IntToStr(static_cast<int32_t>(record->time));
    text += kKnownFilesSeparator;
    text += std::to_string(record->size);
    text += kKnownFilesSeparator;
    text += record->name;
    text += '\n';
  }
  return text;
}

int WriteKnownFiles(const KnownFilesList& list, const std::string& file_name) {
  // The text is built whole in memory and handed to ReplaceFile, which writes it beside the old
  // file and renames it over it.
  return ReplaceFile(file_name, KnownFilesText(list));
}

void SaveKnownFiles(const KnownFilesList& list, const std::string& file_name) {
  if (int error = WriteKnownFiles(list, file_name); error != 0) {
    FatalError(MessageText(kMsgKnownFilesList),
               MessageText(kMsgCannotWriteFile, Params({FormatFileError(error), file_name})));
  }
}

}  // namespace morvex
