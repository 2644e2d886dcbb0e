// Runs the real `morvex` binary (or another program) for end-to-end tests and
// collects what it printed and its exit code.
#ifndef MORVEX_TESTS_TESTUTIL_RUN_MORVEX_H_
#define MORVEX_TESTS_TESTUTIL_RUN_MORVEX_H_

#include <map>
#include <string>
#include <vector>

namespace morvex::testing {

struct RunResult {
  int exit_code = -1;  // 128 + signal number when the program died of a signal
  std::string out;     // standard output
  std::string err;     // standard error
};

struct RunOptions {
  std::string cwd;                          // working directory; empty = unchanged
  std::map<std::string, std::string> env;   // set (or, with an empty value, cleared)
  // Start from PATH, HOME, LC_ALL=C.UTF-8 and the sanitizer settings
  // (ASAN_OPTIONS, LSAN_OPTIONS, UBSAN_OPTIONS) only.
  bool clean_env = true;
  std::string stdin_data;
};

// Runs `program` with the arguments (argv[0] = program unless argv0 is given).
// A sanitizer report on the program's standard error fails the running test.
RunResult RunProgramForTest(const std::string& program, const std::vector<std::string>& args,
                            const RunOptions& options = {}, const std::string& argv0 = "");

// The built morvex binary.
std::string MorvexBinary();
// The build directory (where the language files are compiled to).
std::string BuildDir();
// The source tree (for sample files).
std::string SourceDir();

// Copies the built binary and the language files into `dir` (so that argv[0]
// names `dir`/morvex and the configuration `dir`/morvex.Cfg is read), and
// returns the path of the copy.
std::string InstallMorvexInto(const std::string& dir);
// Copies only the compiled language files into `dir`.
void InstallLanguageFilesInto(const std::string& dir);

}  // namespace morvex::testing

#endif  // MORVEX_TESTS_TESTUTIL_RUN_MORVEX_H_
