/*
 * Parses a message filter block of the configuration into a MessageFilter. FilterBlockReader reads
 * the lines up to ENDFILTER and looks up each upper-cased keyword in one table of member handlers,
 * each of which fills a field of the filter. ParseFilterBlock then sets the default sender,
 * requires at least one scanned area and one condition, takes areas the actions write into out of
 * the scan, and clears EAS when UUE is not set. The reader advances the caller's line counter, so
 * the caller goes on reading after the block.
 */
#include "filters/message_filter.h"

#include <utility>

#include "config/config_file.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/program_dir.h"
#include "files/template.h"
#include "filters/condition_term.h"
#include "support/text.h"
#include "support/tokens.h"

namespace morvex {
namespace {

// Holds references to the caller's file, line counter and filter, so every handler writes straight
// into the filter being built and every line read counts in the caller's numbering.
class FilterBlockReader {
 public:
  FilterBlockReader(ConfigFile& file, int& line_number, MessageFilter& filter, std::string prefix)
      : file_(file), line_number_(line_number), filter_(filter), prefix_(std::move(prefix)) {}

  // Reads the lines up to ENDFILTER or the end of the file, naming each in
  // the report heading until the reader goes.
  void ReadLines();

  // The keywords of a block and what each does; ENDFILTER has no handler.
  using Handler = void (FilterBlockReader::*)(const std::string& rest);
  struct Keyword {
    std::string_view name;
    Handler handle;
  };
  // The same table drives both Handle and FilterBlockKeywords, so the listed words are always the
  // ones that are accepted.
  static const std::vector<Keyword>& Keywords();

 private:
  // Handles one keyword line; false after ENDFILTER.
  bool Handle(const std::string& keyword, const std::string& rest);
  // g.area_list is dereferenced here, so it must exist while the block is read; a pattern that
  // selects nothing is fatal at this line.
  void Scan(const std::string& rest) {
    if (!AddSelectedAreas(*g.area_list, rest, filter_.scan_areas)) {
      FatalError(g.config_location, MessageText(kMsgScanSelectsNoArea, rest));
    }
  }
  // Unlike SCAN, a pattern that removes nothing is not checked.
  void Unscan(const std::string& rest) {
    RemoveSelectedAreas(*g.area_list, rest, filter_.scan_areas);
  }
  // The list takes the released pointer; true marks an INCLUDE term, and EXCLUDE passes false.
  void Include(const std::string& rest) {
    filter_.condition.Insert(ParseTerm(true, rest).release());
  }
  void Exclude(const std::string& rest) {
    filter_.condition.Insert(ParseTerm(false, rest).release());
  }
  void Action(const std::string& rest) { filter_.actions.Insert(ParseAction(rest).release()); }
  void ReplyWith(const std::string& text);
  void ReplyArea(const std::string& tag);
  void ReplyAttr(const std::string& rest) { ReadAttributeCodes(rest, &filter_.reply_attr); }
  void ReplyFrom(const std::string& text);
  // The rest of the keyword line is ignored: the text comes from the following lines, which
  // ReadTemplate reads while advancing line_number_.
  void RepHeader(const std::string&) { ReplyText(&filter_.reply_header, kMsgHeaderTwice); }
  void RepFooter(const std::string&) { ReplyText(&filter_.reply_footer, kMsgFooterTwice); }
  void ReplyText(std::optional<TemplateLines>* slot, int twice_message);

