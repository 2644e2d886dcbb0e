#include "msgbase/squish_base.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "msgbase/squish_hash.h"
#include "msgbase/squish_repair.h"
#include "msgbase/squish_survey.h"
#include "platform/system_error.h"
#include "support/coding.h"
#include "support/text.h"

namespace morvex {

using squish::BaseHeader;
using squish::FrameHeader;
using squish::IndexRecord;
using squish::kBaseHeaderSize;
using squish::kFrameHeaderSize;
using squish::kIndexRecordSize;
using squish::kMessageHeaderSize;

namespace {

constexpr uint64_t kMaxOffset = std::numeric_limits<uint32_t>::max();

// A message read out of order is read alone: the size of the previous frame
// read plus this much (and at least kMinFirstFrameRead), so that most
// messages come in one read without copying much more than they hold.
constexpr size_t kFirstFrameReadSlack = 512;
constexpr size_t kMinFirstFrameRead = 2048;
constexpr size_t kMaxFirstFrameRead = 65536;
// Messages read in order, whose frames follow each other in the data file,
// come from a window of this many bytes read ahead.
constexpr size_t kDataWindowSize = 65536;

// Index records moved per read when a message is deleted.
constexpr size_t kIndexMoveRecords = 4096;

// Index records read at once when messages are read one after the other.
constexpr uint32_t kIndexWindowRecords = 256;

// The lock that every Squish program takes on the data file.
constexpr int64_t kBaseLockOffset = 0;
constexpr int64_t kBaseLockLength = 1;

// The stored text of a field as it is written (cut, and ended at a NUL).
std::string_view StoredText(std::string_view text, size_t field_size) {
  text = text.substr(0, field_size - 1);
  size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

uint32_t IndexHash(std::string_view to, uint32_t attr) {
  uint32_t hash = SquishHash(StoredText(to, squish::kToSize));
  if (attr & kAttrRead) hash |= squish::kIndexHashReadBit;
  return hash;
}

// The first `n` bytes of `bytes`, up to the first NUL.
size_t LengthBeforeNul(const uint8_t* bytes, size_t n) {
  const void* nul = n == 0 ? nullptr : std::memchr(bytes, 0, n);
  return nul == nullptr ? n : static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes);
}

void EncodeMessageHeader(const Message& msg, uint32_t uid, uint8_t* p) {
  std::fill(p, p + kMessageHeaderSize, 0);
  EncodeFixed32(p + squish::kAttrOffset, msg.attr | squish::kAttrUidValid);
  squish::EncodeText(msg.from, p + squish::kFromOffset, squish::kFromSize);
  squish::EncodeText(msg.to, p + squish::kToOffset, squish::kToSize);
  squish::EncodeText(msg.subject, p + squish::kSubjectOffset, squish::kSubjectSize);
  squish::EncodeAddress(msg.orig_addr, p + squish::kOrigAddrOffset);
  squish::EncodeAddress(msg.dest_addr, p + squish::kDestAddrOffset);
  EncodeFixed32(p + squish::kDateWrittenOffset, squish::EncodeDosStamp(msg.date_written));
  EncodeFixed32(p + squish::kDateArrivedOffset, squish::EncodeDosStamp(msg.date_arrived));
  EncodeFixed32(p + squish::kUidOffset, uid);
  squish::EncodeText(FormatFtsDate(msg.date_written), p + squish::kFtsDateOffset,
                     squish::kFtsDateSize);
}

void DecodeMessageHeader(const uint8_t* p, Message* msg) {
  msg->attr = DecodeFixed32(p + squish::kAttrOffset);
  msg->from = squish::DecodeText(p + squish::kFromOffset, squish::kFromSize);
  msg->to = squish::DecodeText(p + squish::kToOffset, squish::kToSize);
  msg->subject = squish::DecodeText(p + squish::kSubjectOffset, squish::kSubjectSize);
  msg->orig_addr = squish::DecodeAddress(p + squish::kOrigAddrOffset);
  msg->dest_addr = squish::DecodeAddress(p + squish::kDestAddrOffset);
  msg->date_written = squish::DecodeDosStamp(DecodeFixed32(p + squish::kDateWrittenOffset));
  msg->date_arrived = squish::DecodeDosStamp(DecodeFixed32(p + squish::kDateArrivedOffset));
}

bool SameFrame(const FrameHeader& a, const FrameHeader& b) {
  return a.signature == b.signature && a.next == b.next && a.prev == b.prev &&
         a.frame_length == b.frame_length && a.message_length == b.message_length &&
         a.control_length == b.control_length && a.type == b.type && a.reserved == b.reserved;
}

}  // namespace

BaseError SquishBase::Create(const std::string& path, const BaseOptions& options,
                             std::unique_ptr<MessageBase>* base) {
  return CreateBase<SquishBase>(path, options, base);
}

SquishBase::SquishBase(const std::string& path, const BaseOptions& options) : MessageBase(options) {
  if (path.empty()) {
    last_error_ = BaseError::FromFileError(platform::kErrorNotFound);
    return;
  }
  base_path_ = squish::StripExtension(path);
  std::unique_ptr<SharedFile>* files[] = {&data_file_, &index_file_, &last_read_file_};
  const char* extensions[] = {".sqd", ".sqi", ".sql"};
  const int mode = ReadOnly() ? kSharedRead : kSharedReadWrite;
  for (int i = 0; i < 3; ++i) {
    auto file = std::make_unique<SharedFile>(base_path_ + extensions[i], mode);
    if (!file->is_open() && ReadOnly() && files[i] == &last_read_file_ &&
        platform::IsNotFound(file->error())) {
      break;  // no last-read file: nothing recorded for anybody
    }
    if (!file->is_open()) {
      last_error_ = BaseError::FromFileError(file->error());
      data_file_.reset();
      index_file_.reset();
      last_read_file_.reset();
      return;
    }
    *files[i] = std::move(file);
  }
  valid_ = true;
}

SquishBase::~SquishBase() { ReleaseAll(); }

// --- Opening and closing ----------------------------------------------------

bool SquishBase::Open() {
  DropIndexWindow();
  DropDataWindow();
  SharedFile& data = *data_file_;
  if (!data.LockRange(options_.lock_timeout_ms, kBaseLockOffset, kBaseLockLength)) {
    last_error_ = BaseError::FromFileError(data.error());
    return false;
  }
  auto fail = [&](BaseError error) {
    last_error_ = error;
    data.UnlockRange(kBaseLockOffset, kBaseLockLength);
    return false;
  };

  int64_t data_size = data.Size();
  if (data_size < 0) return fail(BaseError::FromFileError(data.error()));
  if (data_size == 0) {
    header_ = squish::NewBaseHeader(base_path_);
    auto bytes = squish::EncodeBaseHeader(header_);
    if (!ReadOnly() && !WriteAt(data, 0, bytes.data(), bytes.size())) return fail(last_error_);
    header_ = squish::DecodeBaseHeader(bytes.data());
    header_on_disk_ = bytes;
    data_size = kBaseHeaderSize;
  } else {
    std::array<uint8_t, kBaseHeaderSize> bytes;
    if (!ReadAt(data, 0, bytes.data(), bytes.size())) return fail(last_error_);
    header_ = squish::DecodeBaseHeader(bytes.data());
    header_on_disk_ = bytes;
  }

  if (header_.frame_header_size != kFrameHeaderSize) {
    return fail(BaseError::kSquishBadFrameHeaderSize);
  }
  int64_t index_size = index_file_->Size();
  if (index_size < 0) return fail(BaseError::FromFileError(index_file_->error()));
  if (!HeaderAgreesWithFiles(static_cast<uint64_t>(data_size), static_cast<uint64_t>(index_size)) &&
      !Repair()) {
    return fail(last_error_);
  }
  last_error_ = BaseError();
  return true;
}

bool SquishBase::HeaderAgreesWithFiles(uint64_t data_size, uint64_t index_size) {
  const BaseHeader& h = header_;
  const uint64_t records = index_size / kIndexRecordSize;
  if (records < h.message_count || h.high_message != h.message_count ||
      h.end_of_data < kBaseHeaderSize || h.end_of_data > data_size) {
    return false;
  }
  if ((h.first_free_frame == 0) != (h.last_free_frame == 0)) return false;
  // Every operation ends with the index file holding the counted records
  // alone: more are what an interrupted one (or another writer) left.
  if (records > h.message_count) return false;
  // The last two records must differ: a delete stopped between the index
  // and the header repeats the last one.
  const uint32_t count = h.message_count;
  const uint32_t from = count >= 2 ? count - 2 : 0;
  const uint32_t n = count - from;
  uint8_t bytes[2 * kIndexRecordSize];
  if (n > 0 && !ReadAt(*index_file_, uint64_t{from} * kIndexRecordSize, bytes, n * kIndexRecordSize)) {
    return false;
  }
  auto record = [&](uint32_t position) {
    return squish::DecodeIndexRecord(bytes + (position - from) * kIndexRecordSize);
  };
  if (count == 0) return h.first_frame == 0 && h.last_frame == 0 && FreeChainEndsAgree();
  const IndexRecord last = record(count - 1);
  if (last.frame_offset != h.last_frame || last.uid >= h.next_uid) return false;
  if (count >= 2 && record(count - 2).frame_offset == last.frame_offset) return false;
  IndexRecord first = record(from);
  if (from != 0) {
    uint8_t first_bytes[kIndexRecordSize];
    if (!ReadAt(*index_file_, 0, first_bytes, sizeof first_bytes)) return false;
    first = squish::DecodeIndexRecord(first_bytes);
  }
  if (first.frame_offset != h.first_frame) return false;
  FrameHeader first_frame, last_frame;
  return ReadFrame(h.first_frame, squish::kFrameMessage, &first_frame) && first_frame.prev == 0 &&
         ReadFrame(h.last_frame, squish::kFrameMessage, &last_frame) && last_frame.next == 0 &&
         FreeChainEndsAgree();
}

bool SquishBase::FreeChainEndsAgree() {
  FrameHeader frame;
  if (header_.first_free_frame != 0 &&
      (!ReadFrame(header_.first_free_frame, squish::kFrameFree, &frame) || frame.prev != 0)) {
    return false;
  }
  return header_.last_free_frame == 0 ||
         (ReadFrame(header_.last_free_frame, squish::kFrameFree, &frame) && frame.next == 0);
}

bool SquishBase::Repair() {
  squish::SquishSurvey survey;
  const BaseError error = survey.Load(*data_file_, *index_file_);
  if (!error.ok()) {
    last_error_ = error;
    return false;
  }
  const squish::RepairPlan plan = squish::PlanRepair(survey);
  if (!plan.Changes()) return true;
  if (ReadOnly()) {
    // Opened only to read, the base is never set right: the next open to
    // write does it. Until then it cannot be read as it is.
    last_error_ = BaseError::kReadOnly;
    return false;
  }
  // Frames first, then the index, then the header that counts them: a
  // repair cut short is done again at the next open.
  for (const auto& [offset, frame] : plan.frames) {
    if (!WriteFrame(offset, frame)) return false;
  }
  if (!plan.index_records.empty()) {
    std::vector<uint8_t> bytes(plan.index_records.size() * kIndexRecordSize);
    for (size_t i = 0; i < plan.index_records.size(); ++i) {
      squish::EncodeIndexRecord(plan.index_records[i], bytes.data() + i * kIndexRecordSize);
    }
    if (!WriteAt(*index_file_, uint64_t{plan.index_from} * kIndexRecordSize, bytes.data(),
                 bytes.size())) {
      return false;
    }
  }
  if (plan.grow_data_to != 0 && !CutFile(*data_file_, plan.grow_data_to)) return false;
  header_ = plan.header;
  if (!CommitHeader()) return false;
  if (plan.cut_index &&
      !CutFile(*index_file_, uint64_t{header_.message_count} * kIndexRecordSize)) {
    return false;
  }
  DropIndexWindow();
  DropDataWindow();
  if (plan.Repairs() && options_.report) options_.report(squish::RepairReport(plan, base_path_));
  return true;
}

bool SquishBase::Close() {
  auto bytes = squish::EncodeBaseHeader(header_);
  if (bytes != header_on_disk_ && !ReadOnly()) {
    // On failure the lock stays, so that a later Release can try again.
    if (!WriteAt(*data_file_, 0, bytes.data(), bytes.size())) return false;
    header_on_disk_ = bytes;
  }
  data_file_->UnlockRange(kBaseLockOffset, kBaseLockLength);
  // Others may write to the base from now on.
  DropDataWindow();
  DropIndexWindow();
  return true;
}

bool SquishBase::CommitHeader() {
  const auto bytes = squish::EncodeBaseHeader(header_);
  if (bytes == header_on_disk_) return true;
  header_written_ = true;
  if (!WriteAt(*data_file_, 0, bytes.data(), bytes.size())) return false;
  header_on_disk_ = bytes;
  return true;
}

void SquishBase::PutHeaderBack(const BaseHeader& saved) {
  header_ = saved;
  if (!header_written_) return;
  header_written_ = false;
  // Past WriteAt, so that the error which ended the operation stays its
  // LastError. When even this fails, Close tries again.
  const auto bytes = squish::EncodeBaseHeader(saved);
  DropDataWindow();
  if (data_file_->WriteAt(0, bytes.data(), bytes.size())) {
    header_on_disk_ = bytes;
  } else {
    header_on_disk_.fill(0);
  }
}

// --- Low-level access -------------------------------------------------------

bool SquishBase::CutFile(SharedFile& file, uint64_t size) {
  if (&file == data_file_.get()) DropDataWindow();
  if (file.Seek(static_cast<int64_t>(size)) && file.Truncate()) return true;
  last_error_ = BaseError::FromFileError(file.error());
  return false;
}

bool SquishBase::ReadAt(SharedFile& file, uint64_t offset, void* buffer, size_t n) {
  if (file.ReadExactAt(static_cast<int64_t>(offset), buffer, n)) return true;
  last_error_ = BaseError::FromFileError(file.error());
  return false;
}

bool SquishBase::WriteAt(SharedFile& file, uint64_t offset, const void* buffer, size_t n) {
  if (&file == data_file_.get()) DropDataWindow();
  if (file.WriteAt(static_cast<int64_t>(offset), buffer, n)) return true;
  last_error_ = BaseError::FromFileError(file.error());
  return false;
}

const uint8_t* SquishBase::DataBytes(uint64_t offset, size_t n, size_t ahead) {
  if (offset >= data_window_offset_ && offset - data_window_offset_ <= data_window_fill_ &&
      n <= data_window_fill_ - (offset - data_window_offset_)) {
    return buffer_.data() + (offset - data_window_offset_);
  }
  DropDataWindow();
  const uint64_t available = header_.end_of_data > offset ? header_.end_of_data - offset : 0;
  size_t want = static_cast<size_t>(std::max<uint64_t>(n, std::min<uint64_t>(ahead, available)));
  if (buffer_.size() < want) buffer_.resize(want);
  if (!data_file_->ReadExactAt(static_cast<int64_t>(offset), buffer_.data(), want)) {
    // A data file shorter than its header says may still hold the bytes
    // asked for.
    if (want == n || data_file_->error() != kFileErrorEndOfFile) {
      last_error_ = BaseError::FromFileError(data_file_->error());
      return nullptr;
    }
    want = n;
    if (!ReadAt(*data_file_, offset, buffer_.data(), want)) return nullptr;
  }
  data_window_offset_ = offset;
  data_window_fill_ = want;
  return buffer_.data();
}

void SquishBase::DropDataWindow() {
  data_window_offset_ = 0;
  data_window_fill_ = 0;
}

bool SquishBase::CheckIndex(int32_t index) {
  if (index >= 1 && static_cast<uint32_t>(index) <= header_.message_count) return true;
  last_error_ = BaseError::kSquishBadIndex;
  return false;
}

bool SquishBase::ReadIndexRecord(uint32_t position, IndexRecord* record) {
  const bool sequential = position == last_index_read_ + 1;
  last_index_read_ = position;
  if (position < index_window_first_ ||
      position - index_window_first_ >= index_window_.size() / kIndexRecordSize) {
    // Messages read one after the other take their records a window at a
    // time; any other access reads just the one record.
    uint32_t records = 1;
    if (sequential && position < header_.message_count) {
      records = std::min<uint32_t>(header_.message_count - position, kIndexWindowRecords);
    }
    index_window_.resize(size_t{records} * kIndexRecordSize);
    if (!ReadAt(*index_file_, uint64_t{kIndexRecordSize} * position, index_window_.data(),
                index_window_.size())) {
      DropIndexWindow();
      return false;
    }
    index_window_first_ = position;
  }
  *record = squish::DecodeIndexRecord(index_window_.data() +
                                      size_t{position - index_window_first_} * kIndexRecordSize);
  return true;
}

bool SquishBase::WriteIndexRecord(uint32_t position, const IndexRecord& record) {
  DropIndexWindow();
  uint8_t bytes[kIndexRecordSize];
  squish::EncodeIndexRecord(record, bytes);
  return WriteAt(*index_file_, uint64_t{kIndexRecordSize} * position, bytes, sizeof bytes);
}

bool SquishBase::PeekIndexWindow(uint32_t position, IndexRecord* record) const {
  if (position < index_window_first_ ||
      position - index_window_first_ >= index_window_.size() / kIndexRecordSize) {
    return false;
  }
  *record = squish::DecodeIndexRecord(index_window_.data() +
                                      size_t{position - index_window_first_} * kIndexRecordSize);
  return true;
}

void SquishBase::DropIndexWindow() {
  index_window_.clear();
  index_window_first_ = 0;
  last_index_read_ = 0xFFFFFFFF;
}

bool SquishBase::ReadMessageRecord(int32_t index, IndexRecord* record) {
  if (!ReadIndexRecord(static_cast<uint32_t>(index - 1), record)) return false;
  if (record->frame_offset == 0) {
    last_error_ = BaseError::kSquishMessageBeingWritten;
    return false;
  }
  return true;
}

bool SquishBase::CheckFrameBounds(uint32_t offset, const FrameHeader& frame) {
  uint64_t end = header_.end_of_data;
  if (offset >= kBaseHeaderSize && uint64_t{offset} + kFrameHeaderSize <= end &&
      frame.frame_length <= end - offset - kFrameHeaderSize) {
    return true;
  }
  last_error_ = BaseError::kSquishFrameOutOfBounds;
  return false;
}

bool SquishBase::CheckFrame(const FrameHeader& frame, uint16_t expected_type) {
  if (frame.signature != squish::kFrameSignature) {
    last_error_ = BaseError::kSquishBadFrameSignature;
    return false;
  }
  if (frame.type != expected_type) {
    last_error_ = BaseError::kSquishBadFrameType;
    return false;
  }
  return true;
}

bool SquishBase::ReadFrame(uint32_t offset, uint16_t expected_type, FrameHeader* frame) {
  FrameHeader empty;
  empty.frame_length = 0;
  if (!CheckFrameBounds(offset, empty)) return false;
  uint8_t bytes[kFrameHeaderSize];
  if (!ReadAt(*data_file_, offset, bytes, sizeof bytes)) return false;
  *frame = squish::DecodeFrameHeader(bytes);
  return CheckFrame(*frame, expected_type) && CheckFrameBounds(offset, *frame);
}

bool SquishBase::WriteFrame(uint32_t offset, const FrameHeader& frame) {
  uint8_t bytes[kFrameHeaderSize];
  squish::EncodeFrameHeader(frame, bytes);
  return WriteAt(*data_file_, offset, bytes, sizeof bytes);
}

FrameHeader* SquishBase::EditFrame(FrameEdits& edits, uint32_t offset, uint16_t expected_type) {
  for (FrameEdit& edit : edits) {
    if (edit.offset != offset) continue;
    if (edit.before.type != expected_type) {
      last_error_ = BaseError::kSquishBadFrameType;
      return nullptr;
    }
    return &edit.after;
  }
  FrameHeader frame;
  if (!ReadFrame(offset, expected_type, &frame)) return nullptr;
  edits.push_back({offset, frame, frame});
  return &edits.back().after;
}

bool SquishBase::CommitFrames(const FrameEdits& edits, FrameEdits* undo) {
  for (const FrameEdit& edit : edits) {
    if (SameFrame(edit.before, edit.after)) continue;
    // Noted first: a write that fails part-way has changed the frame too.
    undo->push_back(edit);
    if (!WriteFrame(edit.offset, edit.after)) return false;
  }
  return true;
}

void SquishBase::UndoFrames(const FrameEdits& undo) {
  // Written past WriteAt, so that the error which ended the operation stays
  // its LastError whatever happens here.
  DropDataWindow();
  for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
    uint8_t bytes[kFrameHeaderSize];
    squish::EncodeFrameHeader(it->before, bytes);
    data_file_->WriteAt(it->offset, bytes, sizeof bytes);
  }
}

