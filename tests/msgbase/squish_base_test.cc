/*
 * Tests a Squish message base made of three files: a .sqd data file of linked frames, a .sqi index
 * of 12-byte records, and a .sql last-read file. The tests drive SquishBase through Acquire,
 * WriteMessage, ReadMessage, DeleteMessage, ChangeAttributes and the last-read calls, then check
 * raw bytes with helpers that read fixed-width integers at file offsets. Most tests write messages
 * with one SquishBase, release it, inspect or damage the files directly, then open a new
 * SquishBase and compare. Locks are checked from a child process. Write failures are forced
 * through the file size limit, or through a recorder that makes a chosen write fail.
 */
#include "msgbase/squish_base.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/globals.h"
#include "config/message_catalog.h"
#include "config/run_state_guard.h"  // tests/config
#include "msgbase/squish_hash.h"
#include "msgbase/squish_test_util.h"
#include "platform/system_error.h"
#include "support/shared_file.h"
#include "testutil/child_process.h"
#include "testutil/classic_lock.h"
#include "testutil/file_change_recorder.h"
#include "testutil/read_only_base.h"
#include "testutil/run_morvex.h"
#include "testutil/same_message.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

using namespace morvex::squish;
using morvex::testing::ChildProcess;
using morvex::testing::ClassicLock;
using morvex::testing::CutFile;
using morvex::testing::FileBytes;
using morvex::testing::FileChangeRecorder;
using morvex::testing::FileU16;
using morvex::testing::FileU32;
using morvex::testing::PutFileU32;
using morvex::testing::SquishImage;
using morvex::testing::TempDir;
using morvex::testing::WriteFile;

// Fixed date for every test message, so the DOS stamp and the FTS date text in the layout test
// have known values. Year 2005 is stored as 25 years past 1980.
const MessageDate kWritten{
    .day = 5, .month = 3, .year = 2005, .hour = 9, .minute = 7, .second = 30};

// Builds a message from Sysop with the given subject and recipient. Lines keep their CR endings
// and are stored joined with nothing added between them, so the layout test expects
// "Hello\rWorld\r" followed by one NUL.
Message NewMessage(const std::string& subject, const std::string& to = "Joe User",
                   std::vector<std::string> lines = {"Hello\r", "World\r"}) {
  Message msg;
  msg.from = "Sysop";
  msg.to = to;
  msg.subject = subject;
  msg.date_written = kWritten;
  msg.lines = std::move(lines);
  return msg;
}

// Takes a classic fcntl lock on byte 0 of `path`, as other Squish software
// does; true when it was granted at once.
bool TakeClassicLock(const std::string& path) { return ClassicLock(path, F_WRLCK, 0, 1); }

// Asks a separate process to take the lock, because fcntl locks belong to a process: a lock held
// by this test process never conflicts with a request from itself. The child reports whether it
// was granted, meaning no other process held byte 0.
bool LockIsFree(const std::string& path) {
  ChildProcess child([&] { return TakeClassicLock(path); });
  return child.ready();
}

// Gives each test a fresh temporary directory with a base named "area", plus paths and byte-level
// readers for its three files.
class SquishBaseTest : public ::testing::Test {
 public:
  std::string Sqd() const { return base_ + ".sqd"; }
  std::string Sqi() const { return base_ + ".sqi"; }
  std::string Sql() const { return base_ + ".sql"; }

  // Writes messages with subjects "1".."n" into the base and releases it.
  void WriteMessages(int n) {
    // Scoped to this helper, so tests can open their own SquishBase on the same files afterwards.
    SquishBase base(base_);
    ASSERT_TRUE(base.Acquire());
    for (int i = 1; i <= n; ++i) {
      Message msg = NewMessage(std::to_string(i));
      ASSERT_TRUE(base.WriteMessage(msg)) << i;
    }
    // Drops the lock, so a later base in the same test or a child process can take it.
    base.Release();
  }

 protected:
  // Reads every message by number from 1 to Count. An unreadable one shows as "?", so a gap
  // appears in the list instead of the loop stopping.
  std::vector<std::string> Subjects(SquishBase& base) {
    std::vector<std::string> subjects;
    for (int i = 1; i <= base.Count(); ++i) {
      auto msg = base.ReadMessage(i);
      subjects.push_back(msg ? msg->subject : "?");
    }
    return subjects;
  }

  // The frame offset is the first 32-bit field of each index record. Records are numbered from 1,
  // so message 3 starts at 2 * kIndexRecordSize.
  uint32_t FrameOf(int index) { return FileU32(Sqi(), kIndexRecordSize * (index - 1)); }
  // Decodes the frame header at a byte offset of the data file. It reads the whole file on each
  // call, so it sees the file as it is at that moment.
  FrameHeader FrameAt(uint32_t offset) {
    std::string bytes = FileBytes(Sqd());
    return DecodeFrameHeader(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
  }

  // Declared before base_ so it is built first, since base_ is initialized from its path.
  TempDir dir_;
  std::string base_ = dir_ / "area";
};

// Each path keeps its directory. Only .sqd, .sqi and .sql, in any case, are removed, so
// "notes.txt" stays whole. The three files are made with lower-case extensions next to it.
TEST_F(SquishBaseTest, ConstructorStripsTheExtensionAndCreatesLowerCaseFiles) {
  struct Case {
    std::string path;
    std::string base_path;
  };
  const Case cases[] = {
      {"AREA.SQD", "AREA"}, {"area.sqi", "area"},       {"Mixed.SqL", "Mixed"},
      {"plain", "plain"},   {"notes.txt", "notes.txt"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    SquishBase base(dir / c.path);
    EXPECT_TRUE(base.Valid()) << c.path;
    EXPECT_EQ(base.BasePath(), dir / c.base_path);
    for (const char* extension : {".sqd", ".sqi", ".sql"}) {
      EXPECT_TRUE(dir.Exists(c.base_path + extension)) << c.base_path << extension;
    }
  }
}

// Files already present in upper case must be opened rather than duplicated. After Acquire the
// directory still holds only the three, and the empty OTHER.SQD has received a full base header.
TEST_F(SquishBaseTest, ExistingFilesInAnyCaseAreUsed) {
  dir_.Write("OTHER.SQD", "");
  dir_.Write("OTHER.SQI", "");
  dir_.Write("OTHER.SQL", "");
  {
    SquishBase base(dir_ / "other.sqd");
    ASSERT_TRUE(base.Valid());
    ASSERT_TRUE(base.Acquire());
  }
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 3);
  EXPECT_EQ(FileBytes(dir_ / "OTHER.SQD").size(), kBaseHeaderSize);
}

// Failures surface in two ways. Create returns the error and leaves the pointer empty, while the
// constructor yields an object whose Valid() is false and whose LastError() tells why.
TEST_F(SquishBaseTest, ConstructionFailures) {
  std::unique_ptr<MessageBase> made;
  EXPECT_EQ(SquishBase::Create("", {}, &made), BaseError::FromFileError(platform::kErrorNotFound));
  EXPECT_EQ(made, nullptr);

  // A directory where the index file should be stops construction before the last-read file is
  // made, so blocked.sql must not exist.
  std::filesystem::create_directory(dir_ / "blocked.sqi");
  SquishBase blocked(dir_ / "blocked");
  EXPECT_FALSE(blocked.Valid());
  EXPECT_EQ(blocked.LastError(), BaseError::FromFileError(platform::kErrorIsDirectory));
  EXPECT_FALSE(blocked.Acquire());
  EXPECT_FALSE(dir_.Exists("blocked.sql"));

  SquishBase missing_dir(dir_ / "no/such/area");
  EXPECT_FALSE(missing_dir.Valid());
  EXPECT_FALSE(SquishBase::Create(dir_ / "no/such/area", {}, &made).ok());
  EXPECT_EQ(made, nullptr);

  // Create on a good path succeeds and hands over a valid base through the MessageBase pointer.
  EXPECT_TRUE(SquishBase::Create(base_, {}, &made).ok());
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->Valid());
}

