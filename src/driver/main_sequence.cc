#include "driver/main_sequence.h"

#include "config/run_end.h"
#include "driver/stages.h"
#include "support/run_program.h"

namespace morvex {

void RunConfiguredCommand(const std::string& command) { RunCommand(command, nullptr); }

void RunMainSequence(const Settings& settings) {
  CheckForTermination();
  if (settings.init_ptr) {
    StageInitialisePointers();
    CheckForTermination();
    return;
  }
  if (!settings.run_at_startup.empty()) {
    RunConfiguredCommand(settings.run_at_startup);
    CheckForTermination();
  }
  if (!settings.soup_import_path.empty() && !settings.no_soup_in) {
    StageSoupImport();
    CheckForTermination();
  }
  if (!settings.no_msg_flt) {
    StageMessageFilters();
    CheckForTermination();
  }
  if (!settings.no_file_flt) {
    StageFileFilters();
    CheckForTermination();
  }
  if (!settings.soup_export_path.empty() && !settings.no_soup_out) {
    StageSoupExport();
    CheckForTermination();
  }
  if (!settings.run_at_end.empty()) {
    RunConfiguredCommand(settings.run_at_end);
    CheckForTermination();
  }
}

}  // namespace morvex
