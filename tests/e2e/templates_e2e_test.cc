// The real morvex binary reading the text blocks of its configuration
// (AFXFOUNDHDR, AFXFOUNDFTR, AFXMORETOCOME, FORWARDHDR): accepted, counted
// line by line, refused when given twice or left without ENDTXT.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testutil/english_texts.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

// The four blocks, with references, quoted and empty lines and an "endtxt"
// in lower case: lines 2 to 17 of the configuration.
constexpr const char kBlocks[] =
    "AFXFOUNDHDR\n"                              // 2
    "Hello {OrgFromFirst}, you asked for:\n"     // 3
    "\"   {AfxRequest}   \"\n"                   // 4
    "\n"                                         // 5
    "  endtxt  \n"                               // 6
    "FORWARDHDR\n"                               // 7
    "AREA NOT.A.KEYWORD \"here\" FN nowhere\n"   // 8
    "* Forwarded from {OrgArea} by {OrgFrom}\n"  // 9
    "ENDTXT\n"                                   // 10
    "AFXMORETOCOME\n"                            // 11
    "More files: ALLFIXMORE\n"                   // 12
    "\"ENDTXT\"\n"                               // 13
    "AFXFOUNDFTR\n"                              // 14
    "{AfxFilesFound} of {AfxFilesSearched}\n"    // 15
    "--- {VersionNumber}\n"                      // 16
    "EndTxt\n";                                  // 17

class TemplatesE2eTest : public ::testing::Test {
 protected:
  TemplatesE2eTest() : morvex_(InstallMorvexInto(dir_.path())) { options_.cwd = dir_.path(); }

  RunResult Run(const std::string& config) {
    dir_.Write("morvex.Cfg", config);
    return RunProgramForTest(morvex_, {}, options_);
  }

  // ConfigLocation of a line of the configuration.
  std::string Line(int number) const {
    return English(kMsgFileLinePrefix, {dir_ / "morvex.Cfg"}) + std::to_string(number);
  }

  TempDir dir_;
  std::string morvex_;
  RunOptions options_;
};

TEST_F(TemplatesE2eTest, BlocksAreAcceptedAndTheirLinesCounted) {
  // The area after the blocks is listed with the line it stands on.
  RunResult r = Run(std::string("ENGLISH\n") + kBlocks +
                    "DEBUG\n"                                      // 18
                    "AREA NETMAIL \"Netmail\" FN netmail PVT\n");  // 19
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string log = dir_.Read("morvex.Log");
  EXPECT_TRUE(Contains(log, English(kMsgAreaDefinedAt, {Line(19)}))) << log;
  EXPECT_TRUE(Contains(log, English(kMsgAreaTag, {"NETMAIL"}))) << log;
  EXPECT_FALSE(Contains(log, "NOT.A.KEYWORD")) << log;
}

TEST_F(TemplatesE2eTest, BlockGivenTwiceEndsTheRun) {
  RunResult r = Run(std::string("ENGLISH\n") + kBlocks +
                    "AFXFOUNDHDR\n"  // 18
                    "Again\n"
                    "ENDTXT\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(Contains(r.err, English(kMsgFatalErrorIn, {Line(18)}) + "\n" +
                                  English(kMsgGivenOnlyOnce, {"AFXFOUNDHDR"})))
      << r.err;
}

TEST_F(TemplatesE2eTest, BlockWithoutEndtxtEndsTheRunUnderItsLastLine) {
  RunResult r =
      Run("ENGLISH\n"
          "FORWARDHDR\n"
          "* Forwarded by {OrgFrom}\n"
          "\n"
          "AREA NETMAIL \"Netmail\" FN netmail PVT\n");  // 5, the last line
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(Contains(
      r.err, English(kMsgFatalErrorIn, {Line(5)}) + "\n" + English(kMsgEndTxtMissing) + "\n"))
      << r.err;
  EXPECT_TRUE(Contains(dir_.Read("morvex.Log"), English(kMsgEndTxtMissing)))
      << dir_.Read("morvex.Log");
}

}  // namespace
}  // namespace morvex::testing
