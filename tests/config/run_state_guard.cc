#include "config/run_state_guard.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "config/globals.h"
#include "config/message_catalog.h"

namespace morvex::testing {
namespace {

void ResetProgramState() {
  ResetLogForTest();
  CloseMessageFile();
  g = Globals{};
}

}  // namespace

RunStateGuard::RunStateGuard() {
  saved_cwd_ = std::filesystem::current_path().string();
  std::filesystem::current_path(cwd.path());
  for (const char* name :
       {"LC_ALL", "LANG", "LC_MESSAGES", "LC_CTYPE", "LC_TIME", "PATH", "MORVEX_CFG"}) {
    SetEnv(name, std::nullopt);
  }
  // A locale that is not installed: its name gives the console's character
  // set, here the texts' own code page 850, so the captured console holds the
  // very bytes of the texts.
  SetEnv("LC_ALL", "C.CP850");
  ResetProgramState();
  CaptureConsoleForTest(&console);
}

RunStateGuard::~RunStateGuard() {
  CaptureConsoleForTest(nullptr);
  ResetProgramState();
  for (const auto& [name, value] : saved_env_) {
    if (value.has_value()) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  std::filesystem::current_path(saved_cwd_);
}

void RunStateGuard::SetEnv(const std::string& name, const std::optional<std::string>& value) {
  if (saved_env_.find(name) == saved_env_.end()) {
    const char* old = getenv(name.c_str());
    saved_env_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  if (value.has_value()) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace morvex::testing
