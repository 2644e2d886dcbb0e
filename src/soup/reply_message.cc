#include "soup/reply_message.h"

#include <algorithm>
#include <cstring>

#include "config/globals.h"
#include "msgbase/message_address.h"
#include "support/text.h"

namespace morvex {
namespace {

constexpr char kDefaultMsgIdDomain[] = "fidonet.org";

// A character of a Message-ID's parts (an RFC 5322 dot-atom).
bool IsMessageIdChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && std::strchr("!#$%&'*+-/=?^_`{|}~.", c) != nullptr;
}

std::string MessageIdPart(std::string_view text) {
  std::string part(text);
  std::replace_if(
      part.begin(), part.end(), [](char c) { return !IsMessageIdChar(c); }, '_');
  return part;
}

std::string WithoutBlanks(std::string text) {
  std::replace(text.begin(), text.end(), ' ', '_');
  return text;
}

const std::string& MsgIdDomain() {
  static const std::string fallback = kDefaultMsgIdDomain;
  const std::string& domain = g.settings.soup_msgid_domain;
  return domain.empty() ? fallback : domain;
}

std::string FromHeader(const Message& msg) {
  std::string from = msg.GetKludge("From:");
  if (!from.empty()) return from;
  const std::string& internet_address = g.settings.internet_address;
  if (!internet_address.empty()) {
    return internet_address + " (" + (msg.from.empty() ? g.program_id : msg.from) + ")";
  }
  return msg.from.empty() ? "(" + g.program_id + ")" : msg.from;
}

std::string ToHeader(const Message& msg) {
  std::string to = msg.GetKludge("To:");
  if (to.empty()) to = msg.GetKludge("X-To:");
  return to.empty() ? msg.to : to;
}

std::string KludgeOr(const Message& msg, std::string_view name, const std::string& otherwise) {
  std::string value = msg.GetKludge(name);
  return value.empty() ? otherwise : value;
}

// The Message-ID made from an MSGID kludge that begins with a FidoNet
// address; empty when it does not.
std::string MessageIdFromMsgId(std::string_view msgid) {
  const size_t blank = msgid.find(' ');
  const std::string_view address_part = msgid.substr(0, blank);
  const std::string_view serial =
      blank == std::string_view::npos ? std::string_view() : msgid.substr(blank + 1);
  const size_t at = address_part.find('@');
  const std::string_view fido = address_part.substr(0, at);
  if (fido.find(':') == std::string_view::npos || fido.find('/') == std::string_view::npos) {
    return std::string();
  }
  const std::string& domain = MsgIdDomain();
  const size_t dot = domain.find('.');
  const std::string_view default_network = std::string_view(domain).substr(0, dot);
  const std::string_view top =
      dot == std::string::npos ? std::string_view() : std::string_view(domain).substr(dot);
  std::string_view network =
      at == std::string_view::npos ? std::string_view() : address_part.substr(at + 1);
  if (network.empty()) network = default_network;

  FidoAddress address;
  ParseAddress(fido, &address);
  std::string id = "<";
  id += std::to_string(address.zone);
  id += '_';
  id += std::to_string(address.net);
  id += '/';
  id += std::to_string(address.node);
  id += '_';
  id += std::to_string(address.point);
  id += '_';
  id += MessageIdPart(TrimBlanks(serial));
  id += '@';
  id += MessageIdPart(network);
  id += top;
  id += '>';
  return id;
}

}  // namespace

void WriteHeaderLine(std::string_view name, std::string_view value, std::string* out) {
  if (value.empty()) return;
  out->append(name);
  out->push_back(' ');
  const size_t start = out->size();
  out->append(value);
  std::replace_if(
      out->begin() + static_cast<std::ptrdiff_t>(start), out->end(),
      [](char c) { return static_cast<unsigned char>(c) < 32; }, ' ');
  out->push_back('\n');
}

std::string GeneratedMessageId(const Message& msg) {
  if (std::string msgid = msg.GetKludge("MSGID:"); !msgid.empty()) {
    if (std::string id = MessageIdFromMsgId(msgid); !id.empty()) return id;
  }
  const std::string serial = HexLong(NextMsgIdSerial());
  const std::string program = WithoutBlanks(g.program_id);
  if (g.settings.internet_address.empty()) {
    return "<" + program + "." + serial + "@" + MsgIdDomain() + ">";
  }
  return "<" + program + "." + serial + "." + g.settings.internet_address + ">";
}

void FormatReplyMessage(const Message& msg, std::string_view area_name, bool news,
                        std::string* out) {
  WriteHeaderLine("From:", FromHeader(msg), out);
  WriteHeaderLine("To:", ToHeader(msg), out);
  WriteHeaderLine("Sender:", msg.GetKludge("Sender:"), out);
  if (news)
    WriteHeaderLine("Newsgroups:", KludgeOr(msg, "Newsgroups:", std::string(area_name)), out);
  WriteHeaderLine("Subject:", KludgeOr(msg, "Subject:", msg.subject), out);
  std::string date = msg.GetKludge("Date:");
  if (date.empty()) date = FormatRfcDate(msg.date_written);
  WriteHeaderLine("Date:", date, out);
  std::string message_id = msg.GetKludge("Message-ID:");
  if (message_id.empty() && news) message_id = GeneratedMessageId(msg);
  WriteHeaderLine("Message-ID:", message_id, out);
  WriteHeaderLine("X-Newsreader:", msg.GetKludge("X-Newsreader:"), out);
  WriteHeaderLine("Organization:", g.settings.soup_organization, out);
  WriteHeaderLine("MIME-Version:", msg.GetKludge("MIME-Version:"), out);
  WriteHeaderLine("Content-Type:", msg.GetKludge("Content-Type:"), out);
  WriteHeaderLine("Content-Transfer-Encoding:", msg.GetKludge("Content-Transfer-Encoding:"), out);
  out->push_back('\n');
  for (const std::string& line : msg.lines) {
    const size_t start = out->size();
    out->append(line);
    std::replace(out->begin() + static_cast<std::ptrdiff_t>(start), out->end(), '\r', '\n');
  }
}

}  // namespace morvex
