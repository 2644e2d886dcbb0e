// Starting other programs: configured commands (RUNATSTARTUP, RUNATEND,
// EXECUTE) and the attribute tool.
#ifndef MORVEX_SUPPORT_RUN_PROGRAM_H_
#define MORVEX_SUPPORT_RUN_PROGRAM_H_

#include <string>
#include <vector>

namespace morvex {

class EnvironmentBlock;

// Runs `program` with `arguments` (the arguments after the program name; the
// program sees its own path as argument 0) and waits for its end. With an
// `environment` the program gets exactly those variables, else it inherits
// the program's own environment. A program name without a '/' is looked for
// along PATH.
//
// Returns 0 when the program was started and has ended, whatever its exit
// code; otherwise the system's errno value of the failed start
// (platform::kErrorNotFound, platform::kErrorArgumentListTooBig when the
// arguments and the environment are too big, ...). *exit_status (if given)
// receives the exit code, 128 + the signal number when a signal ended it.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const EnvironmentBlock* environment, int* exit_status = nullptr);

// The command interpreter: the program named by COMSPEC when that is set,
// else /bin/sh.
std::string CommandInterpreter();

// Runs a configured command line through the command interpreter, as
// `interpreter -c COMMAND`, the command passed whole as one argument; result
// as RunProgram.
int RunCommand(const std::string& command, const EnvironmentBlock* environment,
               int* exit_status = nullptr);

}  // namespace morvex

#endif  // MORVEX_SUPPORT_RUN_PROGRAM_H_
