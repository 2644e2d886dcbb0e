#include "msgbase/base_error.h"

#include <ostream>

#include "platform/system_error.h"
#include "support/shared_file.h"

namespace morvex {

BaseError BaseError::FromFileError(int code) {
  if (code == platform::kOk) return BaseError();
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
    case kSquishIndexTooShort:
    case kSquishDataTooShort:
    case kSquishCountMismatch:
    case kSquishBadFrameHeaderSize:
    case kSquishBadFrameSignature:
    case kSquishBadFrameType:
    case kSquishBadIndex:
    case kSquishMessageBeingWritten:
    case kSquishFrameOutOfBounds:
      return 2000 + (kind_ - kSquishIndexTooShort);
    case kMsgDirBadIndex:
      return 3001;
    case kMsgDirMissing:
      return 3;
    case kLockTimeOut:
      return platform::kErrorLockConflict;
    case kEndOfFile:
      return kFileErrorEndOfFile;
    case kSystem:
      return system_error_;
  }
  return system_error_;
}

std::string BaseError::ToString() const {
  switch (kind_) {
    case kLockTimeOut:
    case kEndOfFile:
    case kSystem:
      return FormatFileError(code());
    default:
      return std::to_string(code());
  }
}

std::ostream& operator<<(std::ostream& out, const BaseError& error) {
  return out << error.ToString();
}

}  // namespace morvex
