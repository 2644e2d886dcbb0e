// The one seam of the file operations that change something on disk.
//
// Every operation of the platform layer that changes a file or a directory
// is announced to the installed FileChangeHook before it is made, and the
// hook may make it fail instead: the creates and truncating opens of File,
// its writes, truncations and syncs, and the removals, renames, directory
// changes and attribute changes of file_system.h and extended_attributes.h.
// Reads, opens of existing files and locks are not announced.
//
// Nothing is installed in an ordinary run: each operation then costs one
// test of a pointer. Tests install a hook to fail a write with ENOSPC
// part-way through a message-base operation, to refuse a create in a
// directory as a read-only one would, or to count what a run changes; the
// fault injection of a whole process (fault_injection.h) is one such hook.
// The hook is process-wide and is not meant for more than one thread.
#ifndef MORVEX_PLATFORM_FILE_CHANGE_HOOK_H_
#define MORVEX_PLATFORM_FILE_CHANGE_HOOK_H_

#include <cstdint>
#include <string_view>

namespace morvex::platform {

enum class FileChangeKind {
  kCreate,    // an open that creates the file, or empties it (CreateTruncate)
  kWrite,     // File::Write, File::WriteAt
  kTruncate,  // File::Truncate
  kSync,      // File::Sync
  kRename,    // RenameFile
  kRemove,    // RemoveFile, RemoveDirectory
  kMakeDirectory,
  kSetAttributes,    // permissions, owner and group, extended attributes
  kRenameNoReplace,  // RenameFileNoReplace: a file given a name no other file has
};

// One operation about to be made.
struct FileChange {
  FileChangeKind kind;
  // The name the operation works on: the name given to a whole-path
  // operation (the old name of a rename), the name an open File was opened
  // with for its writes, truncations and syncs (empty for a File that was
  // not opened by name).
  std::string_view path;
  // kRename, kRenameNoReplace: the new name. Empty otherwise.
  std::string_view new_path;
  // kWrite: where the bytes go (for File::Write the current position, or
  // the end of a file opened for appending); kTruncate: the new length. 0
  // otherwise.
  uint64_t offset = 0;
  // kWrite: how many bytes. 0 otherwise.
  uint64_t length = 0;
  // kWrite, kTruncate: the size of the file before the operation. 0
  // otherwise.
  uint64_t size = 0;
};

// What the hook makes of an operation.
struct FileChangeOutcome {
  // 0: the operation is made. Otherwise it fails with this error code
  // (an errno value such as ENOSPC) without changing anything, except:
  int error = 0;
  // kWrite failing: this many of its first bytes are written before the
  // error is returned, as a disk that fills up part-way through a write
  // leaves them. Ignored for the other kinds.
  uint64_t bytes_written_first = 0;
};

class FileChangeHook {
 public:
  virtual ~FileChangeHook() = default;
  // Called before each operation; may also end the process.
  virtual FileChangeOutcome BeforeChange(const FileChange& change) = 0;
};

// Installs `hook` (nullptr: none) for every later operation and returns the
// one installed before. The caller keeps ownership.
FileChangeHook* SetFileChangeHook(FileChangeHook* hook);

// Installs a hook for the length of a scope, then puts back the one before.
class ScopedFileChangeHook {
 public:
  explicit ScopedFileChangeHook(FileChangeHook* hook) : previous_(SetFileChangeHook(hook)) {}
  ~ScopedFileChangeHook() { SetFileChangeHook(previous_); }
  ScopedFileChangeHook(const ScopedFileChangeHook&) = delete;
  ScopedFileChangeHook& operator=(const ScopedFileChangeHook&) = delete;

 private:
  FileChangeHook* previous_;
};

// For the platform layer's own operations: whether a hook is installed,
// and announcing `change` to it (an outcome of 0 when none is).
bool FileChangeHookInstalled();
FileChangeOutcome AnnounceFileChange(const FileChange& change);
// The same for an operation without offset and length: the error it must
// fail with, 0 to go on.
int AnnouncePathChange(FileChangeKind kind, std::string_view path, std::string_view new_path = {});

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_FILE_CHANGE_HOOK_H_
