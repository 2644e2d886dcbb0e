// The reply of a message filter (its REPLYWITH line and companions): a
// message composed from a text file and written back to the sender of a
// message that met the filter's condition.
#ifndef MORVEX_FILTERS_FILTER_REPLY_H_
#define MORVEX_FILTERS_FILTER_REPLY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "areas/area.h"
#include "filters/message_filter.h"
#include "msgbase/message.h"
#include "support/shared_file.h"

namespace morvex {

// The longest line a reply text is read in; a longer one goes on as a
// further paragraph.
inline constexpr size_t kReplyLineCapacity = 4096;
// Each line read is cut into body lines of at most this many characters
// (the CR that ends the paragraph comes after the last piece).
inline constexpr size_t kReplyPieceLength = 254;

// Writes the filter's reply to `message`, found in the open `area`, when
// the filter has a reply file: into the reply area, or into `area`, which
// keeps all its messages for this write (the scan's positions must not
// shift under it; see MessageBase::KeepMessagesOnNextWrite).
//
// The reply is NewReply of the message with REPHEADER, the file's text (its
// uuencoded form with UUE, with the extended attributes as well with EAS)
// and REPFOOTER, REPLYATTR added to its attributes and REPLYFROM as sender
// ("Morvex" and the system's address for a filter answering file requests).
// The global template variables are expanded in REPHEADER, REPFOOTER and
// the file's text, except in the text of a filter answering file requests:
// that is an answer file, expanded when it was written, which quotes the
// request (and file descriptions) as written. A reply file that does not exist
// or cannot be opened sends nothing and reports nothing. A reply that
// cannot be written is fatal (31). Returns true when a reply was written.
bool SendFilterReply(const MessageFilter& filter, const Message& message, Area& area);

// Appends the lines of a reply text to `lines`: each line of the file cut
// into pieces of kReplyPieceLength characters, the last piece ended by a
// CR (an empty line gives "\r").
void AppendReplyText(SharedFile& file, std::vector<std::string>* lines);

}  // namespace morvex

#endif  // MORVEX_FILTERS_FILTER_REPLY_H_
