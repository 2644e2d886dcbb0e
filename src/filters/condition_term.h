// One term of a message filter's condition: the text of one INCLUDE or
// EXCLUDE line of a filter block, such as
//
//     INCLUDE "ftp" SUBJECT
//     INCLUDE AND "2:320/100" ORIGIN
//     EXCLUDE ">50" QUOTEPCT
//
// A term looks for its text in chosen fields of a message, compares the
// message's origin or destination address with a pattern, or measures how
// much of the body is quoted. How the terms of a condition combine is in
// filters/condition.h.
#ifndef MORVEX_FILTERS_CONDITION_TERM_H_
#define MORVEX_FILTERS_CONDITION_TERM_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/fido_address.h"

namespace morvex {

// How an INCLUDE term folds its finding into the running result.
enum class TermOperator : uint32_t { kOr = 0, kAnd = 1, kXor = 2 };

// The keywords of a term, as bits of ConditionTerm::flags.
enum ConditionFlag : uint32_t {
  kTermNot = 0x1,           // NOT: invert the finding
  kTermExact = 0x2,         // EXACT: the whole field must equal the text
  kTermCase = 0x4,          // CASE: letters compared with their case
  kTermFrom = 0x100,        // FROM: sender name
  kTermTo = 0x200,          // TO: recipient name
  kTermSubject = 0x400,     // SUBJECT
  kTermHeader = 0x700,      // HEADER: FROM, TO and SUBJECT
  kTermKludges = 0x1000,    // KLUDGES: every kludge line
  kTermMessage = 0x2000,    // MESSAGE: every body line
  kTermAll = 0x2700,        // ALL: HEADER and MESSAGE (not the kludges)
  kTermOrigin = 0x10000,    // ORIGIN: origin address against the pattern
  kTermDest = 0x20000,      // DEST: destination address against the pattern
  kTermQuotePct = 0x40000,  // QUOTEPCT: quoted percentage within the range
};

// The fields a term can search for its text.
inline constexpr uint32_t kTermTextFields = kTermAll | kTermKludges;

struct ConditionTerm {
  bool include = true;                  // INCLUDE (true) or EXCLUDE line
  TermOperator op = TermOperator::kOr;  // OR, AND or XOR
  uint32_t flags = 0;                   // ConditionFlag bits
  // The search text, never empty; upper case (code page 850 folding) unless
  // kTermCase is set.
  std::string text;
  // The pattern of an ORIGIN or DEST term; a zero part matches any value.
  FidoAddress address;
  // The QUOTEPCT range, both bounds inclusive.
  int32_t min_percent = 0;
  int32_t max_percent = 0;
  // For a search without CASE and EXACT, filled by ParseTerm: how far the
  // search may move on when the folded field character under the text's
  // last character is c (skip[c]; Horspool's rule). All zero: not filled,
  // and the search tries every position.
  std::array<uint8_t, 256> skip{};
};

// Reads the text of one INCLUDE (`include` true) or EXCLUDE line. Tokens are
// separated by blanks: one that begins with a double quote is the search text
// (a later one replaces it); every other must be a keyword of ConditionFlag
// or OR, AND, XOR (any case; the last operator counts). A term without any
// of FROM, TO, SUBJECT, MESSAGE, ORIGIN, DEST and QUOTEPCT searches ALL
// (and, with KLUDGES, the kludge lines as well).
//
// Every error is fatal under g.config_location: 28 an unknown word, 29 no
// search text, 30 EXCLUDE with AND or XOR, 180 QUOTEPCT with another field,
// 181 a QUOTEPCT bound that is not a decimal number, 212 an ORIGIN or DEST
// pattern that is not zone:net/node or zone:net/node.point in decimal.
//
// The QUOTEPCT text gives the range: ">n" is n + 1 to 100, "<n" is 0 to
// n - 1, "a-b" is a to b.
std::unique_ptr<ConditionTerm> ParseTerm(bool include, std::string_view text);

// Whether `field` meets the term's text in the term's comparison mode:
// EXACT and CASE: equal byte for byte; EXACT: equal after folding the field;
// CASE: the text occurs in the field; neither: it occurs in the folded field.
// Folds on the fly; an empty field never matches. The folded search of a
// term read by ParseTerm looks at about one field character in every
// text-length characters of ordinary text (its skip table).
bool TextMatches(const ConditionTerm& term, std::string_view field);

// Whether `address` fits the term's pattern: each of zone, net, node and
// point is zero in the pattern or equal.
bool AddressMatches(const FidoAddress& pattern, const FidoAddress& address);

// The debug description of a term, one log line: " .Include Or Subject
// \"FTP\"" or " .Exclude Or 51<=QuotePct<=100".
std::string DescribeTerm(const ConditionTerm& term);

// Every word a term may hold besides its text: the operators, then the
// keywords of ConditionFlag.
std::vector<std::string_view> TermWords();

}  // namespace morvex

#endif  // MORVEX_FILTERS_CONDITION_TERM_H_