// Two 60-character directory names make the path longer than the header's name field. The stored
// name is the first 79 characters, read as a NUL-ended string, while BasePath keeps every
// character.
TEST_F(SquishBaseTest, LongPathIsKeptWholeAndOnlyTheHeaderNameIsCut) {
  std::string deep = dir_.path() + std::string(60, 'd') + "/" + std::string(60, 'e');
  std::filesystem::create_directories(deep);
  std::string path = deep + "/area";
  SquishBase base(path + ".SQD");
  ASSERT_TRUE(base.Valid());
  EXPECT_EQ(base.BasePath(), path);
  ASSERT_TRUE(base.Acquire());
  base.Release();
  std::string header = FileBytes(path + ".sqd");
  EXPECT_EQ(std::string(header.c_str() + kBaseNameOffset), path.substr(0, 79));
}

TEST_F(SquishBaseTest, NewBaseAndFirstMessageLayout) {
  // The program id set here is what the PID kludge is checked against below.
  SquishBase base(base_, {.lock_timeout_ms = 0, .program_id = kProgramId});
  ASSERT_TRUE(base.Acquire());
  // The header of a new base is written at once.
  ASSERT_EQ(FileBytes(Sqd()).size(), kBaseHeaderSize);
  // A new base has header length 256, no messages, next identifier 1, data ending at the header,
  // 28-byte frame headers, and the base name stored in the header.
  EXPECT_EQ(FileU16(Sqd(), kHeaderLengthOffset), 256);
  EXPECT_EQ(FileU32(Sqd(), kMessageCountOffset), 0u);
  EXPECT_EQ(FileU32(Sqd(), kNextUidOffset), 1u);
  EXPECT_EQ(FileU32(Sqd(), kEndOfDataOffset), 256u);
  EXPECT_EQ(FileU16(Sqd(), kFrameHeaderSizeOffset), 28);
  EXPECT_EQ(std::string(FileBytes(Sqd()).c_str() + kBaseNameOffset), base_);
  EXPECT_EQ(base.Count(), 0);

  Message msg = NewMessage("Greetings");
  msg.attr = kAttrLocal | kAttrPrivate;
  msg.orig_addr = {2, 320, 100, 5};
  msg.dest_addr = {2, 320, 200, 0};
  // WriteMessage takes the message by reference and fills in what it adds, so the added kludges
  // are read back from msg itself.
  ASSERT_TRUE(base.WriteMessage(msg));
  // The caller's message gained the kludges it lacked.
  ASSERT_GE(msg.kludges.size(), 5u);
  EXPECT_EQ(msg.kludges[0], "CHRS: IBMPC 2");
  EXPECT_EQ(msg.kludges[1], std::string("PID: ") + kProgramId);
  base.Release();
  // Release must drop the lock so that a child process can take it.
  EXPECT_TRUE(LockIsFree(Sqd()));

  // Control area as stored: each kludge is preceded by byte 0x01 and the whole area ends with a
  // single NUL. The text likewise gets one NUL. n is the message length: fixed message header plus
  // both parts.
  std::string control;
  for (const std::string& kludge : msg.kludges) control += "\x01" + kludge;
  control += '\0';
  const std::string text = std::string("Hello\rWorld\r") + '\0';
  const uint32_t n = static_cast<uint32_t>(kMessageHeaderSize + control.size() + text.size());

  // Base header.
  EXPECT_EQ(FileU32(Sqd(), kMessageCountOffset), 1u);
  EXPECT_EQ(FileU32(Sqd(), kHighMessageOffset), 1u);
  EXPECT_EQ(FileU32(Sqd(), kNextUidOffset), 2u);
  EXPECT_EQ(FileU32(Sqd(), kFirstFrameOffset), 256u);
  EXPECT_EQ(FileU32(Sqd(), kLastFrameOffset), 256u);
  EXPECT_EQ(FileU32(Sqd(), kFirstFreeFrameOffset), 0u);
  EXPECT_EQ(FileU32(Sqd(), kLastFreeFrameOffset), 0u);
  // One frame, so end of data = 256 header + 28 frame header + n. A first frame has no spare room,
  // so the file size equals this value.
  EXPECT_EQ(FileU32(Sqd(), kEndOfDataOffset), 256 + 28 + n);
  std::string data = FileBytes(Sqd());
  ASSERT_EQ(data.size(), 256 + 28 + n);

  // Frame header.
  FrameHeader frame = FrameAt(256);
  // A new frame is exactly as long as its message. With one message, both of its chain links are
  // 0.
  EXPECT_EQ(frame.signature, kFrameSignature);
  EXPECT_EQ(frame.next, 0u);
  EXPECT_EQ(frame.prev, 0u);
  EXPECT_EQ(frame.frame_length, n);
  EXPECT_EQ(frame.message_length, n);
  EXPECT_EQ(frame.control_length, control.size());
  EXPECT_EQ(frame.type, kFrameMessage);
  EXPECT_EQ(frame.reserved, 0);

  // Message header.
  const uint64_t h = 256 + 28;
  // WriteMessage adds kAttrUidValid to the caller's attributes.
  EXPECT_EQ(FileU32(Sqd(), h + kAttrOffset), kAttrLocal | kAttrPrivate | kAttrUidValid);
  // Names are NUL-padded to their full field width; "Sysop" fills 5 of the kFromSize bytes.
  EXPECT_EQ(data.substr(h + kFromOffset, kFromSize), std::string("Sysop") + std::string(31, '\0'));
  EXPECT_EQ(data.substr(h + kToOffset, 9), std::string("Joe User") + '\0');
  EXPECT_EQ(data.substr(h + kSubjectOffset, 10), std::string("Greetings") + '\0');
  // An address is four 16-bit fields in the order zone, net, node, point: 2:320/100.5.
  EXPECT_EQ(FileU16(Sqd(), h + kOrigAddrOffset), 2);
  EXPECT_EQ(FileU16(Sqd(), h + kOrigAddrOffset + 2), 320);
  EXPECT_EQ(FileU16(Sqd(), h + kOrigAddrOffset + 4), 100);
  EXPECT_EQ(FileU16(Sqd(), h + kOrigAddrOffset + 6), 5);
  EXPECT_EQ(FileU16(Sqd(), h + kDestAddrOffset + 4), 200);
  EXPECT_EQ(FileU32(Sqd(), h + kDateWrittenOffset), EncodeDosStamp(kWritten));
  // The date is a DOS stamp whose bits 9 to 15 hold years since 1980, so 2005 gives 25.
  EXPECT_EQ((FileU32(Sqd(), h + kDateWrittenOffset) >> 9) & 0x7F, 25u);
  EXPECT_EQ(FileU32(Sqd(), h + kDateArrivedOffset), 0u);
  // Every byte from the UTC offset field up to the identifier is zero.
  EXPECT_EQ(data.substr(h + kUtcOffsetOffset, kUidOffset - kUtcOffsetOffset),
            std::string(kUidOffset - kUtcOffsetOffset, '\0'));
  EXPECT_EQ(FileU32(Sqd(), h + kUidOffset), 1u);
  // The FTS date text: two-digit day, month name, two-digit year, two spaces, then the time, ended
  // by a NUL.
  EXPECT_EQ(data.substr(h + kFtsDateOffset, kFtsDateSize),
            std::string("05 Mar 05  09:07:30") + '\0');

  // Control area and text with their NULs.
  EXPECT_EQ(data.substr(h + kMessageHeaderSize, control.size()), control);
  EXPECT_EQ(data.substr(h + kMessageHeaderSize + control.size()), text);

  // Index record.
  ASSERT_EQ(FileBytes(Sqi()).size(), kIndexRecordSize);
  EXPECT_EQ(FileU32(Sqi(), 0), 256u);
  EXPECT_EQ(FileU32(Sqi(), 4), 1u);
  EXPECT_EQ(FileU32(Sqi(), 8), SquishHash("Joe User"));
}

