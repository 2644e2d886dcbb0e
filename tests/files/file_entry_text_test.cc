/*
 * Tests the text builders for file entries: FormatSize, the packed-date conversions, DateAndSize,
 * EntryLineStart and AppendEntryLines. The fixture installs the language files into the guard's
 * working directory and points g.program_dir at it, so MessageText can build the expected strings
 * from the same texts the code under test uses. The cases are table driven, and each failure names
 * its input.
 */
#include "files/file_entry_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/globals.h"
#include "config/message_catalog.h"
#include "config/run_state_guard.h"
#include "platform/dos_time.h"
#include "testutil/run_morvex.h"

namespace morvex::testing {
namespace {

class FileEntryTextTest : public ::testing::Test {
 protected:
  FileEntryTextTest() {
    InstallLanguageFilesInto(guard_.cwd.path());
    g.program_dir = guard_.cwd.path();
  }

  RunStateGuard guard_;
};

// Each unit change is tested from both sides. 10239 bytes stay in bytes. 10240 = 10×1024 gives 10
// KB. 10485759 gives 10239 KB, not 10240, so the division truncates. 10485760 = 10×1024×1024 gives
// 10 MB. The largest uint32_t gives 4095 MB.
TEST_F(FileEntryTextTest, SizeTextChangesUnitAtTenKibiAndTenMebibytes) {
  struct Case {
    uint32_t size;
    int message;
    const char* value;
  };
  const Case cases[] = {
      {0, kMsgSizeBytes, "0"},      {10239, kMsgSizeBytes, "10239"},
      {10240, kMsgSizeKb, "10"},    {10485759, kMsgSizeKb, "10239"},
      {10485760, kMsgSizeMb, "10"}, {4294967295u, kMsgSizeMb, "4095"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatSize(c.size), MessageText(c.message, c.value)) << c.size;
  }
}

TEST_F(FileEntryTextTest, DateOfPackedTimeInTheProgramsPattern) {
  // The expected "05/03/96" shows jj as the two-digit day, mm as the month and aa as the two-digit
  // year. The hour and minute of the packed time do not reach the date.
  g.date_pattern = "jj/mm/aa";
  const uint32_t time = platform::PackDosTime(1996, 3, 5, 9, 7, 0);
  EXPECT_EQ(DaysOfPackedTime(time), DateToDays(5, 3, 1996));
  EXPECT_EQ(DateAndSize(time, 1234), "05/03/96 - " + MessageText(kMsgSizeBytes, "1234"));
  // A packed value of 0 must map to kNoDate rather than to a computed day number.
  EXPECT_EQ(DaysOfPackedTime(0), kNoDate);  // day 0 of month 0 names no date
}

// Builds a StringCollection from plain strings in their given order, for the description argument.
StringCollection Description(const std::vector<std::string>& lines) {
  StringCollection description;
  for (const std::string& line : lines) description.AddStr(line);
  return description;
}

// Column 34 means 33 characters come before the description. A first part of at most 32 characters
// gets one blank and then the first description line; a longer one stands alone and every
// description line is indented. max_lines caps the description lines shown, but 0 still shows one,
// and every entry ends with an empty line.
TEST_F(FileEntryTextTest, DescriptionStartsAtColumn34BesideOrBelowTheFirstLine) {
  const std::string indent(33, ' ');
  const std::string long_text(60, 'd');
  struct Case {
    const char* name;
    std::string first;
    std::vector<std::string> description;
    int max_lines;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"32 characters: the description beside it",
       std::string(32, 'n'),
       {"One", "Two"},
       20,
       {std::string(32, 'n') + " One", indent + "Two", ""}},
      {"33 characters: a line of its own",
       std::string(33, 'n'),
       {"One", "Two"},
       20,
       {std::string(33, 'n'), indent + "One", indent + "Two", ""}},
      {"no description: padded to the column",
       "FOO.ZIP      (missing)",
       {},
       20,
       {PadRight("FOO.ZIP      (missing)", 33), ""}},
      {"description lines cut at 45 characters",
       "A",
       {long_text, long_text},
       20,
       {PadRight("A", 33) + long_text.substr(0, 45), indent + long_text.substr(0, 45), ""}},
      {"a limit of 1 shows the first line",
       "A",
       {"One", "Two", "Three"},
       1,
       {PadRight("A", 33) + "One", ""}},
      {"a limit of 0 still shows the first line",
       "A",
       {"One", "Two"},
       0,
       {PadRight("A", 33) + "One", ""}},
      {"a limit of 2",
       "A",
       {"One", "Two", "Three"},
       2,
       {PadRight("A", 33) + "One", indent + "Two", ""}},
      {"an empty description line stays",
       "A",
       {"One", "", "Three"},
       20,
       {PadRight("A", 33) + "One", indent, indent + "Three", ""}},
  };
  for (const Case& c : cases) {
    // The "before" line proves AppendEntryLines appends to the vector instead of replacing its
    // contents.
    std::vector<std::string> lines{"before"};
    AppendEntryLines(c.first, Description(c.description), c.max_lines, &lines);
    std::vector<std::string> expected{"before"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(lines, expected) << c.name;
  }
}

// EntryLineStart pads the name to 12 and adds one blank. "FOO.ZIP" (7 characters) becomes 13
// characters, and a 15-character name only gets the one blank.
TEST_F(FileEntryTextTest, NamePaddedTo12AndNeverCut) {
  EXPECT_EQ(EntryLineStart("FOO.ZIP"), "FOO.ZIP      ");
  EXPECT_EQ(EntryLineStart("LONGER_NAME.ZIP"), "LONGER_NAME.ZIP ");
  std::vector<std::string> lines;
  // The first part is 300 x's plus a blank, more than 32, so the description goes below it. The
  // result is three lines: the name line, the indented "d" and the closing empty line.
  AppendEntryLines(EntryLineStart(std::string(300, 'x')), Description({"d"}), 20, &lines);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(255, 'x'));  // a short string: cut at 255
}

}  // namespace
}  // namespace morvex::testing