bool SquishBase::CheckMessageLengths(const FrameHeader& frame, uint64_t* used) {
  // The control area is read whole even when its stored length runs past
  // the message length; both must stay inside the frame.
  *used =
      std::max<uint64_t>(frame.message_length, uint64_t{kMessageHeaderSize} + frame.control_length);
  if (*used <= frame.frame_length) return true;
  last_error_ = BaseError::kSquishFrameOutOfBounds;
  return false;
}

uint32_t SquishBase::MaxFrames() const {
  return (header_.end_of_data - kBaseHeaderSize) / kFrameHeaderSize + 1;
}

// --- Operations -------------------------------------------------------------

int32_t SquishBase::Count() {
  if (!CheckOpen()) return -1;
  return static_cast<int32_t>(
      std::min<uint32_t>(header_.message_count, std::numeric_limits<int32_t>::max()));
}

std::unique_ptr<Message> SquishBase::ReadMessage(int32_t index, std::unique_ptr<Message> recycled) {
  if (!CheckOpen() || !CheckIndex(index)) return nullptr;
  IndexRecord record;
  if (!ReadMessageRecord(index, &record)) return nullptr;
  uint32_t offset = record.frame_offset;
  FrameHeader bounds;
  if (!CheckFrameBounds(offset, bounds)) return nullptr;

  // Bytes not at hand are read with the frame alone (its size guessed from
  // the last frame read), or a whole window ahead when the next message's
  // frame lies after this one, as in a base written in order.
  size_t ahead =
      std::clamp(last_frame_read_ + kFirstFrameReadSlack, kMinFirstFrameRead, kMaxFirstFrameRead);
  IndexRecord next;
  if (PeekIndexWindow(static_cast<uint32_t>(index), &next) && next.frame_offset > offset) {
    ahead = kDataWindowSize;
  }
  const uint8_t* bytes = DataBytes(offset, kFrameHeaderSize, ahead);
  if (bytes == nullptr) return nullptr;
  FrameHeader frame = squish::DecodeFrameHeader(bytes);
  if (!CheckFrame(frame, squish::kFrameMessage) || !CheckFrameBounds(offset, frame)) {
    return nullptr;
  }
  uint64_t used = 0;
  if (!CheckMessageLengths(frame, &used)) return nullptr;
  size_t total = static_cast<size_t>(kFrameHeaderSize + used);
  last_frame_read_ = total;
  bytes = DataBytes(offset, total, ahead);
  if (bytes == nullptr) return nullptr;

  std::unique_ptr<Message> msg = MessageToReadInto(std::move(recycled));
  const uint8_t* header = bytes + kFrameHeaderSize;
  DecodeMessageHeader(header, msg.get());

  const uint8_t* control = header + kMessageHeaderSize;
  size_t control_length = LengthBeforeNul(control, frame.control_length);
  if (control_length > 0) {
    msg->ParseText(reinterpret_cast<const char*>(control), control_length,
                   Message::ParseTarget::kKludges);
  }
  int64_t text_stored =
      int64_t{frame.message_length} - int64_t{kMessageHeaderSize} - int64_t{frame.control_length};
  if (text_stored > 0) {
    const uint8_t* text = control + frame.control_length;
    size_t text_length = LengthBeforeNul(text, static_cast<size_t>(text_stored));
    if (text_length > 0) {
      msg->ParseText(reinterpret_cast<const char*>(text), text_length,
                     Message::ParseTarget::kLines);
    }
  }
  msg->ApplyAddressKludges();
  return msg;
}

