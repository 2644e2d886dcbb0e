// What the companion programs (mvxdump, mvxpost under tools/) share with a
// run of morvex: the language chosen from the locale, the configuration found
// and read exactly as a run finds and reads it, the lists it fills, and text
// for the console.
//
// The companions open no log: their reports go to standard error only, in
// the same words a run uses. A fatal report throws RunEnd (exit code 1) like
// in a run; the companion's main() catches it.
#ifndef MORVEX_DRIVER_COMPANION_H_
#define MORVEX_DRIVER_COMPANION_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "areas/area.h"
#include "driver/run_lists.h"

namespace morvex {

class CompanionSession {
 public:
  // Sets g.args and, from the locale, the country, language and date
  // patterns, as a run does at its start.
  explicit CompanionSession(const std::vector<std::string>& args);
  // Destroys the lists, which releases every base still open.
  ~CompanionSession();
  CompanionSession(const CompanionSession&) = delete;
  CompanionSession& operator=(const CompanionSession&) = delete;

  // Reads morvex's configuration as a run finds and reads it
  // (ChooseConfigFile): the last -CFG= argument, else MORVEX_CFG, else
  // morvex.Cfg beside the companion's program file. Its directory becomes
  // g.program_dir. A configuration that does not exist ends the program with
  // the report a run makes (RequireConfigFile); every report of a run's
  // reading is made, and the fatal ones end the program.
  void ReadConfiguration();

  // The message area `tag` of the configuration read (any case); a fatal
  // report (message 41 under 155, the command line) when there is none.
  Area& ConfiguredArea(const std::string& tag);

 private:
  std::vector<std::string> args_;
  std::optional<RunLists> lists_;
};

// The exit code of a companion for a wrong command line.
constexpr int kExitCompanionUsage = 2;

// The main() of a companion called `name`: "--help" or "-?" anywhere on the
// command line prints `usage` on standard output, "--version" the name, the
// version and the build, and both end with exit code 0; else `run` with the
// arguments, and its exit code. After a fatal report (RunEnd) that code;
// after any other fault kExitUnexpected, the fault reported as a run reports
// it.
int CompanionMain(std::string_view name, std::string_view usage, int argc, char** argv,
                  const std::function<int(const std::vector<std::string>&)>& run);

// A wrong command line: "NAME: error" and `usage` on standard error; returns
// kExitCompanionUsage.
int CompanionUsageError(std::string_view name, std::string_view error, std::string_view usage);

// "-CFG=file" or "/CFG=file", in any case: an argument the configuration
// lookup takes.
bool IsConfigSwitch(std::string_view argument);

// UTF-8 text on standard output, as the console shows it (Utf8ForConsole,
// config/log.h), terminal or not.
void CompanionOut(std::string_view utf8);

// "NAME: text" and a line feed on standard error, `text` being UTF-8 shown
// as the console shows it.
void CompanionError(std::string_view name, std::string_view text);

}  // namespace morvex

#endif  // MORVEX_DRIVER_COMPANION_H_
