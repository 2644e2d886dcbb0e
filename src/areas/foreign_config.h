// What the readers of other software's configuration files share: how they
// read a text file.
#ifndef MORVEX_AREAS_FOREIGN_CONFIG_H_
#define MORVEX_AREAS_FOREIGN_CONFIG_H_

#include <cstdint>
#include <string>
#include <vector>

namespace morvex {

// The largest text file of another program that is read (far above any
// AREAS.BBS or tosser configuration).
inline constexpr uint64_t kForeignTextMax = 64ull << 20;

// Reads the text file `name` (found without regard to case) into *lines.
// Returns 0, or the system's error code when it cannot be opened or read
// (platform::kErrorFileTooBig above kForeignTextMax).
//
// Line ends: in a file that holds a line feed, a line ends at each LF (a CR
// before it is dropped) and any other CR is an ordinary character, as the
// DOS tools that write these files treat it (a stray CR inside a quoted
// description does not split its line); in a file without any LF, a line
// ends at each CR. A character 26 ends the file. A last line without a line
// end counts; lines are not cut (the token readers take what they need).
int ReadForeignTextLines(const std::string& name, std::vector<std::string>* lines);

}  // namespace morvex

#endif  // MORVEX_AREAS_FOREIGN_CONFIG_H_
