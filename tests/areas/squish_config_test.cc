/*
 * Checks how ReadSquishConfig turns a squish.cfg into area definitions. ReadText writes the text
 * into the test directory and reads it inside Run. Each test checks the exit code, the reports in
 * err(), the area list and g.settings.main_address. The cases cover the area keywords and their
 * options, origins from a .sqo file, an AreasBBS line read at its place in the file, line numbers
 * in reports, Address lines, missing files and two sample configurations.
 */
#include "areas/squish_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areas/areas_test_util.h"
#include "config/message_catalog.h"
#include "msgbase/message_address.h"
#include "platform/system_error.h"
#include "support/shared_file.h"
#include "support/text.h"
#include "testutil/run_morvex.h"

namespace morvex {
namespace {

using testing::AreasTest;

FidoAddress Address(const char* text) {
  FidoAddress address;
  ParseAddress(text, &address);
  return address;
}

std::string SampleFile(const std::string& name) {
  return testing::SourceDir() + "/tests/areas/data/" + name;
}

class SquishConfigTest : public AreasTest {
 protected:
  // Writes `text` as squish.cfg in the program directory and reads it.
  int ReadText(const std::string& text) {
    dir().Write("squish.cfg", text);
    return Run([] { ReadSquishConfig("squish.cfg"); });
  }
  // The heading of a line report: the full path of squish.cfg and the line number counted from 1.
  std::string At(int line) const {
    return MessageText(kMsgFileLinePrefix, Path("squish.cfg")) + IntToStr(line);
  }
};

TEST_F(SquishConfigTest, AreaLinesAndTheirOptions) {
  // Keywords match in any case and may be indented. BadArea, DupeArea, Compress, comments, the -0
  // passthru area and lines lacking a tag or path give no area and no report.
  EXPECT_EQ(ReadText("; comment\n"
                     "\n"
                     "NetArea   NETMAIL  /msg/netmail/  -p2:5030/177\n"
                     "EchoArea  SQUISHY  /msg/squishy   -$ -p2:5/6.7 2:5/8 9\n"
                     "echoarea  BACKTOFTS /msg/back     -$ -F\n"
                     "ECHOAREA  STAYS    /msg/stays     -f -$m100\n"
                     "LocalArea SYSOP    /msg/sysop     -s -h -x -y1 -$gA -$n\"Two words\"\n"
                     "EchoArea  PASS     /msg/pass      -$ -0\n"
                     "EchoArea  PARTIAL  /msg/partial   -p.5\n"
                     "EchoArea  EMPTYP   /msg/emptyp    -p -P\n"
                     "EchoArea  NOPATH\n"
                     "EchoArea\n"
                     "BadArea   BAD      /msg/bad       -$\n"
                     "DupeArea  DUPES    /msg/dupes\n"
                     "  EchoArea INDENTED /msg/indented\n"
                     ";EchoArea COMMENTED /msg/commented\n"
                     "Compress  /etc/compress.cfg\n"),
            0)
      << err();
  EXPECT_EQ(err(), "");
  // -$ and its forms -$m100 and -$gA choose Squish, and a later -F returns to kFts1. Only a full
  // address right after -p is taken, so 2:5/8 and 9 are not, and -p.5 or a bare -p give none.
  EXPECT_EQ(AreaTags(), (std::vector<std::string>{"BACKTOFTS", "EMPTYP", "INDENTED", "NETMAIL",
                                                  "PARTIAL", "SQUISHY", "STAYS", "SYSOP"}));
  struct Expected {
    const char* tag;
    AreaKind kind;
    BaseType format;
    const char* path;
    bool has_address;
    const char* address;
  };
  // Areas without an address keep the zero address 0:0/0. Every description is the tag, and with
  // no .sqo file present no area has an origin.
  const Expected expected[] = {
      {"NETMAIL", AreaKind::kNet, BaseType::kFts1, "/msg/netmail/", true, "2:5030/177"},
      {"SQUISHY", AreaKind::kEcho, BaseType::kSquish, "/msg/squishy", true, "2:5/6.7"},
      {"BACKTOFTS", AreaKind::kEcho, BaseType::kFts1, "/msg/back", false, "0:0/0"},
      {"STAYS", AreaKind::kEcho, BaseType::kSquish, "/msg/stays", false, "0:0/0"},
      {"SYSOP", AreaKind::kLocal, BaseType::kSquish, "/msg/sysop", false, "0:0/0"},
      {"PARTIAL", AreaKind::kEcho, BaseType::kFts1, "/msg/partial", false, "0:0/0"},
      {"EMPTYP", AreaKind::kEcho, BaseType::kFts1, "/msg/emptyp", false, "0:0/0"},
  };
  for (const Expected& e : expected) {
    const Area* area = FindArea(e.tag);
    ASSERT_NE(area, nullptr) << e.tag;
    EXPECT_EQ(area->kind, e.kind) << e.tag;
    EXPECT_EQ(area->format, e.format) << e.tag;
    EXPECT_EQ(area->path, e.path) << e.tag;
    EXPECT_EQ(area->has_address, e.has_address) << e.tag;
    EXPECT_EQ(area->address, Address(e.address)) << e.tag;
    EXPECT_EQ(area->description, e.tag);
    EXPECT_EQ(area->origin, "") << e.tag;
  }
}

TEST_F(SquishConfigTest, ASquishAreaTakesItsOriginFile) {
  dir().Write("echo.sqo", "Origin: My BBS\n");
  g.settings.main_address = Address("2:123/4");
  // The Squish area at path echo takes its origin from echo.sqo beside it: the text after Origin:
  // followed by the main address in parentheses.
  EXPECT_EQ(ReadText("EchoArea ECHO " + Path("echo") + " -$\n"), 0);
  EXPECT_EQ(FindArea("ECHO")->origin, "My BBS (2:123/4)");
}

TEST_F(SquishConfigTest, TheAreasBbsLineIsReadAtOnce) {
  dir().Write("areas.bbs", "BBS ! Sysop\n$/msg/first FIRST\n/msg/second SECOND\n");
  EXPECT_EQ(ReadText("EchoArea SECOND /msg/mine -$\n"
                     "AreasBBS " +
                     Path("areas.bbs") +
                     "\n"
                     "EchoArea FIRST /msg/again\n"),
            0);
  EXPECT_EQ(err(), Report(MessageText(kMsgFileLinePrefix, Path("areas.bbs")) + "3",
                          MessageText(kMsgAreaDefinedTwice, "SECOND")) +
                       Report(At(3), MessageText(kMsgAreaDefinedTwice, "FIRST")));
  EXPECT_EQ(FindArea("FIRST")->path, "/msg/first");
  EXPECT_EQ(FindArea("SECOND")->path, "/msg/mine");
}

TEST_F(SquishConfigTest, AReportNamesTheLine) {
  std::string filler;  // lines 2 to 14: comments and empty lines count
  for (int line = 2; line <= 14; ++line) filler += line % 2 ? "; comment\n" : "\n";
  EXPECT_EQ(ReadText("EchoArea TWICE /msg/a\n" + filler + "EchoArea twice /msg/b\n"), 0);
  EXPECT_EQ(err(), Report(At(15), MessageText(kMsgAreaDefinedTwice, "twice")));
  EXPECT_EQ(FindArea("TWICE")->path, "/msg/a");
}

TEST_F(SquishConfigTest, TheFirstAddressBecomesTheMainAddressWhenNoneIsSet) {
  // Only a full zone:net/node address counts. The first one on the next line, 2:5030/177.0, equals
  // 2:5030/177 and becomes the main address, and later addresses do not replace it.
  EXPECT_EQ(ReadText("Address 5030/177\n"  // not a full address: ignored
                     "Address 2:5030/177.0 2:5030/178\n"
                     "Address 2:5030/179\n"
                     "EchoArea ECHO /msg/echo -$\n"),
            0);
  EXPECT_EQ(g.settings.main_address, Address("2:5030/177"));
  g.settings.main_address = Address("1:2/3");
  EXPECT_EQ(ReadText("Address 2:5030/177\n"), 0);
  // A main address already set is kept, whatever the Address lines say.
  EXPECT_EQ(g.settings.main_address, Address("1:2/3"));
}

TEST_F(SquishConfigTest, AFileThatCannotBeReadIsFatal) {
  EXPECT_EQ(Run([] { ReadSquishConfig("missing.cfg"); }), 1);
  EXPECT_EQ(err(), FatalReport(MessageText(kMsgSquishConfiguration),
                               MessageText(kMsgCannotOpenFile,
                                           Params({FormatFileError(platform::kErrorNotFound),
                                                   Path("missing.cfg")}))));
  // A missing areas.bbs named by AreasBBS is fatal too, reported under the areas.bbs heading
  // rather than the squish.cfg one.
  EXPECT_EQ(ReadText("AreasBBS " + Path("missing.bbs") + "\n"), 1);
  EXPECT_EQ(err(), FatalReport(MessageText(kMsgAreasBbsFile),
                               MessageText(kMsgCannotOpenFile,
                                           Params({FormatFileError(platform::kErrorNotFound),
                                                   Path("missing.bbs")}))));
}

TEST_F(SquishConfigTest, RealFiles) {
  // A node's area section: 60 area lines, 38 of them passthru (-0).
  EXPECT_EQ(Run([] { ReadSquishConfig(SampleFile("partoss-doc-squish.cfg")); }), 0) << err();
  EXPECT_EQ(err(), "");
  // 22 = 60 area lines minus the 38 passthru ones.
  EXPECT_EQ(g.area_list->Count(), 22);
  const Area* netmail = FindArea("NETMAIL");
  EXPECT_EQ(netmail->kind, AreaKind::kNet);
  EXPECT_EQ(netmail->format, BaseType::kFts1);
  // The DOS path in the sample is relative here, so it is joined onto g.program_dir as text.
  EXPECT_EQ(netmail->path, g.program_dir + "d:\\tc\\netmail\\");
  EXPECT_EQ(netmail->address, Address("2:5030/177"));
  const Area* test = FindArea("31.TEST");
  EXPECT_EQ(test->format, BaseType::kSquish);
  EXPECT_EQ(test->address, Address("2:5030/177.10"));
  EXPECT_NE(FindArea("SPB.EXCHANGE"), nullptr);  // "Echoarea"
  EXPECT_NE(FindArea("SU.SYSOP.INFO"), nullptr);
  for (const char* passthru : {"RU.ECHOPROCESSORS", "R50.SYSOP", "NET_DEV", "SU.NET"}) {
    EXPECT_EQ(FindArea(passthru), nullptr) << passthru;
  }
  for (const Area* area : *g.area_list) {
    if (area != netmail) {
      EXPECT_EQ(area->kind, AreaKind::kEcho) << area->tag;
      EXPECT_EQ(area->format, BaseType::kSquish) << area->tag;
    }
  }

  // The distribution SQUISH.CFG, its AreasBBS line pointed at the
  // distribution AREAS.BBS beside it.
  FreshLists();
  // The main address is cleared so that the sample's Address line sets it.
  g.settings.main_address = FidoAddress{};
  std::string config = testing::ReadFile(SampleFile("maximus303-distribution-squish.cfg"));
  const std::string areas_bbs = "/var/max/etc/areas.bbs";
  ASSERT_NE(config.find(areas_bbs), std::string::npos);
  // The sample's absolute areas.bbs path is replaced by the path of the sample areas.bbs, so its
  // AreasBBS line reads that file; the ASSERT stops the test if the text is absent.
  config.replace(config.find(areas_bbs), areas_bbs.size(),
                 SampleFile("maximus303-distribution-areas.bbs"));
  EXPECT_EQ(ReadText(config), 0) << err();
  EXPECT_EQ(err(), "");
  // FIDO_SYSOP and USERS249 come from areas.bbs, NETMAIL from squish.cfg itself.
  EXPECT_EQ(AreaTags(), (std::vector<std::string>{"FIDO_SYSOP", "NETMAIL", "USERS249"}));
  EXPECT_EQ(FindArea("NETMAIL")->path, "/var/max/spool/netmail");
  EXPECT_EQ(FindArea("NETMAIL")->kind, AreaKind::kNet);
  EXPECT_EQ(g.settings.main_address, Address("1:249/128"));
}

}  // namespace
}  // namespace morvex
