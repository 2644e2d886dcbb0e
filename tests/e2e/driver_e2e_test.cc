// The real morvex binary run in a temporary directory: switches, the
// configuration file, the AREASWRITTENTO file, the start and end commands,
// and how each kind of end shows on the console, in the log and in the exit
// code.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config/version.h"
#include "platform/code_page.h"
#include "testutil/message_file_reader.h"
#include "testutil/english_texts.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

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
// The language of the test locale (C.UTF-8, no country): the default, French.
const Texts& French() {
  static const Texts texts("MorvexFr.Msg");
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

TEST_F(DriverE2eTest, NormalRunShowsTheBannerAndTheClosingLine) {
  Config("; nothing else\n");
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Not a terminal: no colour sequences; the blocks are shown in UTF-8.
  EXPECT_TRUE(Contains(r.out, "\u2588\u2588\u2588 Morvex - " + BuildMonth() + " - Version " +
                                  MorvexVersion() + "\n"))
      << r.out;
  EXPECT_FALSE(Contains(r.out, "\x1b"));
  EXPECT_TRUE(Contains(r.out, English()(kMsgMorvexFinished)));
  EXPECT_EQ(r.err, "");
  std::string log = Log();
  EXPECT_TRUE(Contains(log, English()(kMsgLogEnd, {morvex_}))) << log;
}

TEST_F(DriverE2eTest, HelpIsAFatalReportAndReadsNoConfiguration) {
  Config("AREAX\n");  // would be fatal if it were read
  for (const char* help : {"-?", "/h", "-HELP"}) {
    std::remove((dir_ / "morvex.Log").c_str());
    RunResult r = Run({help});
    EXPECT_EQ(r.exit_code, 1) << help;
    std::string heading = French()(kMsgFatalErrorIn, {French().Raw(kMsgCommandLine)});
    EXPECT_TRUE(Contains(r.err, heading + "\n" + French()(kMsgHelp))) << r.err;
    EXPECT_FALSE(Contains(r.err, "AREAX"));
    std::string log = Log();
    EXPECT_TRUE(Contains(log, heading)) << log;
    EXPECT_TRUE(Contains(log, French()(kMsgHelp).substr(0, 20))) << log;
    EXPECT_FALSE(Contains(log, "AREAX"));
    EXPECT_TRUE(Contains(log, French()(kMsgLogEnd, {morvex_}))) << log;
  }
}

TEST_F(DriverE2eTest, BadArgumentsStopAtTheFirstOne) {
  Config("");
  struct Case {
    std::vector<std::string> args;
    std::string detail;
  };
  const Case cases[] = {
      {{"--DEBUG"}, French()(kMsgUnknownSwitch, {"-DEBUG"})},
      {{"-debug", "/Xyz", "FOO"}, French()(kMsgUnknownSwitch, {"XYZ"})},
      {{"FOO"}, French()(kMsgNotASwitch, {"FOO"})},
      {{"-DEBUG", "foo", "--DEBUG"}, French()(kMsgNotASwitch, {"FOO"})},
  };
  for (const Case& c : cases) {
    RunResult r = Run(c.args);
    EXPECT_EQ(r.exit_code, 1) << c.detail;
    EXPECT_TRUE(Contains(r.err, French()(kMsgFatalErrorIn, {French().Raw(kMsgCommandLine)}) + "\n" +
                                    c.detail + "\n"))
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

TEST_F(DriverE2eTest, MissingOrUnusableConfiguration) {
  RunResult missing = Run();
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_TRUE(
      Contains(missing.err, French()(kMsgFatalErrorIn, {French().Raw(kMsgConfigurationFile)})))
      << missing.err;
  EXPECT_TRUE(Contains(missing.err, French()(kMsgCannotOpenFile, {"2 (No such file or directory)",
                                                                  dir_ / "morvex.Cfg"})))
      << missing.err;

  dir_.Write("morvex.Cfg/inside", "");
  RunResult directory = Run();
  EXPECT_EQ(directory.exit_code, 1);
  EXPECT_TRUE(Contains(directory.err,
                       French()(kMsgCannotOpenFile, {"21 (Is a directory)", dir_ / "morvex.Cfg"})))
      << directory.err;
}

TEST_F(DriverE2eTest, UnreadableConfiguration) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  dir_.Write("morvex.Cfg", "DEBUG\n");
  chmod((dir_ / "morvex.Cfg").c_str(), 0);
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(Contains(
      r.err, French()(kMsgCannotOpenFile, {"13 (Permission denied)", dir_ / "morvex.Cfg"})))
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
      {"line of 300 characters", "RUNATEND : " + std::string(289, 'x') + "\nDEBUG\n", 0, ""},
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

TEST_F(DriverE2eTest, LogSizeLimitInHexCutsTheLog) {
  dir_.Write("morvex.Log", std::string(100000, '.'));
  Config("LOGSIZELIMIT $10000\n");
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::string log = Log();
  EXPECT_EQ(log.size(), 65536u);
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
  EXPECT_TRUE(Contains(r.out, English()(kMsgMorvexFinished)));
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

}  // namespace
}  // namespace morvex::testing
