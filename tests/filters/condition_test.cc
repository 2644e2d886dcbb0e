/*
 * Checks how condition terms are parsed from block lines and how a condition judges a message.
 * Each line becomes a term holding an include or exclude sense, an operator, field and mode flags,
 * and a search text, a percent range or an address. Matches walks the terms in order, and later
 * terms that fire override earlier ones. Along the way it can add debug kludges naming what was
 * found. Bad terms end the run through a thrown RunEnd carrying the fatal exit code. Further
 * checks cover the quoted-line percentage, the skip-table search, and the text and log forms of
 * terms.
 */
#include "filters/condition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/run_state_guard.h"
#include "filters/condition_term.h"
#include "msgbase/message.h"
#include "support/exit_status.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

using testing::RunStateGuard;
using testing::TempDir;

// A message with the given header and body; each body text becomes a line
// ended by CR.
struct MessageFields {
  // Every field defaults to empty. Cases use positional aggregate initialisation in this order, so
  // trailing fields such as kludges and addresses can be left out.
  std::string from = {};
  std::string to = {};
  std::string subject = {};
  std::vector<std::string> body = {};
  std::vector<std::string> kludges = {};
  FidoAddress orig = {};
  FidoAddress dest = {};
};

Message MakeMessage(const MessageFields& fields) {
  Message message;
  message.from = fields.from;
  message.to = fields.to;
  message.subject = fields.subject;
  // Each body text gets a CR appended, matching how stored body lines end.
  for (const std::string& text : fields.body) message.lines.push_back(text + "\r");
  message.kludges = fields.kludges;
  message.orig_addr = fields.orig;
  message.dest_addr = fields.dest;
  return message;
}

Message BodyMessage(const std::vector<std::string>& body) {
  return MakeMessage({"", "", "", body});
}

// A body of 100 lines of which `quoted` begin with ">".
Message QuotedMessage(int quoted) {
  std::vector<std::string> body;
  // With 100 lines the number of quoted lines equals the quoted percentage.
  for (int i = 0; i < 100; ++i) body.push_back(i < quoted ? "> quoted" : "own words");
  return BodyMessage(body);
}

class ConditionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Language files are installed so catalog texts resolve for error reports. The "test block"
    // location is what a fatal parse error names.
    testing::InstallLanguageFilesInto(program_.path());
    g.program_dir = program_.path();
    g.config_location = "test block";
  }

  // Builds a condition from block lines such as `INCLUDE "x" SUBJECT`.
  static Condition MakeCondition(const std::vector<std::string>& lines) {
    Condition condition;
    for (const std::string& line : lines) {
      // The keyword is the text before the first blank. A line without a blank is all keyword,
      // with an empty rest.
      const std::size_t blank = line.find(' ');
      const std::string keyword = line.substr(0, blank);
      const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
      // Any keyword other than INCLUDE builds an exclude term. release hands the raw pointer to
      // Insert.
      condition.Insert(ParseTerm(keyword == "INCLUDE", rest).release());
    }
    return condition;
  }

  // The exit code ParseTerm ends the run with (0 when it returns), and what
  // went to standard error.
  int ParseFails(bool include, const std::string& text, std::string* err) {
    // The captured error output is cleared so only this parse's report is checked.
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
  // The search text is upper-cased and accent-folded unless CASE is given. Keywords are accepted
  // in any case, and the keyword order does not matter.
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
  // ">50" excludes its bound, giving 51..100, and "<10" gives 0..9. "a-b" includes both ends. A
  // blank after the sign is allowed, and the keyword may come before the text.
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
  // A node address stores point 0. "2:0/0" stores zeros for net and node.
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
  // A word without quotes is read as a keyword and reported as unknown. Bad address patterns are
  // reported in their upper-cased form.
  const Case cases[] = {
      {true, "\"x\" SUBJET", MessageText(kMsgUnknownKeyword, "SUBJET")},
      {true, "ftp SUBJECT", MessageText(kMsgUnknownKeyword, "ftp")},  // a text without quotes
      {true, "SUBJECT", MessageText(kMsgSearchTextMissing)},
      {true, "\"\" SUBJECT", MessageText(kMsgSearchTextMissing)},
      {false, "AND \"x\"", MessageText(kMsgExcludeWithAndOrXor)},
      {false, "\"x\" XOR", MessageText(kMsgExcludeWithAndOrXor)},
      {true, "\">50\" QUOTEPCT SUBJECT", MessageText(kMsgQuotePctWithField)},
      {true, "\">50\" QUOTEPCT ALL", MessageText(kMsgQuotePctWithField)},
      {true, "\"10\" QUOTEPCT DEST", MessageText(kMsgQuotePctWithField)},
      {true, "\">5x\" QUOTEPCT", MessageText(kMsgQuotePctBoundNotNumber, "5x")},
      {true, "\"a-40\" QUOTEPCT", MessageText(kMsgQuotePctBoundNotNumber, "a")},
      {true, "\"20-$40\" QUOTEPCT", MessageText(kMsgQuotePctBoundNotNumber, "$40")},
      {true, "\"50\" QUOTEPCT",
       MessageText(kMsgQuotePctBoundNotNumber, "50")},  // no range: named whole
      {true, "\"2:320\" ORIGIN", MessageText(kMsgNotAnAddressPattern, "2:320")},
      {true, "\"320/100\" DEST", MessageText(kMsgNotAnAddressPattern, "320/100")},
      {true, "\"2:x/100\" ORIGIN", MessageText(kMsgNotAnAddressPattern, "2:X/100")},
      {true, "\"2:320/100@fidonet\" ORIGIN",
       MessageText(kMsgNotAnAddressPattern, "2:320/100@FIDONET")},
      {true, "\"2:320/100.\" ORIGIN", MessageText(kMsgNotAnAddressPattern, "2:320/100.")},
      {true, "\"2:320/70000\" DEST", MessageText(kMsgNotAnAddressPattern, "2:320/70000")},
  };
  for (const Case& c : cases) {
    std::string err;
    // Every bad term must end with kExitFatal and a report naming the configuration location set
    // in SetUp.
    EXPECT_EQ(ParseFails(c.include, c.text, &err), kExitFatal) << c.text;
    EXPECT_NE(err.find(MessageText(kMsgFatalErrorIn, "test block")), std::string::npos)
        << c.text << err;
    EXPECT_NE(err.find(c.report), std::string::npos) << c.text << "\n" << err;
  }
}

