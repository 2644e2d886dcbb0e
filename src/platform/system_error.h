// Error codes of the platform layer and how they are shown.
//
// Every operation of the platform layer that can fail returns an `int` code:
// 0 for success, otherwise the system's errno value. Callers that must tell
// conditions apart compare against the named constants below, never against
// raw numbers.
#ifndef MORVEX_PLATFORM_SYSTEM_ERROR_H_
#define MORVEX_PLATFORM_SYSTEM_ERROR_H_

#include <cerrno>
#include <string>

namespace morvex::platform {

inline constexpr int kOk = 0;

// The file or directory does not exist (also when no name matches without
// regard to case).
inline constexpr int kErrorNotFound = ENOENT;
// Another open of the file keeps this one out: a mode-1 holder against any
// other open, or an open in mode 1 while someone else has the file open.
// (The refused flock itself says EWOULDBLOCK, which is EAGAIN on Linux, the
// lock time-out's number; EBUSY keeps the two apart.)
inline constexpr int kErrorSharingViolation = EBUSY;
// A byte range is still locked by someone else when the time-out runs out.
inline constexpr int kErrorLockConflict = EAGAIN;
static_assert(kErrorSharingViolation != kErrorLockConflict);
// The arguments and environment of a program to start are too big.
inline constexpr int kErrorArgumentListTooBig = E2BIG;
// A name to be created exclusively is taken (in any case spelling).
inline constexpr int kErrorExists = EEXIST;
// A directory was named where a file is expected.
inline constexpr int kErrorIsDirectory = EISDIR;
// A FIFO, socket or device was named where a regular file is expected.
inline constexpr int kErrorNotRegularFile = ESPIPE;
// A file is larger than the program accepts for what it holds.
inline constexpr int kErrorFileTooBig = EFBIG;

inline bool IsNotFound(int error) { return error == ENOENT || error == ENOTDIR; }
inline bool IsSharingViolation(int error) { return error == kErrorSharingViolation; }
inline bool IsLockConflict(int error) { return error == kErrorLockConflict; }
// No room is left: the file system is full, or the user's quota is used up.
inline bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }
// The file system cannot rename a file without replacing another (FAT and
// some network file systems answer one of these).
inline bool IsRenameNoReplaceUnsupported(int error) {
  return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

// The code followed by the system's description in parentheses, for reports:
// "2 (No such file or directory)". The description is the English one of the
// C library, plain ASCII.
std::string FormatSystemError(int error);

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_SYSTEM_ERROR_H_
