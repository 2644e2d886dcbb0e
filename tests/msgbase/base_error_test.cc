#include "msgbase/base_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/system_error.h"
#include "support/shared_file.h"

namespace morvex {
namespace {

// Each kind keeps the number reports have always shown.
TEST(BaseErrorTest, KindsAndTheirNumbers) {
  const struct {
    BaseError error;
    int code;
    std::string text;
  } cases[] = {
      {BaseError(), 0, "0"},
      {BaseError::kNotOpen, 1000, "1000"},
      {BaseError::kSquishIndexTooShort, 2000, "2000"},
      {BaseError::kSquishDataTooShort, 2001, "2001"},
      {BaseError::kSquishCountMismatch, 2002, "2002"},
      {BaseError::kSquishBadFrameHeaderSize, 2003, "2003"},
      {BaseError::kSquishBadFrameSignature, 2004, "2004"},
      {BaseError::kSquishBadFrameType, 2005, "2005"},
      {BaseError::kSquishBadIndex, 2006, "2006"},
      {BaseError::kSquishMessageBeingWritten, 2007, "2007"},
      {BaseError::kSquishFrameOutOfBounds, 2008, "2008"},
      {BaseError::kMsgDirBadIndex, 3001, "3001"},
      {BaseError::kMsgDirMissing, 3, "3"},
      {BaseError::kEndOfFile, 103, "103 (Unexpected end of file)"},
      {BaseError::kLockTimeOut, EAGAIN, platform::FormatSystemError(EAGAIN)},
      {BaseError::FromFileError(ENOENT), 2, "2 (No such file or directory)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.code(), c.code) << c.text;
    EXPECT_EQ(c.error.ToString(), c.text);
    EXPECT_EQ(c.error.ok(), c.code == 0) << c.text;
  }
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

}  // namespace
}  // namespace morvex
