// morvex -CHECK run on a small system: the tables of what a run would work
// on, the reports of what it could not use, the exit code, and that nothing
// but the log is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "msgbase/squish_base.h"
#include "testutil/english_texts.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

namespace fs = std::filesystem;

// The tables with every run of blanks between two columns made two blanks,
// so that a row reads the same whatever the widths of the other rows.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') {
      while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
      out += "  ";
    } else {
      out += text[i];
    }
  }
  return out;
}

class ConfigurationCheckE2eTest : public ::testing::Test {
 protected:
  ConfigurationCheckE2eTest() {
    morvex_ = InstallMorvexInto(dir_.path());
    options_.cwd = dir_.path();
    fs::create_directories(dir_ / "msg/net");
    dir_.Write("files/Files.BBS", "ONE.ZIP  The first file\nTWO.ZIP  Listed, not there\n");
    dir_.Write("files/ONE.ZIP", "one");
    dir_.Write("areas.lst", "OLD.AREA\n");
  }

  // Writes the configuration: the areas and filters below, then `more`.
  void Configure(const std::string& more) {
    dir_.Write("morvex.Cfg",
               "ENGLISH\n"
               "MAINADDRESS 2:320/100\n"
               "SQUISHUSERNO 3\n"
               "AREASWRITTENTO areas.lst\n"
               "RUNATSTARTUP touch started\n"
               "AREADEF GENERAL \"General\" * ECHO SQUISH msg/general . ()\n"
               "AREADEF FRESH \"Fresh\" * LOCAL SQUISH msg/fresh . ()\n"
               "AREADEF NETMAIL \"Netmail\" * NET FTS1 msg/net . ()\n"
               "FILEAREA FILES \"Downloads\" files/Files.BBS files\n"
               "AFXSCAN *\n"
               "BEGINFILTER \"To the sysop\"\n"
               "  SCAN GENERAL\n"
               "  INCLUDE TO \"Sysop\"\n"
               "  EXCLUDE FROM EXACT \"Sysop\"\n"
               "  ACTION COPYTO NETMAIL PUBLIC\n"
               "  ACTION DELETE\n"
               "ENDFILTER\n"
               "BEGINFILEFILTER \"New files\"\n"
               "  SCAN *\n"
               "  SELECT NEW\n"
               "  ACTION ANNOUNCE GENERAL\n"
               "ENDFILTER\n" +
                   more);
  }

  // Every file below the directory with its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      if (entry.is_regular_file()) files[entry.path().string()] = ReadFile(entry.path());
    }
    return files;
  }

  // The check's standard output is a pipe here, as under cron: the tables
  // must reach it all the same.
  RunResult Check() { return RunProgramForTest(morvex_, {"-CHECK"}, options_); }

  // A name of the configuration as the check shows it: in the configuration's
  // directory.
  std::string In(const std::string& name) const { return dir_ / name; }

  TempDir dir_;
  std::string morvex_;
  RunOptions options_;
};

