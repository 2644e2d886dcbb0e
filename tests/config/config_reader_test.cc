/*
 * Exercises ReadConfig against files written into a temporary program directory that also holds
 * the language files. Read runs ReadConfig with the fixture's ConfigHooks and catches the RunEnd
 * that ends a fatal read. It records the exit code, what went to standard error, and
 * g.config_location afterwards. At builds the location text expected for a given file and line.
 * Some tests set hooks that record the arguments of area and address lines, or that read filter
 * blocks and ENDTXT templates from the same ConfigFile. They then check g.settings, INCLUDE
 * handling, and the location a fatal report names.
 */
#include "config/config_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/globals.h"
#include "config/message_catalog.h"
#include "config/program_dir.h"
#include "config/run_state_guard.h"
#include "support/exit_status.h"
#include "support/text.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

using morvex::testing::TempDir;

// What a ReadConfig call left behind.
struct Outcome {
  int exit_code = 0;     // 0 when the whole file was read, else the RunEnd code
  std::string location;  // ConfigLocation afterwards (the heading of a fatal report)
  std::string err;       // what went to standard error
};

// Reads configurations in the program directory dir_, where the language
// files are, with the console captured (texts stay code page 850).
class ConfigReaderTest : public ::testing::Test {
 protected:
  // The language files must be in place before any message text is built. Setting g.program_dir
  // makes ReadConfig look up bare names such as "test.cfg" in this directory.
  void SetUp() override {
    testing::InstallLanguageFilesInto(dir_.path());
    g.program_dir = dir_.path();
  }

  Outcome Read(const std::string& name) {
    Outcome outcome;
    // The console capture lives across reads within a test, so it is cleared to leave in each
    // Outcome only what this read wrote.
    guard_.console.err.clear();
    // A normal return leaves exit_code at 0; a fatal report ends the read by throwing RunEnd.
    try {
      ReadConfig(name, hooks_);
    } catch (const RunEnd& end) {
      outcome.exit_code = end.exit_code;
    }
    outcome.err = guard_.console.err;
    // Taken after ReadConfig returned or threw. On a fatal error it is the location of the failing
    // line.
    outcome.location = g.config_location;
    return outcome;
  }

  // Writes `text` as the file "test.cfg" of the program directory and reads it.
  Outcome ReadText(const std::string& text) {
    dir_.Write("test.cfg", text);
    return Read("test.cfg");
  }

  // ConfigLocation of a line of a file of the program directory.
  std::string At(const std::string& name, int line) {
    // The prefix takes the file's full path in the program directory, and the line number is
    // appended to it. The text follows g.settings.language at the time of the call, so the same
    // file and line differ between French and English.
    return MessageText(kMsgFileLinePrefix, dir_ / name) + IntToStr(line);
  }

  testing::RunStateGuard guard_;
  TempDir dir_;
  // Default hooks have none of the owner callbacks set. Tests that need area, filter or template
  // handling assign members before reading.
  ConfigHooks hooks_;
};

TEST_F(ConfigReaderTest, CommentsAndIndentedKeywordsAreIgnored) {
  // Any of these lines would be fatal if it were taken for a keyword.
  Outcome outcome = ReadText(
      "; comment AREAX\n"
      "# comment\n"
      "% comment\n"
      "  DEBUG\n"
      "\tDEBUG\n"
      "1AREA x\n"
      "\n"
      "-DEBUG\n");
  // Lines starting with ';', '#', '%', a blank, a tab, a digit or '-', and empty lines, all count
  // as comments, so DEBUG stays off.
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_FALSE(g.settings.debug);
  // No line was taken as a keyword, so the location text was never replaced.
  EXPECT_EQ(outcome.location, "Nowhere yet");
}

