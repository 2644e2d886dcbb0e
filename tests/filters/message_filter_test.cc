#include "filters/message_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areas/areas_test_util.h"
#include "config/config_file.h"
#include "config/globals.h"
#include "config/message_catalog.h"

namespace morvex::testing {
namespace {

class MessageFilterTest : public AreasTest {
 protected:
  MessageFilterTest() {
    // NETMAIL, FIDO.SYSOP, FIDO.FILES and LOCAL.NEWS are the only areas, so patterns such as * and
    // FIDO.* select among these four.
    for (const char* line :
         {"AREA NETMAIL \"Netmail\" FN netmail", "AREA FIDO.SYSOP \"Sysops\" ME fido_sysop",
          "AREA FIDO.FILES \"Files\" ME fido_files", "AREA LOCAL.NEWS \"News\" ML local_news"}) {
      DefineArea(line);
    }
  }

  // Parses `block` (the lines after a BEGINFILTER line, which is line 3 of
  // the file "test.cfg"). *next gets the line read after the block.
  std::unique_ptr<MessageFilter> Parse(const std::string& block, const std::string& name = "F",
                                       std::string* next = nullptr) {
    dir().Write("test.cfg", block);
    ConfigFile file;
    EXPECT_EQ(file.Open(Path("test.cfg")), 0);
    line_number_ = 3;
    std::unique_ptr<MessageFilter> filter = ParseFilterBlock(file, line_number_, "test.cfg", name);
    // An empty next means nothing followed the block.
    if (next != nullptr && !file.ReadLine(next)) next->clear();
    return filter;
  }

  // The exit code of parsing `block`; the reports are in err().
  int ParseFails(const std::string& block) {
    return Run([&] { Parse(block); });
  }

  static std::vector<std::string> Tags(const MessageFilter& filter) {
    std::vector<std::string> tags;
    for (const Area* area : filter.scan_areas) tags.push_back(area->tag);
    return tags;
  }

  // The block heading followed by a line number.
  static std::string Line(int number, const std::string& name = "F") {
    return MessageText(kMsgFilterLinePrefix, Params({name, "test.cfg"})) + std::to_string(number);
  }

