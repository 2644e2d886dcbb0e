/*
 * Builds a reply by taking the source's sender as recipient, its subject, and its origin as
 * destination. Kludges are then layered on top: REPLYTO overrides the address and name, and
 * REPLYADDR puts a To: line first in the body. Internet headers become To:, References: and
 * Newsgroups: kludges.
 */
#include "msgbase/message_reply.h"

#include <string>
#include <string_view>

#include "msgbase/header_text.h"
#include "msgbase/message_address.h"
#include "support/text.h"

namespace morvex {

std::unique_ptr<Message> MakeReply(const Message& source) {
  auto reply = std::make_unique<Message>();
  reply->to = source.from;
  reply->subject = source.subject;
  reply->dest_addr = source.orig_addr;

  if (std::string msgid = source.GetKludge("MSGID:"); !msgid.empty()) {
    reply->SetKludge("REPLY:", msgid);
  }
  if (std::string reply_to = source.GetKludge("REPLYTO "); !reply_to.empty()) {
    std::string_view rest;
    // REPLYTO holds an address, a blank, then a name. An address lacking ':' or '/' keeps the
    // source's origin, and the name is still taken.
    std::string_view address = header_text::CutAt(reply_to, ' ', &rest);
    ParseAddress(address, &reply->dest_addr);
    reply->to = TrimBlanks(rest);
  }
  if (std::string reply_addr = source.GetKludge("REPLYADDR "); !reply_addr.empty()) {
    reply->lines.push_back("To: " + reply_addr + "\r\r");
  }
  std::string internet_to = source.GetKludge("Reply-To:");
  // A Reply-To: without '@' is passed over for From:, and failing that for Sender:.
  if (internet_to.find('@') == std::string::npos) {
    internet_to = source.GetKludge("From:");
    if (internet_to.empty()) internet_to = source.GetKludge("Sender:");
  }
  if (!internet_to.empty()) reply->SetKludge("To:", internet_to);
  if (std::string message_id = source.GetKludge("Message-ID:"); !message_id.empty()) {
    reply->SetKludge("References:", message_id);
  }
  std::string groups = source.GetKludge("Followup-To:");
  if (groups.empty()) groups = source.GetKludge("Newsgroups:");
  if (!groups.empty()) reply->SetKludge("Newsgroups:", groups);
  return reply;
}

}  // namespace morvex
