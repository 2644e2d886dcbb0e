/*
 * Spawns a program with pipes on its standard input, output and error, feeds it the given input
 * and collects both outputs until they close, then waits for its exit status. The environment is
 * built afresh from RunOptions, and standard error is scanned for sanitizer reports, which fail
 * the running test. Helpers copy the built binary and the language files into a test directory.
 */
#include "testutil/run_morvex.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace morvex::testing {

namespace fs = std::filesystem;

// The three paths are fixed when the tests are compiled, from macros the build defines.
std::string MorvexBinary() { return MORVEX_BINARY; }
std::string BuildDir() { return MORVEX_BUILD_DIR; }
std::string SourceDir() { return MORVEX_SOURCE_DIR; }

std::string InstallMorvexInto(const std::string& dir) {
  fs::path target = fs::path(dir) / "morvex";
  fs::copy_file(MorvexBinary(), target, fs::copy_options::overwrite_existing);
  InstallLanguageFilesInto(dir);
  return target.string();
}

void InstallLanguageFilesInto(const std::string& dir) {
  for (const char* name : {"MorvexFr.Msg", "MorvexEn.Msg", "MorvexDe.Msg"}) {
    fs::path src = fs::path(BuildDir()) / name;
    // A language file missing from the build directory is skipped without error; existing copies
    // in dir are overwritten.
    if (fs::exists(src)) fs::copy_file(src, fs::path(dir) / name, fs::copy_options::overwrite_existing);
  }
}

namespace {

std::vector<std::string> BuildEnvironment(const RunOptions& options) {
  std::map<std::string, std::string> vars;
  if (options.clean_env) {
    const char* path = getenv("PATH");
    // When the test's own environment has no PATH, the child still gets a default search path.
    vars["PATH"] = path ? path : "/usr/bin:/bin";
    const char* home = getenv("HOME");
    if (home) vars["HOME"] = home;
    vars["LC_ALL"] = "C.UTF-8";
    // The settings of a sanitizer build (where its reports go, that the
    // first one ends the program) hold for the programs a test runs too.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = getenv(name)) vars[name] = value;
    }
  } else {
    for (char** e = environ; *e; ++e) {
      std::string s = *e;
      auto eq = s.find('=');
      if (eq != std::string::npos) vars[s.substr(0, eq)] = s.substr(eq + 1);
    }
  }
  // The options apply last and win over both starting sets; an empty value removes the variable,
  // so {"LANG", ""} strips LANG even when it is inherited.
  for (const auto& [k, v] : options.env) {
    if (v.empty()) {
      vars.erase(k);
    } else {
      vars[k] = v;
    }
  }
  std::vector<std::string> out;
  for (const auto& [k, v] : vars) out.push_back(k + "=" + v);
  return out;
}

// Whether a program built with the sanitizers reported a fault on its
// standard error: AddressSanitizer and LeakSanitizer name themselves, UBSan
// writes "FILE:LINE:COLUMN: runtime error: ...".
bool HoldsSanitizerReport(const std::string& err) {
  return err.find("ERROR: AddressSanitizer") != std::string::npos ||
         err.find("ERROR: LeakSanitizer") != std::string::npos ||
         err.find(": runtime error: ") != std::string::npos;
}

void DrainPipes(int out_fd, int err_fd, const std::string& input, int in_fd, RunResult* r) {
  size_t written = 0;
  // With no input, the child's standard input is closed at once, so the child sees end of file
  // instead of waiting.
  if (input.empty() && in_fd >= 0) {
    close(in_fd);
    in_fd = -1;
  }
  bool out_open = true, err_open = true;
  char buf[65536];
  // Polling all three pipes together keeps the child from blocking on a full output pipe while the
  // parent blocks writing its input, or the reverse.
  while (out_open || err_open || in_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    int oi = -1, ei = -1, ii = -1;
    if (out_open) { fds[n] = {out_fd, POLLIN, 0}; oi = n++; }
    if (err_open) { fds[n] = {err_fd, POLLIN, 0}; ei = n++; }
    if (in_fd >= 0) { fds[n] = {in_fd, POLLOUT, 0}; ii = n++; }
    if (poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto pump = [&](int idx, int fd, bool* open, std::string* sink) {
      if (idx < 0 || !(fds[idx].revents & (POLLIN | POLLHUP | POLLERR))) return;
      ssize_t got = read(fd, buf, sizeof buf);
      // End of file or a read error closes that stream for the loop.
      if (got <= 0) {
        *open = false;
      } else {
        sink->append(buf, static_cast<size_t>(got));
      }
    };
    pump(oi, out_fd, &out_open, &r->out);
    pump(ei, err_fd, &err_open, &r->err);
    if (ii >= 0 && (fds[ii].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = write(in_fd, input.data() + written, input.size() - written);
      // Because SIGPIPE is ignored, a child that stops reading makes this write fail, and the rest
      // of the input is dropped.
      if (put <= 0) {
        close(in_fd);
        in_fd = -1;
      } else {
        written += static_cast<size_t>(put);
        if (written == input.size()) {
          close(in_fd);
          in_fd = -1;
        }
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
}

}  // namespace

RunResult RunProgramForTest(const std::string& program, const std::vector<std::string>& args,
                            const RunOptions& options, const std::string& argv0) {
  int out_pipe[2], err_pipe[2], in_pipe[2];
  // O_CLOEXEC keeps every pipe end out of the child except the three duplicated onto descriptors
  // 0, 1 and 2.
  if (pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC) || pipe2(in_pipe, O_CLOEXEC)) {
    throw std::runtime_error("pipe failed");
  }
  // SIGPIPE is ignored process-wide, so writing to a child that closed its input returns an error
  // instead of ending the test binary.
  signal(SIGPIPE, SIG_IGN);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  // The directory change happens in the child only, so the test's own working directory stays as
  // it is.
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());

  std::vector<std::string> argv_s;
  argv_s.push_back(argv0.empty() ? program : argv0);
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s = BuildEnvironment(options);
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid;
  // posix_spawn takes program as a path and does not search PATH for it.
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must close the child's ends at once, or its read ends would never see end of file
  // after the child exits.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  RunResult result;
  if (rc != 0) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    result.exit_code = -1;
    result.err = "spawn failed";
    return result;
  }
  DrainPipes(out_pipe[0], err_pipe[0], options.stdin_data, in_pipe[1], &result);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A signal death maps to 128 plus the signal number, so SIGKILL gives 137; any other status
  // leaves exit_code at -1.
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.exit_code = 128 + WTERMSIG(status);
  }
  // In a sanitizer build the report fails the test even when the exit code
  // is the one the test expects (a fatal report also exits with 1).
  if (HoldsSanitizerReport(result.err)) {
    ADD_FAILURE() << "sanitizer report from " << program << ":\n" << result.err;
  }
  return result;
}

}  // namespace morvex::testing
