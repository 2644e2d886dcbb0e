/*
 * Checks EnvironmentBlock, which holds NAME=value entries for a child program, and RunProgram and
 * RunCommand, which start one. Set upper-cases names and turns characters such as '=', '<', '>',
 * '@' and control characters into '*', while CopyEnvironment copies the process environment
 * unchanged. The RunProgram tests let /bin/sh check the variables it sees and answer through its
 * exit status; a return of 0 means the program was run, and the status holds its exit code.
 */
#include "support/environment_block.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace morvex {
namespace {

// Matches the exact entry text, so both the case of the name and the value must agree.
bool Contains(const EnvironmentBlock& block, const std::string& entry) {
  const auto& entries = block.entries();
  return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

TEST(EnvironmentBlockTest, SetConvertsNamesAndValues) {
  struct Case {
    const char* name;
    const char* value;
    const char* entry;
  };
  const Case cases[] = {
      {"a=b", "x<y", "A*B=x*y"},
      {"MsgFrom", "Joe <joe@example.org>", "MSGFROM=Joe *joe*example.org*"},
      {"MsgSubject", "line\x01one\ttwo\r", "MSGSUBJECT=line*one*two*"},
      {"r\x82sum\x82", "caf\x82", "RESUME=caf\x82"},
  };
  for (const Case& c : cases) {
    EnvironmentBlock block;
    block.Set(c.name, c.value);
    EXPECT_EQ(block.entries(), std::vector<std::string>{c.entry}) << c.name;
  }
}

TEST(EnvironmentBlockTest, SetReplacesAndEmptyValueDoesNothing) {
  EnvironmentBlock block;
  block.Set("PATH", "/bin");
  // An empty value leaves the existing PATH as it was rather than clearing it.
  block.Set("path", "");
  EXPECT_EQ(block.entries(), std::vector<std::string>{"PATH=/bin"});
  // Names match without regard to case, so Path replaces PATH in place, keeping it ahead of OTHER.
  block.Set("Path", "/usr/bin");
  block.Set("Other", "1");
  EXPECT_EQ(block.entries(), (std::vector<std::string>{"PATH=/usr/bin", "OTHER=1"}));
  block.Remove("path");
  EXPECT_EQ(block.entries(), std::vector<std::string>{"OTHER=1"});
  // ByteSize counts the entry's text plus 2 more bytes, 9 here.
  EXPECT_EQ(block.ByteSize(), std::string("OTHER=1").size() + 2);
}

TEST(EnvironmentBlockTest, CopyEnvironmentKeepsEntriesVerbatim) {
  setenv("morvex_lower", "user@host=x", 1);
  EnvironmentBlock block;
  block.CopyEnvironment();
  unsetenv("morvex_lower");
  EXPECT_TRUE(Contains(block, "morvex_lower=user@host=x"));
  // Remove upper-cases its argument, so it does not touch the lower-case name.
  block.Remove("morvex_lower");
  EXPECT_TRUE(Contains(block, "morvex_lower=user@host=x"));
}

TEST(RunProgramTest, ProgramSeesTheEnvironmentBlock) {
  EnvironmentBlock block;
  block.Set("MsgSubject", "Hello <world>");
  block.Set("MsgBody", "/tmp/T0000001.Tmp");
  int status = -1;
  // The block replaces the whole environment: HOME is unset inside the shell, and '<' and '>'
  // arrive as '*'.
  EXPECT_EQ(RunProgram("/bin/sh",
                       {"-c",
                        "test \"$MSGSUBJECT\" = 'Hello *world*' && "
                        "test \"$MSGBODY\" = /tmp/T0000001.Tmp && test -z \"$HOME\""},
                       &block, &status),
            0);
  EXPECT_EQ(status, 0);
}

TEST(RunProgramTest, WithoutABlockTheEnvironmentIsInherited) {
  setenv("MORVEX_RUN_TEST", "inherited", 1);
  int status = -1;
  EXPECT_EQ(
      RunProgram("/bin/sh", {"-c", "test \"$MORVEX_RUN_TEST\" = inherited"}, nullptr, &status), 0);
  unsetenv("MORVEX_RUN_TEST");
  EXPECT_EQ(status, 0);
}

TEST(RunProgramTest, MissingProgramGivesAnError) {
  // A program that cannot be started shows as a nonzero return, so no status is checked.
  EXPECT_NE(RunProgram("/nonexistent/program", {}, nullptr), 0);
}

TEST(RunProgramTest, CommandGoesWholeToTheInterpreter) {
  // COMSPEC is saved and restored so the test leaves the process environment as it found it.
  const char* old = getenv("COMSPEC");
  std::string saved = old ? old : "";
  unsetenv("COMSPEC");
  // With COMSPEC unset the interpreter is /bin/sh; once set, its value is used.
  EXPECT_EQ(CommandInterpreter(), "/bin/sh");
  int status = -1;
  // The whole string goes to the interpreter, so its quoting works and exit code 4 comes back
  // through status while the call itself returns 0.
  EXPECT_EQ(RunCommand("test \"a b\" = 'a b' && exit 4", nullptr, &status), 0);
  EXPECT_EQ(status, 4);
  setenv("COMSPEC", "/bin/dash", 1);
  EXPECT_EQ(CommandInterpreter(), "/bin/dash");
  if (old)
    setenv("COMSPEC", saved.c_str(), 1);
  else
    unsetenv("COMSPEC");
}

}  // namespace
}  // namespace morvex