  ConfigFile& file_;
  int& line_number_;
  MessageFilter& filter_;
  const std::string prefix_;  // message 39: followed by the line number
  // Needed because an empty REPLYFROM leaves reply_from empty, so reply_from alone cannot show
  // that it was given before.
  bool reply_from_given_ = false;
  ScopedReportHeading heading_;
};

// Built once on first use and shared by every reader.
const std::vector<FilterBlockReader::Keyword>& FilterBlockReader::Keywords() {
  static const std::vector<Keyword> keywords = {
      {"SCAN", &FilterBlockReader::Scan},
      {"UNSCAN", &FilterBlockReader::Unscan},
      {"INCLUDE", &FilterBlockReader::Include},
      {"EXCLUDE", &FilterBlockReader::Exclude},
      {"ACTION", &FilterBlockReader::Action},
      {"REPLYWITH", &FilterBlockReader::ReplyWith},
      {"REPLYAREA", &FilterBlockReader::ReplyArea},
      {"REPLYATTR", &FilterBlockReader::ReplyAttr},
      {"REPLYFROM", &FilterBlockReader::ReplyFrom},
      {"REPHEADER", &FilterBlockReader::RepHeader},
      {"REPFOOTER", &FilterBlockReader::RepFooter},
      {"ENDFILTER", nullptr},
  };
  return keywords;
}

// The words of a REPLYWITH line besides its file.
struct ReplyOptionWord {
  std::string_view word;
  ReplyOption option;
};
constexpr ReplyOptionWord kReplyOptionWords[] = {
    {"UUE", kReplyUue},
    {"EAS", kReplyEas},
    {"DELPREV", kReplyDelPrev},
    {"DELAFTER", kReplyDelAfter},
};

// The counter is raised before the heading is set, so each report names the line being handled;
// keyword matching ignores case.
void FilterBlockReader::ReadLines() {
  std::string text;
  while (file_.ReadLine(&text)) {
    ++line_number_;
    heading_.Set(prefix_ + IntToStr(line_number_));
    const std::string line = TrimBlanks(text);
    if (!IsKeywordLine(line)) continue;
    RejectBadLine(file_, line);
    std::string keyword;
    std::string rest;
    NextToken(line, ' ', &keyword, &rest);
    // ENDFILTER stops here; at the end of the file without ENDFILTER the loop ends as well and the
    // block is taken as it stands.
    if (!Handle(UpperCase(keyword), rest)) return;
  }
}

bool FilterBlockReader::Handle(const std::string& keyword, const std::string& rest) {
  for (const Keyword& entry : Keywords()) {
    if (entry.name != keyword) continue;
    if (entry.handle == nullptr) return false;  // ENDFILTER
    (this->*entry.handle)(rest);
    return true;
  }
  // An unknown keyword ends the run under the current line's heading.
  FatalError(g.config_location, MessageText(kMsgUnknownKeyword, keyword));
}

// Option words and the file may come in any order and any case; the first other token is the file.
// For example "REPLYWITH uue answer.txt delafter" sets UUE and DELAFTER, and the file becomes
// answer.txt under ProgramDir.
void FilterBlockReader::ReplyWith(const std::string& text) {
  // Only a REPLYWITH that set a file counts, so a line holding only options, or an empty quoted
  // file, does not block a later one.
  if (!filter_.reply_file.empty()) {
    FatalError(g.config_location, MessageText(kMsgGivenTwiceInFilter, "REPLYWITH"));
  }
  bool file_given = false;
  std::string rest = text;
  while (!rest.empty()) {
    const std::string token = NextQuotedToken(&rest, ' ');
    const std::string word = UpperCase(token);
    const ReplyOptionWord* option = nullptr;
    for (const ReplyOptionWord& entry : kReplyOptionWords) {
      if (entry.word == word) option = &entry;
    }
    if (option != nullptr) {
      filter_.options |= option->option;
    } else if (!file_given) {
      file_given = true;
      // An empty quoted token counts as the file but leaves reply_file empty.
      if (!token.empty()) filter_.reply_file = InProgramDir(token);
    } else {
      FatalError(g.config_location, MessageText(kMsgSecondReplyFile, token));
    }
  }
}

// The whole rest of the line is the tag, so the area must already be known when this line is read.
void FilterBlockReader::ReplyArea(const std::string& tag) {
  if (filter_.reply_area != nullptr) {
    FatalError(g.config_location, MessageText(kMsgGivenTwiceInFilter, "REPLYAREA"));
  }
  Area* area = g.area_list->Find(tag);
  if (area == nullptr) FatalError(g.config_location, MessageText(kMsgUnknownMessageArea, tag));
  filter_.reply_area = area;
}

void FilterBlockReader::ReplyFrom(const std::string& text) {
  if (reply_from_given_) {
    FatalError(g.config_location, MessageText(kMsgGivenTwiceInFilter, "REPLYFROM"));
  }
  reply_from_given_ = true;
  std::string rest = text;
  // Only the first token is taken; anything after it is ignored.
  filter_.reply_from = NextQuotedToken(&rest, ' ');
}

void FilterBlockReader::ReplyText(std::optional<TemplateLines>* slot, int twice_message) {
  // The optional catches a second header or footer even when the first one was empty.
  if (slot->has_value()) {
    FatalError(g.config_location, MessageText(twice_message));
  }
  *slot = ReadTemplate(file_, prefix_, line_number_);
}

// Message 49 for every area an action writes into that the filter scans;
// the area leaves the scan.
void DropWrittenAreas(MessageFilter& filter) {
  for (const MessageAction* action : filter.actions) {
    if (!WritesToTarget(action->kind)) continue;
    int index;
    // Matched by the action's area name, so a filter never scans an area that one of its actions
    // writes into.
    if (filter.scan_areas.Search(action->argument, &index)) {
      ReportError(g.config_location,
                  MessageText(kMsgWrittenAreaNotScanned, filter.scan_areas.At(index)->tag));
      filter.scan_areas.AtDelete(index);
    }
  }
}

}  // namespace

MessageFilter::~MessageFilter() { scan_areas.DeleteAll(); }

// True as soon as any action is ALLFIX or ALLFIXMORE.
bool MessageFilter::AnswersFileRequests() const {
  for (const MessageAction* action : actions) {
    if (IsFileRequest(action->kind)) return true;
  }
  return false;
}

std::unique_ptr<MessageFilter> ParseFilterBlock(ConfigFile& file, int& line_number,
                                                const std::string& file_name,
                                                const std::string& name) {
  auto filter = std::make_unique<MessageFilter>();
  // line_number still holds the block's first line here, because the reader advances it only
  // later; an unnamed filter is thus named by its file and starting line.
  filter->name =
      name.empty() ? MessageText(kMsgFileLinePrefix, file_name) + IntToStr(line_number) : name;
  filter->file = file_name;
  filter->line = line_number;
  FilterBlockReader reader(file, line_number, *filter,
                           MessageText(kMsgFilterLinePrefix, Params({filter->name, file_name})));
  reader.ReadLines();

  // The default is applied after reading, so an empty REPLYFROM also gets ProgramId.
  if (filter->reply_from.empty()) filter->reply_from = g.program_id;
  if (filter->scan_areas.Count() == 0) {
    FatalError(g.config_location, MessageText(kMsgFilterScansNoArea));
  }
  if (filter->condition.Count() == 0) {
    FatalError(g.config_location, MessageText(kMsgFilterWithoutCondition));
  }
  DropWrittenAreas(*filter);
  // EAS without UUE is only reported, not fatal; the option is dropped and the filter is kept.
  if ((filter->options & kReplyEas) != 0 && (filter->options & kReplyUue) == 0) {
    ReportError(g.config_location, MessageText(kMsgEasNeedsUue));
    filter->options &= ~uint32_t{kReplyEas};
  }
  if (g.settings.debug) DumpFilter(*filter);
  return filter;
}

void DefineMessageFilter(ConfigFile& file, int& line_number, const std::string& file_name,
                         const std::string& name) {
  std::unique_ptr<MessageFilter> filter = ParseFilterBlock(file, line_number, file_name, name);
  // g.message_filter_list must exist; the list takes the released pointer.
  g.message_filter_list->Insert(filter.release());
}

std::vector<std::string_view> FilterBlockKeywords() {
  std::vector<std::string_view> names;
  for (const FilterBlockReader::Keyword& entry : FilterBlockReader::Keywords()) {
    names.push_back(entry.name);
  }
  return names;
}

std::vector<std::string_view> ReplyOptionWords() {
  std::vector<std::string_view> words;
  for (const ReplyOptionWord& entry : kReplyOptionWords) words.push_back(entry.word);
  return words;
}

void DumpFilter(const MessageFilter& filter) {
  LogLine(MessageText(kMsgMessageFilterTitle, filter.name));
  LogLine(MessageText(kMsgAreasScanned));
  for (const Area* area : filter.scan_areas) LogLine("  " + area->tag);
  LogLine(MessageText(kMsgConditionLabel));
  DumpCondition(filter.condition);
  for (const MessageAction* action : filter.actions) {
    LogLine(MessageText(kMsgActionLabel));
    DumpAction(*action);
  }
  LogLine(filter.reply_file.empty() ? MessageText(kMsgReplyNone)
                                    : MessageText(kMsgReplyWithFile, filter.reply_file));
  // Without REPLYAREA the reply goes into the scanned area, and the listing says so.
  LogLine(filter.reply_area == nullptr ? MessageText(kMsgReplyAreaScanned)
                                       : MessageText(kMsgReplyArea, filter.reply_area->tag));
  LogLine(MessageText(kMsgReplyAttributes, AttributeText(filter.reply_attr)));
  // The default sender is listed as such; a REPLYFROM naming ProgramId too.
  LogLine(filter.reply_from == g.program_id ? MessageText(kMsgReplySenderDefault)
                                            : MessageText(kMsgReplySender, filter.reply_from));
  std::string words;
  // Each set option adds its word followed by a blank; with none set the list is empty.
  if ((filter.options & kReplyUue) != 0) words += "UUEncode ";
  if ((filter.options & kReplyEas) != 0) words += "EAs ";
  if ((filter.options & kReplyDelPrev) != 0) words += "DelPrev ";
  if ((filter.options & kReplyDelAfter) != 0) words += "DelAfter ";
  LogLine(MessageText(kMsgReplyOptions, words));
  LogLine(MessageText(kMsgEndOfFilter));
}

}  // namespace morvex
