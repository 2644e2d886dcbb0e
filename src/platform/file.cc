/*
 * File owns one descriptor with the caller's path and a read-only flag, closes it when destroyed,
 * and leaves -1 in a moved-from object. Opens go through OpenPath, which finds existing files
 * without regard to case and announces creations to the file change hook; writes, truncations and
 * syncs are announced too, and a hook error stops or shortens them. A whole-file flock taken at
 * Open enforces the share mode; ShareLock and LockRange retry every few milliseconds until a
 * deadline.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/clock.h"
#include "platform/file_change_hook.h"
#include "platform/path_case.h"
#include "platform/system_error.h"

namespace morvex::platform {
namespace {

// Only an interrupting signal causes a retry; any other failure returns -1 with errno set.
int OpenRetrying(const std::string& path, int flags, int create_mode) {
  for (;;) {
    int fd = open(path.c_str(), flags, create_mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

// Opens an existing `path`, found without regard to case. The descriptor,
// or -1 with the error in *error.
int OpenExisting(const std::string& path, int flags, int* error) {
  int fd = -1;
  *error = CallWithExistingSpelling(path, [&](const std::string& spelling) {
    fd = OpenRetrying(spelling, flags, 0);
    return fd >= 0;
  });
  return fd;
}

// fstat() of a descriptor just opened, refusing what the open does not
// accept: kErrorIsDirectory for a directory, kErrorNotRegularFile for
// anything but a regular file when `regular_only`.
int StatOpened(int fd, bool regular_only, struct stat* st) {
  if (fstat(fd, st) != 0) return errno;
  // A directory opens read-only without error, so this check is what refuses it.
  if (S_ISDIR(st->st_mode)) return kErrorIsDirectory;
  if (regular_only && !S_ISREG(st->st_mode)) return kErrorNotRegularFile;
  return kOk;
}

// How long LockRange sleeps between two tries.
constexpr int kLockRetryMs = 5;

// Writes all `n` bytes, retrying after signals and short writes: at
// `offset` (pwrite) or, when it is null, at the current position.
int WriteFully(int fd, const char* p, size_t n, const uint64_t* offset) {
  size_t total = 0;
  while (total < n) {
    const ssize_t put = offset != nullptr
                            ? pwrite(fd, p + total, n - total, static_cast<off_t>(*offset + total))
                            : write(fd, p + total, n - total);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write that puts no bytes would repeat forever, so it is reported as EIO.
    if (put == 0) return EIO;
    total += static_cast<size_t>(put);
  }
  return kOk;
}

}  // namespace

File::~File() { Close(); }

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      read_only_(other.read_only_),
      path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    read_only_ = other.read_only_;
    path_ = std::move(other.path_);
  }
  return *this;
}

int File::Open(const std::string& path, ShareMode mode) {
  bool read_only = mode == ShareMode::kRead;
  // kRead opens read-only and never creates; the other modes open read-write and create a missing
  // file.
  int error = OpenPath(path, read_only ? O_RDONLY : O_RDWR, 0666,
                       /*creates=*/!read_only, /*regular_only=*/true);
  if (error != kOk) return error;
  // LOCK_NB makes a conflicting lock held elsewhere fail at once; that is reported as
  // kErrorSharingViolation and the file is closed again.
  int operation = (mode == ShareMode::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  while (flock(fd_, operation) != 0) {
    if (errno == EINTR) continue;
    error = errno == EWOULDBLOCK ? kErrorSharingViolation : errno;
    Close();
    return error;
  }
  return kOk;
}

int File::Identity(uint64_t* device, uint64_t* inode) const {
  struct stat st;
  if (fstat(fd_, &st) != 0) return errno;
  *device = static_cast<uint64_t>(st.st_dev);
  *inode = static_cast<uint64_t>(st.st_ino);
  return kOk;
}

int File::OpenForReading(const std::string& path) {
  return OpenPath(path, O_RDONLY, 0, /*creates=*/false, /*regular_only=*/true);
}

int File::OpenForUpdate(const std::string& path) {
  return OpenPath(path, O_RDWR, 0, /*creates=*/false, /*regular_only=*/true);
}

int File::CreateTruncate(const std::string& path) {
  return OpenPath(path, O_WRONLY | O_TRUNC, 0666, /*creates=*/true, /*regular_only=*/false);
}

int File::OpenAppend(const std::string& path) {
  return OpenPath(path, O_WRONLY | O_APPEND, 0666, /*creates=*/true, /*regular_only=*/false);
}

