// The real morvex binary run in a temporary directory: switches, the
// configuration file, the AREASWRITTENTO file, the start and end commands,
// and how each kind of end shows on the console, in the log and in the exit
// code.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config/version.h"
#include "platform/code_page.h"
#include "testutil/english_texts.h"
#include "testutil/message_file_reader.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

namespace fs = std::filesystem;

// The texts of one compiled language file, filled in the way the program
// fills them, in code page 850.
class Texts {
 public:
  explicit Texts(const std::string& file) {
    std::string error;
    EXPECT_TRUE(ParseMessageFile(ReadFile(BuildDir() + "/" + file), &file_, &error)) << error;
  }

  std::string Raw(int number, const std::vector<std::string>& params = {}) const {
    auto entry = file_.entries.find(number);
    if (entry == file_.entries.end()) return "(no message " + std::to_string(number) + ")";
    std::string text = entry->second.text;
    for (std::size_t d = 1; d <= 9; ++d) {
      std::string placeholder = "%" + std::to_string(d);
      std::string value = d <= params.size() ? params[d - 1] : "";
      for (std::size_t at = text.find(placeholder); at != std::string::npos;
           at = text.find(placeholder, at + value.size())) {
        text.replace(at, 2, value);
      }
    }
    return text;
  }

  // As the console and the log show it on a UTF-8 locale.
  std::string operator()(int number, const std::vector<std::string>& params = {}) const {
    return platform::Cp850ToUtf8(Raw(number, params));
  }

 private:
  ParsedMessageFile file_;
};

const Texts& English() {
  static const Texts texts("MorvexEn.Msg");
  return texts;
}

class DriverE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    morvex_ = InstallMorvexInto(dir_.path());
    options_.cwd = dir_.path();
  }

  RunResult Run(const std::vector<std::string>& args = {}) {
    return RunProgramForTest(morvex_, args, options_);
  }
  // Writes the configuration beside the program, English first.
  void Config(const std::string& text) { dir_.Write("morvex.Cfg", "ENGLISH\n" + text); }
  std::string Log() const { return dir_.Read("morvex.Log"); }

  TempDir dir_;
  std::string morvex_;
  RunOptions options_;
};

// Each line of the log without its date and time ("dd/dd/dd - dd:dd:dd ").
std::vector<std::string> LogTexts(const std::string& log) {
  std::vector<std::string> texts;
  for (const std::string& line : Lines(log)) {
    texts.push_back(line.size() >= 20 ? line.substr(20) : "(undated) " + line);
  }
  return texts;
}

