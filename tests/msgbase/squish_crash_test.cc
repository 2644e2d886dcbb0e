// A Squish base after a process died in the middle of an operation: every
// operation is cut short at each of its file changes in turn, and the files
// must then be a sound base (for the integrity check, which reads them as
// any Squish program does) holding every message that was there, and the
// new one at most once, both before and after Morvex opens it again.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "msgbase/squish_base.h"
#include "msgbase/squish_check.h"
#include "msgbase/squish_test_util.h"
#include "platform/file_change_hook.h"
#include "testutil/file_change_recorder.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

using morvex::testing::FileBytes;
using morvex::testing::FileChangeRecorder;
using morvex::testing::PutFileU32;
using morvex::testing::TempDir;
using morvex::testing::WriteFile;
using Subjects = std::vector<std::string>;

// Lets the first `allowed` file changes reach the disk and fails every later
// one, so that the files are left as a process that died just before change
// number `allowed` + 1 leaves them.
class CrashAfter : public platform::FileChangeHook {
 public:
  explicit CrashAfter(int allowed) : allowed_(allowed), previous_(platform::SetFileChangeHook(this)) {}
  ~CrashAfter() override { platform::SetFileChangeHook(previous_); }
  platform::FileChangeOutcome BeforeChange(const platform::FileChange&) override {
    return {++seen_ > allowed_ ? EIO : 0, 0};
  }

 private:
  int allowed_;
  int seen_ = 0;
  platform::FileChangeHook* previous_;
};

Message NewMessage(const std::string& subject, int lines = 2) {
  Message msg;
  msg.from = "Sysop";
  msg.to = "Joe User";
  msg.subject = subject;
  for (int i = 0; i < lines; ++i) msg.lines.push_back("Line " + std::to_string(i) + " of text\r");
  return msg;
}

bool Write(SquishBase& base, const std::string& subject, int lines = 2) {
  Message msg = NewMessage(subject, lines);
  return base.WriteMessage(msg);
}

Subjects SubjectsOf(SquishBase& base) {
  Subjects subjects;
  for (int i = 1; i <= base.Count(); ++i) {
    auto msg = base.ReadMessage(i);
    subjects.push_back(msg ? msg->subject : "?" + base.LastError().ToString());
  }
  return subjects;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += "\n  " + text;
  return joined;
}

struct Scenario {
  const char* what;
  // Fills a new base.
  std::function<void(SquishBase&)> setup;
  // The operation that is cut short.
  std::function<bool(SquishBase&)> operation;
  // What the base may hold afterwards: as before, as after, or a state in
  // between that loses and repeats nothing.
  std::vector<Subjects> outcomes;
  // The message limit set in the header after the setup (0: none).
  uint32_t max_messages = 0;
};

class SquishCrashTest : public ::testing::Test {
 protected:
  std::string Path(const char* extension) const { return base_ + extension; }

  void Save() {
    for (const char* extension : {".sqd", ".sqi", ".sql"}) saved_.push_back(FileBytes(Path(extension)));
  }
  void Restore() {
    const char* extensions[] = {".sqd", ".sqi", ".sql"};
    for (size_t i = 0; i < saved_.size(); ++i) ASSERT_TRUE(WriteFile(Path(extensions[i]), saved_[i]));
  }

  void Run(const Scenario& scenario) {
    SCOPED_TRACE(scenario.what);
    saved_.clear();
    for (const char* extension : {".sqd", ".sqi", ".sql"}) std::remove(Path(extension).c_str());
    {
      SquishBase base(base_);
      ASSERT_TRUE(base.Acquire());
      scenario.setup(base);
    }
    if (scenario.max_messages != 0) {
      PutFileU32(Path(".sqd"), squish::kMaxMessagesOffset, scenario.max_messages);
    }
    Save();
    int changes = 0;
    {
      FileChangeRecorder recorder;
      SquishBase base(base_);
      ASSERT_TRUE(base.Acquire());
      ASSERT_TRUE(scenario.operation(base)) << base.LastError();
      changes = static_cast<int>(recorder.changes().size());
    }
    ASSERT_GT(changes, 0);
    for (int allowed = 0; allowed <= changes; ++allowed) {
      SCOPED_TRACE("died after " + std::to_string(allowed) + " of " + std::to_string(changes) +
                   " changes");
      Restore();
      {
        CrashAfter crash(allowed);
        SquishBase base(base_);
        ASSERT_TRUE(base.Acquire());
        scenario.operation(base);
      }
      // As another program finds the base.
      BaseCheck check = CheckSquishBase(base_, 0);
      EXPECT_TRUE(check.sound()) << Joined(check.problems);

      // As Morvex finds it, repairing it if need be: once.
      std::vector<std::string> reports;
      BaseOptions options;
      options.report = [&](const std::string& text) { reports.push_back(text); };
      {
        SquishBase base(base_, options);
        ASSERT_TRUE(base.Acquire()) << base.LastError();
        const Subjects found = SubjectsOf(base);
        bool expected = false;
        for (const Subjects& outcome : scenario.outcomes) expected = expected || found == outcome;
        EXPECT_TRUE(expected) << Joined(found);
      }
      EXPECT_LE(reports.size(), 1u) << Joined(reports);
      check = CheckSquishBase(base_, 0);
      EXPECT_TRUE(check.sound()) << Joined(check.problems);
      // A free frame that an interrupted write left linked one way only
      // costs room, and no open looks for it; anything else is tidied.
      std::vector<std::string> notes;
      for (const std::string& note : check.notes) {
        if (note.rfind("free chain: some links go one way only", 0) != 0) notes.push_back(note);
      }
      EXPECT_TRUE(notes.empty()) << Joined(notes);

      // Work goes on: the next open has nothing to repair, a write and a
      // delete leave a sound base.
      {
        SquishBase base(base_, options);
        ASSERT_TRUE(base.Acquire());
        const int count = base.Count();
        base.KeepMessagesOnNextWrite();
        ASSERT_TRUE(Write(base, "later"));
        ASSERT_TRUE(base.DeleteMessage(1));
        EXPECT_EQ(base.Count(), count);
        if (count > 0) {
          EXPECT_EQ(SubjectsOf(base).back(), "later");
        }
      }
      EXPECT_LE(reports.size(), 1u) << Joined(reports);
      check = CheckSquishBase(base_, 0);
      EXPECT_TRUE(check.sound()) << Joined(check.problems);
    }
  }

