#include "filters/message_filter_run.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "areas/area_list.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/run_end.h"
#include "filters/condition.h"
#include "filters/filter_reply.h"
#include "filters/message_action.h"
#include "filters/message_filter.h"
#include "platform/file_system.h"
#include "support/exit_status.h"
#include "support/text.h"

namespace morvex {
namespace {

using ActiveFilters = std::vector<MessageFilter*>;

// The console shows the position every this many messages.
constexpr int32_t kProgressStep = 16;
// The area line on the console keeps this many characters.
constexpr size_t kProgressWidth = 79;

ActiveFilters FiltersScanning(const Area& area) {
  ActiveFilters active;
  for (MessageFilter* filter : *g.message_filter_list) {
    if (filter->scan_areas.Find(area.tag) == nullptr) continue;
    active.push_back(filter);
    if (g.settings.debug) LogLine(MessageText(kMsgFilterInUse, filter->name));
  }
  return active;
}

// Opens the action targets and reply areas of the active filters, then the
// area itself.
void OpenForScan(const ActiveFilters& active, Area& area) {
  for (MessageFilter* filter : active) {
    for (MessageAction* action : filter->actions) PrepareAction(*action);
    if (filter->reply_area != nullptr && !filter->reply_area->OpenBase()) {
      FatalError(g.config_location, MessageText(kMsgCannotOpenArea, filter->reply_area->tag));
    }
  }
  if (!area.OpenBase()) FatalError(g.config_location, MessageText(kMsgCannotOpenArea, area.tag));
}

void CloseAfterScan(const ActiveFilters& active, Area& area) {
  area.CloseBase();
  for (MessageFilter* filter : active) {
    for (MessageAction* action : filter->actions) FinishAction(*action);
    if (filter->reply_area != nullptr) filter->reply_area->CloseBase();
  }
}

void RemoveReplyFile(const MessageFilter& filter) {
  if (!filter.reply_file.empty()) platform::RemoveFile(filter.reply_file);  // failure ignored
}

// A filter whose condition holds, applied to the message at `index`.
void ApplyFilter(MessageFilter& filter, Message& message, int32_t index, Area& area, bool& removed,
                 FilterRunCounts* counts) {
  if ((filter.options & kReplyDelPrev) != 0) RemoveReplyFile(filter);
  for (MessageAction* action : filter.actions) {
    ExecuteAction(*action, message, index, area, removed, &counts->actions);
  }
  counts->replies += SendFilterReply(filter, message, area);
  if ((filter.options & kReplyDelAfter) != 0) RemoveReplyFile(filter);
}

// Reports that the area's last-read position cannot be stored.
void ReportPositionNotStored(Area& area) {
  ReportError(
      g.config_location,
      MessageText(kMsgCannotStoreLastRead, Params({area.path, area.base->LastError().ToString()})));
}

// The area's last-read position as the scan keeps it: stored after every
// message a filter acted on, so that a run ended at any moment does the
// actions of at most one message again, and when the scan ends. A position
// that cannot be stored is reported once per area.
class ScanPosition {
 public:
  ScanPosition(Area& area, int32_t start) : area_(area), start_(start), stored_(start) {}

  void Store(int32_t position) {
    if (position == stored_) return;
    if (area_.base->SetLastRead(area_.ScanUserNumber(), position)) {
      stored_ = position;
      return;
    }
    if (reported_) return;
    reported_ = true;
    ReportPositionNotStored(area_);
  }

  // Stores the position the scan ended at.
  void Finish(int32_t position) {
    if (g.settings.debug && position != start_) {
      LogLine(MessageText(kMsgScanPointerMoved, IntToStr(position - start_)));
    }
    Store(position);
  }

