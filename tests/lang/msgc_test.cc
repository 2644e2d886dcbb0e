// The language message compiler morvex_msgc, run as the build runs it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "testutil/message_file_reader.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

namespace fs = std::filesystem;

std::string Compiler() { return BuildDir() + "/morvex_msgc"; }

RunResult Compile(const TempDir& dir, const std::string& source) {
  std::string path = dir.Write("src.txt", source);
  return RunProgramForTest(Compiler(), {path, dir / "out.Msg"});
}

std::string Word(unsigned value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

TEST(MsgcTest, WritesTheMessageFileLayout) {
  TempDir dir;
  RunResult r = Compile(dir,
                        "# comment\n"
                        "\n"
                        "10 I Caf\xC3\xA9 %1\n"  // é is 0x82 in code page 850
                        "11 ?\n"
                        "12 E line\\none\\s   \n"
                        "+ two \\\\ three\r\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string expected = std::string("\xFF") + "MKMSGF" + std::string(1, '\0') + "MVX" + Word(3) +
                         Word(10) + std::string(16, '\0');
  expected += Word(37) + Word(37 + 10) + Word(37 + 10 + 3);
  expected += "ICaf\x82 %1\r\n";
  expected += "?\r\n";
  expected += "Eline\none two \\ three\r\n";
  EXPECT_EQ(dir.Read("out.Msg"), expected);
}

TEST(MsgcTest, RejectsFaultySourcesNamingFileAndLine) {
  struct Case {
    const char* source;
    int line;
    const char* says;
  };
  const std::string too_long =
      "1 I ok\n2 E " + std::string(250, 'x') + "\n+ " + std::string(6, 'y') + "\n";
  const Case cases[] = {
      {"1 I ok\nfoo bar\n", 2, "malformed"},
      {"1 I ok\n2\n", 2, "malformed"},
      {"1 IX text\n", 1, "malformed"},
      {"1 X text\n", 1, "type letter"},
      {"1 I a\n1 I b\n", 2, "duplicate number 1"},
      {"2 I a\n1 I b\n", 2, "out of order"},
      {"1 I a\n3 I b\n", 2, "missing"},
      {"1 ? text\n", 1, "no text"},
      {"1 ?\n+ text\n", 2, "no text"},
      {"1-3 I text\n", 1, "range"},
      {"+ orphan\n", 1, "\"+\" line"},
      {"1 I a\n# note\n+ b\n", 3, "\"+\" line"},
      {"1 I bad \\q escape\n", 1, "escape"},
      {"1 I tab\there\n", 1, "control character"},
      {"1 I euro \xE2\x82\xAC\n", 1, "code page 850"},
      {"1 I bad utf-8 \xC3\n", 1, "code page 850"},
      {too_long.c_str(), 2, "256 characters"},  // 250 letters, then 6 more after "+ "
      {"1 Greeting I a\n2 Greeting I b\n", 2, "duplicate name Greeting"},
      {"1 Unused ?\n", 1, "takes no name"},
      {"1-3 Unused ?\n", 1, "range of numbers takes no name"},
      {"1 greeting I a\n", 1, "malformed"},
      {"1 Greet-ing I a\n", 1, "malformed"},
      {"1 Greeting\n", 1, "must follow the name"},
      {"1 Greeting IX a\n", 1, "malformed"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    RunResult r = Compile(dir, c.source);
    EXPECT_NE(r.exit_code, 0) << c.source;
    EXPECT_NE(r.err.find("src.txt:" + std::to_string(c.line) + ":"), std::string::npos)
        << c.source << "\n"
        << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.source << "\n" << r.err;
    EXPECT_FALSE(dir.Exists("out.Msg")) << c.source;
  }
}

TEST(MsgcTest, NamesDoNotChangeTheMessageFile) {
  TempDir named;
  TempDir plain;
  RunResult a = Compile(named, "1 Greeting I Hello %1\n2 ?\n3 Help H a\n+ b\n");
  RunResult b = Compile(plain, "1 I Hello %1\n2 ?\n3 H a\n+ b\n");
  ASSERT_EQ(a.exit_code, 0) << a.err;
  ASSERT_EQ(b.exit_code, 0) << b.err;
  EXPECT_EQ(named.Read("out.Msg"), plain.Read("out.Msg"));
}

RunResult WriteHeader(const TempDir& dir, const std::string& source) {
  std::string path = dir.Write("en.txt", source);
  return RunProgramForTest(Compiler(), {"--header", path, dir / "gen/config/message_ids.h"});
}

TEST(MsgcTest, HeaderNamesEachNumberBesideItsText) {
  TempDir dir;
  RunResult r = WriteHeader(dir,
                            "# Messages\n"
                            "\n"
                            "# Reports\n"
                            "1 ErrorIn I Error in %1:\n"
                            "2-3 ?\n"
                            "\n"
                            "# Unused for now\n"
                            "4-27 ?\n"
                            "# Configuration\n"
                            "#\n"
                            "# read at start\n"
                            "28 UnknownKeyword E Unknown keyword %1.\n"
                            "29   Help   H \\s-HELP\\n\n"
                            "+ -LOG=name \"quoted\" \\\\\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.Read("gen/config/message_ids.h"),
            "// The names of the language messages, written by morvex_msgc from en.txt.\n"
            "// Do not edit: name a message in en.txt (NUMBER NAME TYPE TEXT).\n"
            "//\n"
            "// MessageText(kMsgUnknownKeyword, keyword) looks up message 28 of the current\n"
            "// language; the comment shows its type letter and English text.\n"
            "#ifndef MORVEX_CONFIG_MESSAGE_IDS_H_\n"
            "#define MORVEX_CONFIG_MESSAGE_IDS_H_\n"
            "\n"
            "namespace morvex {\n"
            "\n"
            "// Reports\n"
            "inline constexpr int kMsgErrorIn = 1;          // I \"Error in %1:\"\n"
            "\n"
            "// Configuration\n"
            "// read at start\n"
            "inline constexpr int kMsgUnknownKeyword = 28;  // E \"Unknown keyword %1.\"\n"
            "inline constexpr int kMsgHelp = 29;            // H \"\\s-HELP\\n-LOG=name "
            "\"quoted\" \\\\\"\n"
            "\n"
            "}  // namespace morvex\n"
            "\n"
            "#endif  // MORVEX_CONFIG_MESSAGE_IDS_H_\n");
}

TEST(MsgcTest, HeaderIsLeftUntouchedWhenItsContentStaysTheSame) {
  TempDir dir;
  ASSERT_EQ(WriteHeader(dir, "# first\n\n1 Hello I Hello\n").exit_code, 0);
  const std::string header = dir / "gen/config/message_ids.h";
  const auto old_time = fs::last_write_time(header) - std::chrono::hours(1);
  fs::last_write_time(header, old_time);
  // A comment away from the entries changes the source, not the header.
  ASSERT_EQ(WriteHeader(dir, "# second\n\n1 Hello I Hello\n").exit_code, 0);
  EXPECT_EQ(fs::last_write_time(header), old_time);
  ASSERT_EQ(WriteHeader(dir, "# second\n\n1 Hello I Hello again\n").exit_code, 0);
  EXPECT_NE(fs::last_write_time(header), old_time);
  EXPECT_NE(dir.Read("gen/config/message_ids.h").find("\"Hello again\""), std::string::npos);
}

TEST(MsgcTest, HeaderNeedsANameForEveryText) {
  TempDir dir;
  RunResult r = WriteHeader(dir, "1 Hello I Hello\n2 ?\n3 I Unnamed\n4 Bye I Bye\n");
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("en.txt:3: error: message 3 has no name"), std::string::npos) << r.err;
  EXPECT_FALSE(dir.Exists("gen/config/message_ids.h"));
}

TEST(MsgcTest, AcceptsTheLongestTextAndLineBreaksCountOneCharacter) {
  TempDir dir;
  // 254 letters and one line break: 255 characters.
  RunResult r = Compile(dir, "1 H " + std::string(127, 'a') + "\\n" + std::string(127, 'b') + "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ParsedMessageFile file;
  std::string error;
  ASSERT_TRUE(ParseMessageFile(dir.Read("out.Msg"), &file, &error)) << error;
  EXPECT_EQ(file.entries.at(1).text.size(), 255u);
}

TEST(MsgcTest, FailsWhenAnEntryWouldStartBeyondA16BitOffset) {
  TempDir dir;
  std::string source;
  for (int n = 1; n <= 300; ++n) source += std::to_string(n) + " I " + std::string(250, 'z') + "\n";
  RunResult r = Compile(dir, source);
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("16-bit"), std::string::npos) << r.err;
  EXPECT_FALSE(dir.Exists("out.Msg"));
}

TEST(MsgcTest, CheckModeComparesNumbersTypesAndParameters) {
  struct Case {
    const char* other;
    bool agrees;
    const char* says;
  };
  const Case cases[] = {
      {"1 I Eins %1\n2 ?\n3 E Drei %2 und %1\n", true, ""},
      {"1 I Eins\n2 ?\n3 E Drei %2 und %1\n", false, "parameters none but %1"},
      {"1 I Eins %1\n2 ?\n3 E Drei %2\n", false, "parameters %2 but %1 %2"},
      {"1 I Eins %1\n2 I Zwei\n3 E Drei %2 und %1\n", false, "message 2 has type 'I' but '?'"},
      {"1 I Eins %1\n2 ?\n", false, "message 3"},
      {"1 I Eins %1\n2 ?\n3 E Drei %2 und %1\n4 I Vier\n", false, "message 4"},
      {"1 One I Eins %1\n2 ?\n3 E Drei %2 und %1\n", false, "names are given in"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string base = dir.Write("en.txt", "1 I One %1\n2 ?\n3 E Three %1 %2\n");
    std::string other = dir.Write("de.txt", c.other);
    RunResult r = RunProgramForTest(Compiler(), {"--check", base, other});
    EXPECT_EQ(r.exit_code == 0, c.agrees) << c.other << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.other << "\n" << r.err;
    if (!c.agrees) {
      EXPECT_NE(r.err.find("de.txt"), std::string::npos) << r.err;
    }
  }
}

TEST(MsgcTest, RefusesMissingSourceAndBadUsage) {
  TempDir dir;
  RunResult missing = RunProgramForTest(Compiler(), {dir / "none.txt", dir / "out.Msg"});
  EXPECT_NE(missing.exit_code, 0);
  EXPECT_NE(missing.err.find("none.txt"), std::string::npos) << missing.err;
  EXPECT_NE(RunProgramForTest(Compiler(), {}).exit_code, 0);
  EXPECT_NE(RunProgramForTest(Compiler(), {"--check"}).exit_code, 0);
  EXPECT_NE(RunProgramForTest(Compiler(), {"--header", dir / "en.txt"}).exit_code, 0);
}

}  // namespace
}  // namespace morvex::testing
