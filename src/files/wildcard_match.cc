#include "files/wildcard_match.h"

#include <string>

#include "support/text.h"

namespace morvex {

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  return WildcardMatchFolded(UpperCase(pattern), UpperCase(name));
}

bool WildcardMatchFolded(std::string_view pattern, std::string_view name) {
  std::size_t star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == name;
  // The text before the first '*' must begin the name.
  if (!name.starts_with(pattern.substr(0, star))) return false;
  name.remove_prefix(star);
  pattern.remove_prefix(star);
  // Each piece between two '*' is matched at its first occurrence: taking
  // the earliest place never loses a match that a later place would give,
  // so there is no backtracking. The last piece must end the name.
  for (;;) {
    pattern.remove_prefix(1);  // the '*'
    star = pattern.find('*');
    if (star == std::string_view::npos) return name.ends_with(pattern);
    const std::string_view piece = pattern.substr(0, star);
    if (!piece.empty()) {  // "**" is one '*'
      const std::size_t at = name.find(piece);
      if (at == std::string_view::npos) return false;
      name.remove_prefix(at + piece.size());
    }
    pattern.remove_prefix(star);
  }
}

}  // namespace morvex
