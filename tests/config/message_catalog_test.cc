/*
 * Tests MessageText against small message files that BuildMessageFile writes into a temporary
 * program directory, and against the built language files. Each test starts from RunStateGuard's
 * clean state, whose fresh settings select French, so MorvexFr.Msg is the file a lookup opens. A
 * lookup keeps its file open between calls, so tests that replace the file close it first through
 * WriteFrench or CloseMessageFile. Failures come back as text, "Error #N retrieving message #M",
 * with 2 for a missing file, 87 for a number outside the file and 319 for a damaged one.
 */
#include "config/message_catalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/globals.h"
#include "config/run_state_guard.h"
#include "support/shared_file.h"
#include "testutil/message_file_writer.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

class MessageCatalogTest : public ::testing::Test {
 protected:
  // Writes `bytes` as the French file (the language of a fresh run) into the
  // program directory.
  void WriteFrench(const std::string& bytes) {
    // Drops any file kept open by an earlier lookup; without this the next MessageText would still
    // read the old bytes, as the test with the renamed file shows.
    CloseMessageFile();
    // The guard resets g, so the directory is set again before every write.
    g.program_dir = program.path();
    program.Write("MorvexFr.Msg", bytes);
  }

  // Resets g, the message file and the environment for each test and puts them back afterwards.
  RunStateGuard state;
  TempDir program;
};

TEST_F(MessageCatalogTest, FillsInParameters) {
  struct Case {
    std::string text;
    std::string params;
    std::string expected;
  };
  // Parameters are separated by form feeds, as the trimmed case shows. In {"%1 and %2", "a%2b",
  // "X"}, %1 first gives "a%2b and %2", then %2 fills both places, giving "aXb and X".
  const std::vector<Case> cases = {
      {"Error %1 opening %2", Params({"5", "C:\\X.CFG"}), "Error 5 opening C:\\X.CFG"},
      // A parameter holding its own placeholder is inserted once.
      {"%1", "100%1", "100%1"},
      {"%1 then %1", "50%1", "50%1 then 50%1"},
      // A higher placeholder inside a parameter is filled in at its turn.
      {"%1 and %2", Params({"a%2b", "X"}), "aXb and X"},
      // Trimmed; a form feed right after another is absorbed.
      {"[%1][%2][%3]", "  one \f\f two\t\f three ", "[one][two][three]"},
      // Missing parameters are empty; %0, %% and % before a letter stay.
      {"%0 %% %a %3.", "x", "%0 %% %a ."},
      {"%9%8", Params({"1", "2", "3", "4", "5", "6", "7", "8", "9"}), "98"},
      {"100%", "", "100%"},
      {"%1", Params({"a", "b", "c", "d", "e", "f", "g", "h", "i", "tenth"}), "a"},
  };
  std::vector<MessageEntry> entries;
  // Entry i of the list becomes message i + 1 because the file starts at number 1.
  for (const Case& c : cases) entries.push_back({'E', c.text});
  WriteFrench(BuildMessageFile(1, entries));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(MessageText(static_cast<int>(i + 1), cases[i].params), cases[i].expected)
        << "text " << cases[i].text;
  }
}

TEST_F(MessageCatalogTest, CutsParametersAndResultsLikeShortStrings) {
  WriteFrench(BuildMessageFile(1, {{'E', "%1"}, {'E', "<%2>"}, {'E', "%1%1"}}));
  // The first parameter keeps 255 characters, the rest 240 after it.
  std::string long_first(300, 'a');
  // 300 characters in the first parameter come back as 255.
  EXPECT_EQ(MessageText(1, long_first), std::string(255, 'a'));
  std::string second = "x\f" + std::string(300, 'b');
  EXPECT_EQ(MessageText(2, second), "<" + std::string(240, 'b') + ">");
  // "%1%1" with a 200-character parameter would give 400 characters; the result itself is cut to
  // 255.
  EXPECT_EQ(MessageText(3, std::string(200, 'c')), std::string(255, 'c'));
}

