/*
 * Keeps the one process-wide hook pointer that the file-changing platform operations consult; with
 * none installed each announcement returns a zero outcome at the cost of one pointer test.
 */
#include "platform/file_change_hook.h"

namespace morvex::platform {
namespace {

FileChangeHook* installed_hook = nullptr;

}  // namespace

FileChangeHook* SetFileChangeHook(FileChangeHook* hook) {
  FileChangeHook* previous = installed_hook;
  installed_hook = hook;
  return previous;
}

bool FileChangeHookInstalled() { return installed_hook != nullptr; }

FileChangeOutcome AnnounceFileChange(const FileChange& change) {
  if (installed_hook == nullptr) return {};
  return installed_hook->BeforeChange(change);
}

int AnnouncePathChange(FileChangeKind kind, std::string_view path, std::string_view new_path) {
  if (installed_hook == nullptr) return 0;
  // Offset, length and size stay 0 and bytes_written_first is dropped; only the error is passed
  // on.
  return installed_hook->BeforeChange({kind, path, new_path}).error;
}

}  // namespace morvex::platform
