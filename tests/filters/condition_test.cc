#include "filters/condition_term.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/globals.h"
#include "config/message_catalog.h"
#include "config/run_state_guard.h"
#include "filters/condition_term.h"
#include "support/exit_status.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

using testing::RunStateGuard;
using testing::TempDir;

class ConditionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::InstallLanguageFilesInto(program_.path());
    g.program_dir = program_.path();
    g.config_location = "test block";
  }

  // The exit code ParseTerm ends the run with (0 when it returns), and what
  // went to standard error.
  int ParseFails(bool include, const std::string& text, std::string* err) {
    guard_.console.err.clear();
    int code = 0;
    try {
      ParseTerm(include, text);
    } catch (const RunEnd& end) {
      code = end.exit_code;
    }
    *err = guard_.console.err;
    return code;
  }

  RunStateGuard guard_;
  TempDir program_;
};

TEST_F(ConditionTest, ParsesKeywordsOperatorsAndText) {
  struct Case {
    bool include;
    std::string text;
    TermOperator op;
    uint32_t flags;
    std::string search;
  };
  const Case cases[] = {
      // No field: ALL (header and body), text folded with its accents.
      {true, "\"caf\x82 ftp\"", TermOperator::kOr, kTermAll, "CAFE FTP"},
      // KLUDGES alone does not keep ALL away.
      {true, "\"x\" kludges", TermOperator::kOr, kTermKludges | kTermAll, "X"},
      {true, "and \"x\" SUBJECT", TermOperator::kAnd, kTermSubject, "X"},
      // The last operator counts; the last quoted text replaces the first.
      {true, "\"first\" XOR or \"second\" FROM", TermOperator::kOr, kTermFrom, "SECOND"},
      {true, "header \"x\"", TermOperator::kOr, kTermHeader, "X"},
      {true, "NOT EXACT CASE \"Re: caf\x82\" SUBJECT TO", TermOperator::kOr,
       kTermNot | kTermExact | kTermCase | kTermSubject | kTermTo, "Re: caf\x82"},
      {true, "\"two words\"   message", TermOperator::kOr, kTermMessage, "TWO WORDS"},
      {false, "\"x\" OR DEST \"2:0/0\"", TermOperator::kOr, kTermDest, "2:0/0"},
      {true, "\"20-40\" QUOTEPCT KLUDGES", TermOperator::kOr, kTermQuotePct | kTermKludges,
       "20-40"},
  };
  for (const Case& c : cases) {
    auto term = ParseTerm(c.include, c.text);
    EXPECT_EQ(term->include, c.include) << c.text;
    EXPECT_EQ(term->op, c.op) << c.text;
    EXPECT_EQ(term->flags, c.flags) << c.text;
    EXPECT_EQ(term->text, c.search) << c.text;
  }
}

TEST_F(ConditionTest, ParsesPercentRangesAndAddressPatterns) {
  struct RangeCase {
    std::string text;
    int32_t min;
    int32_t max;
  };
  const RangeCase ranges[] = {
      {"\">50\" QUOTEPCT", 51, 100},
      {"\"<10\" QUOTEPCT", 0, 9},
      {"\"20-40\" QUOTEPCT", 20, 40},
      {"QUOTEPCT \"> 0\"", 1, 100},
  };
  for (const RangeCase& c : ranges) {
    auto term = ParseTerm(true, c.text);
    EXPECT_EQ(term->min_percent, c.min) << c.text;
    EXPECT_EQ(term->max_percent, c.max) << c.text;
  }

  struct AddressCase {
    std::string text;
    FidoAddress address;
  };
  const AddressCase addresses[] = {
      {"\"2:320/100\" ORIGIN", {2, 320, 100, 0}},
      {"\"2:320/100.5\" DEST", {2, 320, 100, 5}},
      {"\"2:0/0\" ORIGIN DEST", {2, 0, 0, 0}},
  };
  for (const AddressCase& c : addresses) {
    EXPECT_EQ(ParseTerm(true, c.text)->address, c.address) << c.text;
  }
}

TEST_F(ConditionTest, BadTermsStopTheRun) {
  struct Case {
    bool include;
    std::string text;
    std::string report;  // the text of the expected message
  };
  const Case cases[] = {
      {true, "\"x\" SUBJET", MessageText(28, "SUBJET")},
      {true, "ftp SUBJECT", MessageText(28, "ftp")},  // a text without quotes
      {true, "SUBJECT", MessageText(29)},
      {true, "\"\" SUBJECT", MessageText(29)},
      {false, "AND \"x\"", MessageText(30)},
      {false, "\"x\" XOR", MessageText(30)},
      {true, "\">50\" QUOTEPCT SUBJECT", MessageText(180)},
      {true, "\">50\" QUOTEPCT ALL", MessageText(180)},
      {true, "\"10\" QUOTEPCT DEST", MessageText(180)},
      {true, "\">5x\" QUOTEPCT", MessageText(181, "5x")},
      {true, "\"a-40\" QUOTEPCT", MessageText(181, "a")},
      {true, "\"20-$40\" QUOTEPCT", MessageText(181, "$40")},
      {true, "\"50\" QUOTEPCT", MessageText(181, "50")},  // no range: named whole
      {true, "\"2:320\" ORIGIN", MessageText(212, "2:320")},
      {true, "\"320/100\" DEST", MessageText(212, "320/100")},
      {true, "\"2:x/100\" ORIGIN", MessageText(212, "2:X/100")},
      {true, "\"2:320/100@fidonet\" ORIGIN", MessageText(212, "2:320/100@FIDONET")},
      {true, "\"2:320/100.\" ORIGIN", MessageText(212, "2:320/100.")},
      {true, "\"2:320/70000\" DEST", MessageText(212, "2:320/70000")},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(ParseFails(c.include, c.text, &err), kExitFatal) << c.text;
    EXPECT_NE(err.find(MessageText(7, "test block")), std::string::npos) << c.text << err;
    EXPECT_NE(err.find(c.report), std::string::npos) << c.text << "\n" << err;
  }
}

}  // namespace
}  // namespace morvex
