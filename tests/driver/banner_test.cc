/*
 * Checks the banner text: the same name, build month and version either way, with colour sequences
 * around the three marker bytes only when asked.
 */
#include "driver/banner.h"

#include <gtest/gtest.h>

#include "config/version.h"

namespace morvex {
namespace {

TEST(BannerTest, ColoursOnlyWhenAsked) {
  const std::string text = " Morvex - " + BuildMonth() + " - Version " + MorvexVersion();
  EXPECT_EQ(BannerText(false), "\xDB\xDB\xDB" + text);
  EXPECT_EQ(BannerText(true), "\x1b[94m\xDB\x1b[97m\xDB\x1b[91m\xDB\x1b[39m" + text);
}

}  // namespace
}  // namespace morvex
