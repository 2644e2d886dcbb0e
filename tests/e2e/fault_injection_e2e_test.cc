// The real morvex binary ended or failed at a chosen file-changing operation
// (tests/testutil/fault_run.h), and run under a file-size limit.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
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

// A system in a fresh directory: the *.MSG area SRC holding one message per
// body given, and a filter that moves every message to the Squish area OUT.
class MoverSystem {
 public:
  explicit MoverSystem(const std::vector<std::string>& bodies)
      : morvex_(InstallMorvexInto(dir_.path())) {
    options_.cwd = dir_.path();
    dir_.Write("morvex.Cfg",
               "ENGLISH\nMAINADDRESS 2:123/4\n"
               "AREA SRC \"Source\" FE src\nAREA OUT \"Out\" ML out\n"
               "BEGINFILTER Mover\nSCAN SRC\nINCLUDE \"move\" SUBJECT\nACTION MOVETO OUT\n"
               "ENDFILTER\n");
    fs::create_directories(dir_ / "src");
    MsgDirBase base(dir_ / "src");
    EXPECT_TRUE(base.Acquire());
    for (const std::string& body : bodies) {
      Message message;
      message.subject = "move";
      message.lines = {body + "\r"};
      EXPECT_TRUE(base.WriteMessage(message));
    }
  }

  const std::string& morvex() const { return morvex_; }
  const RunOptions& options() const { return options_; }
  std::string Log() const { return dir_.Read("morvex.Log"); }

  int32_t Count(const std::string& area) const {
    std::unique_ptr<MessageBase> base;
    if (area == "out") {
      base = std::make_unique<SquishBase>(dir_ / "out");
    } else {
      base = std::make_unique<MsgDirBase>(dir_ / area);
    }
    return base->Acquire() ? base->Count() : -1;
  }

 private:
  TempDir dir_;
  std::string morvex_;
  RunOptions options_;
};

int64_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

TEST(FaultInjectionE2eTest, ARunIsCountedThenEndedOrFailedAtTheOperationAsked) {
  const std::vector<std::string> bodies = {"one", "two"};
  int64_t count = 0;
  std::string whole_log;
  {
    MoverSystem system(bodies);
    RunResult run;
    count = CountFileChanges(system.morvex(), {}, system.options(), &run);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(system.Count("out"), 2);
    whole_log = system.Log();
  }
  ASSERT_GT(count, 4);
  {
    // The last operation is the log's closing line: the run dies before it,
    // as under kill -9, with its messages moved.
    MoverSystem system(bodies);
    FaultRunResult r = RunWithFault(system.morvex(), {}, count, Fault::kKill, system.options());
    EXPECT_TRUE(r.killed) << r.run.exit_code << r.run.err;
    EXPECT_EQ(r.operations, -1);
    EXPECT_EQ(system.Count("out"), 2);
    EXPECT_EQ(Lines(system.Log()), Lines(whole_log) - 1);
  }
  {
    // One past the last: nothing happens, and the count is the same.
    MoverSystem system(bodies);
    FaultRunResult r = RunWithFault(system.morvex(), {}, count + 1, Fault::kKill, system.options());
    EXPECT_FALSE(r.killed);
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    EXPECT_EQ(r.operations, count);
  }
  {
    // A full disk from the first operation on, the creation of the log.
    MoverSystem system(bodies);
    FaultRunResult r = RunWithFault(system.morvex(), {}, 1, Fault::kNoSpace, system.options());
    EXPECT_EQ(r.run.exit_code, 1);
    EXPECT_TRUE(Contains(r.run.err, "28 (No space left on device)")) << r.run.err;
    EXPECT_EQ(system.Count("src"), 2);
  }
}

TEST(FaultInjectionE2eTest, AFileSizeLimitIsAWriteErrorNotTheEndOfTheRun) {
  // A message too big for a 2048-byte limit on every file morvex writes.
  MoverSystem system({std::string(3000, 'x')});
  RunResult r = RunProgramForTest("/bin/sh", {"-c", "ulimit -f 4 && exec \"$0\"", system.morvex()},
                                  system.options());
  ASSERT_NE(r.exit_code, 128 + SIGXFSZ) << "killed by the file-size limit";
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Contains(r.err, English(kMsgTargetWritesStopped, {"27 (File too large)", "OUT",
                                                                system.options().cwd + "out"})))
      << r.err;
  EXPECT_EQ(system.Count("src"), 1);
}

}  // namespace
}  // namespace morvex::testing
