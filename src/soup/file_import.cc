#include "soup/file_import.h"

#include <memory>
#include <optional>
#include <string>

#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "platform/signals.h"
#include "platform/system_error.h"
#include "soup/article_builder.h"
#include "soup/packet_line_reader.h"
#include "soup/soup_format.h"
#include "support/coding.h"
#include "support/text.h"

namespace morvex {
namespace {

constexpr std::size_t kProgressWidth = 78;
constexpr int kCounterWidth = 9;
// The message counter is shown for every 16th message: a terminal write for
// each would cost more than importing the message.
constexpr int kProgressEvery = 16;
// The longest article count read: beyond, it is no count (a terabyte).
constexpr std::size_t kMaxCountDigits = 12;

// Writes the messages of one file into its area and keeps the counts and
// the stretches of the file not written.
class MessageWriter {
 public:
  MessageWriter(Area& area, std::string_view area_name, SortedStringCollection* written_areas)
      : area_(area),
        area_name_(area_name),
        written_areas_(written_areas),
        progress_text_(' ' +
                       ShortString(MessageText(kMsgImportingIntoArea, area_name), kProgressWidth)),
        no_addressee_(MessageText(kMsgArticleAddresseeAll)) {}

  // A new message stamped for the area, its number shown on the console,
  // for the message that begins at `offset`; null when a termination signal
  // is pending (the import stops there, the rest of the file not written).
  std::unique_ptr<ArticleBuilder> Begin(uint64_t offset) {
    if (platform::PendingTerminationSignal() != 0) {
      result_.interrupted = true;
      StopAt(offset);
      return nullptr;
    }
    ++count_;
    if (count_ % kProgressEvery == 1) {
      ShowProgress(PadLeft(IntToStr(count_), kCounterWidth) + progress_text_);
    }
    return std::make_unique<ArticleBuilder>(area_.NewMessage(), no_addressee_);
  }

  // Writes the message of the bytes [offset, end) of the file. False when
  // the disk is full: the import stops there, the rest of the file not
  // written.
  bool Write(ArticleBuilder& builder, uint64_t offset, uint64_t end) {
    std::unique_ptr<Message> message = builder.Finish();
    if (area_.base->WriteMessage(*message)) {
      ++result_.imported;
      if (written_areas_ != nullptr) written_areas_->Insert(area_name_);
      return true;
    }
    const BaseError error = area_.base->LastError();
    ReportError(g.config_location, MessageText(kMsgCannotWriteIntoArea,
                                               Params({error.ToString(), area_name_, area_.path})));
    ++result_.failed;
    if (platform::IsDiskFull(error.system_error())) {
      StopAt(offset);
      return false;
    }
    result_.not_written.push_back({offset, end - offset});
    return true;
  }

  // Reading stopped with the error `code` inside the message that begins at
  // `offset`.
  void ReadFailed(int code, uint64_t offset) {
    result_.read_error = code;
    StopAt(offset);
  }

  // The message that begins at `offset` and the rest of the file are not
  // imported.
  void StopAt(uint64_t offset) {
    result_.complete = false;
    result_.not_written.push_back({offset, FileRange::kToEnd});
  }

  int count() const { return count_; }
  FileImport& result() { return result_; }

 private:
  Area& area_;
  std::string area_name_;
  SortedStringCollection* written_areas_;
  std::string progress_text_;
  std::string no_addressee_;
  int count_ = 0;
  FileImport result_;
};

// The lines of a text message file, each message begun by a separator line.
class TextFileImport {
 public:
  TextFileImport(MessageWriter& writer, SharedFile& file, std::string_view separator,
                 bool counted)
      : writer_(writer), reader_(file), separator_(separator), counted_(counted) {}

  void Run() {
    if (!NextLine()) {
      if (reader_.error() != 0) writer_.ReadFailed(reader_.error(), 0);
      return;  // an empty file
    }
    if (!IsSeparator()) {
      ReportError(g.config_location, MessageText(kMsgSoupSeparatorMissing, separator_));
      writer_.result().malformed = true;
      writer_.StopAt(0);
      return;
    }
    for (;;) {
      // line_ is the separator line of the message that begins at line_start_.
      const uint64_t start = line_start_;
      const std::optional<uint64_t> count = counted_ ? ArticleCount() : std::nullopt;
      SkipRestOfLine();
      std::unique_ptr<ArticleBuilder> builder = writer_.Begin(start);
      if (builder == nullptr) return;
      const uint64_t article = reader_.position();
      const bool more = count.has_value() && reader_.LineBeginsAt(article + *count, separator_)
                            ? ReadCountedArticle(article + *count, *builder)
                            : ReadArticle(*builder);
      if (reader_.error() != 0) {
        writer_.ReadFailed(reader_.error(), start);
        return;
      }
      const uint64_t end = more ? line_start_ : reader_.position();
      if (!writer_.Write(*builder, start, end) || !more) return;
    }
  }

 private:
  bool NextLine() {
    line_start_ = reader_.position();
    return reader_.Next(&line_, &cut_);
  }

  bool IsSeparator() const { return line_.starts_with(separator_); }

  // Reads past the rest of a line the reader gave only in part.
  void SkipRestOfLine() {
    std::string_view rest;
    while (cut_ && reader_.Next(&rest, &cut_)) {
    }
  }

