#include "soup/soup_importer.h"

#include <string>
#include <vector>

#include "areas/area_list.h"
#include "config/config_file.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/run_end.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/system_error.h"
#include "soup/kept_file.h"
#include "soup/soup_format.h"
#include "support/exit_status.h"
#include "support/replace_file.h"
#include "support/shared_file.h"
#include "support/text.h"
#include "support/tokens.h"

namespace morvex {
namespace {

using soup_format::kLineBufferSize;

constexpr std::size_t kProgressWidth = 78;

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

// The lines of a text file, each without its line end (a longer line cut at
// kLineBufferSize). False after a read error, with the lines read before it.
bool ReadLines(SharedFile& file, std::vector<std::string>* lines) {
  while (!file.Eof()) {
    lines->push_back(file.ReadLine(kLineBufferSize));
    while (file.line_cut()) file.ReadLine(kLineBufferSize);
  }
  return file.error() == 0;
}

// Cuts a file to nothing; 0 or the error code.
int EmptyFile(const std::string& file_name) {
  platform::File file;
  int error = file.OpenForUpdate(file_name);
  if (error == 0) error = file.Truncate(0);
  if (int close_error = file.Close(); error == 0) error = close_error;
  return error;
}

// Deletes a file that is done with, or empties it when it cannot be deleted
// (a directory the run may not write into): a packet file left whole would
// be imported again. The error of the deletion when it had to be emptied,
// else 0; *emptied tells whether that worked.
int RemoveOrEmpty(const std::string& file_name, bool* emptied) {
  const int error = platform::RemoveFile(file_name);
  *emptied = error != 0 && EmptyFile(file_name) == 0;
  return error;
}

// After a file was imported: deleted when every message of it is in the
// area, else kept aside holding the messages not written, and reported.
// True when its AREAS line is done with.
bool DisposeOfImportedFile(const std::string& file_name, const FileImport& result) {
  if (result.not_written.empty()) {
    bool emptied = false;
    if (int error = RemoveOrEmpty(file_name, &emptied); error != 0) {
      ReportError(g.config_location,
                  MessageText(emptied ? kMsgSoupFileEmptied : kMsgSoupFileNotDeleted,
                              Params({file_name, FormatFileError(error)})));
    }
    return true;
  }
  const KeptFile kept = KeepFile(file_name, result.not_written);
  const std::string imported = IntToStr(result.imported);
  if (result.imported > 0 && kept.reduced) {
    ReportError(g.config_location,
                MessageText(kMsgSoupMessagesKept, Params({file_name, imported, kept.name})));
    return false;
  }
  ReportError(g.config_location,
              MessageText(kMsgSoupFileKept, Params({file_name, imported, kept.name})));
  if (!kept.reduced) {
    ReportError(g.config_location, MessageText(kMsgSoupKeptFileNotReduced,
                                               Params({kept.name, FormatFileError(kept.error)})));
  }
  return false;
}

class SoupImporter {
 public:
  explicit SoupImporter(const SoupImportOptions& options)
      : options_(options), stage_location_(MessageText(kMsgSoupImport)) {}

  void Run();

