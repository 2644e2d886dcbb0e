#include "driver/driver.h"

#include <exception>
#include <optional>
#include <string>

#include "config/config_reader.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/program_dir.h"
#include "config/run_end.h"
#include "driver/banner.h"
#include "driver/command_line.h"
#include "driver/configuration_check.h"
#include "driver/main_sequence.h"
#include "driver/run_lists.h"
#include "driver/written_areas.h"
#include "filters/filter_targets.h"
#include "platform/memory.h"
#include "platform/process_settings.h"
#include "support/exit_status.h"
#include "support/shared_file.h"

namespace morvex {
namespace {

struct Run {
  std::optional<RunLists> lists;
  // The number of names in WrittenAreaList once the AREASWRITTENTO file has
  // been read at the start; -1 before.
  int written_at_start = -1;
};

void LoadWrittenAreasAtStart(Run* run) {
  std::string& name = g.settings.areas_written_to;
  if (!name.empty()) {
    name = InProgramDir(name);
    // A file that cannot be read leaves the list empty, without a report.
    LoadWrittenAreas(name, &run->lists->written_areas());
  }
  run->written_at_start = run->lists->written_areas().Count();
}

void Start(const std::vector<std::string>& args, const ConfigHooks& hooks, Run* run) {
  ProcessCommandLine(args, &g.settings);
  ShowBanner();
  platform::RaiseOpenFileLimit(kOpenFileMinimum);
  run->lists.emplace();
  const ConfigChoice config = ChooseConfigFile(args);
  RequireConfigFile(config);
  ReadConfig(config.name, hooks);
  // Before any stage changes anything: a wrong target would otherwise be met
  // after the SOUP packet was consumed.
  CheckFilterTargets();
  if (g.settings.debug) {
    LogLine(MessageText(kMsgFreeMemory, std::to_string(platform::AvailableMemoryBytes())));
  }
  LoadWrittenAreasAtStart(run);
  run->lists->CreateTemplateVariableList();
}

// Writes WrittenAreaList back when a file is configured and the list holds a
// name; a failure is reported and the run goes on.
void SaveWrittenAreasReporting(SortedStringCollection* list) {
  const std::string& name = g.settings.areas_written_to;
  if (name.empty() || list->Count() == 0) return;
  if (int error = SaveWrittenAreas(name, list); error != 0) {
    ReportError(MessageText(kMsgAreasWrittenToList),
                MessageText(kMsgCannotWriteFile, Params({FormatFileError(error), name})));
  }
}

// -CHECK: the tables instead of the stages. The lists go without the
// AREASWRITTENTO file being written: a check writes nothing but the log.
int CheckAndEnd(Run* run) {
  const int exit_code = RunConfigurationCheck();
  run->lists.reset();
  return exit_code;
}

void Shutdown(Run* run) {
  run->lists->DestroyTemplateVariableList();
  SaveWrittenAreasReporting(&run->lists->written_areas());
  run->lists.reset();
  ConsoleLine(MessageText(kMsgMorvexFinished));  // on a terminal only
}

// The end of a run that stopped early. Areas that received messages before
// the stop are still recorded (the messages are in the bases, and the BBS and
// the tosser learn of them only through the file); then the lists go, and
// with them every message base still acquired.
void EndEarly(Run* run) noexcept {
  if (!run->lists) return;
  try {
    SortedStringCollection& written = run->lists->written_areas();
    if (run->written_at_start >= 0 && written.Count() > run->written_at_start) {
      SaveWrittenAreasReporting(&written);
    }
  } catch (...) {
    // Nothing more can be done about the list; the bases must still go.
  }
  run->lists.reset();
}

}  // namespace

int RunDriver(const std::vector<std::string>& args, const ConfigHooks& hooks,
              const Stages& stages) {
  Run run;
  try {
    Start(args, hooks, &run);
    if (g.settings.check) return CheckAndEnd(&run);
    RunMainSequence(g.settings, stages);
    Shutdown(&run);
    return kExitNormal;
  } catch (const RunEnd& end) {
    EndEarly(&run);
    return end.exit_code;
  } catch (const std::exception& fault) {
    ReportUnexpectedFault(fault.what());
  } catch (...) {
    ReportUnexpectedFault("unknown exception");
  }
  EndEarly(&run);
  return kExitUnexpected;
}

}  // namespace morvex
