#include "msgbase/message.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "platform/clock.h"
#include "support/dates.h"
#include "support/text.h"

namespace morvex {
namespace {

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

// A 16-bit number written in decimal digits, with blanks around it; false
// for anything else and for values above 65535.
bool ReadNumber16(std::string_view piece, uint16_t* value) {
  const std::string digits = TrimBlanks(piece);
  if (digits.empty()) return false;
  uint32_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<uint32_t>(c - '0');
    if (number > 0xFFFF) return false;
  }
  *value = static_cast<uint16_t>(number);
  return true;
}

// A 16-bit field read from a piece of text: 0 when it is not a number.
uint16_t ReadUnsigned16(std::string_view piece) {
  uint16_t value = 0;
  return ReadNumber16(piece, &value) ? value : 0;
}

// The number of bytes before the first CR or ^A among the first `length`.
size_t LengthBeforeLineEnd(const char* text, size_t length) {
  if (const void* cr = std::memchr(text, kCr, length)) {
    length = static_cast<size_t>(static_cast<const char*>(cr) - text);
  }
  if (const void* ctrl_a = std::memchr(text, kCtrlA, length)) {
    length = static_cast<size_t>(static_cast<const char*>(ctrl_a) - text);
  }
  return length;
}

bool IsBreakChar(char c) { return c == ' ' || c == '-' || c == '.' || c == ','; }

// The address word of a REPLY:, REPLYTO or MSGID: value: the first
// blank-separated word, cut before an "@domain" suffix.
std::string AddressWord(std::string_view value) {
  std::string_view word = value.substr(0, value.find(' '));
  return std::string(word.substr(0, word.find('@')));
}

// The text before the first `delimiter` (all of it when there is none);
// *rest becomes what follows the delimiter ("" when there is none).
std::string_view CutAt(std::string_view text, char delimiter, std::string_view* rest) {
  size_t at = text.find(delimiter);
  if (at == std::string_view::npos) {
    *rest = {};
    return text;
  }
  *rest = text.substr(at + 1);
  return text.substr(0, at);
}

// The next blank-separated word of *text; *text keeps what follows it.
std::string_view NextWord(std::string_view* text) {
  size_t begin = 0;
  while (begin < text->size() && (*text)[begin] == ' ') ++begin;
  size_t end = begin;
  while (end < text->size() && (*text)[end] != ' ') ++end;
  std::string_view word = text->substr(begin, end - begin);
  text->remove_prefix(end);
  return word;
}

constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// 1..12 for a month name in any case, 0 for anything else.
uint16_t MonthOf(std::string_view word) {
  const std::string upper = UpperCase(word);
  for (uint16_t month = 1; month <= 12; ++month) {
    if (upper == UpperCase(kMonthNames[month - 1])) return month;
  }
  return 0;
}

std::string MonthName(uint16_t month) {
  return month >= 1 && month <= 12 ? kMonthNames[month - 1] : "???";
}

std::string TwoDigits(uint32_t value) { return ZeroPad(static_cast<int32_t>(value), 2); }

struct AttributeName {
  uint32_t bit;
  const char* code;       // ParseAttributes code, or nullptr
  const char* long_text;  // AttributeText text, or nullptr
};

constexpr AttributeName kAttributeNames[] = {
    {kAttrPrivate, "PVT", "Priv "},
    {kAttrCrash, "CRA", "Crash "},
    {kAttrRead, nullptr, "Read "},
    {kAttrSent, "SNT", "Sent "},
    {kAttrFileAttached, "ATT", "FAtt "},
    {kAttrInTransit, nullptr, "Fwd "},
    {kAttrOrphan, nullptr, "Orphan "},
    {kAttrKillSent, nullptr, "Kill "},
    {kAttrLocal, "LOC", "Loc "},
    {kAttrHold, "HLD", "Hold "},
    {kAttrReserved, nullptr, nullptr},
    {kAttrFileRequest, "FRQ", "FReq "},
    {kAttrReturnReceiptRequest, "CFM", "RRQ "},
    {kAttrIsReturnReceipt, nullptr, "Cpt "},
    {kAttrAuditRequest, "ARQ", "ARq "},
    {kAttrUpdateRequest, "URQ", "URq "},
    {kAttrScanned, nullptr, "Scanned "},
};

}  // namespace

// --- The message object -----------------------------------------------------

