#include "files/file_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/globals.h"
#include "config/message_catalog.h"
#include "config/run_state_guard.h"
#include "driver/run_lists.h"
#include "support/exit_status.h"
#include "support/text.h"
#include "testutil/run_morvex.h"

namespace morvex::testing {
namespace {

// The BEGINFILEFILTER line is line 2 of the file; the block follows.
constexpr int kBeginLine = 2;

class ParseFileFilterTest : public ::testing::Test {
 protected:
  ParseFileFilterTest() {
    InstallLanguageFilesInto(guard_.cwd.path());
    g.program_dir = guard_.cwd.path();
    // Each area line is tag, quoted title, list name and a directory made of the working path plus
    // the tag; the path ends in a separator, as the target checked in
    // ListWithoutNameAndWithoutOptionalParts shows.
    for (const char* tag : {"UPLOADS", "UPLOADS.PRIVATE", "UPLOADS.GAMES", "ARCHIVE"}) {
      DefineFileArea(std::string(tag) + " \"The " + tag + " area\" files.bbs " + guard_.cwd.path() +
                     tag);
    }
  }

  struct Outcome {
    std::unique_ptr<FileFilter> filter;
    int exit_code = 0;    // the RunEnd code, 0 when the filter was returned
    int line_number = 0;  // the counter afterwards
    std::string location;
    std::string next;  // the line after the block, "(end)" at the end
  };

  // name is the filter name as written after BEGINFILEFILTER; an empty name makes the parser use
  // the unnamed-filter text.
  Outcome Parse(const std::string& block, const std::string& name = "Uploads") {
    guard_.cwd.Write("test.cfg", "; files\nBEGINFILEFILTER\n" + block);
    ConfigFile file;
    EXPECT_EQ(file.Open(guard_.cwd / "test.cfg"), 0);
    std::string line;
    for (int i = 0; i < kBeginLine; ++i) file.ReadLine(&line);
    Outcome outcome;
    outcome.line_number = kBeginLine;
    // A marker: a successful parse must leave g.config_location as it found it, which the success
    // test checks against this text.
    g.config_location = "before the block";
    try {
      outcome.filter = ParseFileFilter(file, outcome.line_number, "test.cfg", name);
      // The next ReadLine shows where the parser stopped, the line after ENDFILTER, or "(end)"
      // when the file is used up.
      outcome.next = file.ReadLine(&line) ? line : "(end)";
    } catch (const RunEnd& end) {
      outcome.exit_code = end.exit_code;
    }
    outcome.location = g.config_location;
    return outcome;
  }

  // The location a fatal report names is the filter prefix message, built from the filter and file
  // names, followed by the line number.
  std::string Location(int line, const std::string& name = "Uploads") const {
    return MessageText(kMsgFilterLinePrefix, Params({name, "test.cfg"})) + IntToStr(line);
  }

  // Copies the tags of the selected areas in the filter's own order, so the order is checked too.
  static std::vector<std::string> Tags(const FileFilter& filter) {
    std::vector<std::string> tags;
    for (const FileArea* area : filter.areas) tags.push_back(area->tag);
    return tags;
  }

