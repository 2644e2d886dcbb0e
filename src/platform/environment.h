// The program's own environment variables.
#ifndef MORVEX_PLATFORM_ENVIRONMENT_H_
#define MORVEX_PLATFORM_ENVIRONMENT_H_

#include <optional>
#include <string>
#include <vector>

namespace morvex::platform {

// The value of a variable (names are case-sensitive on Linux); nothing when
// it is not set. A variable set to the empty text gives an empty string.
std::optional<std::string> GetEnvironmentVariable(const std::string& name);

// The whole environment the program was started with (as changed since), as
// "NAME=value" entries in their order, unchanged.
std::vector<std::string> InheritedEnvironment();

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_ENVIRONMENT_H_