TEST_F(ConfigReaderTest, KeywordsAreCaseInsensitiveAndIgnoreWhatFollowsWhenTheyTakeNothing) {
  // A keyword that takes no argument sets its flag whatever follows, whether after a blank or
  // after a tab.
  EXPECT_EQ(ReadText("debug\nResCan\nUpperCaseFNames yes\nADDDEBUGKLUDGES\tplease\n").exit_code, 0);
  EXPECT_TRUE(g.settings.debug);
  EXPECT_TRUE(g.settings.rescan);
  EXPECT_TRUE(g.settings.uppercase_fnames);
  EXPECT_TRUE(g.settings.add_debug_kludges);

  // Reset so that the second read has to set debug itself.
  g.settings = Settings();
  EXPECT_EQ(ReadText("Debug yes please\n").exit_code, 0);
  EXPECT_TRUE(g.settings.debug);
}

TEST_F(ConfigReaderTest, Numbers) {
  struct Case {
    std::string line;
    // Pointer to the Settings member the line should set, so one loop checks fields of different
    // names.
    int32_t Settings::*member;
    int32_t value;
  };
  // A '$' prefix reads hexadecimal: $10000 is 65536 and $ff is 255. Blanks around a negative
  // number are accepted.
  const Case cases[] = {
      {"LOGSIZELIMIT $10000", &Settings::log_size_limit, 65536},
      {"LOGSIZELIMIT 0", &Settings::log_size_limit, 0},
      {"FIDOUSERNO 1", &Settings::fido_user_no, 1},
      {"SQUISHUSERNO  -2 ", &Settings::squish_user_no, -2},
      {"AFXMAXANSWERS 5", &Settings::afx_max_answers, 5},
      {"AFXMAXDESCLINES 7", &Settings::afx_max_desc_lines, 7},
      {"MAXANNPERMSG 100", &Settings::max_ann_per_msg, 100},
      {"LOCKTIMEOUT $ff", &Settings::lock_timeout, 255},
  };
  for (const Case& c : cases) {
    // Reset so that no case can pass on a value left by the previous one.
    g.settings = Settings();
    Outcome outcome = ReadText(c.line + "\n");
    EXPECT_EQ(outcome.exit_code, 0) << c.line << outcome.err;
    EXPECT_EQ(g.settings.*c.member, c.value) << c.line;
  }
}

TEST_F(ConfigReaderTest, BadNumbersAreFatalWithTheWholeArgument) {
  // Each argument is refused whole. "64K" has a suffix, "" is empty, and "1 2" holds two numbers.
  // $10000000000 is 2 to the 40th power, which overflows 32 bits. 2147483648 is one more than the
  // largest int32_t.
  for (std::string argument : {"64K", "", "1 2", "$10000000000", "2147483648"}) {
    g.settings = Settings();
    Outcome outcome = ReadText("DEBUG\nLOGSIZELIMIT " + argument + "\n");
    EXPECT_EQ(outcome.exit_code, kExitFatal) << argument;
    EXPECT_EQ(outcome.location, At("test.cfg", 2));
    EXPECT_NE(outcome.err.find(MessageText(kMsgNotANumber, argument)), std::string::npos)
        << outcome.err;
    // The refused line leaves the default of 262144 in place.
    EXPECT_EQ(g.settings.log_size_limit, 262144);
  }
}

