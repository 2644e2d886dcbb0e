/*
 * Writes the SOUP reply packets. SoupExporter runs the news stage, reading group names from the
 * newsrc file, and then the mail stage for the SOUPEMAIL area; each stage has its own PacketFile.
 * ExportArea opens an area's base, and AreaExport walks the messages, formats each exportable one
 * with FormatReplyMessage and appends it as a length-prefixed record. A message is marked sent
 * only after its record is written. Closing a PacketFile deletes it when empty or lists it in
 * REPLIES through AddReplyEntry, which appends a line only when the prefix is not yet there.
 */
#include "soup/soup_exporter.h"

#include <cstdint>
#include <memory>
#include <string>

#include "areas/area.h"
#include "areas/area_list.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/program_dir.h"
#include "config/run_end.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/system_error.h"
#include "soup/reply_message.h"
#include "soup/soup_format.h"
#include "support/coding.h"
#include "support/text.h"
#include "support/tokens.h"

namespace morvex {
namespace {

constexpr std::size_t kProgressWidth = 78;
constexpr int kProgressEvery = 64;
constexpr int kIndexWidth = 6;
constexpr uint32_t kAllAttributes = 0xFFFFFFFF;
// A REPLIES file larger than this is not a REPLIES file.
constexpr uint64_t kMaxRepliesSize = 16 * 1024 * 1024;

// The area SOUPEMAIL, whose messages are mail; every other area is news.
bool IsMailArea(std::string_view name) {
  // The comparison ignores case; an empty SOUPEMAIL matches no area, so every area is news.
  return !g.settings.soup_email.empty() && UpperCase(name) == UpperCase(g.settings.soup_email);
}

bool IsExportable(int64_t attributes) {
  // A negative value means the attributes could not be read, and such a message is skipped.
  // Otherwise the local bit must be set and the sent bit clear.
  return attributes >= 0 && (attributes & (kAttrLocal | kAttrSent)) == kAttrLocal;
}

// Appends a record at the end of the packet file in one write: its first 4
// bytes are filled with the big-endian length of the rest, the message. On
// failure the file is cut back to its old end and the error code returned.
int AppendToPacket(SharedFile& packet, std::string* record) {
  // The current size is where the record goes, and also the point to cut back to.
  const int64_t end = packet.Size();
  if (end < 0) return packet.error();
  // The length excludes the prefix: with a 4-byte prefix, a 104-byte record stores 100.
  EncodeBigEndian32(record->data(),
                    static_cast<uint32_t>(record->size() - soup_format::kLengthSize));
  if (packet.WriteAt(end, record->data(), record->size())) return 0;
  const int error = packet.error();
  // The cut is attempted only when the seek succeeds, so no partial record stays behind it. The
  // write error is returned either way.
  if (packet.Seek(end)) packet.Truncate();
  return error;
}

// Exports the messages of one open area.
class AreaExport {
 public:
  AreaExport(Area& area, std::string_view area_name, bool news)
      : area_(area), area_name_(area_name), news_(news) {}

  // True when at least one message was exported.
  bool Run(SharedFile& packet, int* exported) {
    bool any = false;
    const int32_t count = area_.base->Count();
    // Message indexes run from 1 to Count inclusive.
    for (int32_t index = 1; index <= count; ++index) {
      CheckForTermination();
      // Progress is shown only on every 64th index, right-aligned in six columns.
      if (index % kProgressEvery == 0) ShowProgress(PadLeft(IntToStr(index), kIndexWidth));
      if (!IsExportable(area_.base->ChangeAttributes(index, kAllAttributes, 0))) continue;
      ExportMessage(packet, index);
      any = true;
      ++*exported;
    }
    return any;
  }

