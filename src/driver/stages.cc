/*
 * Adapts the stage entry points to the Stages table that the main sequence runs. ProgramStages
 * fills each slot with a thin wrapper, and the command slot with RunConfiguredCommand. Only the
 * SOUP import gathers its inputs itself, passing settings and both list pointers from g as
 * options.
 */
#include "driver/stages.h"

#include "config/globals.h"
#include "files/file_filter_run.h"
#include "files/initialise_pointers.h"
#include "filters/message_filter_run.h"
#include "soup/soup_exporter.h"
#include "soup/soup_importer.h"

namespace morvex {

// Each body calls its stage once that part of the program exists; until
// then the stage does nothing.

void StageInitialisePointers() { InitialisePointers(); }

void StageSoupImport() {
  SoupImportOptions options;
  options.directory = g.settings.soup_import_path;
  options.mail_area = g.settings.soup_email;
  options.areas = g.area_list;
  // Both list pointers come from g, so this stage works only while RunLists exists.
  options.written_areas = g.written_area_list;
  options.debug = g.settings.debug;
  ImportSoup(options);
}

void StageMessageFilters() { RunMessageFilters(); }

void StageFileFilters() { RunFileFilters(); }

void StageSoupExport() { ExportSoup(); }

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
