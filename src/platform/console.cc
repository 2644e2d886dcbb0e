/*
 * Thin POSIX wrappers over descriptors 0, 1 and 2. Reads and writes loop until done, retry on
 * EINTR, and return kOk or an errno value.
 */
#include "platform/console.h"

#include <unistd.h>

#include <cerrno>

#include "platform/system_error.h"

namespace morvex::platform {
namespace {

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // After a short write the view moves past what was written, and the rest is written on the
    // next pass.
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return kOk;
}

}  // namespace

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

int WriteStdout(std::string_view bytes) { return WriteAll(STDOUT_FILENO, bytes); }

int WriteStderr(std::string_view bytes) { return WriteAll(STDERR_FILENO, bytes); }

int ReadStdin(uint64_t max_size, std::string* bytes) {
  bytes->clear();
  char buffer[65536];
  for (;;) {
    ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // End of input: *bytes holds everything read.
    if (got == 0) return kOk;
    // The limit is checked before appending, e.g. max_size 100 with 80 bytes held and 30 more
    // arriving fails, and the partial text is discarded.
    if (bytes->size() + static_cast<size_t>(got) > max_size) {
      bytes->clear();
      return kErrorFileTooBig;
    }
    bytes->append(buffer, static_cast<size_t>(got));
  }
}

std::string_view EraseToEndOfLine() { return "\x1b[K"; }

}  // namespace morvex::platform
