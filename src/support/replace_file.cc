#include "support/replace_file.h"

#include <cstdint>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "support/shared_file.h"
#include "support/temp_file.h"
#include "support/text.h"

namespace morvex {
namespace {

int WriteAndClose(const std::string& name, std::string_view bytes) {
  platform::File file;
  int error = file.CreateTruncate(name);
  if (error != 0) return error;
  error = file.Write(bytes.data(), bytes.size());
  if (error == 0) error = file.Sync();
  const int close_error = file.Close();
  return error != 0 ? error : close_error;
}

// The permissions the new file gets: those of the old one, else those of an
// ordinary new file (the temporary file itself is created 0600).
unsigned PermissionsFor(const std::string& file_name) {
  unsigned permissions = 0;
  if (platform::FilePermissions(file_name, &permissions) == 0) return permissions;
  return platform::NewFilePermissions();
}

// Gives the temporary file the owner, group and permissions of the file it
// is to replace, in that order (a change of owner clears the set-id bits).
// *owner_kept is false when the owner and group could not be given: then
// the old file's group is given where the caller may.
int MatchOldFile(const std::string& temp_name, const std::string& file_name, bool* owner_kept) {
  *owner_kept = true;
  platform::FileOwnership old_owner;
  platform::FileOwnership new_owner;
  if (platform::GetFileOwnership(file_name, &old_owner) == 0 &&
      platform::GetFileOwnership(temp_name, &new_owner) == 0 && !(old_owner == new_owner) &&
      platform::SetFileOwnership(temp_name, old_owner) != 0) {
    *owner_kept = false;
    platform::SetFileOwnership(temp_name, {new_owner.user, old_owner.group});  // may fail too
  }
  return platform::SetFilePermissions(temp_name, PermissionsFor(file_name));
}

// Rewrites the existing file `name` in place under an exclusive lock on the
// whole file; the old contents are read first, to be put back when a write
// fails half-way.
int RewriteInPlace(const std::string& name, std::string_view bytes, int lock_wait_ms) {
  platform::File file;
  int error = file.OpenForUpdate(name);
  if (error == 0) error = file.LockRange(0, 0, lock_wait_ms);
  uint64_t size = 0;
  if (error == 0) error = file.Size(&size);
  std::string old(static_cast<size_t>(size), '\0');
  size_t done = 0;
  if (error == 0) error = file.ReadAt(0, old.data(), old.size(), &done);
  if (error != 0) return error;
  old.resize(done);
  error = file.WriteAt(0, bytes.data(), bytes.size());
  if (error == 0) error = file.Truncate(bytes.size());
  if (error == 0) error = file.Sync();
  if (error != 0 && file.WriteAt(0, old.data(), old.size()) == 0) file.Truncate(old.size());
  const int close_error = file.Close();
  return error != 0 ? error : close_error;
}

}  // namespace

int ReplaceFile(const std::string& file_name, std::string_view bytes,
                const ReplaceOptions& options) {
  std::string real_name;
  if (int error = platform::FollowSymbolicLinks(file_name, &real_name); error != 0) return error;
  const bool in_place = options.rewrite_in_place && platform::IsRegularFile(real_name);
  std::string directory = SplitPath(real_name).directory;
  if (directory.empty()) directory = "./";
  const std::string temp_name =
      CreateTempFile(directory, static_cast<uint32_t>(platform::ProcessId()) * 16u);
  if (temp_name.empty()) {
    return in_place ? RewriteInPlace(real_name, bytes, options.lock_wait_ms) : FileError();
  }
  int error = WriteAndClose(temp_name, bytes);
  bool owner_kept = true;
  if (error == 0) error = MatchOldFile(temp_name, real_name, &owner_kept);
  if (error == 0 && !owner_kept && in_place) {
    platform::RemoveFile(temp_name);
    return RewriteInPlace(real_name, bytes, options.lock_wait_ms);
  }
  if (error == 0) error = platform::RenameFile(temp_name, real_name);
  if (error != 0) platform::RemoveFile(temp_name);
  return error;
}

}  // namespace morvex