  // The count of the separator line_ ("#! rnews 1234"), when it has one.
  std::optional<uint64_t> ArticleCount() const {
    const std::string_view text = line_.substr(separator_.size());
    std::size_t digits = 0;
    uint64_t count = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
      count = count * 10 + static_cast<uint64_t>(text[digits] - '0');
      ++digits;
    }
    if (digits == 0 || digits > kMaxCountDigits) return std::nullopt;
    if (digits < text.size() && text[digits] != ' ' && text[digits] != '\t') return std::nullopt;
    return count;
  }

  // One line (in its pieces) of the message: a header line up to the first
  // empty line, then body lines.
  void TakeLine(ArticleBuilder& builder) {
    if (in_header_) {
      if (line_.empty()) {
        in_header_ = false;
      } else {
        builder.AddHeaderLine(line_);
        SkipRestOfLine();
      }
      return;
    }
    builder.AddBodyPiece(line_, !cut_);
    while (cut_ && reader_.Next(&line_, &cut_)) builder.AddBodyPiece(line_, !cut_);
  }

  // The lines up to the file offset `end`, where the file ends or another
  // separator line begins. True when a separator line (now in line_) starts
  // another message.
  bool ReadCountedArticle(uint64_t end, ArticleBuilder& builder) {
    in_header_ = true;
    while (reader_.position() < end && NextLine()) TakeLine(builder);
    return NextLine();
  }

  // The lines up to the next separator line or the end of the file. True
  // when a separator line (now in line_) starts another message.
  bool ReadArticle(ArticleBuilder& builder) {
    in_header_ = true;
    while (NextLine()) {
      if (IsSeparator()) return true;
      TakeLine(builder);
    }
    return false;
  }

  MessageWriter& writer_;
  PacketLineReader reader_;
  std::string_view separator_;
  bool counted_;
  std::string_view line_;
  bool cut_ = false;
  uint64_t line_start_ = 0;
  bool in_header_ = true;
};

// One message of a binary file: header lines up to the first empty line,
// then body lines; lines end in LF, CR LF or CR.
void BuildFromBytes(std::string_view bytes, ArticleBuilder& builder) {
  bool in_header = true;
  std::size_t position = 0;
  while (position < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", position);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(position, end - position);
    position = end + 1;
    if (end < bytes.size() && bytes[end] == '\r' && position < bytes.size() &&
        bytes[position] == '\n') {
      ++position;
    }
    if (in_header) {
      if (line.empty()) {
        in_header = false;
      } else {
        builder.AddHeaderLine(line);
      }
    } else {
      builder.AddBodyPiece(line, true);
    }
  }
}

// A message whose length (or the length field itself) runs past the end of
// the file at `position`: the file cannot be read any further.
void ReportLengthPastTheEnd(MessageWriter& writer, int64_t position, uint64_t length,
                            int64_t left) {
  ReportError(g.config_location,
              MessageText(kMsgSoupMessageBeyondFile,
                          Params({IntToStr(writer.count() + 1), std::to_string(length),
                                  std::to_string(left)})));
  writer.StopAt(static_cast<uint64_t>(position));
}

void ImportBinaryFile(MessageWriter& writer, SharedFile& file) {
  const int64_t size = file.Size();
  if (size < 0) {
    writer.ReadFailed(file.error(), 0);
    return;
  }
  int64_t position = 0;
  std::string bytes;
  while (position < size) {
    const int64_t left = size - position - static_cast<int64_t>(soup_format::kLengthSize);
    char length_bytes[soup_format::kLengthSize];
    if (left < 0) {
      ReportLengthPastTheEnd(writer, position, soup_format::kLengthSize, size - position);
      return;
    }
    if (!file.ReadExactAt(position, length_bytes, sizeof length_bytes)) {
      writer.ReadFailed(file.error(), static_cast<uint64_t>(position));
      return;
    }
    const uint32_t length = DecodeBigEndian32(length_bytes);
    if (length > left) {
      ReportLengthPastTheEnd(writer, position, length, left);
      return;
    }
    bytes.resize(length);
    if (length > 0 && !file.ReadExactAt(position + static_cast<int64_t>(sizeof length_bytes),
                                        bytes.data(), length)) {
      writer.ReadFailed(file.error(), static_cast<uint64_t>(position));
      return;
    }
    const int64_t end = position + static_cast<int64_t>(sizeof length_bytes) + length;
    std::unique_ptr<ArticleBuilder> builder = writer.Begin(static_cast<uint64_t>(position));
    if (builder == nullptr) return;
    BuildFromBytes(bytes, *builder);
    if (!writer.Write(*builder, static_cast<uint64_t>(position), static_cast<uint64_t>(end))) {
      return;
    }
    position = end;
  }
}

}  // namespace

FileImport ImportFile(Area& area, SharedFile& file, char encoding, std::string_view area_name,
                      SortedStringCollection* written_areas) {
  MessageWriter writer(area, area_name, written_areas);
  switch (encoding) {
    case soup_format::kEncodingRnews:
      TextFileImport(writer, file, soup_format::kRnewsSeparator, true).Run();
      break;
    case soup_format::kEncodingMailbox:
      TextFileImport(writer, file, soup_format::kMailboxSeparator, false).Run();
      break;
    case soup_format::kEncodingBinaryMail:
    case soup_format::kEncodingBinaryNews:
      ImportBinaryFile(writer, file);
      break;
    default:
      writer.StopAt(0);
      break;
  }
  return writer.result();
}

}  // namespace morvex
