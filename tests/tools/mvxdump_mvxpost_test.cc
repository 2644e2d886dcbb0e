// The companion programs mvxpost and mvxdump, run as a sysop or a script
// runs them on a small system: messages posted and shown again in both base
// formats, what mvxdump refuses to do to a base and to the terminal, and
// what mvxpost refuses to write.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/globals.h"
#include "config/version.h"
#include "msgbase/message_address.h"
#include "msgbase/msg_dir_base.h"
#include "msgbase/squish_base.h"
#include "testutil/english_texts.h"
#include "testutil/read_only_base.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

namespace fs = std::filesystem;
using morvex::testing::BuildDir;
using morvex::testing::Contains;
using morvex::testing::RunOptions;
using morvex::testing::RunProgramForTest;
using morvex::testing::RunResult;
using morvex::testing::TempDir;

// Two areas: ECHO kept as the Squish base "echo" and NET as *.Msg files in "net". areas.lst is
// where the tags of areas posted to are listed, as the first test reads it back.
constexpr char kConfig[] =
    "ENGLISH\n"
    "MAINADDRESS 2:320/100\n"
    "AREADEF ECHO \"Echo\" * ECHO SQUISH echo . () \"Test origin\"\n"
    "AREADEF NET \"Netmail\" * NET FTS1 net . (PVT)\n"
    "AREASWRITTENTO areas.lst\n";

class CompanionTest : public ::testing::Test {
 protected:
  // The configuration and the empty net directory exist before any test, and every tool runs with
  // the temporary directory as its working directory.
  CompanionTest() {
    dir_.Write("morvex.Cfg", kConfig);
    fs::create_directory(dir_ / "net");
    options_.cwd = dir_.path();
  }

  RunResult Tool(const std::string& name, std::vector<std::string> args,
                 const std::string& input = "") {
    // -CFG= is appended after the test's own arguments, so every run reads this configuration;
    // `input` goes to the tool's standard input.
    args.push_back("-CFG=" + (dir_ / "morvex.Cfg"));
    RunOptions options = options_;
    options.stdin_data = input;
    return RunProgramForTest(BuildDir() + "/" + name, args, options);
  }
  RunResult Post(std::vector<std::string> args, const std::string& body) {
    return Tool("mvxpost", std::move(args), body);
  }
  RunResult Dump(std::vector<std::string> args) { return Tool("mvxdump", std::move(args)); }

  // The first message of a base, read as morvex reads it.
  std::unique_ptr<Message> FirstMessage(MessageBase&& base) {
    // The base is taken as an rvalue so that a temporary can be built in the call; it ends with
    // the call, after message 1 has been read.
    EXPECT_TRUE(base.Acquire());
    return base.ReadMessage(1);
  }

  TempDir dir_;
  RunOptions options_;
};

