// Files shared with the mail processor, the BBS and other tools running at
// the same time: open modes that say who else may use the file, positioned
// block reads and writes, byte-range locks with a time-out and a buffered
// line reader for long text files.
//
// Every operation sets the program-wide code FileError() (0 on success, else
// the system's errno value or one of the codes below) and the object's own
// error(). No operation reports to the user: the caller decides.
#ifndef MORVEX_SUPPORT_SHARED_FILE_H_
#define MORVEX_SUPPORT_SHARED_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file.h"

namespace morvex {

// Open modes of SharedFile.
enum SharedFileMode : int {
  // Read only; the file must exist. Others may read and write it.
  kSharedRead = 0,
  // Read and write, created empty when missing. Nobody else may open the
  // file while this object lasts, and the open fails while anyone has it open.
  kSharedExclusive = 1,
  // Read and write, created empty when missing. Others may read and write.
  kSharedReadWrite = 2,
};

// FileError after a read that ended at the end of the file: Read() got no
// byte, or ReadExact() fewer than asked for.
inline constexpr int kFileErrorEndOfFile = 103;

// The code of the most recent file operation of the program: of SharedFile,
// TempFileName and FindFirstFile.
int FileError();
// Sets FileError(); for those other file operations.
void SetFileError(int code);

// A FileError() code as reports show it: "2 (No such file or directory)".
// kFileErrorEndOfFile, which the system would describe as something else,
// reads "103 (Unexpected end of file)".
std::string FormatFileError(int code);

class SharedFile {
 public:
  // Opens `name` in `mode` (see SharedFileMode); the name is found without
  // regard to case. On failure handle() is -1 and FileError() holds the code
  // (platform::kErrorSharingViolation when another open keeps this one out,
  // platform::kErrorNotFound, platform::kErrorIsDirectory, ...).
  SharedFile(const std::string& name, int mode);
  // Closes the file, which releases its locks.
  ~SharedFile() = default;
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;

  // The system handle; -1 when the open failed.
  int handle() const { return file_.fd(); }
  bool is_open() const { return file_.is_open(); }
  // The code of this object's most recent operation.
  int error() const { return error_; }
  // Depth of LockFile calls.
  int lock_count() const { return lock_count_; }

  // Sets the position from the start of the file. Drops what ReadLine has
  // read ahead.
  bool Seek(int64_t position);
  // The current position; 0 when the query fails.
  int64_t Position();
  // The size of the file, the position unchanged; -1 when the query fails.
  int64_t Size();
  // The position is at or after the end of the file and ReadLine holds no
  // unread byte. Also true after a failed open and after a read error in
  // ReadLine, so that every reading loop ends.
  bool Eof();

  // Reads exactly n bytes at the position; false when fewer came
  // (FileError kFileErrorEndOfFile) or the read failed.
  bool ReadExact(void* buffer, size_t n);
  // Reads up to n bytes; *count gets the number read. False when the read
  // failed or no byte was read (FileError kFileErrorEndOfFile).
  bool Read(void* buffer, size_t n, size_t* count);
  // Writes all n bytes at the position.
  bool Write(const void* buffer, size_t n);
  // The same at `offset`, in one system call, leaving the position alone
  // (the message bases, which read and write records all over a file).
  bool ReadExactAt(int64_t offset, void* buffer, size_t n);
  bool WriteAt(int64_t offset, const void* buffer, size_t n);
  // Sets the size of the file to the current position.
  bool Truncate();

  // Locks the whole file (offset 0, length 0x7FFFFFFF), waiting at most
  // `timeout_ms`. Counted: when the file is locked already, or was opened in
  // mode 1 (nobody else can have it open), only the count grows and no
  // system call is made. There is no matching unlock: the lock lasts until
  // the object is destroyed.
  bool LockFile(int timeout_ms);
  // Locks a byte range, waiting at most `timeout_ms` (retrying every few
  // milliseconds). Exclusive, except on a mode-0 file, where it is a shared
  // lock that still keeps out everyone who locks to write. It conflicts with
  // the classic fcntl locks of other FidoNet software. On time-out FileError
  // is platform::kErrorLockConflict.
  bool LockRange(int timeout_ms, int64_t offset, int64_t length);
  bool UnlockRange(int64_t offset, int64_t length);

  // The next line, without its line end, of at most `capacity` bytes. A
  // line ends in CR LF, LF or CR. A longer line comes back in pieces of
  // `capacity` bytes from successive calls. At the end of the file, trailing
  // characters of code 26 are dropped from a last line without a line end.
  // At the end of the file, or after a read error (see Eof), the result is
  // empty. Reads ahead 65536 bytes at a time; do not mix with Read/ReadExact
  // on the same object (Seek drops the read-ahead).
  std::string ReadLine(size_t capacity);
  // True when the last ReadLine stopped at its capacity inside a line: what
  // the next call returns is the rest of that same line. False after a line
  // that ended at a line end or at the end of the file, even when it was
  // exactly `capacity` bytes long.
  bool line_cut() const { return line_cut_; }

 private:
  static constexpr size_t kBufferSize = 65536;

  // Records `code` as this object's and the program's error; true when 0.
  bool Report(int code);
  // Refills the read-ahead buffer; false when nothing more could be read.
  bool FillBuffer();
  bool BufferEmpty() const { return buffer_position_ >= buffer_fill_; }

  platform::File file_;
  int error_ = 0;
  int lock_count_ = 0;
  bool exclusive_ = false;
  bool read_failed_ = false;
  bool line_cut_ = false;
  std::unique_ptr<char[]> buffer_;
  size_t buffer_position_ = 0;
  size_t buffer_fill_ = 0;
};

}  // namespace morvex

#endif  // MORVEX_SUPPORT_SHARED_FILE_H_
