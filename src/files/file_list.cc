#include "files/file_list.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "config/log.h"
#include "config/message_catalog.h"
#include "files/name_sort_key.h"
#include "platform/clock.h"
#include "platform/system_error.h"
#include "support/shared_file.h"
#include "support/text.h"
#include "support/tokens.h"

namespace morvex {
namespace {

// The base of a name padded to 8.3 columns ("ACTIONS .ASC") is at most this long.
constexpr std::size_t kPaddedBaseColumns = 8;
constexpr std::size_t kPaddedExtensionMax = 3;

bool StartsContinuation(char c) {
  return c == ' ' || c == '\t' || c == '<' || c == '>' || c == '+';
}

bool IsContinuationMark(char c) { return StartsContinuation(c) || c == '|'; }

// A first word such as "-" or "---": a separator or comment line.
bool IsSeparator(std::string_view name) {
  return !name.empty() && name.find_first_not_of('-') == std::string_view::npos;
}

// The description after the separator at position `at` of an entry line,
// as NextToken gives a remainder: at most 240 characters after the
// separator, trimmed, tabs turned into blanks.
std::string DescriptionAfter(std::string_view line, std::size_t at) {
  if (at >= line.size()) return std::string();
  std::string description(TrimBlanksView(line.substr(at + 1, kTokenRemainderMax)));
  std::replace(description.begin(), description.end(), '\t', ' ');
  return description;
}

// NextToken(line, ' ') with fewer copies, the big lists being read one entry
// line after the other: the name before the first blank or tab, trimmed,
// and the description after it.
void SplitAtFirstBlank(std::string_view line, std::string* name, std::string* description) {
  const std::size_t at = line.find_first_of(" \t");
  name->assign(TrimBlanksView(line.substr(0, at)));
  *description = DescriptionAfter(line, at);
}

// "ACTIONS .ASC  1": a base of fewer than eight characters padded with
// blanks to column 8, a dot and a one- to three-character extension. Joins
// base and extension into *name and takes the description after them.
bool JoinPaddedName(std::string_view line, std::string* name, std::string* description) {
  if (name->empty() || name->size() >= kPaddedBaseColumns) return false;
  if (name->find('.') != std::string::npos) return false;
  if (line.size() < kPaddedBaseColumns + 2 || line[kPaddedBaseColumns] != '.') return false;
  if (line.substr(0, name->size()) != *name) return false;
  for (std::size_t i = name->size(); i < kPaddedBaseColumns; ++i) {
    if (line[i] != ' ') return false;
  }
  std::size_t end = kPaddedBaseColumns + 1;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '.') ++end;
  const std::size_t extension = end - kPaddedBaseColumns - 1;
  if (extension < 1 || extension > kPaddedExtensionMax) return false;
  if (end < line.size() && line[end] == '.') return false;
  name->append(line.substr(kPaddedBaseColumns, extension + 1));
  *description = DescriptionAfter(line, end);
  return true;
}

// Splits the line of a new entry into the file name and the description text.
void SplitEntryLine(std::string_view line, std::string* name, std::string* description) {
  if (line.size() > 1 && line[0] == '"' && line.find('"', 1) != std::string_view::npos) {
    NextQuotedToken(line, ' ', name, description);
    *description = TrimBlanks(std::string_view(*description).substr(0, kTokenRemainderMax));
    return;
  }
  SplitAtFirstBlank(line.substr(0, kListLineMax), name, description);
  JoinPaddedName(line, name, description);
}

// An entry's place in the sorted list: its name's sort key, then the name,
// then its position in the list file.
struct SortKey {
  NameSortKey name;
  std::size_t index;
};

// Turns the lines of a list into entries in list order.
class EntryReader {
 public:
  ~EntryReader() {
    for (FileEntry* entry : entries_) delete entry;
  }

  void AddLine(std::string_view line) {
    if (line.empty()) return;
    if (StartsContinuation(line[0])) {
      AddContinuation(line);
      return;
    }
    std::string name, description;
    SplitEntryLine(line, &name, &description);
    if (name.empty()) return;
    pending_ = nullptr;
    if (IsSeparator(name)) return;
    auto entry = std::make_unique<FileEntry>();
    entry->name = std::move(name);
    if (description.size() > static_cast<std::size_t>(kDescriptionWidth)) {
      entry->description = WrapText(description, kDescriptionWidth);
    } else if (!description.empty()) {
      entry->description.Insert(std::move(description));  // what WrapText gives, made quicker
    }
    // Folded now, while the name is at hand: a big list no longer fits the
    // processor's caches by the time it is sorted.
    keys_.push_back(UpperCase(entry->name));
    entries_.push_back(entry.get());
    pending_ = entry.release();
  }

