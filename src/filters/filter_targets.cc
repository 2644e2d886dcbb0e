/*
 * Checks, after the whole configuration is read, that every area a filter writes into exists, so
 * that a missing target ends the run before any message is touched. FindFilterTargetProblems
 * collects the message filters' MOVETO, COPYTO and FORWARDTO targets and the file filters'
 * ANNOUNCE targets that name no area, and CheckFilterTargets reports them all.
 */
#include "filters/filter_targets.h"

#include "areas/area_list.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "files/file_filter.h"
#include "filters/message_action.h"
#include "filters/message_filter.h"

namespace morvex {

std::vector<FilterTargetProblem> FindFilterTargetProblems() {
  std::vector<FilterTargetProblem> problems;
  // A missing area list counts as naming no area, so every target is then a problem.
  const auto names_no_area = [](const std::string& tag) {
    return g.area_list == nullptr || g.area_list->Find(tag) == nullptr;
  };
  if (g.message_filter_list != nullptr) {
    for (const MessageFilter* filter : *g.message_filter_list) {
      for (const MessageAction* action : filter->actions) {
        if (WritesToTarget(action->kind) && names_no_area(action->argument)) {
          problems.push_back(
              {action->location, MessageText(kMsgUnknownTargetArea, action->argument)});
        }
      }
    }
  }
  if (g.file_filter_list != nullptr) {
    for (const FileFilter* filter : *g.file_filter_list) {
      if (filter->action == FileAction::kAnnounce && names_no_area(filter->target)) {
        problems.push_back(
            {filter->target_location, MessageText(kMsgUnknownMessageArea, filter->target)});
      }
    }
  }
  return problems;
}

void CheckFilterTargets() {
  const std::vector<FilterTargetProblem> problems = FindFilterTargetProblems();
  for (std::size_t i = 0; i < problems.size(); ++i) {
    const FilterTargetProblem& problem = problems[i];
    // The last problem goes to FatalError, which ends the run, so all the earlier ones are
    // reported first.
    if (i + 1 == problems.size()) FatalError(problem.location, problem.text);
    ReportError(problem.location, problem.text);
  }
}

}  // namespace morvex
