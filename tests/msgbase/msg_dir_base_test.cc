/*
 * Exercises MsgDirBase, a message base kept as a directory of numbered .msg files, against real
 * files in a temporary directory. The helpers write message files byte by byte, open the base
 * through the fixture and read subjects back, so expectations are checked both through the base
 * and against the bytes on disk. A base must be Acquire()d before it does anything; positions are
 * 1-based indexes into the listed files in ascending numeric order, separate from the file
 * numbers. FileChangeRecorder faults and a SharedFile lock drive the failure paths of writing
 * messages and of the LastRead file.
 */
#include "msgbase/msg_dir_base.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/system_error.h"
#include "support/dates.h"
#include "support/shared_file.h"
#include "testutil/file_change_recorder.h"
#include "testutil/msg_file_image.h"
#include "testutil/read_only_base.h"
#include "testutil/same_message.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using namespace std::string_literals;

// A message file with `subject` and `attr`, built field by field.
std::string MessageFile(const std::string& subject, uint16_t attr = 0,
                        const std::string& text = "Body\r") {
  // Zero-filled 190-byte header: each field copied in at its offset stays NUL-ended, and unset
  // fields stay all NUL.
  std::string image(190, '\0');
  image.replace(0, 4, "From");
  image.replace(36, 2, "To");
  image.replace(72, subject.size(), subject);
  image.replace(144, 19, "05 Mar 96  09:07:00");
  // The attribute word is little-endian at offset 186: 0x0101, for example, stores the bytes 0x01
  // and 0x01.
  image[186] = static_cast<char>(attr & 0xFF);
  image[187] = static_cast<char>(attr >> 8);
  // The text follows the header directly and a single NUL ends the file.
  return image + text + std::string(1, '\0');
}

std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted so comparisons do not depend on the order in which directory_iterator returns entries.
  std::sort(names.begin(), names.end());
  return names;
}

class MsgDirBaseTest : public ::testing::Test {
 protected:
  // Writes messages with the subjects "m<number>" for the given numbers.
  void WriteMessages(const std::vector<int>& numbers) {
    for (int n : numbers)
      dir_.Write(std::to_string(n) + ".msg", MessageFile("m" + std::to_string(n)));
  }
  std::unique_ptr<MsgDirBase> OpenBase() {
    auto base = std::make_unique<MsgDirBase>(dir_.path());
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value; a failed open still shows up in the test.
    EXPECT_TRUE(base->Valid());
    EXPECT_TRUE(base->Acquire());
    return base;
  }
  std::string SubjectAt(MsgDirBase& base, int index) {
    std::unique_ptr<Message> msg = base.ReadMessage(index);
    return msg == nullptr ? "<none>" : msg->subject;
  }

  // gtest builds a new fixture for each test, so each test gets its own TempDir.
  TempDir dir_;
};

TEST_F(MsgDirBaseTest, ListsNumberedFilesInAnyCase) {
  dir_.Write("1.msg", MessageFile("one"));
  dir_.Write("3.MSG", MessageFile("three"));
  dir_.Write("10.Msg", MessageFile("ten"));
  dir_.Write("readme.msg", "not a message");
  dir_.Write("007.msg", MessageFile("leading zero"));
  dir_.Write(".5.msg", MessageFile("hidden"));
  dir_.Write("99999999999.msg", MessageFile("too big a number"));
  fs::create_directory(dir_ / "20.msg");
  std::unique_ptr<MsgDirBase> base = OpenBase();
  // Only 1, 3 and 10 count: the extension matches in any case, but a non-numeric name, a leading
  // zero, a leading dot, a number too big and a directory are all skipped.
  EXPECT_EQ(base->Count(), 3);
  EXPECT_EQ(SubjectAt(*base, 1), "one");
  EXPECT_EQ(SubjectAt(*base, 2), "three");
  // Positions follow numeric order, so 10.Msg is third, not second as sorting by name would put
  // it.
  EXPECT_EQ(SubjectAt(*base, 3), "ten");
  // Past the end and 0 are both bad indexes, since positions start at 1.
  EXPECT_EQ(SubjectAt(*base, 4), "<none>");
  EXPECT_EQ(base->LastError(), BaseError::kMsgDirBadIndex);
  EXPECT_EQ(SubjectAt(*base, 0), "<none>");
  EXPECT_EQ(base->LastError(), BaseError::kMsgDirBadIndex);
}

