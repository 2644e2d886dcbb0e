/*
 * Checks AttributeText, which names each set flag followed by a blank, and ParseAttributes, which
 * ORs the flags named by case-insensitive abbreviations into a mask it is given and returns the
 * unknown words in upper case.
 */
#include "msgbase/message_attributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvex {
namespace {

TEST(AttributeTest, TextAndCodes) {
  EXPECT_EQ(AttributeText(kAttrPrivate | kAttrKillSent | kAttrLocal | kAttrScanned),
            "Priv Kill Loc Scanned ");
  EXPECT_EQ(AttributeText(0), "");
  // Neither kAttrReserved nor a bit above the named ones adds text; 0x1FBFF sets 16 bits and gives
  // 16 names.
  EXPECT_EQ(AttributeText(kAttrReserved | 0x20000), "");
  EXPECT_EQ(AttributeText(0x1FBFF),
            "Priv Crash Read Sent FAtt Fwd Orphan Kill Loc Hold FReq RRQ Cpt ARq URq Scanned ");

  uint32_t attr = 0;
  // Words are split at blanks and tabs; "R/O" sets nothing and is not returned either.
  EXPECT_EQ(ParseAttributes("pvt xyz\tcra R/O Pv", &attr),
            (std::vector<std::string>{"XYZ", "PV"}));  // returned and skipped
  EXPECT_EQ(attr, kAttrPrivate | kAttrCrash);
  attr = kAttrSent;
  EXPECT_TRUE(ParseAttributes("  snt att loc hld frq cfm arq urq ", &attr).empty());
  EXPECT_EQ(attr, kAttrSent | kAttrFileAttached | kAttrLocal | kAttrHold | kAttrFileRequest |
                      kAttrReturnReceiptRequest | kAttrAuditRequest | kAttrUpdateRequest);
}

}  // namespace
}  // namespace morvex
