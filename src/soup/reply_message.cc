/*
 * Builds the Internet form of a local message for a SOUP reply packet. FormatReplyMessage picks
 * each header value from a kludge or a fallback through the small helpers (FromHeader, ToHeader,
 * KludgeOr, GeneratedMessageId). It converts that value from the message's character set to UTF-8,
 * turns it into RFC 2047 encoded words when it is not ASCII, and writes it with WriteHeaderLine.
 * The body lines follow, converted the same way. The Message-ID domain, Internet address, program
 * id and organization all come from the globals in g.
 */
#include "soup/reply_message.h"

#include <algorithm>
#include <cstring>

#include "config/globals.h"
#include "msgbase/message_address.h"
#include "soup/fido_charset.h"
#include "soup/mime_text.h"
#include "support/text.h"

namespace morvex {
namespace {

constexpr char kDefaultMsgIdDomain[] = "fidonet.org";
const std::string kUtf8 = "UTF-8";
// The character set of the configuration's texts.
const std::string kConfigCharset = "CP850";

// A character of a Message-ID's parts (an RFC 5322 dot-atom).
bool IsMessageIdChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // Without the NUL test, strchr would find the string's own terminator and accept '\0' as a valid
  // character.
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
  // The fallback is static so that the returned reference stays valid after the call.
  static const std::string fallback = kDefaultMsgIdDomain;
  const std::string& domain = g.settings.soup_msgid_domain;
  return domain.empty() ? fallback : domain;
}

std::string FromHeader(const Message& msg) {
  std::string from = msg.GetKludge("From:");
  if (!from.empty()) return from;
  const std::string& internet_address = g.settings.internet_address;
  if (!internet_address.empty()) {
    // With an Internet address the header reads "address (name)", for example "user@host (Jörg)".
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
  // With no blank, substr(0, npos) keeps the whole kludge as the address part and the serial stays
  // empty.
  const size_t blank = msgid.find(' ');
  const std::string_view address_part = msgid.substr(0, blank);
  const std::string_view serial =
      blank == std::string_view::npos ? std::string_view() : msgid.substr(blank + 1);
  const size_t at = address_part.find('@');
  const std::string_view fido = address_part.substr(0, at);
  // Only the part before '@' is tested, and it must hold both ':' and '/'; "abc123 1a2b" therefore
  // gives an empty result and the caller falls back.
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
  // The serial is trimmed, and every character a dot-atom may not hold becomes '_', so the
  // identifier stays one token.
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
  // Only the bytes after the name and blank are scanned, so the name itself is never altered.
  const size_t start = out->size();
  out->append(value);
  std::replace_if(
      out->begin() + static_cast<std::ptrdiff_t>(start), out->end(),
      [](char c) { return static_cast<unsigned char>(c) < 32; }, ' ');
  out->push_back('\n');
}

std::string GeneratedMessageId(const Message& msg) {
  // A usable MSGID is tried first; a serial is drawn only when it gives no identifier.
  if (std::string msgid = msg.GetKludge("MSGID:"); !msgid.empty()) {
    if (std::string id = MessageIdFromMsgId(msgid); !id.empty()) return id;
  }
  const std::string serial = HexLong(NextMsgIdSerial());
  const std::string program = WithoutBlanks(g.program_id);
  if (g.settings.internet_address.empty()) {
    return "<" + program + "." + serial + "@" + MsgIdDomain() + ">";
  }
  // With an Internet address the address follows a dot instead of "@domain", since it already
  // holds its own '@'.
  return "<" + program + "." + serial + "." + g.settings.internet_address + ">";
}

void FormatReplyMessage(const Message& msg, std::string_view area_name, bool news,
                        std::string* out) {
  // Every text goes out in UTF-8: the message's from its CHRS kludge, the
  // configuration's from code page 850.
  std::string charset = msg.GetKludge("CHRS:");
  if (charset.empty()) charset = msg.GetKludge("CHARSET:");
  const std::string source = IconvNameOfChrs(charset);
  // Every conversion goes through this one lambda, so the body and the header values use the same
  // conversion.
  const auto to_utf8 = [](const std::string& from, std::string_view text) {
    return SingleByteToUtf8(from, text);
  };
  const auto header = [&](std::string_view name, std::string_view value) {
    // An empty value stays empty through both conversions, so WriteHeaderLine leaves its line out.
    WriteHeaderLine(name, EncodeHeaderValue(to_utf8(source, value)), out);
  };
  header("From:", FromHeader(msg));
  header("To:", ToHeader(msg));
  header("Sender:", msg.GetKludge("Sender:"));
  if (news) header("Newsgroups:", KludgeOr(msg, "Newsgroups:", std::string(area_name)));
  header("Subject:", KludgeOr(msg, "Subject:", msg.subject));
  std::string date = msg.GetKludge("Date:");
  if (date.empty()) date = FormatRfcDate(msg.date_written);
  header("Date:", date);
  std::string message_id = msg.GetKludge("Message-ID:");
  // Mail without a Message-ID kludge gets no Message-ID line at all, and no MSGID serial is used.
  if (message_id.empty() && news) message_id = GeneratedMessageId(msg);
  header("Message-ID:", message_id);
  header("X-Newsreader:", msg.GetKludge("X-Newsreader:"));
  WriteHeaderLine("Organization:",
                  EncodeHeaderValue(to_utf8(kConfigCharset, g.settings.soup_organization)), out);
  const std::string content_type = msg.GetKludge("Content-Type:");
  // The MIME kludges pass through only when the declared charset matches UTF-8 regardless of case;
  // each of them is still left out when empty.
  if (CompareNoCase(ParseContentType(content_type).charset, kUtf8) == 0) {
    header("MIME-Version:", msg.GetKludge("MIME-Version:"));
    header("Content-Type:", content_type);
    header("Content-Transfer-Encoding:", msg.GetKludge("Content-Transfer-Encoding:"));
  } else {
    WriteHeaderLine("MIME-Version:", "1.0", out);
    WriteHeaderLine("Content-Type:", "text/plain; charset=UTF-8", out);
    WriteHeaderLine("Content-Transfer-Encoding:", "8bit", out);
  }
  // The empty line ends the header block.
  out->push_back('\n');
  const std::size_t body = out->size();
  // AppendUtf8 adds no separator between lines.
  for (const std::string& line : msg.lines) AppendUtf8(source, line, out);
  // The scan starts after the header, so only body bytes change: each CR there becomes LF, and
  // lines ended by CR come out ended by LF.
  std::replace(out->begin() + static_cast<std::ptrdiff_t>(body), out->end(), '\r', '\n');
}

}  // namespace morvex