TEST_F(ConfigReaderTest, TextSettings) {
  Outcome outcome = ReadText(
      "SOUPIMPORTPATH /var/spool/soup\n"
      "SOUPEXPORTPATH /var/spool/out/\n"
      "SOUPEMAIL " +
      std::string(100, 'e') +
      "\n"
      "SOUPORGANIZATION  The  Org  \n"
      "SOUPNEWSRCFILE news rc\n"
      "INTERNETADDRESS gate@example.org\n"
      "SOUPMSGIDDOMAIN ftn.example.net\n"
      "RUNATSTARTUP echo  Start  >log.txt\n"
      "RUNATEND echo first\n"
      "RUNATEND echo Second\n"
      "AREASWRITTENTO \"/bbs/areas written.lst\" ignored words\n"
      "FRANCAIS\n"
      "ENGLISH\n");
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  const Settings& s = g.settings;
  // A missing trailing slash is appended to the import path; the export path already ends in one
  // and keeps a single slash.
  EXPECT_EQ(s.soup_import_path, "/var/spool/soup/");
  EXPECT_EQ(s.soup_export_path, "/var/spool/out/");
  // The 100-character address is cut to 80.
  EXPECT_EQ(s.soup_email, std::string(80, 'e'));
  // Outer blanks are trimmed and inner ones kept; the same holds for the newsrc name and the
  // startup command.
  EXPECT_EQ(s.soup_organization, "The  Org");
  EXPECT_EQ(s.soup_newsrc_file, "news rc");
  EXPECT_EQ(s.internet_address, "gate@example.org");
  EXPECT_EQ(s.soup_msgid_domain, "ftn.example.net");
  // When SOUPMSGIDDOMAIN is not given, the domain is fidonet.org.
  EXPECT_EQ(Settings().soup_msgid_domain, "fidonet.org");
  EXPECT_EQ(s.run_at_startup, "echo  Start  >log.txt");
  // A repeated RUNATEND replaces the earlier command.
  EXPECT_EQ(s.run_at_end, "echo Second");
  // A quoted name may contain blanks, and the words after the closing quote are dropped.
  EXPECT_EQ(s.areas_written_to, "/bbs/areas written.lst");
  // FRANCAIS then ENGLISH: the last language keyword wins.
  EXPECT_EQ(s.language, kEnglish);
}

TEST_F(ConfigReaderTest, AnEmptyDirectoryStaysEmpty) {
  // A path keyword with no argument, or with only blanks, leaves the path empty rather than
  // turning it into a lone slash.
  ASSERT_EQ(ReadText("SOUPIMPORTPATH\nSOUPEXPORTPATH   \n").exit_code, 0);
  EXPECT_EQ(g.settings.soup_import_path, "");
  EXPECT_EQ(g.settings.soup_export_path, "");
}

TEST_F(ConfigReaderTest, UnknownKeywordIsFatalAndNamesTheLine) {
  Outcome outcome = ReadText("DEBUG\n; comment\nareax something\n");
  EXPECT_EQ(outcome.exit_code, kExitFatal);
  EXPECT_EQ(outcome.location, At("test.cfg", 3));
  EXPECT_NE(outcome.err.find(MessageText(kMsgFatalErrorIn, At("test.cfg", 3))), std::string::npos);
  // The unknown keyword is reported upper-cased.
  EXPECT_NE(outcome.err.find(MessageText(kMsgUnknownKeyword, "AREAX")), std::string::npos);
}

TEST_F(ConfigReaderTest, LocationFollowsALanguageKeyword) {
  g.settings.language = kFrench;
  std::string french = At("test.cfg", 2);
  Outcome outcome = ReadText("ENGLISH\nAREAX\n");
  EXPECT_EQ(outcome.exit_code, kExitFatal);
  ASSERT_EQ(g.settings.language, kEnglish);
  EXPECT_EQ(outcome.location, At("test.cfg", 2));
  EXPECT_NE(outcome.location, french);
}

TEST_F(ConfigReaderTest, KeywordLinesLongerThan255CharactersAreFatalCommentsAreSkipped) {
  // 255 characters are read whole; one more would lose the end of a command
  // or a file name, so the line is refused with its file and line. A long
  // comment is skipped whole: its end is never read as a line of its own.
  const std::string longest = "RUNATSTARTUP " + std::string(242, 'x');
  // "RUNATSTARTUP " is 13 characters, and 242 'x' characters bring the line to exactly the
  // 255-character cap.
  ASSERT_EQ(longest.size(), 255u);
  Outcome outcome = ReadText(longest + "\n");
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  // The stored command keeps 240 of the 242 characters.
  EXPECT_EQ(g.settings.run_at_startup, std::string(240, 'x'));

  // The comment runs past 300 characters, and its tail, with AREAX in it, must not come back as a
  // line of its own.
  outcome = ReadText("; " + std::string(300, '-') + " AREAX\nDEBUG\n");
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_TRUE(g.settings.debug);

  outcome = ReadText("DEBUG\n" + longest + "x\n");
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.location, At("test.cfg", 2));
  EXPECT_NE(outcome.err.find(MessageText(kMsgLineTooLong)), std::string::npos) << outcome.err;
}

