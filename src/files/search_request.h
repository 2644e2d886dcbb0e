// File requests: the subject line of a request message, such as
// "ZIPS*.ZIP OR /modem AND \"fast transfer\"", turned into search terms and
// rendered back as text for the answer.
//
// Grammar (after folding the whole text to upper case and trimming it):
//   request  := term { term }
//   term     := [ ("AND" | "XOR" | "OR") blank ] ( quoted | "/" word | word )
// A term without an operator word is an OR. A quoted text ("fast transfer")
// or a word after "/" is looked for in the descriptions; any other word is a
// file-name pattern (files/wildcard_match.h), to which "*" is appended when
// it has no "." and does not end in "*" ("ZIPS" finds ZIPS10.ARJ). An
// operator word at the very end, without a blank after it, is an ordinary
// word. Terms combine left to right without precedence: A AND B OR C is
// ((false OR A) AND B) OR C.
//
// A request must hold at least four significant characters (letters A to Z,
// digits, '_' and '-', counted over every term) so that a remote user cannot
// ask for every file with "*" or "*.ZIP".
#ifndef MORVEX_FILES_SEARCH_REQUEST_H_
#define MORVEX_FILES_SEARCH_REQUEST_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvex {

// Patterns are cut to this many characters.
inline constexpr std::size_t kSearchPatternMax = 80;
// Fewer significant characters make a request too vague to answer.
inline constexpr int kSignificantMin = 4;

enum class SearchOperator { kOr = 0, kAnd = 1, kXor = 2 };
enum class SearchKind { kNamePattern = 0, kDescription = 1 };

struct SearchTerm {
  SearchOperator op = SearchOperator::kOr;
  SearchKind kind = SearchKind::kNamePattern;
  std::string pattern;  // upper case, at most 80 characters
};

// The terms in the order written.
struct SearchRequest {
  std::vector<SearchTerm> terms;
};

// Parses a request text (at most its first 255 characters; blanks around it
// do not count). Empty when the request is too vague: fewer than four
// significant characters, which includes an empty text.
std::optional<SearchRequest> ParseSearchRequest(std::string_view text);

// The request as text for the answer (template variable AfxRequest): per
// term its operator (messages 161 OR, 162 AND, 163 XOR; none for the first
// term) and message 158 (name pattern) or 159 (description), %1 the
// pattern; at most 255 characters.
std::string DescribeRequest(const SearchRequest& request);

}  // namespace morvex

#endif  // MORVEX_FILES_SEARCH_REQUEST_H_
