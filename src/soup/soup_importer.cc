#include "soup/soup_importer.h"

#include <memory>
#include <string>
#include <vector>

#include "areas/area_list.h"
#include "config/config_file.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/run_end.h"
#include "platform/file_system.h"
#include "platform/signals.h"
#include "platform/system_error.h"
#include "soup/article_builder.h"
#include "soup/packet_line_reader.h"
#include "soup/soup_format.h"
#include "support/coding.h"
#include "support/collection.h"
#include "support/text.h"
#include "support/tokens.h"

namespace morvex {
namespace {

using soup_format::kLineBufferSize;

constexpr std::size_t kProgressWidth = 78;
constexpr int kCounterWidth = 9;
// The message counter is shown for every 16th message: a terminal write for
// each would cost more than importing the message.
constexpr int kProgressEvery = 16;
// How many NAME.keptN names are tried before a file is left where it is.
constexpr int kMaxKeptNames = 999;

// What a line of the AREAS file says.
struct AreasEntry {
  std::string prefix;
  std::string area_name;
  std::string encoding;
};

AreasEntry ParseAreasLine(std::string line) {
  AreasEntry entry;
  entry.prefix = NextBufferToken(&line, '\t');
  entry.area_name = NextBufferToken(&line, '\t');
  entry.encoding = NextBufferToken(&line, '\t');
  return entry;
}

bool IsMailEncoding(char letter) {
  return letter == soup_format::kEncodingMailbox || letter == soup_format::kEncodingBinaryMail;
}

bool IsSupportedEncoding(char letter) {
  return letter == soup_format::kEncodingRnews || letter == soup_format::kEncodingMailbox ||
         letter == soup_format::kEncodingBinaryMail || letter == soup_format::kEncodingBinaryNews;
}

// A prefix names a file of the import directory itself: no directory
// separator (of either system), no "..", not empty.
bool IsPlainFileName(std::string_view prefix) {
  return !prefix.empty() && prefix.find('/') == std::string_view::npos &&
         prefix.find('\\') == std::string_view::npos && prefix.find("..") == std::string_view::npos;
}

// Reads past the rest of a line ReadLine returned only in part.
void SkipRestOfLine(SharedFile& file) {
  while (file.line_cut()) file.ReadLine(kLineBufferSize);
}

bool IsSeparator(std::string_view line, std::string_view separator) {
  return line.starts_with(separator);
}

// Writes the messages of one file into its area and keeps the counts.
class MessageWriter {
 public:
  MessageWriter(Area& area, std::string_view area_name, SortedStringCollection* written_areas)
      : area_(area),
        area_name_(area_name),
        written_areas_(written_areas),
        progress_text_(' ' +
                       ShortString(MessageText(kMsgImportingIntoArea, area_name), kProgressWidth)),
        no_addressee_(MessageText(kMsgArticleAddresseeAll)) {}

  // A new message stamped for the area, its number shown on the console;
  // null when a termination signal is pending (the import stops there).
  std::unique_ptr<ArticleBuilder> Begin() {
    if (platform::PendingTerminationSignal() != 0) {
      result_.interrupted = true;
      result_.complete = false;
      return nullptr;
    }
    ++count_;
    if (count_ % kProgressEvery == 1) {
      ShowProgress(PadLeft(IntToStr(count_), kCounterWidth) + progress_text_);
    }
    return std::make_unique<ArticleBuilder>(area_.NewMessage(), no_addressee_);
  }

  void Write(ArticleBuilder& builder) {
    std::unique_ptr<Message> message = builder.Finish();
    if (area_.base->WriteMessage(*message)) {
      ++result_.imported;
      if (written_areas_ != nullptr) written_areas_->Insert(area_name_);
    } else {
      ReportError(g.config_location,
                  MessageText(kMsgCannotWriteIntoArea, Params({area_.base->LastError().ToString(),
                                                               area_name_, area_.path})));
      ++result_.failed;
    }
  }