TEST_F(MessageCatalogTest, ParametersFullOfPlaceholdersStayBounded) {
  WriteFrench(BuildMessageFile(1, {{'E', "%1%1%1%1%1%1%1%1"}}));
  std::vector<std::string> parts;
  for (int d = 2; d <= 9; ++d) {
    std::string part;
    while (part.size() < 24) part += "%" + std::to_string(d);
    parts.push_back(part);
  }
  std::string params =
      Params({parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6], parts[7], "z"});
  // Each parameter holds twelve copies of the next placeholder, so unbounded filling would give 8
  // × 12^8, about 3.4 billion z's; the 255-character caps keep the result at 255.
  EXPECT_EQ(MessageText(1, params), std::string(255, 'z'));
}

TEST_F(MessageCatalogTest, NumbersWithoutTextAndOutOfRange) {
  // The file starts at message 5, so 4 lies below its range and 8 above; '?' marks a number that
  // has no text.
  WriteFrench(BuildMessageFile(5, {{'?', ""}, {'I', "six"}, {'?', ""}}));
  EXPECT_EQ(MessageText(5), "Undefined message : #5");
  EXPECT_EQ(MessageText(6), "six");
  EXPECT_EQ(MessageText(7), "Undefined message : #7");
  EXPECT_EQ(MessageText(4), "Error #87 retrieving message #4");
  EXPECT_EQ(MessageText(8), "Error #87 retrieving message #8");
  // Negative numbers and numbers beyond 16 bits fail the same way as any other out-of-range
  // number.
  EXPECT_EQ(MessageText(-1), "Error #87 retrieving message #-1");
  EXPECT_EQ(MessageText(70000), "Error #87 retrieving message #70000");
}

TEST_F(MessageCatalogTest, MissingFileGivesTheOpenError) {
  // No file is written; the guard leaves an empty current directory and PATH unset, so the open
  // fails with error 2.
  g.program_dir = program.path();
  EXPECT_EQ(MessageText(7, "heading"), "Error #2 retrieving message #7");
}

TEST_F(MessageCatalogTest, DamagedFilesFailWithoutCrashing) {
  const std::string good = BuildMessageFile(1, {{'E', "one"}, {'E', "two"}, {'E', "three"}});
  // Overwrites two bytes at `offset` with `value`, low byte first.
  auto with_word = [&](std::size_t offset, unsigned value) {
    std::string bytes = good;
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
    return bytes;
  };
  auto with_byte = [&](std::size_t offset, char value) {
    std::string bytes = good;
    bytes[offset] = value;
    return bytes;
  };
  struct Case {
    std::string name;
    std::string bytes;
    int number;
    std::string expected;
  };
  const std::string bad_format = " retrieving message #";
  const std::vector<Case> cases = {
      {"bad signature", with_byte(4, 'm'), 1, "Error #319" + bad_format + "1"},
      {"no NUL after the signature", with_byte(7, ' '), 1, "Error #319" + bad_format + "1"},
      {"empty file", "", 1, "Error #319" + bad_format + "1"},
      {"header only", good.substr(0, 20), 1, "Error #319" + bad_format + "1"},
      {"index cut", good.substr(0, 33), 2, "Error #319" + bad_format + "2"},
      {"last entry cut", good.substr(0, good.size() - 6), 3, "Error #319" + bad_format + "3"},
      {"offset past the end", with_word(33, 0xFFF0), 2, "Error #319" + bad_format + "2"},
      {"offsets out of order", with_word(35, 40), 2, "Error #319" + bad_format + "2"},
      {"entry inside the index", with_word(31, 0x0020), 1, "Error #319" + bad_format + "1"},
      {"count beyond the file", with_word(11, 0x7000), 2, "Error #319" + bad_format + "2"},
      {"intact entry still read", good.substr(0, good.size() - 6), 1, "one"},
  };
  // The last case shows that a file cut inside message 3 still yields message 1.
  for (const Case& c : cases) {
    WriteFrench(c.bytes);
    EXPECT_EQ(MessageText(c.number), c.expected) << c.name;
  }
}