TEST_F(CompanionTest, PostedMessagesAreStoredInCodePage850AndShownAgainInBothFormats) {
  // The last paragraph is longer than a line: the base reader cuts it, and
  // mvxdump joins it again.
  const std::string long_paragraph =
      "Danach " + std::string(60, 'x') + " " + std::string(40, 'y') + " Ende";
  // A UTF-8 body with both LF and CRLF line ends and a blank line. It is posted once on standard
  // input to ECHO and once from body.txt to NET.
  const std::string body =
      "Erste Zeile \xC3\xA4\xC3\xB6\xC3\xBC\nZweite Zeile\r\n\n" + long_paragraph;
  RunResult echo = Post({"-a", "echo", "-f", "J\xC3\xB6rg \xC3\x9Cnal", "-t", "Zo\xC3\xAB", "-s",
                         "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln"},
                        body);
  ASSERT_EQ(echo.exit_code, 0) << echo.err;
  // A successful post prints nothing on either stream.
  EXPECT_EQ(echo.out + echo.err, "");
  dir_.Write("body.txt", body);
  // NET needs -d, the destination address, which the stored message then carries.
  RunResult net = Post({"-a", "NET", "-f", "J\xC3\xB6rg \xC3\x9Cnal", "-t", "Zo\xC3\xAB", "-s",
                        "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln", "-d", "2:320/7.1", "body.txt"},
                       "");
  ASSERT_EQ(net.exit_code, 0) << net.err;

  // Stored as morvex stores what it writes: code page 850, CR paragraphs,
  // completed for the area.
  const std::string text =
      "Erste Zeile \x84\x94\x81\rZweite Zeile\r\r" + long_paragraph + "\r";
  // Concatenates the stored lines, which undoes the reader's cutting of the long paragraph.
  const auto joined = [](const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line;
    return all;
  };
  std::unique_ptr<Message> stored =
      FirstMessage(SquishBase(dir_ / "echo", testing::ReadOnlyOptions()));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->from, "J\x94rg \x9Anal");
  EXPECT_EQ(stored->to, "Zo\x89");
  EXPECT_EQ(stored->subject, "Gr\x81\xE1" "e aus K\x94ln");
  // Only the echo area gets an origin line, built from its origin text and MAINADDRESS; the
  // netmail text ends with the body's last CR.
  EXPECT_EQ(joined(stored->lines), text + "\r * Origin: Test origin (2:320/100)\r");
  // mvxdump later uses this CHRS kludge to convert the stored texts back to UTF-8.
  EXPECT_EQ(stored->GetKludge("CHRS:"), "IBMPC 2");
  EXPECT_NE(stored->attr & kAttrLocal, 0u);

  stored = FirstMessage(MsgDirBase(dir_ / "net", testing::ReadOnlyOptions()));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(joined(stored->lines), text);
  EXPECT_EQ(FormatAddress(stored->dest_addr), "2:320/7.1");
  EXPECT_EQ(stored->attr & (kAttrPrivate | kAttrLocal), kAttrPrivate | kAttrLocal);
  // INTL gives the destination and then the origin as zone:net/node; the destination's point .1 is
  // not part of it.
  EXPECT_EQ(stored->GetKludge("INTL "), "2:320/7 2:320/100");
  EXPECT_EQ(dir_.Read("areas.lst"), "ECHO\nNET\n");

  for (const char* tag : {"ECHO", "NET"}) {
    SCOPED_TRACE(tag);
    RunResult full = Dump({"-a", tag});
    ASSERT_EQ(full.exit_code, 0) << full.err;
    // The first line gives the message count and the scanning user's last-read position, which is
    // still 0.
    EXPECT_TRUE(Contains(full.out, std::string(tag) + ": 1 message, scan position 0\n"))
        << full.out;
    EXPECT_TRUE(Contains(full.out, "From:     J\xC3\xB6rg \xC3\x9Cnal  (2:320/100)\n")) << full.out;
    EXPECT_TRUE(Contains(full.out, "Subject:  Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln\n"));
    EXPECT_TRUE(Contains(full.out, std::string("^ACHRS: IBMPC 2\n^APID: ") + kProgramId + "\n"));
    // A blank line ends the header, and the cut long paragraph appears whole again because
    // FullText joins lines until one ends in CR.
    EXPECT_TRUE(Contains(full.out, "\n\nErste Zeile \xC3\xA4\xC3\xB6\xC3\xBC\nZweite Zeile\n\n" +
                                       long_paragraph + "\n"))
        << full.out;
    RunResult line = Dump({"-h", "-a", tag});
    ASSERT_EQ(line.exit_code, 0) << line.err;
    // Worked layout: "1" (as wide as the last number shown) plus two blanks is 3 bytes; the sender
    // is 11 bytes but 9 characters, so Column adds 11 blanks to reach 20 characters, then one
    // separating blank: 3 + 11 + 12 = 26 bytes.
    EXPECT_EQ(line.out.substr(0, 26), "1  J\xC3\xB6rg \xC3\x9Cnal" + std::string(12, ' '));
    EXPECT_TRUE(line.out.ends_with("  Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln\n")) << line.out;
    // With -h, one message gives exactly one line and no summary line.
    EXPECT_EQ(std::count(line.out.begin(), line.out.end(), '\n'), 1);
  }
  RunResult net_dump = Dump({"-a", "net"});
  EXPECT_TRUE(Contains(net_dump.out, "To:       Zo\xC3\xAB  (2:320/7.1)\n")) << net_dump.out;
  // The words for the set attribute bits come first, then the whole value in hex.
  EXPECT_TRUE(Contains(net_dump.out, "Attr:     Priv Loc  (0x00000101)\n")) << net_dump.out;
  // The same base named by its path.
  RunResult by_path = Dump({"-h", dir_ / "echo.sqd"});
  EXPECT_EQ(by_path.out, Dump({"-h", "-a", "ECHO"}).out);
}

