// The skeleton of a reply to a message: who and where it goes to, and the
// kludges that tie it to the message it answers.
#ifndef MORVEX_MSGBASE_MESSAGE_REPLY_H_
#define MORVEX_MSGBASE_MESSAGE_REPLY_H_

#include <memory>

#include "msgbase/message.h"

namespace morvex {

// A reply skeleton for `source` (To, Subject, DestAddr, REPLY:, gateway and
// Internet addressing kludges); From and OrigAddr stay empty for the area.
std::unique_ptr<Message> MakeReply(const Message& source);

}  // namespace morvex

#endif  // MORVEX_MSGBASE_MESSAGE_REPLY_H_
