/*
 * Checks the expansion of {Name} references in template lines against a variable list. Names are
 * matched ignoring case. Unknown names and unmatched braces stay as text, a value is inserted
 * without being scanned again, and a changed line is cut to 255 characters. ExpandByTheRule
 * restates the scan step by step so that random lines can be compared with ExpandLine. The last
 * test shows that the one-argument forms expand only once a program-wide list exists.
 */
#include "files/template_expansion.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "config/globals.h"
#include "config/run_state_guard.h"
#include "config/version.h"
#include "driver/run_lists.h"
#include "files/template_variables.h"

namespace morvex::testing {
namespace {

class TemplateExpansionTest : public ::testing::Test {
 protected:
  // Inner, Leading, Self and Brace hold brace text to show that values are never rescanned; Self
  // would otherwise expand without end.
  TemplateExpansionTest() {
    SetVariable(list_, "CurrentDate", "24/08/96");
    SetVariable(list_, "CurrentTime", "12:34:56");
    SetVariable(list_, "OrgFromLast", "");
    SetVariable(list_, "OrgSubject", "Files please");
    SetVariable(list_, "FilArea", "UTIL");
    SetVariable(list_, "Inner", "x{FilArea}");
    SetVariable(list_, "Leading", "{FilArea}");
    SetVariable(list_, "Resume", "CV");
    SetVariable(list_, "Brace", "{");
    SetVariable(list_, "Self", "x{Self}");
  }

  std::string Expand(std::string line) const {
    ExpandLine(line, list_);
    return line;
  }