int File::CreateExclusive(const std::string& path, int permissions) {
  Close();
  std::string resolved;
  bool exists = false;
  // The path resolves to its on-disk spelling, and a name present in any case is refused before
  // the hook hears of it.
  if (!ResolvePathForCreate(path, &resolved, &exists)) return kErrorNotFound;
  if (exists) return kErrorExists;
  if (int refused = AnnouncePathChange(FileChangeKind::kCreate, path); refused != kOk) {
    return refused;
  }
  // O_EXCL also refuses a symbolic link put there in the meantime.
  int fd = OpenRetrying(resolved, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
  if (fd < 0) return errno;
  fd_ = fd;
  read_only_ = false;
  path_ = path;
  return kOk;
}

int File::OpenPath(const std::string& path, int flags, int create_mode, bool creates,
                   bool regular_only) {
  Close();
  // O_NONBLOCK keeps the open of a FIFO from waiting for the other end; it is cleared after the
  // checks below.
  flags |= O_CLOEXEC | O_NONBLOCK;
  int error = kOk;
  int fd = -1;
  if (!creates) {
    fd = OpenExisting(path, flags, &error);
    if (fd < 0) return error;
  } else {
    // An emptying open changes the file whether it exists or not; any other
    // changes something only when it creates the file.
    const bool empties = (flags & O_TRUNC) != 0;
    if (empties) {
      if (int refused = AnnouncePathChange(FileChangeKind::kCreate, path); refused != kOk) {
        return refused;
      }
    }
    // The path is tried as given first; only ENOENT leads to a search without regard to case.
    // Example: with mail.msg on disk, opening MAIL.MSG fails here, then the existing mail.msg is
    // reopened without O_CREAT.
    fd = OpenRetrying(path, flags, create_mode);
    if (fd < 0 && errno == ENOENT) {
      std::string resolved;
      bool exists = false;
      if (!ResolvePathForCreate(path, &resolved, &exists)) return kErrorNotFound;
      // An emptying open was announced above, so only a plain creation is announced here, and only
      // once.
      if (!exists && !empties) {
        if (int refused = AnnouncePathChange(FileChangeKind::kCreate, path); refused != kOk) {
          return refused;
        }
      }
      // O_CREAT is added only when no name matches in any case, so a file differing only in case
      // is reused, not doubled.
      fd = OpenRetrying(resolved, exists ? flags : flags | O_CREAT, create_mode);
    }
    if (fd < 0) return errno;
  }

  struct stat st;
  error = StatOpened(fd, regular_only, &st);
  if (error == kOk) {
    int status = fcntl(fd, F_GETFL);
    // Blocking is restored so later reads and writes behave normally.
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) error = errno;
  }
  if (error != kOk) {
    close(fd);
    return error;
  }
  fd_ = fd;
  read_only_ = (flags & O_ACCMODE) == O_RDONLY;
  path_ = path;
  return kOk;
}

int ReadWholeFile(const std::string& path, uint64_t max_size, std::string* bytes,
                  uint64_t* size_on_disk) {
  bytes->clear();
  *size_on_disk = 0;
  int error = kOk;
  int fd = OpenExisting(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK, &error);
  if (fd < 0) return error;
  // The descriptor never leaves this function, so O_NONBLOCK can stay: it
  // changes nothing for the regular file read here.
  File file;
  // Giving the descriptor to a File makes its destructor close it on every return below.
  file.fd_ = fd;
  struct stat st;
  if (error = StatOpened(fd, /*regular_only=*/true, &st); error != kOk) return error;
  *size_on_disk = static_cast<uint64_t>(st.st_size);
  // A too large file is refused with the bytes empty but *size_on_disk set.
  if (*size_on_disk > max_size) return kErrorFileTooBig;
  bytes->resize(static_cast<size_t>(*size_on_disk));
  size_t done = 0;
  error = file.Read(bytes->data(), bytes->size(), &done);
  // A file that shrinks during the read gives fewer bytes; growth after the fstat is not read.
  bytes->resize(done);
  return error;
}

int File::Close() {
  if (fd_ < 0) return kOk;
  // The descriptor is gone after close() even when it reports an error, so
  // it is never retried.
  int result = close(fd_) == 0 ? kOk : errno;
  fd_ = -1;
  path_.clear();
  return result;
}

int File::ShareLock(int timeout_ms) {
  // A negative timeout counts as 0: one try. With 12 ms, the lock is tried four times, with sleeps
  // of 5, 5 and 2 ms between.
  int64_t deadline = MonotonicMilliseconds() + std::max(timeout_ms, 0);
  for (;;) {
    if (flock(fd_, LOCK_SH | LOCK_NB) == 0) return kOk;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return errno;
    int64_t left = deadline - MonotonicMilliseconds();
    if (left <= 0) return kErrorSharingViolation;
    SleepMilliseconds(static_cast<int>(std::min<int64_t>(left, kLockRetryMs)));
  }
}

int File::Read(void* buffer, size_t n, size_t* done) {
  char* p = static_cast<char*>(buffer);
  size_t total = 0;
  int error = kOk;
  while (total < n) {
    ssize_t got = read(fd_, p + total, n - total);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    // End of file stops the loop with fewer than n bytes and no error.
    if (got == 0) break;
    total += static_cast<size_t>(got);
  }
  *done = total;
  return error;
}

