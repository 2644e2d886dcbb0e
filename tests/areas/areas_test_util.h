// A clean run state for the area tests: the language files in the program
// directory (a fresh temporary directory, also the current one), the run
// lists created as the driver creates them, and the console captured.
#ifndef MORVEX_TESTS_AREAS_AREAS_TEST_UTIL_H_
#define MORVEX_TESTS_AREAS_AREAS_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "areas/area_list.h"
#include "config/globals.h"
#include "config/run_state_guard.h"
#include "driver/run_lists.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {

class AreasTest : public ::testing::Test {
 protected:
  AreasTest();

  // The directory of the program, the language files and the test's files.
  const TempDir& dir() const { return guard_.cwd; }
  std::string Path(const std::string& name) const { return dir() / name; }

  // Runs `action`; the exit code of the RunEnd it threw, or 0. The reports
  // it wrote to standard error are in err() afterwards.
  int Run(const std::function<void()>& action);
  const std::string& err() const { return guard_.console.err; }

  // Destroys the run lists and creates them anew, empty.
  void FreshLists();

  // The area of a tag, or null.
  Area* FindArea(const std::string& tag) const { return g.area_list->Find(tag); }
  FileArea* FindFileArea(const std::string& tag) const { return g.file_area_list->Find(tag); }
  // The tags of AreaList / FileAreaList in list order.
  std::vector<std::string> AreaTags() const;
  std::vector<std::string> FileAreaTags() const;

  // The text of a report as the console shows it.
  static std::string Report(const std::string& heading, const std::string& detail);
  static std::string FatalReport(const std::string& heading, const std::string& detail);

  RunStateGuard guard_;
  std::unique_ptr<RunLists> lists_;
};

}  // namespace morvex::testing

#endif  // MORVEX_TESTS_AREAS_AREAS_TEST_UTIL_H_