TEST_F(MsgDirBaseTest, DirectoryIsFoundInAnyCaseOrReportedMissing) {
  fs::create_directory(dir_ / "NetMail");
  MsgDirBase found(dir_ / "netmail");
  EXPECT_TRUE(found.Valid());
  // directory() gives the name as it exists on disk, with a trailing slash added.
  EXPECT_EQ(found.directory(), dir_ / "NetMail/");
  std::unique_ptr<MessageBase> made;
  EXPECT_TRUE(MsgDirBase::Create(dir_ / "netmail", {}, &made).ok());
  EXPECT_NE(made, nullptr);

  dir_.Write("afile", "x");
  // A missing path, a regular file and an empty path all count as a missing directory; Create then
  // returns that error and leaves made null.
  for (const std::string& path : {dir_ / "missing", dir_ / "afile", std::string()}) {
    MsgDirBase missing(path);
    EXPECT_FALSE(missing.Valid()) << path;
    EXPECT_EQ(missing.LastError(), BaseError::kMsgDirMissing) << path;
    EXPECT_FALSE(missing.Acquire());
    EXPECT_EQ(MsgDirBase::Create(path, {}, &made), BaseError::kMsgDirMissing) << path;
    EXPECT_EQ(made, nullptr);
  }
}

TEST_F(MsgDirBaseTest, NeverAcquiredBaseRefusesEverything) {
  WriteMessages({1, 2});
  MsgDirBase base(dir_.path());
  Message msg;
  EXPECT_EQ(base.Count(), -1);
  EXPECT_EQ(base.LastError(), BaseError::kNotOpen);
  EXPECT_EQ(base.ReadMessage(1), nullptr);
  EXPECT_FALSE(base.WriteMessage(msg));
  EXPECT_EQ(base.ChangeAttributes(1, ~0u, 8), -1);
  EXPECT_FALSE(base.DeleteMessage(1));
  EXPECT_EQ(base.GetLastRead(0), -1);
  EXPECT_FALSE(base.SetLastRead(0, 1));
  EXPECT_EQ(base.LastError(), BaseError::kNotOpen);
  // The refused write did not add kludges to the caller's message.
  EXPECT_TRUE(msg.kludges.empty());
  // None of the refused calls created a file, not even a LastRead file.
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"1.msg", "2.msg"}));

  // Counted opening: two Acquire, one Release leave it open.
  ASSERT_TRUE(base.Acquire());
  ASSERT_TRUE(base.Acquire());
  base.Release();
  EXPECT_EQ(base.Count(), 2);
  base.Release();
  EXPECT_EQ(base.Count(), -1);
}

TEST_F(MsgDirBaseTest, WriteTakesTheNextFreeNumberAndNeverOverwrites) {
  dir_.Write("1.msg", MessageFile("one"));
  dir_.Write("3.MSG", MessageFile("three"));
  dir_.Write("10.Msg", MessageFile("ten"));
  std::unique_ptr<MsgDirBase> base = OpenBase();
  Message msg;
  msg.subject = "new";
  ASSERT_TRUE(base->WriteMessage(msg));
  // The next number is one past the highest, 10, not the first gap at 2.
  EXPECT_TRUE(dir_.Exists("11.msg"));
  EXPECT_EQ(base->Count(), 4);
  EXPECT_EQ(SubjectAt(*base, 4), "new");

  // Another program writes 12.MSG and 13.msg meanwhile: they stay untouched.
  dir_.Write("12.MSG", MessageFile("theirs"));
  dir_.Write("13.msg", MessageFile("theirs too"));
  msg.subject = "second";
  // The other program's files are not added to the listing (the count goes from 4 to 5), yet their
  // numbers are skipped: this write takes 14.
  ASSERT_TRUE(base->WriteMessage(msg));
  EXPECT_EQ(dir_.Read("12.MSG"), MessageFile("theirs"));
  EXPECT_TRUE(dir_.Exists("14.msg"));
  EXPECT_EQ(base->Count(), 5);
  EXPECT_EQ(SubjectAt(*base, 5), "second");

  // A deleted highest number is not given out again in this run.
  ASSERT_TRUE(base->DeleteMessage(5));
  ASSERT_TRUE(base->WriteMessage(msg));
  // 15 follows the highest number given out, 14, even though 14 was deleted.
  EXPECT_TRUE(dir_.Exists("15.msg"));
  EXPECT_FALSE(dir_.Exists("14.msg"));

  struct stat st;
  ASSERT_EQ(stat((dir_ / "15.msg").c_str(), &st), 0);
  // 0044 masks the group and other read bits of the file mode.
  EXPECT_NE(st.st_mode & 0044, 0u) << "message files are readable by other programs";
}