  int line_number_ = 0;
};

TEST_F(MessageFilterTest, ReadsEveryKeywordUpToEndFilter) {
  g.config_location = "before";
  std::string next;
  std::unique_ptr<MessageFilter> filter = Parse(
      "  SCAN *\n"
      "; a comment\n"
      "\n"
      "1 a line that begins with a digit\n"
      "unscan FIDO.*\n"
      "SCAN FIDO.FILES\n"
      "INCLUDE \"ftp\" SUBJECT\n"
      "EXCLUDE \"spam\"\n"
      "ACTION COPYTO FIDO.SYSOP\n"
      "ACTION ALLFIX answer.txt\n"
      "REPLYWITH answer.txt uue DELPREV DelAfter EAS\n"
      "REPLYAREA netmail\n"
      "REPLYATTR PVT\n"
      "REPLYATTR CRA\n"
      "REPLYFROM \"File Robot\" ignored\n"
      "REPHEADER\n"
      "Here you are:\n"
      "ENDTXT\n"
      "REPFOOTER\n"
      "  Bye\n"
      "ENDTXT\n"
      "EndFilter\n"
      "AFTER THE BLOCK\n",
      "F", &next);
  // Traced: SCAN * takes all four areas, unscan FIDO.* drops both FIDO areas, and SCAN FIDO.FILES
  // adds one back. FIDO.SYSOP stays out. The comment line, the blank line and the line starting
  // with a digit are skipped without an error.
  EXPECT_EQ(Tags(*filter), (std::vector<std::string>{"FIDO.FILES", "LOCAL.NEWS", "NETMAIL"}));
  EXPECT_EQ(filter->name, "F");
  // One term each from INCLUDE and EXCLUDE.
  EXPECT_EQ(filter->condition.Count(), 2);
  ASSERT_EQ(filter->actions.Count(), 2);
  EXPECT_EQ(filter->actions.At(0)->kind, ActionKind::kCopyTo);
  EXPECT_EQ(filter->actions.At(1)->kind, ActionKind::kAllFix);
  EXPECT_EQ(filter->reply_file, Path("answer.txt"));
  // The option words are matched in any case ("uue", "DelAfter").
  EXPECT_EQ(filter->options, uint32_t{kReplyUue | kReplyDelPrev | kReplyDelAfter | kReplyEas});
  EXPECT_EQ(filter->reply_area, FindArea("NETMAIL"));
  // The default kAttrLocal stays, and PVT and CRA from two REPLYATTR lines are added to it.
  EXPECT_EQ(filter->reply_attr, uint32_t{kAttrLocal | kAttrPrivate | kAttrCrash});
  EXPECT_EQ(filter->reply_from, "File Robot");
  // The template lines are kept as written, leading blanks included, without their ENDTXT lines.
  EXPECT_EQ(filter->reply_header, (TemplateLines{"Here you are:"}));
  EXPECT_EQ(filter->reply_footer, (TemplateLines{"  Bye"}));
  EXPECT_TRUE(filter->AnswersFileRequests());
  // The block has 22 lines up to EndFilter, so the counter ends on the EndFilter line, 3 + 22 =
  // 25.
  EXPECT_EQ(line_number_, 3 + 22);
  EXPECT_EQ(next, "AFTER THE BLOCK");
  // The location set before the call is restored after parsing.
  EXPECT_EQ(g.config_location, "before");
  EXPECT_EQ(err(), "");
}

TEST_F(MessageFilterTest, DefaultsForAnUnnamedBlockWithoutEndFilter) {
  std::unique_ptr<MessageFilter> filter = Parse("SCAN NETMAIL\nINCLUDE \"x\"\n", "");
  // An unnamed filter is named after its file and the line it starts on, 3.
  EXPECT_EQ(filter->name, MessageText(kMsgFileLinePrefix, "test.cfg") + "3");
  EXPECT_EQ(filter->reply_from, kProgramId);
  EXPECT_EQ(filter->reply_attr, uint32_t{kAttrLocal});
  EXPECT_EQ(filter->reply_file, "");
  EXPECT_EQ(filter->reply_area, nullptr);
  EXPECT_FALSE(filter->reply_header.has_value());
  EXPECT_FALSE(filter->AnswersFileRequests());
  EXPECT_EQ(line_number_, 5);
}

TEST_F(MessageFilterTest, BlockErrorsAreFatalAndNameTheirLine) {
  struct Case {
    std::string block;
    int line;
    std::string detail;
  };
  const std::string scan = "SCAN NETMAIL\n";
  const std::string include = "INCLUDE \"x\"\n";
  const Case cases[] = {
      {scan + "SCANNING *\n", 5, MessageText(kMsgUnknownKeyword, "SCANNING")},
      {scan + "REPLYWITH a.txt\nREPLYWITH b.txt\n", 6,
       MessageText(kMsgGivenTwiceInFilter, "REPLYWITH")},
      {scan + "REPLYAREA NETMAIL\nREPLYAREA NETMAIL\n", 6,
       MessageText(kMsgGivenTwiceInFilter, "REPLYAREA")},
      {scan + "REPLYFROM \"\"\nREPLYFROM x\n", 6, MessageText(kMsgGivenTwiceInFilter, "REPLYFROM")},
      {scan + "REPLYAREA NOWHERE\n", 5, MessageText(kMsgUnknownMessageArea, "NOWHERE")},
      {scan + "REPLYWITH a.txt DELPREV b.txt\n", 5, MessageText(kMsgSecondReplyFile, "b.txt")},
      {scan + "REPHEADER\nENDTXT\nREPHEADER\nENDTXT\n", 7, MessageText(kMsgHeaderTwice)},
      {scan + "REPFOOTER\nENDTXT\nREPFOOTER\nENDTXT\n", 7, MessageText(kMsgFooterTwice)},
      // The areas and the condition are checked at the end of the block.
      {include + "ENDFILTER\n", 5, MessageText(kMsgFilterScansNoArea)},
      // A SCAN pattern that matches nothing is a mistake, even beside others.
      {"SCAN NOTHING.*\n", 4, MessageText(kMsgScanSelectsNoArea, "NOTHING.*")},
      {scan + "SCAN NETMAL\n", 5, MessageText(kMsgScanSelectsNoArea, "NETMAL")},
      {"SCAN NETMAIL\nUNSCAN *\n" + include + "ENDFILTER\n", 7, MessageText(kMsgFilterScansNoArea)},
      {scan + "ACTION DELETE\nENDFILTER\n", 6, MessageText(kMsgFilterWithoutCondition)},
      // Errors of the terms and actions name their line too.
      {scan + "INCLUDE x\n", 5, MessageText(kMsgUnknownKeyword, "x")},
      {scan + "ACTION SHRED\n", 5, MessageText(kMsgUnknownAction, "SHRED")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseFails(c.block), 1) << c.block;
    EXPECT_EQ(err(), FatalReport(Line(c.line), c.detail)) << c.block;
  }
}

TEST_F(MessageFilterTest, AnAreaTheFilterWritesIntoLeavesTheScan) {
  std::unique_ptr<MessageFilter> filter = Parse(
      "SCAN *\n"
      "INCLUDE \"x\"\n"
      "ACTION MOVETO fido.sysop\n"
      "ACTION FORWARDTO NETMAIL\n"
      "ACTION COPYTO LOCAL.NEWS\n"
      "REPLYWITH reply.txt EAS\n"
      "ENDFILTER\n");
  // SCAN * minus the three areas written by the actions leaves FIDO.FILES, and "fido.sysop"
  // matches its tag in any case. These are warnings (Report, not FatalReport), so a filter is
  // still returned.
  EXPECT_EQ(Tags(*filter), (std::vector<std::string>{"FIDO.FILES"}));
  // EAS without UUE has no effect.
  EXPECT_EQ(filter->options, 0u);
  const std::string at_end = Line(10);
  EXPECT_EQ(err(), Report(at_end, MessageText(kMsgWrittenAreaNotScanned, "FIDO.SYSOP")) +
                       Report(at_end, MessageText(kMsgWrittenAreaNotScanned, "NETMAIL")) +
                       Report(at_end, MessageText(kMsgWrittenAreaNotScanned, "LOCAL.NEWS")) +
                       Report(at_end, MessageText(kMsgEasNeedsUue)));
}

}  // namespace
}  // namespace morvex::testing
