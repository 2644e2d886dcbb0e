#include "config/log.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/globals.h"
#include "config/message_catalog.h"
#include "config/run_state_guard.h"
#include "support/exit_status.h"
#include "support/shared_file.h"
#include "testutil/english_texts.h"
#include "testutil/message_file_writer.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

namespace fs = std::filesystem;

// The line is "dd/dd/dd - dd:dd:dd " (default patterns, d a digit) and `text`.
bool IsDatedLine(const std::string& line, const std::string& text) {
  const std::string shape = "99/99/99 - 99:99:99 ";
  if (line.size() != shape.size() + text.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    bool digit = std::isdigit(static_cast<unsigned char>(line[i])) != 0;
    if (shape[i] == '9' ? !digit : line[i] != shape[i]) return false;
  }
  return line.substr(shape.size()) == text;
}

class LogTest : public ::testing::Test {
 protected:
  LogTest() {
    // English: the language of the C locale the tests run in.
    program.Write("MorvexEn.Msg", BuildMessageFile(6, {
                                                          {'I', "Error in %1:"},
                                                          {'I', "Fatal error in %1:"},
                                                          {'E', "Cannot open log %2: %1"},
                                                          {'I', "Start: %1"},
                                                          {'I', "End: %1"},
                                                      }));
    // The log lies beside the configuration, and is opened only when there is one.
    program.Write("morvex.Cfg", "");
  }

  std::string Program() const { return program / "morvex"; }
  std::string LogPath() const { return program / "morvex.Log"; }

  RunStateGuard state;
  TempDir program;
};

TEST_F(LogTest, StartAndEndLinesInTheDefaultPatterns) {
  ASSERT_EQ(StartUp({Program(), "-DEBUG", "/NOSOUPIN", "-NOSOUPOUT", "-RESCAN"}), 0);
  EXPECT_EQ(g.program_dir, program.path());
  EXPECT_EQ(LogFileName(), LogPath());
  LogLine("working");
  EndOfRun();
  EndOfRun();  // only once
  std::vector<std::string> lines = Lines(program.Read("morvex.Log"));
  ASSERT_EQ(lines.size(), 4u) << program.Read("morvex.Log");
  EXPECT_TRUE(IsDatedLine(lines[0], "-")) << lines[0];
  // Every argument, joined by blanks.
  EXPECT_TRUE(IsDatedLine(lines[1], "Start: " + Program() + " -DEBUG /NOSOUPIN -NOSOUPOUT -RESCAN"))
      << lines[1];
  EXPECT_TRUE(IsDatedLine(lines[2], "working")) << lines[2];
  EXPECT_TRUE(IsDatedLine(lines[3], "End: " + Program())) << lines[3];
  EXPECT_EQ(state.console.out + state.console.err, "");
  // A second run appends.
  ResetLogForTest();
  ASSERT_EQ(StartUp({Program()}), 0);
  EndOfRun();
  EXPECT_EQ(Lines(program.Read("morvex.Log")).size(), 7u);
}

TEST_F(LogTest, TheLogLiesBesideTheConfigurationUnlessNamed) {
  const std::string cwd = state.cwd.path();
  program.Write("tool.Cfg", "");
  program.Write("v1.2/a.cfg", "");
  state.cwd.Write("local.cfg", "");
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> variable;  // MORVEX_CFG
    std::string log;       // relative to the current directory when not absolute
    std::string program_dir;
  };
  const std::vector<Case> cases = {
      {{Program()}, std::nullopt, LogPath(), program.path()},
      {{program / "tool.exe"}, std::nullopt, program / "tool.Log", program.path()},
      {{Program()}, program / "v1.2/a.cfg", program / "v1.2/a.Log", program / "v1.2/"},
      // -CFG= wins, relative to the current directory.
      {{Program(), "-CFG=/etc/morvex/morvex.Cfg", "/cfg=local.cfg"}, program / "v1.2/a.cfg",
       cwd + "local.Log", cwd},
      // The last -LOG= wins, taken as written, relative to the current directory.
      {{Program(), "-LOG=D:\\TMP\\Run.Log", "/log=x.log"}, std::nullopt, "x.log",
       program.path()},
      {{Program(), "-Log=" + (program / "v1.2/Run.log")}, std::nullopt, program / "v1.2/Run.log",
       program.path()},
      {{Program(), "-CFG=" + (program / "v1.2/a.cfg"), "-LOG=y.log"}, std::nullopt, "y.log",
       program / "v1.2/"},
  };
  for (const Case& c : cases) {
    ResetLogForTest();
    state.SetEnv("MORVEX_CFG", c.variable);
    ASSERT_EQ(StartUp(c.args), 0) << c.args.back() << state.console.err;
    EXPECT_EQ(LogFileName(), c.log) << c.args.back();
    EXPECT_EQ(g.program_dir, c.program_dir) << c.args.back();
    EXPECT_EQ(g.args, c.args);
    EXPECT_TRUE(fs::exists(c.log)) << c.log;
  }
  EXPECT_FALSE(fs::exists("D:\\TMP\\Run.Log"));
}

