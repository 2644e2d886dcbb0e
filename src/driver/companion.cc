#include "driver/companion.h"

#include "config/config_reader.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "driver/config_hooks.h"
#include "platform/code_page.h"
#include "platform/environment.h"
#include "platform/locale.h"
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
