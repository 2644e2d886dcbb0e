#include "driver/command_line.h"

#include <optional>

#include "config/log.h"
#include "config/message_catalog.h"
#include "platform/process_settings.h"
#include "support/switch_value.h"
#include "support/text.h"

namespace morvex {
namespace {

bool IsSwitchPrefix(char c) { return c == '-' || c == '/'; }

// The switch carries a value after these four characters ("LOG=", "CFG=").
bool HasValuePrefix(std::string_view upper_switch, std::string_view prefix) {
  return upper_switch.substr(0, prefix.size()) == prefix;
}

}  // namespace

SwitchKind ApplySwitch(std::string_view upper_argument, Settings* settings) {
  if (upper_argument.empty() || !IsSwitchPrefix(upper_argument[0])) {
    return SwitchKind::kNotASwitch;
  }
  std::string_view name = upper_argument.substr(1);
  struct FlagSwitch {
    std::string_view name;
    bool Settings::*flag;
  };
  static constexpr FlagSwitch kFlagSwitches[] = {
      {"RESCAN", &Settings::rescan},         {"DEBUG", &Settings::debug},
      {"INITPTR", &Settings::init_ptr},      {"NOFILEFLT", &Settings::no_file_flt},
      {"NOMSGFLT", &Settings::no_msg_flt},   {"NOSOUPIN", &Settings::no_soup_in},
      {"NOSOUPOUT", &Settings::no_soup_out},
  };
  for (const FlagSwitch& flag_switch : kFlagSwitches) {
    if (name == flag_switch.name) {
      settings->*flag_switch.flag = true;
      return SwitchKind::kAccepted;
    }
  }
  if (name == "IDLE") return SwitchKind::kIdle;
  if (HasValuePrefix(name, "LOG=") || HasValuePrefix(name, "CFG=")) return SwitchKind::kAccepted;
  if (name == "?" || name == "H" || name == "HELP") return SwitchKind::kHelp;
  return SwitchKind::kUnknown;
}

void ProcessCommandLine(const std::vector<std::string>& args, Settings* settings) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string argument = UpperCase(args[i]);
    switch (ApplySwitch(argument, settings)) {
      case SwitchKind::kAccepted:
        break;
      case SwitchKind::kIdle:
        platform::SetIdlePriority();  // best effort: a refusal changes nothing else
        break;
      case SwitchKind::kHelp:
        FatalError(MessageText(kMsgCommandLine), MessageText(kMsgHelp));
      case SwitchKind::kNotASwitch:
        FatalError(MessageText(kMsgCommandLine), MessageText(kMsgNotASwitch, argument));
      case SwitchKind::kUnknown:
        FatalError(MessageText(kMsgCommandLine),
                   MessageText(kMsgUnknownSwitch, argument.substr(1)));
    }
  }
}

std::string ConfigFileName(const std::vector<std::string>& args) {
  if (std::optional<std::string> name = LastSwitchValue(args, "CFG=")) return *name;
  PathParts program = SplitPath(args.empty() ? std::string("morvex") : args[0]);
  return program.directory + program.name + ".Cfg";
}

}  // namespace morvex