void SquishBase::ApplyMessageLimit() {
  if (header_.max_messages == 0) return;
  while (header_.message_count >= header_.max_messages) {
    uint64_t oldest = uint64_t{header_.skip_count} + 1;
    if (oldest > header_.message_count) return;
    if (!DeleteMessage(static_cast<int32_t>(oldest))) return;
  }
}

uint32_t SquishBase::TakeFreeFrame(uint32_t needed, FrameEdits& edits, FrameHeader* taken,
                                   uint32_t* before) {
  // The chain is followed along its next links, and a frame taken is
  // unlinked from the frame the walk came from: a prev link that an
  // interrupted operation left pointing elsewhere misleads nothing.
  uint32_t previous = 0;
  uint32_t offset = header_.first_free_frame;
  for (uint32_t steps = MaxFrames(); offset != 0 && steps > 0; --steps) {
    FrameHeader frame;
    if (!ReadFrame(offset, squish::kFrameFree, &frame)) return 0;
    if (frame.frame_length >= needed) {
      // Frames lie end to end: a frame whose length runs into other frames
      // is damaged, and writing into it would overwrite them.
      uint64_t after = uint64_t{offset} + kFrameHeaderSize + frame.frame_length;
      auto claims = [&](uint32_t other) {
        return other != 0 && uint64_t{other} + kFrameHeaderSize > offset && other < after;
      };
      if (claims(previous) || claims(frame.next) || claims(header_.last_frame)) return 0;
      if (after < header_.end_of_data) {
        uint8_t signature[4];
        if (!ReadAt(*data_file_, after, signature, sizeof signature) ||
            DecodeFixed32(signature) != squish::kFrameSignature) {
          return 0;
        }
      }
      // The neighbours must be free frames too before anything is relinked.
      if (previous != 0) {
        FrameHeader* prev = EditFrame(edits, previous, squish::kFrameFree);
        if (prev == nullptr) return 0;
        prev->next = frame.next;
      }
      if (frame.next != 0) {
        FrameHeader* next = EditFrame(edits, frame.next, squish::kFrameFree);
        if (next == nullptr) return 0;
        next->prev = previous;
      }
      *taken = frame;
      *before = previous;
      return offset;
    }
    previous = offset;
    offset = frame.next;
  }
  return 0;
}

