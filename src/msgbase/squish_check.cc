/*
 * Checks a Squish base without writing to it and sorts what it finds into problems (the base is
 * unsound) and notes (leftovers of an interrupted operation that readers cope with).
 * CheckSquishBase opens the data and index files for shared reading, takes the base lock, loads a
 * SquishSurvey and hands it to SquishChecker, then unlocks. The checker runs its steps in a fixed
 * order. CheckRecords fills the frame sets that CheckMessageChain and CheckOverlaps compare
 * against, and CheckFreeChain collects the free frames that CheckOverlaps needs. Moving a step
 * ahead of the one that fills its set would leave it comparing against empty sets.
 */
#include "msgbase/squish_check.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "support/shared_file.h"

namespace morvex {

using squish::ChainWalk;
using squish::FrameState;
using squish::SquishSurvey;
using squish::SurveyFrame;

namespace {

// The one-byte range at offset 0 of the data file that Squish software locks for mutual exclusion;
// holding it keeps writers that lock from changing the base while it is surveyed.
constexpr int64_t kBaseLockOffset = 0;
constexpr int64_t kBaseLockLength = 1;

std::string Num(uint64_t n) { return std::to_string(n); }

// Positions are 0-based and messages are numbered from 1: position 0 names "message 1".
std::string MessageName(uint32_t position) { return "message " + Num(position + 1); }

// What a record reaching `frame` finds there, when it is no message.
std::string FrameFault(const SurveyFrame& frame) {
  const std::string at = "frame " + Num(frame.offset);
  // A message frame is no fault and gives an empty string; kNone stands for a record whose frame
  // offset is 0.
  switch (frame.state) {
    case FrameState::kMessage:
      return std::string();
    case FrameState::kBeingWritten:
      return at + " is left being written";
    case FrameState::kFree:
      return at + " is a free frame";
    case FrameState::kNone:
      return "frame offset 0: another program began writing it and did not finish";
    case FrameState::kOutsideData:
      return at + " lies outside the data file";
    case FrameState::kBadSignature:
      return at + " lacks the frame signature";
    case FrameState::kCutShort:
      return at + " is cut short by the end of the data file";
    case FrameState::kBadType:
      return at + " has frame type " + Num(frame.header.type);
    case FrameState::kBadLengths:
      return at + " holds lengths that run past its room";
  }
  return std::string();
}

class SquishChecker {
 public:
  // Holds references only: the survey and the check must outlive the checker, and every finding
  // goes straight into `check`.
  SquishChecker(SquishSurvey& survey, BaseCheck* check) : s_(survey), check_(*check) {}

  void Run() {
    // An empty data file yields this single note and no problems; there is no header for the other
    // steps to go by.
    if (s_.empty()) {
      Note("the data file is empty: no program has opened the base yet");
      return;
    }
    CheckHeader();
    CheckRecords();
    CheckUncounted();
    CheckMessageChain();
    CheckFreeChain();
    CheckOverlaps();
    // The survey's read error is added last, after the findings of every step.
    if (!s_.read_error().ok()) Problem("reading the data file failed: " + s_.read_error().ToString());
  }

 private:
  void Problem(std::string text) { check_.problems.push_back(std::move(text)); }
  void Note(std::string text) { check_.notes.push_back(std::move(text)); }

  const squish::BaseHeader& header() const { return s_.header(); }

  // A frame of the message chain that no counted record reaches: one an
  // interrupted write or delete left linked.
  bool Unindexed(uint32_t offset) {
    return !indexed_.contains(offset) && s_.Frame(offset).HoldsMessage();
  }

  void CheckHeader() {
    const squish::BaseHeader& h = header();
    if (h.frame_header_size != squish::kFrameHeaderSize) {
      Problem("header: frame header size " + Num(h.frame_header_size) + ", not 28");
    }
    if (h.high_message != h.message_count) {
      Problem("header: highest message number " + Num(h.high_message) +
              " differs from the message count " + Num(h.message_count));
    }
    // End of data must lie between the end of the base header and the end of the data file; when
    // it is below the header, only that fault is reported.
    if (h.end_of_data < squish::kBaseHeaderSize) {
      Problem("header: end of data " + Num(h.end_of_data) + " lies inside the base header");
    } else if (h.end_of_data > s_.data_size()) {
      Problem("header: end of data " + Num(h.end_of_data) + " lies past the end of the data file (" +
              Num(s_.data_size()) + " bytes)");
    }
    // A short index is reported here; CheckUncounted then stays silent, since it only looks past a
    // full count.
    if (s_.records().size() < h.message_count) {
      Problem("index: the file holds " + Num(s_.records().size()) +
              " records, the header counts " + Num(h.message_count) + " messages");
    }
  }