TEST_F(MsgDirBaseTest, AFailedCreateOrWriteLeavesNoPartialMessage) {
  WriteMessages({1, 2});
  std::unique_ptr<MsgDirBase> base = OpenBase();
  Message msg;
  msg.subject = "new";
  // A 500-byte line makes the image longer than the 300 bytes given to FailAt, so the write fault
  // can strike part-way through the file.
  msg.lines = {std::string(500, 'x') + "\r"};
  struct Case {
    const char* name;
    platform::FileChangeKind kind;
    int error;
  } cases[] = {
      {"the disk fills up half-way through the file", platform::FileChangeKind::kWrite, ENOSPC},
      {"the directory refuses the new file", platform::FileChangeKind::kCreate, EACCES},
      {"the message file cannot be given its number", platform::FileChangeKind::kRenameNoReplace,
       EIO},
  };
  for (const Case& c : cases) {
    testing::FileChangeRecorder recorder;
    // The first change of the given kind fails with the given errno.
    recorder.FailAt(c.kind, 1, c.error, /*bytes_first=*/300);
    EXPECT_FALSE(base->WriteMessage(msg)) << c.name;
    // The errno reaches LastError through BaseError::FromFileError.
    EXPECT_EQ(base->LastError(), BaseError::FromFileError(c.error)) << c.name;
    // After each failure no partial or temporary file is left, and the listing still has two
    // messages.
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"1.msg", "2.msg"})) << c.name;
    EXPECT_EQ(base->Count(), 2) << c.name;
  }
  // The failed attempts used up no number: the next write still takes 3.
  ASSERT_TRUE(base->WriteMessage(msg));
  EXPECT_EQ(base->Count(), 3);
  EXPECT_EQ(SubjectAt(*base, 3), "new");
}

// A message is written whole under a name of its own and then renamed to
// its number, so a process ended half-way never leaves a message file cut
// short; on a file system without such a rename it is written into its
// number.
TEST_F(MsgDirBaseTest, WritesThroughATemporaryFileOrInPlaceWithoutRename) {
  WriteMessages({1});
  std::unique_ptr<MsgDirBase> base = OpenBase();
  Message msg;
  msg.subject = "linked";
  msg.lines = {"Hi\r"};
  {
    testing::FileChangeRecorder recorder;
    ASSERT_TRUE(base->WriteMessage(msg));
    std::vector<platform::FileChangeKind> kinds;
    for (const auto& change : recorder.changes()) kinds.push_back(change.kind);
    // A successful write creates a file, writes it and then renames it without replacing an
    // existing file, in that order.
    EXPECT_EQ(kinds, (std::vector<platform::FileChangeKind>{
                         platform::FileChangeKind::kCreate, platform::FileChangeKind::kWrite,
                         platform::FileChangeKind::kRenameNoReplace}));
  }
  {
    testing::FileChangeRecorder recorder;
    // EPERM from the rename stands in for a file system without such a rename; the write falls
    // back to writing into the numbered file and still succeeds.
    recorder.FailAt(platform::FileChangeKind::kRenameNoReplace, 1, EPERM);
    msg.subject = "in place";
    ASSERT_TRUE(base->WriteMessage(msg));
  }
  // Neither path leaves a temporary file behind.
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"1.msg", "2.msg", "3.msg"}));
  EXPECT_EQ(SubjectAt(*base, 2), "linked");
  EXPECT_EQ(SubjectAt(*base, 3), "in place");
}

