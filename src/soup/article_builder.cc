#include "soup/article_builder.h"

#include <algorithm>
#include <utility>

#include "config/message_catalog.h"
#include "soup/soup_format.h"
#include "support/text.h"

namespace morvex {

void BlankNulAndKludgeBytes(std::string* text) {
  for (char& c : *text) {
    if (c == '\0' || c == '\x01') c = ' ';
  }
}

ArticleBuilder::ArticleBuilder(std::unique_ptr<Message> message) : message_(std::move(message)) {}

void ArticleBuilder::AddHeaderLine(std::string_view line) {
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return;
  line.remove_prefix(start);
  const size_t blank = line.find(' ');
  std::string name = TrimBlanks(ShortString(line.substr(0, blank)));
  if (name.empty()) return;
  std::string_view value;
  if (blank != std::string_view::npos) value = line.substr(blank + 1);

  std::string kludge = ShortString(name + ' ');
  AppendShort(&kludge, value);
  BlankNulAndKludgeBytes(&kludge);
  BlankNulAndKludgeBytes(&name);
  auto [entry, added] = header_index_.try_emplace(UpperCase(name), headers_.size());
  if (!added) {
    headers_[entry->second].clear();
    entry->second = headers_.size();
  }
  headers_.push_back(std::move(kludge));
}

void ArticleBuilder::AddBodyPiece(std::string_view piece, bool line_ends) {
  const size_t old_size = pending_.size();
  pending_.append(piece);
  std::replace(pending_.begin() + static_cast<std::ptrdiff_t>(old_size), pending_.end(), '\0', ' ');
  std::replace(pending_.begin() + static_cast<std::ptrdiff_t>(old_size), pending_.end(), '\x01',
               ' ');
  // A full piece is stored only once more text follows it: the last piece of
  // a line gets the CR, also when it is 254 characters long.
  size_t stored = 0;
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
  Message& msg = *message_;
  for (std::string& header : headers_) {
    if (!header.empty()) msg.kludges.push_back(std::move(header));
  }
  headers_.clear();
  header_index_.clear();
  msg.DeleteKludge("Path:");

  std::string from = msg.GetKludge("From:");
  if (from.empty()) from = msg.GetKludge("Reply-To:");
  if (from.empty()) from = msg.GetKludge("Sender:");
  if (from.empty()) from = MessageText(64, msg.GetKludge("NNTP-Posting-Host:"));
  msg.from = ShortString(from);
  msg.to = msg.GetKludge("To:");
  if (msg.to.empty()) msg.to = MessageText(188);
  msg.subject = msg.GetKludge("Subject:");

  if (std::string id = msg.GetKludge("Message-ID:"); !id.empty()) {
    msg.SetKludge("MSGID:", id + ' ' + HexLong(NextMsgIdSerial()));
  }
  if (std::string date = msg.GetKludge("Date:"); !date.empty()) {
    ParseRfcDate(date, &msg.date_written);
  }
  msg.date_arrived = CurrentMessageDate();
  msg.attr = 0;
  msg.SetKludge("CHRS:", "LATIN-1");
  return std::move(message_);
}

}  // namespace morvex