TEST_F(LogTest, NoLogIsLeftWhereThereIsNoConfiguration) {
  // An installed /usr/bin/morvex started without a configuration must not
  // try to create /usr/bin/morvex.Log: the driver reports the missing
  // configuration instead.
  TempDir bin;
  ASSERT_EQ(StartUp({bin / "morvex", "-HELP"}), 0);
  LogLine("not written");
  EndOfRun();
  EXPECT_EQ(g.program_dir, bin.path());
  EXPECT_TRUE(fs::is_empty(bin.path()));
  EXPECT_EQ(state.console.out + state.console.err, "");
}

TEST_F(LogTest, LogThatCannotBeOpenedEndsTheRun) {
  struct Case {
    std::string log;
    std::string error;
  };
  const std::vector<Case> cases = {
      {program / "no/such/dir/x.log", "2 (No such file or directory)"},
      {program / "v1.2", "21 (Is a directory)"},
  };
  fs::create_directories(program / "v1.2");
  for (const Case& c : cases) {
    ResetLogForTest();
    state.console = {};
    EXPECT_EQ(StartUp({Program(), "-LOG=" + c.log}), 1);
    EXPECT_EQ(state.console.err, "Cannot open log " + c.log + ": " + c.error + "\n");
    EXPECT_EQ(state.console.out, "");
    // The end of the run then neither writes nor creates anything.
    g.settings.log_size_limit = 10;
    EndOfRun();
    EXPECT_FALSE(fs::exists(LogPath()));
    EXPECT_FALSE(fs::exists(program / "no"));
  }
}

class LogCutTest : public LogTest {
 protected:
  // A log of `size` bytes of numbered lines, ending in a marker line.
  std::string WriteOldLog(std::size_t size) {
    std::string old;
    for (int n = 0; old.size() < size; ++n) old += "old line " + std::to_string(n) + "\n";
    old.resize(size - 9);
    old += "\nOLD-END\n";
    WriteFile(LogPath(), old);
    return old;
  }
};

TEST_F(LogCutTest, LongLogKeepsItsLastWholeLinesWithThisRun) {
  std::string old = WriteOldLog(300000);
  ASSERT_EQ(StartUp({Program()}), 0);
  EXPECT_EQ(g.settings.log_size_limit, 262144);
  EndOfRun();
  std::string cut = ReadFile(LogPath());
  // At most the limit, starting at the beginning of a line: the line the
  // limit fell into is dropped whole.
  ASSERT_LE(cut.size(), 262144u);
  EXPECT_GT(cut.size(), 262144u - 20);
  EXPECT_TRUE(cut.starts_with("old line ")) << cut.substr(0, 20);
  std::size_t kept = cut.rfind("OLD-END\n");
  ASSERT_NE(kept, std::string::npos);
  kept += 8;
  EXPECT_EQ("\n" + cut.substr(0, kept), old.substr(old.size() - kept - 1));
  std::vector<std::string> lines = Lines(cut.substr(kept));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(IsDatedLine(lines[0], "-"));
  EXPECT_TRUE(IsDatedLine(lines[2], "End: " + Program()));
}

TEST_F(LogCutTest, ACutThatFallsOnALineStartKeepsTheWholeLimit) {
  // The bytes one run adds, measured on a fresh log.
  ASSERT_EQ(StartUp({Program()}), 0);
  g.settings.log_size_limit = 0;
  EndOfRun();
  const std::size_t run_size = ReadFile(LogPath()).size();
  std::string old;
  while (old.size() < 5000) old += "old line.\n";
  WriteFile(LogPath(), old);
  ResetLogForTest();
  ASSERT_EQ(StartUp({Program()}), 0);
  g.settings.log_size_limit = static_cast<int32_t>(run_size + 1000);  // 100 old lines
  EndOfRun();
  const std::string cut = ReadFile(LogPath());
  EXPECT_EQ(cut.size(), run_size + 1000);
  EXPECT_TRUE(cut.starts_with("old line.\n"));
}

