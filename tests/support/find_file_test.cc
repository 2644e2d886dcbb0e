/*
 * Checks the directory search in support/find_file against a small Mail directory built in a
 * temporary directory. FindFiles collects every match into a vector of SearchRecord, and
 * FindFirstFile fills a single record. The tests show three behaviours. Patterns match names
 * regardless of case in both the directory part and the file part. The attribute mask decides
 * whether dot-files and directories are admitted. A failed search leaves kErrorNotFound in
 * FileError().
 */
#include "support/find_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/dos_time.h"
#include "platform/system_error.h"
#include "support/shared_file.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

using morvex::testing::TempDir;

// Reduces the records to their names, keeping their order, so one EXPECT_EQ can compare a whole
// result with an expected list.
std::vector<std::string> Names(const std::vector<SearchRecord>& records) {
  std::vector<std::string> names;
  for (const SearchRecord& r : records) names.push_back(r.name);
  return names;
}

class FindFileTest : public ::testing::Test {
 protected:
  // The fixture mixes letter cases on purpose and contains one entry for each filter. Three
  // visible .msg files hold 1, 4 and 2 bytes. The rest are a dot-file, a name that matches no
  // *.msg pattern, and a directory whose name does match.
  void SetUp() override {
    dir_.Write("Mail/2.MSG", "22");
    dir_.Write("Mail/10.msg", "1010");
    dir_.Write("Mail/1.Msg", "1");
    dir_.Write("Mail/.3.msg", "333");
    dir_.Write("Mail/lastread", "");
    // The directory is named old.msg so that only a mask admitting directories can return it.
    ASSERT_EQ(mkdir((dir_ / "Mail/old.msg").c_str(), 0755), 0);
  }
  TempDir dir_;
};

TEST_F(FindFileTest, AttributesAdmitDirectoriesAndHiddenEntries) {
  struct Case {
    uint32_t attributes;
    std::vector<std::string> names;
  };
  // Each list is in byte order of the names, for example ".3.msg" before "1.Msg" because '.' is
  // below '1', and "1.Msg" before "10.msg" because '.' is below '0'; lastread never appears since
  // it fails *.MSG.
  const Case cases[] = {
      {kAttrNormal, {"1.Msg", "10.msg", "2.MSG"}},
      {kAttrDirectory, {"1.Msg", "10.msg", "2.MSG", "old.msg"}},
      {kAttrHidden, {".3.msg", "1.Msg", "10.msg", "2.MSG"}},
      {kAttrAny, {".3.msg", "1.Msg", "10.msg", "2.MSG", "old.msg"}},
  };
  for (const Case& c : cases) {
    std::vector<SearchRecord> records;
    // Both "mail" and "*.MSG" differ in case from the names on disk, so every expected entry
    // depends on case-folded matching.
    ASSERT_TRUE(FindFiles(dir_ / "mail/*.MSG", c.attributes, false, &records));
    EXPECT_EQ(Names(records), c.names) << "attributes " << c.attributes;
  }
}

TEST_F(FindFileTest, FirstFileGivesSizeAttributesAndTimeStamp) {
  SearchRecord record;
  ASSERT_TRUE(FindFirstFile(&record, kAttrNormal, dir_ / "MAIL/*.msg"));
  EXPECT_EQ(record.name, "1.Msg");
  EXPECT_EQ(record.size, 1u);
  EXPECT_EQ(record.attributes, 0u);
  // A normal file reports attribute 0 and a DOS time stamp later than the earliest one DOS can
  // hold.
  EXPECT_GT(record.time_stamp, platform::kDosTimeFirst);
  EXPECT_EQ(FileError(), 0);

  // A pattern with no wildcard still matches without regard to case, and the record gives the name
  // as stored on disk.
  ASSERT_TRUE(FindFirstFile(&record, kAttrNormal, dir_ / "mail/10.MSG"));
  EXPECT_EQ(record.name, "10.msg");
  EXPECT_EQ(record.size, 4u);
}

// Naming the directory itself, with or without a trailing slash, returns its own entry under its
// stored name; a mask without the directory bit rejects it.
TEST_F(FindFileTest, DirectoryItselfIsFoundWithEveryAttribute) {
  SearchRecord record;
  ASSERT_TRUE(FindFirstFile(&record, kAttrAny, dir_ / "MAIL"));
  EXPECT_EQ(record.name, "Mail");
  EXPECT_EQ(record.attributes, static_cast<uint32_t>(kAttrDirectory));
  ASSERT_TRUE(FindFirstFile(&record, kAttrAny, dir_ / "mail/"));
  EXPECT_EQ(record.name, "Mail");
  EXPECT_FALSE(FindFirstFile(&record, kAttrNormal, dir_ / "MAIL"));
}

// A pattern that matches nothing and a directory that does not exist both end in kErrorNotFound,
// and a dot-file stays hidden from kAttrNormal even when named exactly.
TEST_F(FindFileTest, NothingFound) {
  SearchRecord record;
  EXPECT_FALSE(FindFirstFile(&record, kAttrAny, dir_ / "Mail/*.sqd"));
  EXPECT_EQ(FileError(), platform::kErrorNotFound);
  EXPECT_FALSE(FindFirstFile(&record, kAttrAny, dir_ / "Nowhere/*.msg"));
  EXPECT_EQ(FileError(), platform::kErrorNotFound);
  EXPECT_FALSE(FindFirstFile(&record, kAttrNormal, dir_ / "Mail/.3.msg"));
}

}  // namespace
}  // namespace morvex