TEST_F(CompanionTest, DumpChangesNoByteAndNothingAMessageHoldsDrivesTheTerminal) {
  {
    // Written through SquishBase directly, not through mvxpost, so that the fields can hold
    // control bytes.
    SquishBase base(dir_ / "echo");
    ASSERT_TRUE(base.Acquire());
    Message hostile;
    hostile.from = "Mallory";
    hostile.subject = "\x1b[2J cleared";
    // ESC ] sets the window title; 0x9B is a C1 CSI in Latin-1.
    hostile.lines = {"\x1b]0;owned\x07 title\r", "\x9b" "31m red\r"};
    // This CHRS makes the dump read the texts as Latin-1, so 0x9B becomes the C1 character whose
    // UTF-8 form is checked below.
    hostile.kludges = {"CHRS: LATIN-1 2", "X-Evil: \x1b[5m"};
    ASSERT_TRUE(base.WriteMessage(hostile));
  }
  std::map<std::string, std::string> before;
  std::map<std::string, fs::file_time_type> times;
  // Every entry's content and modification time is recorded, so that any write by the dumps below
  // shows.
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    before[entry.path().filename()] = testing::ReadFile(entry.path());
    times[entry.path().filename()] = fs::last_write_time(entry.path());
  }

  RunResult dump = Dump({dir_ / "echo"});
  ASSERT_EQ(dump.exit_code, 0) << dump.err;
  EXPECT_EQ(dump.out.find('\x1b'), std::string::npos) << dump.out;
  EXPECT_EQ(dump.out.find('\x07'), std::string::npos) << dump.out;
  EXPECT_EQ(dump.out.find("\xC2\x9B"), std::string::npos) << dump.out;
  // Shown escaped as morvex's reports show control characters; the C1 CSI
  // as '?'.
  EXPECT_TRUE(Contains(dump.out, "Subject:  ^[[2J cleared\n")) << dump.out;
  EXPECT_TRUE(Contains(dump.out, "^AX-Evil: ^[[5m\n")) << dump.out;
  EXPECT_TRUE(Contains(dump.out, "^[]0;owned^G title\n?31m red\n")) << dump.out;
  // Header-line and *.Msg dumps also run, so they too fall under the no-write check below.
  ASSERT_EQ(Dump({"-h", "-a", "ECHO"}).exit_code, 0);
  ASSERT_EQ(Dump({"-a", "NET"}).exit_code, 0);

  // A base that is not there is reported, and not created.
  RunResult missing = Dump({dir_ / "nothing"});
  EXPECT_EQ(missing.exit_code, 1);
  // The report carries errno ENOENT as its number and its system text.
  EXPECT_TRUE(Contains(missing.err, "2 (No such file or directory)")) << missing.err;

  std::map<std::string, std::string> after;
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    after[entry.path().filename()] = testing::ReadFile(entry.path());
    // Equal times show that no file was even rewritten with the same bytes.
    EXPECT_EQ(fs::last_write_time(entry.path()), times[entry.path().filename()])
        << entry.path();
  }
  // Comparing the maps also catches any file a dump created, such as a base for "nothing".
  EXPECT_EQ(after, before);
}

