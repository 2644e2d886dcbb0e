/*
 * The counted opening shared by every base format. open_count_ makes only the first Acquire call
 * the derived Open and only the last Release call Close. The check helpers set last_error_ before
 * each operation.
 */
#include "msgbase/message_base.h"

namespace morvex {

MessageBase::MessageBase(const BaseOptions& options) : options_(options) {}

MessageBase::~MessageBase() = default;

bool MessageBase::Acquire() {
  if (!valid_) return false;
  if (open_count_ < 1) {
    if (!Open()) return false;
    open_count_ = 1;
    return true;
  }
  ++open_count_;
  return true;
}

void MessageBase::Release() {
  if (open_count_ <= 0) return;
  if (open_count_ == 1) {
    // If Close fails, the count stays at 1 and the base still counts as open.
    if (Close()) open_count_ = 0;
    return;
  }
  --open_count_;
}

void MessageBase::ReleaseAll() {
  while (open_count_ > 0) {
    int32_t before = open_count_;
    Release();
    // This stops when Release made no progress, as after a failing Close, which would otherwise
    // loop forever.
    if (open_count_ >= before) break;
  }
}

bool MessageBase::CheckOpen() {
  if (open_count_ >= 1 && valid_) {
    last_error_ = BaseError();
    return true;
  }
  last_error_ = BaseError::kNotOpen;
  return false;
}

bool MessageBase::CheckWritable() {
  if (!CheckOpen()) return false;
  if (!ReadOnly()) return true;
  last_error_ = BaseError::kReadOnly;
  return false;
}

}  // namespace morvex