  void ReadFailed(int error) {
    result_.read_error = error;
    result_.complete = false;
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

// Reads past the rest of a line the reader gave only in part.
void SkipRestOfLine(PacketLineReader& reader, bool cut) {
  std::string_view rest;
  while (cut && reader.Next(&rest, &cut)) {
  }
}

// Header lines up to the first empty line; then, unless a separator or the
// end of the file came first, the body lines up to the next separator. True
// when a separator line (now read) starts another message.
bool ReadTextArticle(PacketLineReader& reader, std::string_view separator,
                     ArticleBuilder& builder) {
  bool in_header = true;
  std::string_view piece;
  bool cut = false;
  while (reader.Next(&piece, &cut)) {
    if (IsSeparator(piece, separator)) {
      SkipRestOfLine(reader, cut);
      return true;
    }
    if (in_header) {
      if (piece.empty()) {
        in_header = false;
      } else {
        builder.AddHeaderLine(piece);
        SkipRestOfLine(reader, cut);
      }
      continue;
    }
    builder.AddBodyPiece(piece, !cut);
    while (cut && reader.Next(&piece, &cut)) builder.AddBodyPiece(piece, !cut);
  }
  return false;
}

void ImportTextFile(MessageWriter& writer, SharedFile& file, std::string_view separator) {
  PacketLineReader reader(file);
  std::string_view first;
  bool cut = false;
  if (reader.Next(&first, &cut)) {
    if (!IsSeparator(first, separator)) {
      FatalError(g.config_location, MessageText(kMsgSoupSeparatorMissing, separator));
    }
    SkipRestOfLine(reader, cut);
    bool more = true;
    while (more) {
      std::unique_ptr<ArticleBuilder> builder = writer.Begin();
      if (builder == nullptr) return;
      more = ReadTextArticle(reader, separator, *builder);
      writer.Write(*builder);
    }
  }
  if (reader.error() != 0) writer.ReadFailed(reader.error());
}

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
// the file: the file cannot be read any further.
void ReportLengthPastTheEnd(MessageWriter& writer, uint64_t length, int64_t left) {
  ReportError(g.config_location,
              MessageText(kMsgSoupMessageBeyondFile,
                          Params({IntToStr(writer.count() + 1), std::to_string(length),
                                  std::to_string(left)})));
  writer.result().complete = false;
}

void ImportBinaryFile(MessageWriter& writer, SharedFile& file) {
  const int64_t size = file.Size();
  if (size < 0) {
    writer.ReadFailed(file.error());
    return;
  }
  int64_t position = 0;
  std::string bytes;
  while (position < size) {
    const int64_t left = size - position - static_cast<int64_t>(soup_format::kLengthSize);
    char length_bytes[soup_format::kLengthSize];
    if (left < 0) {
      ReportLengthPastTheEnd(writer, soup_format::kLengthSize, size - position);
      return;
    }
    if (!file.ReadExactAt(position, length_bytes, sizeof length_bytes)) {
      writer.ReadFailed(file.error());
      return;
    }
    const uint32_t length = DecodeBigEndian32(length_bytes);
    if (length > left) {
      ReportLengthPastTheEnd(writer, length, left);
      return;
    }
    bytes.resize(length);
    if (length > 0 && !file.ReadExactAt(position + static_cast<int64_t>(sizeof length_bytes),
                                        bytes.data(), length)) {
      writer.ReadFailed(file.error());
      return;
    }
    position += static_cast<int64_t>(sizeof length_bytes) + length;
    std::unique_ptr<ArticleBuilder> builder = writer.Begin();
    if (builder == nullptr) return;
    BuildFromBytes(bytes, *builder);
    writer.Write(*builder);
  }
}

// The name a partly imported file is renamed to: NAME.kept, NAME.kept2, ...
// (the first that does not exist); empty when all are taken.
std::string KeptName(const std::string& file_name) {
  for (int n = 1; n <= kMaxKeptNames; ++n) {
    std::string name = file_name + ".kept";
    if (n > 1) name += IntToStr(n);
    if (!platform::PathExists(name) && !platform::IsSymbolicLink(name)) return name;
  }
  return std::string();
}

// After a file was imported: deleted when every message of it is in the
// area, else renamed aside and reported.
void DisposeOfImportedFile(const std::string& file_name, const FileImport& result) {
  if (result.complete && result.failed == 0) {
    platform::RemoveFile(file_name);
    return;
  }
  std::string kept = KeptName(file_name);
  if (kept.empty() || platform::RenameFile(file_name, kept) != 0) kept = file_name;
  ReportError(g.config_location,
              MessageText(kMsgSoupFileKept, Params({file_name, IntToStr(result.imported), kept})));
}

class SoupImporter {
 public:
  explicit SoupImporter(const SoupImportOptions& options)
      : options_(options), stage_location_(MessageText(kMsgSoupImport)) {}

  void Run();

 private:
  void ImportAreasFile();
  void ImportAreasLine(const std::string& line);
  void ImportMessageFile(Area& area, const std::string& file_name, char encoding,
                         const std::string& area_name);
  void ShowErrorsFile();

  const SoupImportOptions& options_;
  std::string stage_location_;
  int imported_ = 0;
};

void SoupImporter::Run() {
  {
    ScopedReportHeading heading(stage_location_);
    ImportAreasFile();
  }
  ClearProgress();
  ShowErrorsFile();
}

void SoupImporter::ImportAreasFile() {
  const std::string areas_name = options_.directory + soup_format::kAreasFile;
  bool read_to_end = true;
  {
    SharedFile areas(areas_name, kSharedRead);
    if (!areas.is_open()) {
      if (!platform::IsNotFound(areas.error())) {
        ReportError(g.config_location,
                    MessageText(kMsgCannotOpenSoupFile,
                                Params({areas_name, FormatFileError(areas.error())})));
      }
      return;
    }
    while (!areas.Eof()) {
      CheckForTermination();
      std::string line = areas.ReadLine(kLineBufferSize);
      SkipRestOfLine(areas);
      ImportAreasLine(line);
    }
    if (areas.error() != 0) {
      read_to_end = false;
      ReportError(
          g.config_location,
          MessageText(kMsgCannotReadFile, Params({FormatFileError(areas.error()), areas_name})));
    }
  }
  // An AREAS file that could not be read to its end keeps the lines not read.
  if (read_to_end) platform::RemoveFile(areas_name);
  if (imported_ > 0) LogLine(MessageText(kMsgMessagesImported, IntToStr(imported_)));
}

void SoupImporter::ImportAreasLine(const std::string& line) {
  AreasEntry entry = ParseAreasLine(line);
  const char letter = entry.encoding.empty() ? '\0' : entry.encoding[0];
  if (IsMailEncoding(letter)) entry.area_name = options_.mail_area;
  if (entry.area_name.empty()) return;

  const std::string file_name =
      options_.directory + entry.prefix + soup_format::kMessageFileExtension;
  if (!IsPlainFileName(entry.prefix) || platform::IsSymbolicLink(file_name)) {
    ReportError(g.config_location, MessageText(kMsgSoupPrefixNotPlainName,
                                               Params({entry.prefix, options_.directory})));
    return;
  }
  if (!IsSupportedEncoding(letter)) {
    ReportError(MessageText(kMsgSoupFileOfArea, Params({file_name, entry.area_name})),
                MessageText(kMsgUnsupportedEncoding, Params({file_name, entry.encoding})));
    return;
  }

  Area* area = options_.areas->Find(entry.area_name);
  if (area == nullptr) {
    FatalError(g.config_location, MessageText(kMsgUnknownMessageArea, entry.area_name));
  }
  const std::string importing = MessageText(kMsgImportingIntoArea, entry.area_name);
  ShowProgress(ShortString(importing, kProgressWidth));
  if (options_.debug) LogLine(TrimBlanks(importing));
  if (!area->OpenBase()) {
    FatalError(g.config_location, MessageText(kMsgCannotOpenArea, entry.area_name));
  }
  ScopedReportHeading heading(
      MessageText(kMsgSoupFileOfArea, Params({file_name, entry.area_name})));
  ImportMessageFile(*area, file_name, letter, entry.area_name);
  area->CloseBase();
}

void SoupImporter::ImportMessageFile(Area& area, const std::string& file_name, char encoding,
                                     const std::string& area_name) {
  FileImport result;
  {
    SharedFile file(file_name, kSharedRead);
    if (!file.is_open()) {
      ReportError(
          g.config_location,
          MessageText(kMsgCannotOpenSoupFile, Params({file_name, FormatFileError(file.error())})));
      return;
    }
    result = ImportFile(area, file, encoding, area_name, options_.written_areas);
  }
  if (result.read_error != 0) {
    ReportError(
        g.config_location,
        MessageText(kMsgCannotReadFile, Params({FormatFileError(result.read_error), file_name})));
  }
  imported_ += result.imported;
  DisposeOfImportedFile(file_name, result);
}

void SoupImporter::ShowErrorsFile() {
  const std::string errors_name = options_.directory + soup_format::kErrorsFile;
  bool read_to_end = false;
  {
    ConfigFile errors;
    if (errors.Open(errors_name) != 0) return;
    const std::string before = MessageText(kMsgSoupErrorsBegin);
    ConsoleLine(before);
    LogLine(before);
    std::string line;
    while (errors.ReadLine(&line)) {
      ConsoleLine(line);
      LogLine(line);
    }
    read_to_end = errors.error() == 0;
  }
  if (read_to_end) platform::RemoveFile(errors_name);
  const std::string after = MessageText(kMsgSoupErrorsEnd);
  ConsoleLine(after);
  LogLine(after);
}

}  // namespace

FileImport ImportFile(Area& area, SharedFile& file, char encoding, std::string_view area_name,
                      SortedStringCollection* written_areas) {
  MessageWriter writer(area, area_name, written_areas);
  switch (encoding) {
    case soup_format::kEncodingRnews:
      ImportTextFile(writer, file, soup_format::kRnewsSeparator);
      break;
    case soup_format::kEncodingMailbox:
      ImportTextFile(writer, file, soup_format::kMailboxSeparator);
      break;
    case soup_format::kEncodingBinaryMail:
    case soup_format::kEncodingBinaryNews:
      ImportBinaryFile(writer, file);
      break;
    default:
      writer.result().complete = false;
      break;
  }
  return writer.result();
}

void ImportSoup(const SoupImportOptions& options) {
  SoupImporter importer(options);
  importer.Run();
}

}  // namespace morvex
