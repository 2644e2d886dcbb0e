// How a file area holds its file list without knowing the list's layout.
//
// A FileArea sits below files/, where FileList lives (files/file_list.h), so
// it holds its list through this header alone: FileList stays an incomplete
// type here, FileListDeleter disposes of a list through a function defined
// in files/file_list.cc, and LoadFileList, the one way to open a list, is
// declared here for the same reason. Code that reads the entries includes
// files/file_list.h.
#ifndef MORVEX_AREAS_FILE_LIST_PTR_H_
#define MORVEX_AREAS_FILE_LIST_PTR_H_

#include <memory>
#include <string>

namespace morvex {

class FileList;

struct FileListDeleter {
  void operator()(FileList* list) const;
};

// An owned file list; destroying it disposes of the list and its entries.
using FileListPtr = std::unique_ptr<FileList, FileListDeleter>;

// Reads the file list `list_name` for the files of directory `path` (see
// files/file_list.h for the list format and the sharing rules). A missing
// list file gives an empty list whose ReadError() says so. Never returns
// null: when the list exists but cannot be opened, locked or read, the run
// ends with a fatal report (messages 165 and 203).
FileListPtr LoadFileList(const std::string& list_name, const std::string& path);

}  // namespace morvex

#endif  // MORVEX_AREAS_FILE_LIST_PTR_H_
