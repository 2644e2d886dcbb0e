/*
 * Parses AREA and AREADEF definition lines into an Area, completes its origin text, and manages
 * the area's message base and the messages written into it. ParseDefinition reads the keyword, tag
 * and quoted description itself, hands the rest to ParseAreaLine or ParseAreaDefLine, then runs
 * CompleteOrigin; every error goes through Fail, which leaves valid false and error_code set.
 * Opening is counted: TryOpenBase creates and acquires a base only while open_count is zero,
 * OpenBase adds the reports, and CloseBase drops the base when the count returns to zero.
 * NewMessage, NewReply and FinishMessage fill messages from the parsed origin, address, default
 * attributes and kind.
 */
#include "areas/area.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/program_dir.h"
#include "msgbase/message_address.h"
#include "msgbase/message_reply.h"
#include "msgbase/msg_dir_base.h"
#include "msgbase/squish_base.h"
#include "support/shared_file.h"
#include "support/text.h"
#include "support/tokens.h"

namespace morvex {

namespace {

// The extension of a Squish base's origin file.
constexpr char kOriginFileExtension[] = ".sqo";
// The word an origin text may begin with, in this exact case.
constexpr std::string_view kOriginWord = "Origin:";

// The first line of the origin file `name`; empty when it cannot be opened
// or its first line is empty.
std::string ReadOriginFile(const std::string& name) {
  SharedFile file(name, kSharedRead);
  if (!file.is_open()) return std::string();
  // Only the first line of the file is used, read with kShortStringMax as its limit.
  return file.ReadLine(kShortStringMax);
}

const char* KindName(AreaKind kind) {
  switch (kind) {
    case AreaKind::kLocal:
      return "Local";
    case AreaKind::kEcho:
      return "EchoMail";
    case AreaKind::kNet:
      return "NetMail";
    case AreaKind::kNews:
      return "Newsgroup";
  }
  // Reached only for a value outside the four enumerators, such as an AreaKind cast from a stray
  // integer.
  return "";
}

// Every blank of `text` replaced by '_': a Message-ID may not hold blanks.
std::string WithoutBlanks(std::string text) {
  for (char& c : text) {
    if (c == ' ') c = '_';
  }
  return text;
}

// The words of an AREADEF line for the kinds and the formats.
struct KindWord {
  std::string_view word;
  AreaKind kind;
};
// Searched both ways: ParseAreaDefLine maps a word to a kind, and AreaKindWord maps a kind back to
// its word; a kind missing here would get an empty word.
constexpr KindWord kKindWords[] = {
    {"NET", AreaKind::kNet},
    {"ECHO", AreaKind::kEcho},
    {"LOCAL", AreaKind::kLocal},
    {"NEWS", AreaKind::kNews},
};
struct FormatWord {
  std::string_view word;
  BaseType format;
};
constexpr FormatWord kFormatWords[] = {
    {"SQUISH", BaseType::kSquish},
    {"FTS1", BaseType::kFts1},
};

}  // namespace

Area::~Area() = default;

// Returns false so that a parser can end with return Fail(code), leaving the fields read so far in
// place.
bool Area::Fail(uint16_t code) {
  valid = false;
  error_code = code;
  return false;
}

bool Area::ParseDefinition(std::string_view line) {
  // Cleared first so that a failing line cannot leave valid true from an earlier successful parse
  // of the same Area.
  valid = false;
  std::string rest(line);
  // Each NextToken call cuts the text before the next blank off rest, so the keyword and then the
  // tag are taken in turn, and rest keeps what follows.
  const std::string keyword = UpperCase(NextToken(&rest, ' '));
  tag = NextToken(&rest, ' ');
  if (rest.empty() || rest[0] != '"') return Fail(kMsgAreaDescriptionNotQuoted);
  rest.erase(0, 1);
  // The description runs up to the closing quote, so it may hold blanks; rest then starts after
  // that quote.
  description = NextToken(&rest, '"');
  // Any keyword other than AREADEF is read as an AREA line.
  const bool understood = keyword == "AREADEF" ? ParseAreaDefLine(rest) : ParseAreaLine(rest);
  if (!understood) return false;
  // Runs only after a successful parse, so the origin file lookup sees the final format and path.
  CompleteOrigin();
  if (g.settings.debug) LogDefinition();
  // Reset because an earlier failed parse of this Area may have left a code.
  error_code = 0;
  valid = true;
  return true;
}

// What follows the description of an AREA line: TT path [attributes].
bool Area::ParseAreaLine(std::string_view text) {
  std::string rest(text);
  const std::string type = UpperCase(NextToken(&rest, ' '));
  // The case is already folded, so "me" and "ME" both give a Squish echo area, and "FN" gives a
  // *.MSG netmail area.
  if (type.size() != 2) return Fail(kMsgAreaTypeNotTwoLetters);
  switch (type[0]) {
    case 'M':
      format = BaseType::kSquish;
      break;
    case 'F':
      format = BaseType::kFts1;
      break;
    default:
      return Fail(kMsgUnknownBaseFormat);
  }
  switch (type[1]) {
    case 'E':
      kind = AreaKind::kEcho;
      break;
    case 'N':
      kind = AreaKind::kNet;
      break;
    case 'L':
      kind = AreaKind::kLocal;
      break;
    default:
      return Fail(kMsgUnknownAreaKind);
  }
  path = InProgramDir(NextToken(&rest, ' '));
  // Everything after the path is read as attribute codes; an unknown code is reported but does not
  // fail the line.
  ReadAttributeCodes(rest, &default_attributes);
  return true;
}

// What follows the description of an AREADEF line:
// group kind format path address (attributes) ["origin"].
bool Area::ParseAreaDefLine(std::string_view text) {
  std::string rest(text);
  NextToken(&rest, ' ');  // the group
  const std::string kind_word = UpperCase(NextToken(&rest, ' '));
  // Linear search of the four kind words; the word was upper-cased first, so "echo" matches ECHO.
  const auto known_kind = std::find_if(std::begin(kKindWords), std::end(kKindWords),
                                       [&](const KindWord& k) { return k.word == kind_word; });
  if (known_kind == std::end(kKindWords)) return Fail(kMsgUnknownAreaKind);
  kind = known_kind->kind;
  const std::string format_word = UpperCase(NextToken(&rest, ' '));
  const auto known_format =
      std::find_if(std::begin(kFormatWords), std::end(kFormatWords),
                   [&](const FormatWord& f) { return f.word == format_word; });
  if (known_format == std::end(kFormatWords)) return Fail(kMsgUnknownBaseFormat);
  format = known_format->format;
  path = InProgramDir(NextToken(&rest, ' '));
  const std::string address_word = NextToken(&rest, ' ');
  // A "." keeps has_address false, so OriginAddress falls back to the main address.
  if (address_word != ".") {
    has_address = true;
    ParseAddress(address_word, &address);
  }
  // The attribute list is required even when empty, so "()" passes and a missing "(" fails the
  // line.
  if (rest.empty() || rest[0] != '(') return Fail(kMsgAttributesNotInParentheses);
  rest.erase(0, 1);
  ReadAttributeCodes(NextToken(&rest, ')'), &default_attributes);
  // The origin is optional; without an opening quote, whatever remains is ignored and origin keeps
  // its current value.
  if (!rest.empty() && rest[0] == '"') {
    rest.erase(0, 1);
    origin = NextToken(&rest, '"');
  }
  return true;
}

void Area::CompleteOrigin() {
  // Only a Squish area without origin text falls back to its file: the path /msg/gen reads
  // /msg/gen.sqo.
  if (format == BaseType::kSquish && origin.empty() && !path.empty()) {
    origin = ReadOriginFile(path + kOriginFileExtension);
  }
  std::string text = TrimBlanks(origin);
  // Only the exact case "Origin:" is removed: "  Origin: My BBS " becomes "My BBS".
  if (text.starts_with(kOriginWord)) text = TrimBlanks(text.substr(kOriginWord.size()));
  // An empty origin gets no address, so FinishMessage adds no origin line; a text already ending
  // in ")" is taken as carrying its address, and "My BBS" becomes "My BBS (" plus the formatted
  // address plus ")".
  if (!text.empty() && text.back() != ')') {
    AppendShort(&text, " (" + FormatAddress(OriginAddress()) + ")");
  }
  origin = text;
}

void Area::LogDefinition() const {
  LogLine(MessageText(kMsgAreaDefinedAt, g.config_location));
  LogLine(std::string(format == BaseType::kSquish ? " Squish, " : " *.msg, ") + KindName(kind));
  LogLine(MessageText(kMsgAreaPath, path));
  LogLine(MessageText(kMsgAreaTag, tag));
  LogLine(MessageText(kMsgAreaDescription, description));
  LogLine(MessageText(kMsgAreaOrigin, origin));
  LogLine(MessageText(kMsgAreaDefaultAttributes, AttributeText(default_attributes)));
  LogLine(has_address ? MessageText(kMsgAreaAddress, FormatAddress(address))
                      : MessageText(kMsgAreaMainAddress));
}

const FidoAddress& Area::OriginAddress() const {
  // Returns a reference into the global settings, so the main address is read at the time of each
  // call.
  return has_address ? address : g.settings.main_address;
}

std::string_view AreaKindWord(AreaKind kind) {
  for (const KindWord& k : kKindWords) {
    if (k.kind == kind) return k.word;
  }
  return {};
}

std::string_view BaseTypeWord(BaseType format) {
  for (const FormatWord& f : kFormatWords) {
    if (f.format == format) return f.word;
  }
  return {};
}

BaseError Area::TryOpenBase(bool read_only, bool* created) {
  *created = true;
  // Later openings only count up; their read_only is ignored, and the access of the first opening
  // stays.
  if (open_count > 0) {
    ++open_count;
    return BaseError();
  }
  BaseOptions options;
  options.lock_timeout_ms = g.settings.lock_timeout;
  options.program_id = g.program_id;
  // A base set right when it is opened (a Squish base after an interrupted
  // run) is reported once; the run goes on with it. A base opened only to
  // read is never set right.
  options.report = [this](const std::string& text) {
    ReportError(MessageText(kMsgMessageBaseOfArea, tag), text);
  };
  options.read_only = read_only;
  std::unique_ptr<MessageBase> opened;
  const BaseError error = format == BaseType::kSquish ? SquishBase::Create(path, options, &opened)
                                                      : MsgDirBase::Create(path, options, &opened);
  if (!error.ok()) {
    *created = false;
    return error;
  }
  // On failure, opened is destroyed on return and open_count stays 0, so the next call tries again
  // from the start.
  if (!opened->Acquire()) return opened->LastError();
  base = std::move(opened);
  open_count = 1;
  return BaseError();
}

void Area::OpenFailureText(const BaseError& error, bool created, std::string* heading,
                           std::string* text) const {
  *heading = MessageText(created ? kMsgMessageBaseOfArea : kMsgMessageAreaHeading, tag);
  *text = MessageText(kMsgCannotOpenBase, Params({path, error.ToString()}));
}

bool Area::OpenBase(bool read_only) {
  bool created = false;
  const BaseError error = TryOpenBase(read_only, &created);
  if (error.ok()) return true;
  std::string heading;
  std::string text;
  OpenFailureText(error, created, &heading, &text);
  // A creation failure goes to FatalError; an acquire failure is only reported, and the caller
  // gets false.
  if (!created) FatalError(heading, text);
  ReportError(heading, text);
  return false;
}

void Area::CloseBase() {
  // Calls made while the area is closed are ignored, which keeps the count from going negative.
  if (open_count <= 0) return;
  // Destroying the base is what releases it; there is no separate release call.
  if (--open_count == 0) base.reset();
}

void Area::StampMessage(Message& message) const {
  message.orig_addr = OriginAddress();
  // ORed in, so attribute bits the message already has are kept.
  message.attr |= default_attributes;
}

std::unique_ptr<Message> Area::NewMessage() const {
  auto message = std::make_unique<Message>();
  StampMessage(*message);
  return message;
}

std::unique_ptr<Message> Area::NewReply(const Message& message) const {
  std::unique_ptr<Message> reply = MakeReply(message);
  StampMessage(*reply);
  // Set after StampMessage so that an echo reply goes to no node, whatever MakeReply copied.
  if (kind == AreaKind::kEcho) reply->dest_addr = FidoAddress{};
  return reply;
}

void Area::FinishMessage(Message& message) const {
  if (!origin.empty()) {
    bool has_origin_line = false;
    for (const std::string& line : message.lines) {
      // Any body line holding " * " counts as an origin line already, so a line quoted from
      // another message also suppresses the added one.
      if (line.find(" * ") != std::string::npos) {
        has_origin_line = true;
        break;
      }
    }
    // The carriage returns set the origin apart as its own line at the end of the body.
    if (!has_origin_line) message.lines.push_back("\r * Origin: " + origin + "\r");
  }
  if (message.from.empty()) message.from = g.program_id;
  if (kind == AreaKind::kNews) {
    const std::string& internet_address = g.settings.internet_address;
    if (message.GetKludge("From:").empty()) {
      message.SetKludge("From:", internet_address + " (" + message.from + ")");
    }
    if (message.GetKludge("Date:").empty()) {
      message.SetKludge("Date:", FormatRfcDate(message.date_written));
    }
    if (message.GetKludge("Message-ID:").empty()) {
      // The ID is "<", the program id with blanks made '_', ".", the next serial in hex, ".", the
      // internet address and ">"; each call draws a new serial.
      message.SetKludge("Message-ID:", "<" + WithoutBlanks(g.program_id) + "." +
                                           HexLong(NextMsgIdSerial()) + "." + internet_address +
                                           ">");
    }
  }
  // A netmail message keeps no AREA: kludge, even when it came from an echo.
  if (kind == AreaKind::kNet) message.DeleteKludge("AREA:");
}

int32_t Area::ScanUserNumber() const {
  return format == BaseType::kSquish ? g.settings.squish_user_no : g.settings.fido_user_no;
}

std::string DefinitionErrorText(uint16_t code) { return MessageText(code); }

void ReadAttributeCodes(std::string_view text, uint32_t* attr) {
  // ParseAttributes ORs the known codes into *attr and returns the words it did not know; each one
  // gets its own report.
  for (const std::string& word : ParseAttributes(text, attr)) {
    ReportError(g.config_location, MessageText(kMsgUnknownAttribute, word));
  }
}

}  // namespace morvex
