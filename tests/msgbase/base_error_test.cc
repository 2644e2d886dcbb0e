#include "msgbase/base_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

#include "config/globals.h"
#include "config/run_state_guard.h"
#include "platform/system_error.h"
#include "support/shared_file.h"
#include "testutil/run_morvex.h"

namespace morvex {
namespace {

// Each kind keeps the number reports have always shown; the damage of one
// message is told apart from what may pass and from a damaged base.
TEST(BaseErrorTest, KindsAndTheirNumbers) {
  const struct {
    BaseError error;
    int code;
    bool damaged = false;
  } cases[] = {
      {BaseError(), 0},
      {BaseError::kNotOpen, 1000},
      {BaseError::kReadOnly, 1001},
      {BaseError::kSquishIndexTooShort, 2000},
      {BaseError::kSquishDataTooShort, 2001},
      {BaseError::kSquishCountMismatch, 2002},
      {BaseError::kSquishBadFrameHeaderSize, 2003},
      {BaseError::kSquishBadFrameSignature, 2004, true},
      {BaseError::kSquishBadFrameType, 2005, true},
      {BaseError::kSquishBadIndex, 2006},
      {BaseError::kSquishMessageBeingWritten, 2007},
      {BaseError::kSquishFrameOutOfBounds, 2008, true},
      {BaseError::kMsgDirBadIndex, 3001},
      {BaseError::kMsgDirMissing, 3},
      {BaseError::kMsgFileTooShort, 3002, true},
      {BaseError::kMsgFileTooBig, 3003, true},
      {BaseError::kMsgNumberTooBig, 3004},
      {BaseError::kEndOfFile, 103},
      {BaseError::kLockTimeOut, EAGAIN},
      {BaseError::FromFileError(ENOENT), 2},
      {BaseError::FromFileError(EFBIG), EFBIG},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.code(), c.code) << c.error.kind();
    EXPECT_EQ(c.error.ok(), c.code == 0) << c.error.kind();
    EXPECT_EQ(c.error.IsDamagedMessage(), c.damaged) << c.error.kind();
  }
  // System errors are described by the system.
  EXPECT_EQ(BaseError::FromFileError(ENOENT).ToString(), "2 (No such file or directory)");
  EXPECT_EQ(BaseError().ToString(), "0");
}

// The codes of file operations become kinds; numbers that stand for two
// things stay apart.
TEST(BaseErrorTest, FileErrorsAndTheirKinds) {
  EXPECT_TRUE(BaseError::FromFileError(platform::kOk).ok());
  EXPECT_EQ(BaseError::FromFileError(platform::kErrorLockConflict), BaseError::kLockTimeOut);
  EXPECT_EQ(BaseError::FromFileError(kFileErrorEndOfFile), BaseError::kEndOfFile);

  const BaseError sharing = BaseError::FromFileError(platform::kErrorSharingViolation);
  EXPECT_EQ(sharing.kind(), BaseError::kSystem);
  EXPECT_EQ(sharing.system_error(), platform::kErrorSharingViolation);
  EXPECT_NE(sharing, BaseError::kLockTimeOut);

  // errno 3 (ESRCH) is no missing *.MSG directory, though both show 3.
  const BaseError esrch = BaseError::FromFileError(ESRCH);
  EXPECT_EQ(esrch.code(), BaseError(BaseError::kMsgDirMissing).code());
  EXPECT_NE(esrch, BaseError::kMsgDirMissing);
  EXPECT_EQ(esrch.ToString(), platform::FormatSystemError(ESRCH));

  EXPECT_EQ(BaseError(BaseError::kMsgDirMissing).system_error(), 0);
  EXPECT_NE(BaseError::FromFileError(ENOENT), BaseError::FromFileError(EACCES));
}

// Each of Morvex's own kinds says what it is in words of the language file,
// after its number, and no two say the same.
TEST(BaseErrorTest, EveryOwnKindIsSaidInItsOwnWords) {
  testing::RunStateGuard guard;
  testing::InstallLanguageFilesInto(guard.cwd.path());
  g.program_dir = guard.cwd.path();
  std::set<std::string> words;
  int kinds = 0;
  for (int kind = BaseError::kNotOpen; kind <= BaseError::kEndOfFile; ++kind, ++kinds) {
    const BaseError error(static_cast<BaseError::Kind>(kind));
    const std::string text = error.ToString();
    const std::string number = std::to_string(error.code()) + " (";
    ASSERT_EQ(text.substr(0, number.size()), number) << text;
    ASSERT_EQ(text.back(), ')') << text;
    const std::string said = text.substr(number.size(), text.size() - number.size() - 1);
    EXPECT_NE(said.find(' '), std::string::npos) << text;
    words.insert(said);
  }
  EXPECT_EQ(words.size(), static_cast<size_t>(kinds));
}

}  // namespace
}  // namespace morvex