TEST_F(ConfigReaderTest, CtrlZEndsTheFile) {
  Outcome outcome = ReadText(
      "DEBUG\nRESCAN\x1a"
      "AREAX\nFOO\n");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_TRUE(g.settings.rescan);
}

TEST_F(ConfigReaderTest, NulByteInAKeywordLineIsFatalAndIgnoredInAComment) {
  // The explicit length of 20 keeps the NUL byte and everything after it, which a plain literal
  // would cut off.
  Outcome comment = ReadText(std::string("; a \0 comment\nDEBUG\n", 20));
  EXPECT_EQ(comment.exit_code, 0) << comment.err;
  EXPECT_TRUE(g.settings.debug);

  // Length 28 covers "DEBUG\n", "RUNATEND rm /tmp/x", the NUL, and "/y\n".
  Outcome keyword = ReadText(std::string("DEBUG\nRUNATEND rm /tmp/x\0/y\n", 28));
  EXPECT_EQ(keyword.exit_code, kExitFatal);
  EXPECT_EQ(keyword.location, At("test.cfg", 2));
  EXPECT_NE(keyword.err.find(MessageText(kMsgNulByteInLine)), std::string::npos);
  // The line is refused before its command is stored, so run_at_end stays empty.
  EXPECT_EQ(g.settings.run_at_end, "");
}

TEST_F(ConfigReaderTest, MissingFileOrDirectoryIsFatal) {
  // Writing a file into subdir creates the directory, so the second name exists but is not a file.
  dir_.Write("subdir/x", "");
  for (const std::string& name : {std::string("none.cfg"), dir_ / "subdir"}) {
    Outcome outcome = Read(name);
    EXPECT_EQ(outcome.exit_code, kExitFatal) << name;
    // No line was read yet, so the report's heading names the configuration file rather than a
    // file and line.
    EXPECT_NE(outcome.err.find(MessageText(kMsgFatalErrorIn, MessageText(kMsgConfigurationFile))),
              std::string::npos)
        << outcome.err;
    // The report shows the name as looked up in the program directory.
    EXPECT_NE(outcome.err.find(InProgramDir(name)), std::string::npos) << outcome.err;
  }
}

TEST_F(ConfigReaderTest, IncludeLooksInTheProgramDirectoryAndKeepsLocations) {
  // other/main.cfg includes other/second.cfg by its path; that one includes
  // the bare name areas.inc, which lies in the program directory, not in
  // other/ (where a decoy would make the run fatal).
  dir_.Write("other/main.cfg", "INCLUDE " + (dir_ / "other/second.cfg") + "\nDEBUG\nAREAX\n");
  dir_.Write("other/second.cfg", "; second\nINCLUDE areas.inc\n");
  dir_.Write("other/areas.inc", "AREAX\n");
  dir_.Write("areas.inc", "RESCAN\n");
  Outcome outcome = Read(dir_ / "other/main.cfg");
  // RESCAN came from the program directory's areas.inc, and DEBUG after the INCLUDE still took
  // effect.
  EXPECT_TRUE(g.settings.rescan);
  EXPECT_TRUE(g.settings.debug);
  // The fatal line after the INCLUDE is named in the including file.
  EXPECT_EQ(outcome.exit_code, kExitFatal);
  // The INCLUDE counts as a single line of main.cfg, whatever the included files held.
  EXPECT_EQ(outcome.location, At("other/main.cfg", 3));
}

