#include "driver/banner.h"

#include "config/log.h"
#include "config/version.h"
#include "platform/console.h"

namespace morvex {
namespace {

constexpr char kFullBlock = '\xDB';  // code page 850 character 219

// ANSI foreground colours for the PC colours 9, 15 and 12, and the
// terminal's default foreground.
constexpr const char kLightBlue[] = "\x1b[94m";
constexpr const char kWhite[] = "\x1b[97m";
constexpr const char kLightRed[] = "\x1b[91m";
constexpr const char kDefaultColour[] = "\x1b[39m";

}  // namespace

std::string BannerText(bool colours) {
  std::string text;
  for (const char* colour : {kLightBlue, kWhite, kLightRed}) {
    if (colours) text += colour;
    text += kFullBlock;
  }
  if (colours) text += kDefaultColour;
  text += " Morvex - ";
  text += BuildMonth();
  text += " - Version ";
  text += MorvexVersion();
  return text;
}

void ShowBanner() { ConsoleLine(BannerText(platform::StdoutIsTerminal())); }

}  // namespace morvex
