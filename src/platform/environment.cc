/*
 * Reads the process environment through the C library: getenv for one variable, and the environ
 * array for all of them.
 */
#include "platform/environment.h"

#include <stdlib.h>

extern char** environ;

namespace morvex::platform {

std::optional<std::string> GetEnvironmentVariable(const std::string& name) {
  const char* value = getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::vector<std::string> InheritedEnvironment() {
  std::vector<std::string> entries;
  // A null environ gives an empty list.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    entries.emplace_back(*entry);
  }
  return entries;
}

}  // namespace morvex::platform
