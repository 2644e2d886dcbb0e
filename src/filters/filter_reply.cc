#include "filters/filter_reply.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "areas/area_list.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "files/template_expansion.h"
#include "files/template_variables.h"
#include "filters/message_action.h"
#include "filters/uuencode.h"
#include "msgbase/message_address.h"
#include "platform/file_system.h"
#include "support/temp_file.h"

namespace morvex {
namespace {

// The reply file uuencoded into a new temporary file (extended attributes
// too with EAS), whose name goes into *encoded. False when there is nothing
// to send: the reply file cannot be read (the usual case of a file request
// that found nothing) or the encoded text could not be written. A failure
// with the attributes leaves the encoded file without them, which is sent.
bool EncodeReplyFile(const MessageFilter& filter, std::string* encoded) {
  *encoded = TempFileName();
  if (encoded->empty()) return false;
  UuencodeOptions options;
  options.line_end = std::string(1, '\r');
  options.with_eas = (filter.options & kReplyEas) != 0;
  options.show_progress = false;
  const UuencodeResult result = UuencodeFile(filter.reply_file, *encoded, options);
  if (result.error == kUueErrorSource || result.error == kUueErrorOutput) {
    platform::RemoveFile(*encoded);
    return false;
  }
  return true;
}

// REPHEADER or REPFOOTER, when given, expanded at the end of the reply.
void AddTemplate(Message& reply, const std::optional<TemplateLines>& text) {
  if (!text) return;
  const std::size_t first = reply.lines.size();
  AddLines(reply, *text);
  ExpandTemplateLines(reply.lines, first, text->size());
}

}  // namespace

void AppendReplyText(SharedFile& file, std::vector<std::string>* lines) {
  while (!file.Eof()) {
    const std::string line = file.ReadLine(kReplyLineCapacity);
    if (line.empty() && file.Eof() && file.error() != 0) break;  // a read error, no line
    size_t position = 0;
    while (line.size() - position > kReplyPieceLength) {
      lines->push_back(line.substr(position, kReplyPieceLength));
      position += kReplyPieceLength;
    }
    lines->push_back(line.substr(position) + '\r');
  }
}

bool SendFilterReply(const MessageFilter& filter, const Message& message, Area& area) {
  if (filter.reply_file.empty()) return false;
  const bool uuencoded = (filter.options & kReplyUue) != 0;
  std::string encoded;
  if (uuencoded && !EncodeReplyFile(filter, &encoded)) return false;
  const std::string& text_file = uuencoded ? encoded : filter.reply_file;

  auto file = std::make_unique<SharedFile>(text_file, kSharedRead);
  if (!file->is_open()) {
    if (uuencoded) platform::RemoveFile(encoded);
    return false;
  }
  Area& target = filter.reply_area != nullptr ? *filter.reply_area : area;
  std::unique_ptr<Message> reply = target.NewReply(message);
  std::vector<std::string>& lines = reply->lines;
  SetGlobalVariables();
  AddTemplate(*reply, filter.reply_header);
  if (filter.AnswersFileRequests()) reply->from = "Morvex " + FormatAddress(reply->orig_addr);
  if (reply->from.empty()) reply->from = filter.reply_from;
  reply->attr |= filter.reply_attr;
  const std::size_t text_start = lines.size();
  AppendReplyText(*file, &lines);
  file.reset();
  if (uuencoded) platform::RemoveFile(encoded);
  // An answer to a file request was expanded when it was written, and what
  // it quotes of the request must reach the requester as written.
  if (!filter.AnswersFileRequests()) {
    ExpandTemplateLines(lines, text_start, lines.size() - text_start);
  }
  AddTemplate(*reply, filter.reply_footer);
  target.FinishMessage(*reply);

  // The scan walks the positions of this very base: the limit must not
  // delete messages from under it.
  if (&target == &area) target.base->KeepMessagesOnNextWrite();
  if (!target.base->WriteMessage(*reply)) {
    FatalError(g.config_location,
               MessageText(kMsgCannotWriteIntoArea,
                           Params({target.base->LastError().ToString(), target.tag, target.path})));
  }
  NoteAreaWritten(target);
  return true;
}

}  // namespace morvex
