/*
 * Installs itself as the platform file change hook for its lifetime and restores the hook it
 * replaced on destruction, so recorders can nest. Each announced change is logged before the rules
 * are checked, and the first rule added that matches decides the outcome.
 */
#include "testutil/file_change_recorder.h"

#include <algorithm>

namespace morvex::testing {

FileChangeRecorder::FileChangeRecorder() : previous_(platform::SetFileChangeHook(this)) {}

FileChangeRecorder::~FileChangeRecorder() { platform::SetFileChangeHook(previous_); }

void FileChangeRecorder::FailAt(platform::FileChangeKind kind, int number, int error,
                                uint64_t bytes_first) {
  rules_.push_back({kind, number, "", error, bytes_first});
}

void FileChangeRecorder::FailEvery(platform::FileChangeKind kind, const std::string& prefix,
                                   int error) {
  rules_.push_back({kind, 0, prefix, error, 0});
}

int FileChangeRecorder::Count(platform::FileChangeKind kind) const {
  return static_cast<int>(std::count_if(changes_.begin(), changes_.end(),
                                        [kind](const Change& c) { return c.kind == kind; }));
}

platform::FileChangeOutcome FileChangeRecorder::BeforeChange(const platform::FileChange& change) {
  changes_.push_back({change.kind, std::string(change.path), std::string(change.new_path),
                      change.offset, change.length});
  // The count already includes this change, so the third change of a kind has number 3 and meets a
  // FailAt rule for 3.
  const int number = Count(change.kind);
  for (const Rule& rule : rules_) {
    if (rule.kind != change.kind) continue;
    if (rule.number == 0 ? change.path.starts_with(rule.prefix) : rule.number == number) {
      // Only numbered rules set failed_; prefix rules fail without setting it, and an empty prefix
      // matches every path of the kind.
      if (rule.number != 0) failed_ = true;
      return {rule.error, rule.bytes_first};
    }
  }
  return {};
}

}  // namespace morvex::testing
