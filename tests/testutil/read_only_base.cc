/*
 * Provides the read-only set-up shared by the base tests and checks that each change call on such
 * a base is refused with the read-only error.
 */
#include "testutil/read_only_base.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace morvex::testing {

BaseOptions ReadOnlyOptions() {
  BaseOptions options;
  options.read_only = true;
  return options;
}

::testing::AssertionResult RefusesEveryChange(MessageBase& base) {
  Message message;
  const std::vector<std::pair<std::string, std::function<bool()>>> changes = {
      {"WriteMessage", [&] { return base.WriteMessage(message); }},
      {"ChangeAttributes", [&] { return base.ChangeAttributes(1, 0, kAttrRead) != -1; }},
      {"DeleteMessage", [&] { return base.DeleteMessage(1); }},
      {"SetLastRead", [&] { return base.SetLastRead(0, 1); }},
  };
  // The changes run in order, and the check stops at the first that succeeds or fails for another
  // reason, naming that call.
  for (const auto& [name, change] : changes) {
    if (change()) return ::testing::AssertionFailure() << name << " succeeded";
    if (base.LastError() != BaseError::kReadOnly) {
      return ::testing::AssertionFailure() << name << " failed with " << base.LastError();
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace morvex::testing