// Round trip of every field, including truncation. A 50-character sender comes back as 35
// characters, the most the 36-byte field holds with its NUL.
TEST_F(SquishBaseTest, WrittenMessagesReadBack) {
  SquishBase base(base_);
  ASSERT_TRUE(base.Acquire());
  Message msg = NewMessage("Subject", "Joe User", {"First line\r", "\r", "Last line\r"});
  msg.from = std::string(50, 'f');
  msg.orig_addr = {2, 320, 100, 5};
  msg.dest_addr = {1, 2, 3, 0};
  msg.date_arrived = {.day = 6, .month = 3, .year = 2005, .hour = 10, .minute = 0, .second = 2};
  msg.kludges = {"MSGID: 2:320/100.5 12345678"};
  ASSERT_TRUE(base.WriteMessage(msg));
  Message plain = NewMessage("Second");
  ASSERT_TRUE(base.WriteMessage(plain));

  auto read = base.ReadMessage(1);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->attr, kAttrLocal | kAttrUidValid);
  EXPECT_EQ(read->from, std::string(35, 'f'));
  EXPECT_EQ(read->to, "Joe User");
  EXPECT_EQ(read->subject, "Subject");
  EXPECT_EQ(read->orig_addr, (FidoAddress{2, 320, 100, 5}));
  EXPECT_EQ(read->dest_addr, (FidoAddress{1, 2, 3, 0}));
  EXPECT_EQ(read->date_written, kWritten);
  EXPECT_EQ(read->date_arrived, msg.date_arrived);
  // msg was updated by WriteMessage, so this compares against the kludges as stored, the inserted
  // ones included.
  EXPECT_EQ(read->kludges, msg.kludges);
  EXPECT_EQ(read->lines, msg.lines);

  auto second = base.ReadMessage(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->subject, "Second");
  // A zero arrival date reads back as 1980, month 0, day 0.
  EXPECT_EQ(second->date_arrived.year, 1980);
  EXPECT_EQ(second->date_arrived.month, 0);
  EXPECT_EQ(second->date_arrived.day, 0);

  // Numbers run from 1 to Count. Zero, one past the end, and negatives return null with
  // kSquishBadIndex.
  for (int index : {0, 3, -1}) {
    EXPECT_EQ(base.ReadMessage(index), nullptr);
    EXPECT_EQ(base.LastError(), BaseError::kSquishBadIndex);
  }
}

// ReadMessage can refill a Message from an earlier call. The result must match a fresh read even
// when the old object held more lines, kludges or set fields than the new message has.
TEST_F(SquishBaseTest, ReadingIntoAnEarlierMessageGivesWhatAFreshReadGives) {
  SquishBase base(base_);
  ASSERT_TRUE(base.Acquire());
  Message rich = NewMessage("Rich", "Joe User", {"One\r", "Two\r", "Three\r", "Four\r"});
  rich.orig_addr = {2, 320, 100, 5};
  rich.date_arrived = {.day = 6, .month = 3, .year = 2005};
  rich.kludges = {"MSGID: 2:320/100.5 12345678", "REPLY: 1:2/3 1"};
  ASSERT_TRUE(base.WriteMessage(rich));
  Message plain = NewMessage("Plain", "Ann", {"Only\r"});
  ASSERT_TRUE(base.WriteMessage(plain));

  // Each order: fewer lines after more, and more after fewer.
  for (auto [first, second] : {std::pair{1, 2}, std::pair{2, 1}}) {
    std::unique_ptr<Message> fresh = base.ReadMessage(second);
    ASSERT_NE(fresh, nullptr);
    std::unique_ptr<Message> msg = base.ReadMessage(first);
    ASSERT_NE(msg, nullptr);
    // The earlier result is passed back in, and the returned pointer is what gets checked.
    msg = base.ReadMessage(second, std::move(msg));
    ASSERT_NE(msg, nullptr);
    EXPECT_TRUE(testing::SameMessage(*msg, *fresh)) << first << " then " << second;
  }
}

// Until Acquire, every call fails with kNotOpen and returns its failure value: -1 for counts and
// attributes, null or false otherwise.
TEST_F(SquishBaseTest, OperationsNeedAnAcquiredBase) {
  WriteMessages(2);
  SquishBase base(base_);
  Message msg = NewMessage("x");
  EXPECT_EQ(base.Count(), -1);
  EXPECT_EQ(base.LastError(), BaseError::kNotOpen);
  EXPECT_EQ(base.ReadMessage(1), nullptr);
  EXPECT_FALSE(base.WriteMessage(msg));
  EXPECT_EQ(base.ChangeAttributes(1, ~0u, 0), -1);
  EXPECT_FALSE(base.DeleteMessage(1));
  EXPECT_EQ(base.GetLastRead(0), -1);
  EXPECT_FALSE(base.SetLastRead(0, 1));
  EXPECT_EQ(base.LastError(), BaseError::kNotOpen);

  // Acquire nests: two calls need two Releases. The lock stays held and Count stays valid until
  // the open count reaches 0.
  ASSERT_TRUE(base.Acquire());
  ASSERT_TRUE(base.Acquire());
  base.Release();
  EXPECT_EQ(base.OpenCount(), 1);
  EXPECT_EQ(base.Count(), 2);
  EXPECT_FALSE(LockIsFree(Sqd()));
  base.Release();
  EXPECT_EQ(base.OpenCount(), 0);
  EXPECT_EQ(base.Count(), -1);
  EXPECT_TRUE(LockIsFree(Sqd()));
}