  RunStateGuard guard_;
  RunLists lists_;
};

TEST_F(ParseFileFilterTest, EveryKeywordInAnyCaseWithCommentsBetween) {
  Outcome outcome = Parse(
      "  scan UPLOADS*\n"                              // 3
      "; a comment\n"                                  // 4
      "\n"                                             // 5
      "1 a line beginning with a digit\n"              // 6
      "UnScan *PRIVATE\n"                              // 7
      "SCAN ARCHIVE\n"                                 // 8
      "SCAN UPLOADS\n"                                 // 9: already there
      "select new\n"                                   // 10
      "ACTION announce \"FILE NEWS\" ignored words\n"  // 11
      "FROM \"File Robot\" trailing\n"                 // 12
      "TO All the users\n"                             // 13: only the first word
      "SUBJECT \"New files\"\n"                        // 14
      "HEADER ignored text\n"                          // 15
      "New on {CurrentDate}\n"                         // 16
      "ENDTXT\n"                                       // 17
      "\tfooter\n"                                     // 18
      "--- {VersionNumber}\n"                          // 19
      "endtxt\n"                                       // 20
      " endfilter \n"                                  // 21
      "DEBUG\n");
  ASSERT_EQ(outcome.exit_code, 0) << guard_.console.err;
  const FileFilter& filter = *outcome.filter;
  EXPECT_EQ(filter.name, "Uploads");
  // SCAN UPLOADS* adds three areas and UNSCAN *PRIVATE removes one. The second SCAN UPLOADS adds
  // no duplicate, and ARCHIVE comes first although it was scanned later, so the list is kept in
  // tag order.
  EXPECT_EQ(Tags(filter), (std::vector<std::string>{"ARCHIVE", "UPLOADS", "UPLOADS.GAMES"}));
  EXPECT_EQ(filter.select, FileSelect::kNew);
  EXPECT_EQ(filter.action, FileAction::kAnnounce);
  // ACTION takes the quoted target and drops the words after it; FROM does the same with its
  // quoted name.
  EXPECT_EQ(filter.target, "FILE NEWS");
  EXPECT_EQ(filter.from, "File Robot");
  EXPECT_EQ(filter.to, "All");
  EXPECT_EQ(filter.subject, "New files");
  // The HEADER and FOOTER keyword lines are not part of their templates, including the lower-case,
  // tab-indented footer line; only the lines before each ENDTXT are.
  EXPECT_EQ(filter.header, (Template{"New on {CurrentDate}"}));
  EXPECT_EQ(filter.footer, (Template{"--- {VersionNumber}"}));
  EXPECT_EQ(outcome.line_number, 21);
  EXPECT_EQ(outcome.location, "before the block");
  EXPECT_EQ(outcome.next, "DEBUG");
  EXPECT_EQ(guard_.console.err, "");
}

TEST_F(ParseFileFilterTest, ListWithoutNameAndWithoutOptionalParts) {
  Outcome outcome = Parse("SELECT ALL\nACTION LIST newfiles.txt\nENDFILTER\n", "");
  ASSERT_EQ(outcome.exit_code, 0) << guard_.console.err;
  const FileFilter& filter = *outcome.filter;
  EXPECT_EQ(filter.name, MessageText(kMsgUnnamedFilter));
  EXPECT_TRUE(Tags(filter).empty());
  EXPECT_EQ(filter.select, FileSelect::kAll);
  EXPECT_EQ(filter.action, FileAction::kList);
  // A LIST target without a directory is placed in g.program_dir, here the working directory.
  EXPECT_EQ(filter.target, guard_.cwd.path() + "newfiles.txt");  // in ProgramDir
  // Each optional part is false when it was not given, so one expression checks all five.
  EXPECT_FALSE(filter.from || filter.to || filter.subject || filter.header || filter.footer);
}

TEST_F(ParseFileFilterTest, ErrorsAreFatalUnderTheirLine) {
  const std::string ok = "SELECT NEW\nACTION LIST out.txt\n";
  struct Case {
    const char* name;
    std::string block;
    int line;
    std::string text;
  };
  // Reported lines count from 3, the first line of the block. Missing ENDFILTER is reported at the
  // last line read: 4 after the two ok lines, and 2 when the file ends right after
  // BEGINFILEFILTER. A missing ACTION or SELECT is only known at ENDFILTER, so that line is named;
  // when both are missing, ACTION is reported.
  const Case cases[] = {
      {"unknown keyword", ok + "BOGUS word\nENDFILTER\n", 5,
       MessageText(kMsgUnknownFileFilterKeyword, "BOGUS")},
      {"header twice", "HEADER\nENDTXT\nHEADER\nENDTXT\nENDFILTER\n", 5,
       MessageText(kMsgHeaderTwice)},
      {"footer twice", "FOOTER\nENDTXT\nFOOTER\nENDTXT\nENDFILTER\n", 5,
       MessageText(kMsgFooterTwice)},
      {"action twice", ok + "ACTION LIST other.txt\nENDFILTER\n", 5, MessageText(kMsgActionTwice)},
      {"unknown action", "ACTION MAIL out.txt\n", 3, MessageText(kMsgUnknownAction, "MAIL")},
      {"action without target", "ACTION ANNOUNCE\n", 3, MessageText(kMsgActionWithoutTarget)},
      {"select twice", ok + "SELECT ALL\n", 5, MessageText(kMsgSelectTwice)},
      {"unknown selection", "SELECT some\n", 3, MessageText(kMsgBadSelect, "some")},
      {"from twice", "FROM a\nFROM b\n", 4, MessageText(kMsgGivenTwiceInFilter, "FROM")},
      {"to twice", "TO a\nTO b\n", 4, MessageText(kMsgGivenTwiceInFilter, "TO")},
      {"subject twice", "SUBJECT a\nsubject b\n", 4,
       MessageText(kMsgGivenTwiceInFilter, "SUBJECT")},
      {"bad pattern", "SCAN UP*LOADS\n", 3, MessageText(kMsgStarInsideAreaPattern, "UP*LOADS")},
      {"pattern matching no area", "SCAN *\nSCAN DOWNLOADS\n", 4,
       MessageText(kMsgScanSelectsNoArea, "DOWNLOADS")},
      {"end of file before ENDFILTER", ok, 4, MessageText(kMsgEndFilterMissing)},
      {"end of file right after BEGINFILEFILTER", "", kBeginLine,
       MessageText(kMsgEndFilterMissing)},
      {"no action", "SELECT NEW\nENDFILTER\n", 4, MessageText(kMsgFileFilterWithoutAction)},
      {"no select, after the whole block", "ACTION LIST out.txt\n; end\nENDFILTER\n", 5,
       MessageText(kMsgFileFilterWithoutSelect)},
      {"neither: no action comes first", "ENDFILTER\n", 3,
       MessageText(kMsgFileFilterWithoutAction)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the console per case makes each comparison see only that case's report, and the
    // report must be exactly the location line and the message.
    guard_.console.err.clear();
    Outcome outcome = Parse(c.block);
    EXPECT_EQ(outcome.exit_code, kExitFatal);
    EXPECT_EQ(guard_.console.err,
              MessageText(kMsgFatalErrorIn, Location(c.line)) + "\n" + c.text + "\n");
  }
}

TEST_F(ParseFileFilterTest, LineWithANulByteIsRefused) {
  Outcome outcome = Parse("SELECT NEW\nACTION LIST o" + std::string(1, '\0') + "ut\nENDFILTER\n");
  EXPECT_EQ(outcome.exit_code, kExitFatal);
  EXPECT_EQ(guard_.console.err, MessageText(kMsgFatalErrorIn, Location(4)) + "\n" +
                                    MessageText(kMsgNulByteInLine) + "\n");
}

// DefineFileFilter parses a block and appends the filter to g.file_filter_list. Both blocks are
// read back to back from one file without BEGINFILEFILTER lines, so the counter runs from 0 to 3
// and then to 6, the second ENDFILTER.
TEST_F(ParseFileFilterTest, DefineAppendsToTheListInConfigurationOrder) {
  guard_.cwd.Write("two.cfg",
                   "SELECT NEW\nACTION LIST a.txt\nENDFILTER\n"
                   "SELECT ALL\nACTION LIST b.txt\nENDFILTER\n");
  ConfigFile file;
  ASSERT_EQ(file.Open(guard_.cwd / "two.cfg"), 0);
  int line_number = 0;
  DefineFileFilter(file, line_number, "two.cfg", "first");
  DefineFileFilter(file, line_number, "two.cfg", "second");
  ASSERT_EQ(g.file_filter_list->Count(), 2);
  EXPECT_EQ(g.file_filter_list->At(0)->name, "first");
  // The relative target b.txt of the second filter lands in the program directory as well.
  EXPECT_EQ(g.file_filter_list->At(1)->target, guard_.cwd.path() + "b.txt");
  EXPECT_EQ(line_number, 6);
}

}  // namespace
}  // namespace morvex::testing
