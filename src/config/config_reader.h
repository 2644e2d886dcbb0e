// The configuration reader: one keyword file, read once before any stage.
//
// Line syntax. A line that is empty or whose first character (before any
// trimming) is not a letter A to Z after folding is a comment, so a keyword
// indented by a blank is ignored too. The keyword is the first token (blanks
// and tabs separate), compared in upper case; the argument is the rest of the
// line, trimmed, at most 240 characters. There are no end-of-line comments
// and no continuation lines. For the line reading rules (255 characters,
// Ctrl-Z, NUL bytes) see config_file.h.
//
// Every error is fatal (FatalError, exit code 1), with ConfigLocation naming
// the file and the line as the heading.
#ifndef MORVEX_CONFIG_CONFIG_READER_H_
#define MORVEX_CONFIG_CONFIG_READER_H_

#include <string>
#include <string_view>
#include <vector>

#include "config/config_hooks.h"

namespace morvex {

// How deep INCLUDE lines may nest (the top file counts as one). Far above
// any real configuration, and well inside the open-file limit of 30.
inline constexpr int kMaxConfigDepth = 16;

// Reads the configuration file `name` (a relative name lies in ProgramDir,
// like every name the configuration gives, INCLUDE files among them) into
// g.settings, handing the keywords owned elsewhere to
// `hooks`. While it reads, ConfigLocation names the current line and the
// console shows message 174; afterwards ConfigLocation is restored.
//
// Fatal reports: the file cannot be opened (17, with 3); an unknown keyword
// (28); a bad number (50); a template given twice (111, or 164 for
// AFXMORETOCOME); a line with a NUL byte (210) or longer than 255 characters
// (296); a keyword whose hook is not set (205); an INCLUDE of a file that is
// being read already (207) or nested deeper than kMaxConfigDepth (208). A
// read error inside a file ends the run as an unexpected fault (211, exit
// code 216).
void ReadConfig(const std::string& name, const ConfigHooks& hooks);

// Every keyword the reader knows, in the order of its table.
std::vector<std::string_view> ConfigKeywords();

}  // namespace morvex

#endif  // MORVEX_CONFIG_CONFIG_READER_H_
