// Turns the lines of one Internet article or mail into a Message, the way the
// SOUP import stores it: every Internet header field a kludge named after the
// field, the body lines as paragraphs.
//
// The header comes from a stranger, so it can never make a FidoNet control
// line: only fields with an Internet field name are stored, and no field whose
// name FidoNet software reads as a control line (IsFidoControlName).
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
  // 255 characters of value).
  //  - A line beginning with a field name (printable ASCII characters other
  //    than ':', then ':') starts a field, stored as the kludge "Name: value"
  //    (the value without the white space it begins with), at most 255
  //    characters long. Of several fields with the same name (compared
  //    without regard to case) only the last stays, at the place of that
  //    last one.
  //  - A line beginning with a blank or a tab continues the field before it:
  //    it is added to that field's value as it is, as far as the 255
  //    characters allow (unfolding, as RFC 5322 has it).
  //  - Dropped, together with the lines that continue them: a line that
  //    does not begin with a field name, a field named like a FidoNet control
  //    line, a field whose name leaves no room for a value, and a
  //    continuation line with no field before it.
  void AddHeaderLine(std::string_view line);

  // A piece of a body line; `line_ends` on the last piece of the line. The
  // line is stored in pieces of 254 characters, and its last piece (or the
  // empty line) ends in CR, so each line becomes one paragraph.
  void AddBodyPiece(std::string_view piece, bool line_ends);

  // The finished message: From from "From:", "Reply-To:",
  // "Sender:" or message 64 (with "NNTP-Posting-Host:"); To from "To:" or
  // message 188; Subject from "Subject:"; an MSGID kludge from "Message-ID:"
  // and the next MSGID serial; DateWritten from "Date:" (as written, the zone
  // ignored); DateArrived the time the message was made; no attribute at
  // all. Call once.
  //
  // Its character set: the CHRS kludge follows the charset of
  // "Content-Type:" (fido_charset.h), "LATIN-1 2" when none is declared. A
  // text/plain body (also one without "Content-Type:") in quoted-printable
  // or base64 is decoded, and "Content-Transfer-Encoding:" then says 8bit;
  // one in a charset FidoNet has no name for is converted into UTF-8 (and
  // labelled so) when iconv can; other bodies stay as they came. Encoded
  // words in From, To and Subject are decoded into the body's character set
  // when it can hold them, else left as they are.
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
  // Gives the live header `name` the value `value`; nothing when there is
  // no such header.
  void SetHeaderValue(std::string_view name, std::string_view value);
  // The body lines as one text, each line ended by LF.
  std::string BodyText() const;
  // The body made anew of `text` (lines ended by LF or CR LF).
  void ReplaceBody(std::string_view text);
  // Decodes the body as its header fields declare; its CHRS value.
  std::string DecodeBody();
  // Decodes the encoded words of *text into `charset` (an iconv name).
  static void DecodeHeaderWords(const std::string& charset, std::string* text);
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
  // The last header line started a field that the next continuation line
  // goes on: headers_.back().
  bool field_open_ = false;
  std::string pending_;  // the part of the current body line not yet stored
};

// Whether FidoNet software reads a kludge named `name` (without its colon,
// compared without regard to case) as a control line: the kludges Morvex
// itself reads or writes (MSGID, REPLY, REPLYTO, REPLYADDR, INTL, FMPT,
// TOPT, PID, CHRS, CHARSET, AREA, KWRD, QUOTE%) and those other FidoNet
// software reads (TZUTC, TID, PATH, SEEN-BY, Via, FLAGS, SPLIT, CODEPAGE,
// EID, ORIGID). The Usenet "Path:" is one of them.
bool IsFidoControlName(std::string_view name);

// Bytes 0 and 1 of `text` turned into blanks: a NUL would cut a stored text,
// and a ^A would turn the rest of the line into a kludge when the message is
// read again.
void BlankNulAndKludgeBytes(std::string* text);

}  // namespace morvex

#endif  // MORVEX_SOUP_ARTICLE_BUILDER_H_