// One message tried against a condition.
struct MatchCase {
  const char* what;
  MessageFields message;
  bool matches;
};

void ExpectMatches(const Condition& condition, const std::vector<MatchCase>& cases) {
  for (const MatchCase& c : cases) {
    Message message = MakeMessage(c.message);
    EXPECT_EQ(Matches(condition, message), c.matches) << c.what;
  }
}

TEST_F(ConditionTest, LaterLinesOverrideEarlierOnes) {
  // The last line whose text is found decides. Apple and banana gives false, since the exclude
  // line comes later. Banana and cherry gives true. All three give true, and a message with none
  // gives false.
  ExpectMatches(MakeCondition({"INCLUDE \"apple\"", "EXCLUDE \"banana\"", "INCLUDE \"cherry\""}),
                {
                    {"A and B", {"", "", "", {"apple and banana"}}, false},
                    {"B and C", {"", "", "", {"banana", "cherry"}}, true},
                    {"B only", {"", "", "banana"}, false},
                    {"A only", {"", "", "", {"apple"}}, true},
                    {"A, B and C", {"apple", "", "banana", {"cherry"}}, true},
                    {"none", {"", "", "", {"date"}}, false},
                });
  // A condition with only exclude terms never yields true, whatever the message holds.
  ExpectMatches(MakeCondition({"EXCLUDE \"spam\""}),
                {
                    {"excluded text", {"", "", "", {"spam"}}, false},
                    {"other text", {"", "", "", {"ham"}}, false},
                });
  ExpectMatches(MakeCondition({"EXCLUDE \"spam\"", "INCLUDE \"ham\""}),
                {
                    {"include after exclude", {"", "", "", {"ham"}}, true},
                    {"only the excluded text", {"", "", "", {"spam"}}, false},
                });
  // An empty condition matches nothing.
  ExpectMatches(Condition(), {{"empty condition", {"x", "x", "x", {"x"}}, false}});
}