Message::Message() : date_written(CurrentMessageDate()) {}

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
    size_t i = starts_with_ctrl_a ? 1 : 0;
    // A kludge holds up to a short string; control lines in the body are cut
    // into pieces of 254 bytes, which the body keeps in sequence.
    size_t limit = std::min(size - p, head_control ? i + kShortStringMax : kControlLineMax);
    if (!control && limit > wrap) limit = wrap;
    i += LengthBeforeLineEnd(buffer + p + i, limit - i);  // limit >= 1 >= i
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
    std::string line(buffer + p, i);
    p += i;

    // An echomail area line at the top of a text becomes a kludge; further
    // down it is ordinary text and stays as written.
    if (in_head && line.compare(0, 5, "AREA:") == 0) line.insert(line.begin(), kCtrlA);

    const bool to_kludges = head_control || (in_head && line.front() == kCtrlA);
    in_head = in_head && to_kludges;
    kludge_continues = to_kludges && !ends_paragraph && p < size && buffer[p] != kCtrlA;
    if (to_kludges) {
      if (line.front() == kCtrlA) line.erase(line.begin());
      if (!line.empty() && line.back() == kCr) line.pop_back();
      if (!line.empty()) kludges.push_back(std::move(line));
    } else {
      lines.push_back(std::move(line));
    }
  }
}

void Message::ApplyAddressKludges() {
  if (std::string reply = GetKludge("REPLY:"); !reply.empty()) {
    ParseAddress(AddressWord(reply), &dest_addr);
  }
  if (std::string reply_to = GetKludge("REPLYTO "); !reply_to.empty()) {
    ParseAddress(AddressWord(reply_to), &orig_addr);
  }
  if (std::string intl = GetKludge("INTL "); !intl.empty()) {
    std::string_view rest;
    std::string_view dest = CutAt(intl, ' ', &rest);
    std::string orig = TrimBlanks(rest);
    if (!dest.empty() && !orig.empty()) {
      // INTL names nodes: the points read so far (header, REPLY) stay.
      const uint16_t dest_point = dest_addr.point;
      const uint16_t orig_point = orig_addr.point;
      ParseAddress(dest, &dest_addr);
      ParseAddress(orig, &orig_addr);
      dest_addr.point = dest_point;
      orig_addr.point = orig_point;
    }
  }
  if (std::string msgid = GetKludge("MSGID:"); !msgid.empty() && msgid.front() != '<') {
    std::string word = AddressWord(msgid);
    if (word.find(':') != std::string::npos && word.find('/') != std::string::npos) {
      ParseAddress(word, &orig_addr);
    }
  }
  if (std::string fmpt = GetKludge("FMPT "); !fmpt.empty()) {
    orig_addr.point = ReadUnsigned16(fmpt);
  }
  if (std::string topt = GetKludge("TOPT "); !topt.empty()) {
    dest_addr.point = ReadUnsigned16(topt);
  }
}

void Message::PrepareKludges() {
  if (!FindKludge("CHRS:") && !FindKludge("CHARSET:")) SetKludge("CHRS:", "IBMPC 2");
  if (!FindKludge("PID:") && !g.program_id.empty()) SetKludge("PID:", g.program_id);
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

// --- Replies and lines ------------------------------------------------------

std::unique_ptr<Message> MakeReply(const Message& source) {
  auto reply = std::make_unique<Message>();
  reply->to = source.from;
  reply->subject = source.subject;
  reply->dest_addr = source.orig_addr;

  if (std::string msgid = source.GetKludge("MSGID:"); !msgid.empty()) {
    reply->SetKludge("REPLY:", msgid);
  }
  if (std::string reply_to = source.GetKludge("REPLYTO "); !reply_to.empty()) {
    std::string_view rest;
    std::string_view address = CutAt(reply_to, ' ', &rest);
    ParseAddress(address, &reply->dest_addr);
    reply->to = TrimBlanks(rest);
  }
  if (std::string reply_addr = source.GetKludge("REPLYADDR "); !reply_addr.empty()) {
    reply->lines.push_back("To: " + reply_addr + "\r\r");
  }
  std::string internet_to = source.GetKludge("Reply-To:");
  if (internet_to.find('@') == std::string::npos) {
    internet_to = source.GetKludge("From:");
    if (internet_to.empty()) internet_to = source.GetKludge("Sender:");
  }
  if (!internet_to.empty()) reply->SetKludge("To:", internet_to);
  if (std::string message_id = source.GetKludge("Message-ID:"); !message_id.empty()) {
    reply->SetKludge("References:", message_id);
  }
  std::string groups = source.GetKludge("Followup-To:");
  if (groups.empty()) groups = source.GetKludge("Newsgroups:");
  if (!groups.empty()) reply->SetKludge("Newsgroups:", groups);
  return reply;
}

void AddLines(Message& msg, const std::vector<std::string>& list) {
  for (const std::string& text : list) msg.lines.push_back(text + kCr);
}

bool IsTrailerLine(std::string_view line) {
  return line.starts_with("SEEN-BY: ") || line.starts_with(" * ") || line.starts_with("---") ||
         line.starts_with("\x01PATH: ");
}

// --- Attributes -------------------------------------------------------------

void ParseAttributes(std::string_view text, uint32_t* attr) {
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    size_t end = at;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    if (end == at) break;
    const std::string word = UpperCase(text.substr(at, end - at));
    at = end;
    if (word == "R/O") continue;
    bool known = false;
    for (const AttributeName& name : kAttributeNames) {
      if (name.code != nullptr && word == name.code) {
        *attr |= name.bit;
        known = true;
        break;
      }
    }
    if (!known) ReportError(g.config_location, MessageText(1, word));
  }
}

