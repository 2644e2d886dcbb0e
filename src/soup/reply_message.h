// A local message in the Internet form the SOUP reply packet carries: header
// lines built from its kludges and header fields, an empty line, the body,
// every line ended by LF.
//
// The header lines, in this order, each left out when its value is empty:
//   From:          the "From:" kludge; else INTERNETADDRESS + " (" + the
//                  sender (or ProgramId) + ")"; without INTERNETADDRESS the
//                  sender, or "(" + ProgramId + ")"
//   To:            the "To:" kludge, else "X-To:", else the addressee
//   Sender:        the "Sender:" kludge
//   Newsgroups:    news only: the "Newsgroups:" kludge, else the area's name
//   Subject:       the "Subject:" kludge, else the subject
//   Date:          the "Date:" kludge, else DateWritten (FormatRfcDate)
//   Message-ID:    the "Message-ID:" kludge; news without one gets a
//                  generated identifier (GeneratedMessageId), mail none
//   X-Newsreader:  the "X-Newsreader:" kludge
//   Organization:  SOUPORGANIZATION
//   MIME-Version:, Content-Type:, Content-Transfer-Encoding: from their
//                  kludges when "Content-Type:" declares charset UTF-8; else
//                  "1.0", "text/plain; charset=UTF-8" and "8bit"
//
// Everything is written in UTF-8: the body and the header values converted
// from the character set of the message's CHRS (or CHARSET) kludge, CP850
// when it has none (fido_charset.h), SOUPORGANIZATION from CP850; a
// character that set cannot hold becomes "?". A header value with other than
// ASCII characters is written as RFC 2047 encoded words (EncodeHeaderValue).
#ifndef MORVEX_SOUP_REPLY_MESSAGE_H_
#define MORVEX_SOUP_REPLY_MESSAGE_H_

#include <string>
#include <string_view>

#include "msgbase/message.h"

namespace morvex {

// Appends the whole message (without the packet's length) to *out. `news`
// chooses the news form; `area_name` is the newsgroup of a news message
// without a "Newsgroups:" kludge. May draw on the MSGID serial.
void FormatReplyMessage(const Message& msg, std::string_view area_name, bool news,
                        std::string* out);

// Appends name, one blank, the value and LF to *out; nothing when the value
// is empty. Every byte below 32 in the value becomes a blank, so that a CR or
// LF inside a subject cannot start a header line of its own.
void WriteHeaderLine(std::string_view name, std::string_view value, std::string* out);

// The Message-ID of a news message without a "Message-ID:" kludge.
//  - From its MSGID kludge, when that begins with a FidoNet address
//    (zone:net/node[.point][@network] serial):
//    "<" zone "_" net "/" node "_" point "_" serial "@" network TOP ">", where
//    network defaults to the first label of SOUPMSGIDDOMAIN and TOP is the
//    rest of that domain (".org" of "fidonet.org"). Characters a Message-ID
//    may not hold become "_".
//  - Otherwise "<" ProgramId "." serial "." INTERNETADDRESS ">", with "_" for
//    the blank of ProgramId and the next MSGID serial in eight hexadecimal
//    digits; without INTERNETADDRESS "<" ProgramId "." serial "@"
//    SOUPMSGIDDOMAIN ">".
std::string GeneratedMessageId(const Message& msg);

}  // namespace morvex

#endif  // MORVEX_SOUP_REPLY_MESSAGE_H_
