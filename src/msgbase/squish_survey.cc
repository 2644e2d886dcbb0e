/*
 * Reads a Squish base into memory for checking and repair. Load takes the base header and every
 * whole index record, probes the frame each record reaches, walks the message chain forward and
 * walks the free chain from both ends. Frame caches each probed offset in frames_, so later calls
 * from UncountedMessages, Walk and the repair planner reuse the same entry instead of reading
 * again. Read errors met while probing are kept in read_error_ and returned by Load once all
 * probing is done.
 */
#include "msgbase/squish_survey.h"

#include <algorithm>
#include <unordered_set>

#include "support/shared_file.h"

namespace morvex::squish {
namespace {

// Bytes read at a frame: its header and the message header after it, which
// holds the unique identifier.
constexpr size_t kFrameProbeSize = kFrameHeaderSize + kMessageHeaderSize;

}  // namespace

BaseError SquishSurvey::Load(SharedFile& data, SharedFile& index) {
  data_ = &data;
  int64_t data_size = data.Size();
  if (data_size < 0) return BaseError::FromFileError(data.error());
  int64_t index_size = index.Size();
  if (index_size < 0) return BaseError::FromFileError(index.error());
  data_size_ = static_cast<uint64_t>(data_size);
  index_size_ = static_cast<uint64_t>(index_size);
  // An empty data file stops here with a fresh header; neither records nor frames are read.
  if (data_size_ == 0) {
    empty_ = true;
    header_ = NewBaseHeader("");
    return BaseError();
  }
  uint8_t bytes[kBaseHeaderSize];
  if (!data.ReadExactAt(0, bytes, sizeof bytes)) return BaseError::FromFileError(data.error());
  header_ = DecodeBaseHeader(bytes);

  // Rounded down to whole records, so trailing partial bytes are ignored.
  std::vector<uint8_t> index_bytes(index_size_ / kIndexRecordSize * kIndexRecordSize);
  if (!index_bytes.empty() && !index.ReadExactAt(0, index_bytes.data(), index_bytes.size())) {
    return BaseError::FromFileError(index.error());
  }
  records_.reserve(index_bytes.size() / kIndexRecordSize);
  for (size_t at = 0; at < index_bytes.size(); at += kIndexRecordSize) {
    records_.push_back(DecodeIndexRecord(index_bytes.data() + at));
  }
  // Probes every record's frame now, before the walks, so they all share the cache.
  for (const IndexRecord& record : records_) Frame(record.frame_offset);
  message_chain_ = Walk(header_.first_frame, /*forward=*/true, /*free=*/false);
  free_chain_ = Walk(header_.first_free_frame, /*forward=*/true, /*free=*/true);
  free_chain_backward_ = Walk(header_.last_free_frame, /*forward=*/false, /*free=*/true);
  // A failed frame read is returned here even though the survey is complete; the frames involved
  // read as kOutsideData.
  return read_error_;
}

uint32_t SquishSurvey::counted() const {
  return static_cast<uint32_t>(std::min<uint64_t>(header_.message_count, records_.size()));
}

uint32_t SquishSurvey::UncountedMessages() {
  if (records_.size() < header_.message_count) return 0;
  std::unordered_set<uint32_t> reached;
  // Holds the offsets the counted records reach, so an uncounted record that reuses one stops the
  // run.
  for (uint32_t i = 0; i < header_.message_count; ++i) reached.insert(records_[i].frame_offset);
  uint32_t written = 0;
  // Kept as 64 bits so that uid + 1 cannot wrap; identifiers must ascend strictly from next_uid.
  uint64_t lowest_uid = header_.next_uid;
  for (size_t i = header_.message_count; i < records_.size(); ++i) {
    const IndexRecord& record = records_[i];
    const SurveyFrame& frame = Frame(record.frame_offset);
    // The run stops at the first record that fails any test. Example: next_uid 10 and uncounted
    // identifiers 10, 12, 11 with good frames give 2, since 11 lies below 13.
    if (record.uid < lowest_uid || !frame.HoldsMessage() || frame.stored_uid != record.uid ||
        !reached.insert(record.frame_offset).second) {
      break;
    }
    lowest_uid = uint64_t{record.uid} + 1;
    ++written;
  }
  return written;
}

const SurveyFrame& SquishSurvey::Frame(uint32_t offset) {
  auto found = frames_.find(offset);
  // unordered_map keeps references to its elements valid as it grows, so references returned
  // earlier stay usable after later calls.
  if (found != frames_.end()) return found->second;
  SurveyFrame& frame = frames_[offset];
  frame.offset = offset;
  if (offset == 0) {
    frame.state = FrameState::kNone;
    return frame;
  }
  frame.state = FrameState::kOutsideData;
  // An offset inside the base header, or a frame header that runs past the file's end, is
  // kOutsideData without any read.
  if (offset < kBaseHeaderSize || uint64_t{offset} + kFrameHeaderSize > data_size_) return frame;
  uint8_t bytes[kFrameProbeSize];
  // Near the file's end, fewer bytes than the probe size are read. A message state still implies
  // the full probe was read, because its lengths then fit the file and cover the message header.
  const size_t n = static_cast<size_t>(std::min<uint64_t>(kFrameProbeSize, data_size_ - offset));
  if (!data_->ReadExactAt(offset, bytes, n)) {
    // End of file only leaves the state at kOutsideData; any other error is also kept.
    if (data_->error() != kFileErrorEndOfFile) read_error_ = BaseError::FromFileError(data_->error());
    return frame;
  }
  frame.header = DecodeFrameHeader(bytes);
  const FrameHeader& h = frame.header;
  // The checks run in this order, so a cut-short frame is never judged by its type or lengths.
  if (h.signature != kFrameSignature) {
    frame.state = FrameState::kBadSignature;
  } else if (frame.End() > data_size_) {
    frame.state = FrameState::kCutShort;
  } else if (h.type == kFrameFree) {
    frame.state = FrameState::kFree;
  } else if (h.type == kFrameMessage || h.type == kFrameBeingWritten) {
    // As a reader takes them: the message header and the whole control
    // area, and the message length, all inside the frame.
    const uint64_t used =
        std::max<uint64_t>(h.message_length, uint64_t{kMessageHeaderSize} + h.control_length);
    if (used > h.frame_length) {
      frame.state = FrameState::kBadLengths;
    } else {
      frame.state = h.type == kFrameMessage ? FrameState::kMessage : FrameState::kBeingWritten;
      frame.stored_uid = DecodeFixed32(bytes + kFrameHeaderSize + kUidOffset);
    }
  } else {
    frame.state = FrameState::kBadType;
  }
  return frame;
}

ChainWalk SquishSurvey::Walk(uint32_t start, bool forward, bool free) {
  ChainWalk walk;
  std::unordered_set<uint32_t> seen;
  // A start of 0 gives an empty walk ending in kLinkZero. The walk also stops at the first frame
  // that is not of the chain's kind or that was already visited, and offsets keeps only the frames
  // before it.
  for (uint32_t offset = start; offset != 0;) {
    const SurveyFrame& frame = Frame(offset);
    const bool belongs = free ? frame.state == FrameState::kFree : frame.HoldsMessage();
    if (!belongs) {
      walk.end = ChainWalk::End::kStray;
      walk.stray = offset;
      return walk;
    }
    if (!seen.insert(offset).second) {
      walk.end = ChainWalk::End::kLoop;
      walk.stray = offset;
      return walk;
    }
    walk.offsets.push_back(offset);
    offset = forward ? frame.header.next : frame.header.prev;
  }
  return walk;
}

}  // namespace morvex::squish