TEST_F(ConfigReaderTest, FatalLineInAnIncludedFileNamesThatFileAndLine) {
  std::string included;
  for (int i = 1; i < 12; ++i) included += "; line " + IntToStr(i) + "\n";
  dir_.Write("areas.inc", included + "AREAX\n");
  Outcome outcome = ReadText("DEBUG\nINCLUDE areas.inc\n");
  EXPECT_EQ(outcome.exit_code, kExitFatal);
  // The location names the included file and its own line number, not the INCLUDE line of
  // test.cfg.
  EXPECT_EQ(outcome.location, At("areas.inc", 12));
  EXPECT_NE(outcome.err.find(MessageText(kMsgFatalErrorIn, At("areas.inc", 12))),
            std::string::npos);
}

TEST_F(ConfigReaderTest, IncludeOfAFileBeingReadIsFatal) {
  dir_.Write("a.inc", "INCLUDE b.inc\n");
  // The same file by another spelling of its name.
  dir_.Write("b.inc", "DEBUG\nINCLUDE " + dir_.path() + "./a.inc\n");
  struct Case {
    std::string text;
    std::string file;  // the file included again
    std::string location;
  };
  const Case cases[] = {
      {"DEBUG\nINCLUDE test.cfg\n", dir_ / "test.cfg", At("test.cfg", 2)},
      {"INCLUDE a.inc\n", dir_.path() + "./a.inc", At("b.inc", 2)},
  };
  for (const Case& c : cases) {
    Outcome outcome = ReadText(c.text);
    EXPECT_EQ(outcome.exit_code, kExitFatal);
    EXPECT_EQ(outcome.location, c.location);
    EXPECT_NE(outcome.err.find(MessageText(kMsgIncludeReadsAgain, c.file)), std::string::npos)
        << outcome.err;
  }
}

TEST_F(ConfigReaderTest, IncludeNestingIsLimited) {
  // A chain of distinct files, deeper than any configuration needs.
  for (int i = 0; i < kMaxConfigDepth + 5; ++i) {
    dir_.Write("n" + IntToStr(i) + ".inc", "INCLUDE n" + IntToStr(i + 1) + ".inc\n");
  }
  Outcome outcome = ReadText("INCLUDE n0.inc\n");
  EXPECT_EQ(outcome.exit_code, kExitFatal);
  EXPECT_EQ(outcome.location, At("n" + IntToStr(kMaxConfigDepth - 2) + ".inc", 1));
  EXPECT_NE(outcome.err.find(MessageText(kMsgIncludeTooDeep, IntToStr(kMaxConfigDepth))),
            std::string::npos);
}

TEST_F(ConfigReaderTest, KeywordsWithoutTheirOwnerAreFatal) {
  // Each of these keywords hands its line to a hook. With default hooks_ none is set, so every one
  // is refused as not supported.
  const char* const keywords[] = {"AREA",        "AREADEF",       "FILEAREA",        "LORAPATH",
                                  "AREASBBS",    "SQUISHCFG",     "MAINADDRESS",     "AFXSCAN",
                                  "AFXUNSCAN",   "BEGINFILTER",   "BEGINFILEFILTER", "AFXFOUNDHDR",
                                  "AFXFOUNDFTR", "AFXMORETOCOME", "FORWARDHDR"};
  for (const char* keyword : keywords) {
    Outcome outcome = ReadText("DEBUG\n" + std::string(keyword) + " something\n");
    EXPECT_EQ(outcome.exit_code, kExitFatal) << keyword;
    EXPECT_EQ(outcome.location, At("test.cfg", 2));
    EXPECT_NE(outcome.err.find(MessageText(kMsgKeywordNotSupported, keyword)), std::string::npos)
        << outcome.err;
  }
}

