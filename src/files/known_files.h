// The known-files list: the files the file filters have seen, by name, with
// the size and date they had (files/known_files_format.h for the file). A
// file is new when no record of its name holds its present size and date.
#ifndef MORVEX_FILES_KNOWN_FILES_H_
#define MORVEX_FILES_KNOWN_FILES_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/file_list.h"
#include "support/collection.h"

namespace morvex {

// One record of the list.
struct KnownFile {
  uint32_t time = 0;  // packed last-write date and time, as FileEntry::time
  uint32_t size = 0;  // bytes
  std::string name;   // as written in the file list
};

// Records sorted by name compared without regard to case, one per name (an
// insertion whose name is present is dropped). Owns its records.
class KnownFilesList : public NameKeyedCollection<KnownFile, &KnownFile::name> {
 public:
  KnownFilesList() : NameKeyedCollection(500, 500, Ownership::kOwnsItems) {}
};

// What reading the file met besides good lines.
struct KnownFilesReading {
  // 0, or the system's code of the failure that stopped the reading (a file
  // that does not exist gives platform::kErrorNotFound). The lines read
  // before it are kept.
  int error = 0;
  // Lines that are not "time:size:name" with two numbers and a name. They
  // give no record, so their files count as new and are announced again:
  // a damaged line never hides a file nor stops the run.
  int damaged_lines = 0;
};

// The list of the file `file_name`; an empty name gives an empty list
// without touching the disk. A file that cannot be opened or read gives the
// records read so far (none when it cannot be opened); `reading`, when
// given, tells what happened. Empty lines are skipped; of two lines of the
// same name the first counts.
std::unique_ptr<KnownFilesList> LoadKnownFiles(const std::string& file_name,
                                               KnownFilesReading* reading = nullptr);

// A record of the entry's name holds its size and time.
bool IsKnownFile(const KnownFilesList& list, const FileEntry& entry);

// Adds a record of the entry's name, size and time unless a record of that
// name exists (which is then left as it is).
void AddKnownFile(KnownFilesList& list, const FileEntry& entry);

// Builds a list from many entries offered in turn, with the result of
// AddKnownFile for each of them in the same order (the first record of a
// name stays), but sorted once at the end instead of at every insertion: a
// stage offers every file of every area, hundreds of thousands on a big
// system, whose names from different areas interleave.
class KnownFilesCollector {
 public:
  void Add(const FileEntry& entry);
  // The records offered so far (a name counted as often as offered).
  int32_t Offered() const { return static_cast<int32_t>(records_.size()); }
  // The list; the collector is empty afterwards.
  std::unique_ptr<KnownFilesList> Finish();

 private:
  std::vector<std::unique_ptr<KnownFile>> records_;
};

// A new list holding the records of `list` and, for every name it lacks,
// the record of `older`: the list of a run in which some file areas could
// not be read keeps what the previous run knew of their files, so that they
// are not announced again once the areas can be read. Both lists are
// sorted, so this costs one walk through each.
std::unique_ptr<KnownFilesList> WithOlderRecords(const KnownFilesList& list,
                                                 const KnownFilesList& older);

// The file's text: one line per record, in list order, ended by LF.
std::string KnownFilesText(const KnownFilesList& list);

// Replaces the file `file_name` with the list, safely (support/replace_file.h):
// returns 0, or the system's error code with the old file left as it was.
int WriteKnownFiles(const KnownFilesList& list, const std::string& file_name);

// WriteKnownFiles; a failure ends the run: FatalError(message 114,
// message 115 with the error and the file name). The old file then stays in
// place, so the next run announces again what this one found.
void SaveKnownFiles(const KnownFilesList& list, const std::string& file_name);

}  // namespace morvex

#endif  // MORVEX_FILES_KNOWN_FILES_H_
