// How a Squish base whose header disagrees with its index and frames is set
// right: the state a process that died in the middle of an operation, or
// another program, leaves behind. The index is what every reader goes by, so
// the repair rebuilds the rest from it:
//  - the counted records stay in their order, except those that reach no
//    message (offset 0, no frame there, a free frame, a frame an earlier
//    record reaches already); a record that reaches a damaged frame stays,
//    so that its bytes are never given away;
//  - the records right after the count that hold messages written but not
//    yet counted (squish_survey.h, UncountedMessages) are counted;
//  - frames left "being written" that a record reaches become messages;
//  - the message chain links the frames of the records in index order, the
//    free chain the free frames its two ends lead to that no message frame
//    overlaps;
//  - the count and highest number are the records kept, the end of data
//    lies past every frame kept (the data file grows to it when a frame is
//    cut short), the next identifier above every identifier kept, and the
//    index file ends after the last record.
#ifndef MORVEX_MSGBASE_SQUISH_REPAIR_H_
#define MORVEX_MSGBASE_SQUISH_REPAIR_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "msgbase/squish_format.h"
#include "msgbase/squish_survey.h"

namespace morvex::squish {

struct RepairPlan {
  // The header as surveyed and as it is to be written.
  BaseHeader before;
  BaseHeader header;
  // Frame headers to write, in this order.
  std::vector<std::pair<uint32_t, FrameHeader>> frames;
  // Records to write into the index file from position `index_from` on.
  uint32_t index_from = 0;
  std::vector<IndexRecord> index_records;
  // The index file is cut after header.message_count records.
  bool cut_index = false;
  // The data file grows to this size first (0: it keeps its size).
  uint64_t grow_data_to = 0;

  // What was set right, for the report.
  uint32_t uncounted = 0;  // messages counted that were written but not counted
  uint32_t dropped = 0;    // records removed that reached no message
  uint32_t completed = 0;  // frames left being written made messages
  uint32_t links = 0;      // frames of the two chains relinked

  // Whether anything is to be written.
  bool Changes() const;
  // Whether anything a sysop should hear of is set right (cutting stale
  // records after the count alone is not).
  bool Repairs() const;
};

RepairPlan PlanRepair(SquishSurvey& survey);

// What the repair of the base at `base_path` set right, in the language of
// the messages: one text naming the base.
std::string RepairReport(const RepairPlan& plan, const std::string& base_path);

}  // namespace morvex::squish

#endif  // MORVEX_MSGBASE_SQUISH_REPAIR_H_
