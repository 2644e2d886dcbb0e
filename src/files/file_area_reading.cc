/*
 * Opens a file area and completes its list with sizes and dates. It returns the list only when
 * both the list file and the directory were read.
 */
#include "files/file_area_reading.h"

#include "config/log.h"
#include "config/message_catalog.h"
#include "files/directory_scan.h"
#include "support/shared_file.h"

namespace morvex {

FileList* ReadFileArea(FileArea& area, std::string_view heading) {
  area.Open();
  FileList* list = area.list.get();
  // The scan is skipped when the list itself failed, so only the read error is reported.
  if (list->ReadError() == 0) ScanDirectory(list);
  if (list->ReadError() != 0) {
    ReportError(heading,
                MessageText(kMsgFileListNotRead, Params({area.tag, list->ListName(),
                                                         FormatFileError(list->ReadError())})));
  } else if (list->ScanError() != 0) {
    ReportError(heading,
                MessageText(kMsgFileDirectoryNotRead,
                            Params({area.tag, list->Path(), FormatFileError(list->ScanError())})));
  } else {
    return list;
  }
  area.Close();
  return nullptr;
}

}  // namespace morvex