TEST_F(MessageCatalogTest, LeavesTheFileErrorOfTheCaller) {
  WriteFrench(BuildMessageFile(1, {{'E', "one"}}));
  SetFileError(13);
  EXPECT_EQ(MessageText(1), "one");
  EXPECT_EQ(MessageText(9), "Error #87 retrieving message #9");
  // The caller's file error 13 survives both a successful and a failed lookup.
  EXPECT_EQ(FileError(), 13);
}

TEST_F(MessageCatalogTest, KeepsTheFileOpenAndReopensWhenTheLanguageChanges) {
  WriteFrench(BuildMessageFile(1, {{'I', "bonjour"}}));
  program.Write("MorvexEn.Msg", BuildMessageFile(1, {{'I', "hello"}}));
  program.Write("MorvexDe.Msg", BuildMessageFile(1, {{'I', "hallo"}}));
  EXPECT_EQ(MessageText(1), "bonjour");
  // The open file is used, even when its name is gone meanwhile.
  std::filesystem::rename(program / "MorvexFr.Msg", program / "Gone.Msg");
  // Still the open file, although its name no longer exists.
  EXPECT_EQ(MessageText(1), "bonjour");
  g.settings.language = kEnglish;
  EXPECT_EQ(MessageText(1), "hello");
  g.settings.language = kGerman;
  EXPECT_EQ(MessageText(1), "hallo");
  g.settings.language = kFrench;
  // Switching back reopens the file by name; because the French file was renamed away, error 2
  // shows that the first handle was not kept across the language changes.
  EXPECT_EQ(MessageText(1), "Error #2 retrieving message #1");
}

TEST_F(MessageCatalogTest, LooksBesideTheProgramInProgramDirInTheDataDirectoryThenAlongPath) {
  // An installation moved anywhere: /PREFIX/bin/morvex and /PREFIX/share/morvex/.
  TempDir prefix, on_path;
  std::filesystem::create_directories(prefix / "bin");
  std::filesystem::create_directories(prefix / "share/morvex");
  // The first argument gives the program's path; the data directory is then reached as
  // bin/../share/morvex.
  g.args = {prefix / "bin/morvex"};
  g.program_dir = program.path();
  // The nonexistent first PATH entry is passed over.
  state.SetEnv("PATH", "/nonexistent:" + on_path.path());
  struct Step {
    std::string name;
    std::string directory;
  };
  // Each place is removed after it was found, so the next one is reached.
  const std::vector<Step> steps = {
      {"beside the program", prefix / "bin/"},
      {"program directory", program.path()},
      {"data directory", prefix / "bin/../share/morvex/"},
      {"current directory", state.cwd.path()},
      {"PATH", on_path.path()},
  };
  for (const Step& step : steps) {
    WriteFile(step.directory + "MorvexFr.Msg", BuildMessageFile(1, {{'I', step.name}}));
  }
  for (const Step& step : steps) {
    // Closing before each lookup forces a fresh search, so the first place that still holds a file
    // answers.
    CloseMessageFile();
    EXPECT_EQ(MessageText(1), step.name);
    std::filesystem::remove(step.directory + "MorvexFr.Msg");
  }
  CloseMessageFile();
  // With every copy removed, the search ends in error 2.
  EXPECT_EQ(MessageText(1), "Error #2 retrieving message #1");
}

TEST_F(MessageCatalogTest, NamesAreFoundWithoutRegardToCase) {
  g.program_dir = program.path();
  // Only a lower-case name exists, yet the mixed-case name MorvexFr.Msg finds it.
  program.Write("morvexfr.msg", BuildMessageFile(1, {{'I', "lower case"}}));
  EXPECT_EQ(MessageText(1), "lower case");
}

TEST_F(MessageCatalogTest, ReadsTheBuiltLanguageFiles) {
  // BuildDir holds the compiled language files that the build produces.
  g.program_dir = BuildDir() + "/";
  g.settings.language = kEnglish;
  EXPECT_EQ(MessageText(kMsgErrorIn, "the configuration"), "Error in the configuration:");
  EXPECT_EQ(MessageText(kMsgCannotOpenLog, Params({"2 (No such file or directory)", "/x/y.Log"})),
            "Cannot open or create the log file /x/y.Log: error 2 (No such file or directory).");
}

}  // namespace
}  // namespace morvex::testing
