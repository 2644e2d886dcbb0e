// The real morvex binary ended at every point where it changes a file, killed
// at random moments, held to a file-size limit, and run on a full file system,
// while a filter moves messages from a Squish area into a *.Msg area and
// another copies messages from a *.Msg area into a Squish area. After each
// such run every base must pass the integrity check, open and read, a Squish base's header must
// count the messages its index holds, no message that existed before may be
// lost (it is in its source or its target), at most one may be duplicated,
// and the next run must complete. The figures (runs stopped, messages lost,
// duplicated, copies never made) are printed so that they show in the log.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "msgbase/msg_dir_base.h"
#include "msgbase/msg_dir_check.h"
#include "msgbase/squish_base.h"
#include "msgbase/squish_check.h"
#include "testutil/english_texts.h"
#include "testutil/fault_run.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kMessagesPerSource = 4;

// The four areas: the filter "Mover" moves every message of SQSRC to
// MSGDST, the filter "Copier" copies every message of MSGSRC to SQDST. Each
// target holds one message of its own from the start.
struct AreaInfo {
  const char* tag;
  const char* directory;
  bool squish;
};
constexpr AreaInfo kSquishSource{"SQSRC", "sqsrc", true};
constexpr AreaInfo kMsgTarget{"MSGDST", "msgdst", false};
constexpr AreaInfo kMsgSource{"MSGSRC", "msgsrc", false};
constexpr AreaInfo kSquishTarget{"SQDST", "sqdst", true};
constexpr AreaInfo kAreas[] = {kSquishSource, kMsgTarget, kMsgSource, kSquishTarget};

constexpr char kConfig[] =
    "ENGLISH\nMAINADDRESS 2:123/4\n"
    "AREA SQSRC \"Squish source\" ML sqsrc\n"
    "AREA MSGDST \"Msg target\" FL msgdst\n"
    "AREA MSGSRC \"Msg source\" FL msgsrc\n"
    "AREA SQDST \"Squish target\" ML sqdst\n"
    "BEGINFILTER Mover\nSCAN SQSRC\nINCLUDE \"crash\" SUBJECT\nACTION MOVETO MSGDST\nENDFILTER\n"
    "BEGINFILTER Copier\nSCAN MSGSRC\nINCLUDE \"crash\" SUBJECT\nACTION COPYTO SQDST\n"
    "ENDFILTER\n";

std::unique_ptr<MessageBase> OpenBase(const std::string& system, const AreaInfo& area) {
  const std::string path = system + area.directory;
  if (area.squish) return std::make_unique<SquishBase>(path);
  return std::make_unique<MsgDirBase>(path);
}

// What the bases hold, by the first body line of each message.
struct Census {
  std::map<std::string, int> bodies[std::size(kAreas)];
  std::vector<std::string> problems;  // a base that does not open, a message that does not read

  int Count(const AreaInfo& area, const std::string& body) const {
    for (std::size_t i = 0; i < std::size(kAreas); ++i) {
      if (kAreas[i].tag != area.tag) continue;
      auto found = bodies[i].find(body);
      return found == bodies[i].end() ? 0 : found->second;
    }
    return 0;
  }
};

Census TakeCensus(const std::string& system) {
  Census census;
  for (std::size_t i = 0; i < std::size(kAreas); ++i) {
    const AreaInfo& area = kAreas[i];
    // The integrity check (what mvxdump -c runs) finds the base sound.
    const BaseCheck check = area.squish ? CheckSquishBase(system + area.directory, 1000)
                                        : CheckMsgDir(system + area.directory, 1000);
    for (const std::string& problem : check.problems) {
      census.problems.push_back(std::string(area.tag) + ": " + problem);
    }
    std::unique_ptr<MessageBase> base = OpenBase(system, area);
    if (!base->Valid() || !base->Acquire()) {
      census.problems.push_back(std::string(area.tag) +
                                " does not open: " + base->LastError().ToString());
      continue;
    }
    const int32_t count = base->Count();
    if (area.squish) {
      // A header written later than the index leaves messages that no
      // reader counts: the index holds one 12-byte record per message.
      std::error_code error;
      const uintmax_t index_size = fs::file_size(system + area.directory + ".sqi", error);
      if (!error && index_size / 12 != static_cast<uintmax_t>(count)) {
        census.problems.push_back(std::string(area.tag) + " counts " + std::to_string(count) +
                                  " messages, its index " + std::to_string(index_size / 12));
      }
    }
    for (int32_t n = 1; n <= count; ++n) {
      std::unique_ptr<Message> message = base->ReadMessage(n);
      if (message == nullptr) {
        census.problems.push_back(std::string(area.tag) + " message " + std::to_string(n) +
                                  " does not read: " + base->LastError().ToString());
        continue;
      }
      std::string body = message->lines.empty() ? "" : message->lines.front();
      if (!body.empty() && body.back() == '\r') body.pop_back();
      ++census.bodies[i][body];
    }
    base->Release();
  }
  return census;
}

