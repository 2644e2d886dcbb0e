// Turns the lines of one Internet article or mail into a Message, the way the
// SOUP import stores it: every header line a kludge named after the header,
// the body lines as paragraphs.
#ifndef MORVEX_SOUP_ARTICLE_BUILDER_H_
#define MORVEX_SOUP_ARTICLE_BUILDER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/message.h"

namespace morvex {

class ArticleBuilder {
 public:
  // Builds into `message`, a new message stamped for its area.
  // `no_addressee` is the addressee of an article without "To:", message 188
  // (looked up when empty; a caller building many passes it in).
  explicit ArticleBuilder(std::unique_ptr<Message> message, std::string no_addressee = {});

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
  // and the next MSGID serial; DateWritten from "Date:" (as written, the zone
  // ignored); DateArrived the time the message was made; no attribute at
  // all; CHRS LATIN-1. Call once.
  std::unique_ptr<Message> Finish();

 private:
  // A header kludge line: its name (the first name_length characters), one
  // blank, its value. An empty line is one a later line of the same name
  // replaced.
  struct Header {
    std::string line;
    std::size_t name_length = 0;
    uint32_t hash = 0;  // of the name, folded
  };

  // The position in headers_ of the live line named `name` (compared without
  // regard to case), or npos; *hash receives the name's hash.
  std::size_t FindHeader(std::string_view name, uint32_t* hash) const;
  // The trimmed value of the live header `name`, empty when there is none.
  std::string_view HeaderValue(std::string_view name) const;
  // Enters headers_[index] into the table, in place of the entry of the
  // same name at `replaced` (npos: none).
  void IndexHeader(std::size_t index, std::size_t replaced);

  std::unique_ptr<Message> message_;
  std::string no_addressee_;
  std::vector<Header> headers_;
  // Open addressing over the live headers by name: 0 for a free slot, else
  // the position in headers_ plus one. Its size is a power of two, at least
  // twice the number of headers, so a header costs no allocation of its own
  // and a packet with many header lines no quadratic time.
  std::vector<uint32_t> slots_;
  std::string pending_;  // the part of the current body line not yet stored
};

// Bytes 0 and 1 of `text` turned into blanks: a NUL would cut a stored text,
// and a ^A would turn the rest of the line into a kludge when the message is
// read again.
void BlankNulAndKludgeBytes(std::string* text);

}  // namespace morvex

#endif  // MORVEX_SOUP_ARTICLE_BUILDER_H_
