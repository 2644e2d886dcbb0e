// Command-line switches that carry a value: "-KEY=value" or "/KEY=value".
#ifndef MORVEX_SUPPORT_SWITCH_VALUE_H_
#define MORVEX_SUPPORT_SWITCH_VALUE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvex {

// The value of the last switch `key` among the arguments after argument 0.
// `key` is the upper-case name with its '=' ("CFG=", "LOG="); the name is
// compared without regard to case. Empty when no argument is such a switch.
std::optional<std::string> LastSwitchValue(const std::vector<std::string>& args,
                                           std::string_view key);

}  // namespace morvex

#endif  // MORVEX_SUPPORT_SWITCH_VALUE_H_
