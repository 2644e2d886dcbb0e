// The command line: switches only, no positional arguments.
//
// An argument is upper-cased (folding table) and must begin with '-' or '/';
// the rest must be one of the switch names exactly: RESCAN, DEBUG, INITPTR,
// IDLE, NOFILEFLT, NOMSGFLT, NOSOUPIN, NOSOUPOUT, CHECK, ?, H, HELP, -HELP
// (that is --help), V, VERSION, -VERSION; LOG= and CFG= are recognised by
// these four characters and carry a file name (the log name is taken by the
// log at start-up, the configuration name by ChooseConfigFile). A switch can
// only turn a setting on; repeating one is harmless.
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
  kHelp,        // ?, H, HELP, --help
  kVersion,     // V, VERSION, --version
  kNotASwitch,  // does not begin with '-' or '/'
  kUnknown,     // begins with '-' or '/' but names no switch
};

// Examines one argument, already upper-cased, and turns on the setting it
// names in *settings.
SwitchKind ApplySwitch(std::string_view upper_argument, Settings* settings);

// The help: messages 156, 290 and 291, one after the other, lines separated
// by line feeds.
std::string HelpText();

// Examines the arguments after argument 0 in order. The first bad one ends
// the run at once with FatalError(message 155, message 170 with the argument
// / 154 with the switch without its first character); a help or version
// switch ends it with exit code 0 after HelpText() or VersionText() went to
// standard output (terminal or not) and into the log. The arguments after it
// are not examined. IDLE lowers the priority at once.
void ProcessCommandLine(const std::vector<std::string>& args, Settings* settings);

// Every switch name the command line knows, without its '-' or '/'; those
// with a value end in '='.
std::vector<std::string_view> SwitchNames();

}  // namespace morvex

#endif  // MORVEX_DRIVER_COMMAND_LINE_H_