std::string AttributeText(uint32_t attr) {
  std::string text;
  for (const AttributeName& name : kAttributeNames) {
    if ((attr & name.bit) != 0 && name.long_text != nullptr) text += name.long_text;
  }
  return text;
}

// --- Addresses --------------------------------------------------------------

void ParseAddress(std::string_view text, FidoAddress* address) {
  if (text.find(':') == std::string_view::npos || text.find('/') == std::string_view::npos) {
    return;
  }
  const auto set_field = [](std::string_view piece, uint16_t* field) {
    std::string trimmed = TrimBlanks(piece);
    if (!trimmed.empty()) *field = ReadUnsigned16(trimmed);
  };
  std::string_view rest;
  set_field(CutAt(text, ':', &rest), &address->zone);
  set_field(CutAt(rest, '/', &rest), &address->net);
  set_field(CutAt(rest, '.', &rest), &address->node);
  std::string point = TrimBlanks(rest);
  address->point = point.empty() ? 0 : ReadUnsigned16(point);
}

std::string FormatAddress(const FidoAddress& address) {
  std::string text = std::to_string(address.zone);
  text += ':';
  text += std::to_string(address.net);
  text += '/';
  text += std::to_string(address.node);
  if (address.point != 0) {
    text += '.';
    text += std::to_string(address.point);
  }
  return text;
}

// --- Dates ------------------------------------------------------------------

MessageDate CurrentMessageDate() {
  const platform::LocalDateTime now = platform::Now();
  MessageDate date;
  date.day = static_cast<uint16_t>(now.day);
  date.month = static_cast<uint16_t>(now.month);
  date.year = static_cast<uint16_t>(now.year);
  date.hour = static_cast<uint16_t>(now.hour);
  date.minute = static_cast<uint16_t>(now.minute);
  date.second = static_cast<uint16_t>(now.second);
  return date;
}

void ParseFtsDate(std::string_view text, MessageDate* date) {
  date->day = ReadUnsigned16(NextWord(&text));
  date->month = MonthOf(NextWord(&text));
  uint16_t year = 0;
  if (ReadNumber16(NextWord(&text), &year)) {
    date->year = static_cast<uint16_t>(year < 71 ? 2000 + year : 1900 + year);
  } else {
    date->year = 0;
  }
  std::string_view rest;
  date->hour = ReadUnsigned16(CutAt(text, ':', &rest));
  date->minute = ReadUnsigned16(CutAt(rest, ':', &rest));
  date->second = ReadUnsigned16(rest);
}

std::string FormatFtsDate(const MessageDate& date) {
  return TwoDigits(date.day) + " " + MonthName(date.month) + " " + TwoDigits(date.year % 100) +
         "  " + TwoDigits(date.hour) + ":" + TwoDigits(date.minute) + ":" + TwoDigits(date.second);
}

void ParseRfcDate(std::string_view text, MessageDate* date) {
  if (size_t comma = text.find(','); comma != std::string_view::npos) {
    text.remove_prefix(comma + 1);
  }
  date->day = ReadUnsigned16(NextWord(&text));
  date->month = MonthOf(NextWord(&text));
  date->year = ReadUnsigned16(NextWord(&text));
  const std::string_view time = NextWord(&text);
  std::string_view rest;
  date->hour = ReadUnsigned16(CutAt(time, ':', &rest));
  date->minute = ReadUnsigned16(CutAt(rest, ':', &rest));
  date->second = ReadUnsigned16(rest);
}

std::string FormatRfcDate(const MessageDate& date) {
  platform::LocalDateTime local;
  local.year = date.year;
  local.month = date.month;
  local.day = date.day;
  local.hour = date.hour;
  local.minute = date.minute;
  local.second = date.second;
  const int offset = platform::UtcOffsetMinutes(local);
  const int magnitude = std::abs(offset);
  return TwoDigits(date.day) + " " + MonthName(date.month) + " " + ZeroPad(date.year, 4) + " " +
         TwoDigits(date.hour) + ":" + TwoDigits(date.minute) + ":" + TwoDigits(date.second) +
         (offset < 0 ? " -" : " +") + TwoDigits(static_cast<uint32_t>(magnitude / 60)) +
         TwoDigits(static_cast<uint32_t>(magnitude % 60));
}

}  // namespace morvex