TEST_F(MsgDirBaseTest, WriteIntoEmptyDirectoryStartsAtOneAndAddsKludges) {
  std::unique_ptr<MsgDirBase> base = OpenBase();
  Message msg;
  msg.orig_addr = {2, 320, 100, 0};
  msg.dest_addr = {2, 320, 200, 0};
  msg.lines = {"Hi\r"};
  // WriteMessage adds the MSGID and INTL kludges to the caller's message itself, which the
  // comparison with the read-back copy relies on.
  ASSERT_TRUE(base->WriteMessage(msg));
  // With no files present, numbering starts at 1.
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"1.msg"}));
  EXPECT_TRUE(msg.FindKludge("MSGID:"));
  EXPECT_TRUE(msg.FindKludge("INTL "));
  std::unique_ptr<Message> back = base->ReadMessage(1);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->kludges, msg.kludges);
  EXPECT_EQ(back->lines, msg.lines);
  EXPECT_EQ(back->orig_addr, msg.orig_addr);
  EXPECT_EQ(back->dest_addr, msg.dest_addr);
  EXPECT_EQ(back->date_written, msg.date_written);
}

// Seconds since 1 January 1600 of a date, for comparing dates.
int64_t SecondsOf(const MessageDate& date) {
  // 09:07:00, for example, adds 9*3600 + 7*60 = 32820 seconds to the day count times 86400.
  return int64_t{DateToDays(date.day, date.month, date.year)} * 86400 + date.hour * 3600 +
         date.minute * 60 + date.second;
}

TEST_F(MsgDirBaseTest, WrittenFilesCarryTheirDatesAsOtherSoftwareReadsThem) {
  std::unique_ptr<MsgDirBase> base = OpenBase();
  Message fresh;
  fresh.date_written = {5, 3, 1996, 9, 7, 0};
  fresh.orig_addr = {2, 320, 100, 5};
  fresh.dest_addr = {2, 320, 200, 7};
  Message carried;
  carried.date_written = {31, 12, 2023, 23, 59, 59};
  carried.date_arrived = {1, 2, 2024, 4, 5, 6};
  // The clock is read before and after both writes so the stamped arrival can be bounded.
  const int64_t before = SecondsOf(CurrentMessageDate());
  ASSERT_TRUE(base->WriteMessage(fresh));
  ASSERT_TRUE(base->WriteMessage(carried));
  const int64_t after = SecondsOf(CurrentMessageDate());

  // A new message arrived when it was written; one that carries its arrival
  // keeps it. DOS stamps hold even seconds.
  const std::string first = dir_.Read("1.msg");
  EXPECT_EQ(testing::StampAt(first, 176), fresh.date_written);
  const int64_t arrived = SecondsOf(testing::StampAt(first, 180));
  // One second of slack below, because an even-second stamp can round an odd current second down.
  EXPECT_GE(arrived, before - 1);
  EXPECT_LE(arrived, after);
  const std::string second = dir_.Read("2.msg");
  // 23:59:59 is stored as 23:59:58, since the stamp keeps seconds in steps of two.
  EXPECT_EQ(testing::StampAt(second, 176), (MessageDate{31, 12, 2023, 23, 59, 58}));
  EXPECT_EQ(testing::StampAt(second, 180), (MessageDate{1, 2, 2024, 4, 5, 6}));

  // Read back, the arrival comes from its stamp and the points from the
  // kludges.
  std::unique_ptr<Message> back = base->ReadMessage(1);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->date_arrived, testing::StampAt(first, 180));
  // The points 5 and 7 are not in the header; they come back from the kludges that the write
  // added.
  EXPECT_EQ(back->orig_addr, fresh.orig_addr);
  EXPECT_EQ(back->dest_addr, fresh.dest_addr);
  back = base->ReadMessage(2);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->date_arrived, carried.date_arrived);
}

