/*
 * Implements the whole-path operations on top of POSIX calls, reaching each name in its spelling
 * on disk through the case helpers of path_case.h. Tests go through stat or lstat wrappers.
 * Changing operations first resolve or check the name where a create or rename needs it, then ask
 * the file change hook, and only then make the system call, so a refusal by the hook leaves the
 * disk untouched. Symbolic links are walked by hand, with ReadLink growing its buffer until the
 * whole target fits.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/file_change_hook.h"
#include "platform/path_case.h"
#include "platform/system_error.h"

namespace morvex::platform {
namespace {

// How many symbolic links FollowSymbolicLinks follows, as the system does.
constexpr int kMaxSymbolicLinks = 40;

// The target of the symbolic link `link` (st_size from its lstat).
int ReadLink(const std::string& link, size_t st_size, std::string* target) {
  // readlink does not say when it cut a target short, so the buffer is one byte longer than the
  // lstat size, and a result that fills it counts as possibly cut. A size of 0, as some pseudo
  // file systems report, starts at 4096 instead. Example: st_size 10 gives 11 bytes; n = 10 fits
  // and ends the loop.
  std::string buffer(st_size > 0 ? st_size + 1 : 4096, '\0');
  for (;;) {
    const ssize_t n = readlink(link.c_str(), buffer.data(), buffer.size());
    if (n < 0) return errno;
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      *target = std::move(buffer);
      return kOk;
    }
    // n equal to the buffer size: the buffer is doubled and the link read again, so a link
    // replaced by a longer one between lstat and readlink is still read whole.
    buffer.resize(buffer.size() * 2);  // the link grew meanwhile
  }
}

// stat() of the path, found without regard to case; 0 or an errno value.
int StatNoCase(const std::string& path, struct stat* st) {
  // stat follows symbolic links, so a dangling link fails here, while LstatNoCase below looks at
  // the link itself.
  return CallWithExistingSpelling(
      path, [st](const std::string& spelling) { return stat(spelling.c_str(), st) == 0; });
}

// lstat() of the path, found without regard to case.
int LstatNoCase(const std::string& path, struct stat* st) {
  return CallWithExistingSpelling(
      path, [st](const std::string& spelling) { return lstat(spelling.c_str(), st) == 0; });
}

}  // namespace

bool PathExists(const std::string& path) {
  struct stat st;
  return StatNoCase(path, &st) == kOk;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return StatNoCase(path, &st) == kOk && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return StatNoCase(path, &st) == kOk && S_ISREG(st.st_mode);
}

bool IsSymbolicLink(const std::string& path) {
  struct stat st;
  return LstatNoCase(path, &st) == kOk && S_ISLNK(st.st_mode);
}

int MakeDirectory(const std::string& path) {
  std::string resolved;
  bool exists = false;
  // Resolved before the hook is asked, so the hook never sees a create that fails here or one
  // whose name exists in another case spelling.
  if (!ResolvePathForCreate(path, &resolved, &exists)) return kErrorNotFound;
  if (exists) return kErrorExists;
  if (int refused = AnnouncePathChange(FileChangeKind::kMakeDirectory, path); refused != kOk) {
    return refused;
  }
  // mkdir applies the umask to 0777.
  return mkdir(resolved.c_str(), 0777) == 0 ? kOk : errno;
}

int RemoveFile(const std::string& path) {
  // The hook is asked with the name as given, before its spelling on disk is looked up.
  if (int refused = AnnouncePathChange(FileChangeKind::kRemove, path); refused != kOk) {
    return refused;
  }
  return CallWithExistingSpelling(
      path, [](const std::string& spelling) { return unlink(spelling.c_str()) == 0; });
}

int RemoveDirectory(const std::string& path) {
  if (int refused = AnnouncePathChange(FileChangeKind::kRemove, path); refused != kOk) {
    return refused;
  }
  return CallWithExistingSpelling(
      path, [](const std::string& spelling) { return rmdir(spelling.c_str()) == 0; });
}

int RenameFile(const std::string& from, const std::string& to) {
  // The target's existence is not checked, since rename replaces it; resolving `to` to its
  // spelling on disk makes the new file take the place of one differing only in case rather than
  // sit beside it.
  std::string source = ExistingSpelling(from);
  std::string target;
  bool exists = false;
  if (!ResolvePathForCreate(to, &target, &exists)) return kErrorNotFound;
  if (int refused = AnnouncePathChange(FileChangeKind::kRename, from, to); refused != kOk) {
    return refused;
  }
  return rename(source.c_str(), target.c_str()) == 0 ? kOk : errno;
}

int RenameFileNoReplace(const std::string& from, const std::string& to) {
  std::string target;
  bool exists = false;
  if (!ResolvePathForCreate(to, &target, &exists)) return kErrorNotFound;
  // Checked here as well as by RENAME_NOREPLACE: this check also catches an entry in another case
  // spelling, which the kernel flag would not see, and the flag catches one that appears after the
  // check.
  if (exists) return kErrorExists;
  if (int refused = AnnouncePathChange(FileChangeKind::kRenameNoReplace, from, to);
      refused != kOk) {
    return refused;
  }
  if (renameat2(AT_FDCWD, ExistingSpelling(from).c_str(), AT_FDCWD, target.c_str(),
                RENAME_NOREPLACE) == 0) {
    return kOk;
  }
  // EINVAL: the file system has no rename that keeps an existing file.
  return errno == EINVAL ? ENOTSUP : errno;
}

int FollowSymbolicLinks(const std::string& path, std::string* target) {
  std::string current = ExistingSpelling(path);
  // links counts the links followed: 40 are followed, and a 41st link in a row gives ELOOP.
  for (int links = 0;; ++links) {
    struct stat st;
    // A missing name or any non-link ends the walk, so a link to a missing file yields the name
    // that file would have.
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    if (links == kMaxSymbolicLinks) return ELOOP;
    std::string next;
    if (int error = ReadLink(current, static_cast<size_t>(st.st_size), &next); error != kOk) {
      return error;
    }
    if (next.empty()) return kErrorNotFound;
    // A relative target is taken from the link's directory: link "mail/in" pointing to "box" gives
    // "mail/box". A link name without a slash keeps its target as is, relative to the same current
    // directory.
    if (next.front() != '/') {
      const std::string::size_type slash = current.rfind('/');
      if (slash != std::string::npos) next.insert(0, current, 0, slash + 1);
    }
    // Each step takes the target's spelling on disk, so link targets are also found without regard
    // to case.
    current = ExistingSpelling(next);
  }
  *target = std::move(current);
  return kOk;
}

int GetFileOwnership(const std::string& path, FileOwnership* ownership) {
  struct stat st;
  if (int error = StatNoCase(path, &st); error != kOk) return error;
  // stat followed links, so this is the owner of the final target, not of a link.
  ownership->user = static_cast<uint32_t>(st.st_uid);
  ownership->group = static_cast<uint32_t>(st.st_gid);
  return kOk;
}

int SetFileOwnership(const std::string& path, const FileOwnership& ownership) {
  if (int refused = AnnouncePathChange(FileChangeKind::kSetAttributes, path); refused != kOk) {
    return refused;
  }
  // chown follows links, so a link's target is changed, matching GetFileOwnership.
  return chown(ExistingSpelling(path).c_str(), static_cast<uid_t>(ownership.user),
               static_cast<gid_t>(ownership.group)) == 0
             ? kOk
             : errno;
}

int CurrentDirectory(std::string* directory) {
  char buffer[4096];
  // A directory name longer than the 4096-byte buffer makes getcwd fail (ERANGE), and that errno
  // is returned.
  if (getcwd(buffer, sizeof buffer) == nullptr) return errno;
  *directory = buffer;
  // "/" stays "/"; "/home/bbs" becomes "/home/bbs/".
  if (directory->empty() || directory->back() != '/') directory->push_back('/');
  return kOk;
}

int FilePermissions(const std::string& path, unsigned* permissions) {
  struct stat st;
  int error = StatNoCase(path, &st);
  if (error != kOk) return error;
  *permissions = static_cast<unsigned>(st.st_mode & 07777);
  return kOk;
}

int SetFilePermissions(const std::string& path, unsigned permissions) {
  if (int refused = AnnouncePathChange(FileChangeKind::kSetAttributes, path); refused != kOk) {
    return refused;
  }
  // Bits outside 07777 are dropped before chmod.
  return chmod(ExistingSpelling(path).c_str(), static_cast<mode_t>(permissions & 07777)) == 0
             ? kOk
             : errno;
}

unsigned NewFilePermissions() {
  // umask() can only be read by setting it; the program is single-threaded.
  mode_t mask = umask(022);
  // The old mask is put back at once; 022 is held only between the two calls.
  umask(mask);
  // Example: a umask of 027 gives 0666 & ~027 = 0640.
  return 0666u & ~static_cast<unsigned>(mask);
}

}  // namespace morvex::platform