  // Hands the entries over to the empty `list`, sorted, the first of each
  // name kept and the others disposed of.
  void MoveInto(FileList* list) {
    pending_ = nullptr;
    // Sorting once is far quicker than inserting a big unsorted list one
    // entry at a time. Folded names in byte order are in CompareNoCase
    // order; equal names stay in list order (the position breaks ties).
    std::vector<SortKey> order;
    order.reserve(keys_.size());
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      order.push_back(SortKey{NameSortKey::Of(keys_[i]), i});
    }
    std::sort(order.begin(), order.end(), [this](const SortKey& a, const SortKey& b) {
      int c = NameSortKey::Compare(a.name, b.name);
      if (c == 0) c = keys_[a.index].compare(keys_[b.index]);
      return c < 0 || (c == 0 && a.index < b.index);
    });
    for (std::size_t i = 0; i < order.size(); ++i) {
      FileEntry*& entry = entries_[order[i].index];
      if (i == 0 || keys_[order[i - 1].index] != keys_[order[i].index]) {
        list->AtInsert(list->Count(), entry);  // in order and unique
      } else {
        delete entry;
      }
      entry = nullptr;
    }
    entries_.clear();
    keys_.clear();
  }

 private:
  void AddContinuation(std::string_view line) {
    if (pending_ == nullptr) return;
    std::size_t start = 0;
    while (start < line.size() && IsContinuationMark(line[start])) ++start;
    pending_->description.AddStr(line.substr(start));
  }

  std::vector<FileEntry*> entries_;
  std::vector<std::string> keys_;  // the folded names of entries_
  FileEntry* pending_ = nullptr;
};

// Opens the list read-only, retrying while another program holds it
// exclusively (see the header).
std::unique_ptr<SharedFile> OpenListFile(const std::string& list_name) {
  const int64_t start = platform::MonotonicMilliseconds();
  auto file = std::make_unique<SharedFile>(list_name, kSharedRead);
  while (!file->is_open() && platform::IsSharingViolation(file->error()) &&
         platform::MonotonicMilliseconds() - start < kListShareRetryMs) {
    file = std::make_unique<SharedFile>(list_name, kSharedRead);
    if (!file->is_open() && platform::IsSharingViolation(file->error())) {
      platform::SleepMilliseconds(kListShareRetryPauseMs);
    }
  }
  return file;
}

[[noreturn]] void ListCannotBeRead(const std::string& list_name) {
  FatalError(MessageText(kMsgFileList), MessageText(kMsgCannotOpenFileList, list_name));
}

// Reads every line. ReadLine hands out a line longer than kListLineMax in
// pieces (line_cut() tells): the first piece is the line, the others are
// dropped.
void ReadLines(SharedFile* file, EntryReader* reader) {
  bool in_cut_line = false;
  while (!file->Eof()) {
    std::string line = file->ReadLine(kListLineMax);
    if (!in_cut_line) reader->AddLine(line);
    in_cut_line = file->line_cut();
  }
}

}  // namespace

void FileListDeleter::operator()(FileList* list) const { delete list; }

FileList::FileList(std::string list_name, std::string path)
    : NameKeyedCollection(100, 100), list_name_(std::move(list_name)), path_(std::move(path)) {
  if (!path_.empty() && path_.back() != '/') path_ += '/';
}

FileListPtr LoadFileList(const std::string& list_name, const std::string& path) {
  FileListPtr list(new FileList(list_name, path));
  std::unique_ptr<SharedFile> file = OpenListFile(list_name);
  if (!file->is_open() && platform::IsNotFound(file->error())) {
    list->SetReadError(file->error());
    return list;
  }
  if (!file->is_open() || !file->LockFile(kListLockTimeoutMs)) ListCannotBeRead(list_name);
  EntryReader reader;
  ReadLines(file.get(), &reader);
  // Eof() is true after a read error too; a list read only in part would
  // make files vanish from announcements and requests.
  if (file->error() != 0) ListCannotBeRead(list_name);
  reader.MoveInto(list.get());
  return list;
}

}  // namespace morvex
