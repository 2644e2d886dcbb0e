// The bundled demo system (examples/demo/) run twice with the real binary:
// the first run imports the SOUP packet, copies the OS/2 news to the echo,
// answers the file request that came by mail and sends the answer back out
// through the SOUP export, and announces the new files; the second run finds
// nothing new.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testutil/english_texts.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

namespace fs = std::filesystem;

class DemoSystemE2eTest : public ::testing::Test {
 protected:
  DemoSystemE2eTest() {
    fs::copy(SourceDir() + "/examples/demo", dir_.path(), fs::copy_options::recursive);
    morvex_ = InstallMorvexInto(dir_.path());
    options_.cwd = dir_.path();
  }

  RunResult Run() { return RunProgramForTest(morvex_, {}, options_); }

  TempDir dir_;
  std::string morvex_;
  RunOptions options_;
};

TEST_F(DemoSystemE2eTest, FirstRunDoesEveryStageAndTheSecondFindsNothingNew) {
  RunResult first = Run();
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(first.err, "");

  // The packet was imported and removed.
  EXPECT_FALSE(dir_.Exists("soup-in/AREAS"));
  EXPECT_FALSE(dir_.Exists("soup-in/0000001.MSG"));
  // The answer went out as mail, addressed to the requester, and is gone locally.
  const std::string mail = dir_.Read("soup-out/MvxMail.MSG");
  EXPECT_TRUE(Contains(mail, "To: Carla Rossi <carla@example.com>")) << mail;
  EXPECT_TRUE(Contains(mail, "WARPTOOL.ZIP")) << mail;
  EXPECT_FALSE(dir_.Exists("answer.txt"));
  EXPECT_EQ(dir_.Read("soup-out/REPLIES"), "MvxMail\tmail\tbn\n");
  // Every file was new, listed and remembered.
  const std::string list = dir_.Read("newfiles.txt");
  EXPECT_TRUE(Contains(list, "MORVEX.ZIP")) << list;
  EXPECT_TRUE(Contains(list, "UUDEMO.TXT")) << list;
  EXPECT_TRUE(Contains(dir_.Read("Morvex.KF"), ":WARPTOOL.ZIP\n"));
  EXPECT_EQ(dir_.Read("areas.lst"), "DEMO.ECHO\nEMAIL\ncomp.os.os2.misc\n");
  const std::string log = dir_.Read("morvex.Log");
  const std::string mail_size = std::to_string(mail.size());

  RunResult second = Run();
  ASSERT_EQ(second.exit_code, 0) << second.err;
  // Nothing new: no message sent again, no file announced again.
  EXPECT_EQ(std::to_string(dir_.Read("soup-out/MvxMail.MSG").size()), mail_size);
  const std::string second_log = dir_.Read("morvex.Log").substr(log.size());
  const std::string replies = English(kMsgRepliesWritten, {"", ""});
  EXPECT_TRUE(Contains(log, replies.substr(0, replies.find(':')))) << log;
  EXPECT_FALSE(Contains(second_log, replies.substr(0, replies.find(':')))) << second_log;
  EXPECT_FALSE(Contains(second_log, "exported")) << second_log;
  EXPECT_TRUE(Contains(second_log, English(kMsgFilesListedNew, {"3", "0"}))) << second_log;
}

// The script behind `make demo`: it shows what the first run did, area by
// area, and that the second run in the same copy finds nothing new.
TEST(DemoScriptE2eTest, ShowsTheFirstRunAreaByAreaAndASecondRunThatFindsNothingNew) {
  TempDir scratch;
  RunOptions options;
  options.env["TMPDIR"] = scratch.path();
  RunResult run =
      RunProgramForTest("/bin/sh", {SourceDir() + "/examples/run-demo.sh", BuildDir()}, options);
  ASSERT_EQ(run.exit_code, 0) << run.err << run.out;
  for (const std::string& part : std::vector<std::string>{
           "=== The message areas after the first run (mvxdump -h)\n--- NETMAIL ---\n"
           "--- DEMO.ECHO ---\n1  Anna Lind",
           "--- comp.os.os2.misc ---\n1  Anna Lind",
           "Hello Carla, here is what our file areas hold",
           "--- newfiles.txt ---\n",
           "--- soup-out/REPLIES ---\nMvxMail\tmail\tbn\n",
           "=== Second run in the same copy",
           English(kMsgFilesListedNew, {"3", "0"}),
           "No message arrived, moved or was written in any area.\n"
           "Nothing more was exported to the SOUP reply packet.\n",
       }) {
    EXPECT_TRUE(Contains(run.out, part)) << part << "\n" << run.out;
  }
}

}  // namespace
}  // namespace morvex::testing
