/*
 * Parses one file filter block of the configuration into a FileFilter and adds it to the program's
 * filter list. ParseFileFilter hands a new filter to a BlockParser, which reads lines up to
 * ENDFILTER and dispatches each keyword line through a table of names and member handlers. The
 * handlers fill the filter and end the run with FatalError on a repeat, an unknown word or a
 * missing value. After the block, the required ACTION and SELECT are checked. The same table feeds
 * FileFilterKeywords, so the names it returns match what the parser accepts.
 */
#include "files/file_filter.h"

#include <string_view>
#include <vector>

#include "config/config_file.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/program_dir.h"
#include "config/run_end.h"
#include "support/shared_file.h"
#include "support/text.h"
#include "support/tokens.h"

namespace morvex {
namespace {

constexpr std::string_view kEndKeyword = "ENDFILTER";
constexpr std::string_view kListWord = "LIST";
constexpr std::string_view kAnnounceWord = "ANNOUNCE";
constexpr std::string_view kNewWord = "NEW";
constexpr std::string_view kAllWord = "ALL";

// Holds the caller's line counter by reference, so after the block the counter stands at the
// ENDFILTER line and the configuration reader continues from there.
class BlockParser {
 public:
  // The prefix, built once from the filter and file names, gets each line's number appended for
  // the report heading.
  BlockParser(ConfigFile& file, int& line_number, const std::string& file_name, FileFilter* filter)
      : file_(file),
        line_number_(line_number),
        prefix_(MessageText(kMsgFilterLinePrefix, Params({filter->name, file_name}))),
        filter_(filter) {}

  // Reads up to ENDFILTER; false when the file ended first. The lines are
  // named in the report heading until the parser goes.
  bool ReadBlock() {
    // A file that ends right after the BEGINFILEFILTER line is reported
    // under the filter's name too.
    heading_.Set(prefix_ + IntToStr(line_number_));
    std::string text;
    while (file_.ReadLine(&text)) {
      // Counted before the heading is set, so reports name the line just read.
      ++line_number_;
      heading_.Set(prefix_ + IntToStr(line_number_));
      const std::string line = TrimBlanks(text);
      // Lines that IsKeywordLine does not accept are passed over before any other check.
      if (!IsKeywordLine(line)) continue;
      RejectBadLine(file_, line);
      std::string word;
      std::string argument;
      // The first word is the keyword, compared upper-cased so case does not matter; the rest goes
      // to the handler as its argument.
      NextToken(line, ' ', &word, &argument);
      const std::string keyword = UpperCase(word);
      if (keyword == kEndKeyword) return true;
      Handle(keyword, argument);
    }
    if (file_.error() != 0) {
      // A read error is placed on the line after the last one read, the line that could not be
      // read.
      heading_.Set(prefix_ + IntToStr(line_number_ + 1));
      EndRunUnexpected(
          MessageText(kMsgCannotReadFile, Params({FormatFileError(file_.error()), file_.name()})));
    }
    // Reached when the file ends cleanly before ENDFILTER; ParseFileFilter turns this into a fatal
    // report.
    return false;
  }

  // The keywords of a block besides ENDFILTER, and what each does.
  using Handler = void (BlockParser::*)(const std::string& keyword, const std::string& argument);
  struct Keyword {
    std::string_view name;
    Handler handle;
  };
  static const std::vector<Keyword>& Keywords();

 private:
  // Linear search over the nine table entries; ENDFILTER never gets here, and any other word not
  // in the table ends the run.
  void Handle(const std::string& keyword, const std::string& argument) {
    for (const Keyword& entry : Keywords()) {
      if (entry.name == keyword) {
        (this->*entry.handle)(keyword, argument);
        return;
      }
    }
    FatalError(g.config_location, MessageText(kMsgUnknownFileFilterKeyword, keyword));
  }

