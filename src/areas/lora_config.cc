#include "areas/lora_config.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "areas/area_list.h"
#include "areas/foreign_config.h"
#include "areas/lora_format.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/program_dir.h"
#include "msgbase/message.h"
#include "msgbase/message_address.h"
#include "support/coding.h"
#include "support/shared_file.h"
#include "support/text.h"

namespace morvex {

namespace {

// Bytes read from one of the files; a field reaching beyond them reads as
// zero bytes, so a short or damaged file is never read past its end.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}

  std::size_t size() const { return data_.size(); }

  unsigned Byte(std::size_t offset) const {
    return offset < data_.size() ? static_cast<unsigned char>(data_[offset]) : 0;
  }
  unsigned Word(std::size_t offset) const {
    const uint8_t bytes[2] = {static_cast<uint8_t>(Byte(offset)),
                              static_cast<uint8_t>(Byte(offset + 1))};
    return DecodeFixed16(bytes);
  }

  // The text of a field, up to its first zero byte or its end.
  std::string Text(lora::TextField field) const {
    if (field.offset >= data_.size()) return std::string();
    const std::size_t width = std::min(field.width, data_.size() - field.offset);
    return BufferToStr(data_.data() + field.offset, width);
  }

 private:
  std::string_view data_;
};

// The text with its double quotes made single: it goes between quotes.
std::string Quotable(std::string text) {
  std::replace(text.begin(), text.end(), '"', '\'');
  return text;
}

// Reads up to `size` bytes into *buffer (fewer only at the end of the file);
// a read error is fatal.
void ReadUpTo(SharedFile& file, const std::string& name, std::size_t size, std::string* buffer) {
  buffer->assign(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    std::size_t count = 0;
    if (!file.Read(buffer->data() + got, size - got, &count)) {
      if (file.error() == kFileErrorEndOfFile) break;
      FatalError(g.config_location,
                 MessageText(kMsgCannotReadFile, Params({FormatFileError(file.error()), name})));
    }
    got += count;
  }
  buffer->resize(got);
}

// The address of entry `index` of the address table, or "." for none.
std::string TableAddress(const Bytes& config, unsigned index) {
  const std::size_t at = lora::kAddressTable + lora::kAddressEntrySize * index;
  if (at + lora::kAddressUsedSize > config.size()) return ".";
  FidoAddress address;
  address.zone = static_cast<uint16_t>(config.Word(at));
  address.net = static_cast<uint16_t>(config.Word(at + 2));
  address.node = static_cast<uint16_t>(config.Word(at + 4));
  address.point = static_cast<uint16_t>(config.Word(at + 6));
  if (address == FidoAddress{}) return ".";
  return FormatAddress(address);
}

// The AREADEF line of a message board; empty for a board that is skipped.
std::string BoardLine(const Bytes& board, const Bytes& config) {
  const unsigned flags = board.Byte(lora::kBoardFlags);
  const char* format_word = "FTS1";
  if ((flags & lora::kFlagSquish) != 0) {
    format_word = "Squish";
  } else if (board.Word(lora::kBoardPipNumber) != 0 || board.Byte(lora::kBoardHudsonNumber) != 0 ||
             board.Word(lora::kBoardGoldNumber) != 0) {
    return std::string();  // Pip, Hudson or Goldbase: no base Morvex reads
  }
  const std::string tag = TrimBlanks(board.Text(lora::kBoardEchoTag));
  const std::string path = TrimBlanks(board.Text(lora::kBoardPath));
  if (tag.empty() || path.empty()) return std::string();
  const char* kind_word = (flags & lora::kFlagEchomail) != 0  ? "Echo"
                          : (flags & lora::kFlagNetmail) != 0 ? "Net"
                                                              : "Local";
  return "AREADEF " + tag + " \"" + Quotable(board.Text(lora::kBoardName)) + "\" * " + kind_word +
         " " + format_word + " " + path + " " +
         TableAddress(config, board.Byte(lora::kBoardAddressIndex)) + " () \"" +
         Quotable(board.Text(lora::kBoardOrigin)) + "\"";
}

// The FILEAREA text of a file area record; empty for one that is skipped.
std::string FileAreaText(const Bytes& record) {
  const std::string tag = TrimBlanks(record.Text(lora::kFileAreaTag));
  const std::string path = TrimBlanks(record.Text(lora::kFileAreaPath));
  if (tag.empty() || path.empty()) return std::string();
  std::string list = TrimBlanks(record.Text(lora::kFileAreaList));
  if (list.empty()) list = path + (path.back() == '/' ? "" : "/") + "Files.BBS";
  return tag + " \"" + Quotable(record.Text(lora::kFileAreaName)) + "\" " + list + " " + path;
}

// Calls `handle` with every whole record of the file `name`; a file that
// cannot be opened is fatal with `heading`.
template <typename Handle>
void ReadRecords(const std::string& name, std::size_t record_size, const std::string& heading,
                 Handle handle) {
  SharedFile file(name, kSharedRead);
  if (!file.is_open()) {
    FatalError(heading,
               MessageText(kMsgCannotOpenFile, Params({FormatFileError(file.error()), name})));
  }
  const std::string prefix = MessageText(kMsgFileRecordPrefix, name);
  ScopedReportHeading record_heading;
  std::string record;
  for (int32_t number = 1;; ++number) {
    record_heading.Set(prefix + IntToStr(number));
    ReadUpTo(file, name, record_size, &record);
    if (record.size() < record_size) break;
    handle(Bytes(record));
  }
}

}  // namespace

void ReadLoraConfig(const std::string& directory) {
  std::string dir = InProgramDir(directory);
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const std::string config_name = dir + lora::kConfigFileName;
  std::string config_bytes;
  {
    SharedFile file(config_name, kSharedRead);
    if (!file.is_open()) {
      FatalError(
          MessageText(kMsgLoraConfiguration),
          MessageText(kMsgCannotOpenFile, Params({FormatFileError(file.error()), config_name})));
    }
    ReadUpTo(file, config_name, lora::kConfigReadSize, &config_bytes);
  }
  const Bytes config(config_bytes);
  const std::string system_path = config.Text(lora::kSystemPath);

  ReadRecords(system_path + lora::kMessageBoardFileName, lora::kMessageBoardSize,
              MessageText(kMsgLoraMessageBoards), [&config](const Bytes& board) {
                std::string line = BoardLine(board, config);
                if (!line.empty()) DefineForeignArea(line);
              });
  ReadRecords(system_path + lora::kFileAreaFileName, lora::kFileAreaSize,
              MessageText(kMsgLoraFileAreas), [](const Bytes& record) {
                std::string text = FileAreaText(record);
                if (!text.empty()) DefineForeignFileArea(text);
              });
}

}  // namespace morvex