TEST_F(ConfigReaderTest, LineHooksGetTheirArgument) {
  std::vector<std::string> calls;
  // Each hook made by record logs its name, its argument, and the location current during the
  // call, showing that hooks run while their own line is the location.
  auto record = [&calls](const char* what) {
    return [&calls, what](const std::string& argument) {
      calls.push_back(std::string(what) + ":" + argument + "@" + g.config_location);
    };
  };
  hooks_.area = record("area");
  hooks_.file_area = record("filearea");
  hooks_.lora_path = record("lora");
  hooks_.areas_bbs = record("areasbbs");
  hooks_.squish_cfg = record("squish");
  hooks_.main_address = record("address");
  hooks_.afx_scan = record("scan");
  hooks_.afx_unscan = record("unscan");
  Outcome outcome = ReadText(
      "area  net.general   \"General\" SQUISH /m/gen\n"
      "AreaDef ECHO\n"
      "FILEAREA  files /f\n"
      "LORAPATH /bbs/lora\n"
      "AREASBBS /bbs/areas.bbs\n"
      "SQUISHCFG /bbs/squish.cfg\n"
      "MAINADDRESS 2:320/100\n"
      "AFXSCAN *\n"
      "AFXUNSCAN priv*\n");
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  // The AREA and AREADEF hooks get the whole line, the keyword upper-cased and joined to the rest
  // by one blank, with trailing blanks trimmed. The other hooks get only the argument after the
  // keyword.
  std::vector<std::string> expected = {
      "area:AREA net.general   \"General\" SQUISH /m/gen@" + At("test.cfg", 1),
      "area:AREADEF ECHO@" + At("test.cfg", 2),
      "filearea:files /f@" + At("test.cfg", 3),
      "lora:/bbs/lora@" + At("test.cfg", 4),
      "areasbbs:/bbs/areas.bbs@" + At("test.cfg", 5),
      "squish:/bbs/squish.cfg@" + At("test.cfg", 6),
      "address:2:320/100@" + At("test.cfg", 7),
      "scan:*@" + At("test.cfg", 8),
      "unscan:priv*@" + At("test.cfg", 9),
  };
  EXPECT_EQ(calls, expected);
}

// A block parser in the manner of the filter blocks: reads up to ENDFILTER.
void ReadBlock(ConfigFile& file, int& line_number, std::vector<std::string>* seen,
               const std::string& file_name, const std::string& block_name) {
  // Records first the block name and file name the hook was given, then every line up to and
  // including ENDFILTER.
  seen->push_back(block_name + "@" + file_name);
  std::string line;
  while (file.ReadLine(&line)) {
    // A hook must count each line it reads into line_number, or every location after the block
    // would be off.
    ++line_number;
    seen->push_back(line);
    // ENDFILTER is matched after trimming blanks and upper-casing, so "endfilter" also ends a
    // block.
    if (UpperCase(TrimBlanks(line)) == "ENDFILTER") return;
  }
}

// A template reader in the manner of ReadTemplate: reads up to ENDTXT.
TemplateLines ReadLinesToEndTxt(ConfigFile& file, int& line_number) {
  TemplateLines lines;
  std::string line;
  while (file.ReadLine(&line)) {
    ++line_number;
    // ENDTXT, trimmed and in any case, ends the template and is not part of it. End of file
    // returns what was read so far.
    if (UpperCase(TrimBlanks(line)) == "ENDTXT") return lines;
    lines.push_back(line);
  }
  return lines;
}

