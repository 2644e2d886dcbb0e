/*
 * Works out where a run's files lie: the directory of the program file, the configuration name
 * chosen from the last -CFG= switch, then MORVEX_CFG, then a default beside the program, and names
 * resolved against g.program_dir. ChooseConfigFile only picks a name; RequireConfigFile is the
 * separate check that ends the run with a fatal report when that file is missing.
 */
#include "config/program_dir.h"

#include <optional>

#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/system_error.h"
#include "support/switch_value.h"
#include "support/text.h"

namespace morvex {
namespace {

// `name` made absolute against the current directory.
std::string Absolute(std::string name) {
  // Empty and absolute names come back unchanged; leading "./" pairs are dropped before the
  // current directory is put in front.
  if (name.empty() || name.front() == '/') return name;
  while (name.starts_with("./")) name.erase(0, 2);
  std::string current;
  // When the current directory cannot be read, the name stays relative, as ConfigChoice allows.
  if (platform::CurrentDirectory(&current) != platform::kOk) return name;
  return current + name;
}

}  // namespace

std::string ProgramFileDirectory(const std::vector<std::string>& args) {
  if (args.empty()) return std::string();
  // Argument 0 with a '/' was typed as a path, so its own directory part is used and made
  // absolute.
  if (args[0].find('/') != std::string::npos) {
    return Absolute(SplitPath(args[0]).directory);
  }
  // A bare name was found along PATH, so the running program file's directory is asked for
  // instead.
  return SplitPath(platform::ExecutablePath()).directory;
}

ConfigChoice ChooseConfigFile(const std::vector<std::string>& args) {
  if (std::optional<std::string> name = LastSwitchValue(args, "CFG=")) {
    return {Absolute(*name), ConfigSource::kSwitch};
  }
  std::optional<std::string> variable = platform::GetEnvironmentVariable(kConfigVariable);
  if (variable.has_value() && !variable->empty()) {
    return {Absolute(*variable), ConfigSource::kEnvironment};
  }
  // With no arguments "morvex" stands in for argument 0, so the default name is
  // ProgramFileDirectory (then empty) followed by "morvex.Cfg".
  const PathParts program = SplitPath(args.empty() ? std::string("morvex") : args[0]);
  return {ProgramFileDirectory(args) + program.name + ".Cfg", ConfigSource::kBesideProgram};
}

void RequireConfigFile(const ConfigChoice& config) {
  if (platform::PathExists(config.name)) return;
  std::string source;
  switch (config.source) {
    case ConfigSource::kSwitch:
      source = MessageText(kMsgConfigNamedBySwitch);
      break;
    case ConfigSource::kEnvironment:
      source = MessageText(kMsgConfigNamedByVariable);
      break;
    case ConfigSource::kBesideProgram:
      source = MessageText(kMsgConfigBesideProgram);
      break;
  }
  // FatalError throws RunEnd, so nothing after it runs; the detail names the missing file and
  // which source named it.
  FatalError(MessageText(kMsgConfigurationFile),
             MessageText(kMsgNoConfigurationFile, Params({config.name, source})));
}

std::string ProgramDirOf(const std::string& config_name) {
  return SplitPath(config_name).directory;
}

std::string InProgramDir(std::string_view name) {
  if (name.empty() || name.front() == '/') return std::string(name);
  return g.program_dir + std::string(name);
}

}  // namespace morvex
