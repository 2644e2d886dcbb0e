/*
 * Turns a BaseError into what callers and reports use. FromFileError folds the codes of file
 * operations into kinds, code() gives each kind its report number, and ToString joins that number
 * with words: from the language file through WordsOf for Morvex's own kinds, or from the
 * platform's description for kSystem. IsDamagedMessage picks out the kinds that concern one
 * unreadable message rather than the base or a passing condition.
 */
#include "msgbase/base_error.h"

#include <ostream>

#include "config/message_catalog.h"
#include "platform/system_error.h"
#include "support/shared_file.h"

namespace morvex {
namespace {

// The words of one of Morvex's own kinds, from the language file.
std::string WordsOf(BaseError::Kind kind) {
  // kOk and kSystem have no words of their own and give "". ToString handles both before it gets
  // here.
  switch (kind) {
    case BaseError::kNotOpen:
      return MessageText(kMsgReasonBaseNotOpen);
    case BaseError::kReadOnly:
      return MessageText(kMsgReasonBaseReadOnly);
    case BaseError::kSquishIndexTooShort:
      return MessageText(kMsgReasonSquishIndexTooShort);
    case BaseError::kSquishDataTooShort:
      return MessageText(kMsgReasonSquishDataTooShort);
    case BaseError::kSquishCountMismatch:
      return MessageText(kMsgReasonSquishCountMismatch);
    case BaseError::kSquishBadFrameHeaderSize:
      return MessageText(kMsgReasonSquishFrameHeaderSize);
    case BaseError::kSquishBadFrameSignature:
      return MessageText(kMsgReasonSquishFrameSignature);
    case BaseError::kSquishBadFrameType:
      return MessageText(kMsgReasonSquishFrameType);
    case BaseError::kSquishBadIndex:
      return MessageText(kMsgReasonSquishBadIndex);
    case BaseError::kSquishMessageBeingWritten:
      return MessageText(kMsgReasonSquishBeingWritten);
    case BaseError::kSquishFrameOutOfBounds:
      return MessageText(kMsgReasonSquishFrameOutOfBounds);
    case BaseError::kMsgDirBadIndex:
      return MessageText(kMsgReasonMsgDirBadIndex);
    case BaseError::kMsgDirMissing:
      return MessageText(kMsgReasonMsgDirMissing);
    case BaseError::kMsgFileTooShort:
      return MessageText(kMsgReasonMsgFileTooShort);
    case BaseError::kMsgFileTooBig:
      return MessageText(kMsgReasonMsgFileTooBig);
    case BaseError::kMsgNumberTooBig:
      return MessageText(kMsgReasonMsgNumberTooBig);
    case BaseError::kLockTimeOut:
      return MessageText(kMsgReasonLockTimeOut);
    case BaseError::kEndOfFile:
      return MessageText(kMsgReasonFileEndsEarly);
    case BaseError::kOk:
    case BaseError::kSystem:
      break;
  }
  return std::string();
}

}  // namespace

BaseError BaseError::FromFileError(int code) {
  if (code == platform::kOk) return BaseError();
  // The lock conflict and end-of-file codes are checked before the fallback to kSystem. Otherwise
  // they would become kSystem with that number, which compares unequal to kLockTimeOut and
  // kEndOfFile.
  if (code == platform::kErrorLockConflict) return kLockTimeOut;
  if (code == kFileErrorEndOfFile) return kEndOfFile;
  BaseError error(kSystem);
  error.system_error_ = code;
  return error;
}

int BaseError::code() const {
  switch (kind_) {
    case kOk:
      return 0;
    case kNotOpen:
      return 1000;
    case kReadOnly:
      return 1001;
    case kSquishIndexTooShort:
    case kSquishDataTooShort:
    case kSquishCountMismatch:
    case kSquishBadFrameHeaderSize:
    case kSquishBadFrameSignature:
    case kSquishBadFrameType:
    case kSquishBadIndex:
    case kSquishMessageBeingWritten:
    case kSquishFrameOutOfBounds:
      // The number depends on the order of the enum. For example, kSquishBadIndex is six places
      // after kSquishIndexTooShort, giving 2006. A kind inserted among these would shift every
      // number after it.
      return 2000 + (kind_ - kSquishIndexTooShort);
    case kMsgDirBadIndex:
      return 3001;
    case kMsgDirMissing:
      return 3;
    case kMsgFileTooShort:
      return 3002;
    case kMsgFileTooBig:
      return 3003;
    case kMsgNumberTooBig:
      return 3004;
    case kLockTimeOut:
      return platform::kErrorLockConflict;
    case kEndOfFile:
      return kFileErrorEndOfFile;
    case kSystem:
      return system_error_;
  }
  // This is reached only when kind_ holds a value outside the enum. system_error_ is 0 unless
  // FromFileError set it.
  return system_error_;
}

bool BaseError::IsDamagedMessage() const {
  switch (kind_) {
    case kSquishBadFrameSignature:
    case kSquishBadFrameType:
    case kSquishFrameOutOfBounds:
    case kMsgFileTooShort:
    case kMsgFileTooBig:
      return true;
    default:
      return false;
  }
}

std::string BaseError::ToString() const {
  if (ok()) return "0";
  // The platform text is used as a whole, so WordsOf and code() are not consulted for kSystem.
  if (kind_ == kSystem) return platform::FormatSystemError(system_error_);
  return std::to_string(code()) + " (" + WordsOf(kind_) + ")";
}

std::ostream& operator<<(std::ostream& out, const BaseError& error) {
  return out << error.ToString();
}

}  // namespace morvex
