// The integrity checks of both formats on bases written by Morvex, then
// damaged by hand the way crashes, disks and other programs damage them.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "msgbase/msg_dir_base.h"
#include "msgbase/msg_dir_check.h"
#include "msgbase/squish_base.h"
#include "msgbase/squish_check.h"
#include "msgbase/squish_format.h"
#include "msgbase/squish_test_util.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

using testing::FileBytes;
using testing::FileU32;
using testing::PutFileU32;
using testing::TempDir;
using testing::WriteFile;

Message NewMessage(const std::string& subject) {
  Message msg;
  msg.from = "Sysop";
  msg.to = "Joe User";
  msg.subject = subject;
  msg.lines = {"A line of text\r"};
  return msg;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += "\n  " + text;
  return joined;
}

bool AnyContains(const std::vector<std::string>& texts, const std::string& part) {
  for (const std::string& text : texts) {
    if (text.find(part) != std::string::npos) return true;
  }
  return false;
}

struct DamageCase {
  const char* what;
  std::function<void()> damage;
  // A part of the problem that names the fault; empty for a base that stays
  // sound, which then has a note holding `note`.
  const char* problem;
  const char* note = "";
};

void ExpectFinding(const DamageCase& c, const BaseCheck& check) {
  if (*c.problem != '\0') {
    EXPECT_FALSE(check.sound());
    EXPECT_TRUE(AnyContains(check.problems, c.problem))
        << "expected \"" << c.problem << "\" among" << Joined(check.problems);
  } else {
    EXPECT_TRUE(check.sound()) << Joined(check.problems);
    EXPECT_TRUE(AnyContains(check.notes, c.note))
        << "expected \"" << c.note << "\" among" << Joined(check.notes);
  }
}

// Three messages written, the second deleted: two message frames and one
// free frame between them.
class SquishCheckTest : public ::testing::Test {
 protected:
  void WriteBase() {
    SquishBase base(base_);
    ASSERT_TRUE(base.Acquire()) << base.LastError();
    for (const char* subject : {"one", "two", "three"}) {
      Message msg = NewMessage(subject);
      ASSERT_TRUE(base.WriteMessage(msg)) << base.LastError();
    }
    ASSERT_TRUE(base.DeleteMessage(2)) << base.LastError();
  }
  uint32_t FrameOfMessage(int position) const {
    return FileU32(sqi_, (position - 1) * squish::kIndexRecordSize + squish::kIndexOffsetOffset);
  }
  uint32_t FirstFreeFrame() const { return FileU32(sqd_, squish::kFirstFreeFrameOffset); }

  TempDir dir_;
  std::string base_ = dir_ / "area";
  std::string sqd_ = base_ + ".sqd";
  std::string sqi_ = base_ + ".sqi";
};

