#include "support/tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvex::testing {
namespace {

struct TokenCase {
  std::string source;
  char delimiter;
  std::string token;
  std::string remainder;
};

TEST(TokensTest, NextToken) {
  const TokenCase cases[] = {
      {"AREA  My.Base  x", ' ', "AREA", "My.Base  x"},
      {" x", ' ', "", "x"},
      {"AREA\tMy.Base\t\tx", ' ', "AREA", "My.Base  x"},  // tabs count as blanks
      {"single", ' ', "single", ""},
      {"", ' ', "", ""},
      {"a , b,c", ',', "a", "b,c"},
      {",x", ',', "", "x"},
      {"a\tb,c", ',', "a\tb", "c"},  // tabs are kept with another delimiter
      {"  lead  trail  ", ' ', "", "lead  trail"},
  };
  for (const TokenCase& c : cases) {
    std::string token, remainder;
    NextToken(c.source, c.delimiter, &token, &remainder);
    EXPECT_EQ(token, c.token) << "[" << c.source << "]";
    EXPECT_EQ(remainder, c.remainder) << "[" << c.source << "]";
  }
}

TEST(TokensTest, NextTokenKeepsAtMost240CharactersOfRemainder) {
  const std::string tail(253, 'y');
  const std::string source = "a " + tail;  // 255 characters
  std::string token, remainder;
  NextToken(source, ' ', &token, &remainder);
  EXPECT_EQ(token, "a");
  EXPECT_EQ(remainder, std::string(240, 'y'));

  // Blanks at the 240-character cut are trimmed after the cut.
  NextToken("a " + std::string(239, 'y') + "  z", ' ', &token, &remainder);
  EXPECT_EQ(remainder, std::string(239, 'y'));

  // A source beyond 255 characters is read like a short string: its first 255.
  NextToken(std::string(300, 'q') + " r", ' ', &token, &remainder);
  EXPECT_EQ(token, std::string(255, 'q'));
  EXPECT_EQ(remainder, "");
}

TEST(TokensTest, ConsumesALineTokenByToken) {
  std::string line = "AREA  My.Base\t Squish  -$ ";
  EXPECT_EQ(NextToken(&line, ' '), "AREA");
  EXPECT_EQ(NextToken(&line, ' '), "My.Base");
  EXPECT_EQ(NextToken(&line, ' '), "Squish");
  EXPECT_EQ(NextToken(&line, ' '), "-$");
  EXPECT_EQ(line, "");
  EXPECT_EQ(NextToken(&line, ' '), "");
}

TEST(TokensTest, NextQuotedToken) {
  const TokenCase cases[] = {
      {"\"My Area\" rest", ' ', "My Area", "rest"},
      {"\"a b\"c d", ' ', "a b", "d"},  // glued characters are dropped
      {"\"a b", ' ', "a b", ""},        // no closing quote
      {"\" a b ", ' ', " a b ", ""},    // ... taken untrimmed
      {"\"", ' ', "\"", ""},            // a lone quote is an ordinary token
      {"\" x", ' ', " x", ""},
      {"\"\" rest", ' ', "", "rest"},
      {"\"  padded  \"   next  one ", ' ', "  padded  ", "next  one"},
      {"\"a\tb\" c", ' ', "a b", "c"},  // tabs became blanks first
      {"\"x\"tail", ' ', "x", "tail"},  // no delimiter after the quote
      {"\"a,b\",c,d", ',', "a,b", "c,d"},
      {"plain rest", ' ', "plain", "rest"},
      {" \"q\" r", ' ', "", "\"q\" r"},
  };
  for (const TokenCase& c : cases) {
    std::string token, remainder;
    NextQuotedToken(c.source, c.delimiter, &token, &remainder);
    EXPECT_EQ(token, c.token) << "[" << c.source << "]";
    EXPECT_EQ(remainder, c.remainder) << "[" << c.source << "]";
  }
}

TEST(TokensTest, NextQuotedTokenRemainderMayExceed240) {
  std::string line = "\"q\" " + std::string(250, 'z');
  EXPECT_EQ(NextQuotedToken(&line, ' '), "q");
  EXPECT_EQ(line, std::string(250, 'z'));
  // Unquoted, the 240 limit holds.
  line = "q " + std::string(250, 'z');
  EXPECT_EQ(NextQuotedToken(&line, ' '), "q");
  EXPECT_EQ(line.size(), 240u);
}

TEST(TokensTest, NextBufferToken) {
  std::string buffer = std::string(300, 'a') + "\t" + std::string(400, 'b') + "\tlast ";
  EXPECT_EQ(NextBufferToken(&buffer, '\t'), std::string(255, 'a'));
  EXPECT_EQ(buffer, std::string(400, 'b') + "\tlast ");
  EXPECT_EQ(NextBufferToken(&buffer, '\t'), std::string(255, 'b'));
  EXPECT_EQ(buffer, "last ");
  EXPECT_EQ(NextBufferToken(&buffer, '\t'), "last");
  EXPECT_EQ(buffer, "");

  // No delimiter in a long text: 255 characters are taken, the rest stays.
  buffer = std::string(255, 'c') + "dd";
  EXPECT_EQ(NextBufferToken(&buffer, '\t'), std::string(255, 'c'));
  EXPECT_EQ(buffer, "dd");

  // The text ends at a NUL.
  buffer = std::string("x y\0z w", 7);
  EXPECT_EQ(NextBufferToken(&buffer, ' '), "x");
  EXPECT_EQ(NextBufferToken(&buffer, ' '), "y");
  EXPECT_EQ(buffer, "");
}

TEST(TokensTest, WrapText) {
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", 10, {}},
      {"short", 10, {"short"}},
      {"exactly 10", 10, {"exactly 10"}},
      {"the quick brown fox", 10, {"the quick ", "brown fox"}},
      {"abcdefghijklmno", 5, {"abcde", "fghij", "klmno"}},  // no blank: hard cut
      {"a bcdefgh", 5, {"a ", "bcdef", "gh"}},
      {" bcdefgh", 5, {" bcde", "fgh"}},  // a blank only at position 1: hard cut
      {"one    two", 5, {"one  ", "two"}},
      {"ab", 1, {"a", "b"}},
  };
  for (const Case& c : cases) {
    const StringCollection lines = WrapText(c.text, c.width);
    ASSERT_EQ(lines.Count(), static_cast<int>(c.lines.size())) << c.text;
    for (int i = 0; i < lines.Count(); ++i) EXPECT_EQ(lines.At(i), c.lines[i]) << c.text;
  }
  const StringCollection lines = WrapText("x", 45);
  EXPECT_EQ(lines.Limit(), 8);
  EXPECT_EQ(lines.Delta(), 8);
}

}  // namespace
}  // namespace morvex::testing
