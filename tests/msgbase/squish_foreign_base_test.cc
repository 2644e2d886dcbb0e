// Squish bases as other software leaves them (free frames in the chain,
// frames being written, spare room, lengths with and without their NULs,
// stale index records) and bases damaged on purpose.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "msgbase/squish_base.h"
#include "msgbase/squish_check.h"
#include "msgbase/squish_test_util.h"
#include "support/shared_file.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

using namespace morvex::squish;
using morvex::testing::CutFile;
using morvex::testing::FileBytes;
using morvex::testing::FileU32;
using morvex::testing::FlipFileByte;
using morvex::testing::MessageHeaderBytes;
using morvex::testing::PutFileU16;
using morvex::testing::PutFileU32;
using morvex::testing::SquishImage;
using morvex::testing::TempDir;

using Lines = std::vector<std::string>;

// Appends a message frame built from raw parts; the frame length is the
// larger of the body and `message_length`, plus `spare` bytes of `fill`.
uint32_t AddMessageFrame(SquishImage& image, const std::string& subject, const std::string& control,
                         uint32_t control_length, const std::string& text, uint32_t message_length,
                         uint32_t spare = 0, char fill = '\xEE') {
  // The uid is taken from the image header's counter, which then advances, so each frame added
  // gets a new uid; the same value goes into the message header here and into the index record
  // below.
  uint32_t uid = image.header.next_uid++;
  // The body is the fixed-size message header followed by the control bytes and the text exactly
  // as given, so callers decide which NULs are stored, apart from what the length fields count.
  std::string body = MessageHeaderBytes(0x100, "Sender", "Joe User", subject, uid) + control + text;
  FrameHeader frame;
  frame.prev = image.header.last_frame;
  frame.message_length = message_length;
  frame.control_length = control_length;
  // The frame must hold both the stored body and whatever the message length claims: a 250-byte
  // body with a counted length of 240 gives a frame of 250 plus spare, and with 260 it gives 260
  // plus spare.
  frame.frame_length =
      std::max<uint32_t>(static_cast<uint32_t>(body.size()), message_length) + spare;
  uint32_t offset = image.AddFrame(frame, body, fill);
  // The new frame becomes the tail of the message chain: the old tail's next link is pointed at
  // it, its own prev already names the old tail, and the head is set only when the chain was
  // empty, so frames stay in the order they were added.
  if (image.header.last_frame != 0) {
    FrameHeader previous = image.Frame(image.header.last_frame);
    previous.next = offset;
    image.SetFrame(image.header.last_frame, previous);
  }
  if (image.header.first_frame == 0) image.header.first_frame = offset;
  image.header.last_frame = offset;
  image.AddIndex(offset, uid);
  // The count and the highest message number move together, so after n calls on a fresh image both
  // are n.
  image.header.message_count = ++image.header.high_message;
  return offset;
}

// A standard message: both NULs stored and counted.
uint32_t AddPlainMessage(SquishImage& image, const std::string& subject) {
  // Both the control area and the text carry a trailing NUL, and the message length below counts
  // each of them.
  std::string control = std::string("\x01PID: Other 1") + '\0';
  std::string text = subject + " text\r" + '\0';
  return AddMessageFrame(image, subject, control, static_cast<uint32_t>(control.size()), text,
                         static_cast<uint32_t>(kMessageHeaderSize + control.size() + text.size()));
}

// Appends a free frame of `length` bytes at the tail of the free chain.
uint32_t AddFreeFrame(SquishImage& image, uint32_t length) {
  // A free frame gets no body, no index record and no place in the message count; it is chained
  // through the free head and tail of the image header, the way message frames are chained through
  // theirs.
  FrameHeader frame;
  frame.type = kFrameFree;
  frame.frame_length = length;
  frame.prev = image.header.last_free_frame;
  uint32_t offset = image.AddFrame(frame, "");
  if (image.header.last_free_frame != 0) {
    FrameHeader previous = image.Frame(image.header.last_free_frame);
    previous.next = offset;
    image.SetFrame(image.header.last_free_frame, previous);
  }
  if (image.header.first_free_frame == 0) image.header.first_free_frame = offset;
  image.header.last_free_frame = offset;
  return offset;
}