TEST_F(MsgDirBaseTest, TextRoundTrips) {
  dir_.Write("1.msg", MessageFile("nuls", 0, "Hi\r" + std::string(1, '\0')));
  dir_.Write("2.msg", MessageFile("area", 0, "AREA:FOO\rEcho text\r"));
  std::unique_ptr<MsgDirBase> base = OpenBase();
  std::unique_ptr<Message> nuls = base->ReadMessage(1);
  ASSERT_NE(nuls, nullptr);
  // A NUL before the final one is read as a line of its own.
  EXPECT_EQ(nuls->lines, (std::vector<std::string>{"Hi\r", std::string(1, '\0')}));

  std::unique_ptr<Message> area = base->ReadMessage(2);
  ASSERT_NE(area, nullptr);
  // The leading AREA line was read as a kludge, so writing the message back gives it a \x01
  // prefix.
  ASSERT_TRUE(base->WriteMessage(*area));
  const std::string written = dir_.Read("3.msg");
  // Ten bytes: the \x01, the eight characters AREA:FOO and the \r.
  EXPECT_EQ(written.substr(190, 10),
            "\x01"
            "AREA:FOO\r");
  EXPECT_NE(written.find("\rEcho text\r" + std::string(1, '\0')), std::string::npos);
}

TEST_F(MsgDirBaseTest, ReadingIntoAnEarlierMessageGivesWhatAFreshReadGives) {
  dir_.Write("1.msg", MessageFile("long", 0, "\x01MSGID: 2:3/4 1\rOne\rTwo\rThree\r"));
  dir_.Write("2.msg", MessageFile("short", 0, "Only\r"));
  std::unique_ptr<MsgDirBase> base = OpenBase();
  // Both orders: a long message reused for a short one and a short one for a long one, so neither
  // leftover nor missing lines go unnoticed.
  for (auto [first, second] : {std::pair{1, 2}, std::pair{2, 1}}) {
    std::unique_ptr<Message> fresh = base->ReadMessage(second);
    ASSERT_NE(fresh, nullptr);
    std::unique_ptr<Message> msg = base->ReadMessage(first);
    ASSERT_NE(msg, nullptr);
    // The earlier message is handed back to be reused for this read.
    msg = base->ReadMessage(second, std::move(msg));
    ASSERT_NE(msg, nullptr);
    EXPECT_TRUE(testing::SameMessage(*msg, *fresh)) << first << " then " << second;
  }
}

TEST_F(MsgDirBaseTest, DamagedFilesAreListedButNotRead) {
  WriteMessages({1});
  dir_.Write("7.Msg", std::string(100, 'x'));
  dir_.Write("8.msg", "");
  dir_.Write("9.msg", MessageFile("big"));
  fs::resize_file(dir_ / "9.msg", 17 * 1024 * 1024);
  std::unique_ptr<MsgDirBase> base = OpenBase();
  // Damaged files are still listed; they fail only when they are read.
  ASSERT_EQ(base->Count(), 4);
  EXPECT_EQ(base->ReadMessage(2), nullptr);
  // 100 bytes is fewer than the 190-byte header.
  EXPECT_EQ(base->LastError(), BaseError::kMsgFileTooShort);
  // ChangeAttributes fails on the damaged file and leaves it byte for byte as it was.
  EXPECT_EQ(base->ChangeAttributes(2, ~0u, 8), -1);
  EXPECT_EQ(dir_.Read("7.Msg"), std::string(100, 'x'));
  // The empty file is too short as well.
  EXPECT_EQ(base->ReadMessage(3), nullptr);
  EXPECT_EQ(base->LastError(), BaseError::kMsgFileTooShort);
  // The file resized to 17 MiB is refused as too big.
  EXPECT_EQ(base->ReadMessage(4), nullptr);
  EXPECT_EQ(base->LastError(), BaseError::kMsgFileTooBig);

  // A file another program removed: its error, and the base goes on.
  fs::remove(dir_ / "1.msg");
  EXPECT_EQ(base->ReadMessage(1), nullptr);
  EXPECT_EQ(base->LastError(), BaseError::FromFileError(platform::kErrorNotFound));
  EXPECT_EQ(base->ChangeAttributes(1, ~0u, 8), -1);
  EXPECT_FALSE(dir_.Exists("1.msg"));
  // The listing is not rescanned, so the removed file still counts.
  EXPECT_EQ(base->Count(), 4);
}

