// A message filter: one BEGINFILTER ... ENDFILTER block of the
// configuration, such as
//
//     BEGINFILTER FileRequests
//       SCAN NETMAIL
//       INCLUDE "Allfix" TO
//       ACTION ALLFIX answer.txt
//       REPLYWITH answer.txt DELPREV DELAFTER
//       REPLYFROM "File Robot"
//       REPHEADER
//       Here is what I found for you:
//       ENDTXT
//     ENDFILTER
//
// One keyword a line, the keyword in any case; blank lines and lines that
// do not begin with a letter are comments:
//
//   SCAN pattern      adds the areas matching the pattern (areas/area_list.h)
//   UNSCAN pattern    removes them again (lines apply in order)
//   INCLUDE, EXCLUDE  a term of the condition (filters/condition_term.h)
//   ACTION            an action (filters/message_action.h)
//   REPLYWITH file [UUE] [EAS] [DELPREV] [DELAFTER]
//                     the text file sent back as a reply; UUE sends it
//                     uuencoded (EAS with its extended attributes), DELPREV
//                     deletes it before the actions run, DELAFTER after the
//                     reply is written
//   REPLYAREA name    the area the reply goes to (default: the scanned one)
//   REPLYATTR codes   attributes added to the reply (PVT CRA ...; repeatable)
//   REPLYFROM name    the reply's sender (default: ProgramId)
//   REPHEADER, REPFOOTER
//                     text blocks ended by ENDTXT around the reply text
//   ENDFILTER         ends the block
#ifndef MORVEX_FILTERS_MESSAGE_FILTER_H_
#define MORVEX_FILTERS_MESSAGE_FILTER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "areas/area_list.h"
#include "config/settings.h"
#include "filters/condition.h"
#include "filters/message_action.h"
#include "support/collection.h"

namespace morvex {

class ConfigFile;

// MessageFilter::options bits, from the REPLYWITH line.
enum ReplyOption : uint32_t {
  kReplyUue = 1,
  kReplyDelPrev = 2,
  kReplyDelAfter = 4,
  kReplyEas = 8,
};

// The actions of a filter in line order; owns them.
class ActionList : public Collection<MessageAction> {
 public:
  ActionList() : Collection<MessageAction>(2, 2) {}
};

class MessageFilter {
 public:
  MessageFilter() = default;
  // Empties scan_areas without disposing of the areas.
  virtual ~MessageFilter();
  MessageFilter(const MessageFilter&) = delete;
  MessageFilter& operator=(const MessageFilter&) = delete;

  // The block name, or for an unnamed block message 12 with the file name
  // followed by the number of its BEGINFILTER line.
  std::string name;
  std::string file;                // the configuration file of the block
  int line = 0;                    // the line of its BEGINFILTER
  AreaSelection<Area> scan_areas;  // refers to areas of AreaList
  Condition condition;
  ActionList actions;
  std::string reply_file;      // REPLYWITH; empty when none
  Area* reply_area = nullptr;  // REPLYAREA; null: the scanned area
  uint32_t reply_attr = kAttrLocal;
  std::string reply_from;  // ProgramId unless REPLYFROM gives one
  uint32_t options = 0;    // ReplyOption bits
  std::optional<TemplateLines> reply_header;
  std::optional<TemplateLines> reply_footer;

  // Whether an action answers file requests (the reply then comes from
  // "Morvex" and the system's address).
  bool AnswersFileRequests() const;
};

// MessageFilterList: the filters in configuration order; owns them.
class MessageFilterList : public Collection<MessageFilter> {
 public:
  MessageFilterList() : Collection<MessageFilter>(10, 10) {}
};

// Reads a filter block from `file`, positioned after its BEGINFILTER line,
// up to and including its ENDFILTER line (or the end of the file), adding
// one to `line_number` per line and naming each line in g.config_location
// (message 39 with the filter's name and `file_name`, then the number);
// g.config_location is put back at the end. `name` is the first token after
// BEGINFILTER, possibly empty.
//
// Fatal errors: 28 an unknown keyword, 253 a SCAN pattern that matches no
// area defined before its line, 40 REPLYWITH, REPLYAREA or REPLYFROM given
// twice, 41 an unknown reply area, 42 a second file on the REPLYWITH line,
// 43 no area left to scan, 44 no condition, 116 and 117 a header or footer
// given twice, and those of the terms and actions. The target areas of the
// actions may be defined later: they are checked once the whole
// configuration is read (filters/filter_targets.h). Reported, not fatal: 49
// for an area that an action writes into, which the filter then does not
// scan (so moved or copied messages are never examined again); 88 for EAS
// without UUE (then ignored). With DEBUG the filter is listed (DumpFilter).
std::unique_ptr<MessageFilter> ParseFilterBlock(ConfigFile& file, int& line_number,
                                                const std::string& file_name,
                                                const std::string& name);

// The BEGINFILTER hook of the configuration reader: ParseFilterBlock, then
// the filter joins MessageFilterList.
void DefineMessageFilter(ConfigFile& file, int& line_number, const std::string& file_name,
                         const std::string& name);

// The DEBUG listing of a filter, messages 51 to 63.
void DumpFilter(const MessageFilter& filter);

// The keywords of a filter block, ENDFILTER included, and the option words
// of a REPLYWITH line, as the block reader knows them.
std::vector<std::string_view> FilterBlockKeywords();
std::vector<std::string_view> ReplyOptionWords();

}  // namespace morvex

#endif  // MORVEX_FILTERS_MESSAGE_FILTER_H_
