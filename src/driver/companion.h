// What the companion programs (mvxdump, mvxpost under tools/) share with a
// run of morvex: the language chosen from the locale, the configuration found
// and read exactly as a run finds and reads it, the lists it fills, and text
// for the terminal.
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

  // Reads the configuration of the system: the file of the last -CFG=
  // argument, else the one MORVEX_CFG names, else morvex.Cfg beside the
  // program (argument 0). Its directory becomes g.program_dir. Every report
  // of a run's reading is made; the fatal ones end the program.
  void ReadConfiguration();

  // The message area `tag` of the configuration read (any case); a fatal
  // report (message 41 under 155, the command line) when there is none.
  Area& ConfiguredArea(const std::string& tag);

 private:
  std::vector<std::string> args_;
  std::optional<RunLists> lists_;
};

// The main() of a companion called `name`: `run` with the arguments, and its
// exit code; after a fatal report (RunEnd) that code; after any other fault
// kExitUnexpected, the fault described on standard error.
int CompanionMain(std::string_view name, int argc, char** argv,
                  const std::function<int(const std::vector<std::string>&)>& run);

// "-CFG=file" or "/CFG=file", in any case: an argument the configuration
// lookup takes.
bool IsConfigSwitch(std::string_view argument);

// "NAME: text" and a line feed on standard error, `text` being UTF-8, as
// the terminal takes it.
void CompanionError(std::string_view name, std::string_view text);

// The configuration file a run with these arguments reads: the last -CFG=
// value, else MORVEX_CFG, else morvex.Cfg in the directory of argument 0.
std::string CompanionConfigFile(const std::vector<std::string>& args);

// UTF-8 text as the terminal takes it: unchanged when the locale's character
// set is UTF-8, else in code page 850 ('?' for what it cannot show).
std::string ForTerminal(std::string_view utf8);

}  // namespace morvex

#endif  // MORVEX_DRIVER_COMPANION_H_
