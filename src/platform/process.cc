/*
 * Starts a program with posix_spawn or posix_spawnp and blocks until it ends, and answers two
 * small queries about the running process. SpawnAndWait turns the argument and environment strings
 * into null-terminated pointer arrays, applies spawn attributes that restore default signal
 * handling, then waits for the child and maps its status to an exit code.
 */
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "platform/system_error.h"

extern char** environ;

namespace morvex::platform {
namespace {

std::vector<char*> PointerVector(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  // The pointers point into `strings`, so they stay valid only while those strings live unchanged;
  // the const_cast only fits the char* arrays the spawn calls take.
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Spawn attributes that reset the signals Morvex changes for itself.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&attributes_);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal_number : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) {
      sigaddset(&defaults, signal_number);
    }
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setsigmask(&attributes_, &empty);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

}  // namespace

int SpawnAndWait(const std::string& program, const std::vector<std::string>& argv,
                 const std::vector<std::string>* envp, int* exit_status) {
  if (exit_status != nullptr) *exit_status = -1;
  if (program.empty()) return kErrorNotFound;
  std::vector<char*> arguments = PointerVector(argv);
  std::vector<char*> environment;
  if (envp != nullptr) environment = PointerVector(*envp);
  char** env = envp != nullptr ? environment.data() : environ;

  SpawnAttributes attributes;
  pid_t pid = 0;
  // A name with any slash, even "./tool", is run as a path and not searched along PATH.
  bool search_path = program.find('/') == std::string::npos;
  int error =
      search_path
          ? posix_spawnp(&pid, program.c_str(), nullptr, attributes.get(), arguments.data(), env)
          : posix_spawn(&pid, program.c_str(), nullptr, attributes.get(), arguments.data(), env);
  if (error != 0) return error;

  int status = 0;
  // An interrupted wait is retried, so the child is still waited for when a signal arrives
  // meanwhile.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  if (exit_status != nullptr) {
    *exit_status = WIFEXITED(status)     ? WEXITSTATUS(status)
                   : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                         : -1;
  }
  return kOk;
}

int ProcessId() { return static_cast<int>(getpid()); }

std::string ExecutablePath() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  // readlink adds no terminating NUL and returns -1 on error; a result filling the whole buffer
  // may be cut short, so it also gives an empty path.
  if (length <= 0 || static_cast<size_t>(length) >= path.size()) return std::string();
  path.resize(static_cast<size_t>(length));
  return path;
}

}  // namespace morvex::platform
