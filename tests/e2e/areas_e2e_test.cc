// The real morvex binary reading its areas: AREA, AREADEF and FILEAREA lines,
// an AREAS.BBS file, a Squish configuration and a LoraBBS installation, with
// DEBUG listing every definition in the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testutil/english_texts.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

// Two bytes, low byte first, for writing 16-bit numbers into the binary files below.
std::string Word(uint16_t value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// Defines areas in each of the ways this configuration uses and runs the installed binary in the
// temporary directory. It then checks the DEBUG listing in morvex.Log and the duplicate reports on
// standard error.
TEST(AreasE2eTest, AreasFromEveryKindOfDefinition) {
  TempDir dir;
  const std::string morvex = InstallMorvexInto(dir.path());
  RunOptions options;
  options.cwd = dir.path();

  // The origin file for the GENERAL area's path; the log should show its text with the main
  // address appended.
  dir.Write("general.sqo", "Origin: The General BBS\n");
  dir.Write("files/FILES.BBS", "MORVEX.ZIP The program\n");
  // The third line repeats GENERAL from the configuration; the fourth, marked with #, is expected
  // not to show up in the log.
  dir.Write("areas.bbs",
            "; AREAS.BBS of the tosser\n"
            "The BBS ! Joe Sysop\n"
            "$general GENERAL 2:123/5\n"
            "$fido/sysop FIDO.SYSOP 2:123/5\n"
            "#$fido/passthru PASSTHRU 2:123/5\n");
  // Its second line repeats NETMAIL, SQUISH.ECHO carries its own address 2:123/4.5, and PASS.ECHO
  // is a name the log must not contain.
  dir.Write("squish.cfg",
            "Address 1:1/1\n"
            "NetArea NETMAIL netmail\n"
            "EchoArea SQUISH.ECHO squish/echo -$ -p2:123/4.5\n"
            "EchoArea PASS.ECHO squish/pass -$ -0\n");
  // A LoraBBS installation with one Squish board and one file area.
  std::string config(4156, '\0');
  config.replace(2, 5, "lora/");
  // The four words 2, 123, 4 and 9, each low byte first, which the log is expected to show back as
  // the address 2:123/4.9.
  config.replace(3077, 8, Word(2) + Word(123) + Word(4) + Word(9));
  std::string board(512, '\0');
  board.replace(0, 4, "Lora");
  board.replace(72, 9, "lora/echo");
  board[168] = 0x41;
  board.replace(171, 9, "LORA.ECHO");
  std::string file_area(640, '\0');
  file_area.replace(0, 9, "Lora files");
  file_area.replace(112, 5, "files");
  file_area.replace(235, 13, "LORAFILES    ");
  dir.Write("lora/Config.Dat", config);
  dir.Write("lora/SysMsg.Dat", board);
  dir.Write("lora/SysFile.Dat", file_area);

  // DEBUG makes the run list each definition in the log, and MAINADDRESS supplies the address
  // appended to the origin.
  dir.Write("morvex.Cfg",
            "ENGLISH\n"
            "DEBUG\n"
            "MAINADDRESS 2:123/4\n"
            "AREA NETMAIL \"Netmail\" FN netmail PVT\n"
            "AREADEF GENERAL \"General talk\" * ECHO SQUISH general . (LOC)\n"
            "FILEAREA UTIL \"Utilities\" files/files.bbs files\n"
            "AREASBBS areas.bbs\n"
            "SQUISHCFG squish.cfg\n"
            "LORAPATH lora\n"
            "AFXSCAN *\n");
  RunResult r = RunProgramForTest(morvex, {}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string log = dir.Read("morvex.Log");

  // Each definition is listed.
  for (const char* tag : {"NETMAIL", "GENERAL", "FIDO.SYSOP", "SQUISH.ECHO", "LORA.ECHO"}) {
    EXPECT_TRUE(Contains(log, English(kMsgAreaTag, {tag}) + "\n")) << tag << "\n" << log;
  }
  for (const char* tag : {"UTIL", "LORAFILES"}) {
    EXPECT_TRUE(Contains(log, English(kMsgFileAreaTag, {tag}) + "\n")) << tag << "\n" << log;
  }
  // Catches both PASSTHRU and PASS.ECHO: neither may be listed.
  EXPECT_FALSE(Contains(log, "PASS")) << log;
  EXPECT_TRUE(Contains(log, English(kMsgAreaOrigin, {"The General BBS (2:123/4)"}) + "\n")) << log;
  EXPECT_TRUE(Contains(log, English(kMsgAreaAddress, {"2:123/4.5"}) + "\n")) << log;
  EXPECT_TRUE(Contains(log, English(kMsgAreaAddress, {"2:123/4.9"}) + "\n")) << log;
  // The PVT attribute on the NETMAIL line is listed as Priv.
  EXPECT_TRUE(Contains(log, English(kMsgAreaDefaultAttributes, {"Priv"}) + "\n")) << log;

  // Tags met again: the AREAS.BBS and Squish definitions give way to the
  // configuration's, reported under the line that repeats them.
  const std::string areas_bbs_line = English(kMsgFileLinePrefix, {dir / "areas.bbs"}) + "3";
  const std::string squish_line = English(kMsgFileLinePrefix, {dir / "squish.cfg"}) + "2";
  EXPECT_TRUE(Contains(r.err, English(kMsgErrorIn, {areas_bbs_line}) + "\n" +
                                  English(kMsgAreaDefinedTwice, {"GENERAL"})))
      << r.err;
  EXPECT_TRUE(Contains(r.err, English(kMsgErrorIn, {squish_line}) + "\n" +
                                  English(kMsgAreaDefinedTwice, {"NETMAIL"})))
      << r.err;
  // The repeat is also recorded in the log, not just on standard error.
  EXPECT_TRUE(Contains(log, English(kMsgAreaDefinedTwice, {"GENERAL"}))) << log;
}

// MEE is not a two-letter type, so the AREA line, second in the configuration, is a fatal error.
// The run exits with code 1, and the report names the file and that line.
TEST(AreasE2eTest, ABrokenAreaLineEndsTheRun) {
  TempDir dir;
  const std::string morvex = InstallMorvexInto(dir.path());
  RunOptions options;
  options.cwd = dir.path();
  dir.Write("morvex.Cfg",
            "ENGLISH\n"
            "AREA GENERAL \"General\" MEE general\n");
  RunResult r = RunProgramForTest(morvex, {}, options);
  EXPECT_EQ(r.exit_code, 1);
  const std::string location = English(kMsgFileLinePrefix, {dir / "morvex.Cfg"}) + "2";
  EXPECT_TRUE(Contains(r.err, English(kMsgFatalErrorIn, {location}) + "\n" +
                                  English(kMsgAreaTypeNotTwoLetters) + "\n"))
      << r.err;
}

}  // namespace
}  // namespace morvex::testing
