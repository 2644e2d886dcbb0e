// Where configured file names lie.
#ifndef MORVEX_CONFIG_PROGRAM_DIR_H_
#define MORVEX_CONFIG_PROGRAM_DIR_H_

#include <string>
#include <string_view>

namespace morvex {

// A file name of the configuration as it is opened: a name without any '/'
// lies in ProgramDir (g.program_dir); any other name is used unchanged
// (relative to the current directory unless it is absolute).
std::string InProgramDir(std::string_view name);

}  // namespace morvex

#endif  // MORVEX_CONFIG_PROGRAM_DIR_H_