  void CheckRecords() {
    const auto& records = s_.records();
    const uint32_t counted = s_.counted();
    std::unordered_map<uint32_t, uint32_t> first_reach;
    // Only counted records are walked; each one whose frame holds a message enters indexed_ and
    // in_order_.
    for (uint32_t i = 0; i < counted; ++i) {
      const squish::IndexRecord& record = records[i];
      // A delete that closed up the index but stopped before the header leaves the last record
      // standing twice. That repeat is skipped whole, so it adds no frame, no duplicate-frame
      // problem and no identifier problem. Example: records A, B, C, C with a count of 4 check
      // only A, B and C.
      if (i + 1 == counted && i > 0 && record.frame_offset == records[i - 1].frame_offset &&
          record.uid == records[i - 1].uid) {
        Note("the last two index records are alike: a delete stopped between the index and the "
             "header; Morvex drops the repeat when it next opens the base");
        continue;
      }
      const SurveyFrame& frame = s_.Frame(record.frame_offset);
      const std::string name = MessageName(i);
      // A record whose frame is not a message frame is a problem, and its frame stays out of
      // indexed_, so the chain walk does not expect it.
      if (frame.state != FrameState::kMessage) {
        Problem(name + ": " + FrameFault(frame));
      } else {
        indexed_.insert(record.frame_offset);
        in_order_.push_back(record.frame_offset);
        if (frame.End() > header().end_of_data) {
          Problem(name + ": frame " + Num(frame.offset) + " runs past the end of data " +
                  Num(header().end_of_data));
        }
      }
      // Records with frame offset 0 already got the kNone fault; leaving them out of first_reach
      // keeps several such records from also counting as sharing one frame.
      if (record.frame_offset != 0) {
        // first_reach maps each frame to the first position reaching it, so a second record can
        // name both messages.
        auto [at, inserted] = first_reach.emplace(record.frame_offset, i);
        if (!inserted) {
          Problem(name + " and " + MessageName(at->second) + " reach the same frame " +
                  Num(record.frame_offset));
        }
      }
      // Identifiers must strictly ascend and stay below next_uid: records 5 then 5, or uid 9 when
      // next_uid is 9, are problems.
      if (i > 0 && record.uid <= records[i - 1].uid) {
        Problem(name + ": identifier " + Num(record.uid) + " does not follow identifier " +
                Num(records[i - 1].uid) + " of " + MessageName(i - 1));
      }
      if (record.uid >= header().next_uid) {
        Problem(name + ": identifier " + Num(record.uid) + " is not below the next identifier " +
                Num(header().next_uid));
      }
    }
  }

  void CheckUncounted() {
    // Only when the index holds at least the counted records is there anything after the count to
    // classify.
    if (s_.counted() < header().message_count) return;
    const uint32_t written = s_.UncountedMessages();
    if (written > 0) {
      Note(Num(written) +
           " message(s) after the count were written but not yet counted (a write was "
           "interrupted); Morvex counts them when it next opens the base");
    }
    // Records after the count that hold no written message are stale: 10 records, a count of 7 and
    // 2 uncounted messages leave 1 stale.
    const uint64_t stale = s_.records().size() - s_.counted() - written;
    if (stale > 0) Note(Num(stale) + " stale index record(s) after the last message");
  }