TEST_F(CompanionTest, RangesChooseTheMessagesShown) {
  for (const char* subject : {"one", "two", "three"}) {
    ASSERT_EQ(Post({"-a", "ECHO", "-f", "Sysop", "-t", "All", "-s", subject}, "text\n").exit_code,
              0);
  }
  // A range past the end is cut to the count; a first number past the count fails with 1; a
  // reversed, zero or non-numeric range is a usage error with 2.
  struct Case {
    std::vector<std::string> range;
    int exit_code;
    std::vector<std::string> subjects;  // shown, in order
  } cases[] = {
      {{}, 0, {"one", "two", "three"}},
      {{"-n", "2"}, 0, {"two"}},
      {{"-n", "2-3"}, 0, {"two", "three"}},
      {{"-n", "2-9"}, 0, {"two", "three"}},
      {{"-n", "4"}, 1, {}},
      {{"-n", "3-2"}, 2, {}},
      {{"-n", "0"}, 2, {}},
      {{"-n", "x"}, 2, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-h", "-a", "ECHO"};
    args.insert(args.end(), c.range.begin(), c.range.end());
    RunResult result = Dump(args);
    SCOPED_TRACE(c.range.empty() ? "all" : c.range[1]);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    std::vector<std::string> shown;
    std::size_t start = 0;
    // Each -h line ends with two blanks and the subject, so the text after the last double blank
    // is taken as the subject; empty output gives no subjects.
    while (start < result.out.size()) {
      const std::size_t end = result.out.find('\n', start);
      const std::string line = result.out.substr(start, end - start);
      shown.push_back(line.substr(line.rfind("  ") + 2));
      start = end + 1;
    }
    EXPECT_EQ(shown, c.subjects);
  }
}

TEST_F(CompanionTest, PostRefusesWhatCannotBeWrittenRightAndWritesNothing) {
  // Exit 1 for what cannot be written (a missing or malformed -d for NET, a 36-character sender, a
  // 72-character subject, a missing body file, an unknown area); exit 2 for command-line errors.
  // Each report must appear on standard error.
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string report;
  } cases[] = {
      {{"-a", "NET", "-f", "a", "-t", "b", "-s", "c"}, 1, "give the destination with -d"},
      {{"-a", "NET", "-f", "a", "-t", "b", "-s", "c", "-d", "2:320"}, 1, "-d takes"},
      {{"-a", "NET", "-f", "a", "-t", "b", "-s", "c", "-d", "2:x/1"}, 1, "-d takes"},
      {{"-a", "ECHO", "-f", std::string(36, 'f'), "-t", "b", "-s", "c"}, 1, "at most 35"},
      {{"-a", "ECHO", "-f", "a", "-t", "b", "-s", std::string(72, 's')}, 1, "at most 71"},
      {{"-a", "ECHO", "-f", "a", "-t", "b", "-s", "c", "missing.txt"}, 1, "missing.txt"},
      {{"-a", "NOSUCH", "-f", "a", "-t", "b", "-s", "c"},
       1,
       testing::English(kMsgUnknownMessageArea, {"NOSUCH"})},
      {{"-a", "ECHO", "-f", "a", "-t", "b"}, 2, "usage: mvxpost"},
      {{"-a", "ECHO", "-f", "a", "-t", "b", "-s", "c", "-x"}, 2, "unknown switch -x"},
      {{"-a", "ECHO", "-a", "NET", "-f", "a", "-t", "b", "-s", "c"}, 2, "-a given twice"},
  };
  for (const Case& c : cases) {
    RunResult result = Post(c.args, "body\n");
    EXPECT_EQ(result.exit_code, c.exit_code) << c.report << "\n" << result.err;
    EXPECT_TRUE(Contains(result.err, c.report)) << result.err;
  }
  // No refused post created the Squish base, a *.Msg file or the area list.
  EXPECT_FALSE(dir_.Exists("echo.sqd"));
  EXPECT_TRUE(fs::is_empty(dir_ / "net"));
  EXPECT_FALSE(dir_.Exists("areas.lst"));
}