// Another process holds the classic lock. Acquire retries until the 300 ms timeout, then fails
// with kLockTimeOut without counting an open. The elapsed-time check only requires a lower bound
// of 250 ms.
TEST_F(SquishBaseTest, AcquireWaitsForTheLockOfAnotherProgramThenFails) {
  WriteMessages(1);
  std::string before = FileBytes(Sqd());
  ChildProcess other([&] { return TakeClassicLock(Sqd()); });
  ASSERT_TRUE(other.ready());
  SquishBase base(base_, {.lock_timeout_ms = 300, .program_id = ""});
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(base.Acquire());
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(250));
  EXPECT_EQ(base.LastError(), BaseError::kLockTimeOut);
  EXPECT_EQ(base.OpenCount(), 0);

  other.Release();
  // Once the other process lets go, the same object acquires normally.
  EXPECT_TRUE(base.Acquire());
  EXPECT_EQ(base.Count(), 1);
  base.Release();
  EXPECT_EQ(FileBytes(Sqd()), before);  // an unchanged header is not rewritten
}

// Each case damages a copy of a good three-message base, then opens it twice. The first open must
// repair it, read the expected messages, and accept a write and a delete. The second open must
// find nothing more to repair, which the single report proves.
TEST_F(SquishBaseTest, OpenRepairsAHeaderThatDisagreesWithTheIndexAndFrames) {
  WriteMessages(3);
  const uint32_t end = FileU32(Sqd(), kEndOfDataOffset);
  const uint32_t third = FrameOf(3);
  struct Case {
    const char* what;
    std::function<void(SquishBaseTest*)> damage;
    std::vector<std::string> found;
    const char* reported;  // a piece of the one report
  };
  // Cutting the index to 23 bytes leaves one whole 12-byte record, so only message 1 survives.
  // Cutting the data one byte short leaves the last frame short, yet all three messages read back.
  // An end of data of 100 lies inside the 256-byte header. A last-frame link of 256 points at the
  // first frame. Byte 24 of a frame header is its type field.
  const Case cases[] = {
      {"count too high", [](SquishBaseTest* t) {
         // The header claims 5 messages while the index holds 3, so the count is brought down to
         // 3.
         PutFileU32(t->Sqd(), kMessageCountOffset, 5);
         PutFileU32(t->Sqd(), kHighMessageOffset, 5);
       }, {"1", "2", "3"}, "message count 3 (was 5)"},
      {"count too low (a write not yet counted)", [](SquishBaseTest* t) {
         // The header is set back to how it looked before the third write was counted, yet the
         // third message is still recovered.
         PutFileU32(t->Sqd(), kMessageCountOffset, 2);
         PutFileU32(t->Sqd(), kHighMessageOffset, 2);
         PutFileU32(t->Sqd(), kNextUidOffset, 3);
       }, {"1", "2", "3"}, "written but not yet counted"},
      {"index cut inside a record", [](SquishBaseTest* t) { CutFile(t->Sqi(), 23); }, {"1"},
       "message count 1 (was 3)"},
      {"data cut inside the last frame", [&](SquishBaseTest* t) { CutFile(t->Sqd(), end - 1); },
       {"1", "2", "3"}, "has been repaired"},
      {"end of data inside the header",
       [](SquishBaseTest* t) { PutFileU32(t->Sqd(), kEndOfDataOffset, 100); }, {"1", "2", "3"},
       "end of data"},
      {"highest number", [](SquishBaseTest* t) { PutFileU32(t->Sqd(), kHighMessageOffset, 7); },
       {"1", "2", "3"}, "highest message number 3 (was 7)"},
      {"last frame", [&](SquishBaseTest* t) { PutFileU32(t->Sqd(), kLastFrameOffset, 256); },
       {"1", "2", "3"}, "links"},
      {"last frame left being written",
       [&](SquishBaseTest* t) { morvex::testing::PutFileU16(t->Sqd(), third + 24, kFrameBeingWritten); },
       {"1", "2", "3"}, "being written completed"},
  };
  // Saves the global run state and restores it at scope exit. The message catalog is closed and
  // pointed at the build directory with English chosen, so the report texts searched for below are
  // English.
  morvex::testing::RunStateGuard state;
  CloseMessageFile();
  g.program_dir = morvex::testing::BuildDir() + "/";
  g.settings.language = kEnglish;
  const std::string good_data = FileBytes(Sqd());
  const std::string good_index = FileBytes(Sqi());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the same good files, because the previous case's opens changed them.
    dir_.Write("area.sqd", good_data);
    dir_.Write("area.sqi", good_index);
    c.damage(this);
    std::vector<std::string> reports;
    BaseOptions options;
    // Collects every repair report across both opens.
    options.report = [&](const std::string& text) { reports.push_back(text); };
    for (int open = 0; open < 2; ++open) {
      SquishBase base(base_, options);
      ASSERT_TRUE(base.Acquire()) << base.LastError();
      EXPECT_EQ(Subjects(base), c.found);
      Message msg = NewMessage("after");
      // Writing and then deleting checks that the repaired counts and chains are usable, not only
      // readable. It also leaves the same messages for the second open to find.
      ASSERT_TRUE(base.WriteMessage(msg));
      EXPECT_EQ(base.ReadMessage(base.Count())->subject, "after");
      ASSERT_TRUE(base.DeleteMessage(base.Count()));
    }
    // Exactly one report means the second open found the base already repaired.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(base_), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find(c.reported), std::string::npos) << reports[0];
  }
}

