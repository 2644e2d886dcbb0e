/*
 * Builds, from a survey, the plan that brings a Squish base's header, index and frame links back
 * into agreement, and reports what it changes. PlanRepair first filters the counted and uncounted
 * index records. It then links the kept message frames into one chain in index order and gathers
 * free frames from both ends of the free chain that no frame in use overlaps. Last, it sets the
 * header fields from what was kept. Nothing here writes a file: frames are read through the
 * survey's cache, and every write is held in the plan. RepairReport compares the planned header
 * with the surveyed one and reads the plan's counters.
 */
#include "msgbase/squish_repair.h"

#include <algorithm>
#include <unordered_set>

#include "config/message_catalog.h"

namespace morvex::squish {
namespace {

// Whether [offset, end) overlaps one of `extents` (sorted, not overlapping
// each other).
bool Overlaps(const std::vector<std::pair<uint64_t, uint64_t>>& extents, uint64_t offset,
              uint64_t end) {
  // upper_bound against {offset, UINT64_MAX} finds the first extent starting after offset. The
  // range overlaps if that extent starts before end, or if the extent before it, which starts at
  // or before offset, ends after offset. Example: with extents (300,400) and (500,600), [400,450)
  // gives after = (500,600); 500 < 450 fails, and (300,400) ends at 400, not after 400, so there
  // is no overlap.
  auto after = std::upper_bound(extents.begin(), extents.end(),
                                std::pair<uint64_t, uint64_t>{offset, UINT64_MAX});
  if (after != extents.end() && after->first < end) return true;
  return after != extents.begin() && std::prev(after)->second > offset;
}

// Links `chain` in its order; frame headers that change go into the plan.
void LinkChain(SquishSurvey& survey, const std::vector<uint32_t>& chain, uint16_t type,
               RepairPlan* plan) {
  // Each frame gets its neighbours in `chain` as prev and next, with 0 at both ends, and the
  // chain's type.
  for (size_t i = 0; i < chain.size(); ++i) {
    FrameHeader frame = survey.Frame(chain[i]).header;
    const uint32_t prev = i > 0 ? chain[i - 1] : 0;
    const uint32_t next = i + 1 < chain.size() ? chain[i + 1] : 0;
    // Frames that are already right are left out, so the plan writes only the headers that change.
    if (frame.prev == prev && frame.next == next && frame.type == type) continue;
    // Only link changes count toward links. A frame whose type alone changes, such as a
    // being-written frame made a message, is counted in completed by PlanRepair instead.
    if (frame.prev != prev || frame.next != next) ++plan->links;
    frame.prev = prev;
    frame.next = next;
    frame.type = type;
    plan->frames.emplace_back(chain[i], frame);
  }
}

}  // namespace

// Unlike Repairs, this is also true when only stale index records are to be cut. The headers are
// compared as encoded bytes, so a change to any field counts.
bool RepairPlan::Changes() const {
  return !frames.empty() || !index_records.empty() || cut_index || grow_data_to != 0 ||
         EncodeBaseHeader(header) != EncodeBaseHeader(before);
}

bool RepairPlan::Repairs() const {
  return !frames.empty() || !index_records.empty() || grow_data_to != 0 ||
         EncodeBaseHeader(header) != EncodeBaseHeader(before);
}

RepairPlan PlanRepair(SquishSurvey& survey) {
  RepairPlan plan;
  // Both start from the surveyed header, so its reserved bytes in raw travel unchanged and the
  // report can compare field by field.
  plan.before = plan.header = survey.header();
  BaseHeader& header = plan.header;
  const std::vector<IndexRecord>& records = survey.records();

  // The records kept, in index order.
  const uint32_t counted = survey.counted();
  plan.uncounted = survey.UncountedMessages();
  std::vector<IndexRecord> kept;
  std::unordered_set<uint32_t> reached;
  uint32_t first_dropped = UINT32_MAX;
  // counted + uncounted never exceeds records.size(): counted is capped at the record count, and
  // uncounted is 0 unless the index holds at least the header's count.
  for (uint32_t i = 0; i < counted + plan.uncounted; ++i) {
    const SurveyFrame& frame = survey.Frame(records[i].frame_offset);
    // A frame cut short by the end of the data file keeps its record (the
    // data file grows to hold it), unless its length is beyond any file.
    const bool nothing_there =
        frame.state == FrameState::kNone || frame.state == FrameState::kOutsideData ||
        frame.state == FrameState::kFree ||
        (frame.state == FrameState::kCutShort && frame.End() > UINT32_MAX);
    // The nothing-there test runs first, so a dropped record's offset never enters reached. A
    // later record that reaches the same frame as an earlier kept record is dropped as a
    // duplicate.
    if (nothing_there || !reached.insert(records[i].frame_offset).second) {
      ++plan.dropped;
      first_dropped = std::min(first_dropped, i);
      continue;
    }
    kept.push_back(records[i]);
  }
  // Records before the first dropped one stay unchanged in place, so only the tail from there is
  // rewritten. Example: records A, B, 0, C give first_dropped 2, kept A, B, C, and index_records
  // {C}, written at position 2.
  if (first_dropped != UINT32_MAX) {
    plan.index_from = first_dropped;
    plan.index_records.assign(kept.begin() + first_dropped, kept.end());
  }

  // The message chain, and what the frames kept take of the data file.
  std::vector<uint32_t> chain;
  std::vector<std::pair<uint64_t, uint64_t>> in_use;
  // Starts from the header's end of data when it lies between the base header and the file's end,
  // and from just past the base header otherwise; it only grows from there.
  uint64_t end = header.end_of_data >= kBaseHeaderSize && header.end_of_data <= survey.data_size()
                     ? header.end_of_data
                     : kBaseHeaderSize;
  for (const IndexRecord& record : kept) {
    const SurveyFrame& frame = survey.Frame(record.frame_offset);
    // Raised past every kept identifier, never lowered.
    header.next_uid = std::max(header.next_uid, record.uid + 1);
    // Only message and being-written frames join the chain. A damaged frame that a record reaches
    // stays in the index but is left out of the chain.
    if (frame.HoldsMessage()) {
      chain.push_back(frame.offset);
      if (frame.state == FrameState::kBeingWritten) ++plan.completed;
    }
    // Damaged frames that are kept still count as in use, so free frames overlapping them are not
    // relinked. A bad-signature frame is not counted, and a cut-short frame can push end past the
    // file's size.
    if (frame.HoldsMessage() || frame.state == FrameState::kCutShort ||
        frame.state == FrameState::kBadType || frame.state == FrameState::kBadLengths) {
      in_use.emplace_back(frame.offset, frame.End());
      end = std::max(end, frame.End());
    }
  }
  // Overlaps needs the extents sorted.
  std::sort(in_use.begin(), in_use.end());
  LinkChain(survey, chain, kFrameMessage, &plan);
  header.first_frame = chain.empty() ? 0 : chain.front();
  header.last_frame = chain.empty() ? 0 : chain.back();

  // The free chain: the free frames its head leads to, then those its tail
  // leads back to, that no frame in use overlaps.
  std::vector<uint32_t> free_frames;
  std::unordered_set<uint32_t> taken;
  std::vector<uint32_t> candidates = survey.free_chain().offsets;
  const std::vector<uint32_t>& backward = survey.free_chain_backward().offsets;
  // The backward walk is reversed, so its frames follow those of the forward walk in head-to-tail
  // order; taken drops frames that both walks found.
  candidates.insert(candidates.end(), backward.rbegin(), backward.rend());
  for (uint32_t offset : candidates) {
    const SurveyFrame& frame = survey.Frame(offset);
    if (reached.contains(offset) || Overlaps(in_use, offset, frame.End()) ||
        !taken.insert(offset).second) {
      continue;
    }
    free_frames.push_back(offset);
    end = std::max(end, frame.End());
  }
  LinkChain(survey, free_frames, kFrameFree, &plan);
  header.first_free_frame = free_frames.empty() ? 0 : free_frames.front();
  header.last_free_frame = free_frames.empty() ? 0 : free_frames.back();

  // The highest message number is kept equal to the count.
  header.message_count = header.high_message = static_cast<uint32_t>(kept.size());
  header.end_of_data = static_cast<uint32_t>(end);
  // Only a kept frame cut short by the file's end can take end past the data size, since every
  // other state kept here fits inside the file.
  if (end > survey.data_size()) plan.grow_data_to = end;
  // This is also true when the index file ends in a partial record, since the file size is
  // compared in bytes.
  plan.cut_index = survey.index_size() > uint64_t{kIndexRecordSize} * kept.size();
  return plan;
}

// Each header field or counter that changed adds one item, giving after and before where both
// exist; the items are joined with "; ".
std::string RepairReport(const RepairPlan& plan, const std::string& base_path) {
  const BaseHeader& before = plan.before;
  const BaseHeader& after = plan.header;
  std::vector<std::string> items;
  auto number = [](uint64_t n) { return std::to_string(n); };
  if (after.message_count != before.message_count) {
    items.push_back(MessageText(kMsgSquishRepairedCount,
                                Params({number(after.message_count), number(before.message_count)})));
  }
  if (after.high_message != before.high_message) {
    items.push_back(MessageText(kMsgSquishRepairedHighMessage,
                                Params({number(after.high_message), number(before.high_message)})));
  }
  if (plan.uncounted > 0) {
    items.push_back(MessageText(kMsgSquishRepairedUncounted, number(plan.uncounted)));
  }
  if (plan.dropped > 0) items.push_back(MessageText(kMsgSquishRepairedRecords, number(plan.dropped)));
  if (plan.completed > 0) {
    items.push_back(MessageText(kMsgSquishRepairedBeingWritten, number(plan.completed)));
  }
  // The links item also appears when a chain end moved but no frame was relinked; its count may
  // then be 0.
  if (plan.links > 0 || after.first_frame != before.first_frame ||
      after.last_frame != before.last_frame || after.first_free_frame != before.first_free_frame ||
      after.last_free_frame != before.last_free_frame) {
    items.push_back(MessageText(kMsgSquishRepairedLinks, number(plan.links)));
  }
  if (after.end_of_data != before.end_of_data) {
    items.push_back(MessageText(kMsgSquishRepairedEndOfData,
                                Params({number(after.end_of_data), number(before.end_of_data)})));
  }
  if (after.next_uid != before.next_uid) {
    items.push_back(MessageText(kMsgSquishRepairedNextId,
                                Params({number(after.next_uid), number(before.next_uid)})));
  }
  std::string joined;
  for (const std::string& item : items) joined += (joined.empty() ? "" : "; ") + item;
  return MessageText(kMsgSquishBaseRepaired, Params({base_path, joined}));
}

}  // namespace morvex::squish
