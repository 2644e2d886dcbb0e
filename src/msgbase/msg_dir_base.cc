#include "msgbase/msg_dir_base.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "msgbase/msg_file.h"
#include "msgbase/msg_format.h"
#include "platform/clock.h"
#include "platform/directory.h"
#include "platform/directory_name_cache.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/path_case.h"
#include "platform/process.h"
#include "platform/system_error.h"
#include "support/coding.h"
#include "support/shared_file.h"

namespace morvex {
namespace {

// Writes `image` into the open `file` and closes it: the first error.
int WriteAndClose(platform::File& file, const std::string& image) {
  const int error = file.Write(image.data(), image.size());
  const int close_error = file.Close();
  return error != platform::kOk ? error : close_error;
}

// How long a LastRead file held by another program is waited for; the
// holder keeps it for one read or write.
constexpr int kLastReadWaitMs = 1000;
constexpr int kLastReadRetryMs = 20;

// New message files get the usual permissions (less the umask), so the
// mail processor and the BBS can read them.
constexpr int kMessageFilePermissions = 0666;

// The read buffer kept between two reads holds at most this many bytes.
constexpr size_t kKeptReadBuffer = 65536;

// Reads a whole message file into *bytes; 0 or an error code.
int ReadMessageFile(const std::string& path, std::string* bytes) {
  uint64_t size_on_disk = 0;
  const int error = platform::ReadWholeFile(path, msg_format::kMaxFileSize, bytes, &size_on_disk);
  if (error != platform::kOk) return error;
  return bytes->size() < size_on_disk ? kFileErrorEndOfFile : platform::kOk;
}

}  // namespace

bool MessageFileNumber(std::string_view name, int32_t* number) {
  const size_t extension = sizeof(msg_format::kExtension) - 1;
  if (name.size() <= extension) return false;
  const std::string_view digits = name.substr(0, name.size() - extension);
  if (digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) return false;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > std::numeric_limits<int32_t>::max()) return false;
  *number = static_cast<int32_t>(value);
  return true;
}

std::unique_ptr<SharedFile> OpenMsgDirLastRead(const std::string& directory, bool read_only,
                                               int wait_ms) {
  const std::string name = directory + msg_format::kLastReadName;
  const int64_t deadline = platform::MonotonicMilliseconds() + wait_ms;
  for (;;) {
    auto file = std::make_unique<SharedFile>(name, read_only ? kSharedRead : kSharedExclusive);
    if (file->is_open()) return file;
    if (!platform::IsSharingViolation(file->error()) ||
        platform::MonotonicMilliseconds() >= deadline) {
      return file;
    }
    platform::SleepMilliseconds(kLastReadRetryMs);
  }
}

BaseError MsgDirBase::Create(const std::string& path, const BaseOptions& options,
                             std::unique_ptr<MessageBase>* base) {
  return CreateBase<MsgDirBase>(path, options, base);
}

MsgDirBase::MsgDirBase(const std::string& path, const BaseOptions& options) : MessageBase(options) {
  std::string directory = path;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  std::string resolved;
  if (!directory.empty() && platform::ResolveExistingPath(directory, &resolved) &&
      platform::IsDirectory(resolved)) {
    directory_ = resolved;
    if (directory_.back() != '/') directory_ += '/';
    valid_ = true;
  } else {
    directory_ = directory + "/";
    last_error_ = BaseError::kMsgDirMissing;
  }
}

MsgDirBase::~MsgDirBase() { ReleaseAll(); }

bool MsgDirBase::Open() {
  // The entries are visited one at a time: the base keeps the numbers only,
  // 4 bytes a message however many there are.
  std::vector<int32_t> found;
  const int error = platform::VisitDirectory(
      directory_, std::string("*") + msg_format::kExtension, platform::DirDetail::kNames,
      [&found](const platform::DirEntry& entry) {
        int32_t number;
        if (!entry.is_directory && !entry.hidden && MessageFileNumber(entry.name, &number)) {
          found.push_back(number);
        }
      });
  if (error != platform::kOk) {
    last_error_ = BaseError::FromFileError(error);
    return false;
  }
  numbers_ = std::make_unique<NumberCollection>(100, 100);
  numbers_->InsertMany(found);
  names_kept_ = false;
  highest_number_ = numbers_->Count() > 0 ? numbers_->At(numbers_->Count() - 1) : 0;
  return true;
}

bool MsgDirBase::Close() {
  numbers_.reset();
  return true;
}

std::string MsgDirBase::MessagePath(int32_t number) const {
  return directory_ + std::to_string(number) + msg_format::kExtension;
}