TEST_F(ConfigurationCheckE2eTest, ASoundSystemIsShownAndNothingButTheLogIsWritten) {
  {
    SquishBase base(dir_ / "msg/general");
    ASSERT_TRUE(base.Acquire());
    for (const char* subject : {"one", "two"}) {
      Message message;
      message.subject = subject;
      ASSERT_TRUE(base.WriteMessage(message));
    }
    ASSERT_TRUE(base.SetLastRead(3, 1));
  }
  Configure("");
  std::map<std::string, std::string> before = Files();

  RunResult check = Check();
  EXPECT_EQ(check.exit_code, 0) << check.err;
  EXPECT_EQ(check.err, "");
  for (const std::string& line : std::vector<std::string>{
           English(kMsgCheckMessageAreas) + "\n",
           "GENERAL  ECHO  SQUISH  " + In("msg/general") + "  " + English(kMsgCheckYes) +
               "  2  1\n",
           "FRESH  LOCAL  SQUISH  " + In("msg/fresh") + "  " + English(kMsgCheckBaseNotYetCreated) +
               "\n",
           "NETMAIL  NET  FTS1  " + In("msg/net") + "  " + English(kMsgCheckYes) + "  0  0\n",
           "FILES  " + In("files/Files.BBS") + "  2  1  " + English(kMsgCheckYes) + "\n",
           "FILES  Downloads  2\n",
           "To the sysop  morvex.Cfg:11  GENERAL  Include Or To \"SYSOP\"  COPYTO NETMAIL PUBLIC\n",
           "  Exclude Or Exact From \"SYSOP\"  DELETE\n",
           "New files  morvex.Cfg:18  FILES  NEW  ANNOUNCE GENERAL\n",
           English(kMsgCheckWithoutReports) + "\n",
       }) {
    EXPECT_TRUE(Contains(Squeezed(check.out), line)) << line << "\n" << check.out;
  }

  // No base created or changed, no command run, the list of areas and the
  // known-files list untouched: only the log.
  std::map<std::string, std::string> after = Files();
  const std::string log = after[dir_ / "morvex.Log"];
  EXPECT_TRUE(Contains(log, English(kMsgCheckWithoutReports))) << log;
  after.erase(dir_ / "morvex.Log");
  EXPECT_EQ(after, before);
}

TEST_F(ConfigurationCheckE2eTest, WhatARunCouldNotUseIsReportedAndTheCheckFails) {
  Configure(
      "AREADEF GONE \"Gone\" * NET FTS1 msg/gone . ()\n"
      "AREADEF NOWHERE \"Nowhere\" * ECHO SQUISH nodir/nowhere . ()\n"
      "FILEAREA LOST \"Lost\" lost/Files.BBS lost\n"
      "AREADEF BAD \"Bad\" * ECHO SQUISH msg/bad . (XYZ)\n");
  dir_.Write("msg/bad.sqd", std::string(256, '\x7f'));
  dir_.Write("msg/bad.sqi", "");
  std::map<std::string, std::string> before = Files();

  RunResult check = Check();
  EXPECT_EQ(check.exit_code, 1);
  // The reading's own report (an unknown attribute), then the check's.
  for (const std::string& report : std::vector<std::string>{
           English(kMsgUnknownAttribute, {"XYZ"}),
           English(kMsgMessageAreaHeading, {"GONE"}) + ":\n" +
               English(kMsgCannotOpenBase,
                       {In("msg/gone"), "3 (" + English(kMsgReasonMsgDirMissing) + ")"}),
           English(kMsgMessageAreaHeading, {"NOWHERE"}),
           English(kMsgMessageBaseOfArea, {"BAD"}),
           English(kMsgFileArea, {"LOST"}) + ":\n" +
               English(kMsgFileAreaDirectoryMissing, {In("lost/")}),
       }) {
    EXPECT_TRUE(Contains(check.err, report)) << report << "\n" << check.err;
  }
  for (const std::string& line : std::vector<std::string>{
           "GONE  NET  FTS1  " + In("msg/gone") + "  " + English(kMsgCheckNo) + "\n",
           "NOWHERE  ECHO  SQUISH  " + In("nodir/nowhere") + "  " + English(kMsgCheckNo) + "\n",
           "LOST  " + In("lost/Files.BBS") + "  0  0  " + English(kMsgCheckNo) + "\n",
           English(kMsgCheckReportCount, {"5"}) + "\n",
       }) {
    EXPECT_TRUE(Contains(Squeezed(check.out), line)) << line << "\n" << check.out;
  }
  std::map<std::string, std::string> after = Files();
  after.erase(dir_ / "morvex.Log");
  EXPECT_EQ(after, before);
  EXPECT_FALSE(fs::exists(dir_ / "nodir"));
}

}  // namespace
}  // namespace morvex::testing
