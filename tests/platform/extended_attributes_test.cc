/*
 * Checks the extended-attribute wrappers on a real file. It covers setting, listing, reading and
 * removing names in the user namespace, and refusing every other name with kErrorNotUserAttribute.
 * It also covers reporting a missing file as not found. The case is skipped where the temporary
 * file system keeps no user attributes.
 */
#include "platform/extended_attributes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/system_error.h"
#include "testutil/temp_dir.h"
#include "testutil/user_attributes.h"

namespace morvex::platform {
namespace {

using morvex::testing::TempDir;

TEST(ExtendedAttributesTest, UserNamespaceOnlyAndNamesFoundWithoutRegardToCase) {
  TempDir dir;
  if (!morvex::testing::UserAttributesSupported(dir.path())) {
    GTEST_SKIP() << "the temporary file system keeps no user extended attributes";
  }
  dir.Write("Report.Txt", "");
  // The file is written as Report.Txt but addressed as REPORT.TXT, so each call must resolve the
  // file name in any case.
  const std::string file = dir / "REPORT.TXT";

  // The value holds an embedded NUL, so it is passed with its explicit length of three bytes and
  // must come back whole. An empty value is accepted too.
  EXPECT_EQ(SetAttribute(file, "user.one", std::string("a\0b", 3)), kOk);
  EXPECT_EQ(SetAttribute(file, "user.two", ""), kOk);
  std::vector<std::string> names;
  ASSERT_EQ(ListUserAttributes(file, &names), kOk);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"user.one", "user.two"}));

  std::string value;
  ASSERT_EQ(GetAttribute(file, "user.one", &value), kOk);
  EXPECT_EQ(value, std::string("a\0b", 3));
  EXPECT_EQ(GetAttribute(file, "user.none", &value), kErrorNoSuchAttribute);
  EXPECT_EQ(RemoveAttribute(file, "user.one"), kOk);
  // Removing the same name a second time reports it missing rather than succeeding.
  EXPECT_EQ(RemoveAttribute(file, "user.one"), kErrorNoSuchAttribute);

  // A bare "user." prefix, an empty name and an upper-case "USER." prefix are refused just like
  // other namespaces, so the prefix check is exact and case-sensitive.
  for (const char* name : {"trusted.x", "security.x", "user.", "", "USER.x"}) {
    EXPECT_EQ(SetAttribute(file, name, "v"), kErrorNotUserAttribute) << name;
    EXPECT_EQ(GetAttribute(file, name, &value), kErrorNotUserAttribute) << name;
    EXPECT_EQ(RemoveAttribute(file, name), kErrorNotUserAttribute) << name;
  }
  EXPECT_TRUE(IsNotFound(ListUserAttributes(dir / "missing", &names)));
}

}  // namespace
}  // namespace morvex::platform
