/*
 * Checks ReadTemplate, which reads the text lines that follow a template keyword in a
 * configuration file, up to an ENDTXT line. Each case writes a file whose first three lines are a
 * comment, DEBUG and the keyword, reads past them, and calls ReadTemplate with the line counter
 * and g.config_location set as they stand after the keyword. The tests check the lines returned,
 * that counter and location both advance past ENDTXT, and that a missing ENDTXT, a NUL byte or an
 * over-long line ends the run through RunEnd with a fatal message naming a line.
 */
#include "files/template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/globals.h"
#include "config/message_catalog.h"
#include "config/run_state_guard.h"
#include "support/exit_status.h"
#include "support/text.h"
#include "testutil/run_morvex.h"

namespace morvex::testing {
namespace {

// The prefix plus a line number forms the location heading that the fatal messages show.
constexpr const char kPrefix[] = "File test.cfg, line ";
// The keyword line of the block in the files below is line 3.
constexpr int kKeywordLine = 3;

// Reads a template from a file that holds `block` after its keyword line,
// with the console captured and the language files at hand.
class ReadTemplateTest : public ::testing::Test {
 protected:
  ReadTemplateTest() {
    // The expected error texts are built with MessageText, so the language files are installed in
    // the working directory and program_dir is pointed there.
    InstallLanguageFilesInto(guard_.cwd.path());
    g.program_dir = guard_.cwd.path();
  }

  struct Outcome {
    Template lines;
    int exit_code = 0;     // the RunEnd code, 0 when the template was returned
    int line_number = 0;   // the counter afterwards
    std::string location;  // ConfigLocation afterwards
    std::string next;      // the line read after the template, "(end)" at the end
  };

  Outcome Read(const std::string& block) {
    guard_.cwd.Write("test.cfg", "; heading\nDEBUG\nAFXFOUNDHDR\n" + block);
    ConfigFile file;
    EXPECT_EQ(file.Open(guard_.cwd / "test.cfg"), 0);
    std::string line;
    for (int i = 0; i < kKeywordLine; ++i) file.ReadLine(&line);
    Outcome outcome;
    outcome.line_number = kKeywordLine;
    // This is set as if the keyword line had just been read; the tests check that ReadTemplate
    // moves it on.
    g.config_location = kPrefix + IntToStr(kKeywordLine);
    try {
      // The counter is updated in place and ends on the last line read, with ENDTXT included.
      outcome.lines = ReadTemplate(file, kPrefix, outcome.line_number);
      // Reading one more line shows where ReadTemplate stopped in the file.
      outcome.next = file.ReadLine(&line) ? line : "(end)";
    } catch (const RunEnd& end) {
      // A fatal error throws RunEnd instead of leaving the process, so the code is recorded here
      // and lines stays empty.
      outcome.exit_code = end.exit_code;
    }
    outcome.location = g.config_location;
    return outcome;
  }

  const std::string& err() const { return guard_.console.err; }