bool MsgDirBase::CheckIndex(int32_t index) {
  if (index >= 1 && index <= numbers_->Count()) return true;
  last_error_ = BaseError::kMsgDirBadIndex;
  return false;
}

int32_t MsgDirBase::Count() {
  if (!CheckOpen()) return -1;
  return numbers_->Count();
}

std::unique_ptr<Message> MsgDirBase::ReadMessage(int32_t index, std::unique_ptr<Message> recycled) {
  if (!CheckOpen() || !CheckIndex(index)) return nullptr;
  int error = ReadMessageFile(MessagePath(NumberAt(index)), &read_buffer_);
  if (error != platform::kOk) {
    last_error_ = error == platform::kErrorFileTooBig ? BaseError::kMsgFileTooBig
                                                      : BaseError::FromFileError(error);
    return nullptr;
  }
  std::unique_ptr<Message> msg =
      DecodeMsgFile(read_buffer_.data(), read_buffer_.size(), std::move(recycled));
  // An unusually big message gives its memory back.
  if (read_buffer_.capacity() > kKeptReadBuffer) std::string().swap(read_buffer_);
  if (msg == nullptr) last_error_ = BaseError::kMsgFileTooShort;
  return msg;
}

// The next number after the highest known that no file of the directory
// has: `claim` tries to take a number and answers kOk, kErrorExists (taken
// meanwhile: the next one is tried) or another error.
template <typename Claim>
int MsgDirBase::ClaimNextNumber(Claim claim, int32_t* number) {
  for (int32_t candidate = highest_number_;;) {
    if (candidate == std::numeric_limits<int32_t>::max()) return platform::kErrorExists;
    ++candidate;
    const int error = claim(MessagePath(candidate));
    if (error != platform::kErrorExists) {
      *number = candidate;
      return error;
    }
  }
}

int MsgDirBase::WriteThroughTemporaryFile(const std::string& image, int32_t* number) {
  const std::string temporary =
      directory_ + "morvex-" + std::to_string(platform::ProcessId()) + ".tmp";
  platform::File file;
  int error = file.CreateExclusive(temporary, kMessageFilePermissions);
  if (error == platform::kErrorExists) {
    // Left by an earlier run of this process number that was ended.
    platform::RemoveFile(temporary);
    error = file.CreateExclusive(temporary, kMessageFilePermissions);
  }
  if (error != platform::kOk) return error;
  error = WriteAndClose(file, image);
  if (error == platform::kOk) {
    error = ClaimNextNumber(
        [&](const std::string& path) { return platform::RenameFileNoReplace(temporary, path); },
        number);
    if (platform::IsRenameNoReplaceUnsupported(error)) error = kRenameUnsupported;
  }
  if (error != platform::kOk) platform::RemoveFile(temporary);
  return error;
}

int MsgDirBase::WriteInPlace(const std::string& image, int32_t* number) {
  platform::File file;
  int error = ClaimNextNumber(
      [&](const std::string& path) { return file.CreateExclusive(path, kMessageFilePermissions); },
      number);
  if (error != platform::kOk) return error;
  error = WriteAndClose(file, image);
  // A partial message would be read as a damaged one by every program.
  if (error != platform::kOk) platform::RemoveFile(MessagePath(*number));
  return error;
}

bool MsgDirBase::WriteMessage(Message& msg) {
  TakeMessageLimitTurn();  // no message limit here; the request ends all the same
  if (!CheckWritable()) return false;
  msg.PrepareKludges(options_.program_id);
  if (msg.date_arrived.year == 0) msg.date_arrived = CurrentMessageDate();
  const std::string image = EncodeMsgFile(msg);

  // Each create first makes sure that no file of its name exists in any
  // case, which reads the directory unless its names are kept; kept, they
  // follow every change of any program, so one read serves every write.
  if (!names_kept_) {
    platform::CacheDirectoryNames(directory_, /*min_entries=*/0);
    names_kept_ = true;
  }
  // The message is written whole under a name of its own first and then
  // renamed to its number (a rename that never replaces a file), so that a
  // run ended at any moment never leaves a message file cut short; where the
  // file system has no such rename, it is written straight into its number.
  int32_t number = 0;
  int error = WriteThroughTemporaryFile(image, &number);
  if (error == kRenameUnsupported) error = WriteInPlace(image, &number);
  if (error != platform::kOk) {
    last_error_ = BaseError::FromFileError(error);
    return false;
  }
  // Numbers taken meanwhile by other programs are passed over for good.
  highest_number_ = number;
  numbers_->Insert(number);
  return true;
}