bool SquishBase::EncodeMessageFrame(const Message& msg, uint32_t uid, MessageFrame* encoded) {
  uint64_t control_length = 1;
  for (const std::string& kludge : msg.kludges) control_length += kludge.size() + 1;
  uint64_t text_length = 1;
  for (const std::string& line : msg.lines) text_length += line.size();
  const uint64_t message_length = kMessageHeaderSize + control_length + text_length;
  if (message_length + kFrameHeaderSize > kMaxOffset) return false;
  encoded->message_length = static_cast<uint32_t>(message_length);
  encoded->control_length = static_cast<uint32_t>(control_length);

  encoded->bytes.resize(kFrameHeaderSize + message_length);
  uint8_t* p = encoded->bytes.data() + kFrameHeaderSize;
  EncodeMessageHeader(msg, uid, p);
  p += kMessageHeaderSize;
  for (const std::string& kludge : msg.kludges) {
    *p++ = 1;
    p = std::copy(kludge.begin(), kludge.end(), p);
  }
  *p++ = 0;
  for (const std::string& line : msg.lines) p = std::copy(line.begin(), line.end(), p);
  *p = 0;
  return true;
}

bool SquishBase::WriteMessage(Message& msg) {
  const bool apply_limit = TakeMessageLimitTurn();
  if (!CheckWritable()) return false;
  if (apply_limit) ApplyMessageLimit();
  msg.PrepareKludges(options_.program_id);
  MessageFrame encoded;
  if (!EncodeMessageFrame(msg, header_.next_uid, &encoded)) {
    last_error_ = BaseError::FromFileError(EFBIG);
    return false;
  }
  return PlaceMessageFrame(encoded, IndexHash(msg.to, msg.attr));
}

