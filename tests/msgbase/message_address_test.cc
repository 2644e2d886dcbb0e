/*
 * Checks that ParseAddress reads zone, net, node and point into an address it is given, and that
 * FormatAddress writes "zone:net/node.point", leaving out a point of 0.
 */
#include "msgbase/message_address.h"

#include <gtest/gtest.h>

namespace morvex {
namespace {

TEST(AddressTest, ParseAndFormat) {
  struct Case {
    const char* text;
    FidoAddress before;
    FidoAddress after;
  } cases[] = {
      {"2:320/100.5", {}, {2, 320, 100, 5}},
      {"320/100", {9, 9, 9, 9}, {9, 9, 9, 9}},
      {"2:x/100", {9, 9, 9, 9}, {2, 0, 100, 0}},
      {" 2 : 320 / 100 ", {}, {2, 320, 100, 0}},
      {":320/100.1", {7, 0, 0, 0}, {7, 320, 100, 1}},
      {"2:320/100@fidonet", {}, {2, 320, 0, 0}},
      {"2:320/70000", {}, {2, 320, 0, 0}},
  };
  // Each parse starts from c.before. A text without a colon leaves all four parts alone, and an
  // empty zone keeps the old zone. A net that is no number becomes 0. A node over 65535, or one
  // followed by "@domain", leaves both node and point 0.
  for (const Case& c : cases) {
    FidoAddress address = c.before;
    ParseAddress(c.text, &address);
    EXPECT_EQ(address, c.after) << c.text;
  }
  EXPECT_EQ(FormatAddress({2, 320, 100, 5}), "2:320/100.5");
  EXPECT_EQ(FormatAddress({2, 320, 100, 0}), "2:320/100");
  EXPECT_EQ(FormatAddress({}), "0:0/0");
}

}  // namespace
}  // namespace morvex