// Damage that cannot be repaired: a frame header size other than 28, or a header cut to 100 bytes.
// Acquire must fail with the matching error, leave no lock behind, and change no byte of either
// file.
TEST_F(SquishBaseTest, OpenRefusesWhatItCannotRepairAndWritesNothing) {
  WriteMessages(2);
  struct Case {
    const char* what;
    std::function<void(SquishBaseTest*)> damage;
    BaseError code;
  };
  const Case cases[] = {
      {"frame header size",
       [](SquishBaseTest* t) { morvex::testing::PutFileU16(t->Sqd(), kFrameHeaderSizeOffset, 26); },
       BaseError::kSquishBadFrameHeaderSize},
      {"header cut", [](SquishBaseTest* t) { CutFile(t->Sqd(), 100); }, BaseError::kEndOfFile},
  };
  const std::string good_data = FileBytes(Sqd());
  const std::string good_index = FileBytes(Sqi());
  for (const Case& c : cases) {
    dir_.Write("area.sqd", good_data);
    dir_.Write("area.sqi", good_index);
    c.damage(this);
    const std::string damaged_data = FileBytes(Sqd());
    const std::string damaged_index = FileBytes(Sqi());
    {
      SquishBase base(base_);
      EXPECT_FALSE(base.Acquire()) << c.what;
      EXPECT_EQ(base.LastError(), c.code) << c.what;
      EXPECT_EQ(base.Count(), -1);
      Message msg = NewMessage("x");
      EXPECT_FALSE(base.WriteMessage(msg));
      EXPECT_TRUE(LockIsFree(Sqd())) << c.what;
    }
    EXPECT_EQ(FileBytes(Sqd()), damaged_data) << c.what;
    EXPECT_EQ(FileBytes(Sqi()), damaged_index) << c.what;
  }
}

TEST_F(SquishBaseTest, DeleteMessageClosesUpTheIndexAndFreesTheFrame) {
  WriteMessages(5);
  // frames[i] holds the frame offset of message i before any deletion; index 0 is unused.
  uint32_t frames[6];
  for (int i = 1; i <= 5; ++i) frames[i] = FrameOf(i);
  {
    SquishBase base(base_);
    ASSERT_TRUE(base.Acquire());
    // Numbers outside 1 to 5 are refused.
    EXPECT_FALSE(base.DeleteMessage(0));
    EXPECT_FALSE(base.DeleteMessage(6));
    // Deleting message 3 shifts the later index records down and links frame 2 directly to frame
    // 4. Frame 3 is left alone on the free chain with both links 0.
    ASSERT_TRUE(base.DeleteMessage(3));
    EXPECT_EQ(base.Count(), 4);
    EXPECT_EQ(Subjects(base), (std::vector<std::string>{"1", "2", "4", "5"}));
    base.Release();
  }
  EXPECT_EQ(FileBytes(Sqi()).size(), 4 * kIndexRecordSize);
  EXPECT_EQ(FileU32(Sqd(), kMessageCountOffset), 4u);
  EXPECT_EQ(FileU32(Sqd(), kHighMessageOffset), 4u);
  EXPECT_EQ(FileU32(Sqd(), kFirstFreeFrameOffset), frames[3]);
  EXPECT_EQ(FileU32(Sqd(), kLastFreeFrameOffset), frames[3]);
  FrameHeader freed = FrameAt(frames[3]);
  EXPECT_EQ(freed.type, kFrameFree);
  EXPECT_EQ(freed.prev, 0u);
  EXPECT_EQ(freed.next, 0u);
  EXPECT_EQ(FrameAt(frames[2]).next, frames[4]);
  EXPECT_EQ(FrameAt(frames[4]).prev, frames[2]);

  {
    SquishBase base(base_);
    ASSERT_TRUE(base.Acquire());
    ASSERT_TRUE(base.DeleteMessage(1));  // first and last messages move the chain ends
    // After the first deletion, the old message 5 is number 3.
    ASSERT_TRUE(base.DeleteMessage(3));
    EXPECT_EQ(Subjects(base), (std::vector<std::string>{"2", "4"}));
    base.Release();
  }
  EXPECT_EQ(FileBytes(Sqi()).size(), 2 * kIndexRecordSize);
  EXPECT_EQ(FileU32(Sqd(), kFirstFrameOffset), frames[2]);
  EXPECT_EQ(FileU32(Sqd(), kLastFrameOffset), frames[4]);
  EXPECT_EQ(FrameAt(frames[2]).prev, 0u);
  EXPECT_EQ(FrameAt(frames[4]).next, 0u);
  // The free chain in order of deletion: 3, 1, 5.
  EXPECT_EQ(FileU32(Sqd(), kFirstFreeFrameOffset), frames[3]);
  EXPECT_EQ(FileU32(Sqd(), kLastFreeFrameOffset), frames[5]);
  EXPECT_EQ(FrameAt(frames[3]).next, frames[1]);
  EXPECT_EQ(FrameAt(frames[1]).prev, frames[3]);
  EXPECT_EQ(FrameAt(frames[1]).next, frames[5]);
  EXPECT_EQ(FrameAt(frames[5]).prev, frames[1]);
}

// Message 2 is 20 lines of 71 bytes, so its freed frame is large. A 30-line message then does not
// fit and is appended, leaving the free frame in place, while a short message fits and takes the
// frame whole.
TEST_F(SquishBaseTest, FreedFrameIsReusedAndKeepsItsLength) {
  {
    SquishBase base(base_);
    ASSERT_TRUE(base.Acquire());
    for (int i = 1; i <= 3; ++i) {
      Message msg = NewMessage(std::to_string(i));
      if (i == 2) msg.lines.assign(20, std::string(70, 'x') + "\r");
      ASSERT_TRUE(base.WriteMessage(msg));
    }
    base.Release();
  }
  const uint32_t freed = FrameOf(2);
  const uint32_t freed_length = FrameAt(freed).frame_length;
  const uint32_t end = FileU32(Sqd(), kEndOfDataOffset);
  SquishBase base(base_);
  ASSERT_TRUE(base.Acquire());
  ASSERT_TRUE(base.DeleteMessage(2));
  Message big = NewMessage("big");
  big.lines.assign(30, std::string(70, 'y') + "\r");
  ASSERT_TRUE(base.WriteMessage(big));  // does not fit: appended
  EXPECT_EQ(base.Header().first_free_frame, freed);
  // After deleting 2, index 3 is the new big message, so end of data grew by its 28-byte frame
  // header plus its frame length.
  EXPECT_EQ(base.Header().end_of_data, end + 28 + FrameAt(FrameOf(3)).frame_length);
  Message small = NewMessage("small");
  ASSERT_TRUE(base.WriteMessage(small));
  EXPECT_EQ(Subjects(base), (std::vector<std::string>{"1", "3", "big", "small"}));
  // The fourth message, "small", sits in the freed frame.
  EXPECT_EQ(FrameOf(4), freed);
  base.Release();

  // The reused frame keeps its full length while its message is shorter. It is appended to the
  // message chain after "big" and becomes the last frame, the free chain is empty again, and end
  // of data did not move.
  FrameHeader reused = FrameAt(freed);
  EXPECT_EQ(reused.type, kFrameMessage);
  EXPECT_EQ(reused.frame_length, freed_length);
  EXPECT_LT(reused.message_length, freed_length);
  EXPECT_EQ(reused.prev, FrameOf(3));
  EXPECT_EQ(reused.next, 0u);
  EXPECT_EQ(FrameAt(FrameOf(3)).next, freed);
  EXPECT_EQ(FileU32(Sqd(), kFirstFreeFrameOffset), 0u);
  EXPECT_EQ(FileU32(Sqd(), kLastFreeFrameOffset), 0u);
  EXPECT_EQ(FileU32(Sqd(), kLastFrameOffset), freed);
  EXPECT_EQ(FileU32(Sqd(), kEndOfDataOffset), end + 28 + FrameAt(FrameOf(3)).frame_length);
}

