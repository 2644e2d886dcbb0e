// A clean program-wide state for tests of the log and the message lookup, put
// back as it was afterwards: `g`, the open message file, the log, the console
// (captured), the current directory (a fresh empty one) and the locale, PATH
// and MORVEX_CFG variables (LC_ALL=C.CP850: the console shows the texts' code
// page 850 bytes unchanged; PATH and MORVEX_CFG unset).
#ifndef MORVEX_TESTS_CONFIG_RUN_STATE_GUARD_H_
#define MORVEX_TESTS_CONFIG_RUN_STATE_GUARD_H_

#include <map>
#include <optional>
#include <string>

#include "config/log.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {

class RunStateGuard {
 public:
  RunStateGuard();
  ~RunStateGuard();
  RunStateGuard(const RunStateGuard&) = delete;
  RunStateGuard& operator=(const RunStateGuard&) = delete;

  // Sets (or, with nullopt, removes) an environment variable until the end.
  void SetEnv(const std::string& name, const std::optional<std::string>& value);

  // What reached standard output and standard error.
  ConsoleCapture console;
  // The current directory during the test, empty at the start.
  TempDir cwd;

 private:
  std::string saved_cwd_;
  std::map<std::string, std::optional<std::string>> saved_env_;
};

}  // namespace morvex::testing

#endif  // MORVEX_TESTS_CONFIG_RUN_STATE_GUARD_H_