TEST_F(SquishCheckTest, FindsEachHandMadeDamage) {
  const DamageCase cases[] = {
      {"nothing damaged", [] {}, "", ""},
      {"header count wrong", [&] { PutFileU32(sqd_, squish::kMessageCountOffset, 5); },
       "differs from the message count 5"},
      {"index record past the data",
       [&] {
         const auto past = static_cast<uint32_t>(FileBytes(sqd_).size() + 4096);
         PutFileU32(sqi_, squish::kIndexRecordSize + squish::kIndexOffsetOffset, past);
       },
       "message 2: frame"},
      {"bad frame signature",
       [&] { PutFileU32(sqd_, FrameOfMessage(1) + squish::kFrameSignatureOffset, 0x12345678); },
       "lacks the frame signature"},
      {"message chain loop",
       [&] { PutFileU32(sqd_, FrameOfMessage(1) + squish::kFrameNextOffset, FrameOfMessage(1)); },
       "message chain: loops back"},
      {"free chain into a frame in use",
       [&] { PutFileU32(sqd_, FirstFreeFrame() + squish::kFrameNextOffset, FrameOfMessage(2)); },
       "free chain: leads to"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(sqd_.c_str());
    std::remove(sqi_.c_str());
    WriteBase();
    ASSERT_NE(FirstFreeFrame(), 0u);
    c.damage();
    const BaseCheck check = CheckSquishBase(base_, 0);
    if (*c.problem != '\0') {
      ExpectFinding(c, check);
    } else {
      EXPECT_TRUE(check.sound()) << Joined(check.problems);
      EXPECT_TRUE(check.notes.empty()) << Joined(check.notes);
    }
  }
}

// Three messages written by the base and a position stored at message 2.
class MsgDirCheckTest : public ::testing::Test {
 protected:
  void WriteBase(const TempDir& dir) {
    MsgDirBase base(dir.path());
    ASSERT_TRUE(base.Acquire()) << base.LastError();
    for (const char* subject : {"one", "two", "three"}) {
      Message msg = NewMessage(subject);
      ASSERT_TRUE(base.WriteMessage(msg)) << base.LastError();
    }
    ASSERT_TRUE(base.SetLastRead(0, 2)) << base.LastError();
    ASSERT_TRUE(base.SetLastRead(2, 3)) << base.LastError();
  }
};

TEST_F(MsgDirCheckTest, FindsEachHandMadeDamage) {
  const TempDir* dir = nullptr;
  auto in = [&dir](const std::string& name) { return *dir / name; };
  auto put_word = [&in](const std::string& name, size_t offset, uint16_t value) {
    std::string bytes = FileBytes(in(name));
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
    WriteFile(in(name), bytes);
  };
  const DamageCase cases[] = {
      {"a 100-byte message file",
       [&] { WriteFile(in("2.msg"), FileBytes(in("2.msg")).substr(0, 100)); },
       "2.msg: 100 bytes, shorter than the 190-byte header"},
      {"a number above 65535", [&] { WriteFile(in("70000.msg"), FileBytes(in("3.msg"))); },
       "70000.msg: message number 70000 is outside 1..65535"},
      {"number 0", [&] { WriteFile(in("0.msg"), FileBytes(in("3.msg"))); },
       "0.msg: message number 0"},
      {"a last-read file of odd length",
       [&] { WriteFile(in("lastread"), FileBytes(in("lastread")) + "x"); },
       "not a whole number of 16-bit words"},
      {"two spellings of one number", [&] { WriteFile(in("1.MSG"), FileBytes(in("1.msg"))); },
       "message 1 is stored twice, as 1.MSG and 1.msg"},
      {"a subject without its NUL",
       [&] {
         std::string bytes = FileBytes(in("3.msg"));
         bytes.replace(72, 72, std::string(72, 'S'));
         WriteFile(in("3.msg"), bytes);
       },
       "3.msg: the subject fills its 72 bytes without an ending NUL"},
      {"a position beyond the highest message", [&] { put_word("lastread", 4, 9); }, "",
       "position 9 is beyond the highest message 3"},
      {"a file named like a message without a number",
       [&] { WriteFile(in("007.msg"), FileBytes(in("3.msg"))); }, "", "007.msg is named like"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir fresh;
    dir = &fresh;
    WriteBase(fresh);
    c.damage();
    ExpectFinding(c, CheckMsgDir(fresh.path(), 0));
  }
}

TEST_F(MsgDirCheckTest, SoundBaseHasNoFindings) {
  for (bool with_last_read : {true, false}) {
    SCOPED_TRACE(with_last_read ? "with a last-read file" : "without a last-read file");
    TempDir dir;
    WriteBase(dir);
    if (!with_last_read) std::remove((dir / "lastread").c_str());
    const BaseCheck check = CheckMsgDir(dir.path(), 0);
    EXPECT_TRUE(check.sound()) << Joined(check.problems);
    EXPECT_TRUE(check.notes.empty()) << Joined(check.notes);
    // The check creates nothing, not even the last-read file.
    EXPECT_EQ(dir.Exists("lastread"), with_last_read);
  }
}

TEST(MsgDirCheck, MissingDirectoryIsAProblem) {
  TempDir dir;
  const BaseCheck check = CheckMsgDir(dir / "nowhere", 0);
  EXPECT_FALSE(check.sound());
}

}  // namespace
}  // namespace morvex
