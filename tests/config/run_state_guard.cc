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
  saved_data_directory_ = SetDataDirectoryForTest("");
  for (const char* name : {"LC_ALL", "LANG", "LC_MESSAGES", "LC_CTYPE", "LC_TIME", "PATH"}) {
    SetEnv(name, std::nullopt);
  }
  SetEnv("LC_ALL", "C");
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
  SetDataDirectoryForTest(saved_data_directory_);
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