TEST_F(LogCutTest, NoCutWithoutLimitOrWhenShortOrWhenOpenElsewhere) {
  struct Case {
    std::string name;
    int32_t limit;
    std::size_t old_size;
    bool held_open;
  };
  const std::vector<Case> cases = {
      {"LOGSIZELIMIT 0", 0, 300000, false},
      {"shorter than the limit", 262144, 1000, false},
      {"held open by another run", 1000, 300000, true},
  };
  for (const Case& c : cases) {
    ResetLogForTest();
    std::string old = WriteOldLog(c.old_size);
    ASSERT_EQ(StartUp({Program()}), 0);
    g.settings.log_size_limit = c.limit;
    {
      std::optional<SharedFile> other_run;
      if (c.held_open) other_run.emplace(LogPath(), kSharedRead);
      EndOfRun();
    }
    std::string after = ReadFile(LogPath());
    EXPECT_EQ(after.substr(0, old.size()), old) << c.name;
    EXPECT_EQ(Lines(after.substr(old.size())).size(), 3u) << c.name;
  }
}

TEST_F(LogTest, ReportsGoToTheLogAndStandardError) {
  ASSERT_EQ(StartUp({Program()}), 0);
  state.console.terminal = true;
  ShowProgress("scanning");
  ReportError("the configuration", "bad line");
  EXPECT_EQ(state.console.out, "\rscanning\x1b[K\r\x1b[K");
  EXPECT_EQ(state.console.err, "Error in the configuration:\nbad line\n");
  state.console = {};
  try {
    FatalError("the command line", "unknown switch");
    ADD_FAILURE() << "FatalError returned";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.exit_code, kExitFatal);
  }
  // Not a terminal: no progress, no clearing.
  EXPECT_EQ(state.console.out, "");
  EXPECT_EQ(state.console.err, "Fatal error in the command line:\nunknown switch\n");
  ShowProgress("hidden");
  ClearProgress();
  ClearToEol();
  ConsoleLine("closing");
  EXPECT_EQ(state.console.out, "");
  // An answer asked for (help, version) is printed all the same.
  PrintLine("answer");
  EXPECT_EQ(state.console.out, "answer\n");
  state.console.terminal = true;
  ConsoleLine("closing");
  EXPECT_EQ(state.console.out, "answer\nclosing\n");
  std::vector<std::string> lines = Lines(program.Read("morvex.Log"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_TRUE(IsDatedLine(lines[2], "Error in the configuration:"));
  EXPECT_TRUE(IsDatedLine(lines[3], "bad line"));
  EXPECT_TRUE(IsDatedLine(lines[4], "Fatal error in the command line:"));
  EXPECT_TRUE(IsDatedLine(lines[5], "unknown switch"));
}

TEST_F(LogTest, TheLogIsUtf8WhateverTheLocaleAndTheConsoleFollowsIt) {
  state.SetEnv("LC_ALL", "C.UTF-8");
  ASSERT_EQ(StartUp({Program()}), 0);
  LogLine("Caf\x82 \xDB");
  ConsoleLine("D\x82j\x85");  // not a terminal: nothing
  PrintLine("D\x82j\x85");
  ReportError("Gr\x81n", "\x84");
  std::vector<std::string> lines = Lines(program.Read("morvex.Log"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(IsDatedLine(lines[2], "Caf\xC3\xA9 \xE2\x96\x88")) << lines[2];
  EXPECT_EQ(state.console.out, "D\xC3\xA9j\xC3\xA0\n");
  EXPECT_EQ(state.console.err, "Error in Gr\xC3\xBCn:\n\xC3\xA4\n");

  // The C locale of cron: the log is UTF-8 all the same, so one log never
  // mixes encodings; the console gets ASCII.
  ResetLogForTest();
  state.SetEnv("LC_ALL", "C");
  state.console = {};
  ASSERT_EQ(StartUp({Program()}), 0);
  LogLine("Caf\x82");
  PrintLine("D\x82j\x85 vu");
  EXPECT_TRUE(IsDatedLine(Lines(program.Read("morvex.Log")).back(), "Caf\xC3\xA9"));
  ASSERT_TRUE(state.console.out.ends_with(" vu\n")) << state.console.out;
  for (char c : state.console.out) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST_F(LogTest, EveryLineOfATextIsADatedLogLine) {
  ASSERT_EQ(StartUp({Program()}), 0);
  LogLine("first\nsecond\n\nfourth\n");
  LogLine("");
  std::vector<std::string> lines = Lines(program.Read("morvex.Log"));
  ASSERT_EQ(lines.size(), 7u) << program.Read("morvex.Log");
  EXPECT_TRUE(IsDatedLine(lines[2], "first"));
  EXPECT_TRUE(IsDatedLine(lines[3], "second"));
  EXPECT_TRUE(IsDatedLine(lines[4], ""));
  EXPECT_TRUE(IsDatedLine(lines[5], "fourth"));
  EXPECT_TRUE(IsDatedLine(lines[6], ""));
}

TEST_F(LogTest, ControlCharactersFromOutsideAreShownEscaped) {
  // A name from a packet that would recolour the terminal, ring its bell,
  // move the cursor back or clear the screen; the line feed between two lines
  // of a text stays.
  ASSERT_EQ(StartUp({Program()}), 0);
  const std::string outside = "\x1b[31mred\x07 back\rspace\x7f\x1b[2J";
  const std::string shown = "^[[31mred^G back^Mspace^?^[[2J";
  ReportError("area " + outside, "two\nlines\ttab");
  state.console.terminal = true;
  ShowProgress(outside);
  ConsoleLine(outside);
  PrintLine(outside);
  EXPECT_EQ(state.console.err, "Error in area " + shown + ":\ntwo\nlines\ttab\n");
  EXPECT_EQ(state.console.out, "\r" + shown + "\x1b[K" + shown + "\n" + shown + "\n");
  std::vector<std::string> lines = Lines(program.Read("morvex.Log"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(IsDatedLine(lines[2], "Error in area " + shown + ":")) << lines[2];
  EXPECT_TRUE(IsDatedLine(lines[3], "two"));
  EXPECT_TRUE(IsDatedLine(lines[4], "lines\ttab"));
}

// What the companion programs show of a message, UTF-8 by then: nothing in
// it drives the terminal, and a console of another character set gets what
// it can show.
TEST_F(LogTest, Utf8TextForTheConsoleIsMadeSafeAndConverted) {
  state.SetEnv("LC_ALL", "C.UTF-8");
  const struct {
    std::string utf8;
    std::string shown;
  } cases[] = {
      {"K\xC3\xB6ln \xE2\x82\xAC", "K\xC3\xB6ln \xE2\x82\xAC"},   // kept as it is
      {"\x1b[2Jtab\tline\n\x01PID", "^[[2Jtab\tline\n^APID"},         // escaped as ForConsole
      {"C1 \xC2\x9B" "31m \xC2\xA0", "C1 ?31m \xC2\xA0"},              // CSI as '?', NBSP kept
      {"bad \xFF\xC3", "bad ??"},                                     // malformed bytes
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ForConsole(c.utf8), c.shown) << c.utf8;

  // A Latin-1 console: converted, what it lacks as '?'.
  ResetLogForTest();
  state.SetEnv("LC_ALL", "de_DE.ISO-8859-1");
  EXPECT_EQ(Utf8ForConsole("K\xC3\xB6ln \xE2\x82\xAC\x07"), "K\xF6ln ?^G");
}

TEST(ApplyCountryTest, LanguageAndPatternsFollowTheCountry) {
  RunStateGuard state;
  using platform::CountryInfo;
  using platform::DateOrder;
  struct Case {
    CountryInfo info;
    int language;
    std::string date;
    std::string time;
  };
  const std::vector<Case> cases = {
      {{49, DateOrder::kDayMonthYear, '.', false}, kGerman, "jj.mm.aa", "hh:mm:ss"},
      {{43, DateOrder::kDayMonthYear, '.', false}, kGerman, "jj.mm.aa", "hh:mm:ss"},
      {{37, DateOrder::kYearMonthDay, '-', false}, kGerman, "aa-mm-jj", "hh:mm:ss"},
      {{1, DateOrder::kMonthDayYear, '/', true}, kEnglish, "mm/jj/aa", "hh:mm:ss te"},
      {{44, DateOrder::kDayMonthYear, '/', false}, kEnglish, "jj/mm/aa", "hh:mm:ss"},
      {{33, DateOrder::kDayMonthYear, '/', false}, kFrench, "jj/mm/aa", "hh:mm:ss"},
      {{41, DateOrder::kDayMonthYear, '.', false}, kFrench, "jj.mm.aa", "hh:mm:ss"},
  };
  for (const Case& c : cases) {
    ApplyCountry(&c.info);
    EXPECT_EQ(g.country, c.info.country);
    EXPECT_EQ(g.settings.language, c.language) << c.info.country;
    EXPECT_EQ(g.date_pattern, c.date) << c.info.country;
    EXPECT_EQ(g.time_pattern, c.time) << c.info.country;
  }
  ApplyCountry(nullptr);
  EXPECT_EQ(g.country, 33);
  EXPECT_EQ(g.settings.language, kFrench);
  EXPECT_EQ(g.date_pattern, "jj/mm/aa");
  EXPECT_EQ(g.time_pattern, "hh:mm:ss");
}

}  // namespace
}  // namespace morvex::testing