int File::ReadAt(uint64_t offset, void* buffer, size_t n, size_t* done) {
  char* p = static_cast<char*>(buffer);
  size_t total = 0;
  int error = kOk;
  while (total < n) {
    ssize_t got = pread(fd_, p + total, n - total, static_cast<off_t>(offset + total));
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (got == 0) break;
    total += static_cast<size_t>(got);
  }
  *done = total;
  return error;
}

int File::Write(const void* buffer, size_t n) { return WriteBytes(buffer, n, nullptr); }

int File::WriteAt(uint64_t offset, const void* buffer, size_t n) {
  return WriteBytes(buffer, n, &offset);
}

int File::WriteBytes(const void* buffer, size_t n, const uint64_t* offset) {
  const char* p = static_cast<const char*>(buffer);
  // Without a hook no size or position is looked up; with one, the hook is told where the write
  // lands and the present size.
  if (FileChangeHookInstalled()) {
    uint64_t size = 0;
    Size(&size);
    uint64_t at = size;  // where a file opened for appending writes
    if (offset != nullptr) {
      at = *offset;
    } else if (const int status = fcntl(fd_, F_GETFL); status >= 0 && (status & O_APPEND) == 0) {
      const off_t position = lseek(fd_, 0, SEEK_CUR);
      at = position > 0 ? static_cast<uint64_t>(position) : 0;
    }
    const FileChangeOutcome outcome =
        AnnounceFileChange({FileChangeKind::kWrite, path_, {}, at, n, size});
    if (outcome.error != kOk) {
      // The hook may allow a leading part to be written before its error: with n 20 and 10
      // allowed, 10 bytes are written, then the hook's error is returned.
      const size_t first = static_cast<size_t>(std::min<uint64_t>(n, outcome.bytes_written_first));
      WriteFully(fd_, p, first, offset);
      return outcome.error;
    }
  }
  return WriteFully(fd_, p, n, offset);
}

int File::Seek(uint64_t offset) {
  return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : kOk;
}

int File::Position(uint64_t* position) const {
  off_t at = lseek(fd_, 0, SEEK_CUR);
  if (at < 0) return errno;
  *position = static_cast<uint64_t>(at);
  return kOk;
}

int File::Size(uint64_t* size) const {
  struct stat st;
  if (fstat(fd_, &st) != 0) return errno;
  *size = static_cast<uint64_t>(st.st_size);
  return kOk;
}

int File::Truncate(uint64_t length) {
  if (FileChangeHookInstalled()) {
    uint64_t size = 0;
    Size(&size);
    const FileChangeOutcome outcome =
        AnnounceFileChange({FileChangeKind::kTruncate, path_, {}, length, 0, size});
    if (outcome.error != kOk) return outcome.error;
  }
  // Retried only while a signal interrupts it.
  while (ftruncate(fd_, static_cast<off_t>(length)) != 0) {
    if (errno != EINTR) return errno;
  }
  return kOk;
}

int File::Sync() {
  // A sync is announced too, and the hook may refuse it.
  if (int refused = AnnouncePathChange(FileChangeKind::kSync, path_); refused != kOk) {
    return refused;
  }
  return fdatasync(fd_) == 0 ? kOk : errno;
}

int File::LockRange(uint64_t offset, uint64_t length, int timeout_ms) {
  struct flock lock = {};
  // A write lock needs a descriptor open for writing, so a read-only File takes a shared read
  // lock.
  lock.l_type = read_only_ ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  // Per fcntl, a length of 0 locks from offset to the end of the file and beyond.
  lock.l_len = static_cast<off_t>(length);
  int64_t deadline = MonotonicMilliseconds() + std::max(timeout_ms, 0);
  for (;;) {
    // F_OFD_SETLK locks belong to the open file description, so two Files in one process conflict
    // with each other, and the lock goes when the descriptor closes.
    if (fcntl(fd_, F_OFD_SETLK, &lock) == 0) return kOk;
    if (errno == EINTR) continue;
    // A conflicting lock is reported as EAGAIN or EACCES; other errors end at once.
    if (errno != EAGAIN && errno != EACCES) return errno;
    int64_t left = deadline - MonotonicMilliseconds();
    if (left <= 0) return kErrorLockConflict;
    SleepMilliseconds(static_cast<int>(std::min<int64_t>(left, kLockRetryMs)));
  }
}

int File::UnlockRange(uint64_t offset, uint64_t length) {
  struct flock lock = {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(length);
  while (fcntl(fd_, F_OFD_SETLK, &lock) != 0) {
    if (errno != EINTR) return errno;
  }
  return kOk;
}

}  // namespace morvex::platform