  void CheckMessageChain() {
    const squish::BaseHeader& h = header();
    const auto& records = s_.records();
    const uint32_t counted = s_.counted();
    // The header's first and last frames should be those of records 0 and counted-1, or 0 when
    // nothing is counted.
    const uint32_t first = counted > 0 ? records[0].frame_offset : 0;
    const uint32_t last = counted > 0 ? records[counted - 1].frame_offset : 0;
    // An interrupted delete of message 1 can leave the header naming the old first frame, a
    // message frame the index no longer reaches. That is only a note, because the walk must still
    // lead on to message 1.
    if (h.first_frame != first && counted > 0 && Unindexed(h.first_frame)) {
      // The walk below checks that it leads on to message 1.
      Note("header: the first frame " + Num(h.first_frame) +
           " holds a message the index no longer holds (a delete was interrupted)");
    } else if (h.first_frame != first) {
      Problem("header: the first frame " + Num(h.first_frame) + " is not " +
              (counted > 0 ? "the frame of message 1, " + Num(first) : std::string("0")));
    }
    if (h.last_frame != last) {
      Problem("header: the last frame " + Num(h.last_frame) + " is not " +
              (counted > 0 ? "the frame of the last message, " + Num(last) : std::string("0")));
    }

    const ChainWalk& walk = s_.message_chain();
    // `reached` counts how many entries of in_order_ the walk has met in order; the three flags
    // collect leftovers that become notes after the walk.
    size_t reached = 0;
    bool detour = false, past_end = false, one_sided = false;
    uint32_t previous = 0;
    for (uint32_t offset : walk.offsets) {
      const uint32_t back = s_.Frame(offset).header.prev;
      // Each frame must link back to the frame walked before it (0 for the first). A back link to
      // an unindexed message frame is the trace of an interrupted delete and only sets one_sided.
      if (back != previous) {
        if (back != 0 && Unindexed(back)) {
          one_sided = true;
        } else {
          Problem("message chain: frame " + Num(offset) + " links back to " + Num(back) +
                  ", not to " + Num(previous));
        }
      }
      previous = offset;
      // The next expected message advances `reached`. An indexed frame met out of turn is a
      // problem that ends the check at once, skipping the notes. Example: with index A, B, the
      // chain A, X, B, Y sets detour for X and past_end for Y.
      if (reached < in_order_.size() && offset == in_order_[reached]) {
        ++reached;
      } else if (indexed_.contains(offset)) {
        Problem("message chain: frame " + Num(offset) + " comes out of the order of the index");
        return;
      } else if (reached == in_order_.size()) {
        past_end = true;
      } else {
        detour = true;
      }
    }
    // Not every message was reached; the text says how the walk stopped, and for kLoop and kStray
    // it names the frame where it stopped.
    if (reached < in_order_.size()) {
      std::string why = "ends";
      if (walk.end == ChainWalk::End::kLoop) why = "loops back to frame " + Num(walk.stray);
      if (walk.end == ChainWalk::End::kStray) {
        why = "leads to " + Num(walk.stray) + ", which is no message frame";
      }
      Problem("message chain: " + why + " after " + Num(reached) + " of the " +
              Num(in_order_.size()) + " messages");
    } else if (walk.end != ChainWalk::End::kLinkZero) {
      const SurveyFrame& stray = s_.Frame(walk.stray);
      if (walk.end == ChainWalk::End::kLoop || stray.state == FrameState::kFree) {
        Problem("message chain: the last message links on to frame " + Num(walk.stray) +
                ", which is in use");
      } else {
        past_end = true;
      }
    }
    if (detour) {
      Note("message chain: passes frames the index does not hold (a delete was interrupted)");
    }
    if (past_end) {
      Note("message chain: the last message links on to a frame the index does not hold (a "
           "write was interrupted)");
    }
    if (one_sided) {
      Note("message chain: links back to frames the index does not hold (a delete was "
           "interrupted)");
    }
  }