 private:
  void ExportMessage(SharedFile& packet, int32_t index) {
    std::unique_ptr<Message> message = area_.base->ReadMessage(index);
    // An unreadable message is reported with its index, the base's last error and the area's path.
    if (message == nullptr) {
      FatalError(
          g.config_location,
          MessageText(kMsgCannotReadMessage,
                      Params({IntToStr(index), area_.base->LastError().ToString(), area_.path})));
    }
    // kLengthSize zero bytes are reserved at the front for AppendToPacket to fill with the length.
    std::string record(soup_format::kLengthSize, '\0');
    FormatReplyMessage(*message, area_name_, news_, &record);
    if (int error = AppendToPacket(packet, &record); error != 0) {
      FatalError(g.config_location,
                 MessageText(kMsgCannotWriteSoupMessage, FormatFileError(error)));
    }
    // Setting the sent bit comes after the write. When it fails, only an error is reported, and
    // the message stays exportable on a later run.
    if (area_.base->ChangeAttributes(index, kAllAttributes, kAttrSent) < 0) {
      ReportError(g.config_location,
                  MessageText(kMsgBaseReportsError,
                              Params({area_.path, area_.base->LastError().ToString()})));
    }
  }

  Area& area_;
  std::string area_name_;
  bool news_;
};

// The lines of REPLIES whose first field is `prefix`.
bool RepliesListPrefix(const std::string& replies, std::string_view prefix) {
  // Only the first tab-separated field of each line is compared, upper-cased on both sides.
  const std::string wanted = UpperCase(prefix);
  std::size_t position = 0;
  while (position < replies.size()) {
    // A CR LF pair gives an empty line between the two ends. Its empty first field matches only an
    // empty prefix.
    std::size_t end = replies.find_first_of("\r\n", position);
    if (end == std::string::npos) end = replies.size();
    std::string line = replies.substr(position, end - position);
    position = end + 1;
    if (UpperCase(NextBufferToken(&line, '\t')) == wanted) return true;
  }
  return false;
}

// A packet file: opened (created when missing) for this run alone, and when
// the stage is done with it, deleted if empty or listed in REPLIES.
class PacketFile {
 public:
  PacketFile(std::string_view prefix, ReplyKind kind)
      : prefix_(prefix),
        kind_(kind),
        name_(g.settings.soup_export_path + std::string(prefix) +
              soup_format::kMessageFileExtension),
        file_(std::make_unique<SharedFile>(name_, kSharedExclusive)) {}

  // False, after the report, when the file cannot be opened.
  bool Open() {
    if (file_->is_open()) return true;
    ReportError(MessageText(kMsgSoupExport),
                MessageText(kMsgCannotOpenFile, Params({FormatFileError(file_->error()), name_})));
    return false;
  }

  SharedFile& file() { return *file_; }

  void Close() {
    // The size is taken before the file is closed. A failed Size (negative) is not zero, so such a
    // file is listed rather than deleted.
    const int64_t size = file_->Size();
    // Resetting the pointer closes the file before it is removed or listed.
    file_.reset();
    if (size == 0) {
      platform::RemoveFile(name_);
    } else {
      // Listed also when this run added nothing: a file an earlier run could
      // not list would otherwise never be sent.
      AddReplyEntry(prefix_, kind_);
    }
  }

 private:
  std::string prefix_;
  ReplyKind kind_;
  std::string name_;
  std::unique_ptr<SharedFile> file_;
};

class SoupExporter {
 public:
  void Run() {
    if (g.settings.debug) LogLine(MessageText(kMsgSoupExport));
    // Mail is skipped when the news stage ends early, that is, when the newsrc file or the news
    // packet cannot be opened.
    if (ExportNews()) ExportMail();
    if (exported_ != 0) LogLine(MessageText(kMsgMessagesExported, IntToStr(exported_)));
    ClearProgress();
  }

