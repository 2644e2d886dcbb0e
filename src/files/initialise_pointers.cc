#include "files/initialise_pointers.h"

#include <memory>

#include "areas/area_list.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/run_end.h"
#include "files/directory_scan.h"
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
  if (count < 0 || !base.SetLastRead(area.ScanUserNumber(), count)) {
    ReportError(
        MessageText(kMsgMessageBaseOfArea, area.tag),
        MessageText(kMsgCannotStoreLastRead, Params({area.path, base.LastError().ToString()})));
  }
  area.CloseBase();
}

void AddFilesOf(FileArea& area, KnownFilesCollector& known_files) {
  ShowProgress(MessageText(kMsgFileArea, area.tag));
  area.Open();
  FileList* list = area.list.get();
  if (list == nullptr) {
    ReportError(MessageText(kMsgPointerInitialisation), MessageText(kMsgCannotOpenArea, area.tag));
    area.Close();
    return;
  }
  ScanDirectory(list);
  for (const FileEntry* entry : *list) known_files.Add(*entry);
  area.Close();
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
  for (FileArea* area : *g.file_area_list) {
    CheckForTermination();
    AddFilesOf(*area, known_files);
  }
  ClearProgress();
  SaveKnownFiles(*known_files.Finish(), g.program_dir + kKnownFilesName);
}

}  // namespace morvex