 private:
  Area& area_;
  const int32_t start_;
  int32_t stored_;
  bool reported_ = false;
};

// Ends the run on a termination signal, keeping the position reached.
void StopOnSignal(ScanPosition& kept, int32_t position) {
  try {
    CheckForTermination();
  } catch (const RunEnd&) {
    kept.Finish(position);
    throw;
  }
}

// Reports that the message at `index` has a number the area's last-read
// record cannot hold.
void ReportRenumberingNeeded(Area& area, int32_t index) {
  ReportError(g.config_location,
              MessageText(kMsgAreaNeedsRenumbering,
                          Params({std::to_string(area.base->MessageNumber(index)), area.path})));
}

// Reports a message that cannot be read. True when the scan goes on after
// it: the message is damaged and will not get better by waiting.
bool ReportUnreadMessage(Area& area, int32_t index) {
  const BaseError error = area.base->LastError();
  if (error == BaseError::kSquishMessageBeingWritten) {
    LogLine(MessageText(kMsgMessageStillBeingWritten, IntToStr(index)));
    return false;
  }
  if (error.IsDamagedMessage()) {
    ReportError(g.config_location,
                MessageText(kMsgDamagedMessageSkipped,
                            Params({std::to_string(area.base->MessageNumber(index)), area.path,
                                    error.ToString()})));
    return true;
  }
  ReportError(
      g.config_location,
      MessageText(kMsgCannotReadMessage, Params({IntToStr(index), error.ToString(), area.path})));
  return false;
}

// Examines the messages after `start` that are in the open area now,
// showing the position after the area's `heading`; returns the position to
// store.
int32_t ScanMessages(const ActiveFilters& active, Area& area, int32_t start,
                     const std::string& heading, ScanPosition& kept, FilterRunCounts* counts) {
  MessageBase& base = *area.base;
  const std::string progress = ShortString(heading, kProgressWidth - 8) + "  ";
  int32_t end = base.Count();  // replies written into the area come after it
  int32_t index = start + 1;
  std::unique_ptr<Message> message;
  while (true) {
    StopOnSignal(kept, index - 1);
    if (index > end || index > base.Count()) break;
    // A message whose position cannot be stored would be examined again on
    // every run.
    if (index > base.LastRecordablePosition()) {
      ReportRenumberingNeeded(area, index);
      return index - 1;
    }
    if (index % kProgressStep == 0) ShowProgress(progress + IntToStr(index));
    message = base.ReadMessage(index, std::move(message));
    if (message == nullptr) {
      if (!ReportUnreadMessage(area, index)) return index - 1;
      ++index;
      continue;
    }
    bool removed = false;
    bool acted = false;
    for (MessageFilter* filter : active) {
      if (removed) break;
      if (Matches(filter->condition, *message)) {
        ApplyFilter(*filter, *message, index, area, removed, counts);
        acted = true;
      }
    }
    if (removed) {
      --end;  // the next message has moved into this position
    } else {
      if (acted) kept.Store(index);
      ++index;
    }
  }
  // Every message of the scan has been examined: the position covers the
  // replies written after them as well, as far as it can be stored.
  const int32_t count = std::min(base.Count(), base.LastRecordablePosition());
  return count > index - 1 ? count : index - 1;
}

// Stores the position `start` again before a scan that will examine new
// messages: a position that cannot be stored now cannot be stored after the
// actions either, and the next run would do them all again, so the area
// waits until it can (often a full disk on which the last-read file cannot
// be created). A rescan, or a scan with nothing new, writes nothing.
bool PositionCanBeStored(Area& area, int32_t start) {
  if (g.settings.rescan || start >= area.base->Count()) return true;
  return area.base->SetLastRead(area.ScanUserNumber(), start);
}

void FilterArea(Area& area, FilterRunCounts* counts) {
  const std::string heading = MessageText(kMsgMessageArea, area.tag);
  ScopedReportHeading report_heading(heading);
  ShowProgress(ShortString(heading, kProgressWidth));
  if (g.settings.debug) LogLine(TrimBlanks(heading));
  const ActiveFilters active = FiltersScanning(area);
  if (active.empty()) return;

  OpenForScan(active, area);
  const int32_t start = g.settings.rescan ? 0 : area.base->GetLastRead(area.ScanUserNumber());
  if (start < 0) {
    // Scanning from the first message would do every action again.
    ReportError(g.config_location,
                MessageText(kMsgLastReadUnreadable,
                            Params({area.path, area.base->LastError().ToString()})));
  } else if (!PositionCanBeStored(area, start)) {
    ReportPositionNotStored(area);
  } else {
    ScanPosition kept(area, start);
    kept.Finish(ScanMessages(active, area, start, heading, kept, counts));
  }
  CloseAfterScan(active, area);
}

void LogCount(int32_t count, const std::string& text) {
  if (count != 0) LogLine(text);
}

void LogStatistics(const FilterRunCounts& counts) {
  const ActionCounters& counters = counts.actions;
  LogCount(counters.deleted, MessageText(kMsgMessagesDeleted, IntToStr(counters.deleted)));
  LogCount(counters.moved, MessageText(kMsgMessagesMoved, IntToStr(counters.moved)));
  LogCount(counters.copied, MessageText(kMsgMessagesCopied, IntToStr(counters.copied)));
  LogCount(counters.forwarded, MessageText(kMsgMessagesForwarded, IntToStr(counters.forwarded)));
  LogCount(counters.executed, MessageText(kMsgCommandsRun, IntToStr(counters.executed)));
  LogCount(counters.file_requests,
           MessageText(kMsgFileRequestsHandled, IntToStr(counters.file_requests)));
  LogCount(counts.replies, MessageText(kMsgRepliesWritten, Params({IntToStr(counts.replies),
                                                                   IntToStr(counters.answers)})));
}

}  // namespace

FilterRunCounts RunMessageFilters() {
  FilterRunCounts counts;
  for (Area* area : *g.area_list) FilterArea(*area, &counts);
  LogStatistics(counts);
  ClearProgress();
  return counts;
}

}  // namespace morvex
