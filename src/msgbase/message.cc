#include "msgbase/message.h"

#include <algorithm>
#include <cstring>

#include "msgbase/header_text.h"
#include "msgbase/message_address.h"
#include "support/dates.h"
#include "support/text.h"

namespace morvex {
namespace {

using header_text::CutAt;
using header_text::ReadUnsigned16;

constexpr char kCtrlA = '\x01';
constexpr char kCr = '\r';
constexpr char kLf = '\n';

// Control lines in the body (^APATH:, ^AVia) are cut into pieces of at most
// this many bytes; kludge lines hold up to a short string.
constexpr size_t kControlLineMax = 254;

// The case-folded comparison of FindKludge: the first name.size()
// characters of `line` equal `name`.
bool KludgeMatches(std::string_view line, std::string_view name) {
  if (line.size() < name.size()) return false;
  return CompareNoCase(line.substr(0, name.size()), name) == 0;
}

// Room for body lines is made for one line per this many bytes of text,
// and for this many kludge lines at the first one.
constexpr size_t kTypicalLineLength = 64;
constexpr size_t kTypicalKludgeCount = 8;

// The position of the next occurrence of one character in a text, at or
// after a position that never moves back: each stretch of text is searched
// once, not once per line that lies in it.
class NextOccurrence {
 public:
  NextOccurrence(const char* text, size_t size, char c) : text_(text), size_(size), c_(c) {
    found_ = Search(0);
  }
  // The first occurrence at or after `at` (calls give ascending `at`); the
  // size of the text when there is none.
  size_t From(size_t at) {
    if (at > found_) found_ = Search(at);
    return found_;
  }

 private:
  size_t Search(size_t at) const {
    if (at >= size_) return size_;
    const void* hit = std::memchr(text_ + at, c_, size_ - at);
    return hit == nullptr ? size_ : static_cast<size_t>(static_cast<const char*>(hit) - text_);
  }