// --help and --version answer before anything else is looked at, even a
// command line that would be wrong, and end well.
TEST_F(CompanionTest, HelpAndVersionAnswerOnStandardOutputAndEndWell) {
  for (const char* tool : {"mvxdump", "mvxpost"}) {
    // The help or version switch comes after arguments that would fail on their own, an unknown
    // area or an unknown switch.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-a", "NOSUCH", "-?"}, {"-x", "--version"}}) {
      RunResult result = Tool(tool, args);
      EXPECT_EQ(result.exit_code, 0) << tool << " " << args.back() << result.err;
      EXPECT_EQ(result.err, "") << tool;
      // The version line starts with the tool name and MorvexVersion() before " (build "; help
      // starts with the usage text.
      const std::string expected = args.back() == "--version"
                                       ? std::string(tool) + " " + MorvexVersion() + " (build "
                                       : "usage: " + std::string(tool);
      EXPECT_TRUE(result.out.starts_with(expected)) << result.out;
    }
  }
  EXPECT_FALSE(dir_.Exists("echo.sqd"));
}

TEST_F(CompanionTest, TheConfigurationIsFoundAsMorvexFindsIt) {
  // Gets the language files and its own morvex.Cfg. The fourth argument of RunProgramForTest ties
  // the run to this directory, whose morvex.Cfg is the one found when neither MORVEX_CFG nor -CFG=
  // is given.
  TempDir program;
  testing::InstallLanguageFilesInto(program.path());
  // Each configuration defines one LOCAL *.Msg area at the net directory and differs only in its
  // tag, so the tag that works shows which file was read.
  const auto config = [&](const char* tag) {
    return "ENGLISH\nAREADEF " + std::string(tag) + " \"\" * LOCAL FTS1 " + (dir_ / "net") +
           " . ()\n";
  };
  program.Write("morvex.Cfg", config("BESIDE"));
  dir_.Write("env.Cfg", config("FROMENV"));
  dir_.Write("switch.Cfg", config("FROMSWITCH"));
  // The cases give the precedence: -CFG= over MORVEX_CFG, and MORVEX_CFG over the file beside the
  // program.
  struct Case {
    bool with_env;
    bool with_switch;
    const char* tag;
  } cases[] = {{false, false, "BESIDE"}, {true, false, "FROMENV"}, {true, true, "FROMSWITCH"}};
  for (const Case& c : cases) {
    RunOptions options = options_;
    if (c.with_env) options.env["MORVEX_CFG"] = dir_ / "env.Cfg";
    std::vector<std::string> args = {"-a", c.tag};
    if (c.with_switch) args.push_back("-CFG=" + (dir_ / "switch.Cfg"));
    RunResult result =
        RunProgramForTest(BuildDir() + "/mvxdump", args, options, program / "mvxdump");
    EXPECT_EQ(result.exit_code, 0) << c.tag << ": " << result.err;
    EXPECT_TRUE(Contains(result.out, std::string(c.tag) + ": 0 messages")) << result.out;
  }

  // A configuration that is not there is reported as morvex reports it.
  RunOptions options = options_;
  // A MORVEX_CFG that names a missing file fails with exit 1, even though a morvex.Cfg lies beside
  // the program.
  options.env["MORVEX_CFG"] = dir_ / "gone.Cfg";
  RunResult gone =
      RunProgramForTest(BuildDir() + "/mvxdump", {"-a", "ANY"}, options, program / "mvxdump");
  EXPECT_EQ(gone.exit_code, 1);
  // The expected error is built from the English texts; the second one names the variable as the
  // source of the path.
  EXPECT_TRUE(Contains(gone.err, testing::English(kMsgNoConfigurationFile,
                                                  {dir_ / "gone.Cfg",
                                                   testing::English(kMsgConfigNamedByVariable)})))
      << gone.err;
}

}  // namespace
}  // namespace morvex