  RunStateGuard guard_;
};

TEST_F(ReadTemplateTest, LinesUpToEndtxt) {
  struct Case {
    const char* name;
    std::string block;
    std::vector<std::string> lines;
    int lines_read;  // ENDTXT included
  };
  // Lines are kept as written, with leading and trailing blanks. Outer quotes are removed only
  // when, after trimming blanks, the line both starts and ends with a quote and is longer than one
  // character. ENDTXT is recognised in any case, between blanks or inside quotes, but not with
  // further text.
  const Case cases[] = {
      {"plain lines, keywords inside are text",
       "Hello {OrgFrom}\nAREA x\nENDTXT\nDEBUG\n",
       {"Hello {OrgFrom}", "AREA x"},
       3},
      {"an indented word and an empty line", "   word\n\nENDTXT\nDEBUG\n", {"   word", ""}, 3},
      {"blanks only and trailing blanks kept",
       "   \nend   \t\nENDTXT\nDEBUG\n",
       {"   ", "end   \t"},
       3},
      {"a quoted line between blanks", "  \"   word   \"  \nENDTXT\nDEBUG\n", {"   word   "}, 2},
      {"two quotes make an empty line", "\"\"\nENDTXT\nDEBUG\n", {""}, 2},
      {"quotes inside are kept", "\"say \"hi\"\"\nENDTXT\nDEBUG\n", {"say \"hi\""}, 2},
      {"a lone quote, an open quote, text before a quote",
       "\"\n  \"open\nx \"a\"\nENDTXT\nDEBUG\n",
       {"\"", "  \"open", "x \"a\""},
       4},
      {"endtxt in lower case with blanks around", "line\n  endtxt \t\nDEBUG\n", {"line"}, 2},
      {"mixed case", "line\nEndTxt\nDEBUG\n", {"line"}, 2},
      {"ENDTXT in quotes", "line\n\" ENDTXT \"\nDEBUG\n", {"line"}, 2},
      {"ENDTXT with more text is a line",
       "ENDTXT.\nENDTXT now\nENDTXT\nDEBUG\n",
       {"ENDTXT.", "ENDTXT now"},
       3},
      {"an empty template", "ENDTXT\nDEBUG\n", {}, 1},
      {"CR LF and CR line ends", "one\r\ntwo\rENDTXT\r\nDEBUG\r\n", {"one", "two"}, 3},
      {"a line of 255 characters", std::string(255, 'x') + "\nENDTXT\nDEBUG\n",
       {std::string(255, 'x')}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = Read(c.block);
    ASSERT_EQ(outcome.exit_code, 0) << err();
    EXPECT_EQ(outcome.lines, c.lines);
    EXPECT_EQ(outcome.line_number, kKeywordLine + c.lines_read);
    EXPECT_EQ(outcome.location, kPrefix + IntToStr(kKeywordLine + c.lines_read));
    EXPECT_EQ(outcome.next, "DEBUG");  // reading stopped right after ENDTXT
  }
}

TEST_F(ReadTemplateTest, EndOfFileBeforeEndtxtIsFatalUnderTheLastLine) {
  struct Case {
    const char* name;
    std::string block;
    int last_line;
  };
  const Case cases[] = {
      {"lines without ENDTXT", "one\ntwo\n", kKeywordLine + 2},
      {"ENDTXT after a Ctrl-Z", "one\x1a\nENDTXT\n", kKeywordLine + 1},
      {"nothing after the keyword", "", kKeywordLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    guard_.console.err.clear();
    Outcome outcome = Read(c.block);
    EXPECT_EQ(outcome.exit_code, kExitFatal);
    EXPECT_EQ(outcome.line_number, c.last_line);
    const std::string heading = kPrefix + IntToStr(c.last_line);
    EXPECT_EQ(err(), MessageText(kMsgFatalErrorIn, heading) + "\n" +
                         MessageText(kMsgEndTxtMissing) + "\n");
  }
}

TEST_F(ReadTemplateTest, LineWithANulByteOrLongerThan255CharactersIsRefused) {
  struct Case {
    std::string bad_line;
    int text;
  };
  // The NUL is added as a one-character string because a string literal would end at it.
  const Case cases[] = {{"tw" + std::string(1, '\0') + "o", kMsgNulByteInLine},
                        {std::string(256, 'x'), kMsgLineTooLong}};
  for (const Case& c : cases) {
    guard_.console.err.clear();
    Outcome outcome = Read("one\n" + c.bad_line + "\nENDTXT\n");
    EXPECT_EQ(outcome.exit_code, kExitFatal);
    EXPECT_EQ(err(), MessageText(kMsgFatalErrorIn, kPrefix + IntToStr(kKeywordLine + 2)) + "\n" +
                         MessageText(c.text) + "\n");
  }
}

}  // namespace
}  // namespace morvex::testing
