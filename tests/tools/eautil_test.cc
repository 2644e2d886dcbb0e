// The eautil program, run as the uuencoder runs it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "filters/ea_hold.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"
#include "testutil/user_attributes.h"

namespace morvex {
namespace {

using namespace std::string_literals;
using morvex::testing::BuildDir;
using morvex::testing::RunProgramForTest;
using morvex::testing::RunResult;
using morvex::testing::SetUserAttributes;
using morvex::testing::TempDir;
using morvex::testing::UserAttributes;
using morvex::testing::UserAttributesSupported;

RunResult Eautil(const std::vector<std::string>& args) {
  return RunProgramForTest(BuildDir() + "/eautil", args);
}

// Decodes the hold file with the same decoder the filters use and returns its attributes by name;
// a decode failure fails the test.
std::map<std::string, std::string> HeldIn(const std::string& hold) {
  std::vector<HeldAttribute> held;
  std::string error;
  EXPECT_TRUE(DecodeEaHold(morvex::testing::ReadFile(hold), &held, &error)) << error;
  std::map<std::string, std::string> result;
  for (const HeldAttribute& attribute : held) result[attribute.name] = attribute.value;
  return result;
}

class EautilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test of this fixture sets or reads user attributes, so it is skipped where the
    // temporary file system cannot keep them.
    if (!UserAttributesSupported(dir_.path())) {
      GTEST_SKIP() << "the temporary file system keeps no user extended attributes";
    }
    file_ = dir_.Write("Report.Txt", "the file itself");
    hold_ = dir_ / "hold";
  }

  TempDir dir_;
  std::string file_;
  std::string hold_;
  // Covers a value with a NUL, a 0xFF byte and CR LF (the s suffix keeps the embedded NUL in the
  // string), an empty value and a 3000-byte value.
  const std::map<std::string, std::string> attributes_ = {
      {"user.test", "hello"},
      {"user.binary", "\0\xff\r\n"s},
      {"user.empty", ""},
      {"user.long", std::string(3000, 'L')},
  };
};

TEST_F(EautilTest, SplitMovesTheAttributesAndJoinPutsThemBack) {
  ASSERT_TRUE(SetUserAttributes(file_, attributes_));

  RunResult split = Eautil({file_, hold_, "/s"});
  ASSERT_EQ(split.exit_code, 0) << split.err;
  // After a split the file keeps no user attributes, and the hold file holds exactly the four that
  // were set.
  EXPECT_TRUE(UserAttributes(file_).empty());
  EXPECT_EQ(HeldIn(hold_), attributes_);

  RunResult join = Eautil({file_, hold_, "/j"});
  ASSERT_EQ(join.exit_code, 0) << join.err;
  EXPECT_EQ(UserAttributes(file_), attributes_);
  // Joining restores the attributes only; the file's content is untouched.
  EXPECT_EQ(dir_.Read("Report.Txt"), "the file itself");
}

TEST_F(EautilTest, SwitchesInEitherCaseWithSlashOrDash) {
  ASSERT_TRUE(SetUserAttributes(file_, {{"user.x", "1"}}));
  EXPECT_EQ(Eautil({file_, hold_, "-S"}).exit_code, 0);
  EXPECT_TRUE(UserAttributes(file_).empty());
  EXPECT_EQ(Eautil({file_, hold_, "/J"}).exit_code, 0);
  EXPECT_EQ(UserAttributes(file_), (std::map<std::string, std::string>{{"user.x", "1"}}));

  // Each of these is refused with exit code 2 and a usage text: no arguments, no switch, an
  // unknown letter, a switch without '/' or '-', two letters, an extra argument and an empty FILE.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {},
           {file_, hold_},
           {file_, hold_, "/x"},
           {file_, hold_, "s"},
           {file_, hold_, "/sj"},
           {file_, hold_, "/s", "extra"},
           {"", hold_, "/s"},
       }) {
    RunResult result = Eautil(args);
    EXPECT_EQ(result.exit_code, 2) << args.size();
    EXPECT_NE(result.err.find("usage"), std::string::npos);
  }
  // No refused command line touched the file's attribute.
  EXPECT_EQ(UserAttributes(file_), (std::map<std::string, std::string>{{"user.x", "1"}}));
}

TEST_F(EautilTest, DamagedHoldFileChangesNothing) {
  ASSERT_TRUE(SetUserAttributes(file_, {{"user.kept", "old"}}));
  std::string good = EncodeEaHold({{"user.kept", "new"}, {"user.added", "x"}});
  // Four damaged forms of a valid hold file: one byte short, the first six bytes replaced by six
  // others, extra bytes at the end, and empty.
  for (const std::string& bytes :
       {good.substr(0, good.size() - 1), "MVXEA9"s + good.substr(6), good + "tail", ""s}) {
    morvex::testing::WriteFile(hold_, bytes);
    RunResult join = Eautil({file_, hold_, "/j"});
    EXPECT_EQ(join.exit_code, 1);
    EXPECT_NE(join.err.find("damaged"), std::string::npos) << join.err;
    // The join is all or nothing: the existing value is not overwritten and the second held
    // attribute is not added.
    EXPECT_EQ(UserAttributes(file_), (std::map<std::string, std::string>{{"user.kept", "old"}}));
  }
}

TEST_F(EautilTest, FailuresLeaveTheFileAsItWas) {
  // No such file: nothing is written.
  RunResult split = Eautil({dir_ / "missing", hold_, "/s"});
  EXPECT_EQ(split.exit_code, 1);
  // A split of a missing file fails before the hold file is created.
  EXPECT_FALSE(dir_.Exists("hold"));

  // The hold file cannot be written: the attributes stay on the file.
  ASSERT_TRUE(SetUserAttributes(file_, attributes_));
  // The hold path lies under directories that do not exist, so the hold file cannot be created.
  split = Eautil({file_, dir_ / "no/such/dir/hold", "/s"});
  EXPECT_EQ(split.exit_code, 1);
  EXPECT_NE(split.err.find("hold file"), std::string::npos) << split.err;
  EXPECT_EQ(UserAttributes(file_), attributes_);

  // No hold file to join from.
  EXPECT_EQ(Eautil({file_, dir_ / "missing", "/j"}).exit_code, 1);
}

TEST_F(EautilTest, FileWithoutAttributesGivesAnEmptyHoldFile) {
  EXPECT_EQ(Eautil({file_, hold_, "/s"}).exit_code, 0);
  // For a file without attributes, the hold file is byte for byte the encoding of an empty list.
  EXPECT_EQ(morvex::testing::ReadFile(hold_), EncodeEaHold({}));
  EXPECT_EQ(Eautil({file_, hold_, "/j"}).exit_code, 0);
  EXPECT_TRUE(UserAttributes(file_).empty());
}

// /proc keeps no user attributes: splitting gives an empty hold file, and
// joining an empty one succeeds without touching the file.
TEST(EautilNoAttributesTest, FileSystemWithoutUserAttributes) {
  TempDir dir;
  // This test has no fixture, so it also runs where the temporary file system keeps no user
  // attributes.
  RunResult split = Eautil({"/proc/version", dir / "hold", "/s"});
  ASSERT_EQ(split.exit_code, 0) << split.err;
  EXPECT_EQ(dir.Read("hold"), EncodeEaHold({}));
  RunResult join = Eautil({"/proc/version", dir / "hold", "/j"});
  EXPECT_EQ(join.exit_code, 0) << join.err;
}

}  // namespace
}  // namespace morvex
