#include "driver/command_line.h"

#include "config/log.h"
#include "config/message_catalog.h"
#include "driver/banner.h"
#include "platform/process_settings.h"
#include "support/exit_status.h"
#include "support/text.h"

namespace morvex {
namespace {

bool IsSwitchPrefix(char c) { return c == '-' || c == '/'; }

// What a help or version switch asks for: on standard output and in the log,
// then the run ends well.
[[noreturn]] void Answer(const std::string& text) {
  PrintLine(text);
  LogLine(text);
  EndRun(kExitNormal);
}

// The switches that turn a setting on.
struct FlagSwitch {
  std::string_view name;
  bool Settings::*flag;
};
constexpr FlagSwitch kFlagSwitches[] = {
    {"RESCAN", &Settings::rescan},         {"DEBUG", &Settings::debug},
    {"INITPTR", &Settings::init_ptr},      {"NOFILEFLT", &Settings::no_file_flt},
    {"NOMSGFLT", &Settings::no_msg_flt},   {"NOSOUPIN", &Settings::no_soup_in},
    {"NOSOUPOUT", &Settings::no_soup_out}, {"CHECK", &Settings::check},
};
// The other switches: IDLE, the two with a value, the help and the version
// ("-HELP" and "-VERSION" are --help and --version).
constexpr std::string_view kIdleSwitch = "IDLE";
constexpr std::string_view kValueSwitches[] = {"LOG=", "CFG="};
constexpr std::string_view kHelpSwitches[] = {"?", "H", "HELP", "-HELP"};
constexpr std::string_view kVersionSwitches[] = {"V", "VERSION", "-VERSION"};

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
  for (const FlagSwitch& flag_switch : kFlagSwitches) {
    if (name == flag_switch.name) {
      settings->*flag_switch.flag = true;
      return SwitchKind::kAccepted;
    }
  }
  if (name == kIdleSwitch) return SwitchKind::kIdle;
  for (std::string_view prefix : kValueSwitches) {
    if (HasValuePrefix(name, prefix)) return SwitchKind::kAccepted;
  }
  for (std::string_view help : kHelpSwitches) {
    if (name == help) return SwitchKind::kHelp;
  }
  for (std::string_view version : kVersionSwitches) {
    if (name == version) return SwitchKind::kVersion;
  }
  return SwitchKind::kUnknown;
}

std::string HelpText() {
  return MessageText(kMsgHelp) + MessageText(kMsgHelpStages) + MessageText(kMsgHelpHelpAndVersion);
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
        Answer(HelpText());
      case SwitchKind::kVersion:
        Answer(VersionText());
      case SwitchKind::kNotASwitch:
        FatalError(MessageText(kMsgCommandLine), MessageText(kMsgNotASwitch, argument));
      case SwitchKind::kUnknown:
        FatalError(MessageText(kMsgCommandLine),
                   MessageText(kMsgUnknownSwitch, argument.substr(1)));
    }
  }
}

std::vector<std::string_view> SwitchNames() {
  std::vector<std::string_view> names;
  for (const FlagSwitch& flag_switch : kFlagSwitches) names.push_back(flag_switch.name);
  names.push_back(kIdleSwitch);
  for (std::string_view prefix : kValueSwitches) names.push_back(prefix);
  for (std::string_view help : kHelpSwitches) names.push_back(help);
  for (std::string_view version : kVersionSwitches) names.push_back(version);
  return names;
}

}  // namespace morvex