  const char* text_;
  size_t size_;
  char c_;
  size_t found_;
};

bool IsBreakChar(char c) { return c == ' ' || c == '-' || c == '.' || c == ','; }

// The address word of a REPLY:, REPLYTO or MSGID: value: the first
// blank-separated word, cut before an "@domain" suffix.
std::string_view AddressWord(std::string_view value) {
  std::string_view word = value.substr(0, value.find(' '));
  return word.substr(0, word.find('@'));
}

}  // namespace

// --- The message object -----------------------------------------------------

Message::Message() : date_written(CurrentMessageDate()) {}

Message::Message(const MessageDate& written) : date_written(written) {}

bool Message::FindKludge(std::string_view name, int* index) const {
  for (size_t i = 0; i < kludges.size(); ++i) {
    if (KludgeMatches(kludges[i], name)) {
      if (index != nullptr) *index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

std::string Message::GetKludge(std::string_view name) const {
  int index;
  if (!FindKludge(name, &index)) return std::string();
  return TrimBlanks(std::string_view(kludges[static_cast<size_t>(index)]).substr(name.size()));
}

void Message::DeleteKludge(std::string_view name) {
  int index;
  if (FindKludge(name, &index)) kludges.erase(kludges.begin() + index);
}

void Message::SetKludge(std::string_view name, std::string_view value) {
  DeleteKludge(name);
  std::string line(name);
  if (line.empty() || line.back() != ' ') line += ' ';
  AppendShort(&line, value);
  kludges.push_back(ShortString(line));
}

void Message::ParseText(const char* buffer, size_t size, ParseTarget target) {
  const size_t wrap = static_cast<size_t>(kWrapWidth);
  if (target == ParseTarget::kLines && lines.capacity() == 0) {
    lines.reserve(size / kTypicalLineLength + 1);
  }
  NextOccurrence next_cr(buffer, size, kCr);
  NextOccurrence next_ctrl_a(buffer, size, kCtrlA);
  size_t p = 0;
  bool in_head = true;
  // The previous kludge line was cut without reaching its CR: its next piece
  // is a kludge line as well, not body text.
  bool kludge_continues = false;
  while (p < size) {
    // Line feeds carry no meaning in a message text: those at the start of a
    // line (after a CR, or several in a row) are dropped, so that no body
    // line begins with one and the body never turns into kludges when the
    // message is written back behind its kludge lines.
    while (p < size && buffer[p] == kLf) ++p;
    if (p >= size) break;
    const bool starts_with_ctrl_a = buffer[p] == kCtrlA;
    const bool head_control =
        target == ParseTarget::kKludges || (in_head && (starts_with_ctrl_a || kludge_continues));
    const bool control = starts_with_ctrl_a || head_control;
    const size_t lead = starts_with_ctrl_a ? 1 : 0;
    // A kludge holds up to a short string; control lines in the body are cut
    // into pieces of 254 bytes, which the body keeps in sequence.
    size_t limit = std::min(size - p, head_control ? lead + kShortStringMax : kControlLineMax);
    if (!control && limit > wrap) limit = wrap;
    // The line ends before the first CR or ^A after its own leading ^A, or
    // at the limit.
    size_t i = std::min({next_cr.From(p + lead), next_ctrl_a.From(p + lead), p + limit}) - p;
    if (!control && i >= wrap) {
      // Break after the last blank, '-', '.' or ',' within the width, the
      // break character staying on this line; hard cut when there is none.
      while (i > 0 && !(p + i < size && IsBreakChar(buffer[p + i]))) --i;
      ++i;
      if (i == 1) i = wrap;
    }
    bool ends_paragraph = false;
    if (p + i < size && buffer[p + i] == kCr) {
      ++i;
      ends_paragraph = true;
    }
    const char* line = buffer + p;
    const size_t length = i;
    p += i;

    // An echomail area line at the top of a text becomes a kludge; further
    // down it is ordinary text and stays as written.
    const bool area_line = in_head && length >= 5 && std::memcmp(line, "AREA:", 5) == 0;
    const bool to_kludges = head_control || area_line;
    in_head = in_head && to_kludges;
    kludge_continues = to_kludges && !ends_paragraph && p < size && buffer[p] != kCtrlA;
    if (to_kludges) {
      // Held without the leading ^A and the CR.
      size_t end = length;
      if (end > lead && line[end - 1] == kCr) --end;
      if (end > lead) {
        if (kludges.capacity() == 0) kludges.reserve(kTypicalKludgeCount);
        AppendLine(kludges, line + lead, end - lead);
      }
    } else {
      AppendLine(lines, line, length);
    }
  }
}

void Message::AppendLine(std::vector<std::string>& target, const char* text, size_t length) {
  if (spare_.strings.empty()) {
    target.emplace_back(text, length);
    return;
  }
  std::string& line = target.emplace_back(std::move(spare_.strings.back()));
  spare_.strings.pop_back();
  line.assign(text, length);
}

void Message::Recycle() {
  attr = kAttrLocal;
  from.clear();
  to.clear();
  subject.clear();
  orig_addr = FidoAddress();
  dest_addr = FidoAddress();
  date_written = MessageDate();
  date_arrived = MessageDate();
  // Lines added by other means than ParseText (SetKludge, a filter's
  // changes) also come here; the spare strings are kept to what one message
  // held, or they would pile up over a long scan.
  spare_.most_held = std::max(spare_.most_held, kludges.size() + lines.size());
  for (std::vector<std::string>* list : {&kludges, &lines}) {
    for (std::string& line : *list) spare_.strings.push_back(std::move(line));
    list->clear();
  }
  if (spare_.strings.size() > spare_.most_held) spare_.strings.resize(spare_.most_held);
}

std::unique_ptr<Message> MessageToReadInto(std::unique_ptr<Message> recycled) {
  if (recycled == nullptr) return std::make_unique<Message>(MessageDate());
  recycled->Recycle();
  return recycled;
}

void Message::ApplyAddressKludges() {
  // The kludges read, in the order they are applied.
  enum Name { kReply, kReplyTo, kIntl, kMsgId, kFmpt, kTopt, kNameCount };
  static constexpr std::string_view kNames[kNameCount] = {"REPLY:", "REPLYTO ", "INTL ",
                                                          "MSGID:", "FMPT ",    "TOPT "};
  // The value of the first line of each name, as GetKludge gives it ("" when
  // none): one pass over the kludge lines for all six.
  std::string_view values[kNameCount];
  bool found[kNameCount] = {};
  for (const std::string& kludge : kludges) {
    if (kludge.empty()) continue;
    const char first = UpperChar(kludge.front());
    for (int name = 0; name < kNameCount; ++name) {
      if (found[name] || first != kNames[name].front() || !KludgeMatches(kludge, kNames[name])) {
        continue;
      }
      found[name] = true;
      values[name] = TrimBlanksView(std::string_view(kludge).substr(kNames[name].size()));
    }
  }

  // REPLY names the message answered, not where this one goes: it stands in
  // for a destination only when the header holds none.
  if (!values[kReply].empty() && dest_addr.net == 0 && dest_addr.node == 0) {
    ParseAddress(AddressWord(values[kReply]), &dest_addr);
  }
  if (!values[kReplyTo].empty()) ParseAddress(AddressWord(values[kReplyTo]), &orig_addr);
  if (const std::string_view intl = values[kIntl]; !intl.empty()) {
    std::string_view rest;
    std::string_view dest = CutAt(intl, ' ', &rest);
    std::string_view orig = TrimBlanksView(rest);
    if (!dest.empty() && !orig.empty()) {
      // INTL names nodes: the points read so far (REPLY, REPLYTO) stay.
      const uint16_t dest_point = dest_addr.point;
      const uint16_t orig_point = orig_addr.point;
      ParseAddress(dest, &dest_addr);
      ParseAddress(orig, &orig_addr);
      dest_addr.point = dest_point;
      orig_addr.point = orig_point;
    }
  }
  if (const std::string_view msgid = values[kMsgId]; !msgid.empty() && msgid.front() != '<') {
    const std::string_view word = AddressWord(msgid);
    if (word.find(':') != std::string_view::npos && word.find('/') != std::string_view::npos) {
      ParseAddress(word, &orig_addr);
    }
  }
  if (!values[kFmpt].empty()) orig_addr.point = ReadUnsigned16(values[kFmpt]);
  if (!values[kTopt].empty()) dest_addr.point = ReadUnsigned16(values[kTopt]);
}

void Message::PrepareKludges(std::string_view program_id) {
  if (!FindKludge("CHRS:") && !FindKludge("CHARSET:")) SetKludge("CHRS:", "IBMPC 2");
  if (!FindKludge("PID:") && !program_id.empty()) SetKludge("PID:", program_id);
  DeleteKludge("FMPT ");
  DeleteKludge("TOPT ");
  if (orig_addr.zone != 0 && dest_addr.zone != 0) {
    FidoAddress dest_node = dest_addr;
    FidoAddress orig_node = orig_addr;
    dest_node.point = 0;
    orig_node.point = 0;
    SetKludge("INTL ", FormatAddress(dest_node) + " " + FormatAddress(orig_node));
    if (orig_addr.point != 0) SetKludge("FMPT ", std::to_string(orig_addr.point));
    if (dest_addr.point != 0) SetKludge("TOPT ", std::to_string(dest_addr.point));
  }
  if (!FindKludge("MSGID:") && orig_addr.zone != 0) {
    SetKludge("MSGID:", FormatAddress(orig_addr) + " " + HexLong(NextMsgIdSerial()));
  }
}

// --- MSGID serial -----------------------------------------------------------

namespace {

bool msg_id_serial_set = false;
uint32_t msg_id_serial = 0;

}  // namespace

void InitMsgIdSerial() {
  const DayNumber days = Today() - DateToDays(1, 1, 1990);
  const uint32_t seconds = static_cast<uint32_t>(days) * static_cast<uint32_t>(kSecondsPerDay) +
                           static_cast<uint32_t>(SecondsNow());
  msg_id_serial = seconds * 5u;
  msg_id_serial_set = true;
}

uint32_t NextMsgIdSerial() {
  if (!msg_id_serial_set) InitMsgIdSerial();
  return msg_id_serial++;
}

// --- Lines ------------------------------------------------------------------

void AddLines(Message& msg, const std::vector<std::string>& list) {
  for (const std::string& text : list) msg.lines.push_back(text + kCr);
}

bool IsTrailerLine(std::string_view line) {
  return line.starts_with("SEEN-BY: ") || line.starts_with(" * ") || line.starts_with("---") ||
         line.starts_with("\x01PATH: ");
}

}  // namespace morvex