  void Scan(const std::string&, const std::string& argument) {
    // SCAN must select at least one area; UNSCAN below has no such check.
    if (!AddSelectedAreas(*g.file_area_list, argument, filter_->areas)) {
      FatalError(g.config_location, MessageText(kMsgScanSelectsNoArea, argument));
    }
  }
  void Unscan(const std::string&, const std::string& argument) {
    RemoveSelectedAreas(*g.file_area_list, argument, filter_->areas);
  }
  void Header(const std::string&, const std::string&) {
    // A second HEADER ends the run instead of replacing the first; FOOTER works the same way.
    if (filter_->header) FatalError(g.config_location, MessageText(kMsgHeaderTwice));
    ReadText(&filter_->header);
  }
  void Footer(const std::string&, const std::string&) {
    if (filter_->footer) FatalError(g.config_location, MessageText(kMsgFooterTwice));
    ReadText(&filter_->footer);
  }
  void From(const std::string& keyword, const std::string& argument) {
    SetOnce(&filter_->from, keyword, argument);
  }
  void To(const std::string& keyword, const std::string& argument) {
    SetOnce(&filter_->to, keyword, argument);
  }
  void Subject(const std::string& keyword, const std::string& argument) {
    SetOnce(&filter_->subject, keyword, argument);
  }

  // HEADER and FOOTER: the rest of the keyword line is ignored.
  void ReadText(std::optional<Template>* text) {
    *text = ReadTemplate(file_, prefix_, line_number_);
  }

  void Action(const std::string&, const std::string& argument) {
    // ACTION may appear only once: first LIST or ANNOUNCE, in any case, then a target that may be
    // quoted.
    if (filter_->action != FileAction::kUnset) {
      FatalError(g.config_location, MessageText(kMsgActionTwice));
    }
    std::string word;
    std::string rest;
    NextToken(argument, ' ', &word, &rest);
    const std::string upper = UpperCase(word);
    if (upper == kListWord) {
      filter_->action = FileAction::kList;
    } else if (upper == kAnnounceWord) {
      filter_->action = FileAction::kAnnounce;
    } else {
      FatalError(g.config_location, MessageText(kMsgUnknownAction, word));
    }
    // The location is kept so that a target naming no area can later be reported at this line.
    filter_->target = NextQuotedToken(&rest, ' ');
    filter_->target_location = g.config_location;
    // An empty target is fatal for both actions.
    if (filter_->target.empty()) {
      FatalError(g.config_location, MessageText(kMsgActionWithoutTarget));
    }
    // Like every file name of the configuration: not in whatever directory
    // cron happens to start the run in.
    if (filter_->action == FileAction::kList) filter_->target = InProgramDir(filter_->target);
  }

  void Select(const std::string&, const std::string& argument) {
    if (filter_->select != FileSelect::kUnset) {
      FatalError(g.config_location, MessageText(kMsgSelectTwice));
    }
    std::string rest = argument;
    // Only the first word counts; anything after NEW or ALL is ignored.
    const std::string word = NextToken(&rest, ' ');
    const std::string upper = UpperCase(word);
    if (upper == kNewWord) {
      filter_->select = FileSelect::kNew;
    } else if (upper == kAllWord) {
      filter_->select = FileSelect::kAll;
    } else {
      FatalError(g.config_location, MessageText(kMsgBadSelect, word));
    }
  }

  void SetOnce(std::optional<std::string>* value, const std::string& keyword,
               const std::string& argument) {
    // FROM, TO and SUBJECT are optional but may not repeat. The value is the first, possibly
    // quoted, token; the rest of the argument is dropped.
    if (value->has_value()) {
      FatalError(g.config_location, MessageText(kMsgGivenTwiceInFilter, keyword));
    }
    std::string rest = argument;
    *value = NextQuotedToken(&rest, ' ');
  }