  TempDir dir_;
  std::string base_ = dir_ / "area";
  std::vector<std::string> saved_;
};

void WriteNumbered(SquishBase& base, int n) {
  for (int i = 1; i <= n; ++i) ASSERT_TRUE(Write(base, std::to_string(i)));
}

TEST_F(SquishCrashTest, WritesDieAtEveryChange) {
  const Scenario scenarios[] = {
      {"first message of a new base", [](SquishBase&) {},
       [](SquishBase& base) { return Write(base, "new"); }, {{}, {"new"}}},
      {"appended after others", [](SquishBase& base) { WriteNumbered(base, 3); },
       [](SquishBase& base) { return Write(base, "new"); },
       {{"1", "2", "3"}, {"1", "2", "3", "new"}}},
      {"into the only free frame",
       [](SquishBase& base) {
         WriteNumbered(base, 4);
         ASSERT_TRUE(base.DeleteMessage(2));
       },
       [](SquishBase& base) { return Write(base, "new"); },
       {{"1", "3", "4"}, {"1", "3", "4", "new"}}},
      {"into a free frame between two others",
       [](SquishBase& base) {
         ASSERT_TRUE(Write(base, "1"));
         ASSERT_TRUE(Write(base, "2"));
         ASSERT_TRUE(Write(base, "3", 40));
         ASSERT_TRUE(Write(base, "4"));
         ASSERT_TRUE(Write(base, "5"));
         for (int i = 0; i < 3; ++i) ASSERT_TRUE(base.DeleteMessage(2));
       },
       [](SquishBase& base) { return Write(base, "new", 30); },
       {{"1", "5"}, {"1", "5", "new"}}},
      {"two in a row", [](SquishBase& base) { WriteNumbered(base, 2); },
       [](SquishBase& base) { return Write(base, "a") && Write(base, "b"); },
       {{"1", "2"}, {"1", "2", "a"}, {"1", "2", "a", "b"}}},
  };
  for (const Scenario& scenario : scenarios) Run(scenario);
}

TEST_F(SquishCrashTest, DeletesDieAtEveryChange) {
  auto four_with_a_free_frame = [](SquishBase& base) {
    WriteNumbered(base, 5);
    ASSERT_TRUE(base.DeleteMessage(5));
  };
  const Scenario scenarios[] = {
      {"the first", four_with_a_free_frame, [](SquishBase& base) { return base.DeleteMessage(1); },
       {{"1", "2", "3", "4"}, {"2", "3", "4"}}},
      {"one in the middle", four_with_a_free_frame,
       [](SquishBase& base) { return base.DeleteMessage(2); },
       {{"1", "2", "3", "4"}, {"1", "3", "4"}}},
      {"the last", four_with_a_free_frame, [](SquishBase& base) { return base.DeleteMessage(4); },
       {{"1", "2", "3", "4"}, {"1", "2", "3"}}},
      {"the only one", [](SquishBase& base) { WriteNumbered(base, 1); },
       [](SquishBase& base) { return base.DeleteMessage(1); }, {{"1"}, {}}},
      {"a move: written elsewhere, then deleted", four_with_a_free_frame,
       [](SquishBase& base) { return Write(base, "copy of 2") && base.DeleteMessage(2); },
       {{"1", "2", "3", "4"},
        {"1", "2", "3", "4", "copy of 2"},
        {"1", "3", "4", "copy of 2"}}},
  };
  for (const Scenario& scenario : scenarios) Run(scenario);
}

TEST_F(SquishCrashTest, AWriteThatKeepsTheMessageLimitDiesAtEveryChange) {
  Run({"limit of three",
       [](SquishBase& base) { WriteNumbered(base, 3); },
       [](SquishBase& base) { return Write(base, "new"); },
       {{"1", "2", "3"}, {"2", "3"}, {"2", "3", "new"}},
       /*max_messages=*/3});
}

}  // namespace
}  // namespace morvex