bool SquishBase::PlaceMessageFrame(MessageFrame& encoded, uint32_t hash) {
  const uint32_t needed = encoded.message_length;
  const BaseHeader saved = header_;
  header_written_ = false;
  // Everything that is to be rewritten is read and checked first.
  FrameEdits unlink;
  FrameHeader taken;
  uint32_t taken_after = 0;
  uint32_t offset = TakeFreeFrame(needed, unlink, &taken, &taken_after);
  const bool reused = offset != 0;
  if (!reused) {
    unlink.clear();
    offset = header_.end_of_data;
    if (uint64_t{offset} + kFrameHeaderSize + needed > kMaxOffset) {
      last_error_ = BaseError::FromFileError(EFBIG);
      return false;
    }
  }
  FrameEdits link;
  if (header_.last_frame != 0) {
    FrameHeader* last = EditFrame(link, header_.last_frame, squish::kFrameMessage);
    if (last == nullptr) return false;
    last->next = offset;
  }

  FrameHeader frame;
  frame.prev = header_.last_frame;
  frame.frame_length = reused ? taken.frame_length : needed;
  frame.message_length = needed;
  frame.control_length = encoded.control_length;
  frame.type = squish::kFrameMessage;
  squish::EncodeFrameHeader(frame, encoded.bytes.data());
  const uint32_t uid = header_.next_uid;

  // Each step leaves files that a reader going by the header on disk finds
  // sound (see the header comment for what each one leaves).
  FrameEdits undo;
  bool record_written = false;
  auto fail = [&]() {
    UndoFrames(undo);
    PutHeaderBack(saved);
    // A record after the count would be taken for a message written but
    // not counted at the next open (best effort, past CutFile so that the
    // error which ended the operation stays its LastError).
    if (record_written) {
      DropIndexWindow();
      index_file_->Seek(static_cast<int64_t>(uint64_t{saved.message_count} * kIndexRecordSize)) &&
          index_file_->Truncate();
    }
    return false;
  };
  if (reused) {
    // A free frame leaves its chain, the header's ends included, before a
    // byte of it is overwritten.
    if (!CommitFrames(unlink, &undo)) return fail();
    if (header_.first_free_frame == offset) header_.first_free_frame = taken.next;
    if (header_.last_free_frame == offset) header_.last_free_frame = taken_after;
    if (!CommitHeader()) return fail();
    undo.push_back({offset, taken, frame});
  }
  // The whole frame where no counted record and no link leads yet, then its
  // index record after the counted ones, then the link from the last
  // message, then the header that counts it.
  if (!WriteAt(*data_file_, offset, encoded.bytes.data(), encoded.bytes.size())) return fail();
  record_written = true;
  if (!WriteIndexRecord(header_.message_count, IndexRecord{offset, uid, hash})) return fail();
  if (!CommitFrames(link, &undo)) return fail();
  if (!reused) header_.end_of_data = offset + kFrameHeaderSize + needed;
  if (header_.first_frame == 0) header_.first_frame = offset;
  header_.last_frame = offset;
  header_.next_uid = uid + 1;
  ++header_.message_count;
  ++header_.high_message;
  if (!CommitHeader()) return fail();
  header_written_ = false;
  last_error_ = BaseError();
  return true;
}

