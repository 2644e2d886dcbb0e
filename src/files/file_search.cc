/*
 * Matches file-list entries against a parsed search request. EntryMatches folds the entry name to
 * upper case once, then folds the terms into a result that starts at false, one term at a time.
 * Name terms use a wildcard match and description terms a substring search over each upper-cased
 * description line. SelectMatches runs this over a whole list and keeps pointers to the entries it
 * selects, in the list's order.
 */
#include "files/file_search.h"

#include <string>
#include <string_view>

#include "files/wildcard_match.h"
#include "support/text.h"

namespace morvex {
namespace {

// The empty pattern is rejected first because find with an empty pattern would succeed on any
// line.
bool DescriptionHolds(const FileEntry& entry, std::string_view pattern) {
  if (pattern.empty()) return false;
  for (int i = 0; i < entry.description.Count(); ++i) {
    if (UpperCase(entry.description.At(i)).find(pattern) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

bool EntryMatches(const FileEntry& entry, const SearchRequest& request) {
  const std::string name = UpperCase(entry.name);
  bool result = false;
  for (const SearchTerm& term : request.terms) {
    // A term that cannot change the result is not evaluated.
    if ((term.op == SearchOperator::kAnd && !result) ||
        (term.op == SearchOperator::kOr && result)) {
      continue;
    }
    // Patterns are upper case already (SearchTerm): only the entry is folded.
    const bool value = term.kind == SearchKind::kNamePattern
                           ? WildcardMatchFolded(term.pattern, name)
                           : DescriptionHolds(entry, term.pattern);
    switch (term.op) {
      case SearchOperator::kOr:
        result = result || value;
        break;
      case SearchOperator::kAnd:
        result = result && value;
        break;
      case SearchOperator::kXor:
        result = result != value;
        break;
    }
  }
  return result;
}

Collection<const FileEntry> SelectMatches(const FileList& list, const SearchRequest& request) {
  // The collection refers only, so the entries stay the list's: it must not outlive the list,
  // which SearchArea keeps open while it uses them.
  Collection<const FileEntry> matches(10, 10, Ownership::kRefersOnly);
  for (int i = 0; i < list.Count(); ++i) {
    const FileEntry* entry = list.At(i);
    if (EntryMatches(*entry, request)) matches.Insert(entry);
  }
  return matches;
}

}  // namespace morvex
