// The command line: switches only, no positional arguments.
//
// An argument is upper-cased (folding table) and must begin with '-' or '/';
// the rest must be one of the switch names exactly: RESCAN, DEBUG, INITPTR,
// IDLE, NOFILEFLT, NOMSGFLT, NOSOUPIN, NOSOUPOUT, ?, H, HELP; LOG= and CFG=
// are recognised by these four characters and carry a file name (the log
// name is taken by the log at start-up, the configuration name by
// ConfigFileName). A switch can only turn a setting on; repeating one is
// harmless.
#ifndef MORVEX_DRIVER_COMMAND_LINE_H_
#define MORVEX_DRIVER_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"

namespace morvex {

enum class SwitchKind {
  kAccepted,    // a setting switch, LOG= or CFG=
  kIdle,        // IDLE: the caller lowers the priority at once
  kHelp,        // ?, H, HELP
  kNotASwitch,  // does not begin with '-' or '/'
  kUnknown,     // begins with '-' or '/' but names no switch
};

// Examines one argument, already upper-cased, and turns on the setting it
// names in *settings.
SwitchKind ApplySwitch(std::string_view upper_argument, Settings* settings);

// Examines the arguments after argument 0 in order. The first bad one, or a
// help switch, ends the run at once with FatalError(message 155, message 170
// with the argument / 154 with the switch without its first character / 156);
// the arguments after it are not examined. IDLE lowers the priority at once.
void ProcessCommandLine(const std::vector<std::string>& args, Settings* settings);

// The configuration file: the value of the last -CFG= switch (case kept),
// else argument 0 with its extension replaced by "Cfg", or ".Cfg" appended
// when it has none (/bbs/morvex reads /bbs/morvex.Cfg).
std::string ConfigFileName(const std::vector<std::string>& args);

}  // namespace morvex

#endif  // MORVEX_DRIVER_COMMAND_LINE_H_