TEST_F(ConditionTest, OperatorsAndSkips) {
  // AND after a term that missed is skipped: the result stays false even
  // though the AND text is present.
  ExpectMatches(MakeCondition({"INCLUDE \"alpha\" SUBJECT", "INCLUDE AND \"beta\""}),
                {
                    {"AND after a miss", {"", "", "beta", {"beta"}}, false},
                    {"both", {"", "", "alpha", {"beta"}}, true},
                    {"first only", {"", "", "alpha", {"gamma"}}, false},
                });
  // XOR flips the result, so finding both texts leaves it false.
  ExpectMatches(MakeCondition({"INCLUDE \"a1\"", "INCLUDE XOR \"b2\""}),
                {
                    {"first only", {"", "", "a1"}, true},
                    {"second only", {"", "", "b2"}, true},
                    {"both", {"", "", "a1 b2"}, false},
                });
  // NOT makes the term fire when the text is absent, including when the sender is empty.
  ExpectMatches(MakeCondition({"INCLUDE NOT \"bot\" FROM"}),
                {
                    {"another sender", {"Joe"}, true},
                    {"that sender", {"The BOT"}, false},
                    {"no sender", {""}, true},
                });
  // EXCLUDE NOT turns the result false when "keep" is missing from the subject.
  ExpectMatches(MakeCondition({"INCLUDE \"x\"", "EXCLUDE NOT \"keep\" SUBJECT"}),
                {
                    {"exclude NOT vetoes", {"", "", "x"}, false},
                    {"exclude NOT lets pass", {"", "", "x keep"}, true},
                });
}

TEST_F(ConditionTest, FieldsAndComparisonModes) {
  // A text without keywords: sender, recipient, subject and body, any case
  // and accents, but not the kludges.
  ExpectMatches(MakeCondition({"INCLUDE \"hello\""}),
                {
                    {"sender", {"Hello Joe"}, true},
                    {"recipient", {"", "Big hELLo"}, true},
                    {"subject", {"", "", "hello"}, true},
                    {"body, accented", {"", "", "", {"first", "say h\x82llo"}}, true},
                    {"kludge only", {"", "", "", {}, {"HELLO: x"}}, false},
                    {"nowhere", {"hell", "o", "", {"hel", "lo"}}, false},
                });
  // KLUDGES alone still carries ALL, so the subject is searched too.
  ExpectMatches(MakeCondition({"INCLUDE \"tid\" KLUDGES"}),
                {
                    {"kludge", {"", "", "", {}, {"TID: tosser"}}, true},
                    {"still the subject", {"", "", "TID"}, true},
                });
  // With a header field named, ALL is not added, so the body is not searched.
  ExpectMatches(MakeCondition({"INCLUDE \"tid\" KLUDGES SUBJECT"}),
                {{"body not searched", {"", "", "", {"tid"}}, false}});
  // EXACT needs the whole field to be equal after case and accent folding.
  ExpectMatches(MakeCondition({"INCLUDE \"RE: FILES\" EXACT SUBJECT"}),
                {
                    {"exact, other case", {"", "", "Re: files"}, true},
                    {"longer subject", {"", "", "Re: files list"}, false},
                    {"in the body", {"", "", "", {"RE: FILES"}}, false},
                });
  ExpectMatches(MakeCondition({"INCLUDE \"Re: files\" EXACT CASE SUBJECT"}),
                {
                    {"identical", {"", "", "Re: files"}, true},
                    {"other case", {"", "", "Re: Files"}, false},
                    {"longer", {"", "", "Re: files!"}, false},
                });
  // CASE without EXACT looks for a substring with case kept.
  ExpectMatches(MakeCondition({"INCLUDE \"Files\" CASE SUBJECT"}),
                {
                    {"contains", {"", "", "New Files here"}, true},
                    {"other case", {"", "", "new files"}, false},
                });
  // A body line is compared without the CR that ends its paragraph.
  ExpectMatches(MakeCondition({"INCLUDE \"unsubscribe\" EXACT MESSAGE"}),
                {
                    {"whole line", {"", "", "", {"hi", "UNSUBSCRIBE"}}, true},
                    {"part of a line", {"", "", "", {"unsubscribe me"}}, false},
                });
  // A match that starts after a false start on the first characters.
  ExpectMatches(MakeCondition({"INCLUDE \"aab\" MESSAGE"}),
                {{"overlapping", {"", "", "", {"xaaab"}}, true}});
}

// The skipping search of a parsed term finds exactly what trying every
// position finds (a term built by hand has no skip table and does that).
TEST_F(ConditionTest, SkippingSearchAgreesWithTryingEveryPosition) {
  const std::string alphabet =
      "abAB \x82\x90"
      "e";  // é and É fold to E
  // A linear congruential step. next returns (seed >> 16) % bound, and random_text builds 1 to
  // max_length characters.
  unsigned seed = 7;
  auto next = [&seed](unsigned bound) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % bound;
  };
  auto random_text = [&](unsigned max_length) {
    std::string text;
    for (unsigned i = next(max_length) + 1; i > 0; --i) text += alphabet[next(alphabet.size())];
    return text;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text = random_text(5);
    if (text.front() == ' ' || text.back() == ' ') continue;  // quoted texts keep their blanks
    std::unique_ptr<ConditionTerm> parsed = ParseTerm(true, "\"" + text + "\" MESSAGE");
    // The copy keeps the parsed text and flags but zeroes the skip table, so only the search
    // method differs.
    ConditionTerm plain = *parsed;
    plain.skip.fill(0);
    const std::string field = random_text(24);
    EXPECT_EQ(TextMatches(*parsed, field), TextMatches(plain, field))
        << "text \"" << text << "\" field \"" << field << "\"";
  }
}

