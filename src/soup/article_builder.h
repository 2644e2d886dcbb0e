// Turns the lines of one Internet article or mail into a Message, the way the
// SOUP import stores it: every header line a kludge named after the header,
// the body lines as paragraphs.
#ifndef MORVEX_SOUP_ARTICLE_BUILDER_H_
#define MORVEX_SOUP_ARTICLE_BUILDER_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "msgbase/message.h"

namespace morvex {

class ArticleBuilder {
 public:
  // Builds into `message`, a new message stamped for its area.
  explicit ArticleBuilder(std::unique_ptr<Message> message);

  // One header line (only its first part is needed: the name and at most
  // 255 characters of value). Leading blanks and tabs are skipped, the line
  // is cut at its first blank (a tab does not count): the first word,
  // trimmed, is the name with its colon, the rest, untrimmed, the value. A
  // continuation line (beginning with white space) thus becomes a kludge named
  // after its own first word. Of several lines with the same name only the
  // last stays, at the place of that last one. A line without a name (only
  // blanks) is dropped.
  void AddHeaderLine(std::string_view line);

  // A piece of a body line; `line_ends` on the last piece of the line. The
  // line is stored in pieces of 254 characters, and its last piece (or the
  // empty line) ends in CR, so each line becomes one paragraph.
  void AddBodyPiece(std::string_view piece, bool line_ends);

  // The finished message: "Path:" dropped; From from "From:", "Reply-To:",
  // "Sender:" or message 64 (with "NNTP-Posting-Host:"); To from "To:" or
  // message 188; Subject from "Subject:"; an MSGID kludge from "Message-ID:"
  // and the next MSGID serial; DateWritten from "Date:"; DateArrived now; no
  // attribute at all; CHRS LATIN-1. Call once.
  std::unique_ptr<Message> Finish();

 private:
  std::unique_ptr<Message> message_;
  // Header kludge lines in order; an empty text is a line a later one of the
  // same name replaced.
  std::vector<std::string> headers_;
  std::unordered_map<std::string, std::size_t> header_index_;  // folded name -> position
  std::string pending_;  // the part of the current body line not yet stored
};

// Bytes 0 and 1 of `text` turned into blanks: a NUL would cut a stored text,
// and a ^A would turn the rest of the line into a kludge when the message is
// read again.
void BlankNulAndKludgeBytes(std::string* text);

}  // namespace morvex

#endif  // MORVEX_SOUP_ARTICLE_BUILDER_H_