std::string MoveBody(int i) { return "move-" + std::to_string(i); }
std::string CopyBody(int i) { return "copy-" + std::to_string(i); }

// Messages lost and duplicated, compared with the system as it was set up.
struct Tally {
  int lost = 0;
  int duplicated = 0;
  int copies_missing = 0;          // after a finished run: a copy never made
  std::vector<std::string> notes;  // what was lost or duplicated, and where

  void Check(const std::string& what, int count) {
    if (count == 0) {
      ++lost;
      notes.push_back(what + " lost");
    } else if (count > 1) {
      duplicated += count - 1;
      notes.push_back(what + " " + std::to_string(count) + " times");
    }
  }
};

// Every message is somewhere once: a moved message in its source or its
// target, a copied one in its source and at most once in its target (not at
// all when the copy was not made yet), the targets' own messages in place.
// With `finished`, the filters have done their work: a moved message left in
// its source, or a copy missing from its target, is noted, and copies
// missing are counted apart (the message itself is not lost).
Tally TallyOf(const Census& census, bool finished) {
  Tally tally;
  for (int i = 1; i <= kMessagesPerSource; ++i) {
    const int in_source = census.Count(kSquishSource, MoveBody(i));
    const int in_target = census.Count(kMsgTarget, MoveBody(i));
    tally.Check(MoveBody(i), in_source + in_target);
    if (finished && in_source > 0) tally.notes.push_back(MoveBody(i) + " not moved");
    tally.Check(CopyBody(i) + " in its source", census.Count(kMsgSource, CopyBody(i)));
    const int copies = census.Count(kSquishTarget, CopyBody(i));
    if (copies > 0) tally.Check(CopyBody(i) + " in its target", copies);
    if (copies == 0 && finished) {
      ++tally.copies_missing;
      tally.notes.push_back(CopyBody(i) + " never copied");
    }
  }
  tally.Check("the Msg target's own message", census.Count(kMsgTarget, "own-msg"));
  tally.Check("the Squish target's own message", census.Count(kSquishTarget, "own-squish"));
  return tally;
}

