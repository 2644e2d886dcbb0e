// What a message filter does with a message that meets its condition: the
// ACTION lines of its block, one MessageAction each, such as
//
//     ACTION DELETE
//     ACTION MOVETO OLD.MAIL PUBLIC
//     ACTION COPYTO ARCHIVE
//     ACTION FORWARDTO NETMAIL FROM "Area Robot"
//     ACTION ACK
//     ACTION EXECUTE "/bbs/bin/notify --area mail"
//     ACTION ALLFIX answer.txt
//
// The filter run (filters/message_filter_run.h) prepares every action of the
// filters active in an area before it scans the area, executes the actions
// of a matching filter in line order for each matching message, and
// finishes them after the scan. All reports are headed by g.config_location,
// which names the area being scanned.
#ifndef MORVEX_FILTERS_MESSAGE_ACTION_H_
#define MORVEX_FILTERS_MESSAGE_ACTION_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "areas/area.h"
#include "areas/file_area.h"
#include "msgbase/message.h"

namespace morvex {

class EnvironmentBlock;

enum class ActionKind : uint32_t {
  kDelete = 1,      // remove the message from its area
  kMoveTo = 2,      // write it into the target area, then remove it
  kCopyTo = 3,      // write it into the target area
  kForwardTo = 4,   // write a new message holding its text into the target
  kAck = 5,         // report that the action is not supported
  kExecute = 6,     // run a command with the message at hand
  kAllFix = 7,      // answer the subject as a file request
  kAllFixMore = 8,  // the same, continuing an earlier answer
};

// MessageAction::options bits.
inline constexpr uint32_t kActionPublic = 1;  // MOVETO, COPYTO: clear the private bit

class MessageAction {
 public:
  virtual ~MessageAction() = default;

  ActionKind kind = ActionKind::kDelete;
  uint32_t options = 0;
  // MOVETO, COPYTO, FORWARDTO: the target area's name; EXECUTE: the command
  // line; ALLFIX, ALLFIXMORE: the answer file (in ProgramDir unless it is
  // absolute); read and unused for DELETE and ACK. Empty when none was given.
  std::string argument;
  std::string from_name;  // FORWARDTO ... FROM name; empty when none
  // The report heading naming the ACTION line (g.config_location while it
  // was read).
  std::string location;
  // The target area while it is open for a scan (between PrepareAction and
  // FinishAction); null otherwise.
  Area* target = nullptr;
  // ALLFIX, ALLFIXMORE: the request areas this action opened for the scan.
  std::vector<FileArea*> opened_request_areas;
};

// The counts of what the actions did, kept by the filter run and logged at
// its end.
struct ActionCounters {
  int32_t deleted = 0;
  int32_t moved = 0;
  int32_t copied = 0;
  int32_t forwarded = 0;
  int32_t executed = 0;       // EXECUTE actions met, also when the start failed
  int32_t file_requests = 0;  // ALLFIX and ALLFIXMORE actions met
  int32_t answers = 0;        // answer files they wrote
};

// Reads the text after the keyword ACTION: the kind word (any case), then
// the argument (one token, double quotes allowed around blanks). MOVETO,
// COPYTO and FORWARDTO need an area name and take the options PUBLIC and
// FROM name (each accepted by all three; PUBLIC works for MOVETO and COPYTO,
// FROM for FORWARDTO); the other kinds ignore the rest of the line. Errors
// are fatal: 33 an unknown kind, 34 no area name, 171 an unknown option.
// Whether the area exists is not looked at here (see filter_targets.h).
std::unique_ptr<MessageAction> ParseAction(std::string_view text);

// Before the scan of an area. MOVETO, COPYTO, FORWARDTO: the target is
// looked up in AreaList (fatal 35 when unknown, which CheckFilterTargets
// has ruled out in a run) and opened (fatal 36 when it cannot be). ALLFIX, ALLFIXMORE: every
// request area is opened; one that fails is reported (101, 102) and left out.
void PrepareAction(MessageAction& action);

// Applies the action to `message`, read from position `index` of the open
// `area`, and counts what it did in *counters. `removed` tells whether the message has left the
// base already (an earlier action of the same filter deleted or moved it); an action that removes
// it sets it true. A deleting action (DELETE, MOVETO) that finds it true is skipped with report
// 213: the position now holds the next message of the area, which nobody examined. The other kinds
// work from the message in memory and run all the same.
//
//  - DELETE: deletes the message.
//  - MOVETO: writes the message (private bit cleared with PUBLIC, kludge
//    "AREA:" set to the scanned area's tag) into the target and deletes it;
//    when the write fails the message stays. The message in memory gets its
//    attributes back but keeps the kludge.
//  - COPYTO: the same without deleting.
//  - FORWARDTO: writes a new message into the target from FROM (or
//    ProgramId) to message 151, with the subject, the FORWARDHDR text and
//    the body without its SEEN-BY and PATH lines, origin and tear lines
//    defused with a '+' (" + Origin", "-+-"); the template variables are
//    expanded in the FORWARDHDR lines only, never in the forwarded text.
//  - The first write into a target that fails (a full disk) is reported
//    (256: the reason, the area, its base) and sets the target's
//    filter_writes_stopped: for the rest of the run MOVETO, COPYTO and
//    FORWARDTO write nothing into it and report nothing more, and the
//    messages stay in their areas.
//  - ACK: report 32.
//  - EXECUTE: runs the command line through the command interpreter. The
//    message reaches the command only through its environment (MSGFROM,
//    MSGTO, MSGSUBJECT when present, MSGORIGIN, MSGDEST, MSGWRITTEN, MSGBODY,
//    values made safe by EnvironmentBlock::Set) and the file MSGBODY names,
//    which holds the body lines as stored; never through the command line.
//  - ALLFIX, ALLFIXMORE: AnswerFileRequest into the answer file when the
//    message has a subject.
void ExecuteAction(MessageAction& action, Message& message, int32_t index, Area& area,
                   bool& removed, ActionCounters* counters);

// After the scan of an area: closes what PrepareAction opened.
void FinishAction(MessageAction& action);

// The DEBUG listing of the action: its kind, then messages 65 (argument),
// 172 (FROM name, when given) and 92 (PUBLIC, when set).
void DumpAction(const MessageAction& action);

// The word of a kind as written in a block: "DELETE", "MOVETO", ...
std::string_view ActionWord(ActionKind kind);
// The words of every kind, and the option words of the target actions.
std::vector<std::string_view> ActionWords();
std::vector<std::string_view> ActionOptionWords();

// MOVETO, COPYTO and FORWARDTO: the kinds that write into a target area.
bool WritesToTarget(ActionKind kind);
// ALLFIX and ALLFIXMORE: the kinds that answer file requests.
bool IsFileRequest(ActionKind kind);

// Logs what a command that could not be started was given as its
// environment: message 176, then for every variable its name and the bytes
// it takes (216), then the size of the whole block (217). Never the values:
// they may hold passwords and other secrets of the system.
void LogEnvironmentSizes(const EnvironmentBlock& environment);

}  // namespace morvex

#endif  // MORVEX_FILTERS_MESSAGE_ACTION_H_
