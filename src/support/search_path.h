// Finding a file along a list of directories held in an environment
// variable (PATH).
#ifndef MORVEX_SUPPORT_SEARCH_PATH_H_
#define MORVEX_SUPPORT_SEARCH_PATH_H_

#include <string>
#include <string_view>

namespace morvex {

// Looks for the file `file` in the current directory first, then in each
// directory listed in the environment variable `variable` (its name
// upper-cased; directories separated by ':'), names matched without regard to
// case. Returns the full path of the first one found, spelt as on disk;
// empty when there is none. Only the first 50 characters of the variable name
// and the first 100 of the file name are used. Directories do not count as
// found; a `file` holding a '/' is only looked for as given.
std::string SearchPath(std::string_view variable, std::string_view file);

}  // namespace morvex

#endif  // MORVEX_SUPPORT_SEARCH_PATH_H_
