/*
 * Checks how ReadAreasBbs reads an areas.bbs file into the area list. ReadText writes the text
 * into the test directory and reads it inside Run. Each test then checks the exit code, the
 * reports captured in err() and the resulting list. The first line that is not a comment is the
 * origin line. A $ line gives a Squish area, a plain path line gives a *.MSG (kFts1) area, and #
 * lines are passthru and are dropped. A duplicate is reported while the earlier definition stays,
 * and a rejected line or a missing file ends the run.
 */
#include "areas/areas_bbs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areas/areas_test_util.h"
#include "config/message_catalog.h"
#include "platform/system_error.h"
#include "support/shared_file.h"
#include "support/text.h"
#include "testutil/run_morvex.h"

namespace morvex {
namespace {

using testing::AreasTest;

// Sample files live in the source tree, not in the temporary directory, so they are read by full
// path.
std::string SampleFile(const std::string& name) {
  return testing::SourceDir() + "/tests/areas/data/" + name;
}

class AreasBbsTest : public AreasTest {
 protected:
  // Writes `text` as areas.bbs in the program directory and reads it.
  int ReadText(const std::string& text) {
    dir().Write("areas.bbs", text);
    return Run([] { ReadAreasBbs("areas.bbs"); });
  }
  // The heading of a line report is the file-line prefix message with the full path of areas.bbs,
  // followed by the line number as text; lines count from 1, comments and empty lines included.
  std::string At(int line) const {
    return MessageText(kMsgFileLinePrefix, Path("areas.bbs")) + IntToStr(line);
  }
};

TEST_F(AreasBbsTest, AreaLines) {
  g.config_location = "Before";
  // The origin line after the comments yields no area. Only the $ line and the plain path line
  // become areas. The #$, $# and # lines, the line without a tag, the line without a path and both
  // comments, the indented one too, are all dropped.
  EXPECT_EQ(ReadText("; comments above the origin line\n"
                     ";\n"
                     "\n"
                     "My BBS ! Joe Sysop\n"
                     "$/msg/general\tGENERAL\t\t1:2/3 4 5\n"
                     "  /msg/local  Local\n"
                     "#$/msg/passthru PASSTHRU 1:2/3\n"
                     "$#/msg/passthru2 PASSTHRU2 1:2/3\n"
                     "#/msg/passthru3 PASSTHRU3\n"
                     "/msg/no-tag\n"
                     "$ NOPATH\n"
                     "; $/msg/commented COMMENTED\n"
                     "   ; indented comment\n"),
            0);
  EXPECT_EQ(err(), "");
  EXPECT_EQ(g.config_location, "Before");
  // Tags keep their spelling, and FindArea finds "Local" as "LOCAL", so lookup ignores case; each
  // description equals the tag.
  EXPECT_EQ(AreaTags(), (std::vector<std::string>{"GENERAL", "Local"}));
  const Area* general = FindArea("GENERAL");
  EXPECT_EQ(general->format, BaseType::kSquish);
  EXPECT_EQ(general->kind, AreaKind::kEcho);
  EXPECT_EQ(general->path, "/msg/general");
  EXPECT_EQ(general->description, "GENERAL");
  const Area* local = FindArea("LOCAL");
  EXPECT_EQ(local->format, BaseType::kFts1);
  EXPECT_EQ(local->kind, AreaKind::kEcho);
  EXPECT_EQ(local->path, "/msg/local");
  EXPECT_EQ(local->description, "Local");
}

TEST_F(AreasBbsTest, OnlyTheFirstLine) {
  EXPECT_EQ(ReadText("$/msg/general GENERAL\n"), 0);
  EXPECT_EQ(ReadText("; comment\n$/msg/general GENERAL\n; comment\n"), 0);
  EXPECT_EQ(ReadText(""), 0);
  // The list is not refreshed between these reads, so a count of 0 means none of the three added
  // an area: a lone area line is taken as the origin line.
  EXPECT_EQ(g.area_list->Count(), 0);
}

TEST_F(AreasBbsTest, LineEnds) {
  // CR LF, with a stray CR inside a line: the line stays whole.
  EXPECT_EQ(ReadText("BBS!Sysop\r\n#X ONE -d \"a\rb\" 1:2/3\r\n$/msg/two TWO\r\n"), 0);
  EXPECT_EQ(AreaTags(), std::vector<std::string>{"TWO"});
  // CR alone.
  EXPECT_EQ(ReadText("BBS!Sysop\r/msg/three THREE\r/msg/four FOUR"), 0);
  // TWO stays from the CR LF read because the list was not refreshed; THREE and FOUR show that a
  // lone CR splits lines, and the list stays in tag order.
  EXPECT_EQ(AreaTags(), (std::vector<std::string>{"FOUR", "THREE", "TWO"}));
  // A character 26 ends the file.
  EXPECT_EQ(ReadText("BBS!Sysop\n/msg/five FIVE\n\x1a/msg/six SIX\n"), 0);
  EXPECT_EQ(FindArea("SIX"), nullptr);
  EXPECT_NE(FindArea("FIVE"), nullptr);
}

TEST_F(AreasBbsTest, ATagDefinedEarlierStays) {
  DefineArea("AREA GENERAL \"General\" FE /msg/mine");
  EXPECT_EQ(ReadText("BBS!Sysop\n\n$/msg/general general\n$/msg/local LOCAL\n/msg/other Local\n"),
            0);
  EXPECT_EQ(err(), Report(At(3), MessageText(kMsgAreaDefinedTwice, "general")) +
                       Report(At(5), MessageText(kMsgAreaDefinedTwice, "Local")));
  EXPECT_EQ(FindArea("GENERAL")->path, "/msg/mine");
  EXPECT_EQ(FindArea("LOCAL")->path, "/msg/local");
}

TEST_F(AreasBbsTest, ARejectedLineIsFatalUnderItsLocation) {
  EXPECT_EQ(ReadText("BBS!Sysop\n/msg/ok OK\n/msg/quote A\"B\n"), 1);
  EXPECT_EQ(err(), FatalReport(At(3), MessageText(kMsgUnknownBaseFormat)));
}

TEST_F(AreasBbsTest, AFileThatCannotBeReadIsFatal) {
  EXPECT_EQ(Run([] { ReadAreasBbs("missing.bbs"); }), 1);
  EXPECT_EQ(err(), FatalReport(MessageText(kMsgAreasBbsFile),
                               MessageText(kMsgCannotOpenFile,
                                           Params({FormatFileError(platform::kErrorNotFound),
                                                   Path("missing.bbs")}))));
}

TEST_F(AreasBbsTest, RealFiles) {
  struct Case {
    std::string file;
    std::vector<std::string> tags;
  };
  const Case cases[] = {
      // The origin line below four comment lines is no area.
      {"maximus303-distribution-areas.bbs", {"FIDO_SYSOP", "USERS249"}},
      // Every area is a passthru area ("#X"); the stray CRs split no line.
      {"fidogate-contrib-fido.vsu.ru-areas.bbs", {}},
      {"fidogate-test-tc.af-areas.bbs", {}},
      // A gateway's "-" and "X" paths are taken as *.MSG directories.
      {"fidogate-orodruin-areas.bbs", {"CFOS_HELP", "HIPPO.LOCAL", "LINUX.GER", "TOLKIEN.GER"}},
      {"fidogate-example-point-areas.bbs", {"LINUX.GER", "UNIX.GER"}},
  };
  for (const Case& c : cases) {
    FreshLists();
    // FreshLists gives each sample an empty list, so the tags compared belong to that file alone;
    // on failure the reports are printed.
    EXPECT_EQ(Run([&] { ReadAreasBbs(SampleFile(c.file)); }), 0) << c.file << "\n" << err();
    EXPECT_EQ(err(), "") << c.file;
    EXPECT_EQ(AreaTags(), c.tags) << c.file;
  }
  FreshLists();
  // This read is outside Run, so a fatal report would leave the test through an uncaught RunEnd.
  ReadAreasBbs(SampleFile("maximus303-distribution-areas.bbs"));
  const Area* sysop = FindArea("FIDO_SYSOP");
  EXPECT_EQ(sysop->format, BaseType::kSquish);
  EXPECT_EQ(sysop->path, "/var/max/spool/msgbase/fido_sysop");
  FreshLists();
  ReadAreasBbs(SampleFile("fidogate-orodruin-areas.bbs"));
  EXPECT_EQ(FindArea("LINUX.GER")->path, g.program_dir + "-");  // relative: in ProgramDir
}

}  // namespace
}  // namespace morvex
