// A survey of a Squish base as its files hold it: the base header, every
// record of the index file, the frame each record reaches, and the message
// and free chains as the header's links lead through them. It only reads.
//
// The integrity checker (squish_check.h) reports from a survey, and opening
// a base whose header disagrees with its index and frames repairs it from
// one (squish_repair.h). A survey holds the index and the frame headers it
// has read in memory, some 80 bytes per message: it is made for those two
// occasions, not for every open.
#ifndef MORVEX_MSGBASE_SQUISH_SURVEY_H_
#define MORVEX_MSGBASE_SQUISH_SURVEY_H_

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "msgbase/base_error.h"
#include "msgbase/squish_format.h"

namespace morvex {

class SharedFile;

namespace squish {

// What a frame offset leads to.
enum class FrameState {
  kMessage,       // a message frame whose lengths fit it
  kBeingWritten,  // a frame left "being written" whose lengths fit a message
  kFree,          // a free frame
  kNone,          // offset 0
  // In the base header, or the frame header runs past the end of the data
  // file.
  kOutsideData,
  kBadSignature,
  // A frame header with its signature whose room runs past the end of the
  // data file.
  kCutShort,
  kBadType,     // a type other than message, free and being written
  kBadLengths,  // a message or being-written frame whose lengths run past it
};

// The frame at one offset.
struct SurveyFrame {
  uint32_t offset = 0;
  FrameState state = FrameState::kNone;
  // As read; only meaningful from kBadSignature on and for the first three
  // states.
  FrameHeader header;
  // The unique identifier its message header stores (kMessage and
  // kBeingWritten).
  uint32_t stored_uid = 0;

  bool HoldsMessage() const {
    return state == FrameState::kMessage || state == FrameState::kBeingWritten;
  }
  // Just past the frame's room.
  uint64_t End() const { return uint64_t{offset} + kFrameHeaderSize + header.frame_length; }
};

// A walk along one chain's links from one end.
struct ChainWalk {
  enum class End {
    kLinkZero,  // the last frame walked links to nothing
    kLoop,      // a link led back to a frame walked before
    kStray,     // a link led to a frame of another kind (or none), `stray`
  };
  // The frames of the chain's kind in the order walked.
  std::vector<uint32_t> offsets;
  End end = End::kLinkZero;
  uint32_t stray = 0;
};

class SquishSurvey {
 public:
  // Surveys the base whose data file and index file these are (opened for
  // reading at least, and locked by the caller where other programs may
  // write): the 256-byte header, the whole index file, the frame each
  // record reaches, and walks of the message chain (from the first frame
  // along next links, through message and being-written frames) and of the
  // free chain (from the first free frame along next links, and from the
  // last one along prev links). Fails with the file's error when the
  // header cannot be read (kEndOfFile for a data file shorter than 256
  // bytes) or a read fails; the data file may be empty (`empty()`).
  BaseError Load(SharedFile& data, SharedFile& index);

  // The data file was empty: a base not opened yet, with no header.
  bool empty() const { return empty_; }
  const BaseHeader& header() const { return header_; }
  uint64_t data_size() const { return data_size_; }
  uint64_t index_size() const { return index_size_; }
  // Every whole record of the index file, those after the count too.
  const std::vector<IndexRecord>& records() const { return records_; }
  // The records the header counts that the index file holds.
  uint32_t counted() const;
  const ChainWalk& message_chain() const { return message_chain_; }
  const ChainWalk& free_chain() const { return free_chain_; }
  const ChainWalk& free_chain_backward() const { return free_chain_backward_; }

  // How many records right after the counted ones hold messages that were
  // written but not yet counted, as an interrupted write leaves them: each
  // reaches a message or being-written frame that no record before it
  // reaches and whose message header stores the record's identifier, and
  // the identifiers ascend from the header's next identifier on. 0 when the
  // index file holds fewer records than the count.
  uint32_t UncountedMessages();

  // The frame at `offset`, read on first use. A read that fails for another
  // reason than the end of the file gives kOutsideData and is kept in
  // read_error().
  const SurveyFrame& Frame(uint32_t offset);
  BaseError read_error() const { return read_error_; }

 private:
  ChainWalk Walk(uint32_t start, bool forward, bool free);

  SharedFile* data_ = nullptr;
  bool empty_ = false;
  BaseHeader header_;
  uint64_t data_size_ = 0;
  uint64_t index_size_ = 0;
  std::vector<IndexRecord> records_;
  ChainWalk message_chain_;
  ChainWalk free_chain_;
  ChainWalk free_chain_backward_;
  std::unordered_map<uint32_t, SurveyFrame> frames_;
  BaseError read_error_;
};

}  // namespace squish
}  // namespace morvex

#endif  // MORVEX_MSGBASE_SQUISH_SURVEY_H_
