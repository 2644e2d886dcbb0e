/*
 * Counts the process's disk changes through the file change hook and, at a chosen one, kills the
 * process or starts a simulated full disk. The installer reads the environment once, registers the
 * injector and, when asked, has the count written at exit.
 */
#include "platform/fault_injection.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/environment.h"

namespace morvex::platform {
namespace {

// What the exit handler needs: set once at start-up, never freed.
FaultInjector* installed_injector = nullptr;
std::string* count_file = nullptr;

// A positive decimal number, or 0.
uint64_t PositiveNumber(const std::optional<std::string>& text) {
  uint64_t value = 0;
  if (!text || text->empty()) return 0;
  const char* end = text->data() + text->size();
  auto [stop, error] = std::from_chars(text->data(), end, value);
  // Text such as "12x", "-3" or a number beyond 64 bits gives 0.
  return error == std::errc() && stop == end ? value : 0;
}

void WriteCountFile() {
  // Runs from an exit handler with plain open and write, so writing the count is not itself
  // counted.
  const std::string text = std::to_string(installed_injector->count()) + "\n";
  const int fd = open(count_file->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // A short or empty file tells the test that something went wrong.
  [[maybe_unused]] const ssize_t written = write(fd, text.data(), text.size());
  close(fd);
}

}  // namespace

FileChangeOutcome FaultInjector::BeforeChange(const FileChange& change) {
  if (change.kind == FileChangeKind::kSync) return {};
  ++count_;
  // With at_ 0 this never matches, since count_ is at least 1 here.
  if (count_ == at_) {
    if (kind_ == FaultKind::kKill) {
      raise(SIGKILL);
      _exit(128 + SIGKILL);  // not reached
    }
    disk_full_ = true;
    return {ENOSPC, 0};
  }
  // Example with the disk full: size 100, offset 90, length 20 writes 10 bytes then fails; offset
  // 120 writes none.
  if (disk_full_ && change.kind == FileChangeKind::kWrite &&
      change.offset + change.length > change.size) {
    return {ENOSPC, change.offset < change.size ? change.size - change.offset : 0};
  }
  return {};
}

void InstallFaultInjectionFromEnvironment() {
  const std::optional<std::string> at = GetEnvironmentVariable("MORVEX_FAULT_AT");
  const std::optional<std::string> count = GetEnvironmentVariable("MORVEX_FAULT_COUNT");
  if (!at && !count) return;
  const FaultKind kind = GetEnvironmentVariable("MORVEX_FAULT_KIND") == "enospc"
                             ? FaultKind::kNoSpace
                             : FaultKind::kKill;
  installed_injector = new FaultInjector(PositiveNumber(at), kind);
  SetFileChangeHook(installed_injector);
  if (count && !count->empty()) {
    count_file = new std::string(*count);
    std::atexit(WriteCountFile);
  }
}

}  // namespace morvex::platform
