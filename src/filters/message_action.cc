#include "filters/message_action.h"

#include "areas/area_list.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/program_dir.h"
#include "files/file_request.h"
#include "files/template_expansion.h"
#include "files/template_variables.h"
#include "msgbase/message_address.h"
#include "platform/file_system.h"
#include "platform/system_error.h"
#include "support/environment_block.h"
#include "support/run_program.h"
#include "support/shared_file.h"
#include "support/temp_file.h"
#include "support/text.h"
#include "support/tokens.h"

namespace morvex {
namespace {

struct KindWord {
  const char* word;
  ActionKind kind;
  const char* listed;  // the DEBUG listing
};

constexpr KindWord kKindWords[] = {
    {"DELETE", ActionKind::kDelete, " .Delete"},
    {"MOVETO", ActionKind::kMoveTo, " .Move"},
    {"COPYTO", ActionKind::kCopyTo, " .Copy"},
    {"FORWARDTO", ActionKind::kForwardTo, " .Forward"},
    {"ACK", ActionKind::kAck, " .Ack"},
    {"EXECUTE", ActionKind::kExecute, " .Execute"},
    {"ALLFIX", ActionKind::kAllFix, " .AllFix"},
    {"ALLFIXMORE", ActionKind::kAllFixMore, " .AllFixMore"},
};

const KindWord& WordOf(ActionKind kind) {
  for (const KindWord& entry : kKindWords) {
    if (entry.kind == kind) return entry;
  }
  return kKindWords[0];
}

// The options after the area name of MOVETO, COPYTO and FORWARDTO.
constexpr std::string_view kPublicWord = "PUBLIC";
constexpr std::string_view kFromWord = "FROM";

void ParseTargetOptions(std::string rest, MessageAction* action) {
  while (!rest.empty()) {
    const std::string token = NextToken(&rest, ' ');
    const std::string word = UpperCase(token);
    if (word == kPublicWord) {
      action->options |= kActionPublic;
    } else if (word == kFromWord) {
      action->from_name = NextQuotedToken(&rest, ' ');
    } else {
      FatalError(g.config_location, MessageText(kMsgUnknownOption, token));
    }
  }
}

// Writes `message` into the target; false when it was not written. The
// first failure is reported and stops the target's writes for the rest of
// the run: on a full disk every later message would fail the same way.
bool WriteIntoTarget(Area& target, Message& message) {
  if (target.filter_writes_stopped) return false;
  if (!target.base->WriteMessage(message)) {
    target.filter_writes_stopped = true;
    ReportError(g.config_location,
                MessageText(kMsgTargetWritesStopped, Params({target.base->LastError().ToString(),
                                                             target.tag, target.path})));
    return false;
  }
  NoteAreaWritten(target);
  return true;
}

// True when the message was deleted; a failure is reported.
bool DeleteMessage(int32_t index, Area& area, bool& removed) {
  if (!area.base->DeleteMessage(index)) {
    ReportError(g.config_location,
                MessageText(kMsgCannotDeleteMessage, Params({IntToStr(index), area.path,
                                                             area.base->LastError().ToString()})));
    return false;
  }
  removed = true;
  return true;
}

// MOVETO (`move`) and COPYTO: the copy is written with the changed
// attributes and the AREA: kludge; the message in memory keeps the kludge
// and gets its attributes back. True when the message was copied, or for
// MOVETO copied and deleted.
bool CopyMessage(MessageAction& action, Message& message, int32_t index, Area& area, bool& removed,
                 bool move) {
  Area& target = *action.target;
  const uint32_t saved_attr = message.attr;
  if ((action.options & kActionPublic) != 0) message.attr &= ~uint32_t{kAttrPrivate};
  message.SetKludge("AREA:", area.tag);
  const bool done =
      WriteIntoTarget(target, message) && (!move || DeleteMessage(index, area, removed));
  message.attr = saved_attr;
  return done;
}

// A body line of a forwarded message: origin and tear lines get a '+' as
// their second character, so that they no longer count as the message's
// own; SEEN-BY and PATH lines are dropped (false).
bool ForwardedLine(std::string line, std::string* out) {
  if (line.compare(0, 3, " * ") == 0 || line.compare(0, 3, "---") == 0) line[1] = '+';
  if (IsTrailerLine(line)) return false;
  *out = std::move(line);
  return true;
}

// True when the forwarded message was written.
bool ForwardMessage(MessageAction& action, const Message& message, Area& area) {
  Area& target = *action.target;
  std::unique_ptr<Message> forward = target.NewMessage();
  forward->from = action.from_name.empty() ? g.program_id : action.from_name;
  forward->subject = message.subject;
  forward->to = MessageText(kMsgAddresseeAll);
  if (g.settings.forward_hdr) AddLines(*forward, *g.settings.forward_hdr);
  const std::size_t header_lines = forward->lines.size();
  for (const std::string& line : message.lines) {
    std::string kept;
    if (ForwardedLine(line, &kept)) forward->lines.push_back(std::move(kept));
  }
  SetGlobalVariables();
  SetMessageVariables(kOriginalPrefix, message);
  SetMessageVariables(kForwardPrefix, *forward);
  SetAreaVariables(kOriginalPrefix, area);
  SetAreaVariables(kForwardPrefix, target);
  // The forwarded text is the writer's, passed on as written.
  ExpandTemplateLines(forward->lines, 0, header_lines);
  target.FinishMessage(*forward);
  return WriteIntoTarget(target, *forward);
}

// The body lines, exactly as held (they carry their own CRs), into the file
// TempFileName created; 0 or the error code.
int WriteBodyFile(const std::string& name, const Message& message) {
  SharedFile file(name, kSharedReadWrite);
  if (!file.is_open()) return file.error();
  for (const std::string& line : message.lines) {
    if (!line.empty() && !file.Write(line.data(), line.size())) return file.error();
  }
  return 0;
}

void ExecuteCommand(const MessageAction& action, const Message& message) {
  const std::string body_file = TempFileName();
  if (body_file.empty()) {
    ReportError(g.config_location,
                MessageText(kMsgCommandFileNotWritten,
                            Params({FormatFileError(FileError()), TempDir() + "T*.Tmp"})));
    return;
  }
  if (int error = WriteBodyFile(body_file, message); error != 0) {
    ReportError(g.config_location, MessageText(kMsgCommandFileNotWritten,
                                               Params({FormatFileError(error), body_file})));
    platform::RemoveFile(body_file);
    return;
  }

  // The message's own texts go into the environment only; the command line
  // is the sysop's, run as written.
  EnvironmentBlock environment;
  environment.CopyEnvironment();
  // Inherited variables of these names would pass for the message's own.
  for (const char* name : {"MsgFrom", "MsgTo", "MsgSubject"}) environment.Remove(name);
  environment.Set("MsgFrom", message.from);
  environment.Set("MsgTo", message.to);
  environment.Set("MsgSubject", message.subject);
  environment.Set("MsgOrigin", FormatAddress(message.orig_addr));
  environment.Set("MsgDest", FormatAddress(message.dest_addr));
  environment.Set("MsgWritten", FormatFtsDate(message.date_written));
  environment.Set("MsgBody", body_file);

  const std::string interpreter = CommandInterpreter();
  if (g.settings.debug) {
    LogLine(MessageText(kMsgRunningCommand, interpreter + " -c " + action.argument));
  }
  ClearProgress();
  const int error = RunCommand(action.argument, &environment);
  if (error != 0) {
    ReportError(g.config_location,
                MessageText(kMsgCommandNotStarted,
                            Params({platform::FormatSystemError(error), interpreter})));
    if (error == platform::kErrorArgumentListTooBig) LogEnvironmentSizes(environment);
  }
  // The command may have removed the file itself.
  platform::RemoveFile(body_file);
}

// True when an answer file was written.
bool AnswerRequest(const MessageAction& action, const Message& message, Area& area) {
  return !message.subject.empty() && !action.argument.empty() &&
         AnswerFileRequest(action.kind == ActionKind::kAllFixMore, message, area, action.argument);
}

}  // namespace

std::string_view ActionWord(ActionKind kind) { return WordOf(kind).word; }

std::vector<std::string_view> ActionWords() {
  std::vector<std::string_view> words;
  for (const KindWord& entry : kKindWords) words.push_back(entry.word);
  return words;
}

std::vector<std::string_view> ActionOptionWords() { return {kPublicWord, kFromWord}; }

bool WritesToTarget(ActionKind kind) {
  return kind == ActionKind::kMoveTo || kind == ActionKind::kCopyTo ||
         kind == ActionKind::kForwardTo;
}

bool IsFileRequest(ActionKind kind) {
  return kind == ActionKind::kAllFix || kind == ActionKind::kAllFixMore;
}

std::unique_ptr<MessageAction> ParseAction(std::string_view text) {
  std::string word;
  std::string rest;
  NextToken(text, ' ', &word, &rest);
  const std::string upper = UpperCase(word);
  auto action = std::make_unique<MessageAction>();
  action->location = g.config_location;
  bool known = false;
  for (const KindWord& entry : kKindWords) {
    if (upper == entry.word) {
      action->kind = entry.kind;
      known = true;
      break;
    }
  }
  if (!known) FatalError(g.config_location, MessageText(kMsgUnknownAction, word));

  action->argument = NextQuotedToken(&rest, ' ');
  if (WritesToTarget(action->kind)) {
    if (action->argument.empty()) FatalError(g.config_location, MessageText(kMsgActionNeedsArea));
    ParseTargetOptions(rest, action.get());
  } else if (IsFileRequest(action->kind) && !action->argument.empty()) {
    action->argument = InProgramDir(action->argument);
  }
  return action;
}

void PrepareAction(MessageAction& action) {
  if (WritesToTarget(action.kind) && action.target == nullptr) {
    Area* target = g.area_list->Find(action.argument);
    if (target == nullptr) {
      FatalError(g.config_location, MessageText(kMsgUnknownTargetArea, action.argument));
    }
    if (!target->OpenBase()) {
      FatalError(g.config_location, MessageText(kMsgCannotOpenArea, action.argument));
    }
    action.target = target;
  } else if (IsFileRequest(action.kind) && g.request_area_list != nullptr) {
    for (FileArea* request_area : *g.request_area_list) {
      if (request_area->Open()) {
        action.opened_request_areas.push_back(request_area);
      } else {
        ReportError(MessageText(kMsgFileRequestAreas),
                    MessageText(kMsgCannotOpenRequestArea, request_area->tag));
      }
    }
  }
}

void ExecuteAction(MessageAction& action, Message& message, int32_t index, Area& area,
                   bool& removed, ActionCounters* counters) {
  const bool deleting = action.kind == ActionKind::kDelete || action.kind == ActionKind::kMoveTo;
  if (deleting && removed) {
    // The position now holds the next message of the area.
    ReportError(g.config_location, MessageText(kMsgMessageAlreadyLeft,
                                               Params({IntToStr(index), ActionWord(action.kind)})));
    return;
  }
  switch (action.kind) {
    case ActionKind::kDelete:
      counters->deleted += DeleteMessage(index, area, removed);
      break;
    case ActionKind::kMoveTo:
      counters->moved += CopyMessage(action, message, index, area, removed, /*move=*/true);
      break;
    case ActionKind::kCopyTo:
      counters->copied += CopyMessage(action, message, index, area, removed, /*move=*/false);
      break;
    case ActionKind::kForwardTo:
      counters->forwarded += ForwardMessage(action, message, area);
      break;
    case ActionKind::kAck:
      ReportError(g.config_location, MessageText(kMsgActionNotSupported, "acAckMsg"));
      break;
    case ActionKind::kExecute:
      ExecuteCommand(action, message);
      ++counters->executed;
      break;
    case ActionKind::kAllFix:
    case ActionKind::kAllFixMore:
      counters->answers += AnswerRequest(action, message, area);
      ++counters->file_requests;
      break;
  }
}

void FinishAction(MessageAction& action) {
  if (action.target != nullptr) {
    action.target->CloseBase();
    action.target = nullptr;
  }
  for (FileArea* request_area : action.opened_request_areas) request_area->Close();
  action.opened_request_areas.clear();
}

void DumpAction(const MessageAction& action) {
  LogLine(WordOf(action.kind).listed);
  LogLine(MessageText(kMsgActionArgument, action.argument));
  if (!action.from_name.empty()) LogLine(MessageText(kMsgActionSender, action.from_name));
  if ((action.options & kActionPublic) != 0) LogLine(MessageText(kMsgOptionPublic));
}

void LogEnvironmentSizes(const EnvironmentBlock& environment) {
  LogLine(MessageText(kMsgCommandEnvironment));
  for (const std::string& entry : environment.entries()) {
    const std::string name = entry.substr(0, entry.find('='));
    LogLine(MessageText(kMsgEnvironmentVariableSize,
                        Params({name, IntToStr(static_cast<int32_t>(entry.size() + 1))})));
  }
  LogLine(MessageText(kMsgEnvironmentSize, IntToStr(static_cast<int32_t>(environment.ByteSize()))));
}

}  // namespace morvex
