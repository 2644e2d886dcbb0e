// The wildcard patterns of file requests.
#ifndef MORVEX_FILES_WILDCARD_MATCH_H_
#define MORVEX_FILES_WILDCARD_MATCH_H_

#include <string_view>

namespace morvex {

// True when `name` matches `pattern`, both folded with UpperCase. Only '*'
// is special: it stands for any run of characters, also none; '?' and every
// other character match only themselves. Two or more '*' in a row act as
// one. Time grows at most with the product of the two lengths.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// The same for a pattern and a name both folded already.
bool WildcardMatchFolded(std::string_view pattern, std::string_view name);

}  // namespace morvex

#endif  // MORVEX_FILES_WILDCARD_MATCH_H_
