#include "driver/stages.h"

#include "filters/message_filter_run.h"

namespace morvex {

// Each body calls its stage once that part of the program exists; until
// then the stage does nothing.

void StageInitialisePointers() {}

void StageSoupImport() {}

void StageMessageFilters() { RunMessageFilters(); }

void StageFileFilters() {}

void StageSoupExport() {}

Stages ProgramStages() {
  Stages stages;
  stages.initialise_pointers = StageInitialisePointers;
  stages.soup_import = StageSoupImport;
  stages.message_filters = StageMessageFilters;
  stages.file_filters = StageFileFilters;
  stages.soup_export = StageSoupExport;
  stages.run_command = RunConfiguredCommand;
  return stages;
}

}  // namespace morvex
