// The areas the filters write into, checked once the configuration is read
// and before any stage imports, changes or deletes anything: a filter whose
// target names no area would otherwise stop the run only when it meets its
// first message, after the SOUP packet was consumed and other areas were
// changed. The targets may be defined anywhere in the configuration, before
// or after their filter.
//
// Checked: the area of every MOVETO, COPYTO and FORWARDTO action of the
// message filters (message 35) and the ANNOUNCE area of every file filter
// (message 41). The other names of the filters are checked while their
// blocks are read: a REPLYAREA naming no area and a SCAN pattern matching no
// area end the run at their line.
#ifndef MORVEX_FILTERS_FILTER_TARGETS_H_
#define MORVEX_FILTERS_FILTER_TARGETS_H_

#include <string>
#include <vector>

namespace morvex {

// A target that names no area: the report heading naming its line (the
// filter, the configuration file and the line number), and the text.
struct FilterTargetProblem {
  std::string location;
  std::string text;
};

// Every target of g.message_filter_list and g.file_filter_list that names
// no area of g.area_list, in configuration order (message filters first).
// Lists that do not exist hold nothing.
std::vector<FilterTargetProblem> FindFilterTargetProblems();

// Reports every problem FindFilterTargetProblems finds under its location,
// the last one fatally (the run ends with exit code 1). Does nothing when
// every target names an area.
void CheckFilterTargets();

}  // namespace morvex

#endif  // MORVEX_FILTERS_FILTER_TARGETS_H_