// The program installed once, and a pristine system that each trial copies.
class CrashRecoveryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    program_dir_ = new TempDir;
    morvex_ = new std::string(InstallMorvexInto(program_dir_->path()));
    pristine_ = new TempDir;
    pristine_->Write("morvex.Cfg", kConfig);
    for (const AreaInfo& area : kAreas) {
      if (!area.squish) fs::create_directories(*pristine_ / area.directory);
    }
    Fill(kSquishSource, MoveBody);
    Fill(kMsgSource, CopyBody);
    Fill(
        kMsgTarget, [](int) { return std::string("own-msg"); }, 1);
    Fill(
        kSquishTarget, [](int) { return std::string("own-squish"); }, 1);
  }

  static void TearDownTestSuite() {
    delete pristine_;
    delete morvex_;
    delete program_dir_;
  }

  template <typename BodyOf>
  static void Fill(const AreaInfo& area, BodyOf body_of, int count = kMessagesPerSource) {
    std::unique_ptr<MessageBase> base = OpenBase(pristine_->path(), area);
    ASSERT_TRUE(base->Valid() && base->Acquire()) << area.tag;
    for (int i = 1; i <= count; ++i) {
      Message message;
      message.from = "Sysop";
      message.to = "All";
      message.subject = "crash";
      message.lines = {body_of(i) + "\r", "A line of text so that the frames have some size.\r"};
      ASSERT_TRUE(base->WriteMessage(message)) << area.tag;
    }
    base->Release();
  }

  // A fresh copy of the pristine system in `dir`.
  static void SetUpSystem(const TempDir& dir) {
    fs::copy(pristine_->path(), dir.path(), fs::copy_options::recursive);
  }

  static std::vector<std::string> Args(const TempDir& system) {
    return {"-CFG=" + (system / "morvex.Cfg")};
  }

  // Runs in the system's directory.
  static RunOptions OptionsIn(const TempDir& system) {
    RunOptions options;
    options.cwd = system.path();
    return options;
  }

  static RunResult RunToTheEnd(const TempDir& system) {
    return RunProgramForTest(*morvex_, Args(system), OptionsIn(system));
  }

  // Runs the program once for every write point from 1 to `points`, each in
  // a fresh system, with `fault` at that point, and checks each stopped run;
  // stops at the first failure. `where` names the point in failures.
  void FaultAtEveryWritePoint(int64_t points, Fault fault, const std::string& where) {
    for (int64_t at = 1; at <= points; ++at) {
      TempDir system;
      SetUpSystem(system);
      const FaultRunResult run = RunWithFault(*morvex_, Args(system), at, fault, OptionsIn(system));
      if (fault == Fault::kKill) {
        ASSERT_TRUE(run.killed) << "write point " << at << ": " << run.run.exit_code << run.run.err;
      } else {
        ASSERT_FALSE(run.killed) << "write point " << at;
        EXPECT_NE(run.run.exit_code, 128 + SIGSEGV) << run.run.err;
      }
      CheckAfterStoppedRun(system, where + std::to_string(at));
      if (HasFailure()) return;
    }
  }

  // The checks after a run that was stopped: the bases open and read, nothing
  // is lost and at most one message is duplicated; then a run to the end
  // completes, and the same holds with the filters' work done. Adds what it
  // found to the figures; `where` names the trial in failures.
  void CheckAfterStoppedRun(const TempDir& system, const std::string& where) {
    SCOPED_TRACE(where);
    const Census stopped = TakeCensus(system.path());
    EXPECT_TRUE(stopped.problems.empty()) << ::testing::PrintToString(stopped.problems);
    const Tally before = TallyOf(stopped, false);
    EXPECT_EQ(before.lost, 0) << ::testing::PrintToString(before.notes);
    EXPECT_LE(before.duplicated, 1) << ::testing::PrintToString(before.notes);

    const RunResult next = RunToTheEnd(system);
    EXPECT_EQ(next.exit_code, 0) << next.err;
    const Census after = TakeCensus(system.path());
    EXPECT_TRUE(after.problems.empty()) << ::testing::PrintToString(after.problems);
    const Tally tally = TallyOf(after, true);
    EXPECT_EQ(tally.lost, 0) << ::testing::PrintToString(tally.notes);
    EXPECT_LE(tally.duplicated, 1) << ::testing::PrintToString(tally.notes);
    ++trials_;
    lost_ += tally.lost;
    duplicated_ += tally.duplicated;
    copies_missing_ += tally.copies_missing;
    if (tally.copies_missing > 0) {
      std::printf("%s: %s\n", where.c_str(), ::testing::PrintToString(tally.notes).c_str());
    }
    if (tally.duplicated > 0) ++trials_with_duplicate_;
  }

  void PrintFigures(const std::string& what, const std::string& extra = "") {
    std::printf(
        "%s: %d runs stopped%s; after each and the next run: %d messages lost, %d "
        "duplicated (in %d of the runs), %d copies never made\n",
        what.c_str(), trials_, extra.c_str(), lost_, duplicated_, trials_with_duplicate_,
        copies_missing_);
    RecordProperty("runs_stopped", trials_);
    RecordProperty("messages_lost", lost_);
    RecordProperty("messages_duplicated", duplicated_);
    RecordProperty("copies_never_made", copies_missing_);
  }

  static TempDir* program_dir_;
  static std::string* morvex_;
  static TempDir* pristine_;

  int trials_ = 0;
  int lost_ = 0;
  int duplicated_ = 0;
  int trials_with_duplicate_ = 0;
  int copies_missing_ = 0;
};

TempDir* CrashRecoveryTest::program_dir_ = nullptr;
std::string* CrashRecoveryTest::morvex_ = nullptr;
TempDir* CrashRecoveryTest::pristine_ = nullptr;

TEST_F(CrashRecoveryTest, EndedAtEveryWritePoint) {
  int64_t points = 0;
  {
    TempDir system;
    SetUpSystem(system);
    RunResult whole;
    points = CountFileChanges(*morvex_, Args(system), OptionsIn(system), &whole);
    ASSERT_EQ(whole.exit_code, 0) << whole.err;
    const Tally tally = TallyOf(TakeCensus(system.path()), true);
    ASSERT_EQ(tally.lost + tally.duplicated, 0) << ::testing::PrintToString(tally.notes);
  }
  ASSERT_GT(points, 0);
  FaultAtEveryWritePoint(points, Fault::kKill, "killed before write point ");
  if (HasFatalFailure()) return;
  PrintFigures("Killed at every write point", " (" + std::to_string(points) + " write points)");
}

TEST_F(CrashRecoveryTest, DiskFullFromEveryWritePoint) {
  int64_t points = 0;
  {
    TempDir system;
    SetUpSystem(system);
    points = CountFileChanges(*morvex_, Args(system), OptionsIn(system));
  }
  ASSERT_GT(points, 0);
  FaultAtEveryWritePoint(points, Fault::kNoSpace, "disk full from write point ");
  if (HasFatalFailure()) return;
  PrintFigures("Disk full from every write point",
               " (" + std::to_string(points) + " write points)");
}

