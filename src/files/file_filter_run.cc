/*
 * Runs the file filter stage. The previous known-files list is loaded and every filter's target is
 * opened with its header written. Each file area that some filter scans is then read once, its
 * entries split into all files and new files, and each filter is handed the set it selects.
 * Finally every filter writes its footer and closes its target, and the rebuilt known-files list
 * is saved. Per filter, StartFileFilter, ProcessFileArea and FinishFileFilter must run in that
 * order: the later steps use the open target, the current message and the counters kept in the
 * filter's run fields.
 */
#include "files/file_filter_run.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <utility>

#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/run_end.h"
#include "files/file_area_reading.h"
#include "files/file_entry_text.h"
#include "files/known_files.h"
#include "files/known_files_format.h"
#include "files/template_expansion.h"
#include "files/template_variables.h"
#include "msgbase/message.h"
#include "platform/system_error.h"
#include "support/shared_file.h"
#include "support/text.h"

namespace morvex {
namespace {

// List file lines are collected up to this many bytes before a write.
constexpr std::size_t kListWriteChunk = 65536;

// MAXANNPERMSG; a limit below 1 would post announcements without files.
int32_t MaxFilesPerMessage() { return std::max<int32_t>(g.settings.max_ann_per_msg, 1); }

bool Announces(const FileFilter& filter) { return filter.action == FileAction::kAnnounce; }

// Buffered LIST lines are written in one call; a write error is fatal, and the buffer is cleared
// only after a successful write.
void FlushListFile(FileFilter& filter) {
  if (filter.list_pending.empty()) return;
  if (int error = filter.list_file.Write(filter.list_pending.data(), filter.list_pending.size());
      error != 0) {
    FatalError(MessageText(kMsgFileFilterHeading, filter.name),
               MessageText(kMsgCannotWriteFile, Params({FormatFileError(error), filter.target})));
  }
  filter.list_pending.clear();
}

// A line of the text as it is: file names and descriptions come from
// uploaders, and a "{DefaultPath}" in them must reach readers as written.
void OutputLine(FileFilter& filter, std::string line) {
  // Announcement lines end with CR and go straight into the message; list lines end with LF and
  // are buffered, e.g. 65530 pending bytes plus a 10-byte line reach the 65536 chunk and trigger a
  // write.
  if (Announces(filter)) {
    line += '\r';
    filter.message->lines.push_back(std::move(line));
  } else {
    filter.list_pending += line;
    filter.list_pending += '\n';
    if (filter.list_pending.size() >= kListWriteChunk) FlushListFile(filter);
  }
}

// A line of HEADER or FOOTER, expanded.
void OutputTemplateLine(FileFilter& filter, std::string line) {
  // The expansion uses the global template variables, which RunFileFilters sets before any filter
  // is started.
  ExpandLine(line);
  OutputLine(filter, std::move(line));
}

// Only FROM, TO and SUBJECT that were given are copied; empty fields get their defaults when the
// message is posted.
void NewAnnouncement(FileFilter& filter) {
  filter.message = filter.target_area->NewMessage();
  if (filter.from) filter.message->from = *filter.from;
  if (filter.to) filter.message->to = *filter.to;
  if (filter.subject) filter.message->subject = *filter.subject;
  filter.in_message = 0;
}

void PostAnnouncement(FileFilter& filter) {
  // The count is raised before the check, so the first message keeps its subject and the second
  // gets " (2)". For example, "New files" becomes "New files (2)" after being cut to at most
  // kSubjectMax minus 4 characters.
  ++filter.message_count;
  Message& message = *filter.message;
  if (message.from.empty()) message.from = g.program_id;
  if (message.subject.empty()) message.subject = MessageText(kMsgNewFilesSubject);
  if (filter.message_count >= 2) {
    // Cut so that the number still fits the stored subject: the messages of
    // one announcement must not end up with the same subject.
    const std::string number = " (" + IntToStr(filter.message_count) + ")";
    message.subject = ShortString(message.subject, kSubjectMax - number.size()) + number;
  }
  if (message.to.empty()) message.to = MessageText(kMsgAddresseeAll);
  Area& area = *filter.target_area;
  area.FinishMessage(message);
  // A message that cannot be written ends the run, naming the base's last error, the target name
  // and the area path.
  if (!area.base->WriteMessage(message)) {
    FatalError(MessageText(kMsgFileAnnouncement),
               MessageText(kMsgCannotWriteIntoArea,
                           Params({area.base->LastError().ToString(), filter.target, area.path})));
  }
  NoteAreaWritten(area);
}

// Gives "> Description (TAG)", or "> (TAG)" for an area without description, followed by an empty
// line.
void OutputAreaHeading(FileFilter& filter, const FileArea& area) {
  std::string heading = "> ";
  if (!area.description.empty()) heading += area.description + ' ';
  heading += "(" + area.tag + ")";
  OutputLine(filter, heading);
  OutputLine(filter, "");
}

void OutputEntry(FileFilter& filter, const FileEntry& entry) {
  // The count is what ProcessFileArea compares with MAXANNPERMSG to decide when an announcement is
  // full.
  ++filter.in_message;
  std::string first = EntryLineStart(entry.name);
  if (g.settings.uppercase_fnames) first = UpperCase(first);
  // An entry with a zero size or zero time gets the missing-file text instead of its date and
  // size.
  if (entry.size != 0 && entry.time != 0) {
    first += DateAndSize(entry.time, entry.size);
  } else {
    first += MessageText(kMsgFileMissing);
  }
  std::vector<std::string> lines;
  AppendEntryLines(first, entry.description, INT_MAX, &lines);
  for (const std::string& line : lines) OutputLine(filter, line);
}

// A known-files list that could not be read whole, or held damaged lines:
// the files it would have named are announced again.
void ReportKnownFilesReading(const KnownFilesReading& reading, const std::string& file_name) {
  // A missing known-files file is not reported, as it counts as empty. Other read errors and
  // damaged lines are reported but do not end the run.
  if (reading.error != 0 && !platform::IsNotFound(reading.error)) {
    ReportError(
        MessageText(kMsgKnownFilesList),
        MessageText(kMsgCannotReadFile, Params({FormatFileError(reading.error), file_name})));
  }
  if (reading.damaged_lines != 0) {
    ReportError(MessageText(kMsgKnownFilesList),
                MessageText(kMsgKnownFilesDamagedLines,
                            Params({IntToStr(reading.damaged_lines), file_name})));
  }
}

// The filters that look at `area`, in configuration order.
std::vector<FileFilter*> FiltersOf(const FileArea& area) {
  std::vector<FileFilter*> filters;
  for (FileFilter* filter : *g.file_filter_list) {
    // A null result means the filter's area selection does not hold this area's tag.
    if (filter->areas.Find(area.tag) == nullptr) continue;
    filters.push_back(filter);
    if (g.settings.debug) LogLine(MessageText(kMsgFilterInUse, filter->name));
  }
  return filters;
}

struct StageCounts {
  int32_t total = 0;      // entries of the areas looked at
  int32_t new_total = 0;  // new files among them
  int32_t unread = 0;     // areas looked at whose list or directory could not be read
};

void RunFiltersOverArea(FileArea& area, const std::vector<FileFilter*>& filters,
                        const KnownFilesList& old_list, KnownFilesCollector& new_list,
                        StageCounts* counts) {
  // A null list means the area's list or directory could not be read. It is counted so that older
  // known-files records are kept at the end.
  FileList* list = ReadFileArea(area, g.config_location);
  if (list == nullptr) {
    ++counts->unread;
    return;
  }
  std::vector<const FileEntry*> all_files;
  std::vector<const FileEntry*> new_files;
  all_files.reserve(static_cast<std::size_t>(list->Count()));
  for (const FileEntry* entry : *list) {
    all_files.push_back(entry);
    // Only files with a non-zero size that the old list does not hold are new. Every entry, new or
    // not, goes into the new known-files list.
    if (entry->size != 0 && !IsKnownFile(old_list, *entry)) new_files.push_back(entry);
    new_list.Add(*entry);
  }
  if (g.settings.debug) {
    LogLine(MessageText(
        kMsgNewFilesAmongListed,
        Params({IntToStr(static_cast<int32_t>(new_files.size())), IntToStr(list->Count())})));
  }
  counts->new_total += static_cast<int32_t>(new_files.size());
  counts->total += list->Count();
  for (FileFilter* filter : filters) {
    // Each filter receives the vector for its SELECT; ProcessFileArea ignores an empty one.
    ProcessFileArea(*filter, filter->select == FileSelect::kAll ? all_files : new_files, area);
  }
  area.Close();
}

}  // namespace

// Counters are reset here. The ANNOUNCE area is looked up and opened, and its first message is
// created, so the header lands only in the first announcement. A LIST file is created or
// truncated.
void StartFileFilter(FileFilter& filter) {
  filter.files_total = 0;
  filter.message_count = 0;
  if (Announces(filter)) {
    Area* area = g.area_list->Find(filter.target);
    if (area == nullptr) {
      FatalError(MessageText(kMsgFileFilterHeading, filter.name),
                 MessageText(kMsgUnknownMessageArea, filter.target));
    }
    if (!area->OpenBase()) {
      FatalError(MessageText(kMsgFileFilterHeading, filter.name),
                 MessageText(kMsgCannotOpenArea, filter.target));
    }
    filter.target_area = area;
    NewAnnouncement(filter);
  } else {
    if (int error = filter.list_file.CreateTruncate(filter.target); error != 0) {
      FatalError(MessageText(kMsgFileFilterHeading, filter.name),
                 MessageText(kMsgCannotOpenFile, Params({FormatFileError(error), filter.target})));
    }
  }
  if (filter.header) {
    for (const std::string& line : *filter.header) OutputTemplateLine(filter, line);
  }
}

void ProcessFileArea(FileFilter& filter, const std::vector<const FileEntry*>& entries,
                     const FileArea& area) {
  // Returning early means an area without matching files gets no heading and leaves files_total
  // unchanged.
  if (entries.empty()) return;
  filter.files_total += static_cast<int32_t>(entries.size());
  const int32_t limit = MaxFilesPerMessage();
  // No heading is written up front when the current announcement is already full; the loop posts
  // it and writes the heading into the next one. For example, with a limit of 2 and 5 files, the
  // messages hold 2, 2 and 1 files, each under the heading.
  if (!Announces(filter) || filter.in_message < limit) OutputAreaHeading(filter, area);
  for (const FileEntry* entry : entries) {
    if (Announces(filter) && filter.in_message >= limit) {
      PostAnnouncement(filter);
      NewAnnouncement(filter);
      OutputAreaHeading(filter, area);
    }
    OutputEntry(filter, *entry);
  }
}

// The footer goes into the last, still unposted announcement, or at the end of the list buffer.
void FinishFileFilter(FileFilter& filter) {
  if (filter.footer) {
    for (const std::string& line : *filter.footer) OutputTemplateLine(filter, line);
  }
  if (Announces(filter)) {
    // An ANNOUNCE filter that received no files posts nothing, so its header and footer are
    // dropped with the message.
    if (filter.files_total != 0) PostAnnouncement(filter);
    filter.target_area->CloseBase();
    // Clearing the pointer keeps the destructor from closing the area a second time.
    filter.target_area = nullptr;
    filter.message.reset();
  } else {
    // The last buffered lines must be written before the close; a failing close is fatal.
    FlushListFile(filter);
    if (int error = filter.list_file.Close(); error != 0) {
      FatalError(MessageText(kMsgFileFilterHeading, filter.name),
                 MessageText(kMsgCannotWriteFile, Params({FormatFileError(error), filter.target})));
    }
  }
}

void RunFileFilters() {
  // With no filters the known-files file is neither read nor written.
  if (g.file_filter_list == nullptr || g.file_filter_list->Count() == 0) return;
  ScopedReportHeading heading;
  ShowProgress(MessageText(kMsgFileFilters));
  const std::string known_files_name = g.program_dir + kKnownFilesName;
  KnownFilesReading reading;
  std::unique_ptr<KnownFilesList> old_list = LoadKnownFiles(known_files_name, &reading);
  ReportKnownFilesReading(reading, known_files_name);
  const int32_t old_count = old_list->Count();
  if (g.settings.debug) LogLine(MessageText(kMsgKnownFilesCount, IntToStr(old_count)));
  KnownFilesCollector new_files;  // the new list, built as the areas are read
  ClearProgress();

  SetGlobalVariables();
  // All filters are started before any area is read, so every target is open and every header
  // written first.
  for (FileFilter* filter : *g.file_filter_list) StartFileFilter(*filter);

  StageCounts counts;
  for (FileArea* area : *g.file_area_list) {
    // Termination is checked once per area, before the area is read.
    CheckForTermination();
    const std::string area_heading = MessageText(kMsgFileArea, area->tag);
    heading.Set(area_heading);
    ShowProgress(area_heading);
    if (g.settings.debug) LogLine(area_heading);
    const std::vector<FileFilter*> filters = FiltersOf(*area);
    // Areas that no filter scans are not read, so their files drop out of the new known-files
    // list.
    if (filters.empty()) continue;
    RunFiltersOverArea(*area, filters, *old_list, new_files, &counts);
  }

  for (FileFilter* filter : *g.file_filter_list) FinishFileFilter(*filter);
  LogLine(MessageText(kMsgFilesListedNew,
                      Params({IntToStr(counts.total), IntToStr(counts.new_total)})));
  std::unique_ptr<KnownFilesList> new_list = new_files.Finish();
  const int32_t known_count = new_list->Count();
  // The entries counted and the records kept can differ when one name is listed in two areas,
  // since it is recorded once.
  if (counts.total != known_count) {
    LogLine("TotCnt   =" + IntToStr(counts.total));
    LogLine("NewKnown :" + IntToStr(known_count));
  }
  // The sum is taken in 64 bits so that two large 32-bit counts cannot overflow.
  if (g.settings.debug && int64_t{counts.new_total} + old_count > counts.total) {
    LogLine(MessageText(
        kMsgNewAndKnownExceedListed,
        Params({IntToStr(counts.new_total), IntToStr(old_count), IntToStr(counts.total)})));
  }
  ClearProgress();
  // When some area could not be read, older records are merged back in so that its files are not
  // taken for new next time.
  if (counts.unread != 0) new_list = WithOlderRecords(*new_list, *old_list);
  old_list.reset();
  // The list is saved only here, so any fatal error earlier leaves the previous list in place.
  SaveKnownFiles(*new_list, known_files_name);
}

}  // namespace morvex