TEST_F(DriverE2eTest, ACronRunThatGoesWellPrintsNothingAndLogsUtf8InEnglish) {
  // Cron: the C locale (or none), no terminal. The configuration has no
  // language keyword, so the locale chooses, and DEBUG logs the file area's
  // description, a text in code page 850.
  dir_.Write("morvex.Cfg", "FILEAREA util \"Caf\x82 & Th\x82\" files.bbs files\n");
  for (const char* locale : {"C", ""}) {
    std::remove((dir_ / "morvex.Log").c_str());
    options_.env["LC_ALL"] = locale;  // empty: not set at all
    RunResult r = Run({"-DEBUG", "-NOSOUPIN", "/NOSOUPOUT", "-NOMSGFLT", "-NOFILEFLT"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "") << locale;
    EXPECT_EQ(r.err, "") << locale;
    const std::vector<std::string> log = LogTexts(Log());
    ASSERT_GE(log.size(), 3u);
    // The start line in English with every argument, the end line last.
    EXPECT_EQ(log[1], English()(kMsgLogStart,
                                {morvex_ + " -DEBUG -NOSOUPIN /NOSOUPOUT -NOMSGFLT -NOFILEFLT"}));
    EXPECT_EQ(log.back(), English()(kMsgLogEnd, {morvex_}));
    EXPECT_TRUE(Contains(Log(), "Caf\xC3\xA9 & Th\xC3\xA9")) << Log();
  }
}

TEST_F(DriverE2eTest, HelpGoesToStandardOutputAndTheLogAndReadsNoConfiguration) {
  Config("AREAX\n");  // would be fatal if it were read
  const std::string help = English().Raw(kMsgHelp) + English().Raw(kMsgHelpStages) +
                           English().Raw(kMsgHelpHelpAndVersion);
  for (const char* switch_name : {"-?", "/h", "-HELP", "--help"}) {
    std::remove((dir_ / "morvex.Log").c_str());
    RunResult r = Run({switch_name});
    EXPECT_EQ(r.exit_code, 0) << switch_name << r.err;
    EXPECT_EQ(r.out, platform::Cp850ToUtf8(help) + "\n") << switch_name;
    EXPECT_EQ(r.err, "") << switch_name;
    // Every line of the help is a dated line of its own in the log.
    const std::vector<std::string> log = LogTexts(Log());
    EXPECT_FALSE(Contains(Log(), "AREAX"));
    std::size_t help_lines = static_cast<std::size_t>(std::count(help.begin(), help.end(), '\n')) + 1;
    ASSERT_EQ(log.size(), 2 + help_lines + 1) << Log();
    EXPECT_EQ(log[2], platform::Cp850ToUtf8(help.substr(0, help.find('\n'))));
    EXPECT_EQ(log.back(), English()(kMsgLogEnd, {morvex_}));
  }
  // Without any configuration the help is shown all the same, and no log is
  // left beside the program.
  std::remove((dir_ / "morvex.Cfg").c_str());
  std::remove((dir_ / "morvex.Log").c_str());
  RunResult r = Run({"--help"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, platform::Cp850ToUtf8(help) + "\n");
  EXPECT_FALSE(dir_.Exists("morvex.Log"));
}

TEST_F(DriverE2eTest, VersionNamesTheProgramItsVersionAndBuild) {
  for (const char* switch_name : {"-V", "/version", "--version"}) {
    RunResult r = Run({switch_name});
    EXPECT_EQ(r.exit_code, 0) << switch_name << r.err;
    EXPECT_EQ(r.out, "morvex " + MorvexVersion() + " (build " + BuildDate() + ")\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(DriverE2eTest, BadArgumentsStopAtTheFirstOne) {
  Config("");
  struct Case {
    std::vector<std::string> args;
    std::string detail;
  };
  const Case cases[] = {
      {{"--DEBUG"}, English()(kMsgUnknownSwitch, {"-DEBUG"})},
      {{"--verbose"}, English()(kMsgUnknownSwitch, {"-VERBOSE"})},
      {{"-debug", "/Xyz", "FOO"}, English()(kMsgUnknownSwitch, {"XYZ"})},
      {{"FOO"}, English()(kMsgNotASwitch, {"FOO"})},
      {{"-DEBUG", "foo", "--DEBUG"}, English()(kMsgNotASwitch, {"FOO"})},
  };
  for (const Case& c : cases) {
    RunResult r = Run(c.args);
    EXPECT_EQ(r.exit_code, 1) << c.detail;
    EXPECT_TRUE(Contains(r.err, English()(kMsgFatalErrorIn, {English().Raw(kMsgCommandLine)}) +
                                    "\n" + c.detail + "\n"))
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
  }
}

TEST_F(DriverE2eTest, DebugSwitchAnyCaseAndKeywordLogTheFreeMemory) {
  std::string memory_line =
      English()(kMsgFreeMemory, {""}).substr(0, English()(kMsgFreeMemory, {""}).find(' '));
  struct Case {
    std::vector<std::string> args;
    std::string config;
    bool debug;
  };
  const Case cases[] = {
      {{}, "", false},
      {{"/debug"}, "", true},
      {{"-DEBUG"}, "", true},
      {{}, "  DEBUG\n\tDEBUG\n", false},
      {{}, "Debug yes please\n", true},
  };
  for (const Case& c : cases) {
    std::remove((dir_ / "morvex.Log").c_str());
    Config(c.config);
    RunResult r = Run(c.args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string log = Log();
    EXPECT_EQ(Contains(log, memory_line), c.debug) << c.config << log;
  }
}

TEST_F(DriverE2eTest, LastLogSwitchWins) {
  Config("");
  RunResult r = Run({"-LOG=first.log", "/log=Second.Log"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(dir_.Exists("Second.Log"));
  EXPECT_FALSE(dir_.Exists("first.log"));
  EXPECT_FALSE(dir_.Exists("morvex.Log"));
}

TEST_F(DriverE2eTest, AMissingConfigurationIsReportedWithWhereItWasLookedFor) {
  TempDir elsewhere;
  struct Case {
    std::vector<std::string> args;
    std::string variable;  // MORVEX_CFG; empty: not set
    std::string looked_at;
    int source;  // the text that says why there
  };
  const Case cases[] = {
      {{}, "", dir_ / "morvex.Cfg", kMsgConfigBesideProgram},
      {{}, elsewhere / "bbs.cfg", elsewhere / "bbs.cfg", kMsgConfigNamedByVariable},
      {{"-CFG=" + (elsewhere / "etc/morvex.cfg")}, elsewhere / "bbs.cfg",
       elsewhere / "etc/morvex.cfg", kMsgConfigNamedBySwitch},
      {{"-CFG=relative.cfg"}, "", dir_ / "relative.cfg", kMsgConfigNamedBySwitch},
  };
  for (const Case& c : cases) {
    options_.env["MORVEX_CFG"] = c.variable;
    RunResult r = Run(c.args);
    EXPECT_EQ(r.exit_code, 1) << c.looked_at;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              English()(kMsgFatalErrorIn, {English().Raw(kMsgConfigurationFile)}) + "\n" +
                  English()(kMsgNoConfigurationFile, {c.looked_at, English().Raw(c.source)}) +
                  "\n");
    // No log is left where there is no configuration.
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    EXPECT_FALSE(dir_.Exists("morvex.Log"));
  }

  dir_.Write("morvex.Cfg/inside", "");
  RunResult directory = Run();
  EXPECT_EQ(directory.exit_code, 1);
  EXPECT_TRUE(Contains(directory.err,
                       English()(kMsgCannotOpenFile, {"21 (Is a directory)", dir_ / "morvex.Cfg"})))
      << directory.err;
}

TEST_F(DriverE2eTest, UnreadableConfiguration) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  dir_.Write("morvex.Cfg", "DEBUG\n");
  chmod((dir_ / "morvex.Cfg").c_str(), 0);
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(Contains(
      r.err, English()(kMsgCannotOpenFile, {"13 (Permission denied)", dir_ / "morvex.Cfg"})))
      << r.err;
}

TEST_F(DriverE2eTest, FatalLineInAnIncludedFileIsNamedByFileAndLine) {
  std::string included;
  for (int i = 1; i < 12; ++i) included += "; line " + std::to_string(i) + "\n";
  dir_.Write("areas.inc", included + "AREAX net.general\nDEBUG\n");
  Config("DEBUG\nINCLUDE areas.inc\n");
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 1);
  std::string location = English().Raw(kMsgFileLinePrefix, {dir_ / "areas.inc"}) + "12";
  std::string report = English()(kMsgFatalErrorIn, {location}) + "\n" +
                       English()(kMsgUnknownKeyword, {"AREAX"}) + "\n";
  EXPECT_TRUE(Contains(r.err, report)) << r.err;
  EXPECT_TRUE(Contains(Log(), English()(kMsgUnknownKeyword, {"AREAX"})));
}

TEST_F(DriverE2eTest, BadConfigurationLines) {
  struct Case {
    std::string what;
    std::string config;
    int exit_code;
    std::string report;  // expected on standard error, empty for none
  };
  const Case cases[] = {
      {"bad number", "LOGSIZELIMIT 64K\n", 1, English()(kMsgNotANumber, {"64K"})},
      {"good hex number", "LOGSIZELIMIT $10000\n", 0, ""},
      {"unknown keyword", "AREAX\n", 1, English()(kMsgUnknownKeyword, {"AREAX"})},
      {"block without its end", "BEGINFILEFILTER x\n", 1, English()(kMsgEndFilterMissing)},
      {"line of 300 characters", "DEBUG\nRUNATEND : " + std::string(289, 'x') + "\n", 1,
       English()(kMsgFatalErrorIn,
                 {English().Raw(kMsgFileLinePrefix, {dir_ / "morvex.Cfg"}) + "3"}) +
           "\n" + English()(kMsgLineTooLong)},
      {"NUL byte", std::string("DEBUG\nRUNATEND touch a\0b\n", 25), 1,
       English()(kMsgNulByteInLine)},
      {"Ctrl-Z in the middle",
       "DEBUG\n\x1a"
       "AREAX\n",
       0, ""},
      {"includes itself", "INCLUDE morvex.Cfg\n", 1,
       English()(kMsgIncludeReadsAgain, {dir_ / "morvex.Cfg"})},
  };
  for (const Case& c : cases) {
    Config(c.config);
    RunResult r = Run();
    EXPECT_EQ(r.exit_code, c.exit_code) << c.what << "\n" << r.err;
    if (c.report.empty()) {
      EXPECT_EQ(r.err, "") << c.what;
    } else {
      EXPECT_TRUE(Contains(r.err, c.report)) << c.what << "\n" << r.err;
    }
  }
}

TEST_F(DriverE2eTest, LogSizeLimitInHexCutsTheLogAtTheStartOfALine) {
  std::string old;
  for (int n = 0; old.size() < 100000; ++n) old += "01/01/26 - 00:00:00 old line " + std::to_string(n) + "\n";
  dir_.Write("morvex.Log", old);
  Config("LOGSIZELIMIT $10000\n");
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::string log = Log();
  EXPECT_LE(log.size(), 65536u);
  EXPECT_GT(log.size(), 65536u - 40);
  EXPECT_TRUE(log.starts_with("01/01/26 - 00:00:00 old line ")) << log.substr(0, 40);
  EXPECT_TRUE(Contains(old, "\n" + log.substr(0, log.find('\n') + 1)));
  EXPECT_TRUE(Contains(log, English()(kMsgLogEnd, {morvex_})));
}

TEST_F(DriverE2eTest, AreasWrittenToIsRewrittenSortedAndUpperCase) {
  dir_.Write("areas.lst", "B\r\na\nB\n\n");
  Config("AREASWRITTENTO areas.lst\n");
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir_.Read("areas.lst"), "A\nB\n");
}

TEST_F(DriverE2eTest, AreasWrittenToTakesAQuotedNameWithABlank) {
  std::string name = dir_ / "bbs dir/areas written.lst";
  dir_.Write("bbs dir/areas written.lst", "echo\n");
  Config("AREASWRITTENTO \"" + name + "\" and more words\n");
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir_.Read("bbs dir/areas written.lst"), "ECHO\n");
}

TEST_F(DriverE2eTest, NoAreasWrittenToFileIsCreatedWhenNothingWasWritten) {
  Config("AREASWRITTENTO areas.lst\n");
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(dir_.Exists("areas.lst"));
}

TEST_F(DriverE2eTest, AreasWrittenToThatCannotBeWrittenIsReportedAndTheRunEndsNormally) {
  // Readable, so the list holds its line, but nothing can be created in /proc.
  const std::string name = "/proc/version";
  if (ReadFile(name).empty()) GTEST_SKIP() << "no /proc";
  Config("AREASWRITTENTO " + name + "\n");
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(
      Contains(r.err, English()(kMsgErrorIn, {English().Raw(kMsgAreasWrittenToList)}) + "\n"))
      << r.err;
  EXPECT_TRUE(Contains(r.err, name)) << r.err;
  EXPECT_EQ(r.out, "");  // not a terminal: no closing line
}

TEST_F(DriverE2eTest, StartAndEndCommandsRunThroughTheInterpreter) {
  Config("RUNATSTARTUP echo start >> order.txt\nRUNATEND echo end >>order.txt; exit 3\n");
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir_.Read("order.txt"), "start\nend\n");

  // COMSPEC names the interpreter; the command comes whole after -c.
  dir_.Write("interp", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done >> args.txt\n");
  chmod((dir_ / "interp").c_str(), 0755);
  options_.env["COMSPEC"] = dir_ / "interp";
  Config("RUNATSTARTUP  touch  \"two words\" \n");
  r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir_.Read("args.txt"), "[-c]\n[touch  \"two words\"]\n");

  // An interpreter that cannot be started changes nothing.
  options_.env["COMSPEC"] = dir_ / "no-such-shell";
  r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

TEST_F(DriverE2eTest, InitPtrRunsNeitherStartNorEndCommand) {
  Config("RUNATSTARTUP touch started\nRUNATEND touch ended\n");
  RunResult r = Run({"-INITPTR"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(dir_.Exists("started"));
  EXPECT_FALSE(dir_.Exists("ended"));
}

TEST_F(DriverE2eTest, CfgSwitchNamesAConfigurationInAnotherDirectory) {
  TempDir elsewhere;
  elsewhere.Write("etc/other.cfg", "ENGLISH\nINCLUDE more.inc\nAREASWRITTENTO areas.lst\n");
  elsewhere.Write("etc/more.inc", "RUNATSTARTUP touch included\n");
  elsewhere.Write("etc/areas.lst", "net\n");
  Config("AREAX\n");  // the configuration beside the program is not read
  RunResult r = Run({"-CFG=" + (elsewhere / "etc/other.cfg")});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(dir_.Exists("included"));
  EXPECT_EQ(elsewhere.Read("etc/areas.lst"), "NET\n");
}

TEST_F(DriverE2eTest, TerminationSignalEndsTheRunWithItsLogLine) {
  dir_.Write("areas.lst", "b\n");
  Config(
      "AREASWRITTENTO areas.lst\n"
      "RUNATSTARTUP kill -TERM $PPID; sleep 0.2\n"
      "RUNATEND touch ended\n");
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 128 + SIGTERM) << r.err;
  EXPECT_FALSE(dir_.Exists("ended"));
  EXPECT_EQ(dir_.Read("areas.lst"), "b\n");  // nothing written in this run
  std::string report = English()(kMsgEndedBySignal, {"15 (Terminated)"});
  EXPECT_TRUE(Contains(r.err, report)) << r.err;
  EXPECT_FALSE(Contains(r.out, English()(kMsgMorvexFinished)));
  std::string log = Log();
  std::size_t at_report = log.find(report);
  std::size_t at_end = log.find(English()(kMsgLogEnd, {morvex_}));
  ASSERT_NE(at_report, std::string::npos) << log;
  ASSERT_NE(at_end, std::string::npos) << log;
  EXPECT_LT(at_report, at_end);
}

// An installation as `make install` lays it out under a prefix: the programs
// in bin/, the language files in share/morvex/.
std::string InstallUnderPrefix(const TempDir& prefix) {
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share/morvex");
  fs::copy_file(MorvexBinary(), prefix / "bin/morvex");
  InstallLanguageFilesInto(prefix / "share/morvex");
  return prefix / "bin/morvex";
}

TEST_F(DriverE2eTest, AnInstalledProgramRunsASystemElsewhereFromAnyDirectory) {
  // The demo system names its bases, lists and directories relative to its
  // configuration. Run from an unrelated directory, as cron does, it must do
  // exactly what it does from its own.
  TempDir prefix, bbs, cwd;
  const std::string installed = InstallUnderPrefix(prefix);
  fs::copy(SourceDir() + "/examples/demo", bbs.path(), fs::copy_options::recursive);
  options_.cwd = cwd.path();
  RunResult r = RunProgramForTest(installed, {"-CFG=" + (bbs / "morvex.Cfg")}, options_);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The language files were found in share/morvex/: the log reads English.
  const std::vector<std::string> log = LogTexts(bbs.Read("morvex.Log"));
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[1], English()(kMsgLogStart, {installed + " -CFG=" + (bbs / "morvex.Cfg")}));
  EXPECT_TRUE(fs::is_empty(bbs / "soup-in")) << "the packet was imported";
  EXPECT_TRUE(bbs.Exists("Morvex.KF"));
  // Nothing was looked for or left in the current directory (the start and
  // end commands of the demo only print).
  EXPECT_TRUE(fs::is_empty(cwd.path()));
}

TEST_F(DriverE2eTest, TheConfigurationIsFoundBesideAProgramFoundAlongPathOrThroughMorvexCfg) {
  TempDir prefix, cwd, etc;
  const std::string installed = InstallUnderPrefix(prefix);
  options_.cwd = cwd.path();
  options_.env["PATH"] = (prefix / "bin") + ":/usr/bin:/bin";
  // Started as "morvex": the configuration and the log beside the program file.
  WriteFile(prefix / "bin/morvex.Cfg", "AREASWRITTENTO areas.lst\n");
  WriteFile(prefix / "bin/areas.lst", "net\n");
  RunResult r = RunProgramForTest(installed, {}, options_, "morvex");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Contains(ReadFile(prefix / "bin/morvex.Log"), English()(kMsgLogEnd, {"morvex"})));
  EXPECT_EQ(ReadFile(prefix / "bin/areas.lst"), "NET\n");

  // MORVEX_CFG comes before the program's directory.
  etc.Write("bbs.cfg", "AREASWRITTENTO lists/areas.lst\n");
  etc.Write("lists/areas.lst", "echo\n");
  options_.env["MORVEX_CFG"] = etc / "bbs.cfg";
  r = RunProgramForTest(installed, {}, options_, "morvex");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(etc.Read("lists/areas.lst"), "ECHO\n");
  EXPECT_TRUE(etc.Exists("bbs.Log"));
  EXPECT_TRUE(fs::is_empty(cwd.path()));
}

}  // namespace
}  // namespace morvex::testing
