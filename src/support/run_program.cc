/*
 * Starts other programs and waits for them. RunProgram puts the program path in front of the
 * arguments as argument 0 and passes everything to platform::SpawnAndWait. RunCommand hands a
 * command line to the interpreter that CommandInterpreter chooses.
 */
#include "support/run_program.h"

#include "platform/environment.h"
#include "platform/process.h"
#include "support/environment_block.h"

namespace morvex {

int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const EnvironmentBlock* environment, int* exit_status) {
  std::vector<std::string> argv;
  argv.reserve(arguments.size() + 1);
  argv.push_back(program);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return platform::SpawnAndWait(
      program, argv, environment != nullptr ? &environment->entries() : nullptr, exit_status);
}

std::string CommandInterpreter() {
  // A COMSPEC that is set but empty counts as unset.
  std::string comspec = platform::GetEnvironmentVariable("COMSPEC").value_or("");
  return comspec.empty() ? "/bin/sh" : comspec;
}

int RunCommand(const std::string& command, const EnvironmentBlock* environment, int* exit_status) {
  return RunProgram(CommandInterpreter(), {"-c", command}, environment, exit_status);
}

}  // namespace morvex
