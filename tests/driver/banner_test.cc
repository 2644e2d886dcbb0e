#include "driver/banner.h"

#include <gtest/gtest.h>

namespace morvex {
namespace {

TEST(BannerTest, ColoursOnlyWhenAsked) {
  EXPECT_EQ(BannerText(false), "\xDB\xDB\xDB Morvex - 08/96 - Version 09");
  EXPECT_EQ(BannerText(true),
            "\x1b[94m\xDB\x1b[97m\xDB\x1b[91m\xDB\x1b[39m Morvex - 08/96 - Version 09");
}

}  // namespace
}  // namespace morvex
