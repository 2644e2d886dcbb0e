// An open file: the descriptor-level operations every file access of Morvex
// goes through.
//
// All opens:
//  - use O_CLOEXEC, so no descriptor reaches a program Morvex starts;
//  - find an existing file without regard to case (see path_case.h): the
//    exact path is tried first, and a create never makes a second file beside
//    one that differs only in case;
//  - open only regular files for reading and for the sharing modes. The open
//    itself does not wait (O_NONBLOCK, cleared afterwards), so a FIFO or a
//    directory named where a file is expected fails with kErrorNotRegularFile
//    or kErrorIsDirectory instead of hanging.
// Every operation returns 0 or the errno value (see system_error.h). A File
// is closed by its destructor, which also releases its flock and its byte
// range locks. Creates, writes, truncations and syncs are announced to the
// file change hook first (file_change_hook.h), which may fail them.
#ifndef MORVEX_PLATFORM_FILE_H_
#define MORVEX_PLATFORM_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvex::platform {

// How a shared file is opened; the values are the open modes of SharedFile.
enum class ShareMode : int {
  // Read only; the file must exist. Shared flock: others may read and write,
  // but nobody holds it in kExclusive meanwhile.
  kRead = 0,
  // Read and write, created empty when missing. Exclusive flock: no other
  // open in a sharing mode succeeds while this one lasts, and this open fails
  // while any other lasts.
  kExclusive = 1,
  // Read and write, created empty when missing. Shared flock.
  kReadWrite = 2,
};

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // --- Opening. Each closes a file this object held before. ---

  // Opens in a sharing mode. The flock is taken without waiting; when it
  // conflicts the result is kErrorSharingViolation and nothing stays open.
  int Open(const std::string& path, ShareMode mode);
  // Opens an existing regular file for reading, without any flock (the
  // program's own text files: configuration, lists).
  int OpenForReading(const std::string& path);
  // Opens an existing regular file for reading and writing, without any
  // flock and without ever creating it (changing a message file in place).
  int OpenForUpdate(const std::string& path);
  // Opens for writing, creating the file or emptying it (log, answer files,
  // lists). Character devices such as /dev/null are accepted; a FIFO without
  // a reader fails instead of blocking.
  int CreateTruncate(const std::string& path);
  // Opens for writing at the end, creating the file when missing (the log).
  int OpenAppend(const std::string& path);
  // Creates a new file for reading and writing with `permissions` (0600 for
  // temporary files; less the umask), exclusively: kErrorExists when any
  // entry of that name (in any case spelling, also a symbolic link, even a
  // dangling one) is there.
  int CreateExclusive(const std::string& path, int permissions = 0600);

  bool is_open() const { return fd_ >= 0; }
  // The descriptor, -1 when closed.
  int fd() const { return fd_; }
  // The file is open for reading only (kRead, OpenForReading).
  bool read_only() const { return read_only_; }

  int Close();

  // The device and inode numbers of the open file: equal pairs are the same
  // file, whatever names led to it (links, case spellings, "./").
  int Identity(uint64_t* device, uint64_t* inode) const;

  // Takes a shared flock on the open file, retrying every few milliseconds
  // until `timeout_ms` has passed (0: one try); kErrorSharingViolation when a
  // kExclusive holder keeps it out that long. For a file opened without a
  // sharing mode (OpenAppend) that must still keep kExclusive openers out
  // while it is open: the log, which a run cuts only when nobody appends.
  int ShareLock(int timeout_ms);

  // --- Data. Reads and writes retry after signals and short transfers. ---

  // Reads up to n bytes at the current position; fewer only at end of file.
  // *done receives the count also when an error ends the read.
  int Read(void* buffer, size_t n, size_t* done);
  // The same at `offset`; the current position does not change.
  int ReadAt(uint64_t offset, void* buffer, size_t n, size_t* done);
  // Writes all n bytes at the current position (or fails).
  int Write(const void* buffer, size_t n);
  // The same at `offset`; the current position does not change.
  int WriteAt(uint64_t offset, const void* buffer, size_t n);
  int Seek(uint64_t offset);
  int Position(uint64_t* position) const;
  int Size(uint64_t* size) const;
  // Sets the size of the file (the position does not change).
  int Truncate(uint64_t length);
  // Writes the file's data through to the disk.
  int Sync();

  // --- Byte-range locks (open file description locks). ---

  // Locks `length` bytes from `offset` (length 0: to the end of any size),
  // retrying every few milliseconds until `timeout_ms` has passed (0: one
  // try). The lock is shared on a read-only file, exclusive otherwise. It
  // conflicts with the classic fcntl record locks other programs take, and
  // with locks of other File objects, also in the same process. On time-out
  // the result is kErrorLockConflict.
  int LockRange(uint64_t offset, uint64_t length, int timeout_ms);
  int UnlockRange(uint64_t offset, uint64_t length);

 private:
  // Opens `path` with `flags`; see the .cc for the case handling.
  int OpenPath(const std::string& path, int flags, int create_mode, bool creates,
               bool regular_only);
  // Write and WriteAt (at the current position when `offset` is null).
  int WriteBytes(const void* buffer, size_t n, const uint64_t* offset);

  friend int ReadWholeFile(const std::string& path, uint64_t max_size, std::string* bytes,
                           uint64_t* size_on_disk);

  int fd_ = -1;
  bool read_only_ = false;
  std::string path_;  // the name it was opened with, for the file change hook
};

// Reads a whole existing regular file (found without regard to case) into
// *bytes with as few system calls as possible: open, fstat, read, close.
// *size_on_disk receives the size the file had when opened; *bytes is
// shorter only when the file shrank meanwhile. A file larger than
// `max_size` is not read: kErrorFileTooBig.
int ReadWholeFile(const std::string& path, uint64_t max_size, std::string* bytes,
                  uint64_t* size_on_disk);

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_FILE_H_
