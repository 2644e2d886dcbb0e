/*
 * Checks how request text is parsed into search terms and how a parsed request is described back
 * to the user. Show flattens the terms into operator:kind:pattern words, so each parse can be
 * compared as a single string. DescribeRequest is checked with the English message file copied
 * into the working directory.
 */
#include "files/search_request.h"

#include <gtest/gtest.h>

#include <string>

#include "config/globals.h"
#include "config/run_state_guard.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

// "or:name:ZIPS* and:desc:MODEM", or "refused".
std::string Show(const std::optional<SearchRequest>& request) {
  if (!request) return "refused";
  std::string text;
  for (const SearchTerm& term : request->terms) {
    if (!text.empty()) text += ' ';
    text += term.op == SearchOperator::kAnd   ? "and"
            : term.op == SearchOperator::kXor ? "xor"
                                              : "or";
    text += term.kind == SearchKind::kNamePattern ? ":name:" : ":desc:";
    text += term.pattern;
  }
  return text;
}

// Name patterns are upper-cased and get a trailing '*' only when they hold none. The case "AND OR
// XOR" shows that the word after an operator is always a pattern. The final XOR, having no blank
// after it, is a plain pattern joined by or.
TEST(SearchRequestTest, ParseSearchRequest) {
  struct Case {
    std::string text;
    std::string terms;
  };
  const Case cases[] = {
      // Four significant characters at least; the appended '*' counts none.
      {"ZIP", "refused"},
      {"ZIPS", "or:name:ZIPS*"},
      {"*.ZIP", "refused"},
      {"A*.ZIP", "or:name:A*.ZIP"},
      {"ab-_", "or:name:AB-_*"},
      {"????", "refused"},
      {"\x82t\x82"
       "1",
       "or:name:ETE1*"},  // accented letters fold and count
      {"", "refused"},
      {"   ", "refused"},
      {std::string(255, '*'), "refused"},
      // Operator words need a blank after them.
      {"/modem AND XOR", "or:desc:MODEM and:name:XOR*"},
      {"zips OR ", "or:name:ZIPS* or:name:OR*"},
      {"AND ZIPS", "and:name:ZIPS*"},
      {"AND AND", "refused"},
      {"AND OR XOR", "and:name:OR* or:name:XOR*"},
      {"foo.* xor bar", "or:name:FOO.* xor:name:BAR*"},
      {"ZIPS*", "or:name:ZIPS*"},
      // Description terms: quoted text or a word after '/'.
      {"\"fast modem\" or zips", "or:desc:FAST MODEM or:name:ZIPS*"},
      {"\"no end quote", "or:desc:NO END QUOTE"},
      {"/\"two words\" ABCD", "or:desc:TWO WORDS or:name:ABCD*"},
      {"/ modem", "or:desc: or:name:MODEM*"},
      {"/", "refused"},
      // Leading blanks make no empty pattern, which would be "*".
      {"  \tZIPS", "or:name:ZIPS*"},
      // Patterns are cut to 80 characters; all characters count.
      {std::string(100, 'a'), "or:name:" + std::string(80, 'A')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(ParseSearchRequest(c.text)), c.terms) << c.text;
  }
}

// None of these inputs has an expected result. Each only has to return: repeated quotes, slashes,
// long blank runs, over-long words and an operator followed only by blanks.
TEST(SearchRequestTest, HostileRequestsEndQuickly) {
  for (const std::string& text :
       {std::string(255, '"'), std::string(255, '/'), std::string(1000, ' ') + "ZIPS",
        std::string(300, 'A'), std::string("AND ") + std::string(251, ' ')}) {
    ParseSearchRequest(text);
  }
  std::string operators;
  while (operators.size() < 250) operators += "AND XOR OR ";
  // The leading "AND " is taken as the first term's operator, and the "XOR" after it becomes a
  // name pattern.
  EXPECT_EQ(Show(ParseSearchRequest(operators)).substr(0, 8), "and:name");
}

TEST(SearchRequestTest, DescribeRequestInTheLanguageOfTheRun) {
  // RunStateGuard restores the global settings and working directory changed here, once the test
  // ends.
  RunStateGuard state;
  state.cwd.Write("MorvexEn.Msg", ReadFile(BuildDir() + "/MorvexEn.Msg"));
  g.settings.language = kEnglish;
  EXPECT_EQ(DescribeRequest(*ParseSearchRequest("zips /modem AND \"fast link\" xor *.arj")),
            "name ZIPS* or description \"MODEM\" and description \"FAST LINK\" xor name *.ARJ");
  // The first term's operator is not shown.
  EXPECT_EQ(DescribeRequest(*ParseSearchRequest("AND ZIPS")), "name ZIPS*");
  std::string many;
  for (int i = 0; i < 40; ++i) many += "ABCDEFG ";
  // Forty eight-character terms would describe far beyond 255 characters. The result is cut to at
  // most 255, and the lower bound shows that it is filled close to that limit.
  const std::string described = DescribeRequest(*ParseSearchRequest(many));
  EXPECT_LE(described.size(), 255u);
  EXPECT_GT(described.size(), 240u);
}

}  // namespace
}  // namespace morvex::testing
