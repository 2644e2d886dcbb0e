/*
 * Turns a request subject into SearchTerms, taking an optional operator word and then one token
 * off the folded text per round while counting significant characters over every token;
 * DescribeRequest turns the terms back into catalog messages.
 */
#include "files/search_request.h"

#include "config/message_catalog.h"
#include "support/text.h"
#include "support/tokens.h"

namespace morvex {
namespace {

bool IsSignificant(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

int CountSignificant(std::string_view token) {
  int count = 0;
  for (char c : token) count += IsSignificant(c) ? 1 : 0;
  return count;
}

// Takes a leading operator word, followed by a blank, off *text.
SearchOperator TakeOperator(std::string* text) {
  SearchOperator op;
  // The blank in each probe keeps a word such as "ORDERS", or a bare "AND" at the end, from being
  // read as an operator; with no operator nothing is taken and the term is an OR.
  if (text->starts_with("AND ")) {
    op = SearchOperator::kAnd;
  } else if (text->starts_with("XOR ")) {
    op = SearchOperator::kXor;
  } else if (text->starts_with("OR ")) {
    op = SearchOperator::kOr;
  } else {
    return SearchOperator::kOr;
  }
  NextToken(text, ' ');
  return op;
}

// Takes the term's token off *text and says what kind of term it is.
std::string TakeToken(std::string* text, SearchKind* kind) {
  if (text->starts_with('"')) {
    *kind = SearchKind::kDescription;
    return NextQuotedToken(text, ' ');
  }
  if (text->starts_with('/')) {
    *kind = SearchKind::kDescription;
    text->erase(0, 1);
    // The slash is dropped first, so "/MODEM" looks for "MODEM".
    return NextQuotedToken(text, ' ');
  }
  *kind = SearchKind::kNamePattern;
  std::string word = NextToken(text, ' ');
  if (word.find('.') == std::string::npos && !word.ends_with('*')) word += '*';
  return word;
}

std::string OperatorText(SearchOperator op) {
  switch (op) {
    case SearchOperator::kAnd:
      return MessageText(kMsgRequestAnd);
    case SearchOperator::kXor:
      return MessageText(kMsgRequestXor);
    case SearchOperator::kOr:
      break;
  }
  return MessageText(kMsgRequestOr);
}

}  // namespace

std::optional<SearchRequest> ParseSearchRequest(std::string_view text) {
  // Leading blanks would make an empty first word, that is the pattern "*",
  // which matches every file.
  std::string rest = TrimBlanks(UpperCase(ShortString(text)));
  SearchRequest request;
  int significant = 0;
  while (!rest.empty()) {
    SearchTerm term;
    term.op = TakeOperator(&rest);
    std::string token = TakeToken(&rest, &term.kind);
    // Counted on the whole token before the cut to kSearchPatternMax; the appended '*' adds
    // nothing, so "ZIP OR *.ZIP" counts 3 + 3 = 6.
    significant += CountSignificant(token);
    term.pattern = ShortString(token, kSearchPatternMax);
    request.terms.push_back(std::move(term));
  }
  // A text of blanks trims to nothing, never enters the loop and is refused here with a count of
  // 0.
  if (significant < kSignificantMin) return std::nullopt;
  return request;
}

std::string DescribeRequest(const SearchRequest& request) {
  std::string text;
  bool first = true;
  for (const SearchTerm& term : request.terms) {
    // The first term's operator is never shown, even when it is AND; TrimBlanks removes the two
    // blanks this leaves in front.
    AppendShort(&text, " ");
    if (!first) AppendShort(&text, OperatorText(term.op));
    AppendShort(&text, " ");
    AppendShort(&text, term.kind == SearchKind::kNamePattern
                           ? MessageText(kMsgRequestName, Params({term.pattern}))
                           : MessageText(kMsgRequestDescription, Params({term.pattern})));
    first = false;
  }
  return TrimBlanks(text);
}

}  // namespace morvex
