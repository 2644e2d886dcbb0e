// The condition of a message filter: the INCLUDE and EXCLUDE terms of its
// block, in the order of their lines (filters/condition_term.h).
//
// It is no expression with brackets but a list evaluated from first to last
// against a running result that starts false:
//  - an INCLUDE term folds its finding into the result with OR, AND or XOR;
//  - an EXCLUDE term turns the result false when it finds, else leaves it;
//  - an INCLUDE OR term is skipped while the result is true, an AND term
//    while it is false (and an EXCLUDE term, which could change nothing).
// So the order of the lines is part of the meaning: an EXCLUDE line vetoes
// what the lines before it accepted, and a later INCLUDE line can accept the
// message again. An empty condition holds for no message.
#ifndef MORVEX_FILTERS_CONDITION_H_
#define MORVEX_FILTERS_CONDITION_H_

#include "filters/condition_term.h"
#include "msgbase/message.h"
#include "support/collection.h"

namespace morvex {

// The terms in line order; owns them.
class Condition : public Collection<ConditionTerm> {
 public:
  Condition() : Collection<ConditionTerm>(8, 8) {}
};

// Whether the condition holds for the message. A term finds when any of its
// fields meets its text (filters/condition_term.h, TextMatches): FROM, TO and
// SUBJECT the header names and subject (an empty one never matches), KLUDGES
// every kludge line, MESSAGE every body line (without the CR that ends a
// paragraph); when ORIGIN or DEST fits its address pattern; when the quoted
// percentage (QuotedPercentage) lies in the QUOTEPCT range. NOT inverts the
// finding.
//
// With ADDDEBUGKLUDGES on, every INCLUDE term that finds and leaves the
// result true marks the message: a QUOTEPCT term sets the kludge "QUOTE%:" to
// the percentage, any other appends its text to the kludge "KWRD:" (joined
// by ", ").
//
// Cost: one pass over each searched field per term evaluated, folding on the
// fly; nothing is allocated unless a debugging kludge is written.
bool Matches(const Condition& condition, Message& message);

// How much of the body is quoted, in percent (0 to 100). Every body line
// counts, except empty lines, lines made of a single CR and the trailer lines
// of an echomail body (SEEN-BY, origin, tear line, ^APATH, see
// IsTrailerLine); a counted line is quoted when its first ">" is one of its
// first four characters. 0 when no line counts.
int QuotedPercentage(const Message& message);

// Logs one line per term (DescribeTerm), for the DEBUG listing of a filter.
void DumpCondition(const Condition& condition);

}  // namespace morvex

#endif  // MORVEX_FILTERS_CONDITION_H_
