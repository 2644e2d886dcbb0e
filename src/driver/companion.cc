#include "driver/companion.h"

#include <exception>

#include "config/config_reader.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "driver/config_hooks.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/locale.h"
#include "support/exit_status.h"
#include "support/switch_value.h"
#include "support/text.h"

namespace morvex {

CompanionSession::CompanionSession(const std::vector<std::string>& args) : args_(args) {
  g.args = args;
  platform::CountryInfo country;
  ApplyCountry(platform::QueryCountry(&country) ? &country : nullptr);
}

CompanionSession::~CompanionSession() { lists_.reset(); }

void CompanionSession::ReadConfiguration() {
  const std::string name = CompanionConfigFile(args_);
  g.program_dir = SplitPath(name).directory;
  lists_.emplace();
  ReadConfig(name, ProgramConfigHooks());
  lists_->CreateTemplateVariableList();
}

Area& CompanionSession::ConfiguredArea(const std::string& tag) {
  Area* area = g.area_list != nullptr ? g.area_list->Find(tag) : nullptr;
  if (area == nullptr) {
    FatalError(MessageText(kMsgCommandLine), MessageText(kMsgUnknownMessageArea, tag));
  }
  return *area;
}

int CompanionMain(std::string_view name, int argc, char** argv,
                  const std::function<int(const std::vector<std::string>&)>& run) {
  try {
    return run(std::vector<std::string>(argv, argv + argc));
  } catch (const RunEnd& end) {
    return end.exit_code;
  } catch (const std::exception& fault) {
    CompanionError(name, std::string("unexpected fault: ") + fault.what());
    return kExitUnexpected;
  }
}

bool IsConfigSwitch(std::string_view argument) {
  const std::string upper = UpperCase(argument.substr(0, 5));
  return upper == "-CFG=" || upper == "/CFG=";
}

void CompanionError(std::string_view name, std::string_view text) {
  platform::WriteStderr(ForTerminal(std::string(name) + ": " + std::string(text) + "\n"));
}

std::string CompanionConfigFile(const std::vector<std::string>& args) {
  if (std::optional<std::string> name = LastSwitchValue(args, "CFG=")) return *name;
  if (std::optional<std::string> name = platform::GetEnvironmentVariable("MORVEX_CFG");
      name && !name->empty()) {
    return *name;
  }
  return SplitPath(args.empty() ? std::string() : args[0]).directory + "morvex.Cfg";
}

std::string ForTerminal(std::string_view utf8) {
  if (platform::LocaleUsesUtf8()) return std::string(utf8);
  return platform::Utf8ToCp850(utf8);
}

}  // namespace morvex