int64_t SquishBase::ChangeAttributes(int32_t index, uint32_t and_mask, uint32_t or_mask) {
  if (!CheckWritable() || !CheckIndex(index)) return -1;
  IndexRecord record;
  FrameHeader frame;
  if (!ReadMessageRecord(index, &record) ||
      !ReadFrame(record.frame_offset, squish::kFrameMessage, &frame)) {
    return -1;
  }
  uint64_t used = 0;
  if (!CheckMessageLengths(frame, &used)) return -1;
  uint8_t header[kMessageHeaderSize];
  uint64_t header_offset = uint64_t{record.frame_offset} + kFrameHeaderSize;
  if (!ReadAt(*data_file_, header_offset, header, sizeof header)) return -1;
  uint32_t old_attr = DecodeFixed32(header + squish::kAttrOffset);
  uint32_t new_attr = (old_attr & and_mask) | or_mask;
  if (new_attr == old_attr) return old_attr;

  EncodeFixed32(header + squish::kAttrOffset, new_attr);
  if (!WriteAt(*data_file_, header_offset, header, sizeof header)) return old_attr;
  if ((old_attr ^ new_attr) & kAttrRead) {
    if (new_attr & kAttrRead) {
      record.hash |= squish::kIndexHashReadBit;
    } else {
      record.hash &= ~squish::kIndexHashReadBit;
    }
    if (!WriteIndexRecord(static_cast<uint32_t>(index - 1), record)) return old_attr;
  }
  return old_attr;
}