TEST_F(MsgDirBaseTest, ChangeAttributesTouchesOnlyTheAttributeWord) {
  // kAttrLocal | kAttrPrivate is stored as the word 0x0101.
  dir_.Write("1.msg", MessageFile("x", kAttrLocal | kAttrPrivate));
  const std::string before = dir_.Read("1.msg");
  std::unique_ptr<MsgDirBase> base = OpenBase();
  struct Case {
    uint32_t and_mask;
    uint32_t or_mask;
    int64_t result;
    uint16_t stored;
  } cases[] = {
      {~0u, 0, 0x0101, 0x0101},
      {~0u, kAttrScanned, 0x0101, 0x0101},  // does not fit into 16 bits
      {~0u, kAttrSent, 0x0101, 0x0109},
      {~kAttrPrivate, 0, 0x0109, 0x0108},
  };
  // Each call returns the word as it was before the change: with kAttrSent it returns 0x0101 and
  // stores 0x0109, and clearing kAttrPrivate then returns 0x0109 and stores 0x0108.
  for (const Case& c : cases) {
    EXPECT_EQ(base->ChangeAttributes(1, c.and_mask, c.or_mask), c.result);
    std::string after = dir_.Read("1.msg");
    std::string expected = before;
    expected[186] = static_cast<char>(c.stored & 0xFF);
    expected[187] = static_cast<char>(c.stored >> 8);
    // Only bytes 186 and 187 may differ from the original file.
    EXPECT_EQ(after, expected) << c.or_mask;
  }
  // There is only one message, so position 2 is a bad index.
  EXPECT_EQ(base->ChangeAttributes(2, ~0u, 0), -1);
  EXPECT_EQ(base->LastError(), BaseError::kMsgDirBadIndex);
}

TEST_F(MsgDirBaseTest, DeleteClosesUpPositions) {
  WriteMessages({1, 2, 3, 4, 5});
  std::unique_ptr<MsgDirBase> base = OpenBase();
  ASSERT_TRUE(base->DeleteMessage(3));
  EXPECT_FALSE(dir_.Exists("3.msg"));
  EXPECT_EQ(base->Count(), 4);
  // Positions close up: m4 moves from position 4 to 3.
  EXPECT_EQ(SubjectAt(*base, 3), "m4");
  // Only four positions remain, so 5 is out of range.
  EXPECT_FALSE(base->DeleteMessage(5));
  EXPECT_EQ(base->LastError(), BaseError::kMsgDirBadIndex);

  fs::remove(dir_ / "4.msg");  // gone behind the base's back
  // Position 3 now names 4.msg, already removed; the delete reports not-found and the listing
  // keeps the entry.
  EXPECT_FALSE(base->DeleteMessage(3));
  EXPECT_EQ(base->LastError(), BaseError::FromFileError(platform::kErrorNotFound));
  EXPECT_EQ(base->Count(), 4);
}

TEST_F(MsgDirBaseTest, LastReadRecords) {
  WriteMessages({1, 4, 6});
  std::unique_ptr<MsgDirBase> base = OpenBase();
  // Reading from a missing LastRead file creates it empty and gives position 0.
  EXPECT_EQ(base->GetLastRead(5), 0);  // created empty, no record
  EXPECT_EQ(dir_.Read("lastread"), "");
  ASSERT_TRUE(base->SetLastRead(5, 2));
  // Each user has a 4-byte record of two little-endian 16-bit words. User 5's record starts at 5 *
  // 4 = 20, the records before it are zero-filled, and position 2 is stored as its file number 4
  // in both words.
  EXPECT_EQ(dir_.Read("lastread"), std::string(20, '\0') + "\x04\x00\x04\x00"s);
  EXPECT_EQ(base->GetLastRead(5), 2);
  // A zero-filled record and a record past the end of the file both give 0.
  EXPECT_EQ(base->GetLastRead(4), 0);
  EXPECT_EQ(base->GetLastRead(6), 0);

  ASSERT_TRUE(base->SetLastRead(1, 9));  // outside the base: number 0
  // User 1's record is bytes 4 to 7.
  EXPECT_EQ(dir_.Read("lastread").substr(4, 4), std::string(4, '\0'));

  // The stored message is deleted: the position of the one before it.
  ASSERT_TRUE(base->DeleteMessage(2));
  // With number 4 deleted, user 5 gets the position of number 1, the message before it.
  EXPECT_EQ(base->GetLastRead(5), 1);
  ASSERT_TRUE(base->DeleteMessage(1));
  // With no message before it, the position is 0.
  EXPECT_EQ(base->GetLastRead(5), 0);
}