TEST_F(ConditionTest, AddressPatterns) {
  // A node pattern with point 0 matches the node and all its points, but only on the origin
  // address.
  ExpectMatches(MakeCondition({"INCLUDE \"2:320/100\" ORIGIN"}),
                {
                    {"the node", {"", "", "", {}, {}, {2, 320, 100, 0}}, true},
                    {"a point of it", {"", "", "", {}, {}, {2, 320, 100, 7}}, true},
                    {"another node", {"", "", "", {}, {}, {2, 320, 101, 0}}, false},
                    {"another net", {"", "", "", {}, {}, {2, 321, 100, 0}}, false},
                    {"another zone", {"", "", "", {}, {}, {1, 320, 100, 0}}, false},
                    {"destination only", {"", "", "", {}, {}, {}, {2, 320, 100, 0}}, false},
                });
  // "2:0/0" matches every address in zone 2.
  ExpectMatches(MakeCondition({"INCLUDE \"2:0/0\" ORIGIN"}),
                {
                    {"zone 2", {"", "", "", {}, {}, {2, 1, 2, 0}}, true},
                    {"a point in zone 2", {"", "", "", {}, {}, {2, 320, 100, 1}}, true},
                    {"zone 3", {"", "", "", {}, {}, {3, 320, 100, 0}}, false},
                });
  // A pattern with a point matches only that point, not its boss node.
  ExpectMatches(MakeCondition({"INCLUDE \"2:320/100.5\" DEST"}),
                {
                    {"that point", {"", "", "", {}, {}, {}, {2, 320, 100, 5}}, true},
                    {"the boss node", {"", "", "", {}, {}, {}, {2, 320, 100, 0}}, false},
                });
}

TEST_F(ConditionTest, QuotedPercentage) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;  // as held, CR included
    int percent;
  };
  // The tear line is not counted, so 2 quoted lines of 3 give 66, truncated from 66.67. A '>' in
  // the first four positions marks a quote, but at position five it does not. Empty paragraphs and
  // empty lines are left out of the total.
  const Case cases[] = {
      {"two quoted, a tear line", {"> a\r", "> b\r", "own\r", "--- tear\r"}, 66},
      {"'>' at positions 1 to 4", {">\r", "x>\r", "AB> x\r", "   >x\r"}, 100},
      {"'>' at position 5", {"    >x\r", "> y\r"}, 50},
      {"a line cut without CR", {"> a", "b\r"}, 50},
      {"empty paragraphs and lines", {"> a\r", "\r", "", "b\r"}, 50},
      {"trailer lines",
       {"> a\r", "b\r", "SEEN-BY: 320/100\r", " * Origin: x\r", "\x01PATH: 320/100\r"},
       50},
      // Trailer lines are left out of the total; they do not count as quoted
      // either, or the share would pass 100.
      {"quote sign in trailer lines", {"---> x\r", " * > y\r", "own\r"}, 0},
      {"no body", {}, 0},
      {"only trailer lines", {"---\r", "\r"}, 0},
  };
  for (const Case& c : cases) {
    Message message;
    message.lines = c.lines;
    EXPECT_EQ(QuotedPercentage(message), c.percent) << c.what;
  }
}

TEST_F(ConditionTest, QuotedPercentageRanges) {
  struct Case {
    const char* range;
    int percent;
    bool matches;
  };
  // The ranges are tested on both sides of each bound: 50 and 51 for ">50", 9 and 10 for "<10",
  // and 19, 20, 40 and 41 for "20-40".
  const Case cases[] = {
      {">50", 50, false},  {">50", 51, true},    {">50", 100, true},   {"<10", 0, true},
      {"<10", 9, true},    {"<10", 10, false},   {"20-40", 19, false}, {"20-40", 20, true},
      {"20-40", 40, true}, {"20-40", 41, false},
  };
  for (const Case& c : cases) {
    Condition condition = MakeCondition({std::string("INCLUDE \"") + c.range + "\" QUOTEPCT"});
    Message message = QuotedMessage(c.percent);
    EXPECT_EQ(Matches(condition, message), c.matches) << c.range << " " << c.percent;
  }
  Condition condition = MakeCondition({"INCLUDE \"60-70\" QUOTEPCT"});
  // This body gives 66 percent, as traced above, which lies in 60..70.
  Message message = BodyMessage({"> a", "> b", "own", "--- tear"});
  EXPECT_TRUE(Matches(condition, message));
}