 private:
  void ImportAreasFile();
  // Deletes the AREAS file when `staying` is empty, else writes them into it
  // unless they are all it held.
  void UpdateAreasFile(const std::string& areas_name, const std::vector<std::string>& staying,
                       std::size_t lines_read);
  // True when the line is done with, false when it stays in AREAS.
  bool ImportAreasLine(const std::string& line);
  bool ImportMessageFile(Area& area, const std::string& file_name, char encoding,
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
  std::vector<std::string> lines;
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
    if (!ReadLines(areas, &lines)) {
      // The lines not read stay in the file, which is left as it is.
      read_to_end = false;
      ReportError(
          g.config_location,
          MessageText(kMsgCannotReadFile, Params({FormatFileError(areas.error()), areas_name})));
    }
  }
  std::vector<std::string> staying;
  std::size_t next = 0;
  try {
    for (; next < lines.size(); ++next) {
      CheckForTermination();
      if (!ImportAreasLine(lines[next])) staying.push_back(lines[next]);
    }
  } catch (const RunEnd&) {
    // The run ends here: the line that stopped it and those after it stay.
    staying.insert(staying.end(), lines.begin() + static_cast<std::ptrdiff_t>(next), lines.end());
    if (read_to_end) UpdateAreasFile(areas_name, staying, lines.size());
    throw;
  }
  if (read_to_end) UpdateAreasFile(areas_name, staying, lines.size());
  if (imported_ > 0) LogLine(MessageText(kMsgMessagesImported, IntToStr(imported_)));
}

void SoupImporter::UpdateAreasFile(const std::string& areas_name,
                                   const std::vector<std::string>& staying,
                                   std::size_t lines_read) {
  int error = 0;
  if (staying.empty()) {
    bool emptied = false;
    error = RemoveOrEmpty(areas_name, &emptied);
    if (emptied) error = 0;
  } else if (staying.size() < lines_read) {
    std::string text;
    for (const std::string& line : staying) text += line + '\n';
    error = ReplaceFile(areas_name, text);
  }
  if (error != 0) {
    ReportError(g.config_location, MessageText(kMsgSoupAreasNotRewritten,
                                               Params({areas_name, FormatFileError(error)})));
  }
}

bool SoupImporter::ImportAreasLine(const std::string& line) {
  AreasEntry entry = ParseAreasLine(line);
  if (entry.prefix.empty() && entry.area_name.empty() && entry.encoding.empty()) return true;
  const std::string file_name =
      options_.directory + entry.prefix + soup_format::kMessageFileExtension;
  if (!IsPlainFileName(entry.prefix) || platform::IsSymbolicLink(file_name)) {
    ReportError(g.config_location, MessageText(kMsgSoupPrefixNotPlainName,
                                               Params({entry.prefix, options_.directory})));
    return true;
  }
  const char letter = entry.encoding.empty() ? '\0' : entry.encoding[0];
  if (IsMailEncoding(letter)) {
    if (options_.mail_area.empty()) {
      ReportError(g.config_location, MessageText(kMsgSoupMailAreaMissing, file_name));
      return false;
    }
    entry.area_name = options_.mail_area;
  }
  if (entry.area_name.empty()) {
    ReportError(g.config_location, MessageText(kMsgSoupAreaNameMissing, file_name));
    return false;
  }
  if (!IsSupportedEncoding(letter)) {
    ReportError(MessageText(kMsgSoupFileOfArea, Params({file_name, entry.area_name})),
                MessageText(kMsgUnsupportedEncoding, Params({file_name, entry.encoding})));
    return false;
  }
  // An earlier run kept the file aside: the line stays for it.
  if (!platform::PathExists(file_name) && platform::PathExists(file_name + ".kept")) return false;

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
  const bool done = ImportMessageFile(*area, file_name, letter, entry.area_name);
  area->CloseBase();
  return done;
}

bool SoupImporter::ImportMessageFile(Area& area, const std::string& file_name, char encoding,
                                     const std::string& area_name) {
  FileImport result;
  {
    SharedFile file(file_name, kSharedRead);
    if (!file.is_open()) {
      ReportError(
          g.config_location,
          MessageText(kMsgCannotOpenSoupFile, Params({file_name, FormatFileError(file.error())})));
      return platform::IsNotFound(file.error());
    }
    result = ImportFile(area, file, encoding, area_name, options_.written_areas);
  }
  if (result.read_error != 0) {
    ReportError(
        g.config_location,
        MessageText(kMsgCannotReadFile, Params({FormatFileError(result.read_error), file_name})));
  }
  imported_ += result.imported;
  return DisposeOfImportedFile(file_name, result);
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

void ImportSoup(const SoupImportOptions& options) {
  SoupImporter importer(options);
  importer.Run();
}

}  // namespace morvex
