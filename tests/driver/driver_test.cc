// The driver run in-process, with stages that stand in for the real ones:
// how each kind of end leaves the lists and the AREASWRITTENTO file.
#include "driver/driver.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/run_state_guard.h"
#include "driver/banner.h"
#include "driver/stages.h"
#include "support/collection.h"
#include "support/exit_status.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

using morvex::testing::TempDir;

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// The program "installed" in dir_, with the console captured (texts stay code
// page 850).
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::InstallLanguageFilesInto(dir_.path());
    g.program_dir = dir_.path();
    dir_.Write("areas.lst", "b\n");
    dir_.Write("morvex.Cfg", "AREASWRITTENTO areas.lst\n");
  }

  // Runs the driver with `message_filters` as the message filter stage.
  Outcome Run(std::function<void()> message_filters) {
    Stages stages = ProgramStages();
    stages.message_filters = [this, message_filters] {
      lists_seen_ = g.written_area_list != nullptr;
      message_filters();
    };
    Outcome outcome;
    guard_.console = {};
    guard_.console.terminal = terminal_;
    g.settings = Settings();
    outcome.exit_code = RunDriver({dir_ / "morvex"}, ConfigHooks(), stages);
    outcome.err = guard_.console.err;
    outcome.out = guard_.console.out;
    return outcome;
  }

  static void WriteArea(const char* name) { g.written_area_list->Insert(name); }

  testing::RunStateGuard guard_;
  TempDir dir_;
  bool terminal_ = false;  // standard output counts as a terminal
  bool lists_seen_ = false;
};

TEST_F(DriverTest, NormalEndRewritesTheListAndSaysGoodbye) {
  Outcome outcome = Run([] { WriteArea("Net.Mail"); });
  EXPECT_EQ(outcome.exit_code, kExitNormal) << outcome.err;
  EXPECT_TRUE(lists_seen_);
  EXPECT_EQ(g.written_area_list, nullptr);
  EXPECT_EQ(dir_.Read("areas.lst"), "B\nNet.Mail\n");
  EXPECT_EQ(g.settings.areas_written_to, dir_ / "areas.lst");
  // Not a terminal (cron): nothing at all on the console.
  EXPECT_EQ(outcome.out + outcome.err, "");

  // On a terminal: the banner first, the closing line last.
  terminal_ = true;
  outcome = Run([] {});
  EXPECT_EQ(outcome.exit_code, kExitNormal) << outcome.err;
  EXPECT_TRUE(outcome.out.starts_with(BannerText(true) + "\n")) << outcome.out;
  EXPECT_TRUE(outcome.out.ends_with(MessageText(kMsgMorvexFinished) + "\n")) << outcome.out;
}

TEST_F(DriverTest, EarlyEndsStillRecordTheAreasWrittenAndDropTheLists) {
  struct Case {
    const char* what;
    std::function<void()> end;
    int exit_code;
    int message;  // the report on standard error, 0 for none checked
  };
  const Case cases[] = {
      {"fatal report", [] { FatalError("Stage", "broken"); }, kExitFatal, 0},
      {"exception", [] { throw std::runtime_error("boom"); }, kExitUnexpected, 209},
      {"out of memory", [] { throw std::bad_alloc(); }, kExitUnexpected, 209},
      {"something else", [] { throw 42; }, kExitUnexpected, 209},
      {"collection index", [] { EndRun(kExitCollectionIndex); }, kExitCollectionIndex, 0},
  };
  for (const Case& c : cases) {
    dir_.Write("areas.lst", "b\n");
    Outcome outcome = Run([&c] {
      WriteArea("ECHO");
      c.end();
    });
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.what;
    EXPECT_EQ(g.written_area_list, nullptr) << c.what;
    EXPECT_EQ(dir_.Read("areas.lst"), "B\nECHO\n") << c.what;
    EXPECT_EQ(outcome.out.find(MessageText(kMsgMorvexFinished)), std::string::npos) << c.what;
    if (c.message == 209) {
      EXPECT_NE(outcome.err.find(MessageText(kMsgUnexpectedFault, "")), std::string::npos)
          << outcome.err;
    }
  }
}

TEST_F(DriverTest, EarlyEndWithoutNewAreasLeavesTheFileAlone) {
  Outcome outcome = Run([] { FatalError("Stage", "broken"); });
  EXPECT_EQ(outcome.exit_code, kExitFatal);
  EXPECT_EQ(dir_.Read("areas.lst"), "b\n");
}

TEST_F(DriverTest, FatalConfigurationEndsBeforeAnyStage) {
  dir_.Write("morvex.Cfg", "AREASWRITTENTO areas.lst\nAREAX\n");
  Outcome outcome = Run([] {});
  EXPECT_EQ(outcome.exit_code, kExitFatal);
  EXPECT_FALSE(lists_seen_);
  EXPECT_EQ(g.written_area_list, nullptr);
  EXPECT_EQ(dir_.Read("areas.lst"), "b\n");
}

}  // namespace
}  // namespace morvex
