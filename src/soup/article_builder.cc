/*
 * Builds a FidoNet message from a news article fed in as header lines and body pieces. Header
 * fields are kept as kludge lines in an open-addressed hash table with case-blind lookup, and a
 * later field of the same name replaces the earlier one. Body text is cut into stored pieces, the
 * last piece of each line ending in CR. Finish decodes the body, fills sender, addressee, subject
 * and dates, appends MSGID and CHRS kludges and hands the message over.
 */
#include "soup/article_builder.h"

#include <algorithm>
#include <utility>

#include "config/message_catalog.h"
#include "soup/fido_charset.h"
#include "soup/mime_text.h"
#include "soup/soup_format.h"
#include "support/text.h"

namespace morvex {

namespace {

constexpr std::size_t kNpos = std::string_view::npos;
// Room for the body lines of a usual article, taken at the first line.
constexpr std::size_t kFirstLines = 64;

// Byte 0 and byte 1, the mark that opens a FidoNet kludge line, become blanks, so text cannot end
// a string early or read as a kludge.
void BlankNulAndKludgeBytes(char* begin, char* end) {
  for (char* c = begin; c != end; ++c) {
    *c = static_cast<unsigned char>(*c) <= 1 ? ' ' : *c;  // branchless: vectorised
  }
}

// The FidoNet control line names, upper case, without their colon.
constexpr std::string_view kFidoControlNames[] = {
    "AREA",  "CHARSET", "CHRS",  "CODEPAGE", "EID",   "FLAGS",   "FMPT",  "INTL",
    "KWRD",  "MSGID",   "ORIGID", "PATH",    "PID",   "QUOTE%",  "REPLY", "REPLYADDR",
    "REPLYTO", "SEEN-BY", "SPLIT", "TID",    "TOPT",  "TZUTC",   "VIA",
};

// The length of the field name `line` begins with: printable ASCII
// characters other than ':', followed by ':'. 0 when it begins with none.
std::size_t FieldNameLength(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    // A colon at the very start also gives 0, so a field needs a name of at least one character.
    if (c == ':') return i;
    if (c < 33 || c > 126) return 0;
  }
  return 0;
}

// FNV-1a over the folded characters.
uint32_t NameHash(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (char c : name) {
    // Folding to upper case first gives "from:" and "From:" the same hash, which matches the
    // case-blind compare in FindHeader.
    hash ^= static_cast<unsigned char>(UpperChar(c));
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

bool IsFidoControlName(std::string_view name) {
  for (std::string_view control : kFidoControlNames) {
    if (control.size() == name.size() && CompareNoCase(control, name) == 0) return true;
  }
  return false;
}

void BlankNulAndKludgeBytes(std::string* text) {
  BlankNulAndKludgeBytes(text->data(), text->data() + text->size());
}

// The slot table starts with 32 entries and stays a power of two, because FindHeader and
// IndexHeader wrap with its size minus one as a mask; a slot holds a header index plus one, and 0
// marks it empty.
ArticleBuilder::ArticleBuilder(std::unique_ptr<Message> message, std::string no_addressee)
    : message_(std::move(message)), no_addressee_(std::move(no_addressee)), slots_(32, 0) {}

std::size_t ArticleBuilder::FindHeader(std::string_view name, uint32_t* hash) const {
  *hash = NameHash(name);
  const std::size_t mask = slots_.size() - 1;
  // Linear probing ends at the first empty slot; the name given must include the colon, as stored
  // names do.
  for (std::size_t slot = *hash & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    const std::size_t index = slots_[slot] - 1;
    const Header& header = headers_[index];
    if (header.hash == *hash && header.name_length == name.size() &&
        CompareNoCase(std::string_view(header.line).substr(0, header.name_length), name) == 0) {
      return index;
    }
  }
  return kNpos;
}

std::string_view ArticleBuilder::HeaderValue(std::string_view name) const {
  uint32_t hash = 0;
  const std::size_t index = FindHeader(name, &hash);
  if (index == kNpos) return {};
  const Header& header = headers_[index];
  return TrimBlanksView(std::string_view(header.line).substr(header.name_length));
}

void ArticleBuilder::IndexHeader(std::size_t index, std::size_t replaced) {
  if (replaced != kNpos) {
    // A replaced field keeps its place in headers_ with an empty line, which Finish skips and
    // rehashing leaves out.
    headers_[replaced].line.clear();
  } else if (2 * (headers_.size() + 1) > slots_.size()) {
    slots_.assign(2 * slots_.size(), 0);
    for (std::size_t i = 0; i < headers_.size(); ++i) {
      if (i != index && !headers_[i].line.empty()) IndexHeader(i, kNpos);
    }
  }
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = headers_[index].hash & mask;
  while (slots_[slot] != 0 && slots_[slot] - 1 != replaced) slot = (slot + 1) & mask;
  slots_[slot] = static_cast<uint32_t>(index + 1);
}

void ArticleBuilder::AddHeaderLine(std::string_view line) {
  if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
    // A continuation with no open field, at the start or after a dropped line, is ignored.
    if (!field_open_) return;
    std::string& field = headers_.back().line;
    const std::size_t old_size = field.size();
    field.append(line.substr(0, kShortStringMax - std::min(old_size, kShortStringMax)));
    BlankNulAndKludgeBytes(field.data() + old_size, field.data() + field.size());
    return;
  }
  field_open_ = false;
  const std::size_t name_length = FieldNameLength(line);
  // The name, its colon and the blank that follows it leave room for a value.
  if (name_length == 0 || name_length + 2 >= kShortStringMax) return;
  const std::string_view name = line.substr(0, name_length);
  // Fields named like FidoNet control lines are dropped, and so are their continuation lines.
  if (IsFidoControlName(name)) return;
  std::string_view value = line.substr(name_length + 1);
  value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));

