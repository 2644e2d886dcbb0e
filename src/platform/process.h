// Starting another program and waiting for its end.
#ifndef MORVEX_PLATFORM_PROCESS_H_
#define MORVEX_PLATFORM_PROCESS_H_

#include <string>
#include <vector>

namespace morvex::platform {

// Starts `program` with the argument vector `argv` (argv[0] included) and the
// environment `envp` ("NAME=value" entries; nullptr: the program's own
// environment is inherited), and waits for it to end. A `program` without a
// '/' is looked for along PATH, as a shell would.
//
// The started program gets the default action for every signal Morvex
// ignores or catches (so a broken pipe ends a shell pipeline as usual) and
// an empty signal mask; it inherits the scheduling class and priority, and
// the standard input, output and error, but no other descriptor.
//
// Returns 0 when the program was started and has ended, otherwise the errno
// value of the failed start (kErrorNotFound for a missing program,
// kErrorArgumentListTooBig when arguments and environment are too big).
// *exit_status (if given) receives the program's exit code, or 128 plus the
// signal number when a signal ended it; -1 when it did not start.
int SpawnAndWait(const std::string& program, const std::vector<std::string>& argv,
                 const std::vector<std::string>* envp, int* exit_status = nullptr);

// The number of the Morvex process.
int ProcessId();

// The full path of the running program file (/proc/self/exe, symbolic links
// resolved); empty when the system does not tell.
std::string ExecutablePath();

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_PROCESS_H_