TEST_F(ConditionTest, DebugKludges) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool add_debug_kludges;
    MessageFields message;
    std::vector<std::string> kludges;  // afterwards
  };
  const Case cases[] = {
      {"A then AND B",
       {"INCLUDE \"alpha\"", "INCLUDE AND \"beta\""},
       true,
       {"", "", "alpha", {"beta"}},
       {"KWRD: ALPHA, BETA"}},
      // An OR term after the result holds is skipped: it adds nothing.
      {"OR after a match",
       {"INCLUDE \"alpha\"", "INCLUDE \"beta\""},
       true,
       {"", "", "alpha", {"beta"}},
       {"KWRD: ALPHA"}},
      {"appended to an earlier value, moved to the end",
       {"INCLUDE \"Beta\" CASE"},
       true,
       {"", "", "Beta", {}, {"KWRD: OLD", "PID: x"}},
       {"PID: x", "KWRD: OLD, Beta"}},
      {"quoted percentage",
       {"INCLUDE \"50-100\" QUOTEPCT"},
       true,
       {"", "", "", {"> a", "> b", "own", "--- tear"}},
       {"QUOTE%: 66"}},
      {"switched off", {"INCLUDE \"alpha\""}, false, {"", "", "alpha"}, {}},
      // XOR of two findings turns the result false: the second adds nothing.
      {"only while the result holds",
       {"INCLUDE \"alpha\"", "INCLUDE XOR \"beta\"", "EXCLUDE \"gamma\""},
       true,
       {"", "", "alpha beta gamma"},
       {"KWRD: ALPHA"}},
  };
  for (const Case& c : cases) {
    // The setting is applied per case, since one case switches debug kludges off.
    g.settings.add_debug_kludges = c.add_debug_kludges;
    Condition condition = MakeCondition(c.lines);
    Message message = MakeMessage(c.message);
    Matches(condition, message);
    // Matched texts are listed comma-separated in a KWRD kludge, in stored form: folded unless
    // CASE is given. An existing KWRD is extended and moved to the end. A percentage term adds
    // QUOTE% instead.
    EXPECT_EQ(message.kludges, c.kludges) << c.what;
  }
}

TEST_F(ConditionTest, DumpListsOneLinePerTerm) {
  struct Case {
    std::string line;
    std::string description;
  };
  // ALL is described as "From To Subject Text". The text appears as stored, and QUOTEPCT shows its
  // inclusive range.
  const Case cases[] = {
      {"INCLUDE \"ftp\"", " .Include Or From To Subject Text \"FTP\""},
      {"INCLUDE AND NOT EXACT CASE \"Re: x\" SUBJECT KLUDGES",
       " .Include And Not Exact CaseSens Subject Kludges \"Re: x\""},
      {"INCLUDE XOR \"2:320/100\" ORIGIN DEST", " .Include XOr Origin Dest \"2:320/100\""},
      {"EXCLUDE \">50\" QUOTEPCT", " .Exclude Or 51<=QuotePct<=100"},
  };
  std::vector<std::string> lines;
  for (const Case& c : cases) {
    lines.push_back(c.line);
    Condition condition = MakeCondition({c.line});
    EXPECT_EQ(DescribeTerm(*condition.At(0)), c.description) << c.line;
  }

  // StartUp is given the program path, and the log is read from the program directory after the
  // run ends.
  program_.Write("morvex.Cfg", "");  // the log lies beside the configuration
  ASSERT_EQ(StartUp({program_ / "morvex"}), 0);
  DumpCondition(MakeCondition(lines));
  // The log is read only after EndOfRun.
  EndOfRun();
  const std::string log = program_.Read("morvex.Log");
  std::size_t at = 0;
  for (const Case& c : cases) {
    // Each search starts where the previous one was found, so the lines must appear in case order.
    at = log.find(c.description + "\n", at);
    EXPECT_NE(at, std::string::npos) << c.description << "\n" << log;
  }
}

}  // namespace
}  // namespace morvex