  Header header;
  // Example: "Subject:   Hi" gives a name length of 7, the value "Hi" and the line "Subject: Hi";
  // name_length is stored as 8, counting the colon, and only bytes from index 9 on are blanked.
  header.name_length = name_length + 1;
  const std::size_t length = std::min(name_length + 2 + value.size(), kShortStringMax);
  header.line.reserve(length);
  header.line.append(line.substr(0, name_length + 1));
  header.line.push_back(' ');
  header.line.append(value.substr(0, length - header.line.size()));
  BlankNulAndKludgeBytes(header.line.data() + header.name_length + 1,
                         header.line.data() + header.line.size());
  // The lookup also computes the hash stored with the header; a match means this field replaces
  // the earlier one.
  const std::size_t replaced =
      FindHeader(std::string_view(header.line).substr(0, header.name_length), &header.hash);
  headers_.push_back(std::move(header));
  IndexHeader(headers_.size() - 1, replaced);
  field_open_ = true;
}

void ArticleBuilder::AddBodyPiece(std::string_view piece, bool line_ends) {
  if (message_->lines.empty()) message_->lines.reserve(kFirstLines);
  if (pending_.empty() && line_ends && piece.size() <= soup_format::kBodyPieceMax) {
    // The common case, a whole short line: one string, built in place.
    std::string line;
    line.reserve(piece.size() + 1);
    line.append(piece);
    line.push_back('\r');
    BlankNulAndKludgeBytes(line.data(), line.data() + piece.size());
    message_->lines.push_back(std::move(line));
    return;
  }
  const size_t old_size = pending_.size();
  pending_.append(piece);
  BlankNulAndKludgeBytes(pending_.data() + old_size, pending_.data() + pending_.size());
  // A full piece is stored only once more text follows it: the last piece of
  // a line gets the CR, also when it is 254 characters long.
  size_t stored = 0;
  // Example, with M as kBodyPieceMax: 2M+10 bytes ending a line store two M-byte pieces and then
  // 10 bytes plus CR; exactly 2M bytes store one piece, and the second gets the CR.
  while (pending_.size() - stored > soup_format::kBodyPieceMax) {
    message_->lines.emplace_back(pending_, stored, soup_format::kBodyPieceMax);
    stored += soup_format::kBodyPieceMax;
  }
  pending_.erase(0, stored);
  if (line_ends) {
    pending_ += '\r';
    message_->lines.push_back(std::move(pending_));
    pending_.clear();
  }
}