// The limit is read from the header. With 100 messages, a maximum of 100 and 2 messages skipped,
// writing message 101 deletes the oldest message after the skipped ones, which is message 3.
TEST_F(SquishBaseTest, MessageLimitDeletesTheOldestAfterTheSkippedOnes) {
  WriteMessages(100);
  PutFileU32(Sqd(), kMaxMessagesOffset, 100);
  PutFileU32(Sqd(), kSkipCountOffset, 2);
  SquishBase base(base_);
  ASSERT_TRUE(base.Acquire());
  Message msg = NewMessage("101");
  ASSERT_TRUE(base.WriteMessage(msg));
  EXPECT_EQ(base.Count(), 100);
  std::vector<std::string> subjects = Subjects(base);
  EXPECT_EQ(subjects[0], "1");
  EXPECT_EQ(subjects[1], "2");
  EXPECT_EQ(subjects[2], "4");
  EXPECT_EQ(subjects[99], "101");

  // A limit below the skipped messages deletes nothing.
  base.Release();
  // A maximum of 1 with 100 skipped leaves no message that may be deleted, so the count rises to
  // 101.
  PutFileU32(Sqd(), kMaxMessagesOffset, 1);
  PutFileU32(Sqd(), kSkipCountOffset, 100);
  ASSERT_TRUE(base.Acquire());
  Message more = NewMessage("102");
  ASSERT_TRUE(base.WriteMessage(more));
  EXPECT_EQ(base.Count(), 101);
}

// KeepMessagesOnNextWrite suspends the header's maximum for one write only.
TEST_F(SquishBaseTest, AWriteAskedToKeepMessagesSkipsTheLimitOnce) {
  WriteMessages(3);
  PutFileU32(Sqd(), kMaxMessagesOffset, 3);
  SquishBase base(base_);
  ASSERT_TRUE(base.Acquire());
  base.KeepMessagesOnNextWrite();
  Message kept = NewMessage("4");
  ASSERT_TRUE(base.WriteMessage(kept));
  EXPECT_EQ(Subjects(base), (std::vector<std::string>{"1", "2", "3", "4"}));
  // The next write applies the limit again.
  Message next = NewMessage("5");
  ASSERT_TRUE(base.WriteMessage(next));
  // The limit of 3 deletes from the oldest, so 1 and 2 go to bring the count back to 3.
  EXPECT_EQ(Subjects(base), (std::vector<std::string>{"3", "4", "5"}));
  // A request spent on a write that failed does not carry over.
  base.Release();
  base.KeepMessagesOnNextWrite();
  Message refused = NewMessage("6");
  EXPECT_FALSE(base.WriteMessage(refused));
  // The maximum is lowered to 2 while the base is released. The next write brings three messages
  // plus the new one down to 2, proving the earlier request was not kept.
  PutFileU32(Sqd(), kMaxMessagesOffset, 2);
  ASSERT_TRUE(base.Acquire());
  Message limited = NewMessage("7");
  ASSERT_TRUE(base.WriteMessage(limited));
  EXPECT_EQ(base.Count(), 2);
}

// Builds a base byte by byte with identifiers 5, 10 and 15 and next identifier 30. It then writes
// a last-read file with one 4-byte identifier per user: 12, 10, 4, 20 and 30.
TEST_F(SquishBaseTest, LastReadIdentifiersFindTheirMessages) {
  SquishImage image;
  for (uint32_t uid : {5u, 10u, 15u}) {
    std::string body = morvex::testing::MessageHeaderBytes(0, "a", "b", "c", uid) + '\0' + '\0';
    FrameHeader frame;
    frame.message_length = frame.frame_length = static_cast<uint32_t>(body.size());
    frame.control_length = 1;
    image.AddIndex(image.AddFrame(frame, body), uid);
  }
  image.header.message_count = image.header.high_message = 3;
  image.header.next_uid = 30;
  image.Write(base_);
  std::string last_read;
  for (uint32_t uid : {12u, 10u, 4u, 20u, 30u}) {
    uint8_t bytes[4];
    EncodeFixed32(bytes, uid);
    last_read.append(reinterpret_cast<const char*>(bytes), 4);
  }
  dir_.Write("area.sql", last_read);

  SquishBase base(base_);
  ASSERT_TRUE(base.Acquire());
  // GetLastRead returns the number of the highest message whose identifier is at most the stored
  // one. 12 and 10 both give 2 (identifier 10), 4 is below every message and gives 0, and 20 gives
  // 3.
  const int32_t expected[] = {2, 2, 0, 3};
  for (int user = 0; user < 4; ++user) {
    EXPECT_EQ(base.GetLastRead(user), expected[user]) << user;
    EXPECT_EQ(base.LastError(), BaseError());
  }
  EXPECT_EQ(base.GetLastRead(4), 0);  // identifier 30 is not below NextUid
  EXPECT_EQ(base.LastError(), BaseError::kSquishBadIndex);
  EXPECT_EQ(base.GetLastRead(9), 0);  // no record
  EXPECT_EQ(base.LastError(), BaseError());
  // A negative user reads nothing and returns 0.
  EXPECT_EQ(base.GetLastRead(-1), 0);
}

TEST_F(SquishBaseTest, SetLastReadStoresTheIdentifier) {
  WriteMessages(3);
  SquishBase base(base_);
  ASSERT_TRUE(base.Acquire());
  ASSERT_TRUE(base.DeleteMessage(1));  // identifiers 2, 3 remain
  // SetLastRead stores the identifier of the given message, not its number: message 1 is now
  // identifier 2. Writing user 2 grows the file to three 4-byte records, the first two zero.
  EXPECT_TRUE(base.SetLastRead(2, 1));
  EXPECT_EQ(FileBytes(Sql()).size(), 12u);
  EXPECT_EQ(FileU32(Sql(), 8), 2u);
  EXPECT_EQ(FileU32(Sql(), 0), 0u);
  EXPECT_EQ(base.GetLastRead(2), 1);
  EXPECT_EQ(base.GetLastRead(0), 0);

  // Out of range: identifier 0, "nothing read".
  EXPECT_TRUE(base.SetLastRead(2, 0));
  EXPECT_EQ(base.LastError(), BaseError::kSquishBadIndex);
  EXPECT_EQ(FileU32(Sql(), 8), 0u);

  // An index record that cannot be read (the file was cut by someone who
  // ignored the lock) leaves the stored value alone.
  EXPECT_TRUE(base.SetLastRead(1, 2));
  base.Release();
  ASSERT_TRUE(base.Acquire());
  // Cutting the index to one 12-byte record makes message 2 unreadable. User 1 keeps identifier 3,
  // stored by the call just above.
  CutFile(Sqi(), 12);
  EXPECT_FALSE(base.SetLastRead(1, 2));
  EXPECT_EQ(base.LastError(), BaseError::kEndOfFile);
  EXPECT_EQ(FileU32(Sql(), 4), 3u);
}

