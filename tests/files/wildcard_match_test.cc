#include "files/wildcard_match.h"

#include <gtest/gtest.h>

#include <string>

namespace morvex::testing {
namespace {

TEST(WildcardMatchTest, OnlyTheAsteriskIsSpecial) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"A*B*C", "AXXBYYC", true},
      {"A*B*C", "ABC", true},
      {"A*B*C", "ABCX", false},
      {"*.ZIP", "file.zip", true},
      {"*.zip", "FILE.ZIP", true},
      {"*.ZIP", "FILE.ZIP.BAK", false},
      {"ZIPS*", "zips10.arj", true},
      {"ZIPS*", "ZIP.ARJ", false},
      {"FOO?.ZIP", "FOO1.ZIP", false},  // '?' is a plain character
      {"FOO?.ZIP", "FOO?.ZIP", true},
      {"FOO.ZIP", "foo.zip", true},  // no '*': equal without regard to case
      {"FOO.ZIP", "FOO.ZIPX", false},
      {"*", "anything", true},
      {"*", "", true},
      {"", "", true},
      {"", "A", false},
      {"A**B", "AB", true},  // "**" acts as one '*'
      {"A**B", "AXB", true},
      {"**", "X", true},
      {"*AB*B", "AB", false},  // pieces may not overlap
      {"*AB*B", "ABB", true},
      {"*A*A*A", "AA", false},
      {"*ABA", "ABABA", true},  // the last piece ends the name
      {"AB*BA", "ABA", false},
      {"\x82T\x82*", "\x90T\x90.TXT", true},  // é folds like É (code page 850)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
  }
}

TEST(WildcardMatchTest, ManyAsterisksAreNoHang) {
  // A backtracking matcher would take about 255^40 steps on the first one.
  std::string pattern;
  for (int i = 0; i < 40; ++i) pattern += "*A";
  EXPECT_FALSE(WildcardMatch(pattern + "*B", std::string(255, 'A')));
  EXPECT_TRUE(WildcardMatch(pattern, std::string(255, 'A')));
  EXPECT_TRUE(WildcardMatch(std::string(80, '*'), "X"));
}

}  // namespace
}  // namespace morvex::testing