int64_t MsgDirBase::ChangeAttributes(int32_t index, uint32_t and_mask, uint32_t or_mask) {
  if (!CheckWritable() || !CheckIndex(index)) return -1;
  platform::File file;
  int error = file.OpenForUpdate(MessagePath(NumberAt(index)));
  if (error != platform::kOk) {
    last_error_ = BaseError::FromFileError(error);
    return -1;
  }
  unsigned char header[msg_format::kHeaderSize];
  size_t done = 0;
  error = file.ReadAt(0, header, sizeof(header), &done);
  if (error != platform::kOk || done < sizeof(header)) {
    last_error_ = BaseError::FromFileError(error != platform::kOk ? error : kFileErrorEndOfFile);
    return -1;
  }
  const uint16_t old_attr = MsgFileAttributes(header);
  const uint16_t new_attr = static_cast<uint16_t>(((old_attr & and_mask) | or_mask) & 0xFFFF);
  if (new_attr != old_attr) {
    uint8_t word[2];
    EncodeFixed16(word, new_attr);
    error = file.WriteAt(msg_format::kAttributeOffset, word, sizeof(word));
    if (error != platform::kOk) last_error_ = BaseError::FromFileError(error);
  }
  return old_attr;
}

bool MsgDirBase::DeleteMessage(int32_t index) {
  if (!CheckWritable() || !CheckIndex(index)) return false;
  const int error = platform::RemoveFile(MessagePath(NumberAt(index)));
  if (error != platform::kOk) {
    last_error_ = BaseError::FromFileError(error);
    return false;
  }
  numbers_->AtDelete(index - 1);
  return true;
}

int32_t MsgDirBase::GetLastRead(int32_t user_no) {
  if (!CheckOpen()) return -1;
  if (user_no < 0) return 0;
  std::unique_ptr<SharedFile> file = OpenMsgDirLastRead(directory_, ReadOnly(), kLastReadWaitMs);
  if (!file->is_open()) {
    // Read-only, a missing file is no failure: nothing is recorded.
    if (ReadOnly() && platform::IsNotFound(file->error())) return 0;
    last_error_ = BaseError::FromFileError(file->error());
    return -1;
  }
  const int64_t offset = static_cast<int64_t>(user_no) * msg_format::kLastReadRecordSize;
  const int64_t size = file->Size();
  if (size < 0) {
    last_error_ = BaseError::FromFileError(file->error());
    return -1;
  }
  if (size < offset + 2) return 0;
  uint8_t word[2];
  if (!file->Seek(offset) || !file->ReadExact(word, sizeof(word))) {
    last_error_ = BaseError::FromFileError(file->error());
    return -1;
  }
  const int32_t number = DecodeFixed16(word);
  if (number == 0) return 0;
  // The position of the number, or of the largest number below it when that
  // message has gone meanwhile.
  int position;
  const bool found = numbers_->Search(number, &position);
  return found ? position + 1 : position;
}

bool MsgDirBase::SetLastRead(int32_t user_no, int32_t index) {
  if (!CheckWritable()) return false;
  if (user_no < 0) {
    last_error_ = BaseError::kMsgDirBadIndex;
    return false;
  }
  const int32_t number = static_cast<int32_t>(MessageNumber(index));
  if (number > msg_format::kLastReadMaxNumber) {
    last_error_ = BaseError::kMsgNumberTooBig;
    return false;
  }
  uint8_t record[msg_format::kLastReadRecordSize];
  EncodeFixed16(record, static_cast<uint16_t>(number));
  EncodeFixed16(record + 2, static_cast<uint16_t>(number));
  std::unique_ptr<SharedFile> file =
      OpenMsgDirLastRead(directory_, /*read_only=*/false, kLastReadWaitMs);
  if (!file->is_open()) {
    last_error_ = BaseError::FromFileError(file->error());
    return false;
  }
  const int64_t offset = static_cast<int64_t>(user_no) * msg_format::kLastReadRecordSize;
  if (!file->Seek(offset) || !file->Write(record, sizeof(record))) {
    last_error_ = BaseError::FromFileError(file->error());
    return false;
  }
  return true;
}

int32_t MsgDirBase::LastRecordablePosition() {
  if (!CheckOpen()) return -1;
  const std::span<const int32_t> numbers = numbers_->Items();
  return static_cast<int32_t>(
      std::upper_bound(numbers.begin(), numbers.end(), msg_format::kLastReadMaxNumber) -
      numbers.begin());
}

int64_t MsgDirBase::MessageNumber(int32_t index) {
  return numbers_ != nullptr && index >= 1 && index <= numbers_->Count() ? NumberAt(index) : 0;
}

}  // namespace morvex
