/*
 * Runs the configured stages of one run in their fixed order, each through RunStep, so that a
 * termination signal is noticed right after every step; the sequence also checks once before its
 * first step. RunConfiguredCommand hands a configured command to RunCommand with a null second
 * argument.
 */
#include "driver/main_sequence.h"

#include "config/run_end.h"
#include "support/run_program.h"

namespace morvex {
namespace {

// One step, then the safe point after it.
template <typename Step, typename... Args>
void RunStep(const Step& step, const Args&... args) {
  // The check comes after the step rather than inside it, so a signal that arrives during a long
  // stage still ends the run before the next stage starts.
  step(args...);
  CheckForTermination();
}

}  // namespace

void RunConfiguredCommand(const std::string& command) { RunCommand(command, nullptr); }

void RunMainSequence(const Settings& settings, const Stages& stages) {
  CheckForTermination();
  // INITPTR replaces the whole sequence: neither command, nor SOUP, nor any filter step runs.
  if (settings.init_ptr) {
    RunStep(stages.initialise_pointers);
    return;
  }
  if (!settings.run_at_startup.empty()) RunStep(stages.run_command, settings.run_at_startup);
  if (!settings.soup_import_path.empty() && !settings.no_soup_in) RunStep(stages.soup_import);
  if (!settings.no_msg_flt) RunStep(stages.message_filters);
  if (!settings.no_file_flt) RunStep(stages.file_filters);
  if (!settings.soup_export_path.empty() && !settings.no_soup_out) RunStep(stages.soup_export);
  if (!settings.run_at_end.empty()) RunStep(stages.run_command, settings.run_at_end);
}

}  // namespace morvex
