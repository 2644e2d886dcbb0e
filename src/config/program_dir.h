// Where a run's files lie: the program file, the configuration, ProgramDir
// (the directory of the configuration) and the names the configuration gives.
#ifndef MORVEX_CONFIG_PROGRAM_DIR_H_
#define MORVEX_CONFIG_PROGRAM_DIR_H_

#include <string>
#include <string_view>
#include <vector>

namespace morvex {

// The environment variable that names the configuration when no -CFG=
// switch does.
inline constexpr const char kConfigVariable[] = "MORVEX_CFG";

// The directory of the program file, with its '/': the directory part of
// argument 0 when it holds a '/', else the directory of the running program
// file (/proc/self/exe: a program found along PATH). Empty when neither tells
// or there is no argument at all.
std::string ProgramFileDirectory(const std::vector<std::string>& args);

// Where the name of the configuration came from.
enum class ConfigSource {
  kSwitch,         // the last -CFG= switch
  kEnvironment,    // MORVEX_CFG
  kBesideProgram,  // the default beside the program file
};

struct ConfigChoice {
  std::string name;  // absolute, unless the current directory is unknown
  ConfigSource source = ConfigSource::kBesideProgram;
};

// The configuration of a run, in this order: the value of the last -CFG=
// switch (case kept); MORVEX_CFG when it is set and not empty; beside the
// program file, named after argument 0 with its extension replaced by "Cfg"
// (".Cfg" appended when it has none: /bbs/morvex reads /bbs/morvex.Cfg). A
// relative name is taken relative to the current directory and made absolute.
// Whether the file exists is the caller's question.
ConfigChoice ChooseConfigFile(const std::vector<std::string>& args);

// Ends the run with a fatal report when the configuration `config` names does
// not exist: message 17 with 292, which says where it was looked for and why
// there (293 to 295). Returns when it exists.
void RequireConfigFile(const ConfigChoice& config);

// ProgramDir for a configuration: the directory part of its name, with '/'.
std::string ProgramDirOf(const std::string& config_name);

// A file name of the configuration as it is opened: an absolute name is used
// unchanged, any other lies in ProgramDir (g.program_dir), whatever the
// current directory ("areas/news" is ProgramDir + "areas/news"). The empty
// name stays empty.
std::string InProgramDir(std::string_view name);

}  // namespace morvex

#endif  // MORVEX_CONFIG_PROGRAM_DIR_H_
