// A file area: a name joined to a download directory and its file list (a
// Files.BBS-style description file, files/file_list.h).
//
// Definition, the text after the keyword FILEAREA:
//
//   tag description list-name path
//
// The description is one word or several in double quotes; the path is the
// whole rest of the line, blanks included, and gets a '/' at its end unless
// it has one. A relative list name or path lies in ProgramDir (InProgramDir).
// A definition without a path (or with "/" alone) is dropped without a report. A file area's list is read when it is defined and stays
// open.
#ifndef MORVEX_AREAS_FILE_AREA_H_
#define MORVEX_AREAS_FILE_AREA_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "areas/file_list_ptr.h"

namespace morvex {

class FileArea {
 public:
  FileArea() = default;
  // Destroys the list if it is still open.
  virtual ~FileArea();
  FileArea(const FileArea&) = delete;
  FileArea& operator=(const FileArea&) = delete;

  // Fills the fields from the text after FILEAREA. False when the definition
  // is dropped (no path). Otherwise the area is valid, logged with DEBUG
  // (messages 97 to 100 and 80) and opened (its list read; a list that
  // exists but cannot be read is fatal, see LoadFileList).
  bool ParseDefinition(std::string_view text);

  // Counted opening of the list: the first call reads it with LoadFileList,
  // later calls only count.
  bool Open();
  // Undoes one Open; the last one destroys the list. Does nothing while the
  // area is closed.
  void Close();

  // The fields, in the order of the definition.
  std::string tag;          // key of FileAreaList
  bool valid = false;       // the definition was understood
  uint16_t error_code = 0;  // 0 once valid
  FileListPtr list;         // the open file list; null while closed
  std::string description;
  std::string list_name;   // the list file
  std::string path;        // download directory, ending in '/'
  int32_t open_count = 0;  // outstanding opens of the list
};

}  // namespace morvex

#endif  // MORVEX_AREAS_FILE_AREA_H_