  void CheckFreeChain() {
    const squish::BaseHeader& h = header();
    // The free chain's ends in the header must both be 0 (an empty chain) or both be set.
    if ((h.first_free_frame == 0) != (h.last_free_frame == 0)) {
      Problem("header: free chain from " + Num(h.first_free_frame) + " to " +
              Num(h.last_free_frame));
    }
    const ChainWalk& walk = s_.free_chain();
    // A loop or a link to a frame that is not free is a problem; the frames walked before it are
    // still checked below.
    if (walk.end == ChainWalk::End::kLoop) {
      Problem("free chain: loops back to frame " + Num(walk.stray));
    } else if (walk.end == ChainWalk::End::kStray) {
      Problem("free chain: leads to " + Num(walk.stray) + ", which is no free frame (" +
              FrameFault(s_.Frame(walk.stray)) + ")");
    }
    bool loose = false;
    uint32_t previous = 0;
    for (uint32_t offset : walk.offsets) {
      const SurveyFrame& frame = s_.Frame(offset);
      // Every frame the walk met goes into free_ for the overlap check.
      free_.push_back(offset);
      if (frame.End() > h.end_of_data) {
        Problem("free chain: frame " + Num(offset) + " runs past the end of data " +
                Num(h.end_of_data));
      }
      // A back link that is 0 or names another free frame, but not the one walked before, is a
      // one-way link. It can lose space but leads into no message, so it is only a note.
      if (frame.header.prev != previous) {
        const SurveyFrame& back = s_.Frame(frame.header.prev);
        if (frame.header.prev == 0 || back.state == FrameState::kFree) {
          loose = true;
        } else {
          Problem("free chain: frame " + Num(offset) + " links back to " +
                  Num(frame.header.prev) + ", which is no free frame");
        }
      }
      previous = offset;
    }
    // The header's last free frame should end the walk. When it does not but is itself free, the
    // tail is only loose; when it is not a free frame, that is a problem.
    if (h.last_free_frame != 0 && (walk.offsets.empty() || walk.offsets.back() != h.last_free_frame)) {
      if (s_.Frame(h.last_free_frame).state == FrameState::kFree) {
        loose = true;
      } else {
        Problem("header: the last free frame " + Num(h.last_free_frame) + " is no free frame (" +
                FrameFault(s_.Frame(h.last_free_frame)) + ")");
      }
    }
    if (loose) {
      Note("free chain: some links go one way only (an operation was interrupted); space is "
           "lost at worst");
    }
  }

  void CheckOverlaps() {
    // Each extent is [offset, end) of an indexed or free frame; after sorting by start, each
    // extent is compared with the one just before it. Example: (100, 300) and (250, 400) overlap
    // because 250 < 300. A frame that is both indexed and free gives two extents with one start,
    // so they overlap too.
    std::vector<std::pair<uint64_t, uint64_t>> extents;
    for (uint32_t offset : indexed_) extents.emplace_back(offset, s_.Frame(offset).End());
    for (uint32_t offset : free_) extents.emplace_back(offset, s_.Frame(offset).End());
    std::sort(extents.begin(), extents.end());
    for (size_t i = 1; i < extents.size(); ++i) {
      if (extents[i].first < extents[i - 1].second) {
        Problem("frame " + Num(extents[i - 1].first) + " overlaps frame " + Num(extents[i].first));
      }
    }
  }

  SquishSurvey& s_;
  BaseCheck& check_;
  // Frames of the counted records that hold messages, as a set and in index
  // order (a repeated last record once).
  std::unordered_set<uint32_t> indexed_;
  std::vector<uint32_t> in_order_;
  // Free-chain frames in walk order, filled by CheckFreeChain for CheckOverlaps.
  std::vector<uint32_t> free_;
};

}  // namespace

// Runs every step of the checker on a survey the caller has already loaded.
BaseCheck CheckSquishSurvey(SquishSurvey& survey) {
  BaseCheck check;
  SquishChecker(survey, &check).Run();
  return check;
}

BaseCheck CheckSquishBase(const std::string& path, int32_t lock_timeout_ms) {
  BaseCheck check;
  const std::string base = squish::StripExtension(path);
  SharedFile data(base + ".sqd", kSharedRead);
  // Each failure before the lock returns at once with its one problem, so there is nothing to
  // unlock.
  if (!data.is_open()) {
    check.problems.push_back(base + ".sqd cannot be opened: " + FormatFileError(data.error()));
    return check;
  }
  SharedFile index(base + ".sqi", kSharedRead);
  if (!index.is_open()) {
    check.problems.push_back(base + ".sqi cannot be opened: " + FormatFileError(index.error()));
    return check;
  }
  // The wait is bounded by lock_timeout_ms; a time-out becomes a problem rather than a check of a
  // base a writer may be changing.
  if (!data.LockRange(lock_timeout_ms, kBaseLockOffset, kBaseLockLength)) {
    check.problems.push_back("the base cannot be locked: " +
                             BaseError::FromFileError(data.error()).ToString());
    return check;
  }
  squish::SquishSurvey survey;
  const BaseError error = survey.Load(data, index);
  if (!error.ok()) {
    check.problems.push_back("the base cannot be read: " + error.ToString());
  } else {
    // The findings of a loaded survey replace the check, which holds nothing yet.
    check = CheckSquishSurvey(survey);
  }
  // The lock is released on both outcomes of the load.
  data.UnlockRange(kBaseLockOffset, kBaseLockLength);
  return check;
}

}  // namespace morvex
