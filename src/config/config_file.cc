/*
 * Reads configuration lines through a 64 KiB buffer that Fill refills on demand. NextByte hands
 * out bytes and turns the end of the file, a character 26 or a read error into -1; it sets ended_
 * so that nothing more is read. ReadLine builds lines from NextByte and keeps error_ for the
 * caller.
 */
#include "config/config_file.h"

#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "support/text.h"

namespace morvex {
namespace {

constexpr int kCtrlZ = 26;

}  // namespace

int ConfigFile::Open(const std::string& name) {
  name_ = name;
  position_ = fill_ = 0;
  ended_ = false;
  error_ = file_.OpenForReading(name);
  if (error_ != 0) ended_ = true;
  return error_;
}

bool ConfigFile::Fill() {
  if (ended_) return false;
  if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
  std::size_t got = 0;
  int error = file_.Read(buffer_.get(), kBufferSize, &got);
  if (error != 0) error_ = error;
  position_ = 0;
  // On a read error the bytes got are discarded, so the buffer counts as empty and ended_ is set.
  fill_ = error != 0 ? 0 : got;
  if (fill_ == 0) ended_ = true;
  return fill_ > 0;
}

int ConfigFile::NextByte() {
  if (position_ >= fill_ && !Fill()) return -1;
  int c = static_cast<unsigned char>(buffer_[position_++]);
  if (c == kCtrlZ) {
    ended_ = true;
    // Emptying the buffer and setting ended_ makes every later NextByte return -1 without reading.
    position_ = fill_ = 0;
    return -1;
  }
  return c;
}

bool ConfigFile::ReadLine(std::string* line) {
  line->clear();
  line_cut_ = false;
  int c = NextByte();
  // Nothing is left before the end, so there is no line, even when the file closed with a line
  // end.
  if (c < 0) return false;
  while (c >= 0 && c != '\n' && c != '\r') {
    if (line->size() < kShortStringMax) {
      line->push_back(static_cast<char>(c));
    } else {
      line_cut_ = true;
    }
    c = NextByte();
  }
  if (c == '\r') {
    // A CR LF pair is one line end; a CR alone ends the line too.
    if (position_ >= fill_) Fill();
    if (position_ < fill_ && buffer_[position_] == '\n') ++position_;
  }
  // A read error in the middle of a line: the piece read is not a whole line.
  return error_ == 0;
}

bool IsKeywordLine(std::string_view line) {
  if (line.empty()) return false;
  const char first = UpperChar(line.front());
  return first >= 'A' && first <= 'Z';
}

void RejectBadLine(const ConfigFile& file, std::string_view line) {
  if (line.find('\0') != std::string_view::npos) {
    FatalError(g.config_location, MessageText(kMsgNulByteInLine));
  }
  if (file.line_cut()) FatalError(g.config_location, MessageText(kMsgLineTooLong));
}

}  // namespace morvex
