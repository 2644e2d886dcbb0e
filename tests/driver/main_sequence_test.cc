/*
 * Drives RunMainSequence with stages that only append their name to a vector, so which calls
 * happen and in what order can be compared directly. The table covers the start and end commands,
 * the import and export paths, the skip switches and INITPTR. The second test raises SIGTERM
 * inside a stage and expects a RunEnd right after that stage.
 */
#include "driver/main_sequence.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "config/message_catalog.h"
#include "config/run_state_guard.h"
#include "platform/signals.h"
#include "support/exit_status.h"

namespace morvex {
namespace {

// Stages that only record that they ran.
Stages RecordingStages(std::vector<std::string>* calls) {
  Stages stages;
  // Each call makes a separate closure holding its own stage name.
  auto record = [calls](const char* name) { return [calls, name] { calls->push_back(name); }; };
  stages.initialise_pointers = record("initptr");
  stages.soup_import = record("import");
  stages.message_filters = record("msgflt");
  stages.file_filters = record("fileflt");
  stages.soup_export = record("export");
  // The command stage receives the configured command, recorded as "run " followed by its text.
  stages.run_command = [calls](const std::string& command) { calls->push_back("run " + command); };
  return stages;
}

TEST(MainSequenceTest, OrderAndConditions) {
  struct Case {
    const char* what;
    void (*set)(Settings*);
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"nothing configured", [](Settings*) {}, {"msgflt", "fileflt"}},
      {"everything",
       [](Settings* s) {
         s->run_at_startup = "start";
         s->run_at_end = "end";
         s->soup_import_path = "/in/";
         s->soup_export_path = "/out/";
       },
       {"run start", "import", "msgflt", "fileflt", "export", "run end"}},
      {"INITPTR runs nothing else, not even the commands",
       [](Settings* s) {
         s->init_ptr = true;
         s->run_at_startup = "start";
         s->run_at_end = "end";
         s->soup_import_path = "/in/";
       },
       {"initptr"}},
      {"switches skip their stages",
       [](Settings* s) {
         s->soup_import_path = "/in/";
         s->soup_export_path = "/out/";
         s->no_soup_in = s->no_soup_out = s->no_msg_flt = s->no_file_flt = true;
         s->run_at_end = "end";
       },
       {"run end"}},
      {"NOSOUPOUT alone",
       [](Settings* s) {
         // Only the export is configured here, so with the switch on just the two filter stages
         // remain.
         s->soup_export_path = "/out/";
         s->no_soup_out = true;
       },
       {"msgflt", "fileflt"}},
  };
  for (const Case& c : cases) {
    Settings settings;
    c.set(&settings);
    std::vector<std::string> calls;
    RunMainSequence(settings, RecordingStages(&calls));
    EXPECT_EQ(calls, c.calls) << c.what;
  }
}

TEST(MainSequenceTest, ASignalEndsTheRunAfterTheStageItArrivedIn) {
  platform::InstallTerminationHandlers();
  std::vector<std::string> calls;
  Stages stages = RecordingStages(&calls);
  stages.message_filters = [&calls] {
    calls.push_back("msgflt");
    // The signal arrives while this stage runs; the file filters and the end command must not
    // follow it.
    raise(SIGTERM);
  };
  Settings settings;
  settings.run_at_end = "end";
  int exit_code = 0;
  // The guard captures the console, so the signal report can be looked for on standard error.
  testing::RunStateGuard guard;
  try {
    RunMainSequence(settings, stages);
  } catch (const RunEnd& end) {
    exit_code = end.exit_code;
  }
  // Clears the signal still recorded as pending, so it cannot reach later tests.
  platform::ClearPendingTerminationSignal();
  // The exit code is 128 plus the signal number, the usual shell form for an end by signal.
  EXPECT_EQ(exit_code, 128 + SIGTERM);
  EXPECT_EQ(calls, std::vector<std::string>{"msgflt"});
  EXPECT_NE(
      guard.console.err.find(MessageText(kMsgEndedBySignal, platform::SignalDescription(SIGTERM))),
      std::string::npos)
      << guard.console.err;
}

}  // namespace
}  // namespace morvex
