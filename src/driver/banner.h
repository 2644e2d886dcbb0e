// The line the program greets the console with.
#ifndef MORVEX_DRIVER_BANNER_H_
#define MORVEX_DRIVER_BANNER_H_

#include <string>

namespace morvex {

// Three full blocks (code page 850 character 219) in light blue, white and
// light red, one blank, then "Morvex - " with the month of the build, " -
// Version " and the version ("Morvex - 01/26 - Version 1.0.0"). With
// `colours` the blocks are coloured with ANSI sequences and the terminal's own
// colour is restored after them; without, the text holds no control characters.
std::string BannerText(bool colours);

// The banner on standard output, coloured, only when it is a terminal.
void ShowBanner();

// The answer to -VERSION, message 297: "morvex 1.0.0 (build 2026-01-12)".
std::string VersionText();

}  // namespace morvex

#endif  // MORVEX_DRIVER_BANNER_H_
