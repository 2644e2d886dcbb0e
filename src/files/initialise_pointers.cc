/*
 * Runs two passes over the configured areas, checking for termination before each area. The first
 * pass sets each message area's last-read index to its message count. The second reads every file
 * area's list and offers each entry to one KnownFilesCollector, which sorts them once at the end.
 * When an area failed to read, the old records for names that no area supplied are merged back in.
 * The result is then saved, and a failed write ends the run.
 */
#include "files/initialise_pointers.h"

#include <memory>
#include <string>

#include "areas/area_list.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/run_end.h"
#include "files/file_area_reading.h"
#include "files/known_files.h"
#include "files/known_files_format.h"
#include "support/text.h"

namespace morvex {
namespace {

void MarkAreaRead(Area& area) {
  ShowProgress(MessageText(kMsgMessageArea, TrimBlanks(area.tag)));
  if (!area.OpenBase()) {
    ReportError(MessageText(kMsgPointerInitialisation), MessageText(kMsgCannotOpenArea, area.tag));
    return;
  }
  MessageBase& base = *area.base;
  const int32_t count = base.Count();
  // A negative count is taken as a failure and reported with the base's last error, without trying
  // to store it.
  if (count < 0 || !base.SetLastRead(area.ScanUserNumber(), count)) {
    ReportError(
        MessageText(kMsgMessageBaseOfArea, area.tag),
        MessageText(kMsgCannotStoreLastRead, Params({area.path, base.LastError().ToString()})));
  }
  area.CloseBase();
}

// False when the area could not be read (reported).
bool AddFilesOf(FileArea& area, KnownFilesCollector& known_files) {
  ShowProgress(MessageText(kMsgFileArea, area.tag));
  // Failures are reported by ReadFileArea under the heading given here; a null list means this
  // area adds no entries.
  FileList* list = ReadFileArea(area, MessageText(kMsgPointerInitialisation));
  if (list == nullptr) return false;
  // Areas are offered in list order, and Finish keeps the first record of a name, so a name found
  // in two areas keeps the record from the earlier area.
  for (const FileEntry* entry : *list) known_files.Add(*entry);
  area.Close();
  return true;
}

}  // namespace

void InitialisePointers() {
  ConsoleLine(MessageText(kMsgPointerInitialisation));
  for (Area* area : *g.area_list) {
    CheckForTermination();
    MarkAreaRead(*area);
  }
  ClearProgress();

  KnownFilesCollector known_files;
  bool all_read = true;
  for (FileArea* area : *g.file_area_list) {
    CheckForTermination();
    all_read &= AddFilesOf(*area, known_files);
  }
  ClearProgress();
  const std::string file_name = g.program_dir + kKnownFilesName;
  std::unique_ptr<KnownFilesList> list = known_files.Finish();
  // What the list knew of the files of an area that could not be read stays.
  if (!all_read) list = WithOlderRecords(*list, *LoadKnownFiles(file_name));
  SaveKnownFiles(*list, file_name);
}

}  // namespace morvex