bool SquishBase::CloseUpIndex(uint32_t position) {
  DropIndexWindow();
  const uint32_t count = header_.message_count;
  std::vector<uint8_t> block;
  for (uint32_t from = position + 1; from < count;) {
    uint32_t n = std::min<uint32_t>(count - from, kIndexMoveRecords);
    block.resize(size_t{n} * kIndexRecordSize);
    if (!ReadAt(*index_file_, uint64_t{from} * kIndexRecordSize, block.data(), block.size()) ||
        !WriteAt(*index_file_, uint64_t{from - 1} * kIndexRecordSize, block.data(), block.size())) {
      return false;
    }
    from += n;
  }
  return true;
}

bool SquishBase::DeleteMessage(int32_t index) {
  if (!CheckWritable()) return false;
  const uint32_t count = header_.message_count;
  if (index < 1 || static_cast<uint32_t>(index) > count) return false;
  const uint32_t position = static_cast<uint32_t>(index - 1);
  IndexRecord record;
  if (!ReadMessageRecord(index, &record)) return false;
  const uint32_t offset = record.frame_offset;
  FrameHeader old;
  if (!ReadFrame(offset, squish::kFrameMessage, &old)) return false;
  // The neighbours are the messages before and after it in the index, which
  // every reader goes by, whatever links an interrupted operation left.
  uint32_t prev_offset = 0, next_offset = 0;
  if (position > 0) {
    if (!ReadMessageRecord(index - 1, &record)) return false;
    prev_offset = record.frame_offset;
  }
  if (position + 1 < count) {
    if (!ReadMessageRecord(index + 1, &record)) return false;
    next_offset = record.frame_offset;
  }

  // Everything that is to be rewritten is read and checked first, in the
  // order it is written: the neighbours link past the frame before it
  // becomes free, and it is free before the free chain's tail leads to it.
  if (prev_offset == offset || next_offset == offset) {
    last_error_ = BaseError::kSquishFrameOutOfBounds;
    return false;
  }
  FrameEdits edits;
  if (prev_offset != 0) {
    FrameHeader* prev = EditFrame(edits, prev_offset, squish::kFrameMessage);
    if (prev == nullptr) return false;
    prev->next = next_offset;
  }
  if (next_offset != 0) {
    FrameHeader* next = EditFrame(edits, next_offset, squish::kFrameMessage);
    if (next == nullptr) return false;
    next->prev = prev_offset;
  }
  const uint32_t free_tail = header_.last_free_frame;
  FrameHeader freed = old;
  freed.type = squish::kFrameFree;
  freed.prev = free_tail;
  freed.next = 0;
  edits.push_back({offset, old, freed});
  if (free_tail != 0) {
    FrameHeader* tail = EditFrame(edits, free_tail, squish::kFrameFree);
    if (tail == nullptr) return false;
    tail->next = offset;
  }

  // The index closes up, then the header stops counting the message: from
  // here on no reader reaches its frame. The index file is cut last, so
  // that until the operation is complete the records after the count tell
  // the next open to tidy what it left (squish_repair.h).
  header_written_ = false;
  BaseHeader saved = header_;
  if (!CloseUpIndex(position)) return false;
  if (position == 0) header_.first_frame = next_offset;
  if (position + 1 == count) header_.last_frame = prev_offset;
  --header_.message_count;
  --header_.high_message;
  if (!CommitHeader()) {
    PutHeaderBack(saved);
    return false;
  }
  // The message is gone whatever happens next: a failure below loses at
  // most the room of its frame.
  saved = header_;
  header_written_ = false;
  FrameEdits undo;
  if (!CommitFrames(edits, &undo)) {
    UndoFrames(undo);
    return false;
  }
  header_.last_free_frame = offset;
  if (header_.first_free_frame == 0) header_.first_free_frame = offset;
  if (!CommitHeader()) {
    PutHeaderBack(saved);
    return false;
  }
  header_written_ = false;
  return CutFile(*index_file_, uint64_t{header_.message_count} * kIndexRecordSize);
}

