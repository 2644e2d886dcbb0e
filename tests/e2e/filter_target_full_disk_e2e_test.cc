// The real morvex binary writing filtered messages into a target area that
// lies on a full disk (MORVEX_FAULT_KIND=enospc, tests/testutil/fault_run.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/msg_dir_base.h"
#include "msgbase/squish_base.h"
#include "testutil/english_texts.h"
#include "testutil/fault_run.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kMessages = 20;

std::unique_ptr<MessageBase> OpenBase(const fs::path& path, bool squish) {
  std::unique_ptr<MessageBase> base;
  if (squish) {
    base = std::make_unique<SquishBase>(path);
  } else {
    fs::create_directories(path);
    base = std::make_unique<MsgDirBase>(path);
  }
  EXPECT_TRUE(base->Acquire()) << path;
  return base;
}

// A full disk under the target: every message would fail to be written, and
// each failure gave its own report. The first failure is reported once for
// the area, whatever action writes; later messages are not tried, and none
// leaves its source.
TEST(FilterTargetFullDiskE2eTest, AFullTargetIsReportedOnceAndTheMessagesStay) {
  for (const bool squish_target : {true, false}) {
    SCOPED_TRACE(squish_target ? "Squish target" : "*.Msg target");
    TempDir dir;
    const std::string morvex = InstallMorvexInto(dir.path());
    dir.Write("morvex.Cfg",
              std::string("ENGLISH\nMAINADDRESS 2:123/4\n"
                          "AREA SRC \"Source\" FE src\nAREA OUT \"Out\" ") +
                  (squish_target ? "ML" : "FL") +
                  " out\n"
                  "BEGINFILTER Mover\nSCAN SRC\nINCLUDE \"move\" SUBJECT\nACTION MOVETO OUT\n"
                  "ENDFILTER\n"
                  "BEGINFILTER Forwarder\nSCAN SRC\nINCLUDE \"move\" SUBJECT\n"
                  "ACTION FORWARDTO OUT\nENDFILTER\n");
    {
      std::unique_ptr<MessageBase> source = OpenBase(dir / "src", false);
      for (int i = 1; i <= kMessages; ++i) {
        Message message;
        message.subject = "move " + std::to_string(i);
        message.lines = {"text\r"};
        ASSERT_TRUE(source->WriteMessage(message));
      }
      ASSERT_TRUE(source->SetLastRead(0, 0));
      OpenBase(dir / "out", squish_target);
    }
    RunOptions options;
    options.cwd = dir.path();
    // Operation 1 creates the log; from the second on the disk is full.
    FaultRunResult r = RunWithFault(morvex, {}, 2, Fault::kNoSpace, options);
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    EXPECT_EQ(r.run.err, English(kMsgErrorIn, {English(kMsgMessageArea, {"SRC"})}) + "\n" +
                             English(kMsgTargetWritesStopped,
                                     {"28 (No space left on device)", "OUT", dir / "out"}) +
                             "\n");
    EXPECT_EQ(OpenBase(dir / "src", false)->Count(), kMessages);
    EXPECT_EQ(OpenBase(dir / "out", squish_target)->Count(), 0);
  }
}

}  // namespace
}  // namespace morvex::testing
