#include "areas/squish_config.h"

#include <vector>

#include "areas/area_list.h"
#include "areas/areas_bbs.h"
#include "areas/foreign_config.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/program_dir.h"
#include "msgbase/message.h"
#include "msgbase/message_address.h"
#include "support/shared_file.h"
#include "support/text.h"
#include "support/tokens.h"

namespace morvex {

namespace {

// Keywords count up to this many characters.
constexpr std::size_t kKeywordMax = 80;
// An option -P keeps this many characters of address.
constexpr std::size_t kAddressOptionMax = 40;

// A full address: the text holds both a colon and a slash.
bool IsFullAddress(std::string_view text) {
  return text.find(':') != std::string_view::npos && text.find('/') != std::string_view::npos;
}

// The AREADEF line of an area line whose keyword gave `kind_word`; `rest` is
// what follows the keyword. Empty for a passthru area or a line without a
// tag or a path.
std::string AreaDefLine(const char* kind_word, std::string rest) {
  const std::string tag = NextToken(&rest, ' ');
  const std::string path = NextToken(&rest, ' ');
  if (tag.empty() || path.empty()) return std::string();
  const char* format_word = "FTS1";
  std::string address = ".";
  while (!rest.empty()) {
    const std::string option = NextToken(&rest, ' ');
    if (option.size() < 2 || option[0] != '-') continue;
    switch (UpperChar(option[1])) {
      case 'F':
        format_word = "FTS1";
        break;
      case '$':
        format_word = "Squish";
        break;
      case 'P': {
        // A partial address (-p.1, -p5/6) is not resolved; the area then
        // keeps the main address rather than getting 0:0/0.
        std::string text = ShortString(option.substr(2), kAddressOptionMax);
        if (IsFullAddress(text)) address = text;
        break;
      }
      case '0':
        return std::string();  // passthru: no base of its own
      default:
        break;  // S, H and the options of other tossers: no effect here
    }
  }
  return "AREADEF " + tag + " \"" + tag + "\" * " + kind_word + " " + format_word + " " + path +
         " " + address + " () \"\"";
}

void TakeAddress(std::string rest) {
  FidoAddress& main_address = g.settings.main_address;
  if (main_address != FidoAddress{}) return;
  const std::string first = NextToken(&rest, ' ');
  if (IsFullAddress(first)) ParseAddress(first, &main_address);
}

}  // namespace

void ReadSquishConfig(const std::string& name) {
  const std::string file_name = InProgramDir(name);
  ScopedReportHeading heading;
  std::vector<std::string> lines;
  if (int error = ReadForeignTextLines(file_name, &lines); error != 0) {
    FatalError(MessageText(kMsgSquishConfiguration),
               MessageText(kMsgCannotOpenFile, Params({FormatFileError(error), file_name})));
  }
  const std::string prefix = MessageText(kMsgFileLinePrefix, file_name);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    heading.Set(prefix + IntToStr(static_cast<int32_t>(i + 1)));
    std::string rest = TrimBlanks(lines[i]);
    if (rest.empty() || rest[0] == ';') continue;
    const std::string keyword = UpperCase(ShortString(NextToken(&rest, ' '), kKeywordMax));
    std::string definition;
    if (keyword == "AREASBBS") {
      ReadAreasBbs(rest);
    } else if (keyword == "ADDRESS") {
      TakeAddress(rest);
    } else if (keyword == "NETAREA") {
      definition = AreaDefLine("Net", rest);
    } else if (keyword == "LOCALAREA") {
      definition = AreaDefLine("Local", rest);
    } else if (keyword == "ECHOAREA") {
      definition = AreaDefLine("Echo", rest);
    }
    if (!definition.empty()) DefineForeignArea(definition);
  }
}

}  // namespace morvex