std::unique_ptr<Message> ArticleBuilder::Finish() {
  if (!pending_.empty()) AddBodyPiece({}, true);  // a line the file ended inside
  Message& msg = *message_;
  // The body is decoded first because decoding may rewrite the Content-Type and
  // Content-Transfer-Encoding fields before they become kludges, and the CHRS value it returns
  // selects the character set for the encoded words below.
  const std::string chrs = DecodeBody();

  std::string_view from = HeaderValue("From:");
  if (from.empty()) from = HeaderValue("Reply-To:");
  if (from.empty()) from = HeaderValue("Sender:");
  msg.from = from.empty() ? MessageText(kMsgUnknownSender, HeaderValue("NNTP-Posting-Host:"))
                          : std::string(from);
  msg.to = HeaderValue("To:");
  if (msg.to.empty()) {
    msg.to = no_addressee_.empty() ? MessageText(kMsgArticleAddresseeAll) : no_addressee_;
  }
  msg.subject = HeaderValue("Subject:");
  const std::string charset = IconvNameOfChrs(chrs);
  for (std::string* text : {&msg.from, &msg.to, &msg.subject}) DecodeHeaderWords(charset, text);
  // date_arrived takes date_written as it stands before the Date field is parsed into it.
  msg.date_arrived = msg.date_written;  // the message was made just now
  if (const std::string_view date = HeaderValue("Date:"); !date.empty()) {
    ParseRfcDate(date, &msg.date_written);
  }
  msg.attr = 0;

  // The kludges: the header fields, then an MSGID made from the Message-ID
  // and the character set (no field has the name of either).
  std::string msgid;
  if (const std::string_view id = HeaderValue("Message-ID:"); !id.empty()) {
    msgid = ShortString("MSGID: " + std::string(id) + ' ' + HexLong(NextMsgIdSerial()));
  }
  msg.kludges.reserve(msg.kludges.size() + headers_.size() + 2);
  for (Header& header : headers_) {
    if (!header.line.empty()) msg.kludges.push_back(std::move(header.line));
  }
  headers_.clear();
  if (!msgid.empty()) msg.kludges.push_back(std::move(msgid));
  msg.kludges.push_back("CHRS: " + chrs);
  return std::move(message_);
}

void ArticleBuilder::SetHeaderValue(std::string_view name, std::string_view value) {
  uint32_t hash = 0;
  const std::size_t index = FindHeader(name, &hash);
  if (index == kNpos) return;
  Header& header = headers_[index];
  // The name and its colon stay; the new value is cut so the line fits kShortStringMax.
  header.line.resize(header.name_length);
  header.line += ' ';
  header.line.append(value.substr(0, kShortStringMax - std::min(header.line.size(), kShortStringMax)));
}

std::string ArticleBuilder::BodyText() const {
  std::string text;
  for (const std::string& line : message_->lines) text += line;
  // A line cut into pieces has a CR only on its last piece, so joining the pieces rebuilds each
  // line with one newline.
  std::replace(text.begin(), text.end(), '\r', '\n');
  return text;
}

void ArticleBuilder::ReplaceBody(std::string_view text) {
  message_->lines.clear();
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // For "a\r\nb" the lines "a" and "b" are added; text ending in a newline adds no empty last
    // line.
    if (line.ends_with('\r')) line.remove_suffix(1);
    AddBodyPiece(line, true);
    if (end == kNpos) break;
    text.remove_prefix(end + 1);
  }
}

std::string ArticleBuilder::DecodeBody() {
  const ContentType type = ParseContentType(HeaderValue("Content-Type:"));
  const bool plain_text = type.media_type.empty() || type.media_type == "text/plain";
  // Without a charset parameter the body is taken as LATIN-1; ChrsOfMimeCharset gives an empty
  // string for a set without a FidoNet name.
  std::string chrs = type.charset.empty() ? "LATIN-1 2" : ChrsOfMimeCharset(type.charset);
  if (!plain_text) return chrs.empty() ? "LATIN-1 2" : chrs;

  const std::string_view encoding = HeaderValue("Content-Transfer-Encoding:");
  const bool quoted_printable = CompareNoCase(encoding, "quoted-printable") == 0;
  if (quoted_printable || CompareNoCase(encoding, "base64") == 0) {
    const std::string text = BodyText();
    ReplaceBody(quoted_printable ? DecodeQuotedPrintable(text) : DecodeBase64(text));
    SetHeaderValue("Content-Transfer-Encoding:", "8bit");
  }
  if (!chrs.empty()) return chrs;
  // A character set without a FidoNet name: the body in UTF-8, when iconv
  // knows the character set and the text is valid in it.
  std::string utf8;
  // When the conversion fails, the unconverted body stays and is marked LATIN-1.
  if (!CachedConverter(type.charset, "UTF-8").Convert(BodyText(), &utf8)) return "LATIN-1 2";
  ReplaceBody(utf8);
  std::string content_type(HeaderValue("Content-Type:"));
  if (const std::size_t at = content_type.rfind(type.charset); at != std::string::npos) {
    content_type.replace(at, type.charset.size(), "UTF-8");
    SetHeaderValue("Content-Type:", content_type);
  }
  return "UTF-8 4";
}

void ArticleBuilder::DecodeHeaderWords(const std::string& charset, std::string* text) {
  // Only text holding "=?" can contain encoded words; when decoding fails, the text stays as it
  // was.
  if (text->find("=?") == std::string::npos) return;
  std::string decoded;
  if (!DecodeEncodedWords(*text, charset, &decoded)) return;
  BlankNulAndKludgeBytes(&decoded);
  *text = std::move(decoded);
}

}  // namespace morvex
