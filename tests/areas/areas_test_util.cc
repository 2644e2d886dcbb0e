/*
 * Implements the AreasTest fixture: the constructor installs the language files into the temporary
 * directory, makes it g.program_dir and creates the run lists. Run clears the captured standard
 * error, runs the action and turns a thrown RunEnd into its exit code, or 0. The other helpers
 * list tags in list order and build the report text that tests compare with err().
 */
#include "areas/areas_test_util.h"

#include "config/log.h"
#include "config/message_catalog.h"
#include "support/exit_status.h"
#include "testutil/run_morvex.h"

namespace morvex::testing {

AreasTest::AreasTest() {
  InstallLanguageFilesInto(dir().path());
  g.program_dir = dir().path();
  lists_ = std::make_unique<RunLists>();
}

void AreasTest::FreshLists() {
  lists_.reset();
  lists_ = std::make_unique<RunLists>();
}

int AreasTest::Run(const std::function<void()>& action) {
  // Cleared first, so err() holds only the reports of this action.
  guard_.console.err.clear();
  try {
    action();
  } catch (const RunEnd& end) {
    return end.exit_code;
  }
  return 0;
}

std::vector<std::string> AreasTest::AreaTags() const {
  std::vector<std::string> tags;
  for (const Area* area : *g.area_list) tags.push_back(area->tag);
  return tags;
}

std::vector<std::string> AreasTest::FileAreaTags() const {
  std::vector<std::string> tags;
  for (const FileArea* area : *g.file_area_list) tags.push_back(area->tag);
  return tags;
}

std::string AreasTest::Report(const std::string& heading, const std::string& detail) {
  // A report is two console lines, the error-in heading and then the detail, each ending in a
  // newline.
  return ForConsole(MessageText(kMsgErrorIn, heading)) + "\n" + ForConsole(detail) + "\n";
}

std::string AreasTest::FatalReport(const std::string& heading, const std::string& detail) {
  return ForConsole(MessageText(kMsgFatalErrorIn, heading)) + "\n" + ForConsole(detail) + "\n";
}

}  // namespace morvex::testing
