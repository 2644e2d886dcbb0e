// What the fuzz targets of the area readers share: a scratch directory that
// is the current directory while a reader runs, a fresh run state per input,
// and the run lists as the driver creates them. A reader that stops the run (a fatal
// report) throws RunEnd, which ends that input normally.
#ifndef MORVEX_FUZZ_AREAS_FUZZ_HARNESS_H_
#define MORVEX_FUZZ_AREAS_FUZZ_HARNESS_H_

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "areas/area_list.h"
#include "config/globals.h"
#include "config/log.h"
#include "driver/run_lists.h"
#include "platform/file_change_hook.h"
#include "support/exit_status.h"

namespace morvex::fuzzing {

// The scratch directory of this process, with a trailing '/': in memory when
// /dev/shm exists, where the syncs of safe file replacement cost nothing.
// Removed with its contents when the process ends normally.
inline const std::string& ScratchDir() {
  struct Directory {
    Directory() {
      const std::filesystem::path root = std::filesystem::is_directory("/dev/shm")
                                             ? std::filesystem::path("/dev/shm")
                                             : std::filesystem::temp_directory_path();
      std::string pattern = (root / "morvex-fuzz-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) abort();
      path = pattern + "/";
    }
    ~Directory() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::string path;
  };
  static const Directory dir;
  return dir.path;
}

// Makes the scratch directory the current one until destroyed (libFuzzer
// writes its corpus to paths relative to the directory it started in).
class InScratchDir {
 public:
  InScratchDir() : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(ScratchDir());
  }
  ~InScratchDir() { std::filesystem::current_path(saved_); }
  InScratchDir(const InScratchDir&) = delete;
  InScratchDir& operator=(const InScratchDir&) = delete;

 private:
  std::filesystem::path saved_;
};

inline std::string WriteScratchFile(const std::string& name, const char* data, std::size_t size) {
  const std::string path = ScratchDir() + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(data, static_cast<long>(size));
  return path;
}

// Keeps a reader's changes inside the scratch directory: a name read from
// the input (a log file, an INCLUDE, a list) may point anywhere, and the
// fuzzer must not write there. Other changes fail as on a read-only disk.
class ScratchOnlyChanges : public platform::FileChangeHook {
 public:
  platform::FileChangeOutcome BeforeChange(const platform::FileChange& change) override {
    if (Inside(change.path) && (change.new_path.empty() || Inside(change.new_path))) return {};
    return {EROFS, 0};
  }

 private:
  static bool Inside(std::string_view path) {
    if (path.find("..") != std::string_view::npos) return false;
    return !path.starts_with('/') || path.starts_with(ScratchDir());
  }
};

// Runs `read` on a fresh run state and checks what every reader promises:
// ConfigLocation put back, and only valid areas in the lists.
inline void RunReader(const std::function<void()>& read) {
  static ConsoleCapture console;
  CaptureConsoleForTest(&console);
  console.out.clear();
  console.err.clear();
  g = Globals{};
  g.program_dir = ScratchDir();
  g.config_location = "fuzz";
  InScratchDir in_scratch_dir;
  ScratchOnlyChanges guard;
  platform::ScopedFileChangeHook guard_installed(&guard);
  ResetLogForTest();
  RunLists lists;
  try {
    read();
  } catch (const RunEnd&) {
    return;
  }
  if (g.config_location != "fuzz") abort();
  for (const Area* area : *g.area_list) {
    if (area == nullptr || !area->valid) abort();
  }
  for (const FileArea* area : *g.file_area_list) {
    if (area == nullptr || !area->valid || area->path.empty() || area->path.back() != '/') abort();
  }
}

}  // namespace morvex::fuzzing

#endif  // MORVEX_FUZZ_AREAS_FUZZ_HARNESS_H_
