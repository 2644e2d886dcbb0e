// The character set of a message's text as its kludges declare it, and the
// conversion of that text to UTF-8 for people.
//
// Morvex writes code page 850 and declares it "CHRS: IBMPC 2" (see
// Message::PrepareKludges); the SOUP import declares "CHRS: LATIN-1"; other
// software on the system may write UTF-8 ("CHRS: UTF-8 4").
#ifndef MORVEX_MSGBASE_MESSAGE_CHARSET_H_
#define MORVEX_MSGBASE_MESSAGE_CHARSET_H_

#include <string>
#include <string_view>

#include "msgbase/message.h"

namespace morvex {

enum class MessageCharset { kCp850, kLatin1, kUtf8 };

// The character set named by the first word of the message's CHRS: kludge
// (or, without one, its CHARSET: kludge), in any case: LATIN-1, LATIN1 and
// ISO-8859-1 are Latin-1; UTF-8 and UTF8 are UTF-8; any other name (IBMPC,
// CP850, CP437, ASCII) and a message without either kludge are code page
// 850, which shows those texts right or nearly so.
MessageCharset DeclaredCharset(const Message& message);

// `text` of a message in `charset`, as UTF-8. Declared UTF-8 is taken as it
// is, except that a byte that begins no well-formed character becomes '?'.
std::string MessageTextToUtf8(std::string_view text, MessageCharset charset);

}  // namespace morvex

#endif  // MORVEX_MSGBASE_MESSAGE_CHARSET_H_
