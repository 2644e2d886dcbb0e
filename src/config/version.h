// The program's version and build. The version is set in one place, the
// VERSION of project() in CMakeLists.txt; the build is the day the program
// was compiled (SOURCE_DATE_EPOCH fixes it for reproducible builds).
#ifndef MORVEX_CONFIG_VERSION_H_
#define MORVEX_CONFIG_VERSION_H_

#include <string>

namespace morvex {

// "1.0.0".
std::string MorvexVersion();

// The day of the build, "2026-01-12".
std::string BuildDate();

// The month of the build as "mm/yy" ("01/26"): the banner and the template
// variable DateVersion show it.
std::string BuildMonth();

}  // namespace morvex

#endif  // MORVEX_CONFIG_VERSION_H_
