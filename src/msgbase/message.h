// The in-memory message every stage works on: a FidoNet-style header, the
// kludge lines and the body lines, with the conversions between raw message
// text and this object.
//
// Body line conventions (`lines`), on which the message bases rely when they
// write a message back:
//  - The body is the plain concatenation of all lines. A line that ended a
//    paragraph keeps its CR as its last character; a line cut because it was
//    too long has no CR, so writing the lines back reproduces the paragraph.
//  - An empty paragraph is the one-character line "\r".
//  - Control lines after the first ordinary line (^APATH:, ^AVia) stay in
//    `lines` with their ^A and their CR. SEEN-BY, tear and origin lines are
//    ordinary lines.
//  - Code that builds a message adds each line with a CR at its end.
// Kludge lines (`kludges`) are held without their leading ^A and without a
// trailing CR, at most 255 characters each.
#ifndef MORVEX_MSGBASE_MESSAGE_H_
#define MORVEX_MSGBASE_MESSAGE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/message_attributes.h"
#include "msgbase/message_date.h"
#include "support/fido_address.h"

namespace morvex {

// Lines are wrapped at this column when raw text is parsed.
inline constexpr int kWrapWidth = 78;

// The longest subject both bases store (a 72-byte field ending in a NUL); a
// longer one loses its end when the message is written.
inline constexpr std::size_t kSubjectMax = 71;

class Message {
 public:
  // A new message: attr = kAttrLocal, date_written = now, all else empty.
  Message();
  // The same dated `written`, without asking the clock (the bases, which
  // read the date from the message).
  explicit Message(const MessageDate& written);
  virtual ~Message() = default;

  uint32_t attr = kAttrLocal;
  std::string from;     // sender name, at most 255 characters ("" = absent)
  std::string to;       // addressee name
  std::string subject;  // subject line; the bases store kSubjectMax characters
  FidoAddress orig_addr;
  FidoAddress dest_addr;
  MessageDate date_written;
  // When the message was written into its area; zero when not known. A
  // *.MSG base gives a message without one the time it writes it.
  MessageDate date_arrived;
  std::vector<std::string> kludges;
  std::vector<std::string> lines;

  // Kludge access. `name` includes its colon or trailing blank ("MSGID:",
  // "INTL ", "Newsgroups:"); lines match when their first name.size()
  // characters equal `name` after case folding.
  bool FindKludge(std::string_view name, int* index = nullptr) const;
  // The rest of the first matching line, trimmed; "" when none matches.
  std::string GetKludge(std::string_view name) const;
  // Removes the first matching line, if any.
  void DeleteKludge(std::string_view name);
  // DeleteKludge(name), then appends name (with a blank added when it does
  // not end in one) + value at the end.
  void SetKludge(std::string_view name, std::string_view value);

  enum class ParseTarget { kKludges, kLines };
  // Cuts `size` bytes of raw message text into lines and appends them to the
  // target; leading ^A lines (and an "AREA:" line among them) always go to
  // `kludges`, without their ^A and CR. Ordinary lines are wrapped at
  // kWrapWidth after the last blank, '-', '.' or ','; line feeds at the start
  // of a line are dropped. A kludge longer than 255 characters is cut, its rest becoming
  // the next kludge line; control lines in the body are cut into pieces of
  // at most 254 bytes. Never wraps control lines.
  void ParseText(const char* buffer, size_t size, ParseTarget target);

  // Fills orig_addr and dest_addr from REPLY:, REPLYTO, INTL, MSGID:, FMPT
  // and TOPT kludges. Called by the bases right after a read. REPLY: sets
  // the destination only when it has neither net nor node; points come
  // only from FMPT and TOPT, which INTL leaves alone.
  void ApplyAddressKludges();
  // Completes CHRS:, PID: (`program_id`, unless empty), INTL, FMPT, TOPT and
  // MSGID: kludges. Called by the bases right before a write.
  void PrepareKludges(std::string_view program_id);

  // Empties the message as Message(MessageDate()) leaves it, for the bases
  // to read another one into it: the memory of its kludge and body lines
  // serves the lines ParseText appends next.
  void Recycle();

 private:
  // Strings of lines emptied by Recycle, whose memory ParseText takes for
  // new lines. A copy of a message starts without them.
  struct SpareLines {
    SpareLines() = default;
    SpareLines(const SpareLines&) {}
    SpareLines(SpareLines&&) = default;
    SpareLines& operator=(const SpareLines&) { return *this; }
    SpareLines& operator=(SpareLines&&) = default;
    std::vector<std::string> strings;
    // The most lines (kludges and body) one emptied message held: no more
    // strings than that are kept.
    size_t most_held = 0;
  };

  // Appends `length` bytes at `text` to `target` as a new line.
  void AppendLine(std::vector<std::string>& target, const char* text, size_t length);

  SpareLines spare_;
};

// `recycled` emptied by Recycle, or a new Message(MessageDate()) when it is
// nullptr: what the bases read a message into.
std::unique_ptr<Message> MessageToReadInto(std::unique_ptr<Message> recycled);

// The MSGID serial: at start (D * 86400 + S) * 5 (mod 2^32), D whole days
// since 1 Jan 1990, S seconds since midnight. NextMsgIdSerial returns the
// current value and increments it.
void InitMsgIdSerial();
uint32_t NextMsgIdSerial();

// Appends each text of `list` followed by CR to msg.lines.
void AddLines(Message& msg, const std::vector<std::string>& list);
// True for "SEEN-BY: ", " * ", "---" and "\x01PATH: " lines.
bool IsTrailerLine(std::string_view line);

}  // namespace morvex

#endif  // MORVEX_MSGBASE_MESSAGE_H_
