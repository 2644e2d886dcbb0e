// The configuration check (-CHECK): what a run would work on, shown as
// tables instead of being worked on.
#ifndef MORVEX_DRIVER_CONFIGURATION_CHECK_H_
#define MORVEX_DRIVER_CONFIGURATION_CHECK_H_

#include <string>
#include <vector>

namespace morvex {

// Runs after the configuration has been read into the run's lists. Prints
// on standard output, in the run's language:
//  - the message areas: tag, kind, format, path, whether the base opens,
//    its messages and the position the message filters have stored;
//  - the file areas: tag, list, entries, the files present in the
//    directory, whether the directory exists;
//  - the file areas file requests search;
//  - the message filters: name, file and line, areas, conditions, actions;
//  - the file filters: name, file and line, areas, selection, action.
// Every base is opened read-only (nothing is created or written) and closed
// again. A base that does not open is reported as a run reports it, except
// a Squish base whose files do not exist yet in an existing directory (the
// first run creates it); a missing file area directory is reported (324).
// Ends with message 325, or 326 with the number of reports the run made
// from its start, also in the log. Returns 0 when no report was made, else 1.
int RunConfigurationCheck();

// A table as the check prints it: columns as wide as their widest cell,
// separated by two blanks; a cell may hold several lines. `headings` holds
// the column headings separated by '|'. Every line ends in LF; trailing
// blanks are dropped.
std::string FormatTable(const std::string& headings,
                        const std::vector<std::vector<std::vector<std::string>>>& rows);

}  // namespace morvex

#endif  // MORVEX_DRIVER_CONFIGURATION_CHECK_H_
