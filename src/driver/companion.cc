/*
 * Gives the companion programs the start a run makes. The constructor records the arguments in g
 * and sets the country from the locale. ReadConfiguration finds and reads the configuration and
 * creates the lists, so it must come before ConfiguredArea, which looks an area up in g.area_list.
 * CompanionMain answers --help and --version itself, otherwise runs the companion's body, and
 * turns a RunEnd into its exit code and any other exception into kExitUnexpected.
 */
#include "driver/companion.h"

#include <exception>

#include "config/config_reader.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/program_dir.h"
#include "config/run_end.h"
#include "config/version.h"
#include "driver/config_hooks.h"
#include "platform/console.h"
#include "platform/locale.h"
#include "support/exit_status.h"
#include "support/text.h"

namespace morvex {

CompanionSession::CompanionSession(const std::vector<std::string>& args) : args_(args) {
  g.args = args;
  platform::CountryInfo country;
  // A failed locale query passes null instead of a country that was never filled in.
  ApplyCountry(platform::QueryCountry(&country) ? &country : nullptr);
}

CompanionSession::~CompanionSession() { lists_.reset(); }

void CompanionSession::ReadConfiguration() {
  // The lookup of a run started as "morvex" from the companion's directory:
  // the default is morvex.Cfg there, not one named after the companion.
  std::vector<std::string> lookup = args_;
  // Only argument 0 is replaced, so any -CFG= arguments still reach ChooseConfigFile; with no
  // arguments at all, this path becomes the only one.
  const std::string morvex = ProgramFileDirectory(args_) + "morvex";
  if (lookup.empty()) {
    lookup.push_back(morvex);
  } else {
    lookup[0] = morvex;
  }
  const ConfigChoice config = ChooseConfigFile(lookup);
  g.program_dir = ProgramDirOf(config.name);
  RequireConfigFile(config);
  // The lists are created just before the configuration is read, and the template variable list
  // only once reading has finished.
  lists_.emplace();
  ReadConfig(config.name, ProgramConfigHooks());
  lists_->CreateTemplateVariableList();
}

Area& CompanionSession::ConfiguredArea(const std::string& tag) {
  // With no area list, the lookup ends the program the same way an unknown tag does.
  Area* area = g.area_list != nullptr ? g.area_list->Find(tag) : nullptr;
  if (area == nullptr) {
    FatalError(MessageText(kMsgCommandLine), MessageText(kMsgUnknownMessageArea, tag));
  }
  return *area;
}

int CompanionMain(std::string_view name, std::string_view usage, int argc, char** argv,
                  const std::function<int(const std::vector<std::string>&)>& run) {
  const std::vector<std::string> args(argv, argv + argc);
  for (std::size_t i = 1; i < args.size(); ++i) {
    // These are compared exactly as given, not upper-cased, and they are found before run is
    // called wherever they stand on the line.
    if (args[i] == "--help" || args[i] == "-?") {
      platform::WriteStdout(usage);
      return kExitNormal;
    }
    if (args[i] == "--version") {
      platform::WriteStdout(std::string(name) + " " + MorvexVersion() + " (build " + BuildDate() +
                            ")\n");
      return kExitNormal;
    }
  }
  try {
    return run(args);
  } catch (const RunEnd& end) {
    return end.exit_code;
  } catch (const std::exception& fault) {
    ReportUnexpectedFault(fault.what());
  } catch (...) {
    ReportUnexpectedFault("unknown exception");
  }
  return kExitUnexpected;
}

int CompanionUsageError(std::string_view name, std::string_view error, std::string_view usage) {
  CompanionError(name, error);
  platform::WriteStderr(usage);
  return kExitCompanionUsage;
}

bool IsConfigSwitch(std::string_view argument) {
  // A shorter argument yields fewer than five characters and never matches.
  const std::string upper = UpperCase(argument.substr(0, 5));
  return upper == "-CFG=" || upper == "/CFG=";
}

void CompanionOut(std::string_view utf8) { platform::WriteStdout(Utf8ForConsole(utf8)); }

void CompanionError(std::string_view name, std::string_view text) {
  platform::WriteStderr(Utf8ForConsole(std::string(name) + ": " + std::string(text) + "\n"));
}

}  // namespace morvex
