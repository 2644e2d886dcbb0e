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

#include "support/fido_address.h"

namespace morvex {

// Attribute bits of Message::attr. Bits 0 to 15 are the FTS-0001 attribute
// word (all a *.MSG file stores); a Squish base stores all 32 bits.
enum MessageAttribute : uint32_t {
  kAttrPrivate = 0x0001,
  kAttrCrash = 0x0002,
  kAttrRead = 0x0004,
  kAttrSent = 0x0008,
  kAttrFileAttached = 0x0010,
  kAttrInTransit = 0x0020,
  kAttrOrphan = 0x0040,
  kAttrKillSent = 0x0080,
  kAttrLocal = 0x0100,
  kAttrHold = 0x0200,
  kAttrReserved = 0x0400,
  kAttrFileRequest = 0x0800,
  kAttrReturnReceiptRequest = 0x1000,
  kAttrIsReturnReceipt = 0x2000,
  kAttrAuditRequest = 0x4000,
  kAttrUpdateRequest = 0x8000,
  kAttrScanned = 0x10000,
};

// Lines are wrapped at this column when raw text is parsed.
inline constexpr int kWrapWidth = 78;

// The longest subject both bases store (a 72-byte field ending in a NUL); a
// longer one loses its end when the message is written.
inline constexpr std::size_t kSubjectMax = 71;

// Local date and time; no time zone is stored anywhere in the program.
struct MessageDate {
  uint16_t day = 0;    // 1..31
  uint16_t month = 0;  // 1..12; 0 when the month name matched none
  uint16_t year = 0;   // full year such as 1996 (below 100 from some Internet dates)
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  friend bool operator==(const MessageDate&, const MessageDate&) = default;
};

// The current local date and time (seconds, no hundredths).
MessageDate CurrentMessageDate();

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
  MessageDate date_arrived;  // only the Squish base reads and writes it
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
  // and TOPT kludges. Called by the bases right after a read.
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

// A reply skeleton for `source` (To, Subject, DestAddr, REPLY:, gateway and
// Internet addressing kludges); From and OrigAddr stay empty for the area.
std::unique_ptr<Message> MakeReply(const Message& source);
// Appends each text of `list` followed by CR to msg.lines.
void AddLines(Message& msg, const std::vector<std::string>& list);
// True for "SEEN-BY: ", " * ", "---" and "\x01PATH: " lines.
bool IsTrailerLine(std::string_view line);

// ORs into *attr the bits named by the three-letter codes of `text`
// (PVT CRA SNT ATT LOC HLD FRQ CFM ARQ URQ, any case; R/O ignored). Returns
// the words it does not know, upper-cased, in their order, for the caller to
// report; they change nothing.
std::vector<std::string> ParseAttributes(std::string_view text, uint32_t* attr);
// "Priv Crash ..." texts of the bits set, each with its trailing blank.
std::string AttributeText(uint32_t attr);

// zone:net/node.point; text without ':' or '/' leaves *address unchanged.
void ParseAddress(std::string_view text, FidoAddress* address);
std::string FormatAddress(const FidoAddress& address);

// FTS-0001 date "05 Mar 96  09:07:00".
void ParseFtsDate(std::string_view text, MessageDate* date);
std::string FormatFtsDate(const MessageDate& date);
// Internet "Date:" value; the time zone is ignored.
void ParseRfcDate(std::string_view text, MessageDate* date);
// "05 Mar 1996 09:07:00 +0100" with the local zone's real offset for that date.
std::string FormatRfcDate(const MessageDate& date);

}  // namespace morvex

#endif  // MORVEX_MSGBASE_MESSAGE_H_
