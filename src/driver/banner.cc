#include "driver/banner.h"

#include <string_view>

#include "config/log.h"
#include "config/message_catalog.h"
#include "config/version.h"

namespace morvex {
namespace {

constexpr char kFullBlock[] = "\xDB";  // code page 850 character 219

// ANSI foreground colours for the PC colours 9, 15 and 12, and the
// terminal's default foreground.
constexpr const char kLightBlue[] = "\x1b[94m";
constexpr const char kWhite[] = "\x1b[97m";
constexpr const char kLightRed[] = "\x1b[91m";
constexpr const char kDefaultColour[] = "\x1b[39m";

// The banner with its texts passed through `convert` and the colour
// sequences (with `colours`) put between them as they are.
template <typename Convert>
std::string Banner(bool colours, Convert convert) {
  std::string text;
  for (const char* colour : {kLightBlue, kWhite, kLightRed}) {
    if (colours) text += colour;
    text += convert(kFullBlock);
  }
  if (colours) text += kDefaultColour;
  text += convert(" Morvex - " + BuildMonth() + " - Version " + MorvexVersion());
  return text;
}

}  // namespace

std::string BannerText(bool colours) {
  return Banner(colours, [](std::string_view text) { return std::string(text); });
}

void ShowBanner() {
  if (OutputIsTerminal()) ConsoleRawLine(Banner(true, ForConsole));
}

std::string VersionText() {
  return MessageText(kMsgVersionAnswer, Params({MorvexVersion(), BuildDate()}));
}

}  // namespace morvex