// Every line ends in a carriage return, and the message grows with `lines`, which is how the tests
// choose which free frame a message fits.
Message NewMessage(const std::string& subject, int lines = 2) {
  Message msg;
  msg.from = "Sysop";
  msg.to = "Joe User";
  msg.subject = subject;
  for (int i = 0; i < lines; ++i) msg.lines.push_back("Line of text " + std::to_string(i) + "\r");
  return msg;
}

class SquishForeignBaseTest : public ::testing::Test {
 public:
  std::string Sqd() const { return base_ + ".sqd"; }
  std::string Sqi() const { return base_ + ".sqi"; }
  // Reads the whole data file again on each call, so it shows the frame as the base last left it
  // on disk.
  FrameHeader FrameAt(uint32_t offset) const {
    std::string bytes = FileBytes(Sqd());
    return DecodeFrameHeader(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
  }

 protected:
  TempDir dir_;
  std::string base_ = dir_ / "area";
};

// Each case stores one message between two plain ones, with its own control bytes, control length,
// text and counted text length; the reader must give the kludges and lines those bytes hold,
// stopping at the first NUL of each area, while both neighbours stay whole.
TEST_F(SquishForeignBaseTest, ControlAreaAndTextAreReadWholeAndCutAtTheirFirstNul) {
  const std::string nul(1, '\0');
  struct Case {
    const char* what;
    std::string control;
    uint32_t control_length;
    std::string text;
    int64_t text_counted;  // text bytes in the message length (may be negative)
    uint32_t spare;
    Lines kludges;
    Lines lines;
  };
  // The literal is split because a hex escape takes every hex digit after it, so "\x01C" would
  // become a single byte; as written it is 7 plus 14 bytes, and with its NUL it gives the 22 used
  // as the control length in the first case.
  const std::string two_kludges =
      "\x01PID: X\x01"
      "CHRS: IBMPC 2";
  // Traced: "Hello\rBye" with a NUL is 10 bytes, of which 9 are counted; in the last case an
  // 8-byte control area with a count of -4 gives a message length 4 bytes short of the control
  // area's end, yet its kludge is still read whole, since the control length bounds that area.
  const Case cases[] = {
      {"both NULs counted",
       two_kludges + nul,
       22,
       "Hello\rWorld\r" + nul,
       13,
       0,
       {"PID: X", "CHRS: IBMPC 2"},
       {"Hello\r", "World\r"}},
      {"control area without its NUL",
       "\x01PID: X",
       7,
       "Hello\r" + nul,
       7,
       0,
       {"PID: X"},
       {"Hello\r"}},
      {"text NUL stored but not counted", "", 0, "Hello\rBye" + nul, 9, 0, {}, {"Hello\r", "Bye"}},
      {"no text NUL, spare room of junk", "", 0, "Hello\rBye", 9, 20, {}, {"Hello\r", "Bye"}},
      {"NUL inside the text", "", 0, "Hi\r" + nul + "JUNK\r", 9, 0, {}, {"Hi\r"}},
      {"control area only", "\x01PID: X" + nul, 8, "", -4, 0, {"PID: X"}, {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    SquishImage image;
    AddPlainMessage(image, "before");
    // Computed in 64 bits so that the negative count of the last case is subtracted before the
    // cast; for that case the result is kMessageHeaderSize + 8 - 4.
    uint32_t length = static_cast<uint32_t>(kMessageHeaderSize + c.control_length + c.text_counted);
    // The subject is the case name, so each read can be matched to its case, and 'Z' fills the
    // spare room, so any junk read past the counted text would show up in the lines.
    AddMessageFrame(image, c.what, c.control, c.control_length, c.text, length, c.spare, 'Z');
    AddPlainMessage(image, "after");
    image.Write(dir / "area");

    SquishBase base(dir / "area");
    ASSERT_TRUE(base.Acquire()) << c.what;
    auto msg = base.ReadMessage(2);
    ASSERT_NE(msg, nullptr) << c.what << " " << base.LastError();
    EXPECT_EQ(msg->subject, c.what);
    EXPECT_EQ(msg->kludges, c.kludges) << c.what;
    EXPECT_EQ(msg->lines, c.lines) << c.what;
    // Messages 1 and 3 lie on either side of the odd frame and must each still read as their
    // single plain line, which shows its lengths spilled into neither.
    for (int index : {1, 3}) {
      auto other = base.ReadMessage(index);
      ASSERT_NE(other, nullptr) << c.what;
      EXPECT_EQ(other->lines, Lines{other->subject + " text\r"});
    }
  }
}

// The third frame is marked as being written and the second index record points at offset 0; the
// base must still count all four messages and refuse only those two on read, attribute change and
// delete, each with its own error, and it must leave both files byte for byte as they were.
TEST_F(SquishForeignBaseTest, MessagesOtherProgramsAreStillWriting) {
  SquishImage image;
  AddPlainMessage(image, "one");
  AddPlainMessage(image, "two");
  uint32_t third = AddPlainMessage(image, "three");
  AddPlainMessage(image, "four");
  FrameHeader frame = image.Frame(third);
  frame.type = kFrameBeingWritten;
  image.SetFrame(third, frame);
  image.Write(base_);
  PutFileU32(Sqi(), kIndexRecordSize * 1, 0);  // record of "two": frame offset 0
  const std::string data = FileBytes(Sqd());
  const std::string index = FileBytes(Sqi());

  SquishBase base(base_);
  ASSERT_TRUE(base.Acquire());
  EXPECT_EQ(base.Count(), 4);
  EXPECT_NE(base.ReadMessage(1), nullptr);
  // An index offset of 0 is reported as a message being written, while the frame type set on the
  // third message is reported as a bad frame type.
  EXPECT_EQ(base.ReadMessage(2), nullptr);
  EXPECT_EQ(base.LastError(), BaseError::kSquishMessageBeingWritten);
  EXPECT_EQ(base.ChangeAttributes(2, ~0u, kAttrSent), -1);
  EXPECT_EQ(base.LastError(), BaseError::kSquishMessageBeingWritten);
  EXPECT_FALSE(base.DeleteMessage(2));
  EXPECT_EQ(base.LastError(), BaseError::kSquishMessageBeingWritten);
  EXPECT_EQ(base.ReadMessage(3), nullptr);
  EXPECT_EQ(base.LastError(), BaseError::kSquishBadFrameType);
  EXPECT_FALSE(base.DeleteMessage(3));
  EXPECT_EQ(base.LastError(), BaseError::kSquishBadFrameType);
  EXPECT_NE(base.ReadMessage(4), nullptr);
  base.Release();
  // Comparing the whole files shows that neither the failed calls nor Release wrote anything.
  EXPECT_EQ(FileBytes(Sqd()), data);
  EXPECT_EQ(FileBytes(Sqi()), index);
}

// The free chain holds frames of 100, 2000 and 5000 bytes in that order, between two messages;
// each write must take the first frame in chain order that is large enough, whole and unsplit, and
// fall back to the end of the data when none is.
TEST_F(SquishForeignBaseTest, WriteTakesTheFirstFreeFrameThatFitsAndKeepsItsSpareRoom) {
  SquishImage image;
  uint32_t first = AddPlainMessage(image, "one");
  uint32_t small = AddFreeFrame(image, 100);
  uint32_t middle = AddFreeFrame(image, 2000);
  uint32_t large = AddFreeFrame(image, 5000);
  uint32_t last = AddPlainMessage(image, "two");
  image.Write(base_);
  const uint32_t end = image.header.end_of_data;

  SquishBase base(base_);
  ASSERT_TRUE(base.Acquire());
  Message fits_middle = NewMessage("middle");
  ASSERT_TRUE(base.WriteMessage(fits_middle));
  // The third index record names the 2000-byte frame, because the 100-byte one was skipped as too
  // small; the end of data stays put, since nothing was appended.
  EXPECT_EQ(FileU32(Sqi(), 2 * kIndexRecordSize), middle);
  EXPECT_EQ(base.Header().first_free_frame, small);
  EXPECT_EQ(base.Header().last_free_frame, large);
  EXPECT_EQ(base.Header().end_of_data, end);
  // Taking the middle frame unlinks it from the free chain, so its two neighbours now point at
  // each other.
  EXPECT_EQ(FrameAt(small).next, large);
  EXPECT_EQ(FrameAt(large).prev, small);
  FrameHeader taken = FrameAt(middle);
  EXPECT_EQ(taken.type, kFrameMessage);
  EXPECT_EQ(taken.frame_length, 2000u);
  // The reused frame joins the message chain as its new tail after "two", even though it lies
  // between "one" and "two" in the file.
  EXPECT_EQ(taken.prev, last);
  EXPECT_EQ(taken.next, 0u);
  EXPECT_EQ(FrameAt(last).next, middle);
  EXPECT_EQ(FrameAt(first).next, last);
  // The room after the message keeps what was there.
  std::string data = FileBytes(Sqd());
  // Here 28 is the frame header size, so this is the first byte after the counted message; from
  // there to the frame's end the bytes must still be the 0xEE filler that AddFrame writes by
  // default.
  size_t used_end = middle + 28 + taken.message_length;
  EXPECT_EQ(data.substr(used_end, middle + 28 + 2000 - used_end),
            std::string(middle + 28 + 2000 - used_end, '\xEE'));

  // Sixty lines do not fit the 100-byte frame, so the 5000-byte one is taken, which leaves the
  // small frame as both head and tail of the free chain, with no next link.
  Message fits_large = NewMessage("large", 60);
  ASSERT_TRUE(base.WriteMessage(fits_large));
  EXPECT_EQ(FileU32(Sqi(), 3 * kIndexRecordSize), large);
  EXPECT_EQ(base.Header().first_free_frame, small);
  EXPECT_EQ(base.Header().last_free_frame, small);
  EXPECT_EQ(FrameAt(small).next, 0u);
  EXPECT_EQ(FrameAt(middle).next, large);

  // A two-line message still does not fit in 100 bytes, so it goes at the old end of data.
  Message appended = NewMessage("appended");
  ASSERT_TRUE(base.WriteMessage(appended));
  EXPECT_EQ(FileU32(Sqi(), 4 * kIndexRecordSize), end);
  EXPECT_EQ(base.Header().first_free_frame, small);

  std::vector<std::string> subjects;
  for (int i = 1; i <= base.Count(); ++i) subjects.push_back(base.ReadMessage(i)->subject);
  // Subjects follow index order, not the order of frames in the file.
  EXPECT_EQ(subjects, (Lines{"one", "two", "middle", "large", "appended"}));
}

// Each case damages the free chain between two messages; opening must repair it with exactly one
// report, the write must finish instead of circling a loop, and the base must then pass the check.
TEST_F(SquishForeignBaseTest, DamagedFreeChainsAreRepairedOnOpenWithoutHanging) {
  struct Case {
    const char* what;
    std::function<void(SquishImage&)> damage;
  };
  const Case cases[] = {
      {"loop of small frames",
       [](SquishImage& image) {
         // Two frames too small for any message, with the second's next link pointing back to the
         // first, so a walk looking for room would go round forever.
         uint32_t a = AddFreeFrame(image, 50);
         uint32_t b = AddFreeFrame(image, 50);
         FrameHeader frame = image.Frame(b);
         frame.next = a;
         image.SetFrame(b, frame);
       }},
      {"big frame linked to itself",
       [](SquishImage& image) {
         uint32_t a = AddFreeFrame(image, 5000);
         FrameHeader frame = image.Frame(a);
         frame.next = frame.prev = a;
         image.SetFrame(a, frame);
       }},
      {"head past the end", [](SquishImage& image) { image.header.first_free_frame = 1u << 30; }},
      {"head on a message frame",
       [](SquishImage& image) { image.header.first_free_frame = image.header.first_frame; }},
      {"neighbour of the fitting frame damaged",
       [](SquishImage& image) {
         uint32_t a = AddFreeFrame(image, 50);
         uint32_t b = AddFreeFrame(image, 5000);
         FrameHeader frame = image.Frame(a);
         // Only the small frame's signature is spoiled; with the head moved to the large frame,
         // the walk meets a fitting frame first, and the case still expects exactly one repair
         // report.
         frame.signature = 0x12345678;
         image.SetFrame(a, frame);
         image.header.first_free_frame = b;  // the walk starts at the fitting frame
       }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    SquishImage image;
    AddPlainMessage(image, "one");
    c.damage(image);
    AddPlainMessage(image, "two");
    image.Write(dir / "area");
    int reports = 0;
    BaseOptions options;
    options.report = [&](const std::string&) { ++reports; };
    {
      SquishBase base(dir / "area", options);
      ASSERT_TRUE(base.Acquire()) << c.what;
      Message msg = NewMessage("new");
      ASSERT_TRUE(base.WriteMessage(msg)) << c.what;
      std::vector<std::string> subjects;
      for (int i = 1; i <= base.Count(); ++i) {
        auto read = base.ReadMessage(i);
        subjects.push_back(read ? read->subject : "?");
      }
      EXPECT_EQ(subjects, (Lines{"one", "two", "new"})) << c.what;
    }
    EXPECT_EQ(reports, 1) << c.what;
    const BaseCheck check = CheckSquishBase(dir / "area", 0);
    EXPECT_TRUE(check.sound()) << c.what << ": " << check.problems.front();
  }
}

// In both variants the free frame's length ends 40 bytes into frame `two`, 12 bytes past its
// 28-byte header; the base must not take that frame, must append at the old end, must keep the
// free head unchanged and must leave every message readable.
TEST_F(SquishForeignBaseTest, AFreeFrameWhoseLengthRunsIntoOtherFramesIsNotTaken) {
  // The free frame's length covers the last frame's header, or ends in the
  // middle of the message frame after it.
  for (bool into_last : {true, false}) {
    TempDir dir;
    SquishImage image;
    AddPlainMessage(image, "one");
    uint32_t free_offset = AddFreeFrame(image, 50);
    uint32_t two = AddPlainMessage(image, "two");
    // With "three" added, "two" is no longer the last frame, so the overlap lands on a frame that
    // has another after it.
    if (!into_last) AddPlainMessage(image, "three");
    FrameHeader frame = image.Frame(free_offset);
    frame.frame_length = two + 40 - free_offset - 28;
    image.SetFrame(free_offset, frame);
    image.Write(dir / "area");
    const uint32_t end = image.header.end_of_data;

    SquishBase base(dir / "area");
    ASSERT_TRUE(base.Acquire());
    const int count = base.Count();
    Message msg = NewMessage("new");
    ASSERT_TRUE(base.WriteMessage(msg));
    // The record at position `count` is the new message's, and it must name the old end of data.
    EXPECT_EQ(FileU32(dir / "area.sqi", count * kIndexRecordSize), end) << into_last;
    EXPECT_EQ(base.Header().first_free_frame, free_offset);
    for (int i = 1; i <= count + 1; ++i) ASSERT_NE(base.ReadMessage(i), nullptr) << i;
    EXPECT_EQ(base.ReadMessage(2)->subject, "two");
    EXPECT_EQ(base.ReadMessage(count + 1)->subject, "new");
  }
}

// Index records past the message count, one naming offset 0 and one past any data, must be cut off
// on open without a report; later writes and deletes must keep the index exactly as many records
// long as the count.
TEST_F(SquishForeignBaseTest, StaleIndexRecordsBeyondTheCountAreCutAwayOnOpen) {
  SquishImage image;
  AddPlainMessage(image, "one");
  AddPlainMessage(image, "two");
  image.AddIndex(0, 77);           // stale: another writer's leftover
  image.AddIndex(0x7FFFFFFF, 78);  // stale and pointing nowhere
  image.Write(base_);

  int reports = 0;
  BaseOptions options;
  options.report = [&](const std::string&) { ++reports; };
  SquishBase base(base_, options);
  ASSERT_TRUE(base.Acquire());
  EXPECT_EQ(reports, 0);  // nothing a sysop needs to hear of
  EXPECT_EQ(base.Count(), 2);
  EXPECT_EQ(FileBytes(Sqi()).size(), 2 * kIndexRecordSize);
  EXPECT_EQ(base.ReadMessage(3), nullptr);
  Message msg = NewMessage("three");
  ASSERT_TRUE(base.WriteMessage(msg));
  // The new message takes uid 3, the next value after the two messages, and nothing after the
  // stale 77 and 78.
  EXPECT_EQ(FileU32(Sqi(), 2 * kIndexRecordSize + kIndexUidOffset), 3u);
  EXPECT_EQ(FileBytes(Sqi()).size(), 3 * kIndexRecordSize);
  ASSERT_NE(base.ReadMessage(3), nullptr);
  EXPECT_EQ(base.ReadMessage(3)->subject, "three");

  ASSERT_TRUE(base.DeleteMessage(3));  // the last one: the file still ends after the count
  EXPECT_EQ(FileBytes(Sqi()).size(), 2 * kIndexRecordSize);
  // Deleting the first message shifts the rest down, so the old second message becomes number 1
  // and the file shrinks by one record.
  ASSERT_TRUE(base.DeleteMessage(1));
  EXPECT_EQ(FileBytes(Sqi()).size(), 1 * kIndexRecordSize);
  EXPECT_EQ(base.ReadMessage(1)->subject, "two");
}

// SetUp writes three messages through the base itself and keeps both files' bytes, each message's
// frame offset and the end of data, so that Restore can start every case from the same base.
class SquishDamageTest : public SquishForeignBaseTest {
 protected:
  void SetUp() override {
    SquishBase base(base_);
    ASSERT_TRUE(base.Acquire());
    for (const char* subject : {"one", "two", "three"}) {
      Message msg = NewMessage(subject);
      ASSERT_TRUE(base.WriteMessage(msg));
    }
    base.Release();
    good_data_ = FileBytes(Sqd());
    good_index_ = FileBytes(Sqi());
    // frame_ is indexed by message number, so slot 0 stays at 0 and message n's frame is
    // frame_[n].
    for (int i = 0; i < 3; ++i) frame_[i + 1] = FileU32(Sqi(), kIndexRecordSize * i);
    end_ = FileU32(Sqd(), kEndOfDataOffset);
  }

  void Restore() {
    dir_.Write("area.sqd", good_data_);
    dir_.Write("area.sqi", good_index_);
  }

  std::string good_data_, good_index_;
  uint32_t frame_[4] = {};
  uint32_t end_ = 0;
};

// Each case spoils only message 2 or its index record; reading it must fail with the listed error,
// messages 1 and 3 must still read, and opening must change neither file.
TEST_F(SquishDamageTest, DamagedFramesFailOnlyTheirOwnRead) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    BaseError code;
  };
  const uint32_t f = frame_[2];
  const uint32_t length = FrameAt(f).frame_length;
  // The index cases write at byte 12 of the index, where message 2's frame offset is kept; an
  // offset 10 bytes before the end leaves no room for a 28-byte frame header.
  const Case cases[] = {
      {"index offset 0", [&] { PutFileU32(Sqi(), 12, 0); }, BaseError::kSquishMessageBeingWritten},
      {"index past the end", [&] { PutFileU32(Sqi(), 12, end_ + 1000); },
       BaseError::kSquishFrameOutOfBounds},
      {"index at the end", [&] { PutFileU32(Sqi(), 12, end_ - 10); },
       BaseError::kSquishFrameOutOfBounds},
      {"index into the header", [&] { PutFileU32(Sqi(), 12, 8); },
       BaseError::kSquishFrameOutOfBounds},
      {"index inside a frame", [&] { PutFileU32(Sqi(), 12, f + 3); },
       BaseError::kSquishBadFrameSignature},
      {"signature", [&] { FlipFileByte(Sqd(), f + 1); }, BaseError::kSquishBadFrameSignature},
      {"type being written", [&] { PutFileU16(Sqd(), f + kFrameTypeOffset, 3); },
       BaseError::kSquishBadFrameType},
      {"type free", [&] { PutFileU16(Sqd(), f + kFrameTypeOffset, 1); },
       BaseError::kSquishBadFrameType},
      {"frame length past the end", [&] { PutFileU32(Sqd(), f + kFrameLengthOffset, 0xFFFFFF00); },
       BaseError::kSquishFrameOutOfBounds},
      {"message length past the frame",
       [&] { PutFileU32(Sqd(), f + kFrameMessageLengthOffset, length + 1); },
       BaseError::kSquishFrameOutOfBounds},
      {"control length huge", [&] { PutFileU32(Sqd(), f + kFrameControlLengthOffset, 0xFFFFFFFF); },
       BaseError::kSquishFrameOutOfBounds},
      {"control length past the frame",
       [&] {
         // One byte more than the frame has room for after the message header, so the control area
         // alone would run one byte past the frame.
         PutFileU32(Sqd(), f + kFrameControlLengthOffset,
                    static_cast<uint32_t>(length - kMessageHeaderSize + 1));
       },
       BaseError::kSquishFrameOutOfBounds},
  };
  for (const Case& c : cases) {
    Restore();
    c.damage();
    const std::string data = FileBytes(Sqd());
    const std::string index = FileBytes(Sqi());
    {
      SquishBase base(base_);
      ASSERT_TRUE(base.Acquire()) << c.what;
      EXPECT_EQ(base.ReadMessage(2), nullptr) << c.what;
      EXPECT_EQ(base.LastError(), c.code) << c.what;
      // A scan skips a damaged message, but stops at one still being written.
      EXPECT_EQ(base.LastError().IsDamagedMessage(),
                c.code != BaseError::kSquishMessageBeingWritten)
          << c.what;
      // An attribute change on the damaged message fails as well, returning -1.
      EXPECT_EQ(base.ChangeAttributes(2, ~0u, kAttrSent), -1) << c.what;
      EXPECT_NE(base.ReadMessage(1), nullptr) << c.what;
      EXPECT_NE(base.ReadMessage(3), nullptr) << c.what;
    }
    // The files still match the damaged copies, so opening reports the damage for that message and
    // does not repair it.
    EXPECT_EQ(FileBytes(Sqd()), data) << c.what;
    EXPECT_EQ(FileBytes(Sqi()), index) << c.what;
  }
}

TEST_F(SquishDamageTest, WritesAndDeletesNearDamageLoseNoReadableMessage) {
  // Links and header fields that disagree with the index are set right when
  // the base is opened, or do not matter since a delete relinks the
  // neighbours it finds in the index; a damaged frame that the operation
  // has to rewrite stops it before it writes anything.
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::function<bool(SquishBase&)> operation;
    // Whether the operation must succeed; `after` lists the subjects read back, with "?" for a
    // message that fails to read.
    bool done;
    Lines after;
  };
  auto write = [](SquishBase& base) {
    Message msg = NewMessage("new");
    return base.WriteMessage(msg);
  };
  auto delete_second = [](SquishBase& base) { return base.DeleteMessage(2); };
  // In the first case the damaged tail leaves message 3 unreadable, yet the new message is still
  // written and can be reached; in the third, the delete must fail because the next frame, whose
  // prev link it would rewrite, is damaged, so nothing changes.
  const Case cases[] = {
      {"last frame signature", [&] { FlipFileByte(Sqd(), frame_[3]); }, write, true,
       {"one", "two", "?", "new"}},
      {"last frame past the end", [&] { PutFileU32(Sqd(), kLastFrameOffset, end_); }, write, true,
       {"one", "two", "three", "new"}},
      {"next frame signature", [&] { FlipFileByte(Sqd(), frame_[3] + 2); }, delete_second, false,
       {"one", "two", "?"}},
      {"previous frame being written", [&] { PutFileU16(Sqd(), frame_[1] + kFrameTypeOffset, 3); },
       delete_second, true, {"one", "three"}},
      {"free tail on a message frame", [&] { PutFileU32(Sqd(), kLastFreeFrameOffset, frame_[1]); },
       delete_second, true, {"one", "three"}},
      {"frame linked to itself",
       [&] { PutFileU32(Sqd(), frame_[2] + kFrameNextOffset, frame_[2]); }, delete_second, true,
       {"one", "three"}},
      {"previous link past the end",
       [&] { PutFileU32(Sqd(), frame_[2] + kFramePrevOffset, end_ + 28); }, delete_second, true,
       {"one", "three"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restore();
    c.damage();
    // The second open checks that the result is on disk and that opening again loses nothing more.
    for (int open = 0; open < 2; ++open) {
      SquishBase base(base_);
      ASSERT_TRUE(base.Acquire());
      if (open == 0) {
        EXPECT_EQ(c.operation(base), c.done);
      }
      Lines subjects;
      for (int i = 1; i <= base.Count(); ++i) {
        auto read = base.ReadMessage(i);
        subjects.push_back(read ? read->subject : "?");
      }
      EXPECT_EQ(subjects, c.after);
    }
  }
}

}  // namespace
}  // namespace morvex
