// A file change hook for tests (platform/file_change_hook.h), installed
// while it lives: it records every change the platform layer announces and
// can make chosen ones fail, as a full disk or a read-only directory would.
#ifndef MORVEX_TESTS_TESTUTIL_FILE_CHANGE_RECORDER_H_
#define MORVEX_TESTS_TESTUTIL_FILE_CHANGE_RECORDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_change_hook.h"

namespace morvex::testing {

class FileChangeRecorder : public platform::FileChangeHook {
 public:
  struct Change {
    platform::FileChangeKind kind;
    std::string path;
    std::string new_path;
    uint64_t offset = 0;
    uint64_t length = 0;
  };

  FileChangeRecorder();
  ~FileChangeRecorder() override;
  FileChangeRecorder(const FileChangeRecorder&) = delete;
  FileChangeRecorder& operator=(const FileChangeRecorder&) = delete;

  // The change numbered `number` (from 1) among those of `kind` fails with
  // `error`; a write puts down its first `bytes_first` bytes before.
  void FailAt(platform::FileChangeKind kind, int number, int error, uint64_t bytes_first = 0);
  // Every change of `kind` whose path begins with `prefix` fails with
  // `error`.
  void FailEvery(platform::FileChangeKind kind, const std::string& prefix, int error);

  // Every change announced so far, the failed ones too.
  const std::vector<Change>& changes() const { return changes_; }
  int Count(platform::FileChangeKind kind) const;
  // Whether the change FailAt chose has come (and failed).
  bool failed() const { return failed_; }

  platform::FileChangeOutcome BeforeChange(const platform::FileChange& change) override;

 private:
  struct Rule {
    platform::FileChangeKind kind;
    int number;  // 0: every change whose path begins with `prefix`
    std::string prefix;
    int error;
    uint64_t bytes_first;
  };

  platform::FileChangeHook* previous_;
  std::vector<Change> changes_;
  std::vector<Rule> rules_;
  bool failed_ = false;
};

}  // namespace morvex::testing

#endif  // MORVEX_TESTS_TESTUTIL_FILE_CHANGE_RECORDER_H_
