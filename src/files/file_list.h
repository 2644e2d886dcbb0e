// File lists: the Files.BBS-style text file of a file area, read into memory
// as entries sorted by name.
//
// The list format, as BBS software writes it and sysops edit it (text in the
// BBS's code page, lines ending in CR LF, LF or CR):
//
//   FOO.ZIP      Description text, wrapped by Morvex at 45 columns
//                 continued on lines that begin with a blank
//   BAR.ARJ 012  A download counter stays part of the description
//   "long name.txt" A name in double quotes may hold blanks
//   ACTIONS .ASC  A name padded to 8.3 columns is joined: ACTIONS.ASC
//   --- Section heading (a first word made only of '-' is a separator)
//
//  - A line whose first character is none of blank, tab, '<', '>' and '+'
//    starts an entry: the first word (blanks and tabs separate) is the file
//    name, the rest, trimmed and cut to 240 characters, the description,
//    wrapped into lines of at most 45 characters at blanks (WrapText). Any
//    other first character ('-', ';', '|', a digit) starts an entry too,
//    with two exceptions: a first word made only of '-' characters ("-",
//    "---") is a separator or comment line, which ends the entry before it
//    and makes none; and a line whose name comes out empty (control
//    characters only, or "") is ignored.
//  - A line beginning with a blank, tab, '<', '>' or '+' continues the entry
//    before it: those characters and '|' (a continuation mark some lists use) are
//    removed from its front and what remains, unwrapped, is one more
//    description line (possibly empty). Before the first entry, or after a
//    separator, it is ignored.
//  - Empty lines are skipped.
//  - A line counts up to its 255th character; the rest of a longer line is
//    ignored (it never becomes an entry of its own).
//  - A name may be listed once: the first entry of a name, compared without
//    regard to case, wins; later ones are dropped with their descriptions.
//
// Sharing: the list file is opened read-only while others may read and write
// it. When another program holds it exclusively, the open is retried for 10
// seconds (a pause of 500 ms after each failed retry). The file is then read
// under a whole-file lock taken within 5 seconds, so a program that writes
// the list under a lock is not caught half-way.
//
// Ownership: a FileArea (areas/, below this layer) owns its list as a
// FileListPtr, declared with LoadFileList in areas/file_list_ptr.h, which
// only forward-declares FileList. The deleter is defined in file_list.cc.
// So areas/ holds, opens and destroys lists without including this header.
#ifndef MORVEX_FILES_FILE_LIST_H_
#define MORVEX_FILES_FILE_LIST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "areas/file_list_ptr.h"
#include "support/collection.h"

namespace morvex {

// Description lines are wrapped at this width when an entry is read.
inline constexpr int kDescriptionWidth = 45;
// Lines of a list count up to this many characters.
inline constexpr std::size_t kListLineMax = 255;
// How long a list held exclusively by another program is waited for.
inline constexpr int kListShareRetryMs = 10000;
inline constexpr int kListShareRetryPauseMs = 500;
// How long the whole-file lock is waited for.
inline constexpr int kListLockTimeoutMs = 5000;

// One file named in a file list.
struct FileEntry {
  std::string name;  // as written in the list (case kept), at most 255 characters
  // May be empty; a line may be empty. Room for four lines is made at the
  // first one (most entries have one to four; big lists hold many entries).
  StringCollection description{0, 4};
  // Filled by the directory scan (files/directory_scan.h); 0 until the scan
  // found the file.
  uint32_t size = 0;  // bytes, 4294967295 for anything larger
  uint32_t time = 0;  // last write, packed DOS date (high half) and time
};

// The entries of one list in ascending order of name compared without
// regard to case (CompareNoCase), one per name. Owns its entries.
class FileList : public NameKeyedCollection<FileEntry, &FileEntry::name> {
 public:
  // An empty list of the file `list_name` for the directory `path`, to
  // which a '/' is appended unless it is empty or ends in one.
  FileList(std::string list_name, std::string path);

  // The path of the list file, as given.
  const std::string& ListName() const { return list_name_; }
  // The directory of the listed files, ending in '/' (empty: the current
  // directory).
  const std::string& Path() const { return path_; }
  // The directory scan has run for this list.
  bool Scanned() const { return scanned_; }
  void SetScanned() { scanned_ = true; }

  // 0, or the system's code of why the list file could not be read: a list
  // whose file does not exist is empty, with platform::kErrorNotFound here.
  int ReadError() const { return read_error_; }
  void SetReadError(int error) { read_error_ = error; }
  // 0, or the system's code of why the directory scan could not list the
  // directory: the entries it did not reach have no size and date.
  int ScanError() const { return scan_error_; }
  void SetScanError(int error) { scan_error_ = error; }

 private:
  std::string list_name_;
  std::string path_;
  bool scanned_ = false;
  int read_error_ = 0;
  int scan_error_ = 0;
};

}  // namespace morvex

#endif  // MORVEX_FILES_FILE_LIST_H_