// A viewer opens a base other programs write: it reads everything, holds
// writers off while it reads, and changes no byte, not even of an empty base.
TEST_F(SquishBaseTest, ReadOnlyBaseReadsEverythingAndChangesNothing) {
  WriteMessages(3);
  {
    // A writing base records user 1 as having read message 2, so the last-read file has content to
    // compare.
    SquishBase writer(base_);
    ASSERT_TRUE(writer.Acquire());
    ASSERT_TRUE(writer.SetLastRead(1, 2));
  }
  // Snapshots of all three files; the read-only base must leave every byte as it was.
  const std::string sqd = FileBytes(Sqd()), sqi = FileBytes(Sqi()), sql = FileBytes(Sql());
  {
    SquishBase base(base_, testing::ReadOnlyOptions());
    ASSERT_TRUE(base.Valid());
    ASSERT_TRUE(base.Acquire());
    // A reader still holds the lock while it is open.
    EXPECT_FALSE(LockIsFree(Sqd()));
    EXPECT_EQ(Subjects(base), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(base.GetLastRead(1), 2);
    EXPECT_TRUE(testing::RefusesEveryChange(base));
  }
  EXPECT_TRUE(LockIsFree(Sqd()));
  EXPECT_EQ(FileBytes(Sqd()), sqd);
  EXPECT_EQ(FileBytes(Sqi()), sqi);
  EXPECT_EQ(FileBytes(Sql()), sql);

  // Without a last-read file nothing is recorded, and none is made.
  std::filesystem::remove(Sql());
  {
    SquishBase base(base_, testing::ReadOnlyOptions());
    ASSERT_TRUE(base.Acquire());
    EXPECT_EQ(base.GetLastRead(1), 0);
    EXPECT_TRUE(base.LastError().ok());
  }
  EXPECT_FALSE(dir_.Exists("area.sql"));

  // A base another program has just created, with empty files.
  const std::string fresh = dir_ / "fresh";
  testing::WriteFile(fresh + ".sqd", "");
  testing::WriteFile(fresh + ".sqi", "");
  {
    // Empty files left by another program read as an empty base. Unlike a writing open, this one
    // must not put a header into the data file.
    SquishBase base(fresh, testing::ReadOnlyOptions());
    ASSERT_TRUE(base.Acquire());
    EXPECT_EQ(base.Count(), 0);
  }
  EXPECT_EQ(FileBytes(fresh + ".sqd"), "");

  // A base an interrupted writer left to be set right is refused as it is,
  // and not a byte changes: the next open to write repairs it.
  PutFileU32(Sqd(), kMessageCountOffset, 5);
  PutFileU32(Sqd(), kHighMessageOffset, 5);
  const std::string damaged = FileBytes(Sqd());
  {
    SquishBase base(base_, testing::ReadOnlyOptions());
    EXPECT_FALSE(base.Acquire());
    EXPECT_EQ(base.LastError(), BaseError::kReadOnly);
  }
  EXPECT_EQ(FileBytes(Sqd()), damaged);
  EXPECT_EQ(FileBytes(Sqi()), sqi);

  // A base that does not exist is not created.
  std::unique_ptr<MessageBase> missing;
  EXPECT_EQ(SquishBase::Create(dir_ / "missing", testing::ReadOnlyOptions(), &missing),
            BaseError::FromFileError(platform::kErrorNotFound));
  EXPECT_EQ(missing, nullptr);
  EXPECT_FALSE(dir_.Exists("missing.sqd"));
}

// The index hash carries the read bit. Message 2, written as read, has kIndexHashReadBit set in
// its record's hash; message 1 does not.
TEST_F(SquishBaseTest, ChangeAttributesRewritesOnlyAChangeAndKeepsTheReadBitInTheIndex) {
  {
    SquishBase base(base_);
    ASSERT_TRUE(base.Acquire());
    Message unread = NewMessage("unread");
    ASSERT_TRUE(base.WriteMessage(unread));
    Message read = NewMessage("read");
    read.attr |= kAttrRead;
    ASSERT_TRUE(base.WriteMessage(read));
    base.Release();
  }
  const uint32_t hash = SquishHash("Joe User");
  EXPECT_EQ(FileU32(Sqi(), 8), hash);
  EXPECT_EQ(FileU32(Sqi(), 12 + 8), hash | kIndexHashReadBit);

  SquishBase base(base_);
  ASSERT_TRUE(base.Acquire());
  const std::string data = FileBytes(Sqd());
  const std::string index = FileBytes(Sqi());
  // ChangeAttributes returns the attributes held before the change. An and-mask of all ones with
  // an or of 0 changes nothing, so the data file stays untouched.
  EXPECT_EQ(base.ChangeAttributes(1, ~0u, 0), kAttrLocal | kAttrUidValid);
  EXPECT_EQ(FileBytes(Sqd()), data);

  EXPECT_EQ(base.ChangeAttributes(1, ~0u, kAttrScanned), kAttrLocal | kAttrUidValid);
  // Attributes lie in the message header, 28 bytes past the frame offset. Only those 4 bytes may
  // differ.
  const uint32_t attr_offset = FrameOf(1) + 28 + kAttrOffset;
  EXPECT_EQ(FileU32(Sqd(), attr_offset), kAttrLocal | kAttrUidValid | kAttrScanned);
  EXPECT_EQ(FileBytes(Sqi()), index);  // the read bit did not change
  std::string changed = FileBytes(Sqd());
  for (size_t i = 0; i < data.size(); ++i) {
    if (i < attr_offset || i >= attr_offset + 4) {
      ASSERT_EQ(changed[i], data[i]) << i;
    }
  }

  // Setting kAttrRead also sets the read bit in the index hash. Clearing it on message 2 through
  // the and-mask clears the bit, and ReadMessage then reports the attributes without it.
  EXPECT_EQ(base.ChangeAttributes(1, ~0u, kAttrRead), kAttrLocal | kAttrUidValid | kAttrScanned);
  EXPECT_EQ(FileU32(Sqi(), 8), hash | kIndexHashReadBit);
  EXPECT_EQ(base.ChangeAttributes(2, ~kAttrRead, 0), kAttrLocal | kAttrUidValid | kAttrRead);
  EXPECT_EQ(FileU32(Sqi(), 12 + 8), hash);
  EXPECT_EQ(base.ReadMessage(2)->attr, kAttrLocal | kAttrUidValid);

  // Only two messages exist, so message 3 fails with -1.
  EXPECT_EQ(base.ChangeAttributes(3, ~0u, 0), -1);
  EXPECT_EQ(base.LastError(), BaseError::kSquishBadIndex);
}

TEST_F(SquishBaseTest, AFailedWriteLeavesTheBaseAsItWas) {
  // A long first message, deleted: its free frame at 256 takes the next
  // message, whose index record lies beyond the file size limit set below
  // while the frame writes stay under it.
  {
    SquishBase base(base_);
    ASSERT_TRUE(base.Acquire());
    Message first = NewMessage("long", "Joe User", std::vector<std::string>(10, std::string(40, 'x') + "\r"));
    ASSERT_TRUE(base.WriteMessage(first));
    for (int i = 2; i <= 60; ++i) {
      Message msg = NewMessage(std::to_string(i));
      ASSERT_TRUE(base.WriteMessage(msg));
    }
    ASSERT_TRUE(base.DeleteMessage(1));
  }
  // The deleted first message's frame starts right after the 256-byte header.
  const uint32_t free_offset = 256;
  ASSERT_EQ(FileU32(Sqd(), kFirstFreeFrameOffset), free_offset);
  const std::string before = FileBytes(Sqd());
  const std::string index_before = FileBytes(Sqi());
  // 59 messages remain, so a 60th index record would reach past the limit set below.
  ASSERT_EQ(index_before.size(), 59u * kIndexRecordSize);

  SquishBase base(base_);
  ASSERT_TRUE(base.Acquire());
  const BaseHeader header = base.Header();
  // Lowers the soft file size limit to the present index length, so a write that extends a file
  // past it fails with EFBIG. SIGXFSZ is ignored meanwhile, since its default action ends the
  // process. Both are restored right after the one write.
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit limit = saved;
  limit.rlim_cur = 59 * kIndexRecordSize;
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limit);
  Message msg = NewMessage("fails");
  bool written = base.WriteMessage(msg);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(written);
  EXPECT_EQ(base.LastError(), BaseError::FromFileError(EFBIG));
  // The in-memory header is back to what it was before the write.
  EXPECT_EQ(EncodeBaseHeader(base.Header()), EncodeBaseHeader(header));
  EXPECT_EQ(base.Count(), 59);
  base.Release();
  EXPECT_EQ(FileBytes(Sqi()), index_before);
  std::string after = FileBytes(Sqd());
  ASSERT_EQ(after.size(), before.size());
  // Everything but the free frame's unused room is as it was: the frames
  // rewritten before the failing index write are back.
  const size_t room = free_offset + 28;
  const size_t free_room = FrameAt(free_offset).frame_length;
  // The new message's bytes stay in the free frame's unused room, which is why that span differs.
  // The room starts after the 28-byte frame header.
  EXPECT_NE(after.substr(room, free_room), before.substr(room, free_room));
  EXPECT_EQ(after.substr(0, room), before.substr(0, room));
  EXPECT_EQ(after.substr(room + free_room), before.substr(room + free_room));
}