int32_t SquishBase::GetLastRead(int32_t user_no) {
  if (!CheckOpen()) return -1;
  if (user_no < 0 || last_read_file_ == nullptr) return 0;
  uint8_t bytes[squish::kLastReadRecordSize];
  uint64_t position = uint64_t{squish::kLastReadRecordSize} * static_cast<uint32_t>(user_no);
  if (!last_read_file_->ReadExactAt(static_cast<int64_t>(position), bytes, sizeof bytes)) {
    return 0;  // nothing recorded for this user
  }
  uint32_t uid = DecodeFixed32(bytes);
  if (uid >= header_.next_uid) {
    last_error_ = BaseError::kSquishBadIndex;
    return 0;
  }
  // The last message whose identifier is at most `uid`; identifiers ascend
  // through the index.
  uint32_t low = 1, high = header_.message_count, found = 0;
  while (low <= high) {
    uint32_t middle = low + (high - low) / 2;
    IndexRecord record;
    if (!ReadIndexRecord(middle - 1, &record)) return 0;
    if (record.uid <= uid) {
      found = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return static_cast<int32_t>(std::min<uint32_t>(found, std::numeric_limits<int32_t>::max()));
}

bool SquishBase::SetLastRead(int32_t user_no, int32_t index) {
  if (!CheckWritable()) return false;
  if (user_no < 0) {
    last_error_ = BaseError::FromFileError(EINVAL);
    return false;
  }
  uint32_t uid = 0;
  if (CheckIndex(index)) {
    IndexRecord record;
    if (!ReadIndexRecord(static_cast<uint32_t>(index - 1), &record)) return false;
    uid = record.uid;
  }
  uint8_t bytes[squish::kLastReadRecordSize];
  EncodeFixed32(bytes, uid);
  uint64_t position = uint64_t{squish::kLastReadRecordSize} * static_cast<uint32_t>(user_no);
  // A write that succeeds leaves the error of an index out of range.
  return WriteAt(*last_read_file_, position, bytes, sizeof bytes);
}

}  // namespace morvex
