// The message filter stage: every message area, in AreaList order, that at
// least one filter scans has its new messages examined by those filters.
//
// Where a scan starts: after the last-read position of the user number
// FIDOUSERNO (*.MSG areas) or SQUISHUSERNO (Squish areas) in the area's base,
// or at the first message with RESCAN. The scan examines the messages that
// were in the area when it began, each one once: a message that an action
// removed is replaced at its position by the next one, and the end of the
// scan moves down by one. Replies written into the area being scanned land
// after that end; they are not examined, neither in this run nor in the next
// one, because the position stored at the end covers them. So a filter that
// matches its own replies cannot feed itself.
//
// For each message, the filters are tried in configuration order until one
// removes the message; every filter whose condition holds deletes its old
// reply file (DELPREV), runs its actions, sends its reply and deletes the
// reply file (DELAFTER).
//
// A damaged message (BaseError::IsDamagedMessage: a Squish frame with a bad
// signature or type, a *.MSG file shorter than its header) is reported with
// its number and the reason (245) and skipped; the scan goes on and the
// position stored moves past it, so it is reported once.
//
// Where a scan stops early, the position stored is the one just before the
// message that stopped it, so the next run goes on from there:
//  - a Squish message that another program is still writing (logged, 214);
//  - a message that cannot be read for another reason (reported, 48): the
//    other areas and the later stages still run;
//  - a *.MSG message numbered above 65535, whose number the last-read file
//    cannot hold (reported, 246): each run stops there until the area is
//    renumbered, and nothing is examined twice;
//  - a termination signal (the run then ends as CheckForTermination says).
// The position is written only when it moved; a failure to write it is
// reported (364). When the position cannot be read (the last-read file held
// by another program, 247), the area is not scanned in this run.
#ifndef MORVEX_FILTERS_MESSAGE_FILTER_RUN_H_
#define MORVEX_FILTERS_MESSAGE_FILTER_RUN_H_

#include <cstdint>

#include "filters/message_action.h"

namespace morvex {

// What a run of the stage did.
struct FilterRunCounts {
  ActionCounters actions;
  int32_t replies = 0;  // filter replies written
};

// The stage. Fatal: 36 an area (scanned, reply or action target) that cannot
// be opened, 31 a reply that cannot be written, 35 an unknown action target.
// At the end the counts are logged (195 to 201, each when not 0) and
// returned.
FilterRunCounts RunMessageFilters();

}  // namespace morvex

#endif  // MORVEX_FILTERS_MESSAGE_FILTER_RUN_H_