  TemplateVariableList list_;
};

TEST_F(TemplateExpansionTest, Lines) {
  struct Case {
    std::string line;
    std::string expanded;
  };
  // For "{Unknown{FilArea}", the first candidate name is "Unknown{FilArea", which is unknown. The
  // scan then resumes one character after the first '{' and finds {FilArea}.
  const Case cases[] = {
      {"Date {CurrentDate}, time {CurrentTime}.", "Date 24/08/96, time 12:34:56."},
      {"{currentdate} {CURRENTDATE}", "24/08/96 24/08/96"},
      {"{R\x82sum\x82}", "CV"},  // accented letters fold like the rest
      // The first name tried is "{CurrentDate", which names nothing.
      {"{{CurrentDate}}", "{24/08/96}"},
      {"{Unknown} {} { } {CurrentDate } {", "{Unknown} {} { } {CurrentDate } {"},
      {"a{b", "a{b"},
      {"}{", "}{"},
      {"x}", "x}"},
      {"{CurrentDate", "{CurrentDate"},
      {"{CurrentDate}{", "24/08/96{"},
      {"{FilArea}}", "UTIL}"},
      {"{Unknown{FilArea}", "{UnknownUTIL"},
      // An empty value: the scan goes on at the character after the reference.
      {"{OrgFromLast}{OrgSubject}", "Files please"},
      {"{OrgFromLast}{OrgFromLast}", ""},
      {"[{OrgFromLast}]", "[]"},
      // A value is put in as it is: the scan goes on after it.
      {"{Inner}", "x{FilArea}"},
      {"{Leading}", "{FilArea}"},
      {"{Self}{Self}", "x{Self}x{Self}"},
      {"{Brace}FilArea}", "{FilArea}"},
      {"{Brace}{FilArea}", "{UTIL"},
      {"{Inner}}{FilArea}", "x{FilArea}}UTIL"},
      {"no braces at all", "no braces at all"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Expand(c.line), c.expanded) << c.line;
  }
}

TEST_F(TemplateExpansionTest, ExpandedLinesAreCutAt255) {
  // 250 characters plus "Files please" makes 262, which is cut to 255, leaving "Files".
  EXPECT_EQ(Expand(std::string(250, 'a') + "{OrgSubject}"), std::string(250, 'a') + "Files");
  // Unchanged lines are never cut, whatever their length.
  const std::string long_line = std::string(300, 'a') + "{Unknown}";
  // The cut happens only when a reference is replaced, so this 309-character line comes back as it
  // was.
  EXPECT_EQ(Expand(long_line), long_line);
  // A value cut at the end of the line stays cut.
  EXPECT_EQ(Expand(std::string(250, 'a') + "{Self}"), std::string(250, 'a') + "x{Sel");
  // After the first {Self} the line is cut to end in "x{Sel". The scan resumes at 250+6=256, past
  // the end, so the cut "{Sel" is never taken for a reference.
  EXPECT_EQ(Expand(std::string(250, 'a') + "{Self}{Self}"), std::string(250, 'a') + "x{Sel");
}

// The rule as written, one step at a time on fresh copies.
std::string ExpandByTheRule(std::string line, const TemplateVariableList& variables) {
  // Each step finds the next '{' and the first '}' after it, replaces a known non-empty name, cuts
  // the line to 255, and picks where the next search starts.
  constexpr std::size_t npos = std::string::npos;
  std::size_t p = line.find('{');
  while (p != npos) {
    const std::size_t q = line.find('}', p + 1);
    // With no closing brace or an unknown name, the search resumes just after this '{', so an
    // inner reference can still match.
    std::size_t j = p + 1;
    if (q != npos) {
      const std::string name = line.substr(p + 1, q - p - 1);
      const TemplateVariable* variable = name.empty() ? nullptr : variables.Find(name);
      if (variable != nullptr) {
        line = line.substr(0, p) + variable->value + line.substr(q + 1);
        if (line.size() > 255) line.resize(255);
        // The scan resumes right after the inserted value. For an empty value that is p itself,
        // the character that followed the reference, as in "{OrgFromLast}{OrgSubject}".
        j = p + variable->value.size();
      }
    }
    // A position at or past the end stops the scan; this is how a value cut by the 255 limit ends
    // it.
    if (j >= line.size()) break;
    p = line.find('{', j);
    if (p == line.size() - 1) break;  // a "{" in the last position
  }
  return line;
}

TEST_F(TemplateExpansionTest, RandomLinesFollowTheRule) {
  // Values made of braces and an empty value give random lines plenty of near-references. The
  // 230-dash prefix on every fifth line pushes expansions against the 255 cut, and the fixed seed
  // makes any failure repeatable.
  SetVariable(list_, "a", "{");
  SetVariable(list_, "b", "}");
  SetVariable(list_, "c", "{a}}");
  SetVariable(list_, "e", "");
  const char* const kPieces[] = {"{",     "}",    "{",     "}",       "a",          "b",
                                 "c",     "e",    "B",     "x",       " ",          "FilArea",
                                 "Inner", "Self", "Brace", "Leading", "OrgFromLast"};
  std::mt19937 random(6);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> length(0, 30);
  for (int i = 0; i < 20000; ++i) {
    std::string line = i % 5 == 0 ? std::string(230, '-') : "";
    for (int n = length(random); n > 0; --n) line += kPieces[piece(random)];
    EXPECT_EQ(Expand(line), ExpandByTheRule(line, list_)) << line;
  }
}

TEST_F(TemplateExpansionTest, TemplatesChangeOnlyTheLinesWithReferences) {
  // Only lines holding a known reference change, and a trailing CR stays in place.
  std::vector<std::string> lines = {
      "Forwarded by {OrgFromLast}Morvex\r", "{FilArea}\r", "\r", "plain", "", "{CurrentDate}"};
  ExpandTemplate(lines, list_);
  EXPECT_EQ(lines, (std::vector<std::string>{"Forwarded by Morvex\r", "UTIL\r", "\r", "plain", "",
                                             "24/08/96"}));
}

TEST_F(TemplateExpansionTest, BodyLineCutKeepsItsParagraphEnd) {
  // The first line keeps its CR inside the 255 characters: 250 + "File" + CR = 255. The second has
  // no CR, so it keeps one more letter.
  std::vector<std::string> lines = {std::string(250, 'a') + "{OrgSubject}\r",
                                    std::string(250, 'a') + "{OrgSubject}", "next\r"};
  ExpandTemplate(lines, list_);
  EXPECT_EQ(lines[0], std::string(250, 'a') + "File\r");
  EXPECT_EQ(lines[1], std::string(250, 'a') + "Files");
  EXPECT_EQ(lines[2], "next\r");
}

TEST_F(TemplateExpansionTest, ProgramListIsUsedWhenItExists) {
  RunStateGuard guard;
  std::string line = "{VersionNumber}";
  std::vector<std::string> lines = {line};
  // No program list exists yet, so these calls leave the reference unexpanded.
  ExpandLine(line);
  ExpandTemplate(lines);
  EXPECT_EQ(line, "{VersionNumber}");
  EXPECT_EQ(lines[0], "{VersionNumber}");

  RunLists run_lists;
  run_lists.CreateTemplateVariableList();
  // Once the list is created and the global variables are set, the same calls expand
  // VersionNumber.
  SetGlobalVariables();
  ExpandLine(line);
  ExpandTemplate(lines);
  EXPECT_EQ(line, MorvexVersion());
  EXPECT_EQ(lines[0], MorvexVersion());
}

}  // namespace
}  // namespace morvex::testing