 private:
  // False when the stage must end.
  bool ExportNews() {
    const std::string& newsrc_setting = g.settings.soup_newsrc_file;
    // Without a newsrc setting, news is skipped and the mail stage still runs.
    if (newsrc_setting.empty()) return true;
    const std::string newsrc_name = InProgramDir(newsrc_setting);
    SharedFile newsrc(newsrc_name, kSharedRead);
    if (!newsrc.is_open()) {
      ReportError(
          MessageText(kMsgSoupExport),
          MessageText(kMsgCannotOpenFile, Params({FormatFileError(newsrc.error()), newsrc_name})));
      return false;
    }
    PacketFile packet(soup_format::kNewsPrefix, ReplyKind::kNews);
    if (!packet.Open()) return false;
    while (!newsrc.Eof()) {
      std::string line = newsrc.ReadLine(soup_format::kLineBufferSize);
      while (newsrc.line_cut()) newsrc.ReadLine(soup_format::kLineBufferSize);
      // The group name is the text before the first colon; a line without a colon is skipped.
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      const std::string name = TrimBlanks(std::string_view(line).substr(0, colon));
      // The mail area is left for the mail stage, so it never goes into the news packet.
      if (name.empty() || IsMailArea(name)) continue;
      ExportArea(packet.file(), name, &exported_);
    }
    // A read error is reported, but the packet is still closed and the mail stage still runs.
    if (newsrc.error() != 0) {
      ReportError(
          MessageText(kMsgSoupExport),
          MessageText(kMsgCannotReadFile, Params({FormatFileError(newsrc.error()), newsrc_name})));
    }
    packet.Close();
    return true;
  }

  void ExportMail() {
    const std::string& mail_area = g.settings.soup_email;
    if (mail_area.empty()) return;
    PacketFile packet(soup_format::kMailPrefix, ReplyKind::kMail);
    if (!packet.Open()) return;
    ExportArea(packet.file(), mail_area, &exported_);
    packet.Close();
  }

  int exported_ = 0;
};

}  // namespace

bool ExportArea(SharedFile& packet, std::string_view area_name, int* exported) {
  const std::string heading = MessageText(kMsgSoupExportOfArea, area_name);
  // The heading stays in effect for reports made while this area is exported.
  ScopedReportHeading report_heading(TrimBlanks(heading));
  if (g.settings.debug) LogLine(TrimBlanks(heading));
  ShowProgress(ShortString(heading, kProgressWidth));

  bool any = false;
  Area* area = g.area_list->Find(area_name);
  if (area == nullptr) {
    ReportError(g.config_location, MessageText(kMsgUnknownExportArea, area_name));
  } else if (!area->OpenBase()) {
    ReportError(g.config_location, MessageText(kMsgCannotOpenArea, area_name));
  } else {
    // The news form is chosen per area, and the base is closed only when it was opened.
    any = AreaExport(*area, area_name, !IsMailArea(area_name)).Run(packet, exported);
    area->CloseBase();
  }
  return any;
}

void AddReplyEntry(std::string_view prefix, ReplyKind kind) {
  const std::string name = g.settings.soup_export_path + soup_format::kRepliesFile;
  std::string replies;
  uint64_t size = 0;
  // REPLIES is read whole, up to kMaxRepliesSize; a missing file counts as an empty list.
  int error = platform::ReadWholeFile(name, kMaxRepliesSize, &replies, &size);
  if (error != 0 && !platform::IsNotFound(error)) {
    ReportError(MessageText(kMsgSoupExport),
                MessageText(kMsgCannotOpenFile, Params({FormatFileError(error), name})));
    return;
  }
  // A prefix already listed is not added a second time.
  if (RepliesListPrefix(replies, prefix)) return;

  std::string line;
  // When the file ends without a line end, an LF goes first so that the new entry starts on its
  // own line.
  if (!replies.empty() && replies.back() != '\n' && replies.back() != '\r') line = "\n";
  line += prefix;
  line += kind == ReplyKind::kNews ? soup_format::kNewsReplyLine : soup_format::kMailReplyLine;
  line += '\n';
  platform::File file;
  error = file.OpenAppend(name);
  // Each step runs only when the one before it succeeded, and the first error is reported.
  if (error == 0) error = file.Write(line.data(), line.size());
  if (error == 0) error = file.Close();
  if (error != 0) {
    ReportError(MessageText(kMsgSoupExport),
                MessageText(kMsgCannotOpenFile, Params({FormatFileError(error), name})));
  }
}

void ExportSoup() {
  SoupExporter exporter;
  exporter.Run();
}

}  // namespace morvex
