/*
 * Checks that RunMessageFilters reports the counts of what that one run did, and nothing carried
 * over from earlier runs. The fixture creates two *.MSG directories, defines SRC and OUT over
 * them, and parses two filters. Put writes messages into SRC, and RunFilters runs every filter,
 * expecting no fatal exit.
 */
#include "filters/message_filter_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "areas/areas_test_util.h"
#include "config/config_file.h"
#include "filters/message_filter.h"
#include "msgbase/msg_dir_base.h"

namespace morvex::testing {
namespace {

namespace fs = std::filesystem;

// Two *.MSG areas, SRC scanned by a filter that moves "move" messages to
// OUT and one that copies "copy" messages there twice.
class MessageFilterRunTest : public AreasTest {
 protected:
  MessageFilterRunTest() {
    fs::create_directories(Path("src"));
    fs::create_directories(Path("out"));
    DefineArea("AREA SRC \"Source\" FE " + Path("src"));
    DefineArea("AREA OUT \"Out\" FL " + Path("out"));
    DefineFilter("SCAN SRC\nINCLUDE \"move\" SUBJECT\nACTION MOVETO OUT\nENDFILTER\n");
    DefineFilter(
        "SCAN SRC\nINCLUDE \"copy\" SUBJECT\nACTION COPYTO OUT\nACTION COPYTO OUT\nENDFILTER\n");
  }

  void DefineFilter(const std::string& block) {
    dir().Write("test.cfg", block);
    ConfigFile file;
    ASSERT_EQ(file.Open(Path("test.cfg")), 0);
    int line_number = 1;
    DefineMessageFilter(file, line_number, "test.cfg", "F");
  }

  // Each subject becomes one new message in the SRC base. A failed write stops Put through its
  // ASSERT.
  void Put(const std::vector<std::string>& subjects) {
    MsgDirBase base(Path("src"));
    ASSERT_TRUE(base.Acquire());
    for (const std::string& subject : subjects) {
      Message message;
      message.subject = subject;
      ASSERT_TRUE(base.WriteMessage(message)) << subject;
    }
  }

  FilterRunCounts RunFilters() {
    FilterRunCounts counts;
    // Exit code 0 means no fatal report was made. err() is printed when that fails.
    EXPECT_EQ(Run([&] { counts = RunMessageFilters(); }), 0) << err();
    return counts;
  }
};

TEST_F(MessageFilterRunTest, EachRunReturnsWhatItDidItself) {
  Put({"move one", "copy two", "move three", "other"});
  const FilterRunCounts first = RunFilters();
  // "copy two" is copied twice by the second filter's two COPYTO actions, so one message gives
  // copied 2. The two "move" messages give moved 2, and "other" matches neither filter.
  EXPECT_EQ(first.actions.moved, 2);
  EXPECT_EQ(first.actions.copied, 2);
  EXPECT_EQ(first.actions.deleted, 0);
  EXPECT_EQ(first.replies, 0);

  // The next run sees only the message written since.
  Put({"move four"});
  const FilterRunCounts second = RunFilters();
  // Only "move four" is new, so moved is 1 and copied is 0, not the totals of both runs.
  EXPECT_EQ(second.actions.moved, 1);
  EXPECT_EQ(second.actions.copied, 0);
}

}  // namespace
}  // namespace morvex::testing