TEST_F(MsgDirBaseTest, ReadOnlyBaseReadsEverythingAndChangesNothing) {
  WriteMessages({1, 4});
  MsgDirBase base(dir_.path(), testing::ReadOnlyOptions());
  ASSERT_TRUE(base.Acquire());
  EXPECT_EQ(SubjectAt(base, 2), "m4");
  EXPECT_EQ(base.GetLastRead(0), 0);  // no LastRead file, and none made
  EXPECT_TRUE(base.LastError().ok());
  // RefusesEveryChange tries the changing operations on the read-only base.
  EXPECT_TRUE(testing::RefusesEveryChange(base));
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"1.msg", "4.msg"}));
  EXPECT_EQ(dir_.Read("1.msg"), MessageFile("m1"));

  dir_.Write("lastread", "\x04\x00\x04\x00"s);
  // A LastRead file that appears later is read: number 4 is position 2.
  EXPECT_EQ(base.GetLastRead(0), 2);
}

TEST_F(MsgDirBaseTest, LastReadInAnyCaseAndHeldExclusively) {
  WriteMessages({300, 301});
  dir_.Write("LastRead", "\x2c\x01\x2c\x01\x2d\x01\x2d\x01"s);  // 300, 301
  std::unique_ptr<MsgDirBase> base = OpenBase();
  // Numbers 300 and 301 map to positions 1 and 2.
  EXPECT_EQ(base->GetLastRead(0), 1);
  EXPECT_EQ(base->GetLastRead(1), 2);
  ASSERT_TRUE(base->SetLastRead(0, 2));
  // The existing LastRead name is reused as it is spelled; no lowercase file is added.
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"300.msg", "301.msg", "LastRead"}));
  // Position 2 is number 301, 0x012D, written little-endian into both words of record 0.
  EXPECT_EQ(dir_.Read("LastRead"), "\x2d\x01\x2d\x01\x2d\x01\x2d\x01"s);

  // While another program holds the file, the operations report the
  // conflict; the position read is -1, not the first message.
  SharedFile holder(dir_ / "LastRead", kSharedExclusive);
  // holder keeps the file open exclusively until the end of the test.
  ASSERT_TRUE(holder.is_open());
  EXPECT_FALSE(base->SetLastRead(0, 1));
  EXPECT_EQ(base->LastError(), BaseError::FromFileError(platform::kErrorSharingViolation));
  // -1 tells a failed read apart from position 0.
  EXPECT_EQ(base->GetLastRead(0), -1);
  EXPECT_EQ(base->LastError(), BaseError::FromFileError(platform::kErrorSharingViolation));
}

// The LastRead file holds 16-bit numbers: a higher number is refused, not
// stored cut to 16 bits, and the base says how far a position can go.
TEST_F(MsgDirBaseTest, NumbersAboveTheLastReadLimit) {
  WriteMessages({65534, 65535, 65536});
  std::unique_ptr<MsgDirBase> base = OpenBase();
  // 65535 is the highest number a 16-bit word holds, so position 2 is the last one that can be
  // recorded.
  EXPECT_EQ(base->LastRecordablePosition(), 2);
  EXPECT_EQ(base->MessageNumber(3), 65536);
  ASSERT_TRUE(base->SetLastRead(0, 2));
  // Position 3 is number 65536, which would not fit.
  EXPECT_FALSE(base->SetLastRead(0, 3));
  EXPECT_EQ(base->LastError(), BaseError::kMsgNumberTooBig);
  // The refused call left the earlier record in place.
  EXPECT_EQ(base->GetLastRead(0), 2);
}

}  // namespace
}  // namespace morvex