  ConfigFile& file_;
  int& line_number_;
  const std::string prefix_;
  FileFilter* filter_;
  ScopedReportHeading heading_;
};

// Built once on first use and then shared; the keyword names are distinct, so their order changes
// no lookup.
const std::vector<BlockParser::Keyword>& BlockParser::Keywords() {
  static const std::vector<Keyword> keywords = {
      {"SCAN", &BlockParser::Scan},       {"UNSCAN", &BlockParser::Unscan},
      {"SELECT", &BlockParser::Select},   {"ACTION", &BlockParser::Action},
      {"FROM", &BlockParser::From},       {"TO", &BlockParser::To},
      {"SUBJECT", &BlockParser::Subject}, {"HEADER", &BlockParser::Header},
      {"FOOTER", &BlockParser::Footer},
  };
  return keywords;
}

}  // namespace

// Runs when FileFilterList is destroyed. Closing the target area's base here covers a run that
// ended while the stage still had it open.
FileFilter::~FileFilter() {
  areas.DeleteAll();
  if (target_area != nullptr) target_area->CloseBase();
}

std::unique_ptr<FileFilter> ParseFileFilter(ConfigFile& file, int& line_number,
                                            const std::string& file_name,
                                            const std::string& filter_name) {
  auto filter = std::make_unique<FileFilter>();
  // An unnamed block gets the catalog's placeholder name, so reports can always name the filter.
  filter->name = filter_name.empty() ? MessageText(kMsgUnnamedFilter) : filter_name;
  filter->file = file_name;
  // The line of the block's opening, taken before the parser advances line_number.
  filter->line = line_number;
  BlockParser parser(file, line_number, file_name, filter.get());
  // Each failed check ends the run, so any filter returned has an ACTION and a SELECT.
  if (!parser.ReadBlock()) FatalError(g.config_location, MessageText(kMsgEndFilterMissing));
  if (filter->action == FileAction::kUnset) {
    FatalError(g.config_location, MessageText(kMsgFileFilterWithoutAction));
  }
  if (filter->select == FileSelect::kUnset) {
    FatalError(g.config_location, MessageText(kMsgFileFilterWithoutSelect));
  }
  if (g.settings.debug) DumpFileFilter(*filter);
  return filter;
}

void DefineFileFilter(ConfigFile& file, int& line_number, const std::string& file_name,
                      const std::string& filter_name) {
  std::unique_ptr<FileFilter> filter = ParseFileFilter(file, line_number, file_name, filter_name);
  // Ownership passes to g.file_filter_list, which must exist, so filters can only be defined while
  // RunLists lives.
  g.file_filter_list->Insert(filter.release());
}

// ENDFILTER is added last, because ReadBlock handles it directly and it has no entry in the table.
std::vector<std::string_view> FileFilterKeywords() {
  std::vector<std::string_view> names;
  for (const BlockParser::Keyword& entry : BlockParser::Keywords()) names.push_back(entry.name);
  names.push_back(kEndKeyword);
  return names;
}

// The argument words of SELECT and ACTION.
std::vector<std::string_view> FileFilterWords() {
  return {kNewWord, kAllWord, kListWord, kAnnounceWord};
}

void DumpFileFilter(const FileFilter& filter) {
  LogLine(MessageText(kMsgFileFilterTitle, filter.name));
  LogLine(MessageText(kMsgFileAreasScanned));
  for (const FileArea* area : filter.areas) LogLine(" " + area->tag);
  LogLine(filter.header ? MessageText(kMsgHeaderYes) : MessageText(kMsgHeaderNone));
  LogLine(filter.footer ? MessageText(kMsgFooterYes) : MessageText(kMsgFooterNone));
  // FROM and SUBJECT are dumped only for announcing filters; TO is never dumped.
  const bool announces = filter.action == FileAction::kAnnounce;
  // Anything but kAll reads as new files; after parsing, select is never kUnset.
  const std::string selection = filter.select == FileSelect::kAll
                                    ? MessageText(kMsgSelectsAllFiles)
                                    : MessageText(kMsgSelectsNewFiles);
  const std::string action =
      announces ? MessageText(kMsgAnnouncedInArea) : MessageText(kMsgListedInFile);
  LogLine(MessageText(kMsgSelects, Params({selection, action, filter.target})));
  if (announces) {
    LogLine(filter.from ? MessageText(kMsgFileSender, *filter.from)
                        : MessageText(kMsgFileSenderDefault));
    LogLine(filter.subject ? MessageText(kMsgFileSubject, *filter.subject)
                           : MessageText(kMsgFileSubjectDefault));
  }
}

}  // namespace morvex
