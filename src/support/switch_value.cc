/*
 * Parses value-carrying switches of the form "-KEY=value" or "/KEY=value"; LastSwitchValue scans
 * every argument after argument 0, and a later match overrides an earlier one.
 */
#include "support/switch_value.h"

#include "support/text.h"

namespace morvex {
namespace {

// The value of `argument` when it is the switch `key`.
bool SwitchValue(const std::string& argument, std::string_view key, std::string* value) {
  if (argument.size() < 1 + key.size() || (argument[0] != '-' && argument[0] != '/')) return false;
  // Only the argument is upper-cased, so `key` must already be upper-case: "-cfg=a.ini" with
  // "CFG=" gives "a.ini".
  if (UpperCase(std::string_view(argument).substr(1, key.size())) != key) return false;
  *value = argument.substr(1 + key.size());
  return true;
}

}  // namespace

std::optional<std::string> LastSwitchValue(const std::vector<std::string>& args,
                                           std::string_view key) {
  std::optional<std::string> found;
  std::string value;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (SwitchValue(args[i], key, &value)) found = value;
  }
  return found;
}

}  // namespace morvex