// FileChangeRecorder first counts the file writes a successful write makes. Each of those writes
// is then made to fail in turn with ENOSPC after 14 of its bytes reach the file, both for a
// message placed in the free frame and for one placed at the end.
TEST_F(SquishBaseTest, AWriteThatRunsOutOfSpaceAtAnyPointLeavesTheBaseAsItWas) {
  // Four messages, the second deleted: a short message takes its free
  // frame, a long one goes to the end of the data.
  WriteMessages(4);
  // Taken before deletion: message 2's frame offset and the room it will leave free.
  const uint32_t free_offset = FrameOf(2);
  const uint32_t free_room = FrameAt(free_offset).frame_length;
  {
    SquishBase base(base_);
    ASSERT_TRUE(base.Acquire());
    ASSERT_TRUE(base.DeleteMessage(2));
  }
  const std::string files[] = {Sqd(), Sqi(), Sql()};
  std::vector<std::string> saved;
  for (const std::string& file : files) saved.push_back(FileBytes(file));
  // Puts every file back to its state after the deletion, before each attempt.
  auto restore = [&] {
    for (size_t i = 0; i < saved.size(); ++i) ASSERT_TRUE(WriteFile(files[i], saved[i]));
  };

  for (const bool long_message : {false, true}) {
    SCOPED_TRACE(long_message ? "at the end" : "in the free frame");
    std::vector<std::string> lines = {"short\r"};
    if (long_message) lines.assign(60, std::string(70, 'x') + "\r");
    const Message message = NewMessage("new", "Joe User", lines);
    int writes = 0;
    {
      restore();
      SquishBase base(base_);
      ASSERT_TRUE(base.Acquire());
      FileChangeRecorder recorder;
      Message copy = message;
      ASSERT_TRUE(base.WriteMessage(copy));
      writes = recorder.Count(platform::FileChangeKind::kWrite);
    }
    ASSERT_GE(writes, 3);
    // The disk fills up at each write of the message in turn, half of that
    // write reaching the file.
    for (int failing = 1; failing <= writes; ++failing) {
      SCOPED_TRACE("write " + std::to_string(failing));
      restore();
      {
        SquishBase base(base_);
        ASSERT_TRUE(base.Acquire());
        FileChangeRecorder recorder;
        recorder.FailAt(platform::FileChangeKind::kWrite, failing, ENOSPC, /*bytes_first=*/14);
        Message copy = message;
        EXPECT_FALSE(base.WriteMessage(copy));
        EXPECT_TRUE(recorder.failed());
        EXPECT_EQ(base.LastError(), BaseError::FromFileError(ENOSPC));
        EXPECT_EQ(base.Count(), 3);
      }
      // Every byte the base used is as it was: the frame headers rewritten
      // before the failing write are back. What lies in the free frame's
      // room, past the end of the data or past the index records counts for
      // nothing.
      std::string data = FileBytes(Sqd());
      ASSERT_GE(data.size(), saved[0].size());
      // Bytes past the old data length are dropped, and the free frame's room is copied from the
      // saved file, so only bytes the base uses are compared.
      data.resize(saved[0].size());
      const size_t room = free_offset + kFrameHeaderSize;
      data.replace(room, free_room, saved[0], room, free_room);
      EXPECT_EQ(data, saved[0]);
      // Only the saved index length counts; anything written past it is ignored.
      EXPECT_EQ(FileBytes(Sqi()).substr(0, saved[1].size()), saved[1]);
      // A new base must read the three messages and accept the same write, so the failure left
      // nothing that blocks a retry.
      SquishBase base(base_);
      ASSERT_TRUE(base.Acquire());
      EXPECT_EQ(Subjects(base), (std::vector<std::string>{"1", "3", "4"}));
      Message copy = message;
      ASSERT_TRUE(base.WriteMessage(copy));
      EXPECT_EQ(Subjects(base), (std::vector<std::string>{"1", "3", "4", "new"}));
      EXPECT_EQ(base.ReadMessage(4)->lines, message.lines);
    }
  }
}

}  // namespace
}  // namespace morvex
