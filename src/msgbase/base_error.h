// Why an operation of a message base failed, as a value: one of Morvex's own
// kinds (a base that is not open, a change asked of a base opened only to
// read, the damage a Squish base shows, a bad *.MSG index or a missing *.MSG
// directory, a base lock held by another program past the time-out, a file
// shorter than its contents say) or the system error number (errno) of a file
// operation. It is copied, compared and kept like an int; the default value
// means success.
//
// Each kind keeps the number reports have always shown, code(): 1000, 1001,
// 2000-2008, 3001-3004 and 3 for Morvex's own kinds, 103 for a file that ended
// early, the errno for the others. The numbers alone do not tell the kinds
// apart (3 is also ESRCH, and a lock time-out has the number of EAGAIN);
// kind() does.
#ifndef MORVEX_MSGBASE_BASE_ERROR_H_
#define MORVEX_MSGBASE_BASE_ERROR_H_

#include <iosfwd>
#include <string>

namespace morvex {

class BaseError {
 public:
  enum Kind : int {
    kOk = 0,
    kNotOpen,   // 1000: the base is not valid or not acquired
    kReadOnly,  // 1001: a change asked of a base opened only to read
    // The damage a Squish base shows (2000-2008).
    kSquishIndexTooShort,       // 2000: index file shorter than 12 bytes per message
    kSquishDataTooShort,        // 2001: data file shorter than its end-of-data offset
    kSquishCountMismatch,       // 2002: highest message number differs from the count
    kSquishBadFrameHeaderSize,  // 2003: the header's frame header size is not 28
    kSquishBadFrameSignature,   // 2004
    kSquishBadFrameType,        // 2005
    kSquishBadIndex,            // 2006: index out of range, or last-read id beyond the base
    // 2007: the index record has frame offset 0: another program is still
    // writing the message. Readers take it as the end of the area for this run.
    kSquishMessageBeingWritten,
    // 2008: a frame lies outside the data (in the header, past the end of the
    // data) or its lengths do not fit its frame.
    kSquishFrameOutOfBounds,
    kMsgDirBadIndex,  // 3001: index out of range (*.MSG)
    kMsgDirMissing,   // 3: the *.MSG directory does not exist
    kMsgFileTooShort,  // 3002: a message file shorter than its header
    kMsgFileTooBig,    // 3003: a message file above msg_format::kMaxFileSize
    // 3004: a message number above 65535, which the LastRead file cannot hold.
    kMsgNumberTooBig,
    // The base lock (or a byte range) stayed taken by another program for the
    // whole lock time-out; code() platform::kErrorLockConflict.
    kLockTimeOut,
    // A file ended before what had to be read from it, or shrank while being
    // read; code() kFileErrorEndOfFile.
    kEndOfFile,
    // Any other failed file or system operation; code() its errno.
    kSystem,
  };

  // Success.
  constexpr BaseError() = default;
  // One of Morvex's own kinds (not kSystem: see FromFileError).
  // Implicit, so that a kind reads as an error: `return BaseError::kNotOpen;`.
  constexpr BaseError(Kind kind) : kind_(kind) {}

  // The error a file operation reported as a platform or SharedFile code: 0
  // is success, platform::kErrorLockConflict kLockTimeOut, kFileErrorEndOfFile
  // kEndOfFile, every other code kSystem with that errno.
  static BaseError FromFileError(int code);

  bool ok() const { return kind_ == kOk; }
  // The error concerns one message that cannot be read as it stands and
  // will not become readable by waiting: a Squish frame with a bad
  // signature or type or outside the data, a *.MSG file shorter than its
  // header or too big. A scan reports it and goes on with the next message.
  // False for everything else: what may pass (a message being written, a
  // lock, a file another program holds) and what concerns the whole base.
  bool IsDamagedMessage() const;
  Kind kind() const { return kind_; }
  // The errno of kSystem; 0 for every other kind.
  int system_error() const { return system_error_; }
  // The number reports show (see above); 0 for success.
  int code() const;
  // The error as reports show it: the number, then what it means in words,
  // in the language of the messages for Morvex's own kinds ("2000 (the index
  // file .sqi holds fewer records than the base has messages)"), the
  // system's English description for the others ("2 (No such file or
  // directory)"). "0" for success.
  std::string ToString() const;

  friend bool operator==(const BaseError&, const BaseError&) = default;

 private:
  Kind kind_ = kOk;
  int system_error_ = 0;
};

// ToString(), for test output.
std::ostream& operator<<(std::ostream& out, const BaseError& error);

}  // namespace morvex

#endif  // MORVEX_MSGBASE_BASE_ERROR_H_
