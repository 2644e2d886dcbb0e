// The SOUP packet files Morvex reads and writes.
//
// An import packet, unpacked into SOUPIMPORTPATH:
//   AREAS        text, one line per message file:
//                prefix TAB area name TAB encoding [TAB more fields, ignored]
//                The first letter of the encoding is the message file's format:
//                  u  rnews batch: each message follows a line "#! rnews N"
//                  m  mailbox: each message begins with a line "From ..."
//                  b  binary mail, B binary news: each message is a 4-byte
//                     big-endian length followed by exactly that many bytes
//                "m" and "b" hold mail, imported into the area SOUPEMAIL.
//   prefix.MSG   the messages of one area; a message is its header lines, an
//                empty line and its body lines.
//   ERRORS       text written by the other side, shown and logged.
// Text lines end in LF (CR LF and CR are read as well). Names are found in
// any case.
//
// A reply packet, written into SOUPEXPORTPATH:
//   MvxNews.MSG  the news messages ("Bn"), MvxMail.MSG the mail ("bn"): each
//                message a 4-byte big-endian length and the message, every
//                line ended by LF. Appended to; deleted when left empty.
//   REPLIES      text with LF line ends, one line per message file:
//                prefix TAB kind TAB encoding, e.g. "MvxNews\tnews\tBn".
#ifndef MORVEX_SOUP_SOUP_FORMAT_H_
#define MORVEX_SOUP_SOUP_FORMAT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace morvex::soup_format {

inline constexpr char kAreasFile[] = "AREAS";
inline constexpr char kErrorsFile[] = "ERRORS";
inline constexpr char kRepliesFile[] = "REPLIES";
inline constexpr char kMessageFileExtension[] = ".MSG";

// Separators of the text formats, compared with the start of a line.
inline constexpr std::string_view kRnewsSeparator = "#! rnews ";
inline constexpr std::string_view kMailboxSeparator = "From ";

// Encoding letters (the first character of the AREAS encoding field).
inline constexpr char kEncodingRnews = 'u';
inline constexpr char kEncodingMailbox = 'm';
inline constexpr char kEncodingBinaryMail = 'b';
inline constexpr char kEncodingBinaryNews = 'B';

// The reply packet's message files (prefix; the file adds ".MSG").
inline constexpr char kNewsPrefix[] = "MvxNews";
inline constexpr char kMailPrefix[] = "MvxMail";
inline constexpr char kNewsReplyLine[] = "\tnews\tBn";
inline constexpr char kMailReplyLine[] = "\tmail\tbn";

// Lines of the packet's text files are read in pieces of this size.
inline constexpr std::size_t kLineBufferSize = 16384;
// A body line is stored in pieces of at most this many characters; the last
// piece gets the paragraph's CR.
inline constexpr std::size_t kBodyPieceMax = 254;
// Size of the length before each message of a binary message file.
inline constexpr std::size_t kLengthSize = 4;

}  // namespace morvex::soup_format

#endif  // MORVEX_SOUP_SOUP_FORMAT_H_