TEST_F(ConfigReaderTest, BlocksAndTemplatesReadFromTheSameFileAndCountTheirLines) {
  std::vector<std::string> message_blocks, file_blocks;
  hooks_.message_filter = [&](ConfigFile& file, int& line_number, const std::string& file_name,
                              const std::string& block_name) {
    ReadBlock(file, line_number, &message_blocks, file_name, block_name);
  };
  hooks_.file_filter = [&](ConfigFile& file, int& line_number, const std::string& file_name,
                           const std::string& block_name) {
    ReadBlock(file, line_number, &file_blocks, file_name, block_name);
  };
  std::vector<std::string> prefixes;
  hooks_.read_template = [&](ConfigFile& file, const std::string& prefix, int& line_number) {
    prefixes.push_back(prefix);
    return ReadLinesToEndTxt(file, line_number);
  };
  Outcome outcome = ReadText(
      "BEGINFILTER \"Kill spam\" extra\n"  // 1
      "AREAX is not a keyword here\n"      // 2
      "ENDFILTER\n"                        // 3
      "BeginFileFilter News\n"             // 4
      "endfilter\n"                        // 5
      "AFXFOUNDHDR\n"                      // 6
      "Found for @OrgFromLast:\n"          // 7
      "  endtxt  \n"                       // 8
      "FORWARDHDR\n"                       // 9
      "ENDTXT\n"                           // 10
      "AFXMORETOCOME\nMore\nENDTXT\n"      // 11-13
      "AFXFOUNDFTR\nBye\nENDTXT\n"         // 14-16
      "AREAX\n");                          // 17
  EXPECT_EQ(outcome.exit_code, kExitFatal) << outcome.err;
  EXPECT_EQ(outcome.location, At("test.cfg", 17));
  // The block name comes from inside the quotes; "extra" after them is dropped.
  std::vector<std::string> expected_message = {"Kill spam@" + (dir_ / "test.cfg"),
                                               "AREAX is not a keyword here", "ENDFILTER"};
  EXPECT_EQ(message_blocks, expected_message);
  std::vector<std::string> expected_file = {"News@" + (dir_ / "test.cfg"), "endfilter"};
  EXPECT_EQ(file_blocks, expected_file);
  // The indented "  endtxt  " still ends the template.
  EXPECT_EQ(g.settings.afx_found_hdr, TemplateLines{"Found for @OrgFromLast:"});
  // A FORWARDHDR followed at once by ENDTXT gives an empty template.
  EXPECT_EQ(g.settings.forward_hdr, TemplateLines{});
  EXPECT_EQ(g.settings.afx_more_to_come, TemplateLines{"More"});
  EXPECT_EQ(g.settings.afx_found_ftr, TemplateLines{"Bye"});
  // Each of the four template keywords passes the file-line prefix of test.cfg.
  EXPECT_EQ(prefixes,
            std::vector<std::string>(4, MessageText(kMsgFileLinePrefix, dir_ / "test.cfg")));
}

TEST_F(ConfigReaderTest, TemplatesMayBeGivenOnceEvenAcrossIncludes) {
  hooks_.read_template = [](ConfigFile& file, const std::string&, int& line_number) {
    return ReadLinesToEndTxt(file, line_number);
  };
  struct Case {
    std::string keyword;
    std::string message;
  };
  const Case cases[] = {
      {"AFXFOUNDHDR", MessageText(kMsgGivenOnlyOnce, "AFXFOUNDHDR")},
      {"AFXFOUNDFTR", MessageText(kMsgGivenOnlyOnce, "AFXFOUNDFTR")},
      {"FORWARDHDR", MessageText(kMsgGivenOnlyOnce, "FORWARDHDR")},
      {"AFXMORETOCOME", MessageText(kMsgAfxMoreToComeTwice)},
  };
  for (const Case& c : cases) {
    g.settings = Settings();
    dir_.Write("second.inc", "; again\n" + c.keyword + "\nx\nENDTXT\n");
    Outcome outcome = ReadText(c.keyword + "\nfirst\nENDTXT\nINCLUDE second.inc\n");
    EXPECT_EQ(outcome.exit_code, kExitFatal) << c.keyword;
    EXPECT_EQ(outcome.location, At("second.inc", 2));
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
  }
}

TEST_F(ConfigReaderTest, LocationIsRestoredAfterReading) {
  // A location set before the call comes back after a successful read.
  g.config_location = "Somewhere";
  ASSERT_EQ(ReadText("DEBUG\n").exit_code, 0);
  EXPECT_EQ(g.config_location, "Somewhere");
}

}  // namespace
}  // namespace morvex