TEST_F(CrashRecoveryTest, KilledAtRandomMoments) {
  // How long a whole run takes here (a sanitizer build is slower).
  std::chrono::microseconds whole{0};
  {
    TempDir system;
    SetUpSystem(system);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunToTheEnd(system).exit_code, 0);
    whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                  start);
  }
  std::mt19937 random(20240613);
  std::uniform_int_distribution<int64_t> moment(0, std::max<int64_t>(whole.count(), 1));
  int killed = 0;
  for (int trial = 0; trial < 12; ++trial) {
    TempDir system;
    SetUpSystem(system);
    const RunOptions options = OptionsIn(system);
    char delay[32];
    std::snprintf(delay, sizeof delay, "%.6f", static_cast<double>(moment(random)) / 1e6);
    // The shell starts the program, waits, and kills it unless it has ended.
    const RunResult run = RunProgramForTest(
        "/bin/sh",
        {"-c",
         "\"$0\" \"$1\" >/dev/null 2>&1 & pid=$!; sleep \"$2\"; kill -9 $pid 2>/dev/null; "
         "wait $pid",
         *morvex_, Args(system)[0], delay},
        options);
    if (run.exit_code == 128 + SIGKILL) ++killed;
    CheckAfterStoppedRun(system, std::string("killed after ") + delay + " s");
    if (HasFailure()) break;
  }
  PrintFigures("Killed at random moments", " (" + std::to_string(killed) + " of them by kill -9)");
}

// The size of the biggest file of the system, in bytes.
uintmax_t BiggestFile(const std::string& dir) {
  uintmax_t biggest = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) biggest = std::max(biggest, entry.file_size());
  }
  return biggest;
}

TEST_F(CrashRecoveryTest, FileSizeLimit) {
  // Limits from just above the biggest file (a base that grows past it
  // fails) upwards, in blocks of 512 bytes as `ulimit -f` counts them.
  uintmax_t biggest = 0;
  {
    TempDir system;
    SetUpSystem(system);
    biggest = BiggestFile(system.path());
  }
  for (uintmax_t blocks = biggest / 512 + 1; blocks <= biggest / 512 + 4; ++blocks) {
    TempDir system;
    SetUpSystem(system);
    const RunOptions options = OptionsIn(system);
    const RunResult run = RunProgramForTest("/bin/sh",
                                            {"-c", "ulimit -f \"$2\" && exec \"$0\" \"$1\"",
                                             *morvex_, Args(system)[0], std::to_string(blocks)},
                                            options);
    ASSERT_NE(run.exit_code, 128 + SIGXFSZ) << "killed by the file-size limit";
    CheckAfterStoppedRun(system, "file-size limit of " + std::to_string(blocks) + " blocks");
    if (HasFailure()) break;
  }
  PrintFigures("Under a file-size limit");
}

TEST_F(CrashRecoveryTest, FullSmallFileSystem) {
  // A tmpfs of its own in a private mount namespace: the system is copied
  // in, the rest of the file system filled but for `room` bytes, the program
  // run there, and the result copied out to be checked and run again.
  {
    TempDir mount_point;
    const RunResult probe =
        RunProgramForTest("/bin/sh", {"-c",
                                      "command -v unshare >/dev/null && unshare -rm sh -c "
                                      "'mount -t tmpfs -o size=64k tmpfs \"$0\"' \"$0\"",
                                      mount_point.path()});
    if (probe.exit_code != 0) {
      GTEST_SKIP() << "cannot mount a small tmpfs here (needs unshare -rm and mount): "
                   << probe.err;
    }
  }
  const char* kScript =
      "set -e; mount -t tmpfs -o size=256k tmpfs \"$1\"; cp -a \"$0\"/. \"$1\"/;"
      "dd if=/dev/zero of=\"$1/filler\" bs=1024 2>/dev/null || true;"
      "truncate -s -\"$3\" \"$1/filler\";"
      "set +e; \"$2\" -CFG=\"$1/morvex.Cfg\" >/dev/null 2>&1; echo $?; set -e;"
      "rm -f \"$1/filler\"; rm -rf \"$0\"/*; cp -a \"$1\"/. \"$0\"/";
  int runs_failing = 0;
  for (int room : {0, 4096, 8192, 12288, 16384, 24576}) {
    TempDir system;
    SetUpSystem(system);
    TempDir mount_point;
    const RunOptions options = OptionsIn(system);
    const RunResult run = RunProgramForTest("/usr/bin/env",
                                            {"unshare", "-rm", "sh", "-c", kScript, system.path(),
                                             mount_point.path(), *morvex_, std::to_string(room)},
                                            options);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    if (run.out != "0\n") ++runs_failing;
    CheckAfterStoppedRun(system, "full file system with " + std::to_string(room) + " bytes free");
    if (HasFailure()) break;
  }
  PrintFigures("On a full file system",
               " (" + std::to_string(runs_failing) + " of them ended by the full disk)");
}

}  // namespace
}  // namespace morvex::testing
