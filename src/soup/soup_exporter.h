// The SOUP export stage: sends the messages written locally in the gateway's
// areas out as a SOUP reply packet in SOUPEXPORTPATH (see soup_format.h),
// which another program collects and sends.
//
// Exported are the messages with the local attribute and without the sent
// attribute of the news areas the newsrc file (SOUPNEWSRCFILE) lists and of
// the mail area SOUPEMAIL. Each is appended to MvxNews.MSG or MvxMail.MSG in
// its Internet form (reply_message.h) and only then marked sent, so a message
// whose export failed is exported again by the next run; imported messages
// have no attribute and never go back.
//
// A packet file left empty is deleted; one that holds messages is listed in
// REPLIES (once). A message that cannot be written into the packet file is
// fatal (191): the file is cut back to where that message began, and the
// message stays unsent.
#ifndef MORVEX_SOUP_SOUP_EXPORTER_H_
#define MORVEX_SOUP_SOUP_EXPORTER_H_

#include <string_view>

#include "support/shared_file.h"

namespace morvex {

// The whole export stage. Reports under message 192 (newsrc or packet file
// that cannot be opened: message 3, and the stage ends), or under message 190
// with the area name (unknown area 193, base that cannot be opened 36, message
// that cannot be read 48 (fatal), packet write 191 (fatal)). The news pass
// skips the area SOUPEMAIL, which the mail pass exports as mail.
void ExportSoup();

// Exports the eligible messages of the area `area_name` into the open packet
// file, appending each at its end as a 4-byte big-endian length followed by
// the message. A news area unless its name is SOUPEMAIL (compared in upper
// case). Adds the number exported to *exported; true when at least one was.
bool ExportArea(SharedFile& packet, std::string_view area_name, int* exported);

enum class ReplyKind { kNews, kMail };

// Lists the packet file `prefix` in SOUPEXPORTPATH's REPLIES, unless a line
// whose first field is `prefix` (compared in upper case) is there already:
// "prefix TAB news TAB Bn" or "prefix TAB mail TAB bn", ended by LF. A file
// that cannot be read or written is reported (192, message 3).
void AddReplyEntry(std::string_view prefix, ReplyKind kind);

}  // namespace morvex

#endif  // MORVEX_SOUP_SOUP_EXPORTER_H_
