/*
 * Wraps platform::File for files shared with other programs. Report stores each status both in the
 * object's error_ and in the program-wide file_error. ReadLine reads through a lazily allocated 64
 * KiB buffer that FillBuffer refills. Seek discards that read-ahead, and a failed refill sets
 * read_failed_, which nothing clears afterwards.
 */
#include "support/shared_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/system_error.h"

namespace morvex {
namespace {

// The single code behind FileError(). It is written by Report and SetFileError, never per object.
int file_error = 0;

constexpr int64_t kWholeFileLength = 0x7FFFFFFF;
constexpr char kEndOfFileMark = 26;

// Any mode other than 1 or 2 maps to shared read. The constructor rejects out-of-range modes
// before this is reached.
platform::ShareMode ShareModeOf(int mode) {
  switch (mode) {
    case kSharedExclusive:
      return platform::ShareMode::kExclusive;
    case kSharedReadWrite:
      return platform::ShareMode::kReadWrite;
    default:
      return platform::ShareMode::kRead;
  }
}

}  // namespace

int FileError() { return file_error; }

void SetFileError(int code) { file_error = code; }

std::string FormatFileError(int code) {
  if (code == kFileErrorEndOfFile) return std::to_string(code) + " (Unexpected end of file)";
  return platform::FormatSystemError(code);
}

// When the mode is invalid the file stays unopened and the error is EINVAL.
SharedFile::SharedFile(const std::string& name, int mode) : exclusive_(mode == kSharedExclusive) {
  if (mode < kSharedRead || mode > kSharedReadWrite) {
    Report(EINVAL);
    return;
  }
  Report(file_.Open(name, ShareModeOf(mode)));
}

bool SharedFile::Report(int code) {
  error_ = code;
  file_error = code;
  return code == 0;
}

bool SharedFile::Seek(int64_t position) {
  // The read-ahead is dropped before moving, so ReadLine cannot return bytes from the old
  // position. This happens even when the position is rejected.
  buffer_position_ = buffer_fill_ = 0;
  if (position < 0) return Report(EINVAL);
  return Report(file_.Seek(static_cast<uint64_t>(position)));
}

int64_t SharedFile::Position() {
  uint64_t position = 0;
  if (!Report(file_.Position(&position))) return 0;
  return static_cast<int64_t>(position);
}

int64_t SharedFile::Size() {
  uint64_t size = 0;
  if (!Report(file_.Size(&size))) return -1;
  return static_cast<int64_t>(size);
}

// Checked in this order: unread buffered bytes, then a read failure, then position against size. A
// failed query also counts as the end, so reading loops stop.
bool SharedFile::Eof() {
  if (!file_.is_open()) return true;
  if (!BufferEmpty()) return false;
  if (read_failed_) return true;
  uint64_t position = 0, size = 0;
  if (file_.Position(&position) != 0 || file_.Size(&size) != 0) return true;
  return position >= size;
}

bool SharedFile::ReadExact(void* buffer, size_t n) {
  size_t count = 0;
  if (!Report(file_.Read(buffer, n, &count))) return false;
  // Report with a nonzero code returns false, so a short read yields false with
  // kFileErrorEndOfFile.
  return count == n || Report(kFileErrorEndOfFile);
}

bool SharedFile::Read(void* buffer, size_t n, size_t* count) {
  *count = 0;
  if (!Report(file_.Read(buffer, n, count))) return false;
  return *count > 0 || Report(kFileErrorEndOfFile);
}

bool SharedFile::Write(const void* buffer, size_t n) { return Report(file_.Write(buffer, n)); }

bool SharedFile::ReadExactAt(int64_t offset, void* buffer, size_t n) {
  if (offset < 0) return Report(EINVAL);
  size_t count = 0;
  if (!Report(file_.ReadAt(static_cast<uint64_t>(offset), buffer, n, &count))) return false;
  return count == n || Report(kFileErrorEndOfFile);
}

bool SharedFile::WriteAt(int64_t offset, const void* buffer, size_t n) {
  if (offset < 0) return Report(EINVAL);
  return Report(file_.WriteAt(static_cast<uint64_t>(offset), buffer, n));
}

bool SharedFile::Truncate() {
  uint64_t position = 0;
  if (!Report(file_.Position(&position))) return false;
  return Report(file_.Truncate(position));
}

bool SharedFile::LockFile(int timeout_ms) {
  // Here only the count grows and no system lock is taken; Report(0) still clears the error codes.
  if (lock_count_ > 0 || exclusive_) {
    ++lock_count_;
    return Report(0);
  }
  if (!LockRange(timeout_ms, 0, kWholeFileLength)) return false;
  // The count becomes 1 only after the system lock was granted.
  lock_count_ = 1;
  return true;
}

bool SharedFile::LockRange(int timeout_ms, int64_t offset, int64_t length) {
  if (offset < 0 || length < 0) return Report(EINVAL);
  return Report(
      file_.LockRange(static_cast<uint64_t>(offset), static_cast<uint64_t>(length), timeout_ms));
}

bool SharedFile::UnlockRange(int64_t offset, int64_t length) {
  if (offset < 0 || length < 0) return Report(EINVAL);
  return Report(file_.UnlockRange(static_cast<uint64_t>(offset), static_cast<uint64_t>(length)));
}

bool SharedFile::FillBuffer() {
  buffer_position_ = buffer_fill_ = 0;
  // After one read error no further reads are attempted on this object.
  if (read_failed_) return false;
  // Allocated on first use, so objects that only use block reads never allocate the buffer.
  if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
  int error = file_.Read(buffer_.get(), kBufferSize, &buffer_fill_);
  if (error != 0) read_failed_ = true;
  Report(error);
  // Returns false both at the end of the file and on error; read_failed_ tells the two apart.
  return buffer_fill_ > 0;
}

std::string SharedFile::ReadLine(size_t capacity) {
  std::string line;
  line_cut_ = false;
  if (!file_.is_open()) return line;
  // A capacity of 0 is treated as 1 so that every call makes progress.
  capacity = std::max<size_t>(capacity, 1);
  for (;;) {
    if (BufferEmpty() && !FillBuffer()) {
      // Code-26 characters are stripped only when the end was reached normally, not after a read
      // error.
      if (!read_failed_) {
        while (!line.empty() && line.back() == kEndOfFileMark) line.pop_back();
      }
      return line;
    }
    const char* start = buffer_.get() + buffer_position_;
    size_t available = buffer_fill_ - buffer_position_;
    size_t room = capacity - line.size();
    const char* end =
        std::find_if(start, start + available, [](char c) { return c == '\r' || c == '\n'; });
    size_t count = static_cast<size_t>(end - start);
    // For example, with capacity 4 and buffered "abcdefg\n", count 7 exceeds room 4. The call
    // returns "abcd" with line_cut_ set, and the next call returns "efg".
    if (count > room) {
      // The line goes on beyond the capacity: the rest comes with the next call.
      line.append(start, room);
      buffer_position_ += room;
      line_cut_ = true;
      return line;
    }
    line.append(start, count);
    buffer_position_ += count;
    // The line runs past the buffered bytes, so the loop refills the buffer and keeps appending.
    if (count == available) continue;  // no line end yet
    ++buffer_position_;
    // CR LF is taken as one line end. When the CR is the last buffered byte, a refill is needed to
    // see the LF, after which buffer_position_ is 0.
    if (*end == '\r' && (!BufferEmpty() || FillBuffer()) && buffer_[buffer_position_] == '\n') {
      ++buffer_position_;
    }
    return line;
  }
}

}  // namespace morvex
