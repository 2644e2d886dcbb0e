/*
 * Checks how ConfigFile splits a file's bytes into lines. Each test writes bytes to a temporary
 * file, opens it, and collects every line ReadLine returns until it reports false. The cases cover
 * CR, LF and CRLF line ends, a last line without an end, Ctrl-Z as the end of the file, and kept
 * NUL bytes. They also cover the 255-character line cap, a CRLF split across the 65536-byte
 * read-ahead, open failures, and finding a file name whatever its case.
 */
#include "config/config_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system_error.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

using morvex::testing::TempDir;

// Reads `bytes` through a fresh ConfigFile and returns every line. When `error` is given, it
// receives file.error() after ReadLine has returned false.
std::vector<std::string> LinesOf(const std::string& bytes, int* error = nullptr) {
  TempDir dir;
  std::string path = dir.Write("test.cfg", bytes);
  ConfigFile file;
  EXPECT_EQ(file.Open(path), 0);
  std::vector<std::string> lines;
  std::string line;
  while (file.ReadLine(&line)) lines.push_back(line);
  if (error != nullptr) *error = file.error();
  return lines;
}

using Lines = std::vector<std::string>;

TEST(ConfigFileTest, LineEndsAndTheLastLine) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  // Each CR, LF or CRLF ends one line. So "A\r\rB" gives an empty line between A and B, while
  // "A\n\r\nB\n\n" gives one empty line after A and one after B. A last line without an end is
  // still returned.
  const Case cases[] = {
      {"", {}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\nB", {"A", "B"}},
      {"A\rB\r", {"A", "B"}},
      {"A\r\rB", {"A", "", "B"}},
      {"A\n\r\nB\n\n", {"A", "", "B", ""}},
      {"A\n\x1a", {"A"}},
      {"A\nB\x1a"
       "C\nDEBUG\n",
       {"A", "B"}},  // Ctrl-Z ends the file mid-line
      {"\x1a"
       "AREAX\n",
       {}},
      {std::string("A\0B\n", 4), {std::string("A\0B", 3)}},  // NUL kept for the caller
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinesOf(c.bytes), c.lines) << ::testing::PrintToString(c.bytes);
  }
}

TEST(ConfigFileTest, LongLinesKeep255CharactersAndSkipTheRest) {
  // The line is 300 characters long: the first 255 are kept, and the 45 'y' characters are dropped
  // up to the CRLF, so the next line read is "B". A line of exactly 255 characters comes back
  // whole.
  std::string long_line = std::string(255, 'x') + std::string(45, 'y');
  Lines lines = LinesOf("A\n" + long_line + "\r\nB\n" + std::string(255, 'z') + "\n");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], std::string(255, 'x'));
  EXPECT_EQ(lines[2], "B");
  EXPECT_EQ(lines[3], std::string(255, 'z'));
}

TEST(ConfigFileTest, CrLfSplitAcrossTheReadBufferIsOneLineEnd) {
  // The read-ahead holds 65536 bytes: put the CR last in it, the LF first in
  // the next fill.
  std::string first(65535, 'a');
  // A LF every 101 characters keeps every line under the 255 cap, so only the line-end handling is
  // tested. The CR appended after these 65535 bytes is the 65536th byte.
  for (std::size_t i = 100; i < first.size(); i += 101) first[i] = '\n';
  Lines lines = LinesOf(first + "\r\nNEXT\n");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "NEXT");
  // Had the CR and the LF been taken as two line ends, the line before NEXT would be empty.
  EXPECT_NE(lines[lines.size() - 2], "");
}

TEST(ConfigFileTest, OpenFailures) {
  TempDir dir;
  ConfigFile missing;
  // A missing file reports not-found, and a ConfigFile whose Open failed yields no lines.
  EXPECT_TRUE(platform::IsNotFound(missing.Open(dir / "none.cfg")));
  std::string line;
  EXPECT_FALSE(missing.ReadLine(&line));

  ConfigFile directory;
  EXPECT_EQ(directory.Open(dir.path()), platform::kErrorIsDirectory);
  EXPECT_FALSE(directory.ReadLine(&line));
}

TEST(ConfigFileTest, NameIsFoundWithoutRegardToCase) {
  TempDir dir;
  dir.Write("MORVEX.CFG", "DEBUG\n");
  ConfigFile file;
  ASSERT_EQ(file.Open(dir / "morvex.cfg"), 0);
  std::string line;
  ASSERT_TRUE(file.ReadLine(&line));
  EXPECT_EQ(line, "DEBUG");
}

}  // namespace
}  // namespace morvex
